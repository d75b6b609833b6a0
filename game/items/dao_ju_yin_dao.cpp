#include "game/items/dao_ju_yin_dao.h"

#include "engine/director.h"
#include "engine/services.h"
#include "game/rules/items.h"
#include "game/state/stored_keys.h"
#include "game/ui/no_touch_layer.h"
#include "game/ui/screen_fitting.h"
#include "game/ui/tags.h"

std::unique_ptr<DaoJuYinDao> DaoJuYinDao::create(BoardHost* board) {
    auto overlay = engine::makeNode<DaoJuYinDao>();
    if (overlay) overlay->board_ = board;
    return overlay;
}

bool DaoJuYinDao::init() {
    addChild(noTouchLayer::create());
    engine::Size window = engine::director().windowSize();
    float s = window.width / kDesignWidth;

    auto menu = engine::Menu::create();
    menu->setAnchor(0, 0);
    menu->setPosition(0, 0);
    auto* pages = addChild(std::move(menu), z::kOverlayMenu);

    std::vector<std::string> images = {"images/XinShou.png"};
    for (int p = 1; p <= items::kTutorialItemPages; ++p) images.push_back(items::tutorialPageImage(p));
    for (size_t i = 0; i < images.size(); ++i) {
        auto page =
            engine::Button::create(images[i], images[i], [this](engine::Button* b) { ActivityReleaseShopLayer(b); });
        page->setPosition(window.width / 2, window.height / 2);
        page->setScale(s);
        page->setVisible(i == 0);
        // The back key turns the page shown, as a tap on it does (the last one closes).
        page->answerBackKey();
        tutorialPages.push_back(pages->addChild(std::move(page), z::kOverlayMenu, static_cast<int>(i) + 1));
    }
    return true;
}

namespace {

// The tutorial's flag and its gift of one of each item are one change of the
// stored settings: a game stopped at any moment has both or neither.
void giveTutorialGift() {
    engine::SettingsChange gift(engine::settings());
    gift.setInt(stored::kItemTutorialDone, 1);
    const items::Pack pack = items::tutorialGift();
    for (int i = 0; i < items::kItemCount; ++i) addCount(gift, items::kItems[i].key, pack.items[i]);
    gift.commit();
}

}  // namespace

void DaoJuYinDao::ActivityReleaseShopLayer(engine::Button* sender) {
    if (!sender) return;
    const int pages = static_cast<int>(tutorialPages.size());
    const int page = sender->tag();
    if (page < 1 || page > pages) return;
    if (page == pages) {
        if (board_) board_->OpenUpdateFun();
        removeAllChildren();
        removeFromParent();
        return;
    }
    // The last page says the gift is in the bar: it is given on the way there.
    if (page == pages - 1) giveTutorialGift();
    for (int i = 0; i < pages; ++i) tutorialPages[static_cast<size_t>(i)]->setVisible(i == page);
    if (page == pages - 1 && board_) board_->SetDaoJuShuMu();
}
