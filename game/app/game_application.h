// Ties the game to the platform's life cycle.
#pragma once

#include "engine/application.h"

class GameApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // A running level pauses, showing its pause panel; nothing else changes.
    void applicationDidLoseFocus() override;
};
