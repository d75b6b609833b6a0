/*
 * Plays one level of the candy board: the rules and numbers live in model_ and run_, while the
 * candies are sprites under hud_.background, tied to their cells by tag. init() fills the model
 * before laying out the sprites, and play starts once the last start picture is gone. A touch
 * becomes a cell and steps the link in the model; a cleared link then passes through
 * removeSprite(), insertNum(), downSprite() and stopMenu(), joined by timed actions. timeN() moves
 * the clock on and ends the level, handing the result over through OnlyOne and the stored
 * settings.
 */
#include "game/board/games.h"

#include <cstdio>
#include <string>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/services.h"
#include "game/dialogs/tan_kuang.h"
#include "game/items/dao_ju_yin_dao.h"
#include "game/rules/board_layout.h"
#include "game/rules/random48.h"
#include "game/screens/shop.h"
#include "game/state/only_one.h"
#include "game/state/stored_keys.h"
#include "game/ui/number_label.h"
#include "game/ui/screen_fitting.h"
#include "game/ui/tags.h"

namespace {

// The right end of the goal panel's score well, in design points.
constexpr float kScoreWellRight = 466;
constexpr float kCandyScale = 0.8f;
// New candies start above the top of the 800-point screen.
constexpr float kArrivalY = 1000;
const char* const kTimeBarImage = "images/games/jindu.png";

}  // namespace

std::unique_ptr<Games> Games::create() {
    return engine::makeNode<Games>();
}
std::unique_ptr<engine::Scene> Games::scene() {
    return engine::makeScene<Games>();
}
Games::~Games() = default;

// Read from the shared state on each call, whereas run_ keeps the level it was built with in
// Initialise().
int Games::level() const {
    return OnlyOne::firstOnlyOne()->getLevel();
}

// The order matters: the seed comes before Initialise() draws the candies, and the model and run_
// must be ready before ScreenInitialise() shows them. At most one of the two overlays opens; with
// neither due, OpenUpdateFun() is called instead.
bool Games::init() {
    gameRandom().seed(static_cast<long>(engine::wallClock()));
    Initialise();
    ScreenInitialise();

    int L = level();
    // A one-time gift opens only when its flag is known to be unset: a flag
    // that cannot be read gives no second gift.
    engine::SettingsChange flags(engine::settings());
    // failed() is asked after getInt(), so it covers that read too. On level 1 with the tutorial
    // done, the pack is not due either, because it needs level 2 or higher.
    const bool tutorialDue = L == 1 && flags.getInt(stored::kItemTutorialDone, 0) == 0 && !flags.failed();
    const bool bigPackDue = L >= 2 && flags.getInt(stored::kBigPackGiven, 0) == 0 && !flags.failed();
    if (tutorialDue) {
        if (tutorialOverlay_.attached()) tutorialOverlay_->removeFromParent();
        tutorialOverlay_ = addChild(DaoJuYinDao::create(this), z::kOverlay);
    } else if (bigPackDue) {
        if (bigPackOverlay_.attached()) bigPackOverlay_->removeFromParent();
        bigPackOverlay_ = addChild(BigDaLiBao::create(this), z::kOverlay);
    } else {
        OpenUpdateFun();
    }
    return true;
}

void Games::onEnter() {
    engine::TouchHandlers h;
    h.began = [this](const engine::Touch& t) { return onTouchBegan(t); };
    h.moved = [this](const engine::Touch& t) { onTouchMoved(t); };
    h.ended = [this](const engine::Touch& t) { onTouchEnded(t); };
    h.swallow = true;
    setTouchHandlers(std::move(h));
}

// ---- board and level set-up ---------------------------------------------

int Games::Random(int n) {
    return board::randomBelow(gameRandom(), n);
}

// Draws from the generator that also fills and refills the board, so an extra call here changes
// which candies come later.
bool Games::quChance(float p) {
    return board::chance(gameRandom(), p);
}

// Replaces the whole run and board. The special mask given to fill() is read again from the shared
// state at each refill, so both draw under the same rule unless the state changes in between.
void Games::Initialise() {
    run_ = board::LevelRun(level());
    model_.fill(OnlyOne::firstOnlyOne()->getdaoju(), gameRandom());
}

engine::Vec2 Games::cellCentre(int c, int r) const {
    board::Point p = board::cellCentre(c, r);
    return {p.x, p.y};
}

