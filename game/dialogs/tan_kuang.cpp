/*
 * Builds one modal dialog layer, choosing its content from the mode held in OnlyOne. init lays a
 * dim sprite over the layer, then one of three builders hangs a panel above the window, fills it
 * and lets it drop to rest. Each builder works in the same order: addPanel needs dimBackground,
 * addButton needs the dialogMenu that addMenu stores, and dropIn comes last. Level, score and goal
 * come from OnlyOne and stored stars at build time, so they must be set before the dialog is
 * created. The static button handlers keep no dialog state and leave by replacing the whole scene.
 */
#include "game/dialogs/tan_kuang.h"

#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/services.h"
#include "game/rules/board_model.h"
#include "game/rules/random48.h"
#include "game/rules/special_mask.h"
#include "game/state/only_one.h"
#include "game/state/stored_keys.h"
#include "game/ui/button_feedback.h"
#include "game/ui/no_touch_layer.h"
#include "game/ui/number_label.h"
#include "game/ui/screen_fitting.h"
#include "game/ui/screens.h"
#include "game/ui/tags.h"

namespace {
constexpr const char* kCoverImage = "images/tankuang/mu.png";
constexpr const char* kStarImage = "images/tankuang/xing.png";
constexpr const char* kClick = "musics/menu.mp3";
// Both points are in the dim sprite's coordinates: a panel travels 600 units straight down, and
// its children travel with it because they are placed relative to it.
constexpr engine::Vec2 kPanelStart{240, 1000};
constexpr engine::Vec2 kPanelRest{240, 400};
constexpr engine::Color3 kUnearnedGrey{166, 166, 166};
constexpr float kSceneChangeSeconds = 1.0f;

void pulse(engine::Button* sender) {
    if (sender) sender->runAction(pressPulse());
}

// ---- the intro ----

struct IntroStar {
    engine::Vec2 at;
    // With one stored star only the left one, which asks for 1, is in colour; the middle asks for
    // 2 and the right for 3.
    int earnedFrom;  // the star count from which this star shows its colours
};
// Created in this order: middle, left, right.
constexpr IntroStar kIntroStars[] = {{{240, 330}, 2}, {{160, 320}, 1}, {{320, 320}, 3}};

// Needs one entry per slot, because FuncIn indexes it up to kSlots.
constexpr engine::Vec2 kSlotPositions[TanKuang::kSlots] = {{100, 180}, {180, 180}, {265, 180}, {340, 180}};

// The icons of the specials the map allowed for this play, in slot order.
std::vector<const char*> bonusIcons(board::SpecialMask mask) {
    // Icons are packed without gaps: a mask with only columns and crosses gives two entries, which
    // land in the first two slots. Four tests give at most four icons, which is what kSlots
    // provides; a fifth special would need a fifth slot.
    std::vector<const char*> icons;
    if (mask.rows()) icons.push_back("images/tankuang/heng.png");
    if (mask.columns()) icons.push_back("images/tankuang/shu.png");
    if (mask.crosses()) icons.push_back("images/tankuang/shi.png");
    // A rainbow level shows its icon only now and then; the draw happens
    // only for such a level, so other intros leave the generator alone.
    if (mask.rainbow() && board::randomBelow(gameRandom(), 100) <= 20) icons.push_back("images/tankuang/tong.png");
    return icons;
}

// ---- the win panel ----

struct WinStar {
    // A star starts at from, enlarged and transparent, waits for delay seconds, then shrinks and
    // flies to its place on the panel.
    engine::Vec2 from;
    float fromScale;
    float delay;
    engine::Vec2 to;
    float toScale;
};
// The delays set the landing order left, middle, right, which differs from the creation order that
// decides the overlap. With 0.1 s of fade and 0.2 s of flight after the delay, the three land at
// about 1.1, 1.3 and 1.5 s.
constexpr WinStar kLeftStar{{160, -200}, 12, 0.8f, {82, 150}, 0.92f};
constexpr WinStar kMiddleStar{{250, 0}, 8, 1.0f, {190, 165}, 1.1f};
constexpr WinStar kRightStar{{340, 0}, 5, 1.2f, {300, 150}, 0.92f};

// The stars a win stamps, in the order they are created (a later one lies on top).
std::vector<const WinStar*> winStars(int count) {
    // The pointers refer to constants with static storage, so they stay valid after the vector is
    // returned. A count outside 1 to 3 stamps no star.
    switch (count) {
        case 1:
            return {&kLeftStar};
        case 2:
            return {&kMiddleStar, &kLeftStar};
        case 3:
            return {&kMiddleStar, &kLeftStar, &kRightStar};
        default:
            return {};
    }
}
}  // namespace

