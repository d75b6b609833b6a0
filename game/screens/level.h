// The level map: four pages of 25 levels side by side, one in the window at
// a time, turned by a horizontal swipe. Open levels are buttons with their
// number and stars, closed ones locks; a level button opens the level's intro.
#pragma once

#include <memory>

#include "engine/button.h"
#include "engine/node.h"
#include "engine/sprite.h"

class Shop;

class Level : public engine::Layer {
public:
    static std::unique_ptr<Level> create();
    static std::unique_ptr<engine::Scene> scene();
    bool init();
    const char* className() const override { return "Level"; }

    static constexpr int kPages = 4;
    static constexpr int kLevelsPerPage = 25;
    // A swipe turns a page once the finger has moved this far sideways.
    static constexpr float kSwipeDistance = 30;
    static constexpr float kPageMoveSeconds = 0.2f;

    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);

    // GuanKaNFun: builds map page N (guan ka = level).
    void GuanKa1Fun();
    void GuanKa2Fun();
    void GuanKa3Fun();
    void GuanKa4Fun();
    // Turns the map one page: 1 to the next page, 2 to the previous one.
    void SetSlide(int direction);
    // The game's draws (board::chance and board::randomBelow on the game's generator).
    bool quChance(float chance);
    int Random(int n);
    // A level button: draws the level's special mask and opens its intro.
    void GuanKaBtn(engine::Button* button);
    // Opens the intro of the level after the one just won (kai qi xia yi guan = open the next level).
    void KaiQiXiaYiGuan();
    // The back button: to the title with a cross-fade.
    void BackBtn(engine::Button* button);
    // The shop button: the pack shop over the map.
    void ShopGameBtn(engine::Button* button);

    engine::Sprite* pageBackgrounds[4] = {};  // pages 1 to 4, side by side
    float touchStartX = 0;
    float touchLastX = 0;
    int currentPage = 0;
    engine::Handle<Shop> shopOverlay;
    // Whether the touch under way has moved at all; a touch that never moved is a tap.
    bool touchMoved = false;

private:
    void buildPage(int page);
    // +1 row specials, +10 column specials, each on a 49 % draw.
    int drawSpecialMask();
    // Opens the intro of level n over the map when its key allows it.
    void enterLevel(int n);
};