// Gives each cell its sprite, tagged with the cell's quTag(); candyAt() finds candies by that tag
// alone. The model's arrays are indexed row first, the helpers take the column first.
void Games::inSprite() {
    for (int r = 0; r < board::kSide; ++r) {
        for (int c = 0; c < board::kSide; ++c) {
            auto candy = engine::Sprite::create(board::candyImage(model_.kinds[r][c], model_.specials[r][c]));
            candy->setAnchor(0.5f, 0.5f);
            candy->setPosition(cellCentre(c, r));
            candy->setScale(kCandyScale);
            hud_.background->addChild(std::move(candy), z::kCandy, quTag(c, r));
        }
    }
}

void Games::gameb() {
    run_.start();
}

// ---- touch ---------------------------------------------------------------

engine::Sprite* Games::candyAt(int tag) const {
    if (!hud_.background || !board::onBoard(tag)) return nullptr;
    return dynamic_cast<engine::Sprite*>(hud_.background->getChildByTag(tag));
}

// Turns a window point into a cell, and writes c and r only when it returns true. The point must
// lie within 25 points of the candy's centre on both axes, which leaves dead strips between cells
// so that a diagonal drag need not catch a neighbour.
bool Games::cellAt(engine::Vec2 windowPoint, int& c, int& r) const {
    engine::Vec2 p = pointAdaptation(windowPoint);
    if (!(p.x > 5 && p.x < 475 && p.y > 85 && p.y < 555)) return false;
    int col = static_cast<int>(p.x / board::kCellSize);
    // Rows count down from the top while y grows upwards: a point just above the board's lower
    // edge at 80 gives slightly less than 7, which truncates to row 6.
    int row = static_cast<int>(7.0f - (p.y - 80.0f) / board::kCellSize);
    engine::Sprite* candy = candyAt(quTag(col, row));
    if (!candy) return false;
    // Measured from where the sprite is now, not from the cell's centre, so a candy still falling
    // is not hit at its destination. With the candy at x 240, the point must lie strictly between
    // 215 and 265.
    engine::Vec2 at = candy->position();
    if (!(p.x > at.x - 25 && p.x < at.x + 25 && p.y > at.y - 25 && p.y < at.y + 25)) return false;
    c = col;
    r = row;
    return true;
}

// The bubble is a child of the candy, so it moves with it, goes when it is removed, and is taken
// off by stripCandy(). Its position is in the candy's own coordinates.
void Games::addBubble(int tag) {
    engine::Sprite* candy = candyAt(tag);
    if (!candy) return;
    auto bubble = engine::Sprite::create("images/paopao.png");
    bubble->setAnchor(0.5f, 0.5f);
    bubble->setPosition(50, 50);
    bubble->setScale(1.5f);
    candy->addChild(std::move(bubble), z::kBubble);
}

// Stopping all actions would also halt the moveTo of a fall and leave the candy between cells, so
// call this only on candies at rest.
void Games::stripCandy(int tag) {
    engine::Sprite* candy = candyAt(tag);
    if (!candy) return;
    candy->removeAllChildren();
    candy->stopAllActions();
    candy->setScale(kCandyScale);
}

void Games::stripAll() {
    for (int tag = 0; tag < board::kCells; ++tag) stripCandy(tag);
}

void Games::logPath() const {
    const int* path = model_.path;
    engine::log("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,", path[0], path[1], path[2], path[3], path[4], path[5], path[6],
                path[7], path[8], path[9]);
}

// Returning true opens a link that the moves extend; each false leaves the touch without one.
bool Games::onTouchBegan(const engine::Touch& touch) {
    if (quOne() == 1) return false;
    if (!run_.takesTouches()) return false;
    int c = 0, r = 0;
    if (!cellAt(touch.location, c, r)) return false;

    int tag = quTag(c, r);
    // Comes before the armed check, so the model has its link started at this cell on both ways
    // out.
    model_.startLink(tag);
    if (run_.anyArmed()) {
        // The armed item takes the touch: no link follows it.
        deductItem(run_.armed, tag);
        return false;
    }
    addBubble(tag);
    engine::log("%d", tag);
    return true;
}

// Looks only at the cell under this one point. Cells that a fast drag skips between two events are
// not filled in.
void Games::onTouchMoved(const engine::Touch& touch) {
    if (!run_.takesTouches()) return;
    int c = 0, r = 0;
    if (!cellAt(touch.location, c, r)) return;
    goCome(c, r);
}

