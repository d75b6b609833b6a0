// The pack shop over the level map, and the two gift packs of the board.
#pragma once

#include <memory>

#include "engine/button.h"
#include "engine/node.h"

class Shop : public engine::Layer {
public:
    static std::unique_ptr<Shop> create();
    bool init();
    const char* className() const override { return "Shop"; }
    void MenuCallBackBtn(engine::Button* button);
    void GrantPack();
    void ReleaseShopLayer();

    int packId = 0;
};

// Adds 100 crystals and two of each item, one frame after it opens.
class ShopLimitPrivilege : public engine::Layer {
public:
    static std::unique_ptr<ShopLimitPrivilege> create();
    bool init();
    const char* className() const override { return "ShopLimitPrivilege"; }
    void update(float dt);
    void GrantPack();
    void ActivityReleaseShopLayer();
};

// The big gift pack, given once from level 2 on.
class BigDaLiBao : public engine::Layer {
public:
    static std::unique_ptr<BigDaLiBao> create();
    bool init();
    const char* className() const override { return "BigDaLiBao"; }
    void update(float dt);
    void GrantPack();
    void ActivityReleaseShopLayer();
};
