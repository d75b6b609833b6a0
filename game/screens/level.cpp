/*
 * Shows the level map as four pages side by side and leads into the chosen level. init builds the
 * pages one window width apart, and gives each open level a button tagged with its number. The
 * touch handlers measure a swipe and pass it to SetSlide, which changes currentPage and moves all
 * the pages together. A level is entered by its button or by the pending flag in OnlyOne; both
 * ways store a mask of specials first and then go through enterLevel, which opens the intro
 * dialog.
 */
#include "game/screens/level.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/services.h"
#include "game/dialogs/tan_kuang.h"
#include "game/rules/random48.h"
#include "game/rules/special_mask.h"
#include "game/screens/hello_world.h"
#include "game/screens/shop.h"
#include "game/state/only_one.h"
#include "game/state/stored_keys.h"
#include "game/ui/number_label.h"
#include "game/ui/screen_fitting.h"
#include "game/ui/tags.h"
#include "game/words/say.h"

namespace {
constexpr int kFirstColumnX = 70;
constexpr int kColumnStep = 83;
constexpr int kLastColumnX = 429;  // past this the row wraps
constexpr int kTopRowY = 550;
constexpr int kRowStep = 90;
constexpr int kMaxStarImage = 3;
// The widest a level number is drawn: inside the 64-point disc of its button.
constexpr float kNumberMaxWidth = 58;

engine::Vec2 windowSize() {
    engine::Size w = engine::director().windowSize();
    return {w.width, w.height};
}
}  // namespace

std::unique_ptr<Level> Level::create() {
    return engine::makeNode<Level>();
}
std::unique_ptr<engine::Scene> Level::scene() {
    return engine::makeScene<Level>();
}

bool Level::init() {
    touchStartX = 0;
    touchLastX = 0;
    touchMoved = false;
    currentPage = 1;

    engine::TouchHandlers handlers;
    handlers.began = [this](const engine::Touch& t) { return onTouchBegan(t); };
    handlers.moved = [this](const engine::Touch& t) { onTouchMoved(t); };
    handlers.ended = [this](const engine::Touch& t) { onTouchEnded(t); };
    handlers.swallow = true;
    setTouchHandlers(std::move(handlers));

    const engine::Vec2 window = windowSize();
    const float scale = window.x / kDesignWidth;

    auto menu = engine::Menu::create();
    menu->setAnchor(0, 0);
    menu->setPosition(0, 0);
    // This menu hangs on the layer and not on a page, so the back and shop buttons stay in place
    // while the pages slide. They are therefore placed and scaled from the window.
    auto* mapMenu = addChild(std::move(menu), z::kMapMenu);

    auto back = engine::Button::create("images/level/back_1.png", "images/level/back_2.png",
                                       [this](engine::Button* b) { BackBtn(b); });
    back->setPosition(0.2f * window.x, 0.86f * window.y);
    back->setAnchor(0.5f, 0);
    back->setScale(scale);
    mapMenu->addChild(std::move(back), 0);

    auto shop = engine::Button::create("images/Shop/ShangCheng.png", "images/Shop/ShangCheng.png",
                                       [this](engine::Button* b) { ShopGameBtn(b); });
    shop->setPosition(0.88f * window.x, 0.05f * window.y);
    shop->setAnchor(0.5f, 0);
    shop->setScale(scale);
    mapMenu->addChild(std::move(shop), 1, tags::kShopButton);

    auto hint = engine::TextLabel::create(say("左右滑动更换关卡页!!!"), "Arial", 24, engine::TextAlign::Center);
    hint->setPosition(0.5f * window.x, 0.15f * window.y);
    hint->setColor({0, 255, 0});
    hint->setOutline({0, 50, 10}, 2);  // bright green on the meadow needs a dark edge to read
    hint->setScale(scale);
    addChild(std::move(hint), z::kMapHint, tags::kMapHint);

    GuanKa1Fun();
    GuanKa2Fun();
    GuanKa3Fun();
    GuanKa4Fun();

    OnlyOne* state = OnlyOne::firstOnlyOne();
    // The flag asks for the next level as soon as the map opens. It is reset even when enterLevel
    // turns that level down, so the request is tried once and a later visit to the map starts
    // nothing.
    if (state->XiaYiGuan() == 1) {
        KaiQiXiaYiGuan();
        state->seXiaYiGuan(0);
    }
    return true;
}

