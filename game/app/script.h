// Scripted sessions: the script commands (see README), run as they are
// read. Each line becomes one small command (a drag of 10000 moves is one
// command that steps itself), so memory never depends on a script's length.
// A headless run plays a command to its end at once; a window run (or the
// browser) plays one frame at a time.
//
// Without a terminal, e.g. from a browser page that hands over script text:
//
//     Script script(host);
//     script.feed(text);            // any number of lines, more at any time
//     // once per frame, before the frame is stepped:
//     std::string error;
//     if (!script.run([] {}, true, error)) { /* ended: by quit, or error says why */ }
//     script.busy();                // commands still to play (or lines to read)
//     script.waiting();             // in the middle of a wait, tap or drag
//
// Lines fed are parsed one at a time when the commands before them are done;
// a bad line ends the run with "script:LINE: message" in error.
//
// Limits, refused with a script error: `wait` 0 to 10000000 seconds, `drag`
// 1 to 10000 moves, `play-level` levels 1 to 10000, integers 32-bit. A line
// holding a NUL byte is an error. `#` starts a comment where it begins a line
// or follows whitespace (so `dump /x/a#b.json` writes that name); the file of
// `dump` and `shot` is the rest of the line, trimmed (spaces allowed). Files
// are written under a unique temporary name in the target's folder and
// renamed into place, over a regular file or nothing: a folder, FIFO, device
// or symbolic link at the path is a script error and is left alone.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/director.h"

// What the commands act on besides the director.
struct ScriptHost {
    // Draws the frame of this moment as a PNG into the open file descriptor.
    std::function<bool(int fd)> shot;
    std::function<void()> background, foreground;
};

// One parsed line.
struct ScriptCommand {
    enum Kind { Wait, Touch, Tap, Drag, Do, Quit } kind = Wait;
    int line = 0;
    long frames = 0;  // Wait: frames to run; Drag: moves
    engine::TouchPhase phase = engine::TouchPhase::Began;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::function<bool(std::string& error)> action;  // Do: false fails the run with error

    // Progress, kept by the runner.
    long step = 0;         // the next part of the command (touches and frame runs)
    long framesLeft = -1;  // of the frame run in progress, counted in turns while stopped
    double until = -1;     // window runs: the game time at which the frame run ends
};

class Script {
public:
    static constexpr double kMaxWait = 10000000;
    static constexpr long kMaxDragMoves = 10000;
    static constexpr long kMaxLevel = 10000;

    explicit Script(ScriptHost host) : host_(std::move(host)) {}

    // Parses one line and queues its command. Returns "script:LINE: ..." for a
    // line that is not a command.
    std::optional<std::string> addLine(const std::string& text, int line);
    // Queues text of one or more lines (numbered on from the lines before),
    // parsed when the commands before it are done. A last line without its
    // newline waits for more text or for end().
    void feed(const std::string& text);
    // No more text will come: a last line without a newline is a line.
    void end() { inputEnded_ = true; }

    // Commands queued or text not yet parsed.
    bool busy() const { return !queue_.empty() || !input_.empty(); }
    bool empty() const { return !busy(); }
    // A command is under way (part of a wait, tap or drag has run).
    bool waiting() const {
        if (queue_.empty()) return false;
        const ScriptCommand& c = queue_.front();
        return c.step > 0 || c.framesLeft >= 0 || c.until >= 0;
    }
    // Runs commands until the queue is empty (window runs: until one frame is
    // due; the caller runs it and calls again); frameFn runs one frame.
    // Returns false when the session ends (quit) and sets error when a
    // command failed or a fed line is not a command.
    bool run(const std::function<void()>& frameFn, bool oneFrame, std::string& error);

private:
    bool parseNext(std::string& error);
    ScriptHost host_;
    std::deque<ScriptCommand> queue_;
    std::string input_;  // fed text not yet parsed
    int fedLines_ = 0;
    bool inputEnded_ = false;
};

// The JSON dump of the running game (see README).
std::string makeDump();
// Writes a file through `write` (given an open descriptor) under a unique
// temporary name in the target's folder and renames it into place, over a
// regular file or nothing; any other target is refused, left as it is.
bool replaceFile(const std::string& path, const std::function<bool(int fd)>& write, std::string& error);
// The same for text.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error);