void Games::onTouchEnded(const engine::Touch&) {
    // While busy, the release is ignored and the path and marks stay as they are.
    if (run_.busy == 1) return;
    // The link must be judged before clearPath() empties the path.
    clearLinkOrLetGo();
    model_.clearPath();
}

// A finished link of two or more candies is cleared; a lone candy is let go.
void Games::clearLinkOrLetGo() {
    if (std::optional<board::Clear> clear = board::clearLink(model_, run_)) {
        removeSprite(*clear);
    } else {
        // Bubbles on the sprites and marks in the model are kept apart, so letting go has to reset
        // both.
        stripAll();
        model_.clearMarks();
    }
}

// Steps the link to a cell: the model decides what kind of move it is, and this method brings the
// sprites into line with the answer.
void Games::goCome(int x, int y) {
    using Move = board::BoardModel::Move;
    int cur = quTag(x, y);
    // Taken before stepTo(), which can change the head: on a step back it is this old head that
    // loses its bubble, and a rainbow move needs it to choose its target.
    int head = model_.head();
    switch (model_.stepTo(cur)) {
        case Move::Extend:
            addBubble(cur);
            logPath();
            break;
        case Move::Rainbow: {
            const int target = board::rainbowTarget(model_, head, cur);
            // A rainbow move acts at once, without waiting for the finger to lift; the path is
            // then emptied so that nothing is left of the link.
            djTong(quX(target), quY(target));
            model_.clearPath();
            logPath();
            break;
        }
        case Move::Blocked:
            logPath();
            break;
        case Move::StepBack:
            stripCandy(head);
            logPath();
            break;
        case Move::Close:
            // Closing the link clears it during the drag, in the same way as a release does.
            clearLinkOrLetGo();
            model_.clearPath();
            logPath();
            break;
        case Move::None:
            break;
    }
}

// ---- clearing, falling and refill --------------------------------------------

int Games::quOne() {
    return board::makesClear(model_) ? 1 : 0;
}

// Shows a clear that the rules have already worked out: it adds no points itself and only copies
// run_.score to the label. Cells without a sprite are skipped.
void Games::removeSprite(const board::Clear& clear) {
    // The effects start while the candies being cleared still have their sprites.
    for (const board::FiredSpecial& special : clear.specials) {
        const int c = quX(special.tag), r = quY(special.tag);
        switch (special.effect) {
            case board::Effect::Row:
                djHeng(c, r);
                break;
            case board::Effect::Column:
                djZong(c, r);
                break;
            case board::Effect::Cross:
                djZH(c, r);
                break;
            case board::Effect::None:
                break;
        }
    }
    // With no cells to clear there is no sound and no refill, so no fall follows.
    if (clear.cells.empty()) return;
    if (auto* label = dynamic_cast<engine::NumberLabel*>(hud_.background->getChildByTag(tags::kScoreLabel)))
        label->setText(std::to_string(run_.score));
    playEffect("musics/remove.mp3");
    for (int tag : clear.cells) {
        if (engine::Sprite* candy = candyAt(tag)) {
            teXiao(candy->position());
            candy->removeFromParent();
        }
    }
    // Runs on the background because the cleared candies are gone. insertNum() must come first: it
    // fills fall_, which downSprite() uses to retag and create sprites.
    hud_.background->runAction(engine::seq(engine::delay(board::kRefillDelay), engine::call([this] { insertNum(); }),
                                           engine::call([this] { downSprite(); })));
}

// Moves the model ahead of the screen: until insertSprite() applies fall_, the surviving sprites
// still carry the tags of their old cells.
void Games::insertNum() {
    fall_ = board::refill(model_, run_, OnlyOne::firstOnlyOne()->getdaoju(), gameRandom());
}

void Games::insertSprite() {
    // Survivors take the tag of the cell they fall to (lowest first, so no
    // two candies ever share a tag); new candies start above the screen.
    for (const board::Fall::Move& m : fall_.moves)
        if (engine::Sprite* candy = candyAt(m.from)) candy->setTag(m.to);
    // The model already holds the new candies at their final cells, so the pictures come from
    // there. Several arrivals in one column start at the same point and part only as they fall.
    for (int tag : fall_.arrivals) {
        const int c = quX(tag), r = quY(tag);
        auto candy = engine::Sprite::create(board::candyImage(model_.kinds[r][c], model_.specials[r][c]));
        candy->setAnchor(0.5f, 0.5f);
        candy->setPosition(cellCentre(c, r).x, kArrivalY);
        candy->setScale(kCandyScale);
        hud_.background->addChild(std::move(candy), z::kCandy, tag);
    }
}