std::unique_ptr<TanKuang> TanKuang::create() {
    return engine::makeNode<TanKuang>();
}
std::unique_ptr<engine::Scene> TanKuang::scene() {
    return engine::makeScene<TanKuang>();
}

bool TanKuang::init() {
    addChild(noTouchLayer::create(), 0);
    // The mode is read once, here; changing it later does not alter a dialog already built.
    const int mode = OnlyOne::firstOnlyOne()->getOne();

    auto dim = engine::Sprite::create(kCoverImage);
    dim->setAnchor(0, 0);
    dim->setPosition(0, 0);
    dim->setOpacity(kDimOpacity);
    // addChild takes ownership and returns a plain pointer, kept because the builders below attach
    // their panel to it. This must therefore happen before any of them runs.
    dimBackground = addChild(std::move(dim), 0, tags::kDialogDim);

    // A mode other than 0, 1 or 2 leaves the dim sprite without panel or buttons.
    if (mode == 0) FuncIn();
    if (mode == 1) FuncWin();
    if (mode == 2) FuncLose();
    return true;
}

engine::Sprite* TanKuang::addPanel(const char* image) {
    auto panel = engine::Sprite::create(image);
    panel->setAnchor(0.5f, 0.5f);
    panel->setPosition(kPanelStart);
    // The dim sprite is anchored and placed at the origin, so the panel's position is measured
    // from the dim sprite's lower left corner.
    return dimBackground->addChild(std::move(panel), 0);
}

void TanKuang::addMenu(engine::Sprite* panel) {
    auto menu = engine::Menu::create();
    menu->setAnchor(0, 0);
    menu->setPosition(0, 0);
    // Replaces the pointer addButton uses, so buttons added afterwards go to this panel's menu.
    // The zero anchor and position make button coordinates the same as panel coordinates.
    dialogMenu = panel->addChild(std::move(menu), 0);
}

engine::Button* TanKuang::addButton(const char* normal, const char* pressed, void (*handler)(engine::Button*),
                                    engine::Vec2 at) {
    auto button = engine::Button::create(normal, pressed, handler);
    button->setAnchor(0.5f, 0.5f);
    button->setPosition(at);
    // The menu owns the button; the returned pointer lets the caller set its scale, tag or back
    // key.
    return dialogMenu->addChild(std::move(button), 0);
}

void TanKuang::dropIn(engine::Sprite* panel) {
    // Runs once the panel is complete, so everything on it arrives together. The move takes
    // kDropSeconds, well before the first win star starts at 0.8 s.
    panel->runAction(engine::moveTo(kDropSeconds, kPanelRest));
}

