// Plays the real game headless with random touches for hours of game time
// and checks, after every frame, that nothing is broken: the board, the
// stored settings, the overlays, the timers. On a broken rule it prints the
// seed, the frame and the last commands, and writes the whole session as a
// script that replays the fault.
//
//   soak --hours H --seed S [--assets DIR] [--window WxH] [--out FILE]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/headless.h"
#include "game/app/game_application.h"
#include "game/app/script.h"
#include "game/board/games.h"
#include "game/rules/board_layout.h"
#include "game/state/only_one.h"
#include "game/state/stored_keys.h"

namespace {

// The soak's own dice, apart from the game's generator.
struct Dice {
    uint64_t s;
    explicit Dice(uint64_t seed) : s(seed * 2654435761ULL + 1) {}
    uint32_t next() {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        return static_cast<uint32_t>(s >> 11);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    double unit() { return (next() & 0xFFFFFF) / double(0x1000000); }
};

const char* kOverlays[] = {"TanKuang", "Shop", "ShopLimitPrivilege", "BigDaLiBao", "XinShouYinDao", "DaoJuYinDao"};

void walk(engine::Node* n, std::vector<engine::Node*>& out) {
    out.push_back(n);
    for (auto* c : n->children()) walk(c, out);
}

class Soak {
public:
    Soak(uint64_t seed, engine::Size window) : seed_(seed), dice_(seed), window_(window) {}

    // Returns an empty string while every rule holds.
    std::string check() {
        auto& d = engine::director();
        if (engine::Node::strayTimerCount() != 0) return "a timer fired on a node that had left the tree";
        if (auto e = checkSettings(); !e.empty()) return e;
        std::vector<engine::Node*> all;
        if (d.runningScene()) walk(d.runningScene(), all);
        std::map<std::string, int> overlays;
        for (auto* n : all)
            if (n->className()) overlays[n->className()]++;
        for (const char* o : kOverlays)
            if (overlays[o] > 1) return std::string("two ") + o + " overlays are open at once";
        Games* g = nullptr;
        if (auto* s = d.runningScene(); s && !s->children().empty()) g = dynamic_cast<Games*>(s->children().front());
        if (auto* s = d.runningScene(); s && !s->children().empty() && s->children().front()->className())
            ++screenFrames_[s->children().front()->className()];
        if (!g) {
            lastGames_ = nullptr;
            return "";
        }
        if (g != lastGames_) {
            lastGames_ = g;
            lastScore_ = g->run().score;
            ++levels_;
        }
        if (g->run().score < lastScore_) return "the score fell within a level";
        if (g->run().score > lastScore_) ++clears_;
        lastScore_ = g->run().score;
        int level = OnlyOne::firstOnlyOne()->getLevel();
        if (g->run().ticksLeft < -1 || g->run().ticksLeft > board::levelTicksFor(level))
            return "the clock left its range";
        for (int i = 0; i < 49; ++i) {
            int k = g->model().kinds[i / 7][i % 7], s = g->model().specials[i / 7][i % 7];
            if (!board::validCandy(k, s))
                return "cell " + std::to_string(i) + " holds kind " + std::to_string(k) + " with special " +
                       std::to_string(s);
        }
        // The link path: distinct marked cells, then only empty entries.
        bool ended = false;
        std::vector<bool> seen(49, false);
        int pathCells = 0;
        for (int i = 0; i < 49; ++i) {
            int t = g->model().path[i];
            if (t == -1) {
                ended = true;
                continue;
            }
            if (ended) return "the path has an entry after an empty one";
            if (t < 0 || t > 48 || seen[t]) return "the path holds a bad or repeated cell";
            seen[t] = true;
            ++pathCells;
            if (!g->model().marks[t / 7][t % 7] && !g->run().busy) return "a cell of the path is not marked";
        }
        int marked = 0;
        for (int i = 0; i < 49; ++i) marked += g->model().marks[i / 7][i % 7] ? 1 : 0;
        if (!g->run().busy && marked != pathCells) return "marks and the link path disagree";
        if (!g->hud().background) return "";
        // Once the board has settled: 49 candies, one per cell, showing their cells.
        std::vector<engine::Sprite*> candies(49, nullptr);
        bool moving = false;
        for (auto* c : g->hud().background->children()) {
            if (c->tag() < 0 || c->tag() > 48 || c->z() != 5) continue;
            auto* s = dynamic_cast<engine::Sprite*>(c);
            if (!s) continue;
            if (candies[c->tag()]) return "two candies carry the tag " + std::to_string(c->tag());
            candies[c->tag()] = s;
            if (c->runningActions() > 0) {
                moving = true;
                if (g->model().marks[c->tag() / 7][c->tag() % 7] && !g->run().busy) return "a falling candy is linked";
            }
        }
        if (!g->run().busy && !moving) {
            for (int i = 0; i < 49; ++i) {
                if (!candies[i]) return "cell " + std::to_string(i) + " has no candy";
                if (candies[i]->image() !=
                    board::candyImage(g->model().kinds[i / 7][i % 7], g->model().specials[i / 7][i % 7]))
                    return "cell " + std::to_string(i) + " shows " + candies[i]->image();
            }
        }
        return "";
    }

