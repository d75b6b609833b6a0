#include "game/app/game_application.h"

#include "engine/director.h"
#include "engine/services.h"
#include "game/screens/hello_world.h"

bool GameApplication::applicationDidFinishLaunching() {
    auto& director = engine::director();
    if (!director.hasView()) director.createView("My Game", {480, 800});
    director.setShowStats(false);
    director.setAnimationInterval(1.0 / 60);
    director.runWithScene(HelloWorld::scene());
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
