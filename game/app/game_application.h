// Ties the game to the platform's life cycle, and makes its screens: the
// one place that knows every screen (the scene factories behind
// makeScreen, game/ui/screens.h).
#pragma once

#include <memory>

#include "engine/application.h"
#include "engine/node.h"
#include "game/ui/screens.h"

class GameApplication : public engine::Application {
public:
    // Fills in the screen makers.
    GameApplication();
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // A running level pauses, showing its pause panel; nothing else changes.
    void applicationDidLoseFocus() override;
};

// The scene of a screen: the title (HelloWorld), the level map (Level) or
// the game screen (Games).
std::unique_ptr<engine::Scene> gameScreen(ScreenName which);
