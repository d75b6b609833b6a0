// The screens that can be the running scene, by name. A screen or dialog
// that leaves for another asks for it here, so that no folder of the game
// includes the folders above it; the application (game/app), which knows
// every screen, fills in the makers when it is made.
#pragma once

#include <functional>
#include <memory>

#include "engine/node.h"

enum class ScreenName {
    Title,     // HelloWorld
    LevelMap,  // Level
    Board,     // Games, for the play state's level
};

using ScreenMaker = std::function<std::unique_ptr<engine::Scene>(ScreenName)>;
void setScreenMaker(ScreenMaker maker);
// A new scene holding the named screen. Throws std::logic_error before an
// application has filled in the makers.
std::unique_ptr<engine::Scene> makeScreen(ScreenName which);
