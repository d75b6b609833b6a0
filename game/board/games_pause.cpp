// The pause panel of the game screen: continue, end, and the switches for
// sound effects and the background loop. It is built on every pause and
// thrown away on continue.
#include "engine/actions.h"
#include "engine/services.h"
#include "game/board/games.h"
#include "game/dialogs/tan_kuang.h"
#include "game/state/stored_keys.h"
#include "game/ui/button_feedback.h"
#include "game/ui/tags.h"

namespace {
constexpr const char* kClick = "musics/menu.mp3";
}  // namespace

void Games::menuStop(engine::Button* sender) {
    // One panel at a time: the pause button is disabled while it is open,
    // but nothing else may stack a second curtain either.
    if (run_.paused == 1 || hud_.background->getChildByTag(tags::kPauseCurtain)) return;
    playEffect(kClick);
    run_.pause();
    hud_.hudMenu->setEnabled(false);
    if (sender) sender->runAction(pressPulse(0.2f));

    auto curtainSprite = engine::Sprite::create("images/tankuang/mu.png");
    curtainSprite->setAnchor(0, 0);
    curtainSprite->setPosition(0, 0);
    auto* curtain = hud_.background->addChild(std::move(curtainSprite), z::kPauseCurtain, tags::kPauseCurtain);

    auto panelSprite = engine::Sprite::create("images/tankuang/stop.png");
    panelSprite->setAnchor(0.5f, 0.5f);
    panelSprite->setPosition(240, 1000);
    auto* panel = curtain->addChild(std::move(panelSprite), 0);

    auto menu = engine::Menu::create();
    menu->setAnchor(0, 0);
    menu->setPosition(0, 0);
    hud_.pauseMenu = panel->addChild(std::move(menu), 0);

    auto addButton = [this](const char* normal, const char* pressed, engine::Button::Callback cb, engine::Vec2 at,
                            int z, int tag) {
        auto button = engine::Button::create(normal, pressed, std::move(cb));
        button->setAnchor(0.5f, 0.5f);
        button->setPosition(at);
        return hud_.pauseMenu->addChild(std::move(button), z, tag);
    };
    addButton(
        "images/tankuang/goto_1.png", "images/tankuang/goto_2.png", [this](engine::Button* b) { nextGameN(b); },
        {230, 190}, 0, engine::Node::kNoTag)
        ->answerBackKey();
    addButton("images/tankuang/end_1.png", "images/tankuang/end_2.png", &TanKuang::overGame, {230, 100}, 0,
              engine::Node::kNoTag);

    auto onSwitch = [this](engine::Button* b) { muli(b); };
    addSwitchPair(hud_.pauseMenu, tags::kEffectsOn, "images/tankuang/music.png", "images/tankuang/musicclose.png",
                  {180, 280}, soundSwitchOn(SoundSwitch::Effects), onSwitch);
    addSwitchPair(hud_.pauseMenu, tags::kLoopOn, "images/tankuang/button.png", "images/tankuang/buttonclose.png",
                  {300, 280}, soundSwitchOn(SoundSwitch::Loop), onSwitch);

    panel->runAction(engine::moveTo(0.125f, {240, 400}));
}

void Games::nextGameN(engine::Button*) {
    playEffect(kClick);
    hud_.background->removeChildByTag(tags::kPauseCurtain);
    hud_.pauseMenu = nullptr;
    run_.resume();
    hud_.hudMenu->setEnabled(true);
}

void Games::muli(engine::Button* sender) {
    if (!sender || !hud_.pauseMenu) return;
    // Read before the switch changes: turning effects off still clicks, turning them on is silent.
    playEffect(kClick);
    const int tag = sender->tag();
    auto* partner = dynamic_cast<engine::Button*>(hud_.pauseMenu->getChildByTag(-tag));
    switch (tag) {
        case tags::kEffectsOn:
        case tags::kEffectsOff:
            setSoundSwitch(SoundSwitch::Effects, tag == tags::kEffectsOff);
            break;
        case tags::kLoopOn:
        case tags::kLoopOff:
            setSoundSwitch(SoundSwitch::Loop, tag == tags::kLoopOff);
            break;
        default:
            return;
    }
    sender->runAction(pressPulse(0.05f));
    if (partner) {
        partner->runAction(pressPulse(0.05f));
        showSwitchOnTop(partner, sender);
    }
}
