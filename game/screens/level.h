// The level map: four pages of 25 levels that the player swipes.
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

    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);

    void GuanKa1Fun();
    void GuanKa2Fun();
    void GuanKa3Fun();
    void GuanKa4Fun();
    void SetSlide(int direction);
    bool quChance(float chance);
    int Random(int n);
    void GuanKaBtn(engine::Button* button);
    void KaiQiXiaYiGuan();
    void BackBtn(engine::Button* button);
    void ShopGameBtn(engine::Button* button);

    engine::Sprite* pageBackgrounds[4] = {};
    float touchStartX = 0;
    float touchLastX = 0;
    int currentPage = 0;
    engine::Handle<Shop> shopOverlay;
};