// Sprites are retagged first, so that each candy found by tag is sent to its new cell. All moves
// take kFallSeconds whatever the distance, so the candies land together; one that stays put moves
// by nothing.
void Games::downSprite() {
    insertSprite();
    playEffect("musics/down.mp3");
    for (int c = board::kSide - 1; c >= 0; --c)
        for (int r = board::kSide - 1; r >= 0; --r)
            if (engine::Sprite* candy = candyAt(quTag(c, r)))
                candy->runAction(engine::moveTo(board::kFallSeconds, cellCentre(c, r)));
    // A separate delay on the background, not the end of a candy's move, tells run_ that the board
    // has landed.
    hud_.background->runAction(
        engine::seq(engine::delay(board::kInputBackDelay), engine::call([this] { stopMenu(); })));
}

void Games::stopMenu() {
    run_.landed();
}

// ---- score, clock, end ------------------------------------------------------

void Games::timeN(float) {
    board::LevelRun::Tick t = run_.tick();
    if (t.goalReached) showGoalBanner();
    if (t.counted) showTimeLeft();
    if (t.ended) endLevel();
}

void Games::showGoalBanner() {
    auto banner = engine::Sprite::create("images/games/winner.png");
    banner->setAnchor(0.5f, 0.5f);
    banner->setPosition(240, 400);
    banner->setScale(1.4f);
    auto* shown = hud_.background->addChild(std::move(banner), z::kGoalBanner);
    // Stands for 2 seconds, then takes 0.7 to rise to y 1000, above the 800-point screen, before
    // it is removed.
    shown->runAction(engine::seq(engine::delay(2.0f), engine::moveTo(0.7f, {240, 1000}),
                                 engine::callWithNode([this](engine::Node* n) { removeTXX(n); })));
}

// The bar shows the fraction of the level's full clock that is left.
void Games::showTimeLeft() {
    if (auto* bar = dynamic_cast<engine::Sprite*>(hud_.timeBarFrame->getChildByTag(tags::kTimeBar))) {
        const engine::Texture& t = engine::texture(kTimeBarImage);
        float full = static_cast<float>(board::levelTicksFor(run_.level));
        // A negative count is drawn as an empty bar. For example, a 200-point picture with 30 of
        // 120 ticks left is cut to 50 points.
        float width = t.width * static_cast<float>(run_.ticksLeft > 0 ? run_.ticksLeft : 0) / full;
        // The picture is cut, not scaled, so its artwork is not squeezed.
        bar->setFrame(engine::SpriteFrame::cut(kTimeBarImage, {0, 0, width, 30}));
    }
}

// Sets the shared state's One to 2 for a loss and 1 for a win. Score, goal and this result are
// stored before the dialog opens.
void Games::endLevel() {
    OnlyOne* state = OnlyOne::firstOnlyOne();
    state->setmynumber(run_.score);
    state->setgonumber(run_.goalScore);
    // Pause, item and pack buttons all sit in this menu, so one call stops them behind the dialog.
    hud_.hudMenu->setEnabled(false);
    int L = level();
    if (!run_.won()) {
        state->setOne(2);
        showDialogOn(hud_.background, z::kEndDialog, false);
        return;
    }
    state->setOne(1);
    // The next level, the stars and the highest level reached are one change:
    // never a level opened without the stars of the one before.
    engine::SettingsChange won(engine::settings());
    // Winning level 4, for example, sets the key of level 5, stores the stars under level 4 and
    // raises kLevelNow to 5.
    won.setBool(guanKey(L + 1), true);
    won.setInt(guanAKey(L), run_.stars());
    won.raise(stored::kLevelNow, L + 1);
    won.commit();
    showDialogOn(hud_.background, z::kEndDialog, false);
}

// ---- layout -------------------------------------------------------------------

