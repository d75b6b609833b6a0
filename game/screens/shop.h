// The pack shop over the level map, and the two gift packs of the board.
#pragma once

#include <memory>

#include "engine/button.h"
#include "engine/node.h"
#include "game/ui/board_host.h"

class Shop : public engine::Layer {
public:
    static std::unique_ptr<Shop> create();
    bool init();
    const char* className() const override { return "Shop"; }
    // A press in the shop: a pack's button (tags 1 to 5) grants it, the close button (6) leaves.
    void MenuCallBackBtn(engine::Button* button);
    // Adds the chosen pack's crystals and items, then closes the shop.
    void GrantPack();
    // The shop removes itself.
    void ReleaseShopLayer();

    int packId = 0;  // the pack being granted, 1 to 5
};

// Adds the limited pack (items::kLimitedPack) one frame after it opens over
// the game screen, which it tells through `board` (none: nobody to tell).
class ShopLimitPrivilege : public engine::Layer {
public:
    static std::unique_ptr<ShopLimitPrivilege> create(BoardHost* board = nullptr);
    bool init();
    const char* className() const override { return "ShopLimitPrivilege"; }
    // One frame after opening: grant the pack.
    void update(float dt);
    // Adds the pack, shows the new counts on the board, then closes.
    void GrantPack();
    // Closes the offer; the board's clock runs again.
    void ActivityReleaseShopLayer();

private:
    BoardHost* board_ = nullptr;
};

// The big gift pack (items::kBigGiftPack), given once from level 2 on, over
// the game screen it tells through `board`.
class BigDaLiBao : public engine::Layer {
public:
    static std::unique_ptr<BigDaLiBao> create(BoardHost* board = nullptr);
    bool init();
    const char* className() const override { return "BigDaLiBao"; }
    // One frame after opening: grant the pack (da li bao = big gift pack).
    void update(float dt);
    // Stores that it was given, adds it, shows the new counts, then closes.
    void GrantPack();
    // Closes the pack; the board's clock runs again.
    void ActivityReleaseShopLayer();

private:
    BoardHost* board_ = nullptr;
};