    std::string checkSettings() {
        for (auto& [k, v] : engine::settings().all()) {
            bool isBool = v.type == engine::SettingValue::Bool;
            // (Copies: clang 14 lambdas cannot capture structured bindings.)
            auto bad = [key = k, value = v.value] {
                return "stored " + key + " = " + std::to_string(value) + " is not valid";
            };
            if (k == stored::kEffects || k == stored::kLoop ||
                (k.rfind(stored::kLevelOpenPrefix, 0) == 0 && k.size() > 4 && isdigit(k[4]))) {
                if (!isBool) return bad();
            } else if (k.rfind(stored::kLevelStarsPrefix, 0) == 0) {
                if (isBool || v.value < 0 || v.value > 3) return bad();
            } else if (k == stored::kLevelNow) {
                if (isBool || v.value < 1) return bad();
            } else if (k == stored::kItemTutorialDone || k == stored::kBigPackGiven) {
                if (isBool || (v.value != 0 && v.value != 1)) return bad();
            } else if (k == stored::kCrystals || k == stored::kTimeItems || k == stored::kBombItems ||
                       k == stored::kSameColourItems || k == stored::kCrossItems) {
                if (isBool || v.value < 0) return bad();
            } else {
                return "an unknown key " + k + " was stored";
            }
        }
        return "";
    }

    // One random command as a script line.
    std::string nextCommand() {
        auto& d = engine::director();
        char buf[128];
        auto pt = [&](float x, float y) {
            std::snprintf(buf, sizeof buf, "%.1f %.1f", x, y);
            return std::string(buf);
        };
        float W = window_.width, H = window_.height;
        float sx = W / 480, sy = H / 800;
        Games* g = nullptr;
        if (auto* s = d.runningScene(); s && !s->children().empty()) g = dynamic_cast<Games*>(s->children().front());
        int roll = dice_.below(100);
        // On the board most turns are links; elsewhere most are button presses.
        bool onBoard = g && !g->run().ended && !g->run().paused;
        if (onBoard && roll < 70) roll = 40 + roll % 35;
        if ((!onBoard && roll < 60) || (onBoard && roll < 12)) {
            // A press of one of the buttons that can take it now.
            std::vector<engine::Node*> all;
            if (d.runningScene()) walk(d.runningScene(), all);
            std::vector<engine::Button*> buttons;
            for (auto* n : all)
                if (auto* b = dynamic_cast<engine::Button*>(n); b && b->enabled() && b->visible()) buttons.push_back(b);
            if (!buttons.empty()) {
                engine::Rect r =
                    buttons[static_cast<size_t>(dice_.below(static_cast<int>(buttons.size())))]->worldBounds();
                return "tap " + pt(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
            }
        }
        if (g && roll < 75) {
            // A link: a walk over neighbouring cells, sometimes stepping back or off the board.
            int c = dice_.below(7), r = dice_.below(7);
            int steps = 1 + dice_.below(7);
            std::string cmd;
            auto centre = [&](int cc, int rr) {
                board::Point p = board::cellCentre(cc, rr);
                return pt(p.x * sx, p.y * sy);
            };
            cmd = "down " + centre(c, r);
            int kind = g->model().kinds[r][c];
            std::vector<int> visited{c + 7 * r};
            for (int i = 0; i < steps; ++i) {
                // Mostly follow candies of the link's kind, as a player does.
                std::vector<std::pair<int, int>> same;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc) {
                        int nc = c + dc, nr = r + dr;
                        if ((dc || dr) && nc >= 0 && nc < 7 && nr >= 0 && nr < 7 && g->model().kinds[nr][nc] == kind &&
                            std::find(visited.begin(), visited.end(), nc + 7 * nr) == visited.end())
                            same.push_back({nc, nr});
                    }
                if (!same.empty() && dice_.below(10) < 8) {
                    auto [nc, nr] = same[static_cast<size_t>(dice_.below(static_cast<int>(same.size())))];
                    c = nc, r = nr;
                } else {
                    c = std::clamp(c + dice_.below(3) - 1, 0, 6);
                    r = std::clamp(r + dice_.below(3) - 1, 0, 6);
                }
                visited.push_back(c + 7 * r);
                cmd += "\nwait 0\nmove " + centre(c, r);
            }
            cmd += "\nwait 0\nup " + centre(c, r);
            return cmd;
        }
        if (roll < 82) {
            // A swipe across the screen, left or right (the map turns pages).
            float y = static_cast<float>(dice_.unit()) * H;
            float x1 = static_cast<float>(dice_.unit()) * W, x2 = static_cast<float>(dice_.unit()) * W;
            return "drag " + pt(x1, y) + " " + pt(x2, y) + " " + std::to_string(1 + dice_.below(10));
        }
        if (roll < 88) return "tap " + pt(static_cast<float>(dice_.unit()) * W, static_cast<float>(dice_.unit()) * H);
        if (roll < 89) return "background\nwait 2\nforeground";
        if (roll < 91) {
            std::snprintf(buf, sizeof buf, "wait %.2f", 10 + dice_.unit() * 50);
            return buf;
        }
        std::snprintf(buf, sizeof buf, "wait %.2f", dice_.unit() * 2);
        return buf;
    }

