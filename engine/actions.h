// Timed actions. Build them with the free functions below and hand them to
// Node::runAction. An action run during a frame takes its first step in the
// next frame; the steps of a sequence end at their exact accumulated times.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Node;

class Action {
public:
    virtual ~Action() = default;
    // Called when the action begins on its target.
    virtual void start(Node* target) { target_ = target; }
    // Advances by dt seconds. Returns the time left over once the action has
    // finished (0 or more), or a negative number while it still runs.
    virtual double step(double dt) = 0;
    // Total length in seconds (infinite for repeatForever).
    virtual double duration() const = 0;

protected:
    Node* target_ = nullptr;
};

using ActionPtr = std::unique_ptr<Action>;

// Intervals
ActionPtr moveTo(float seconds, Vec2 to);
ActionPtr scaleTo(float seconds, float scale);
ActionPtr scaleTo(float seconds, float sx, float sy);
// Rotates to an absolute angle in degrees (clockwise), the short way round.
ActionPtr rotateTo(float seconds, float degrees);
ActionPtr fadeIn(float seconds);
ActionPtr fadeOut(float seconds);
// To an opacity of 0 to 255.
ActionPtr fadeTo(float seconds, int opacity);
ActionPtr delay(float seconds);
// Shows the images one after the other, `seconds` each; restoreFirst puts
// the sprite's original image back at the end.
ActionPtr animateFrames(std::vector<std::string> images, float seconds, bool restoreFirst);

// Instants
ActionPtr call(std::function<void()> fn);
ActionPtr callWithNode(std::function<void(Node*)> fn);

// Composition
ActionPtr sequence(std::vector<ActionPtr> steps);
ActionPtr together(std::vector<ActionPtr> parts);
ActionPtr repeatForever(ActionPtr action);

// sequence(a, b, c) without building the vector by hand.
template <class... A>
ActionPtr seq(A... steps) {
    std::vector<ActionPtr> v;
    (v.push_back(std::move(steps)), ...);
    return sequence(std::move(v));
}
template <class... A>
ActionPtr spawn(A... parts) {
    std::vector<ActionPtr> v;
    (v.push_back(std::move(parts)), ...);
    return together(std::move(v));
}

}  // namespace engine
