/*
 * Turns marks on the board model into scored clears, and later into the moves of a refill.
 * clearLink, clearKind and useItem set marks and then share clearMarked, which collects the marked
 * cells, scores them and puts the run into its removing phase. The marks outlive the clear on
 * purpose: refill counts them to find how far each survivor falls, and erases them as its last
 * step on the model.
 */
#include "game/rules/clearing.h"

namespace board {

namespace {

// The clear of whatever is marked now.
Clear clearMarked(BoardModel& model, LevelRun& run) {
    Clear c;
    for (int tag = 0; tag < kCells; ++tag)
        if (model.markAt(tag) == 1) c.cells.push_back(tag);
    // The score depends on the number of marked cells, so a cell crossed by both a row and a
    // column counts once.
    c.gain = run.JiSuan(static_cast<int>(c.cells.size()));
    run.beginClear();
    return c;
}

}  // namespace

std::vector<Beam> beamsOf(const FiredSpecial& special) {
    switch (special.effect) {
        case Effect::Row:
            return {{special.tag, true}};
        case Effect::Column:
            return {{special.tag, false}};
        case Effect::Cross:
            return {{special.tag, true}, {special.tag, false}};
        case Effect::None:
            break;
    }
    return {};
}

std::vector<Beam> Clear::beams() const {
    std::vector<Beam> out;
    for (const FiredSpecial& s : specials)
        for (const Beam& b : beamsOf(s)) out.push_back(b);
    return out;
}

bool makesClear(const BoardModel& model) {
    return model.markedCount() >= 2;
}

std::optional<Clear> clearLink(BoardModel& model, LevelRun& run) {
    if (!makesClear(model)) return std::nullopt;
    // Only the specials on the link fire; one marked by another's line, an
    // item or a rainbow clears like a plain candy.
    std::vector<FiredSpecial> fired;
    // The loop walks the link and not the marks, so a line marked here cannot set off further
    // specials. A cross passes both the row and the column test.
    for (int i = 0; i < model.linkLength(); ++i) {
        const int tag = model.path[i];
        const Effect effect = effectOf(model.specialAt(tag));
        if (effect == Effect::Row || effect == Effect::Cross) model.markRow(rowOf(tag));
        if (effect == Effect::Column || effect == Effect::Cross) model.markColumn(columnOf(tag));
        if (effect != Effect::None) fired.push_back({tag, effect});
    }
    Clear c = clearMarked(model, run);
    c.specials = std::move(fired);
    return c;
}

int rainbowTarget(const BoardModel& model, int head, int cur) {
    // If neither candy is a rainbow the answer is still head, so the caller must have found a
    // rainbow first.
    return model.kindAt(head) == kRainbowKind ? cur : head;
}

Clear clearKind(BoardModel& model, LevelRun& run, int tag) {
    // Marks that are already on the board stay, and are cleared and scored together with this
    // kind.
    model.markKind(model.kindAt(tag));
    return clearMarked(model, run);
}

Clear useItem(BoardModel& model, LevelRun& run, int item, int tag) {
    Clear c;
    // An index outside the table gives an empty clear: no score, and the run's phase is untouched.
    if (item < 0 || item >= items::kItemCount) return c;
    switch (items::kItems[item].effect) {
        case items::Effect::AddTime:
            c.ticksAdded = run.addTime();
            return c;
        case items::Effect::ClearCandy:
            model.markAt(tag) = 1;
            break;
        case items::Effect::ClearKind:
            model.markAt(tag) = 1;
            model.markKind(model.kindAt(tag));
            break;
        case items::Effect::ClearCross:
            model.markColumn(columnOf(tag));
            model.markRow(rowOf(tag));
            break;
    }
    return clearMarked(model, run);
}

Fall refill(BoardModel& model, LevelRun& run, int mask, Rand48& rng) {
    model.refill(mask, rng);
    Fall f;
    // Bottom up, so that a survivor's new cell is free when it moves there.
    for (int r = kSide - 1; r >= 0; --r) {
        for (int c = kSide - 1; c >= 0; --c) {
            if (model.marks[r][c] == 1) continue;
            // A survivor falls by the number of marked cells below it. With rows 1 and 3 of a
            // column marked, row 2 moves to row 3 first, then row 0 moves by two into row 2.
            const int k = model.markedBelow(c, r);
            if (k > 0) f.moves.push_back({tagOf(c, r), tagOf(c, r + k)});
        }
    }
    // The holes of a column end up at its top: two marks, wherever they were, mean arrivals in
    // rows 0 and 1.
    for (int c = 0; c < kSide; ++c)
        for (int r = 0; r < model.markedInColumn(c); ++r) f.arrivals.push_back(tagOf(c, r));
    // Both loops above read the marks, so they can go no earlier than here.
    model.clearMarks();
    run.refilled();
    return f;
}

}  // namespace board