void Games::ScreenInitialise() {
    auto bg = engine::Sprite::create("images/games/bj.png");
    bg->setAnchor(0, 0);
    bg->setPosition(0, 0);
    nodeAdaptation(bg.get());
    hud_.background = addChild(std::move(bg), 0, tags::kBackground);

    auto panel = engine::Sprite::create("images/games/tiaojian.png");
    panel->setAnchor(0.5f, 0.5f);
    panel->setPosition(240, 745);
    hud_.goalPanel = hud_.background->addChild(std::move(panel), 0, tags::kGoalPanel);

    auto frame = engine::Sprite::create("images/games/wan.png");
    frame->setAnchor(0, 0);
    // cellAt() uses the same 80 as the board's lower edge, so moving the frame means changing the
    // hit test as well.
    frame->setPosition(0, 80);
    hud_.boardFrame = hud_.background->addChild(std::move(frame), 0, tags::kBoardFrame);

    auto menu = engine::Menu::create();
    menu->setAnchor(0, 0);
    // At the origin, so button positions inside the menu equal background positions.
    menu->setPosition(0, 0);
    hud_.hudMenu = hud_.background->addChild(std::move(menu), 0, tags::kHudMenu);

    auto pause = engine::Button::create("images/games/stop1.png", "images/games/stop2.png",
                                        [this](engine::Button* b) { menuStop(b); });
    pause->setAnchor(0.5f, 0.5f);
    pause->setPosition(420, 615);
    // Escape and P press it, and so does the window losing the focus.
    pause->answerBackKeyAndPause();
    hud_.hudMenu->addChild(std::move(pause), z::kPauseButton, tags::kPauseButton);

    auto barFrame = engine::Sprite::create("images/games/jindubj.png");
    barFrame->setAnchor(0.5f, 0.5f);
    barFrame->setPosition(200, 615);
    hud_.timeBarFrame = hud_.background->addChild(std::move(barFrame), z::kTimeBarFrame);

    auto bar = engine::Sprite::create(kTimeBarImage);
    // Anchored at the left, so that showTimeLeft() shortens the bar from its right end.
    bar->setAnchor(0, 0);
    bar->setPosition(0, 0);
    hud_.timeBarFrame->addChild(std::move(bar), z::kTimeBar, tags::kTimeBar);

    auto levelLabel = numberLabel(level());
    levelLabel->setAnchor(0.5f, 0.5f);
    levelLabel->setPosition(62, 750);
    levelLabel->setScale(0.8f);
    hud_.background->addChild(std::move(levelLabel));

    auto goalLabel = numberLabel(run_.goalScore);
    goalLabel->setAnchor(0.5f, 0.5f);
    goalLabel->setPosition(260, 750);
    goalLabel->setScale(0.8f);
    hud_.background->addChild(std::move(goalLabel));

    auto scoreLabel = numberLabel("0");
    // Anchored at the left, so the number grows to the right from x 378. The limit set below is
    // measured before scaling: 466 - 378 leaves 88 points, and 88 / 0.8 gives 110.
    scoreLabel->setAnchor(0, 0.5f);
    scoreLabel->setPosition(378, 750);
    scoreLabel->setScale(0.8f);
    scoreLabel->setMaxWidth((kScoreWellRight - 378) / 0.8f);  // a long score shrinks to stay in its well
    hud_.background->addChild(std::move(scoreLabel), 0, tags::kScoreLabel);

    for (int i = 0; i < items::kItemCount; ++i) {
        const items::Item& item = items::kItems[i];
        auto button = engine::Button::create(item.image, item.image, [this](engine::Button* b) { DaoJuBtn(b); });
        button->setAnchor(0.5f, 0.5f);
        button->setPosition(item.at.x, item.at.y);
        hud_.itemButtons[i] = hud_.hudMenu->addChild(std::move(button), 0, tags::itemButton(i));
        engine::Size size = hud_.itemButtons[i]->contentSize();
        auto count = numberLabel(storedCount(item.key));
        count->setAnchor(0, 0.5f);
        // Placed by the button's own size: on a picture of 80 by 100 the count starts at (68, 18).
        count->setPosition(0.85f * size.width, 0.18f * size.height);
        count->setScale(0.7f);
        count->setMaxWidth(62);  // two digits full size; more shrink short of the next item
        hud_.itemCountLabels[i] = hud_.itemButtons[i]->addChild(std::move(count), 0);
    }

    auto pack = engine::Button::create("images/games/ShangChange_btn.png", "images/games/ShangChange_btn.png",
                                       [this](engine::Button* b) { DaoJuBtn(b); });
    pack->setAnchor(0.5f, 0.5f);
    pack->setPosition(140, 680);
    // The pack button shares DaoJuBtn() with the items and takes the tag index just past the last
    // of them.
    hud_.hudMenu->addChild(std::move(pack), 0, tags::itemButton(items::kItemCount));

    auto crystals = numberLabel(storedCount(stored::kCrystals));
    crystals->setAnchor(0.5f, 0.5f);
    crystals->setPosition(135, 680);
    crystals->setScale(0.7f);
    crystals->setMaxWidth(110);  // four digits full size; more shrink between the gem and the plus
    hud_.crystalLabel = hud_.background->addChild(std::move(crystals));

    auto hint = engine::TextLabel::create("", "Arial", 22, engine::TextAlign::Center);
    hint->setPosition(240, 570);
    hint->setColor({255, 255, 0});
    hint->setOutline({110, 40, 0}, 1.5f);  // yellow on pink needs a dark edge to read
    hint->setVisible(false);
    hud_.hintLabel = hud_.background->addChild(std::move(hint));

    // Needs the background in place and the model filled, since it draws one from the other.
    inSprite();

    playEffect("musics/readygo.mp3");

    // Each picture waits, then grows from nothing to 1.5 while rising from y 350 to 450 in half a
    // second. "Ready" is done at 1.5 seconds, just as "go" begins, and "go" at 2 seconds, when
    // gameb() starts the run.
    auto startPicture = [this](const char* image, float wait, bool last) {
        auto picture = engine::Sprite::create(image);
        picture->setAnchor(0.5f, 0.5f);
        picture->setPosition(240, 350);
        picture->setScale(0);
        auto* shown = hud_.background->addChild(std::move(picture), z::kStartPicture);
        auto grow = engine::spawn(engine::moveTo(0.5f, {240, 450}), engine::scaleTo(0.5f, 1.5f));
        auto gone = engine::callWithNode([this](engine::Node* n) { removeTXX(n); });
        auto live = engine::call([this, last] {
            if (last) gameb();
        });
        shown->runAction(engine::seq(engine::delay(wait), std::move(grow), std::move(gone), std::move(live)));
    };
    startPicture("images/games/ready.png", 1.0f, false);
    startPicture("images/games/go.png", 1.5f, true);
}

