#include "game/items/dao_ju_yin_dao.h"

#include "engine/director.h"
#include "engine/services.h"
#include "game/app/no_touch_layer.h"
#include "game/app/screen_fitting.h"
#include "game/board/games.h"
#include "game/state/stored_keys.h"

std::unique_ptr<DaoJuYinDao> DaoJuYinDao::create() {
    return engine::makeNode<DaoJuYinDao>();
}

bool DaoJuYinDao::init() {
    addChild(noTouchLayer::create());
    engine::Size window = engine::director().windowSize();
    float s = window.width / kDesignWidth;

    auto menu = engine::Menu::create();
    menu->setAnchor(0, 0);
    menu->setPosition(0, 0);
    auto* pages = addChild(std::move(menu), 2);

    const char* const images[3] = {"images/XinShou.png", "images/games/DaoJuTiShi_1.png",
                                   "images/games/DaoJuTiShi_2.png"};
    for (int i = 0; i < 3; ++i) {
        auto page =
            engine::Button::create(images[i], images[i], [this](engine::Button* b) { ActivityReleaseShopLayer(b); });
        page->setPosition(window.width / 2, window.height / 2);
        page->setScale(s);
        page->setVisible(i == 0);
        // The back key turns the page shown, as a tap on it does (the last one closes).
        page->answerBackKey();
        tutorialPages[i] = pages->addChild(std::move(page), 2, i + 1);
    }
    return true;
}

namespace {

// The tutorial's flag and its gift of one of each item are one change of the
// stored settings: a game stopped at any moment has both or neither.
void giveTutorialGift() {
    engine::SettingsChange gift(engine::settings());
    gift.setInt(stored::kItemTutorialDone, 1);
    for (const char* key : stored::kItemCounts) addCount(gift, key, 1);
    gift.commit();
}

}  // namespace

void DaoJuYinDao::ActivityReleaseShopLayer(engine::Button* sender) {
    if (!sender) return;
    auto* board = dynamic_cast<Games*>(parent());
    switch (sender->tag()) {
        case 1:
            tutorialPages[1]->setVisible(true);
            tutorialPages[0]->setVisible(false);
            tutorialPages[2]->setVisible(false);
            break;
        case 2:
            giveTutorialGift();
            tutorialPages[2]->setVisible(true);
            tutorialPages[1]->setVisible(false);
            if (board) board->SetDaoJuShuMu();
            break;
        case 3:
            if (board) board->OpenUpdateFun();
            removeAllChildren();
            removeFromParent();
            break;
        default:
            break;
    }
}