    int run(double hours, const std::string& out) {
        engine::HeadlessRuntime::Options o;
        o.window = window_;
        o.clockStart = static_cast<double>(1700000000 + seed_ * 7919);
        engine::HeadlessRuntime rt(o);
        OnlyOne::resetForNewRun();
        GameApplication app;
        rt.launch(app);
        ScriptHost host;
        host.background = [&] { rt.background(); };
        host.foreground = [&] { rt.foreground(); };
        std::string fault;
        long checkedFrames = 0;
        auto frame = [&] {
            rt.frame();
            ++checkedFrames;
            if (fault.empty()) fault = check();
        };
        const double limit = hours * 3600;
        int line = 0;
        while (engine::director().time() < limit && fault.empty()) {
            std::string cmd = nextCommand();
            history_.push_back(cmd);
            Script script(host);
            size_t start = 0;
            while (start <= cmd.size()) {
                size_t nl = cmd.find('\n', start);
                std::string l = cmd.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
                if (auto e = script.addLine(l, ++line)) {
                    std::fprintf(stderr, "soak: internal script error %s\n", e->c_str());
                    return 3;
                }
                if (nl == std::string::npos) break;
                start = nl + 1;
            }
            std::string err;
            script.run(frame, false, err);
            // Touches between frames are checked too.
            if (fault.empty()) fault = check();
        }
        if (fault.empty()) {
            std::printf("soak seed %llu: %.2f game hours, %ld frames, %d levels entered, %ld clears, clean\n",
                        static_cast<unsigned long long>(seed_), engine::director().time() / 3600, checkedFrames,
                        levels_, clears_);
            for (auto& [name, frames] : screenFrames_) std::printf("  %-10s %ld frames\n", name.c_str(), frames);
            return 0;
        }
        std::fprintf(stderr, "soak seed %llu: FAULT at frame %ld (game time %.2f s): %s\n",
                     static_cast<unsigned long long>(seed_), engine::director().frame(), engine::director().time(),
                     fault.c_str());
        char head[256];
        std::snprintf(
            head, sizeof head,
            "# soak seed %llu; replay on a fresh settings file with:\n"
            "#   sweetlink --headless --window %dx%d --time %lld --settings /tmp/fresh.sqlite3 --script FILE\n",
            static_cast<unsigned long long>(seed_), static_cast<int>(window_.width), static_cast<int>(window_.height),
            static_cast<long long>(o.clockStart));
        std::string script = head;
        for (auto& c : history_) script += c + "\n";
        std::fprintf(stderr, "last commands:\n");
        size_t from = history_.size() > 200 ? history_.size() - 200 : 0;
        for (size_t i = from; i < history_.size(); ++i) std::fprintf(stderr, "%s\n", history_[i].c_str());
        std::string file = out.empty() ? "soak-fault-" + std::to_string(seed_) + ".script" : out;
        std::ofstream(file) << script;
        std::fprintf(stderr, "the whole session is in %s\n", file.c_str());
        return 1;
    }

private:
    uint64_t seed_;
    Dice dice_;
    engine::Size window_;
    std::vector<std::string> history_;
    Games* lastGames_ = nullptr;
    int lastScore_ = 0;
    int levels_ = 0;
    long clears_ = 0;
    std::map<std::string, long> screenFrames_;
};

}  // namespace

constexpr const char* kSoakUsage = "usage: soak --hours H --seed S [--assets DIR] [--window WxH] [--out FILE]\n";

int main(int argc, char** argv) {
    double hours = 0.1;
    uint64_t seed = 1;
    std::string assets = SWEETLINK_ASSET_DIR, out;
    engine::Size window{480, 800};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto need = [&] {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "soak: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return std::string(argv[++i]);
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kSoakUsage, stdout);
            return 0;
        } else if (a == "--hours")
            hours = std::atof(need().c_str());
        else if (a == "--seed")
            seed = std::strtoull(need().c_str(), nullptr, 10);
        else if (a == "--assets")
            assets = need();
        else if (a == "--out")
            out = need();
        else if (a == "--window") {
            std::string v = need();
            int w = 0, h = 0;
            if (std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16) {
                std::fprintf(stderr, "soak: bad window size %s\n", v.c_str());
                return 2;
            }
            window = {static_cast<float>(w), static_cast<float>(h)};
        } else {
            std::fputs(kSoakUsage, stderr);
            return 2;
        }
    }
    engine::setAssetRoot(assets);
    return Soak(seed, window).run(hours, out);
}