void Games::removeTX(engine::Node* node) {
    if (node && node->parent() == hud_.background) hud_.background->removeChild(node);
}

// Removes only a direct child of the background; null or a node held elsewhere is left alone. The
// pointer must still be alive, because its parent is read.
void Games::removeTXX(engine::Node* node) {
    if (node && node->parent() == hud_.background) hud_.background->removeChild(node);
}

// ---- dump -------------------------------------------------------------------

void Games::dumpBoard(engine::Json& out) const {
    // Writes a grid as one flat array, row by row: cell (c, r) is at index r * 7 + c, so column 2
    // of row 1 is entry 9.
    auto grid = [&](const char* name, const int(&g)[7][7]) {
        out.key(name).beginArray();
        for (auto& row : g)
            for (int v : row) out.value(v);
        out.endArray();
    };
    out.beginObject();
    grid("kinds", model_.kinds);
    grid("specials", model_.specials);
    grid("marks", model_.marks);
    out.key("path").beginArray();
    for (int p : model_.path) out.value(p);
    out.endArray();
    out.key("pathTop").value(model_.pathTop);
    out.key("score").value(run_.score);
    out.key("goalScore").value(run_.goalScore);
    out.key("ticksLeft").value(run_.ticksLeft);
    out.key("lastGain").value(run_.lastGain);
    out.key("started").value(run_.started);
    out.key("ended").value(run_.ended);
    out.key("paused").value(run_.paused);
    out.key("busy").value(run_.busy);
    out.key("goalShown").value(run_.goalShown);
    // Items without an armedField name are left out of the dump.
    for (int i = 0; i < items::kItemCount; ++i)
        if (const char* field = items::kItems[i].armedField) out.key(field).value(run_.isArmed(i));
    out.key("timerScheduled").value(isScheduled("timeN"));
    out.endObject();
}

// Changes one cell in place, in the model and on screen together, with no fall, score or clear. If
// the cell has no sprite at the moment, only the model changes.
void Games::layCandy(int c, int r, int kind, int special) {
    int tag = quTag(c, r);
    if (!board::onBoard(tag)) return;
    model_.kindAt(tag) = kind;
    model_.specialAt(tag) = special;
    if (engine::Sprite* candy = candyAt(tag))
        candy->setFrame(engine::SpriteFrame::whole(board::candyImage(kind, special)));
}
