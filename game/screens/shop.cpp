#include "game/screens/shop.h"

#include <string>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/services.h"
#include "game/rules/items.h"
#include "game/state/stored_keys.h"
#include "game/ui/no_touch_layer.h"
#include "game/ui/screen_fitting.h"
#include "game/ui/tags.h"
#include "game/words/say.h"

namespace {

// A pack's contents join the action that grants it: crystals first, then
// the items in the order of the item bar.
void grant(engine::SettingsChange& action, const items::Pack& p) {
    addCount(action, stored::kCrystals, p.crystals);
    for (int i = 0; i < items::kItemCount; ++i)
        if (p.items[i]) addCount(action, items::kItems[i].key, p.items[i]);
}

// A pack granted on its own, as one change of the stored settings.
void grant(const items::Pack& p) {
    engine::SettingsChange action(engine::settings());
    grant(action, p);
    action.commit();
}

constexpr int kDimAlpha = 160;

// A fading dimmer darkens the screen by degrees: the limited pack grants
// and closes in the frame after it opens, and must not flash the board dark.
void addDimmer(engine::Node* overlay, bool fading = false) {
    auto dim = engine::ColorLayer::create({0, 0, 0}, kDimAlpha, engine::director().windowSize());
    dim->setAnchor(0, 0);
    dim->setPosition(0, 0);
    dim->setCoversWindow(true);  // the spare space beside the view darkens too
    if (fading) {
        dim->setOpacity(0);
        dim->runAction(engine::fadeTo(0.3f, kDimAlpha));
    }
    overlay->addChild(std::move(dim));
}

// What a pack gave, as the notice over the board says it: the crystals,
// then the items two a line, so that every language's names fit the screen.
std::string noticeOf(const items::Pack& p) {
    std::string text = say("获得礼包！");
    text += "\n";
    text += say(items::kCrystalsName);
    text += " +" + std::to_string(p.crystals);
    int onLine = 0;
    for (int i = 0; i < items::kItemCount; ++i) {
        if (p.items[i] <= 0) continue;
        text += onLine % 2 == 0 ? "\n" : "  ";
        text += say(items::kItems[i].name);
        text += " +" + std::to_string(p.items[i]);
        ++onLine;
    }
    return text;
}

// The game screen under a pack overlay refreshes its counters and says what
// the pack gave; an overlay elsewhere has nobody to tell.
void refreshBoard(BoardHost* board, const items::Pack& pack) {
    if (!board) return;
    board->SetShuiJingShuMu();
    board->SetDaoJuShuMu();
    board->showNotice(noticeOf(pack));
}

// The overlay goes, and the board beneath restarts its clock.
void closeOverlay(engine::Node* overlay, BoardHost* board) {
    if (board) board->OpenUpdateFun();
    overlay->removeAllChildren();
    overlay->removeFromParent();
}

}  // namespace

// ---- the pack shop over the level map ----------------------------------------

std::unique_ptr<Shop> Shop::create() {
    return engine::makeNode<Shop>();
}

bool Shop::init() {
    packId = 0;
    addChild(noTouchLayer::create());
    addDimmer(this);

    engine::Size window = engine::director().windowSize();
    float s = window.width / kDesignWidth;
    auto board = engine::Sprite::create("images/Shop/Shop.png");
    board->setAnchor(0.5f, 0.5f);
    board->setPosition(window.width * 0.5f, window.height * 0.5f);
    board->setScale(s);
    auto* shopBoard = addChild(std::move(board), 1);
    engine::Size size = shopBoard->contentSize();

    auto menu = engine::Menu::create();
    menu->setAnchor(0, 0);
    menu->setPosition(0, 0);
    auto* buttons = shopBoard->addChild(std::move(menu), z::kOverlayMenu);

    auto pressed = [this](engine::Button* b) { MenuCallBackBtn(b); };
    auto close = engine::Button::create("images/tankuang/btn_close_1.png", "images/tankuang/btn_close_2.png", pressed);
    close->setAnchor(0.5f, 0.5f);
    close->setPosition(0.9f * size.width, 0.92f * size.height);
    close->answerBackKey();
    buttons->addChild(std::move(close), 1, tags::kShopClose);

    const float rows[items::kShopPackCount] = {0.59f, 0.59f - 0.14f, 0.59f - 0.127f * 2, 0.59f - 0.125f * 3,
                                               0.59f - 0.125f * 4};
    for (int i = 0; i < items::kShopPackCount; ++i) {
        auto buy = engine::Button::create("images/Shop/buy_btn_1.png", "images/Shop/buy_btn_2.png", pressed);
        buy->setAnchor(0.5f, 0.5f);
        buy->setPosition(0.76f * size.width, rows[i] * size.height);
        buttons->addChild(std::move(buy), 1, i + 1);
    }
    return true;
}

void Shop::MenuCallBackBtn(engine::Button* button) {
    if (!button) return;
    int tag = button->tag();
    if (tag >= 1 && tag <= items::kShopPackCount) {
        packId = tag;
        GrantPack();
    } else if (tag == tags::kShopClose) {
        ReleaseShopLayer();
    }
}

void Shop::GrantPack() {
    if (packId >= 1 && packId <= items::kShopPackCount) grant(items::kShopPacks[packId - 1]);
    ReleaseShopLayer();
}

void Shop::ReleaseShopLayer() {
    removeAllChildren();
    removeFromParent();
}

// ---- the limited pack of the item bar ----------------------------------------

std::unique_ptr<ShopLimitPrivilege> ShopLimitPrivilege::create(BoardHost* board) {
    auto overlay = engine::makeNode<ShopLimitPrivilege>();
    if (overlay) overlay->board_ = board;
    return overlay;
}

bool ShopLimitPrivilege::init() {
    addChild(noTouchLayer::create());
    addDimmer(this, true);
    // The grant waits for the next frame: the board stops its clock right
    // after adding this overlay, and the grant must restart it afterwards.
    schedule(
        "update", [this](float dt) { update(dt); }, 0);
    return true;
}

void ShopLimitPrivilege::update(float) {
    unschedule("update");
    GrantPack();
}

void ShopLimitPrivilege::GrantPack() {
    grant(items::kLimitedPack);
    refreshBoard(board_, items::kLimitedPack);
    ActivityReleaseShopLayer();
}

void ShopLimitPrivilege::ActivityReleaseShopLayer() {
    closeOverlay(this, board_);
}

// ---- the big gift pack, once from level 2 on ---------------------------------------

std::unique_ptr<BigDaLiBao> BigDaLiBao::create(BoardHost* board) {
    auto overlay = engine::makeNode<BigDaLiBao>();
    if (overlay) overlay->board_ = board;
    return overlay;
}

bool BigDaLiBao::init() {
    addChild(noTouchLayer::create());
    schedule(
        "update", [this](float dt) { update(dt); }, 0);
    return true;
}

void BigDaLiBao::update(float) {
    unschedule("update");
    GrantPack();
}

void BigDaLiBao::GrantPack() {
    // The flag and the gift are one change: a game stopped at any moment has
    // either both or neither.
    engine::SettingsChange action(engine::settings());
    action.setInt(stored::kBigPackGiven, 1);
    grant(action, items::kBigGiftPack);
    action.commit();
    refreshBoard(board_, items::kBigGiftPack);
    ActivityReleaseShopLayer();
}

void BigDaLiBao::ActivityReleaseShopLayer() {
    closeOverlay(this, board_);
}