void TanKuang::FuncIn() {
    playEffect("musics/goto.mp3");
    engine::Sprite* panel = addPanel("images/tankuang/xun.png");

    const int level = OnlyOne::firstOnlyOne()->getLevel();
    const int stars = storedStars(level);
    // Only a count of 0, 1 or 2 leaves stars grey; anything else shows all three.
    const bool someUnearned = stars >= 0 && stars <= 2;
    for (const IntroStar& s : kIntroStars) {
        auto star = engine::Sprite::create(kStarImage);
        star->setAnchor(0.5f, 0.5f);
        star->setPosition(s.at);
        star->setScale(0.7f);
        // The range flag matters for a negative count: -1 is below every threshold and would grey
        // all three stars without it.
        if (someUnearned && stars < s.earnedFrom) star->setColor(kUnearnedGrey);
        panel->addChild(std::move(star), 0);
    }

    addMenu(panel);
    addButton("images/tankuang/start_1.png", "images/tankuang/start_2.png", &TanKuang::openGame, {230, 80});

    for (int i = 0; i < kSlots; ++i) {
        auto slot = engine::Sprite::create("images/tankuang/kong.png");
        slot->setAnchor(0.5f, 0.5f);
        slot->setPosition(kSlotPositions[i]);
        // Consecutive tags let the icon loop below find each slot again, so the slots must be
        // created first.
        panel->addChild(std::move(slot), 0, tags::kFirstBonusSlot + i);
    }
    int filled = 0;
    for (const char* image : bonusIcons(board::SpecialMask(OnlyOne::firstOnlyOne()->getdaoju()))) {
        auto icon = engine::Sprite::create(image);
        icon->setAnchor(0.5f, 0.5f);
        // Measured inside the slot, since the icon becomes the slot's child, so one position
        // serves all four.
        icon->setPosition(31.5f, 17.5f);
        panel->getChildByTag(tags::kFirstBonusSlot + filled)->addChild(std::move(icon), 0);
        ++filled;
    }

    engine::Button* close = addButton("images/tankuang/btn_close_1.png", "images/tankuang/btn_close_2.png",
                                      &TanKuang::overGame, {390, 390});
    // overGame recognises this button by its tag and then changes scene without a fade; the back
    // key is tied to the same button.
    close->setTag(tags::kIntroClose);
    close->answerBackKey();

    auto levelLabel = numberLabel(level);
    levelLabel->setAnchor(0.5f, 0.5f);
    levelLabel->setPosition(280, 385);
    levelLabel->setScale(1.8f);
    panel->addChild(std::move(levelLabel), 0);

    // The goal is computed from the level rather than stored: level 10 shows 500 + 400 * 10 =
    // 4500.
    auto goalLabel = numberLabel(board::goalScoreFor(level));
    goalLabel->setAnchor(0.5f, 1);  // hangs from its point, below the right star rather than over it
    goalLabel->setPosition(300, 300);
    goalLabel->setScale(0.7f);
    panel->addChild(std::move(goalLabel), 0);

    dropIn(panel);
}

void TanKuang::FuncWin() {
    playEffect("musics/win.mp3");
    engine::Sprite* panel = addPanel("images/tankuang/win.png");

    const int level = OnlyOne::firstOnlyOne()->getLevel();
    const int stars = storedStars(level);
    for (const WinStar* s : winStars(stars)) {
        auto star = engine::Sprite::create(kStarImage);
        star->setAnchor(0.5f, 0.5f);
        star->setPosition(s->from);
        star->setScale(s->fromScale);
        star->setOpacity(0);
        // star is empty after the move, so the action has to go through the pointer addChild
        // returns.
        auto* shown = panel->addChild(std::move(star), 0);
        // The fade must finish before the flight begins, while moving and scaling run side by side
        // for the same 0.2 s.
        shown->runAction(engine::seq(engine::delay(s->delay), engine::fadeIn(0.1f),
                                     engine::spawn(engine::moveTo(0.2f, s->to), engine::scaleTo(0.2f, s->toScale))));
    }

    auto banner = engine::Sprite::create("images/tankuang/over.png");
    banner->setAnchor(0.5f, 0.5f);
    banner->setPosition(240, 300);
    panel->addChild(std::move(banner), 0);

    auto frame = engine::Sprite::create("images/tankuang/num.png");
    frame->setAnchor(0.5f, 0.5f);
    frame->setPosition(250, 230);
    // Kept because the score label is placed relative to this frame, not to the panel.
    auto* scoreFrame = panel->addChild(std::move(frame), 0);

    addMenu(panel);
    struct WinButton {
        const char* image;
        void (*handler)(engine::Button*);
        engine::Vec2 at;
    };
    // These buttons have one picture each, passed below for both the normal and the pressed state.
    const WinButton buttons[] = {{"images/tankuang/btn_menu.png", &TanKuang::overGame, {75, 0}},
                                 {"images/tankuang/btn_agen.png", &TanKuang::agenGame, {185, 0}},
                                 {"images/tankuang/btn_next.png", &TanKuang::gotoGame, {300, 0}}};
    for (const WinButton& b : buttons) addButton(b.image, b.image, b.handler, b.at)->setScale(1.2f);

    // Anchored on its left edge, so a long score grows to the right.
    auto scoreLabel = numberLabel(OnlyOne::firstOnlyOne()->getmynumber());
    scoreLabel->setAnchor(0, 0.5f);
    scoreLabel->setPosition(70, -131);
    scoreLabel->setScale(1.2f);
    scoreLabel->setMaxWidth(146);  // six digits shrink to stay in the panel's well
    scoreFrame->addChild(std::move(scoreLabel), 0);

    dropIn(panel);
}

