/*
 * Turns script lines into queued commands and plays them against the running game. addLine looks a
 * line's first word up in a table, whose parser fills in a command for queue_; text given to feed
 * is cut into lines only once the queue runs empty. run asks partOf for the front command's
 * current part and carries it out, and the command itself remembers its place between calls. With
 * oneFrame set, run returns to its caller while time passes; otherwise it runs the frames through
 * frameFn. Dumps and shots reach the disk through replaceFile.
 */
#include "game/app/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/dump.h"
#include "engine/file_kind.h"
#include "engine/json.h"
#include "engine/services.h"
#include "game/app/script_commands.h"
#include "game/board/games.h"
#include "game/state/only_one.h"

namespace {

// Game seconds in one script frame: wait divides by it to get frames, and run multiplies by it to
// get a deadline.
constexpr double kFrame = 1.0 / 60;

// The whole word must be a number: "12px" leaves text at `end` and fails, a value too large sets
// errno, and "inf" or "nan", which strtod accepts, fail the finite test. `out` may be overwritten
// even on failure.
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

// Base 10 only, so "0x10" stops at the x and fails. The range test matters where long has 64 bits:
// callers narrow the result to int or int32_t.
bool parseInt(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0' && out >= INT32_MIN && out <= INT32_MAX;
}

// A fixed set that ignores the locale and takes bytes above 127, which may be negative as char and
// are not allowed in std::isspace.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && isSpace(s[a])) ++a;
    while (b > a && isSpace(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// The line without its comment: `#` where it begins the line or follows whitespace.
std::string withoutComment(const std::string& text) {
    // "tap 10 20 # start" is cut before the #, while "shot a#1.png" keeps its file name whole
    // because no space precedes the #.
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '#' && (i == 0 || isSpace(text[i - 1]))) return text.substr(0, i);
    return text;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !isSpace(text[i])) ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// The arguments of one line and what a command's parser fills in.
struct Parse {
    // The references point at addLine's locals and the script's host, so a Parse is good only
    // during that call. An action that runs later must capture copies, not `p`.
    const std::string& name;
    std::vector<std::string> args;  // words, or the one file argument
    ScriptCommand& command;
    const ScriptHost& host;
};
using ParseFn = std::optional<std::string> (*)(Parse& p);

// Reads the first `count` arguments without checking that they exist; the table's minArgs must be
// at least `count`, which addLine enforces before parsing.
std::optional<std::string> numbers(Parse& p, double* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!parseNumber(p.args[i], out[i])) return "bad number '" + p.args[i] + "' for " + p.name;
    return std::nullopt;
}

// Also used by tap, for which only the kind and the point count: partOf supplies tap's phases
// itself.
std::optional<std::string> touchAt(Parse& p, ScriptCommand::Kind kind, engine::TouchPhase phase) {
    double xy[2] = {0, 0};
    if (auto e = numbers(p, xy, 2)) return e;
    p.command.kind = kind;
    p.command.phase = phase;
    p.command.x1 = xy[0], p.command.y1 = xy[1];
    return std::nullopt;
}

// Only stores the action; it runs when the queue reaches it. The action returns false to stop the
// script, after putting a bare reason in its string argument, to which run adds the line number.
std::optional<std::string> doing(Parse& p, std::function<bool(std::string&)> fn) {
    p.command.kind = ScriptCommand::Do;
    p.command.action = std::move(fn);
    return std::nullopt;
}

// A command that runs one of the host's hooks (a host without it: nothing happens).
std::optional<std::string> callingHost(Parse& p, std::function<void()> hook) {
    return doing(p, [hook](std::string&) {
        if (hook) hook();
        return true;
    });
}

// The "script:" prefix is also what main's fail() looks for to print the message without the
// program's name in front.
std::string atLine(int line, const std::string& message) {
    return "script:" + std::to_string(line) + ": " + message;
}

// The script commands: name, argument counts, whether the argument is the
// rest of the line (a file name), and how the arguments become a command.
struct CommandEntry {
    const char* name;
    size_t minArgs, maxArgs;
    bool fileArgument;
    ParseFn parse;
};

// Parsers return their message without a line number, since addLine adds it. Argument counts are
// already checked when they run, so they index args freely up to minArgs.
const CommandEntry kCommands[] = {
    {"wait", 1, 1, false,
     [](Parse& p) -> std::optional<std::string> {
         double s = 0;
         if (auto e = numbers(p, &s, 1)) return e;
         if (s < 0 || s > Script::kMaxWait)
             return "wait needs a time from 0 to " + std::to_string(std::lround(Script::kMaxWait)) + " seconds";
         p.command.kind = ScriptCommand::Wait;
         // Rounded to whole frames, at least one: 0.5 s gives 30 frames, and 0 s still gives 1, so
         // a wait always lets the game advance.
         p.command.frames = std::max(1L, std::lround(s / kFrame));
         return std::nullopt;
     }},
    {"down", 2, 2, false, [](Parse& p) { return touchAt(p, ScriptCommand::Touch, engine::TouchPhase::Began); }},
    {"move", 2, 2, false, [](Parse& p) { return touchAt(p, ScriptCommand::Touch, engine::TouchPhase::Moved); }},
    {"up", 2, 2, false, [](Parse& p) { return touchAt(p, ScriptCommand::Touch, engine::TouchPhase::Ended); }},
    {"tap", 2, 2, false, [](Parse& p) { return touchAt(p, ScriptCommand::Tap, engine::TouchPhase::Began); }},
    {"drag", 4, 5, false,
     [](Parse& p) -> std::optional<std::string> {
         double xy[4] = {0, 0, 0, 0};
         if (auto e = numbers(p, xy, 4)) return e;
         // Number of moves when the fifth argument is absent; a given one overwrites it and must
         // lie between 1 and kMaxDragMoves.
         long n = 8;
         if (p.args.size() == 5 && (!parseInt(p.args[4], n) || n < 1 || n > Script::kMaxDragMoves))
             return "bad move count '" + p.args[4] + "' for drag (1 to " + std::to_string(Script::kMaxDragMoves) + ")";
         auto& c = p.command;
         c.kind = ScriptCommand::Drag;
         c.x1 = xy[0], c.y1 = xy[1], c.x2 = xy[2], c.y2 = xy[3];
         c.frames = n;
         return std::nullopt;
     }},
    {"background", 0, 0, false, [](Parse& p) { return callingHost(p, p.host.background); }},
    {"foreground", 0, 0, false, [](Parse& p) { return callingHost(p, p.host.foreground); }},
    {"set-int", 2, 2, false,
     [](Parse& p) -> std::optional<std::string> {
         long v;
         if (!parseInt(p.args[1], v)) return "bad integer '" + p.args[1] + "' for set-int";
         std::string key = p.args[0];
         // Takes effect in its turn in the queue, so commands before it still see the old value.
         return doing(p, [key, v](std::string&) {
             engine::settings().setInt(key, static_cast<int32_t>(v));
             return true;
         });
     }},
    {"set-bool", 2, 2, false,
     [](Parse& p) -> std::optional<std::string> {
         if (p.args[1] != "true" && p.args[1] != "false")
             return "set-bool takes true or false, got '" + p.args[1] + "'";
         std::string key = p.args[0];
         bool v = p.args[1] == "true";
         return doing(p, [key, v](std::string&) {
             engine::settings().setBool(key, v);
             return true;
         });
     }},
    {"play-level", 1, 2, false,
     [](Parse& p) -> std::optional<std::string> {
         long level, mask = 0;
         if (!parseInt(p.args[0], level)) return "bad level '" + p.args[0] + "' for play-level";
         // Beyond this the goal and the clock of a level leave their number range.
         if (level < 1 || level > Script::kMaxLevel)
             return "level " + p.args[0] + " for play-level is out of range (1 to " +
                    std::to_string(Script::kMaxLevel) + ")";
         if (p.args.size() == 2 && !parseInt(p.args[1], mask)) return "bad mask '" + p.args[1] + "' for play-level";
         return doing(p, [level, mask](std::string&) {
             startLevelNow(static_cast<int>(level), static_cast<int>(mask));
             return true;
         });
     }},
    {"dump", 1, 1, true,
     [](Parse& p) {
         std::string path = p.args[0];
         // makeDump is called when the command runs, not when its line is parsed, so the dump
         // shows the effect of the commands before it.
         return doing(p, [path](std::string& err) { return writeFileAtomically(path, makeDump(), err); });
     }},
    {"shot", 1, 1, true,
     [](Parse& p) {
         std::string path = p.args[0];
         auto shot = p.host.shot;
         // The hook is copied out of the host because `p` is gone by the time this runs. Without a
         // hook the command fails, unlike background and foreground, which then do nothing.
         return doing(p, [path, shot](std::string& err) {
             if (!shot) {
                 err = "shot is not available in this build";
                 return false;
             }
             return replaceFile(path, shot, err);
         });
     }},
    {"quit", 0, 0, false,
     [](Parse& p) -> std::optional<std::string> {
         p.command.kind = ScriptCommand::Quit;
         return std::nullopt;
     }},
};

// The parts of a command in the order they play: a touch, a run of frames,
// an action, or the end of the session.
struct Part {
    // `phase` and `point` matter only to Touch, `frames` only to Frames; partOf fills the rest
    // with placeholders.
    enum Kind { Touch, Frames, Do, Quit } kind;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    engine::Vec2 point;
    long frames = 0;
};

engine::Vec2 at(double x, double y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Part `i` of a command; empty past its last.
std::optional<Part> partOf(const ScriptCommand& c, long i) {
    using engine::TouchPhase;
    // Keeps no state: the part follows from the command and `i` alone, so run can ask for the same
    // part again on each frame of a long wait.
    switch (c.kind) {
        case ScriptCommand::Wait:
            if (i == 0) return Part{Part::Frames, TouchPhase::Began, {}, c.frames};
            return std::nullopt;
        case ScriptCommand::Touch:
            if (i == 0) return Part{Part::Touch, c.phase, at(c.x1, c.y1), 0};
            return std::nullopt;
        case ScriptCommand::Tap:
            // down, one frame, up
            if (i == 0) return Part{Part::Touch, TouchPhase::Began, at(c.x1, c.y1), 0};
            // The frame between down and up lets the game run once with the finger held before the
            // release arrives.
            if (i == 1) return Part{Part::Frames, TouchPhase::Began, {}, 1};
            if (i == 2) return Part{Part::Touch, TouchPhase::Ended, at(c.x1, c.y1), 0};
            return std::nullopt;
        case ScriptCommand::Drag: {
            // down, then N times (a frame, a move), then a frame and up at the end point
            long n = c.frames;
            if (i == 0) return Part{Part::Touch, TouchPhase::Began, at(c.x1, c.y1), 0};
            // With n = 2 the parts are: 0 down, 1 frame, 2 move to half way, 3 frame, 4 move to
            // the end, 5 frame, 6 up. Odd parts are frames and are taken out here, so the next
            // test sees only even ones.
            if (i <= 2 * n + 1 && i % 2 == 1) return Part{Part::Frames, TouchPhase::Began, {}, 1};
            if (i <= 2 * n) {
                // i is even and from 2 to 2n here, so i / 2 counts the moves from 1 to n, and the
                // last has t = 1, which is the end point. The cast comes after the integer
                // division and before the fraction.
                double t = static_cast<double>(i / 2) / static_cast<double>(n);
                return Part{Part::Touch, TouchPhase::Moved, at(c.x1 + (c.x2 - c.x1) * t, c.y1 + (c.y2 - c.y1) * t), 0};
            }
            if (i == 2 * n + 2) return Part{Part::Touch, TouchPhase::Ended, at(c.x2, c.y2), 0};
            return std::nullopt;
        }
        case ScriptCommand::Do:
            if (i == 0) return Part{Part::Do, TouchPhase::Began, {}, 0};
            return std::nullopt;
        case ScriptCommand::Quit:
            if (i == 0) return Part{Part::Quit, TouchPhase::Began, {}, 0};
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> Script::addLine(const std::string& text, int line) {
    // Checked before the comment is removed, so a NUL byte inside a comment is refused too.
    if (text.find('\0') != std::string::npos) return atLine(line, "the line holds a NUL byte");
    std::string body = trimmed(withoutComment(text));
    // Blank and comment lines queue nothing and are no error; the caller still counts them, which
    // keeps the numbers in messages equal to the script's lines.
    if (body.empty()) return std::nullopt;
    size_t nameEnd = 0;
    while (nameEnd < body.size() && !isSpace(body[nameEnd])) ++nameEnd;
    std::string name = body.substr(0, nameEnd);
    const CommandEntry* entry = nullptr;
    for (const auto& c : kCommands)
        if (name == c.name) entry = &c;
    if (!entry) return atLine(line, "unknown command '" + name + "'");

    ScriptCommand command;
    command.line = line;
    Parse p{name, {}, command, host_};
    // A file name is the rest of the line as one argument, so "dump my file.json" names a file
    // with a space in it. An empty rest adds no argument and fails the count below.
    if (entry->fileArgument) {
        std::string rest = trimmed(body.substr(nameEnd));
        if (!rest.empty()) p.args.push_back(rest);
    } else {
        p.args = words(body.substr(nameEnd));
    }
    size_t n = p.args.size();
    // Must come before the parser, which reads args by index. A drag with three numbers is
    // reported as "drag takes 4 to 5 arguments, got 3".
    if (n < entry->minArgs || n > entry->maxArgs) {
        std::string want = entry->minArgs == entry->maxArgs
                               ? std::to_string(entry->minArgs)
                               : std::to_string(entry->minArgs) + " to " + std::to_string(entry->maxArgs);
        return atLine(line, name + " takes " + want + " argument" + (entry->maxArgs == 1 ? "" : "s") + ", got " +
                                std::to_string(n));
    }
    if (auto e = entry->parse(p)) return atLine(line, *e);
    // Reached only when the whole line is good; a refused line leaves the queue as it was.
    queue_.push_back(std::move(command));
    return std::nullopt;
}

// Text may stop in the middle of a line: the piece stays in input_ until a later call completes it
// or the input is marked as ended.
void Script::feed(const std::string& text) {
    input_ += text;
}

// Parses the next complete line of fed text into the queue.
bool Script::parseNext(std::string& error) {
    size_t nl = input_.find('\n');
    // Half a line is left in place and counts as success; run notices that input_ did not shrink
    // and stops asking. After the end of input the unfinished last line is taken as it is.
    if (nl == std::string::npos && !inputEnded_) return true;
    std::string line = input_.substr(0, nl);
    // Removed before parsing, so a bad line is used up along with its error and is not parsed
    // again.
    input_.erase(0, nl == std::string::npos ? input_.size() : nl + 1);
    if (auto e = addLine(line, ++fedLines_)) {
        error = *e;
        return false;
    }
    return true;
}

// True means the script can go on: its queue is empty for now, or with oneFrame a frame has to
// pass first. False means it is over, by a quit, which leaves `error` untouched, or by a failure
// described in `error`.
bool Script::run(const std::function<void()>& frameFn, bool oneFrame, std::string& error) {
    for (;;) {
        // Parses just enough to have a command, so the earlier fed lines have played before a
        // later bad one is reported.
        while (queue_.empty() && !input_.empty()) {
            size_t before = input_.size();
            if (!parseNext(error)) return false;
            if (input_.size() == before) break;  // half a line: wait for the rest
        }
        if (queue_.empty()) return true;
        ScriptCommand& c = queue_.front();
        std::optional<Part> part = partOf(c, c.step);
        // Past its last part the command is finished; `c` refers into the queue and must not be
        // used after the pop.
        if (!part) {
            queue_.pop_front();
            continue;
        }
        // Moves to the command's next part and resets both wait counters to -1, which means not
        // started; a counter left over would shorten the next Frames part.
        auto next = [&] {
            ++c.step;
            c.framesLeft = -1;
            c.until = -1;
        };
        switch (part->kind) {
            case Part::Frames:
                if (oneFrame) {
                    // A window plays in real time: the frames last their game
                    // time, however many frames the window runs meanwhile. In
                    // the background no game time passes: count turns instead.
                    if (!engine::director().animating()) {
                        // One call is one turn: a part of 3 frames returns true three times, and
                        // the part after it starts on the fourth call.
                        if (c.framesLeft < 0) c.framesLeft = part->frames;
                        if (--c.framesLeft <= 0) next();
                        return true;
                    }
                    double now = engine::director().time();
                    // The deadline is set once, on the first call that finds the part waiting; 30
                    // frames end 0.5 s later. The microsecond taken off keeps rounding in the
                    // clock from costing an extra frame.
                    if (c.until < 0) c.until = now + static_cast<double>(part->frames) * kFrame - 1e-6;
                    if (now >= c.until) {
                        // Leaves only the switch, so the parts that follow play in this same call:
                        // a tap's release comes as soon as its frame is over.
                        next();
                        break;
                    }
                    return true;  // the caller runs this frame
                }
                // Without oneFrame nothing is timed: the frames run back to back inside this call.
                for (long i = 0; i < part->frames; ++i) frameFn();
                next();
                break;
            case Part::Touch:
                // Script points are the window's; the game hears them in its view.
                engine::director().touch(part->phase, engine::director().viewPointOf(part->point));
                next();
                break;
            case Part::Do: {
                // The action and line number are taken out first because the pop destroys `c`.
                // Popping before the call also means that a failed action is not left at the front
                // to run again.
                auto fn = std::move(c.action);
                int line = c.line;
                queue_.pop_front();
                if (!fn(error)) {
                    error = atLine(line, error);
                    return false;
                }
                break;
            }
            case Part::Quit:
                // Whatever was still queued or fed is dropped, and the caller tells this ending
                // from a failure by the empty error.
                queue_.clear();
                input_.clear();
                return false;
        }
    }
}

namespace {

// Empty when `path` is a regular file or nothing; else what it is.
std::string notReplaceable(const std::string& path) {
    struct stat st {};
    // lstat looks at a symbolic link itself, so a link is refused rather than replaced by the
    // rename. A path that cannot be examined passes here, and a later step reports the trouble.
    if (lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    return engine::fileKindName(st.st_mode);
}

}  // namespace

// Has `write` fill a temporary file, then renames it over `path`, so a reader finds the old
// content or the complete new one. Once the temporary file exists, each failure removes it and
// leaves `path` alone.
bool replaceFile(const std::string& path, const std::function<bool(int fd)>& write, std::string& error) {
    auto refuse = [&](const std::string& why) {
        error = "cannot write " + path + ": " + why;
        return false;
    };
    if (path.empty() || path.back() == '/') return refuse("not a file name");
    if (std::string what = notReplaceable(path); !what.empty()) return refuse("it is " + what + ", not a file");
    size_t slash = path.find_last_of('/');
    // "out.json" gives ".", "/out.json" gives "/" and "a/b.json" gives "a". The temporary file
    // goes into that same folder, as a rename cannot cross file systems: "a/b.json" is written as
    // "a/.b.json." plus six generated characters.
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp = (dir == "/" ? "" : dir) + "/." + name + ".XXXXXX";
    int fd = mkstemp(tmp.data());  // O_CREAT | O_EXCL: never someone else's file
    if (fd < 0) return refuse(std::strerror(errno));
    // The umask can be read only by setting it, so it is put back at once. mkstemp makes the file
    // private to its owner; this gives it the usual rights, 0644 under a umask of 022.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    // Cleared so that a `write` that fails without setting errno is reported as "the write failed"
    // and not with an older, unrelated reason.
    errno = 0;
    bool ok = write(fd);
    // Saved before close and unlink, which can change errno.
    int writeErrno = errno;
    // A close can report an error that the writes did not, so a failed one counts as a failed
    // write and the file is not put in place.
    if (close(fd) != 0) ok = false;
    if (!ok) {
        unlink(tmp.c_str());
        return refuse(writeErrno ? std::strerror(writeErrno) : "the write failed");
    }
    // Checked again: something else may have appeared at the path meanwhile.
    if (std::string what = notReplaceable(path); !what.empty()) {
        unlink(tmp.c_str());
        return refuse("it is " + what + ", not a file");
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        int e = errno;
        unlink(tmp.c_str());
        return refuse(std::strerror(e));
    }
    return true;
}

// Empty text is valid and leaves an empty file.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error) {
    return replaceFile(
        path,
        [&](int fd) {
            errno = 0;
            size_t done = 0;
            while (done < text.size()) {
                // One write may take only part of the text, so the loop goes on from `done`. An
                // interrupted call is repeated; another error ends it, with errno left for
                // replaceFile to report.
                ssize_t n = ::write(fd, text.data() + done, text.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return false;
                done += static_cast<size_t>(n);
            }
            return true;
        },
        error);
}

// Gives the game's present state as one JSON object and a final newline. "board", "tree" and
// "outgoing" appear only when there is something to show; the other top-level keys are written
// every time.
std::string makeDump() {
    auto& d = engine::director();
    engine::Json j;
    j.beginObject();
    j.key("time").value(d.time());
    j.key("frame").value(d.frame());
    engine::Scene* scene = d.runningScene();
    // The screen is taken to be the scene's first child; with no scene or no children it is null,
    // and "scene" then reads "none".
    engine::Node* screen = scene && !scene->children().empty() ? scene->children().front() : nullptr;
    const char* cls = screen && screen->className() ? screen->className() : "none";
    // While a transition runs its name hides the class, but `screen` is still used for the board
    // below.
    j.key("scene").value(d.inTransition() ? "transition" : cls);
    OnlyOne* st = OnlyOne::firstOnlyOne();
    j.key("state").beginObject();
    j.key("daoju").value(st->getdaoju());
    j.key("one").value(st->getOne());
    j.key("level").value(st->getLevel());
    j.key("mynumber").value(st->getmynumber());
    j.key("gonumber").value(st->getgonumber());
    j.key("xiaYiGuan").value(st->XiaYiGuan());
    j.endObject();
    j.key("settings").beginObject();
    for (auto& [k, v] : engine::settings().all()) {
        j.key(k);
        // Both types keep their value in the same field; the type decides whether it prints as
        // true or false or as a number.
        if (v.type == engine::SettingValue::Bool)
            j.value(v.value != 0);
        else
            j.value(v.value);
    }
    j.endObject();
    j.key("sounds").beginArray();
    // Sounds are recorded from the first dump on, where nothing asked before.
    for (auto& c : engine::recordSounds().takeNew()) {
        j.beginObject();
        // A stop has no file, so it gets a "stop" key in place of "file" and "loop".
        if (c.kind == engine::SoundCall::StopMusic) {
            j.key("stop").value("music");
        } else {
            j.key("file").value(c.file);
            j.key("loop").value(c.loop);
        }
        j.endObject();
    }
    j.endArray();
    j.key("log").beginArray();
    for (auto& l : engine::takeLogLines()) j.value(l);
    j.endArray();
    // The cast gives null for other screens and for a null screen, so neither needs a test of its
    // own.
    if (auto* g = dynamic_cast<Games*>(screen)) {
        j.key("board");
        g->dumpBoard(j);
    }
    if (scene) {
        j.key("tree");
        engine::dumpNode(j, scene);
    }
    if (auto* out = d.outgoingScene()) {
        j.key("outgoing");
        engine::dumpNode(j, out);
    }
    j.endObject();
    return j.str() + "\n";
}
