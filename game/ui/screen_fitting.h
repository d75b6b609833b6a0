// The game is laid out for 480 by 800 points whatever the window. The view
// the platform makes is that design space, shown on every window scaled by
// one factor and centred (engine/view_fit.h), so nothing is ever stretched
// out of shape: full-window pictures are fitted to the view and cover the
// spare space around it, and touch points arrive in view points.
#pragma once

#include "engine/node.h"

constexpr float kDesignWidth = 480;
constexpr float kDesignHeight = 800;

// Scales a node so that its content fills the view exactly (placed with
// anchor (0,0) at (0,0)); its local space is then the design space. It
// covers the whole window too (Node::setCoversWindow).
void nodeAdaptation(engine::Node* node);
// A view point in design points.
engine::Vec2 pointAdaptation(engine::Vec2 windowPoint);
