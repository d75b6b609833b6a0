// Scripted sessions: the commands of the automation contract, parsed into
// small steps (touch events, frames to run, actions) that a headless run
// executes at once and a window run plays one frame at a time.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/director.h"

struct ScriptStep {
    enum Kind { Frames, Touch, Do, Quit } kind = Frames;
    long frames = 0;
    double until = -1;  // window runs: the game time at which the wait ends
    engine::TouchPhase phase = engine::TouchPhase::Began;
    engine::Vec2 point;
    std::function<bool(std::string& error)> action;  // false: the run fails with error
    int line = 0;
};

// What the steps act on besides the director.
struct ScriptHost {
    std::function<bool(const std::string& path, std::string& error)> shot;
    std::function<void()> background, foreground;
};

class Script {
public:
    explicit Script(ScriptHost host) : host_(std::move(host)) {}

    // Parses one line and queues its steps. Returns an error "script:LINE: ..."
    // for a line that is not a command.
    std::optional<std::string> addLine(const std::string& text, int line);

    bool empty() const { return steps_.empty(); }
    // Runs steps until `framesWanted` frames are due (window runs: one frame
    // at a time) or the queue is empty; frameFn runs one frame. Returns false
    // when the session ends (quit) and sets error when a step failed.
    bool run(const std::function<void()>& frameFn, bool oneFrame, std::string& error);

private:
    void push(ScriptStep s) { steps_.push_back(std::move(s)); }
    ScriptHost host_;
    std::deque<ScriptStep> steps_;
};

// The JSON dump of the running game (see README).
std::string makeDump();
// Writes text to a temporary name and renames it into place.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error);
