#include "game/app/game_application.h"

#include "engine/director.h"
#include "engine/services.h"
#include "game/board/games.h"
#include "game/screens/hello_world.h"
#include "game/screens/level.h"

std::unique_ptr<engine::Scene> gameScreen(ScreenName which) {
    switch (which) {
        case ScreenName::Title:
            return HelloWorld::scene();
        case ScreenName::LevelMap:
            return Level::scene();
        case ScreenName::Board:
            return Games::scene();
    }
    return nullptr;
}

GameApplication::GameApplication() {
    setScreenMaker(gameScreen);
}

bool GameApplication::applicationDidFinishLaunching() {
    auto& director = engine::director();
    if (!director.hasView()) director.createView("My Game", {480, 800});
    director.setShowStats(false);
    director.setAnimationInterval(1.0 / 60);
    director.runWithScene(gameScreen(ScreenName::Title));
    return true;
}

// Sound is left alone either way. Settings a busy or full disk refused get
// another chance: the game may not come back.
void GameApplication::applicationDidEnterBackground() {
    engine::director().stopAnimation();
    engine::settings().flush();
}
void GameApplication::applicationWillEnterForeground() {
    engine::director().startAnimation();
}
// Only a level's pause button answers the request, and only where a touch
// could press it: not over an open panel, dialog or overlay.
void GameApplication::applicationDidLoseFocus() {
    engine::director().key(engine::KeyRequest::Pause);
}
