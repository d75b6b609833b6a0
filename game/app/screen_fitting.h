// The game is laid out for 480 by 800 points whatever the window: full-window
// images are stretched to the window, touch points turned into design points.
#pragma once

#include "engine/node.h"

constexpr float kDesignWidth = 480;
constexpr float kDesignHeight = 800;

// Scales a node so that its content covers the window exactly (placed with
// anchor (0,0) at (0,0)); its local space is then the design space.
void nodeAdaptation(engine::Node* node);
// A window point in design points.
engine::Vec2 pointAdaptation(engine::Vec2 windowPoint);
