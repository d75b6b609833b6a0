#include "game/app/script.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/dump.h"
#include "engine/json.h"
#include "engine/services.h"
#include "game/app/script_commands.h"
#include "game/board/games.h"
#include "game/state/only_one.h"

namespace {

constexpr double kFrame = 1.0 / 60;

bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

bool parseInt(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0' && out >= INT32_MIN && out <= INT32_MAX;
}

std::vector<std::string> words(const std::string& text) {
    std::string t = text.substr(0, text.find('#'));
    std::istringstream in(t);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

}  // namespace

std::optional<std::string> Script::addLine(const std::string& text, int line) {
    auto w = words(text);
    if (w.empty()) return std::nullopt;
    const std::string& cmd = w[0];
    auto fail = [&](const std::string& msg) { return "script:" + std::to_string(line) + ": " + msg; };
    auto arity = [&](size_t lo, size_t hi) -> std::optional<std::string> {
        size_t n = w.size() - 1;
        if (n < lo || n > hi) {
            std::string want = lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
            return fail(cmd + " takes " + want + " argument" + (hi == 1 ? "" : "s") + ", got " + std::to_string(n));
        }
        return std::nullopt;
    };
    // Numbers at w[from..]; coordinates, seconds.
    std::vector<double> nums;
    auto numbers = [&](size_t from, size_t count) -> std::optional<std::string> {
        for (size_t i = from; i < from + count && i < w.size(); ++i) {
            double d;
            if (!parseNumber(w[i], d)) return fail("bad number '" + w[i] + "' for " + cmd);
            nums.push_back(d);
        }
        return std::nullopt;
    };
    auto touch = [&](engine::TouchPhase ph, double x, double y) {
        ScriptStep s;
        s.kind = ScriptStep::Touch;
        s.phase = ph;
        s.point = {static_cast<float>(x), static_cast<float>(y)};
        s.line = line;
        push(s);
    };
    auto frames = [&](long n) {
        ScriptStep s;
        s.kind = ScriptStep::Frames;
        s.frames = n;
        s.line = line;
        push(s);
    };
    auto act = [&](std::function<bool(std::string&)> fn) {
        ScriptStep s;
        s.kind = ScriptStep::Do;
        s.action = std::move(fn);
        s.line = line;
        push(s);
    };
    using engine::TouchPhase;

    if (cmd == "wait") {
        if (auto e = arity(1, 1)) return e;
        if (auto e = numbers(1, 1)) return e;
        if (nums[0] < 0 || nums[0] > 1e7) return fail("wait needs a time from 0 to 10000000 seconds");
        frames(std::max(1L, std::lround(nums[0] / kFrame)));
    } else if (cmd == "down" || cmd == "move" || cmd == "up" || cmd == "tap") {
        if (auto e = arity(2, 2)) return e;
        if (auto e = numbers(1, 2)) return e;
        if (cmd == "down") touch(TouchPhase::Began, nums[0], nums[1]);
        if (cmd == "move") touch(TouchPhase::Moved, nums[0], nums[1]);
        if (cmd == "up") touch(TouchPhase::Ended, nums[0], nums[1]);
        if (cmd == "tap") {
            touch(TouchPhase::Began, nums[0], nums[1]);
            frames(1);
            touch(TouchPhase::Ended, nums[0], nums[1]);
        }
    } else if (cmd == "drag") {
        if (auto e = arity(4, 5)) return e;
        if (auto e = numbers(1, 4)) return e;
        long n = 8;
        if (w.size() == 6 && (!parseInt(w[5], n) || n < 1 || n > 10000))
            return fail("bad move count '" + w[5] + "' for drag (1 to 10000)");
        touch(TouchPhase::Began, nums[0], nums[1]);
        for (long i = 1; i <= n; ++i) {
            frames(1);
            double t = static_cast<double>(i) / static_cast<double>(n);
            touch(TouchPhase::Moved, nums[0] + (nums[2] - nums[0]) * t, nums[1] + (nums[3] - nums[1]) * t);
        }
        frames(1);
        touch(TouchPhase::Ended, nums[2], nums[3]);
    } else if (cmd == "background" || cmd == "foreground") {
        if (auto e = arity(0, 0)) return e;
        auto fn = cmd == "background" ? host_.background : host_.foreground;
        act([fn](std::string&) {
            if (fn) fn();
            return true;
        });
    } else if (cmd == "set-int") {
        if (auto e = arity(2, 2)) return e;
        long v;
        if (!parseInt(w[2], v)) return fail("bad integer '" + w[2] + "' for set-int");
        std::string key = w[1];
        act([key, v](std::string&) {
            engine::settings().setInt(key, static_cast<int32_t>(v));
            return true;
        });
    } else if (cmd == "set-bool") {
        if (auto e = arity(2, 2)) return e;
        if (w[2] != "true" && w[2] != "false") return fail("set-bool takes true or false, got '" + w[2] + "'");
        std::string key = w[1];
        bool v = w[2] == "true";
        act([key, v](std::string&) {
            engine::settings().setBool(key, v);
            return true;
        });
    } else if (cmd == "play-level") {
        if (auto e = arity(1, 2)) return e;
        long level, mask = 0;
        if (!parseInt(w[1], level)) return fail("bad level '" + w[1] + "' for play-level");
        if (w.size() == 3 && !parseInt(w[2], mask)) return fail("bad mask '" + w[2] + "' for play-level");
        act([level, mask](std::string&) {
            startLevelNow(static_cast<int>(level), static_cast<int>(mask));
            return true;
        });
    } else if (cmd == "dump") {
        if (auto e = arity(1, 1)) return e;
        std::string path = w[1];
        act([path, line](std::string& err) {
            if (writeFileAtomically(path, makeDump(), err)) return true;
            err = "script:" + std::to_string(line) + ": " + err;
            return false;
        });
    } else if (cmd == "shot") {
        if (auto e = arity(1, 1)) return e;
        std::string path = w[1];
        auto shot = host_.shot;
        act([path, line, shot](std::string& err) {
            if (!shot) {
                err = "script:" + std::to_string(line) + ": shot is not available in this build";
                return false;
            }
            if (shot(path, err)) return true;
            err = "script:" + std::to_string(line) + ": " + err;
            return false;
        });
    } else if (cmd == "quit") {
        if (auto e = arity(0, 0)) return e;
        ScriptStep s;
        s.kind = ScriptStep::Quit;
        s.line = line;
        push(s);
    } else {
        return fail("unknown command '" + cmd + "'");
    }
    return std::nullopt;
}

bool Script::run(const std::function<void()>& frameFn, bool oneFrame, std::string& error) {
    while (!steps_.empty()) {
        ScriptStep& s = steps_.front();
        switch (s.kind) {
            case ScriptStep::Frames:
                if (oneFrame) {
                    // A window plays in real time: the wait lasts its game time,
                    // however many frames the window runs meanwhile.
                    // In the background no game time passes: count turns instead.
                    if (!engine::director().animating()) {
                        if (--s.frames <= 0) steps_.pop_front();
                        return true;
                    }
                    double now = engine::director().time();
                    if (s.until < 0) s.until = now + static_cast<double>(s.frames) * kFrame - 1e-6;
                    if (now >= s.until) {
                        steps_.pop_front();
                        break;
                    }
                    return true;  // the caller runs this frame
                }
                for (long i = 0; i < s.frames; ++i) frameFn();
                steps_.pop_front();
                break;
            case ScriptStep::Touch:
                engine::director().touch(s.phase, s.point);
                steps_.pop_front();
                break;
            case ScriptStep::Do: {
                auto fn = std::move(s.action);
                steps_.pop_front();
                if (!fn(error)) return false;
                break;
            }
            case ScriptStep::Quit:
                steps_.clear();
                return false;
        }
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

std::string makeDump() {
    auto& d = engine::director();
    engine::Json j;
    j.beginObject();
    j.key("time").value(d.time());
    j.key("frame").value(d.frame());
    engine::Scene* scene = d.runningScene();
    engine::Node* screen = scene && !scene->children().empty() ? scene->children().front() : nullptr;
    const char* cls = screen && screen->className() ? screen->className() : "none";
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
        if (v.type == engine::SettingValue::Bool)
            j.value(v.value != 0);
        else
            j.value(v.value);
    }
    j.endObject();
    j.key("sounds").beginArray();
    for (auto& c : engine::audio().takeNew()) {
        j.beginObject();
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