void TanKuang::FuncLose() {
    playEffect("musics/over.mp3");
    engine::Sprite* panel = addPanel("images/tankuang/shibai.png");

    auto frame = engine::Sprite::create("images/tankuang/off.png");
    frame->setAnchor(0.5f, 0.5f);
    frame->setPosition(240, 330);
    // The goal label becomes a child of this frame, so its position further down is in frame
    // coordinates.
    auto* goalFrame = panel->addChild(std::move(frame), 0);

    addMenu(panel);
    addButton("images/tankuang/agen_1.png", "images/tankuang/agen_2.png", &TanKuang::agenGame, {220, 180});
    addButton("images/tankuang/end_1.png", "images/tankuang/end_2.png", &TanKuang::overGame, {220, 90});

    auto goalLabel = numberLabel(OnlyOne::firstOnlyOne()->getgonumber());
    goalLabel->setAnchor(0.5f, 0.5f);
    goalLabel->setPosition(190, 12);
    goalFrame->addChild(std::move(goalLabel), 0);

    dropIn(panel);
}

// The handlers leave the screen the dialog covers; the director swaps the
// scene at the end of the frame, so the pressed button outlives its handler.
void TanKuang::overGame(engine::Button* sender) {
    playEffect(kClick);
    pulse(sender);
    // The tag is the only thing that separates the intro's close button from other callers. A null
    // sender takes the cross-fade branch.
    if (sender && sender->tag() == tags::kIntroClose) {
        engine::director().replaceScene(makeScreen(ScreenName::LevelMap));
    } else {
        engine::director().replaceScene(makeScreen(ScreenName::LevelMap),
                                        engine::Transition::crossFade(kSceneChangeSeconds));
    }
}

void TanKuang::openGame(engine::Button* sender) {
    playEffect(kClick);
    pulse(sender);
    engine::director().replaceScene(makeScreen(ScreenName::Board),
                                    engine::Transition::fadeDownTiles(kSceneChangeSeconds));
}

// Does the same as openGame but without the press pulse. The level is not touched, so the board
// opens on the one OnlyOne already holds.
void TanKuang::agenGame(engine::Button*) {
    playEffect(kClick);
    engine::director().replaceScene(makeScreen(ScreenName::Board),
                                    engine::Transition::fadeDownTiles(kSceneChangeSeconds));
}

void TanKuang::gotoGame(engine::Button*) {
    playEffect(kClick);
    // Set before the map screen is made, so that the map can already find it while it is being
    // built.
    OnlyOne::firstOnlyOne()->seXiaYiGuan(1);
    engine::director().replaceScene(makeScreen(ScreenName::LevelMap),
                                    engine::Transition::crossFade(kSceneChangeSeconds));
}

void showDialogOn(engine::Node* parent, int z, bool fitToWindow) {
    auto cover = engine::Sprite::create(kCoverImage);
    cover->setAnchor(0, 0);
    cover->setPosition(0, 0);
    // Has to come before the move below, after which cover no longer holds the sprite.
    if (fitToWindow) nodeAdaptation(cover.get());
    // On the game screen its parent is the stretched background; the veil
    // covers the whole window all the same.
    cover->setCoversWindow(true);
    // The parent owns the cover and the cover owns the dialog's scene, so removing the cover takes
    // the dialog with it. The dialog is built inside this call, so its mode must be set
    // beforehand.
    parent->addChild(std::move(cover), z)->addChild(TanKuang::scene());
}
