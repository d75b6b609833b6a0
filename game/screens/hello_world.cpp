/*
 * Builds the title screen and answers its buttons. init opens level 1, then InsertMain hangs the
 * art, the lights and one menu under titleBackground, and the menu's buttons call back into this
 * class. A press on a sound switch disables the whole menu, and a delayed action on
 * titleBackground calls funccal to enable it again, so neither step may be dropped without the
 * other. The play button begins its endless fade once its drop has finished.
 */
#include "game/screens/hello_world.h"

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/services.h"
#include "game/screens/level.h"
#include "game/screens/xinshou_yindao.h"
#include "game/state/stored_keys.h"
#include "game/ui/button_feedback.h"
#include "game/ui/screen_fitting.h"
#include "game/ui/tags.h"

namespace {
constexpr const char* kClick = "musics/menu.mp3";
constexpr float kSwitchLock = 0.4f;

// Half a turn per step, so the light keeps turning one way.
engine::ActionPtr endlessSpin(float secondsPerHalfTurn) {
    // A full turn takes twice the argument: 6 seconds for the first light, 2 for the second.
    return engine::repeatForever(
        engine::seq(engine::rotateTo(secondsPerHalfTurn, 180), engine::rotateTo(secondsPerHalfTurn, 360)));
}
}  // namespace

std::unique_ptr<HelloWorld> HelloWorld::create() {
    return engine::makeNode<HelloWorld>();
}
std::unique_ptr<engine::Scene> HelloWorld::scene() {
    return engine::makeScene<HelloWorld>();
}

bool HelloWorld::init() {
    followLoopSwitch();
    // Level 1 is always open, from the very first run on.
    engine::settings().setBool(guanKey(1), true);
    InsertMain();
    return true;
}

void HelloWorld::InsertMain() {
    auto background = engine::Sprite::create("images/insert/main.png");
    background->setAnchor(0, 0);
    background->setPosition(0, 0);
    nodeAdaptation(background.get());
    // The sprite is fitted before this line because the move leaves the local pointer empty. From
    // here on the scene tree owns the art, and titleBackground merely points at it.
    titleBackground = addChild(std::move(background), z::kTitle, tags::kTitleBackground);

    auto light1 = engine::Sprite::create("images/insert/TeXiao_1.png");
    light1->setPosition(251, 640);
    titleBackground->addChild(std::move(light1), 0)->runAction(endlessSpin(3));

    auto title = engine::Sprite::create("images/insert/title.png");
    title->setPosition(240, 600);
    titleBackground->addChild(std::move(title), z::kTitle, tags::kTitleLogo);

    auto light2 = engine::Sprite::create("images/insert/TeXiao_2.png");
    light2->setPosition(260, 680);
    titleBackground->addChild(std::move(light2), z::kTitle)->runAction(endlessSpin(1));

    auto menu = engine::Menu::create();
    menu->setAnchor(0, 0);
    menu->setPosition(0, 0);
    titleMenu = titleBackground->addChild(std::move(menu), z::kTitle, tags::kTitleMenu);

    auto guide = engine::Button::create("images/insert/GameGuide_1.png", "images/insert/GameGuide_2.png",
                                        [this](engine::Button* b) { XinShouBtn(b); });
    guide->setPosition(50, 50);
    titleMenu->addChild(std::move(guide), 0);

    // The play button starts above the top of the title art and drops in; it
    // already reacts while it falls.
    auto play = engine::Button::create("images/insert/play.png", "images/insert/play.png",
                                       [this](engine::Button* b) { menuDown1(b); });
    play->setPosition(240, 1350);
    auto* playButton = titleMenu->addChild(std::move(play), z::kTitle, tags::kPlayButton);
    // The button falls past its resting height to 310, bounces up to 380 and settles at 350. That
    // takes 0.75 seconds, and then the fade starts.
    playButton->runAction(engine::seq(engine::moveTo(0.5f, {240, 310}), engine::moveTo(0.125f, {240, 380}),
                                      engine::moveTo(0.125f, {240, 350}),
                                      engine::callWithNode([this](engine::Node* n) { fadeMebu(n); })));

    auto press = [this](engine::Button* b) { menuDown2(b); };
    // Just the on tag is passed for each pair; menuDown2 reaches the other button through the
    // negated tag.
    addSwitchPair(titleMenu, tags::kEffectsOn, "images/insert/musicon.png", "images/insert/musicoff.png", {350, 50},
                  soundSwitchOn(SoundSwitch::Effects), press);
    addSwitchPair(titleMenu, tags::kLoopOn, "images/insert/listenon.png", "images/insert/listenoff.png", {430, 50},
                  soundSwitchOn(SoundSwitch::Loop), press);
}

void HelloWorld::menuDown1(engine::Button*) {
    playEffect(kClick);
    engine::director().replaceScene(Level::scene(), engine::Transition::crossFade(0.5f));
}

void HelloWorld::menuDown2(engine::Button* button) {
    // Read before the switch changes: turning effects off still clicks, turning them on is silent.
    playEffect(kClick);
    const int tag = button->tag();
    // An unknown tag leaves before the menu is disabled, so the menu cannot stay locked by it.
    if (tag != tags::kEffectsOn && tag != tags::kEffectsOff && tag != tags::kLoopOn && tag != tags::kLoopOff) return;

    // Every title button rests until the switch has settled.
    titleMenu->setEnabled(false);
    // The pressed button shows the present state, so a press on the off button asks for on, and a
    // press on the on button for off.
    if (tag == tags::kEffectsOn || tag == tags::kEffectsOff)
        setSoundSwitch(SoundSwitch::Effects, tag == tags::kEffectsOff);

    // If either button is missing, just the animation and the swap are skipped; the setting is
    // still stored and the menu still comes back.
    auto* pressed = dynamic_cast<engine::Button*>(titleMenu->getChildByTag(tag));
    auto* partner = dynamic_cast<engine::Button*>(titleMenu->getChildByTag(-tag));
    if (pressed && partner) {
        pressed->runAction(pressPulse());
        partner->runAction(pressPulse());
        showSwitchOnTop(partner, pressed);
    }
    // This stands outside the pair test because the menu is disabled by now in either case.
    titleBackground->runAction(engine::seq(engine::delay(kSwitchLock), engine::call([this] { funccal(); })));

    if (tag == tags::kLoopOn || tag == tags::kLoopOff) setSoundSwitch(SoundSwitch::Loop, tag == tags::kLoopOff);
}

void HelloWorld::fadeMebu(engine::Node* node) {
    // One cycle takes two seconds. InsertMain calls this from the end of the drop, so the button
    // is fully visible while it falls.
    node->runAction(engine::repeatForever(engine::seq(engine::fadeOut(1), engine::fadeIn(1))));
}

void HelloWorld::funccal() {
    titleMenu->setEnabled(true);
}

void HelloWorld::XinShouBtn(engine::Button*) {
    // A guide that is still open is removed first, so repeated presses never stack two of them.
    // The handle tells whether the old one is still attached.
    if (guideOverlay.attached()) guideOverlay->removeFromParent();
    if (auto guide = XinShouYinDao::create()) guideOverlay = addChild(std::move(guide), z::kOverlay);
}