void Level::GuanKa1Fun() {
    buildPage(1);
}
void Level::GuanKa2Fun() {
    buildPage(2);
}
void Level::GuanKa3Fun() {
    buildPage(3);
}
void Level::GuanKa4Fun() {
    buildPage(4);
}

void Level::buildPage(int page) {
    const float width = windowSize().x;
    auto background = engine::Sprite::create("images/level/bj.png");
    background->setAnchor(0, 0);
    // Page 1 fills the window, page 2 starts one width to the right, and so on. SetSlide uses the
    // same spacing, so the two formulas must change together.
    background->setPosition((page - 1) * width, 0);
    auto* pageBackground = addChild(std::move(background), 0);
    nodeAdaptation(pageBackground);
    // Pages count from 1, the array from 0.
    pageBackgrounds[page - 1] = pageBackground;

    auto menu = engine::Menu::create();
    menu->setAnchor(0, 0);
    menu->setPosition(0, 0);
    auto* pageMenu = pageBackground->addChild(std::move(menu), 0);

    // Page 1's numbers sit a little higher on the button.
    const int numberLift = page == 1 ? 10 : 0;
    int x = kFirstColumnX, y = kTopRowY;
    // Level numbers run on across the pages: page 2 begins at kLevelsPerPage + 1.
    const int first = (page - 1) * kLevelsPerPage + 1;
    for (int n = first; n < first + kLevelsPerPage; ++n) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        // Each level depends on its own key only: an open level may follow a closed one.
        if (engine::settings().getBool(guanKey(n))) {
            auto button = engine::Button::create("images/level/Guan_1.png", "images/level/Guan_1.png",
                                                 [this](engine::Button* b) { GuanKaBtn(b); });
            button->setPosition(fx, fy);
            // The tag carries the level number, and GuanKaBtn has no other way to learn which
            // level was pressed.
            pageMenu->addChild(std::move(button), z::kLevelButton, n);

            const int stars = storedStars(n);
            auto number = numberLabel(n);
            // The lift is 10 points on page 1 and 0 on the others. For a level without stars the
            // raised anchor below cancels it.
            number->setPosition(fx, fy + numberLift);
            number->setMaxWidth(kNumberMaxWidth);  // "100" stays inside its button
            // Page 1's lift makes room for stars; without them the number is
            // drawn on the button's centre, its place unchanged.
            if (stars <= 0) number->setAnchor(0.5f, 0.5f + static_cast<float>(numberLift) / kDigitHeight);
            pageBackground->addChild(std::move(number), 0);

            if (stars > 0) {
                // The game writes 1 to 3; a larger stored count shows the full three stars.
                char image[40];
                // The cap keeps the count to one digit, so the name fits the buffer with room to
                // spare.
                std::snprintf(image, sizeof image, "images/level/xing_%d.png", std::min(stars, kMaxStarImage));
                auto strip = engine::Sprite::create(image);
                strip->setPosition(fx, fy - 15);
                pageBackground->addChild(std::move(strip), 0);
            }
        } else {
            auto lock = engine::Sprite::create("images/level/Guan_2.png");
            lock->setPosition(fx, fy);
            pageBackground->addChild(std::move(lock), 0);
        }
        x += kColumnStep;
        // The columns stand at 70, 153, 236, 319 and 402. The next would be 485, which is past
        // 429, so a row holds five levels.
        if (x > kLastColumnX) {
            x = kFirstColumnX;
            y -= kRowStep;
        }
    }
}

bool Level::onTouchBegan(const engine::Touch& touch) {
    // touchLastX keeps its old value here; touchMoved tells onTouchEnded whether a move of this
    // touch has set it.
    touchStartX = touch.location.x;
    touchMoved = false;
    return true;
}

