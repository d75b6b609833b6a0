/*
 * Keeps the candy grid, the marks and the finger's link consistent, and computes scores, stars and
 * clock values from plain numbers. A link starts with startLink and grows or shrinks through
 * stepTo, which asks classifyMove what the step means and then edits marks and path together.
 * After a clear, refill uses those marks to redraw cells and drop the survivors, and leaves
 * resetting marks and path to the caller.
 */
#include "game/rules/board_model.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "game/rules/special_mask.h"

namespace board {

bool neighbours(int tagA, int tagB) {
    if (!onBoard(tagA) || !onBoard(tagB) || tagA == tagB) return false;
    // The column test stops wrapping: tags 6 and 7 are consecutive, but their columns are 6 and 0.
    return std::abs(columnOf(tagA) - columnOf(tagB)) <= 1 && std::abs(rowOf(tagA) - rowOf(tagB)) <= 1;
}

bool validCandy(int kind, int special) {
    if (special == 0) return kind >= 0 && kind <= 4;
    if (special == kRainbowCode) return kind == kRainbowKind;
    int line = special / 100, k = special % 100 - 1;
    return line >= 1 && line <= 3 && k == kind && kind >= 0 && kind <= 4;
}

Effect effectOf(int specialCode) {
    // The rainbow's 900 gives 9 and a plain candy's 0 gives 0, so both have no line effect.
    switch (specialCode / 100) {
        case 1:
            return Effect::Row;
        case 2:
            return Effect::Column;
        case 3:
            return Effect::Cross;
        default:
            return Effect::None;
    }
}

std::string candyImage(int kind, int special) {
    char name[32];
    if (special == 0) {
        std::snprintf(name, sizeof name, "images/t0%d.png", kind + 1);
    } else {
        std::snprintf(name, sizeof name, "images/dt%d.png", special);
    }
    return name;
}

int ticksWithTimeItem(int ticks, int level) {
    // At level 5 the item adds 460 ticks: 700 becomes 1160 and is cut to the full 1060.
    long long t = static_cast<long long>(ticks) + 400 + 12LL * level;
    long long full = levelTicksFor(level);
    return static_cast<int>(t > full ? full : t);
}

int gainFor(int marked, int level) {
    if (marked <= 0) return 0;
    // The rate applies to every cell, not just those past a threshold: at level 3, four cells give
    // 40 + 12 = 52 and five give 100 + 12 = 112.
    int perCell = marked < 5 ? 10 : marked < 10 ? 20 : marked < 20 ? 30 : 40;
    return perCell * marked + 4 * level;
}

int starsFor(int score, int goal) {
    // One star is the floor, even for a score under the goal, so callers decide whether the level
    // was won. For a goal of 900, 1350 earns two and 1800 three.
    int stars = 1;
    if (static_cast<float>(score) >= 1.5f * static_cast<float>(goal)) stars = 2;
    if (static_cast<long long>(score) >= 2LL * goal) stars = 3;
    return stars;
}

void BoardModel::drawCell(int tag, int mask, Rand48& rng) {
    int& kind = kindAt(tag);
    int& special = specials[rowOf(tag)][columnOf(tag)];
    kind = randomBelow(rng, 5);
    special = 0;
    const SpecialMask enabled(mask);
    // Each test draws first and asks the mask only when the draw succeeds.
    if (chance(rng, 0.05f) && enabled.rows()) {
        // A draw the mask refuses falls through to the next test, so the number of draws per cell
        // varies.
        special = kind + 101;
    } else if (chance(rng, 0.05f) && enabled.columns()) {
        special = kind + 201;
    } else if (chance(rng, 0.05f) && enabled.crosses()) {
        special = kind + 301;
    } else if (chance(rng, 0.05f) && enabled.rainbow()) {
        special = kRainbowCode;
        kind = kRainbowKind;
    }
}

void BoardModel::fill(int mask, Rand48& rng) {
    for (int tag = 0; tag < kCells; ++tag) {
        drawCell(tag, mask, rng);
        markAt(tag) = 0;
        path[tag] = kNoCell;
    }
    pathTop = 0;
}

// Marks are left alone; clearMarks resets those.
void BoardModel::clearPath() {
    for (int& p : path) p = kNoCell;
    pathTop = 0;
}

void BoardModel::clearMarks() {
    for (auto& row : marks)
        for (int& m : row) m = 0;
}

int BoardModel::markedCount() const {
    int n = 0;
    for (auto& row : marks)
        for (int m : row) n += m == 1;
    return n;
}

void BoardModel::markRow(int r) {
    for (int c = 0; c < kSide; ++c) marks[r][c] = 1;
}

void BoardModel::markColumn(int c) {
    for (int r = 0; r < kSide; ++r) marks[r][c] = 1;
}

void BoardModel::markKind(int kind) {
    for (int tag = 0; tag < kCells; ++tag)
        if (kindAt(tag) == kind) markAt(tag) = 1;
}

void BoardModel::appendToPath(int tag) {
    if (pathTop + 1 >= kCells) return;  // a link can hold every cell once, no more
    path[++pathTop] = tag;
}

BoardModel::Move BoardModel::classifyMove(int cur, int chainKind) const {
    int h = head();
    // An empty link has head -1, which has no neighbours, so the answer is None.
    if (!onBoard(cur) || !neighbours(h, cur)) return Move::None;
    if (markAt(cur) == 0) {
        if (kindAt(cur) == chainKind) return Move::Extend;
        // A rainbow at the head accepts any free neighbour, but linkKind stays: after kind 2,
        // rainbow, kind 4, another 4 is Blocked.
        if (kindAt(h) == kRainbowKind || kindAt(cur) == kRainbowKind) return Move::Rainbow;
        return Move::Blocked;
    }
    // With path 10, 11, 17, moving to 11 steps back, while moving to 10 closes the loop.
    if (pathTop >= 1 && path[pathTop - 1] == cur) return Move::StepBack;
    return Move::Close;
}

void BoardModel::startLink(int tag) {
    if (!onBoard(tag)) return;
    markAt(tag) = 1;
    linkKind = kindAt(tag);
    // Expects a cleared path, so that the link begins at index 0.
    path[pathTop] = tag;
}

BoardModel::Move BoardModel::stepTo(int tag) {
    Move move = classifyMove(tag, linkKind);
    switch (move) {
        case Move::Extend:
        case Move::Rainbow:
            markAt(tag) = 1;
            appendToPath(tag);
            break;
        case Move::StepBack:
            // Must precede the decrement, because head() reads pathTop.
            markAt(head()) = 0;
            path[pathTop] = kNoCell;
            --pathTop;
            break;
        case Move::Blocked:
        case Move::Close:
        case Move::None:
            break;
    }
    return move;
}

int BoardModel::linkLength() const {
    int n = 0;
    while (n < kCells && path[n] != kNoCell) ++n;
    return n;
}

void BoardModel::refill(int mask, Rand48& rng) {
    for (int tag = 0; tag < kCells; ++tag)
        if (markAt(tag) == 1) drawCell(tag, mask, rng);
    // Bottom up: each survivor swaps with the new value that sits where it
    // lands, so the new values rise to the top of the column.
    for (int r = kSide - 1; r >= 0; --r) {
        // With rows 2 and 4 marked, row 3 drops to 4, row 1 to 3 and row 0 to 2, leaving new
        // candies in rows 0 and 1. Going top down, row 1 would swap with the survivor still in row
        // 3.
        for (int c = kSide - 1; c >= 0; --c) {
            if (marks[r][c] == 1) continue;
            int j = markedBelow(c, r);
            if (j == 0) continue;
            std::swap(kinds[r][c], kinds[r + j][c]);
            std::swap(specials[r][c], specials[r + j][c]);
        }
    }
}

int BoardModel::markedBelow(int c, int r) const {
    int n = 0;
    for (int below = r + 1; below < kSide; ++below) n += marks[below][c] == 1;
    return n;
}

int BoardModel::markedInColumn(int c) const {
    // Row -1 makes the count start at row 0.
    return markedBelow(c, -1);
}

}  // namespace board
