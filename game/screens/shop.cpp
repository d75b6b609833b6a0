#include "game/screens/shop.h"

#include <string>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/services.h"
#include "game/app/no_touch_layer.h"
#include "game/app/screen_fitting.h"
#include "game/app/texts.h"
#include "game/board/games.h"
#include "game/state/stored_keys.h"

namespace {

struct Pack {
    int crystals, time, bomb, sameColour, cross;
};
// Shop packs 1 to 5, the limited pack and the big gift pack.
constexpr Pack kShopPacks[5] = {
    {200, 5, 10, 5, 3}, {20, 0, 0, 0, 0}, {45, 0, 0, 0, 0}, {100, 0, 0, 0, 0}, {150, 0, 0, 0, 0}};
constexpr Pack kLimitedPack = {100, 2, 2, 2, 2};
constexpr Pack kBigGiftPack = {200, 5, 10, 5, 3};

// A pack's contents join the action that grants it: crystals first, then
// the items in the order of the item bar.
void grant(engine::SettingsChange& action, const Pack& p) {
    addCount(action, stored::kCrystals, p.crystals);
    if (p.time) addCount(action, stored::kTimeItems, p.time);
    if (p.bomb) addCount(action, stored::kBombItems, p.bomb);
    if (p.sameColour) addCount(action, stored::kSameColourItems, p.sameColour);
    if (p.cross) addCount(action, stored::kCrossItems, p.cross);
}

// A pack granted on its own, as one change of the stored settings.
void grant(const Pack& p) {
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

// What a pack gave, as the notice over the board says it.
std::string noticeOf(const Pack& p) {
    std::string text = say("获得礼包!");
    text += "\n";
    text += say("水晶");
    text += " +" + std::to_string(p.crystals);
    std::string items;
    auto item = [&](const char* name, int n) {
        if (n <= 0) return;
        if (!items.empty()) items += "  ";
        items += say(name);
        items += " +" + std::to_string(n);
    };
    item("时间", p.time);
    item("炸弹", p.bomb);
    item("同色", p.sameColour);
    item("十字", p.cross);
    if (!items.empty()) text += "\n" + items;
    return text;
}

// The game screen under a pack overlay refreshes its counters, says what
// the pack gave and restarts its clock; an overlay elsewhere has nobody to tell.
void refreshBoard(engine::Node* overlay, const Pack& pack) {
    if (auto* board = dynamic_cast<Games*>(overlay->parent())) {
        board->SetShuiJingShuMu();
        board->SetDaoJuShuMu();
        board->showNotice(noticeOf(pack));
    }
}

void closeOverlay(engine::Node* overlay) {
    if (auto* board = dynamic_cast<Games*>(overlay->parent())) board->OpenUpdateFun();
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
    auto* buttons = shopBoard->addChild(std::move(menu), 2);

    auto pressed = [this](engine::Button* b) { MenuCallBackBtn(b); };
    auto close = engine::Button::create("images/tankuang/btn_close_1.png", "images/tankuang/btn_close_2.png", pressed);
    close->setAnchor(0.5f, 0.5f);
    close->setPosition(0.9f * size.width, 0.92f * size.height);
    close->answerBackKey();
    buttons->addChild(std::move(close), 1, 6);

    const float rows[5] = {0.59f, 0.59f - 0.14f, 0.59f - 0.127f * 2, 0.59f - 0.125f * 3, 0.59f - 0.125f * 4};
    for (int i = 0; i < 5; ++i) {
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
    if (tag >= 1 && tag <= 5) {
        packId = tag;
        GrantPack();
    } else if (tag == 6) {
        ReleaseShopLayer();
    }
}

void Shop::GrantPack() {
    if (packId >= 1 && packId <= 5) grant(kShopPacks[packId - 1]);
    ReleaseShopLayer();
}

void Shop::ReleaseShopLayer() {
    removeAllChildren();
    removeFromParent();
}

// ---- the limited pack of the item bar ----------------------------------------

std::unique_ptr<ShopLimitPrivilege> ShopLimitPrivilege::create() {
    return engine::makeNode<ShopLimitPrivilege>();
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
    grant(kLimitedPack);
    refreshBoard(this, kLimitedPack);
    ActivityReleaseShopLayer();
}

void ShopLimitPrivilege::ActivityReleaseShopLayer() {
    closeOverlay(this);
}

// ---- the big gift pack, once from level 2 on ---------------------------------------

std::unique_ptr<BigDaLiBao> BigDaLiBao::create() {
    return engine::makeNode<BigDaLiBao>();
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
    grant(action, kBigGiftPack);
    action.commit();
    refreshBoard(this, kBigGiftPack);
    ActivityReleaseShopLayer();
}

void BigDaLiBao::ActivityReleaseShopLayer() {
    closeOverlay(this);
}