void Level::onTouchMoved(const engine::Touch& touch) {
    touchLastX = touch.location.x;
    touchMoved = true;
}

void Level::onTouchEnded(const engine::Touch&) {
    // Measured from the start to the last move, not to the lift point.
    const float d = touchStartX - touchLastX;
    touchStartX = d;
    if (!touchMoved) return;  // a tap never turns a page
    // A finger moving left makes d positive and brings the next page; moving right makes it
    // negative and brings the previous one. A start at 400 and a last move at 150 give d = 250. A
    // stroke shorter than kSwipeDistance leaves the page as it is.
    if (d >= kSwipeDistance) SetSlide(1);
    if (d <= -kSwipeDistance) SetSlide(2);
    touchStartX = 0;
    touchLastX = 0;
    touchMoved = false;
}

// Direction 1 is the next page and 2 the previous one. At either end the call returns before any
// page is touched, so the map does not wrap round.
void Level::SetSlide(int direction) {
    if (direction == 1) {
        if (currentPage == kPages) return;
        ++currentPage;
    } else if (direction == 2) {
        if (currentPage == 1) return;
        --currentPage;
    } else {
        return;
    }
    // Every page heads for its place beside the current page, so a swipe made
    // while the last move still runs ends on the page grid too.
    const float width = windowSize().x;
    for (int q = 1; q <= kPages; ++q) {
        engine::Sprite* page = pageBackgrounds[q - 1];
        // Without this the earlier move would still be running and would pull the page towards its
        // old target.
        page->stopAllActions();
        // With currentPage at 3, page 1 goes to minus two widths, page 3 to 0 and page 4 to one
        // width.
        page->runAction(engine::moveTo(kPageMoveSeconds, {(q - currentPage) * width, 0}));
    }
}

int Level::Random(int n) {
    // The draw comes from the generator the whole game shares, so each call here also shifts the
    // numbers that later draws elsewhere will get.
    return board::randomBelow(gameRandom(), n);
}

bool Level::quChance(float chance) {
    return board::chance(gameRandom(), chance);
}

int Level::drawSpecialMask() {
    int mask = 0;
    // Two separate draws give 0, 1, 10 or 11: nothing, row specials, column specials or both.
    // Crosses and the rainbow are never switched on here.
    if (quChance(0.5f)) mask += board::SpecialMask::kRows;
    if (quChance(0.5f)) mask += board::SpecialMask::kColumns;
    return mask;
}

void Level::GuanKaBtn(engine::Button* button) {
    const int n = button->tag();
    playEffect("musics/menu.mp3");
    // The mask is stored before enterLevel checks the level's key, so it changes even when the
    // level turns out to be closed.
    OnlyOne::firstOnlyOne()->setdaoju(drawSpecialMask());
    enterLevel(n);
}

void Level::KaiQiXiaYiGuan() {
    playEffect("musics/menu.mp3");
    OnlyOne* state = OnlyOne::firstOnlyOne();
    state->setdaoju(drawSpecialMask());
    // The stored level is the one entered last, so the next is one more. enterLevel then stores
    // that number in its turn.
    enterLevel(state->getLevel() + 1);
}

void Level::enterLevel(int n) {
    // Where a level is entered, an absent key counts as open.
    if (!engine::settings().getBool(guanKey(n), true)) return;
    OnlyOne* state = OnlyOne::firstOnlyOne();
    state->setOne(0);
    state->setLevel(n);
    showDialogOn(this, z::kIntroDialog, true);
}

void Level::BackBtn(engine::Button*) {
    engine::director().replaceScene(HelloWorld::scene(), engine::Transition::crossFade(0.5f));
}

void Level::ShopGameBtn(engine::Button* button) {
    if (button->tag() != tags::kShopButton) return;
    // An open shop is removed before a new one is made, so there is one overlay at most. If create
    // returns null, the map is left without a shop.
    if (shopOverlay.attached()) shopOverlay->removeFromParent();
    if (auto shop = Shop::create()) shopOverlay = addChild(std::move(shop), z::kShop);
}
