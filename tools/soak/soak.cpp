// Plays the real game headless with random touches for hours of game time
// and checks, after every frame, that nothing is broken: the board, the
// stored settings, the overlays, the timers. On a broken rule it prints the
// seed, the frame and the last commands, and writes the whole session as a
// script that replays the fault.
//
//   soak --hours H --seed S [--assets DIR] [--window WxH] [--out FILE] [--memory-every MINUTES] [--clear-often]
//
// Every sound the game plays is taken as a script's dump takes it and must
// name a sound of the game; --memory-every prints the process's resident
// memory every so many game minutes, which stays flat over hours of play;
// --clear-often makes nearly every turn on the board a clear, with its sounds.
//
// With --kills K --settings-dir DIR it plays on a real settings file
// instead, in a child process (or two at once, --games 2) killed at a random
// moment and restarted K times, and checks after each kill that the file
// holds a state the game really had, every action whole (see runRestarts).
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/headless.h"
#include "engine/platform/sqlite/sqlite_settings.h"
#include "game/app/game_application.h"
#include "game/app/script.h"
#include "game/board/games.h"
#include "game/rules/board_layout.h"
#include "game/rules/items.h"
#include "game/state/only_one.h"
#include "game/state/stored_keys.h"
#include "tests/support/games_access.h"

namespace {

// The process's resident memory, from /proc/self/statm.
double residentMiB() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The stored counts a player spends and packs add to: crystals and each item's stock.
std::vector<std::string> countKeys() {
    std::vector<std::string> keys = {stored::kCrystals};
    for (const items::Item& item : items::kItems) keys.push_back(item.key);
    return keys;
}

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
    ~Soak() {
        if (history_) std::fclose(history_);
    }
    Soak(const Soak&) = delete;
    Soak& operator=(const Soak&) = delete;
    // Print the resident memory every so many game minutes (0: never).
    void reportMemoryEvery(double minutes) { memoryEvery_ = minutes * 60; }
    // On a board that takes touches, mostly clear a pair of neighbours of
    // one kind, as a player in a hurry does: a clear (and its sounds) a second.
    void clearOften() { clearOften_ = true; }
    // Plays the multi-value actions (gifts, level ends) more often than a player finds them.
    void playActions() { actions_ = true; }

    // Returns an empty string while every rule holds.
    std::string check() {
        auto& d = engine::director();
        if (engine::Node::strayTimerCount() != 0) return "a timer fired on a node that had left the tree";
        if (auto e = checkSounds(); !e.empty()) return e;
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

    // The sounds played since the last frame, taken as a dump takes them:
    // each is a sound of the game (or the background loop's stop).
    std::string checkSounds() {
        engine::RecordingAudio* recorder = engine::soundRecorder();
        if (!recorder) return "no sound recorder";
        for (const engine::SoundCall& c : recorder->takeNew()) {
            ++sounds_;
            if (c.kind == engine::SoundCall::StopMusic) continue;
            if (c.file.rfind("musics/", 0) != 0 || !std::filesystem::is_regular_file(engine::assetPath(c.file)))
                return "a sound that is not the game's: " + c.file;
            if (c.kind == engine::SoundCall::Music && !c.loop) return "the background music plays once";
        }
        if (recorder->dropped() > 0) return "sounds were dropped";
        // The log lines go the same way, as a dump takes them.
        engine::takeLogLines();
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
            } else if (k == stored::kCrystals || items::itemIndex(k) != items::kNoItem) {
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
            // Chosen in view points, said in the window's, as a script says them.
            const engine::Vec2 w = d.screenPointOf({x, y});
            std::snprintf(buf, sizeof buf, "%.1f %.1f", w.x, w.y);
            return std::string(buf);
        };
        float W = d.windowSize().width, H = d.windowSize().height;
        float sx = W / 480, sy = H / 800;
        Games* g = nullptr;
        if (auto* s = d.runningScene(); s && !s->children().empty()) g = dynamic_cast<Games*>(s->children().front());
        if (actions_) {
            // On a settings file: the actions that store several values at
            // once come often (a one-time gift at a level's start, a level's end).
            int pick = dice_.below(100);
            if (pick < 3) return "play-level " + std::to_string(1 + dice_.below(12));
            if (pick < 7 && g && g->run().started && !g->run().ended) {
                auto& run = GamesTestAccess::run(*g);
                run.score = std::max(run.score, run.goalScore * (2 + dice_.below(4)) / 2);
                run.ticksLeft = 1;
                return "wait 0.2";
            }
            // Packs bought one after another (the title's play button and the
            // map's shop button lead there): the purchases of two games at once must add up.
            if (pick < 40) {
                std::vector<engine::Node*> all;
                if (d.runningScene()) walk(d.runningScene(), all);
                engine::Node* target = nullptr;
                for (auto* n : all) {
                    auto* b = dynamic_cast<engine::Button*>(n);
                    if (!b || !b->enabled() || !b->visible()) continue;
                    bool inShop = false;
                    for (auto* up = b->parent(); up && !inShop; up = up->parent())
                        inShop = up->className() && std::string(up->className()) == "Shop";
                    if ((inShop && b->tag() >= 1 && b->tag() <= 5) || b->image() == "images/Shop/ShangCheng.png" ||
                        b->image() == "images/insert/play.png")
                        target = b;
                }
                if (target) {
                    engine::Rect r = target->worldBounds();
                    return "tap " + pt(r.x + r.width * 0.5f, r.y + r.height * 0.5f) + "\nwait 0.1";
                }
            }
        }
        if (clearOften_ && !engine::settings().getBool(stored::kEffects, true)) return "set-bool music true";
        if (clearOften_ && g && g->run().busy) return "wait 1.05";
        if (clearOften_ && g && g->run().takesTouches() && dice_.below(100) < 85) {
            std::vector<std::pair<int, int>> pairs;
            for (int a = 0; a < board::kCells; ++a)
                for (int b = a + 1; b < board::kCells; ++b)
                    if (board::neighbours(a, b) && g->model().kindAt(a) == g->model().kindAt(b))
                        pairs.push_back({a, b});
            if (!pairs.empty()) {
                auto [a, b] = pairs[static_cast<size_t>(dice_.below(static_cast<int>(pairs.size())))];
                board::Point p = board::cellCentre(board::columnOf(a), board::rowOf(a));
                board::Point q = board::cellCentre(board::columnOf(b), board::rowOf(b));
                return "drag " + pt(p.x * sx, p.y * sy) + " " + pt(q.x * sx, q.y * sy) + " 2";
            }
        }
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

    int run(double hours, const std::string& out, std::shared_ptr<engine::Settings> settings = nullptr) {
        engine::HeadlessRuntime::Options o;
        o.window = window_;
        o.settings = std::move(settings);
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
        // The session goes to a file as it is played, so that the soak's own
        // memory does not grow with its length.
        history_ = std::tmpfile();
        double nextReport = 0;
        while (engine::director().time() < limit && fault.empty()) {
            if (memoryEvery_ > 0 && engine::director().time() >= nextReport) {
                std::printf("soak memory: game minute %4.0f: %.1f MiB resident, %ld sounds\n",
                            engine::director().time() / 60, residentMiB(), sounds_);
                std::fflush(stdout);
                nextReport += memoryEvery_;
            }
            std::string cmd = nextCommand();
            if (history_) std::fprintf(history_, "%s\n", cmd.c_str());
            recent_.push_back(cmd);
            if (recent_.size() > 200) recent_.pop_front();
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
            std::printf(
                "soak seed %llu: %.2f game hours, %ld frames, %d levels entered, %ld clears, %ld sounds, clean\n",
                static_cast<unsigned long long>(seed_), engine::director().time() / 3600, checkedFrames, levels_,
                clears_, sounds_);
            if (memoryEvery_ > 0) std::printf("soak memory: at the end: %.1f MiB resident\n", residentMiB());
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
        std::fprintf(stderr, "last commands:\n");
        for (const std::string& c : recent_) std::fprintf(stderr, "%s\n", c.c_str());
        std::string file = out.empty() ? "soak-fault-" + std::to_string(seed_) + ".script" : out;
        std::ofstream script(file);
        script << head;
        if (history_) {
            std::rewind(history_);
            char chunk[4096];
            size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, history_)) > 0) script.write(chunk, static_cast<long>(n));
        }
        std::fprintf(stderr, "the whole session is in %s\n", file.c_str());
        return 1;
    }

private:
    uint64_t seed_;
    Dice dice_;
    engine::Size window_;
    std::FILE* history_ = nullptr;
    std::deque<std::string> recent_;
    double memoryEvery_ = 0;
    bool clearOften_ = false;
    long sounds_ = 0;
    Games* lastGames_ = nullptr;
    int lastScore_ = 0;
    int levels_ = 0;
    long clears_ = 0;
    std::map<std::string, long> screenFrames_;
    bool actions_ = false;
};

// ---- kills and restarts on a real settings file ------------------------

// The stored settings as the soak compares them.
using State = std::map<std::string, engine::SettingValue>;

// Passes every action to the real store and tells the watching parent, in
// lines no longer than a pipe writes at once, before the action is stored:
// "O KIND TYPE VALUE AMOUNT LOW HIGH KEY" for each of its changes and "E" at
// its end; then "A" once everything so far is in the file.
class ReportingSettings : public engine::Settings {
public:
    ReportingSettings(std::shared_ptr<engine::SqliteSettings> inner, int fd) : inner_(std::move(inner)), fd_(fd) {}
    engine::SettingRead lookup(const std::string& key) override { return inner_->lookup(key); }
    std::vector<std::pair<std::string, engine::SettingValue>> all() override { return inner_->all(); }
    void apply(const std::vector<engine::SettingOp>& ops) override {
        for (auto& op : ops) {
            char head[160];
            std::snprintf(head, sizeof head, "O %d %d %d %lld %d %d ", static_cast<int>(op.kind),
                          op.value.type == engine::SettingValue::Bool ? 0 : 1, op.value.value,
                          static_cast<long long>(op.amount), op.low, op.high);
            send(head + op.key.substr(0, 200) + "\n");
        }
        send("E\n");
        inner_->apply(ops);
        if (inner_->unsavedCount() == 0) send("A\n");
    }
    bool flush() override {
        bool ok = inner_->flush();
        if (ok) send("A\n");
        return ok;
    }

private:
    void send(const std::string& line) {
        if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(5);
    }
    std::shared_ptr<engine::SqliteSettings> inner_;
    int fd_;
};

State readState(engine::Settings& s) {
    State out;
    for (auto& [k, v] : s.all()) out[k] = v;
    return out;
}

std::string describe(const State& s) {
    std::string out = "{";
    for (auto& [k, v] : s) out += " " + k + "=" + std::to_string(v.value);
    return out + " }";
}

State applied(State state, const std::vector<engine::SettingOp>& ops) {
    for (auto& op : ops) {
        auto it = state.find(op.key);
        state[op.key] = engine::applySettingOp(it == state.end() ? std::nullopt : std::optional(it->second), op);
    }
    return state;
}

// One game process playing on the file, as its parent sees it through the
// pipe: the actions it began, and how many of them it said are stored.
struct Player {
    pid_t pid = -1;
    int fd = -1;
    std::string pending;
    std::vector<std::vector<engine::SettingOp>> actions;
    std::vector<engine::SettingOp> current;
    size_t acknowledged = 0;  // actions known to be in the file
    bool exited = false;

    void take(const std::string& text, long& acks) {
        pending += text;
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (line == "A") {
                acknowledged = actions.size();
                ++acks;
            } else if (line == "E") {
                actions.push_back(std::move(current));
                current.clear();
            } else if (line.rfind("O ", 0) == 0) {
                engine::SettingOp op;
                int kind = 0, type = 0, value = 0, low = 0, high = 0, used = 0;
                long long amount = 0;
                if (std::sscanf(line.c_str(), "O %d %d %d %lld %d %d %n", &kind, &type, &value, &amount, &low, &high,
                                &used) < 6)
                    continue;
                op.kind = static_cast<engine::SettingOp::Kind>(kind);
                op.key = line.substr(static_cast<size_t>(used));
                op.value = {type == 0 ? engine::SettingValue::Bool : engine::SettingValue::Int, value};
                op.amount = amount, op.low = low, op.high = high;
                current.push_back(std::move(op));
            }
        }
    }
};

// With one process the file must hold exactly the state after one of its
// actions since the last acknowledgement.
bool oneProcessState(const State& base, const Player& p, const State& stored, std::string& why) {
    State state = base;
    std::vector<State> candidates;
    for (size_t i = 0; i < p.actions.size(); ++i) {
        state = applied(state, p.actions[i]);
        if (i + 1 >= p.acknowledged) candidates.push_back(state);
    }
    if (p.acknowledged == 0) candidates.insert(candidates.begin(), base);
    if (std::find(candidates.begin(), candidates.end(), stored) != candidates.end()) return true;
    why = "the file holds " + describe(stored) + "\nbut the game had only these since its last acknowledged action:\n";
    for (auto& st : candidates) why += "  " + describe(st) + "\n";
    return false;
}

// With two processes the order of their commits is unknown; each one's
// stored actions are a prefix of its own, at least its acknowledged ones.
// Counts start far from 0 (nothing clamps), so increments add up in any
// order: the file must match some pair of prefixes in every key, a count as
// the base plus both prefixes' increments, any other key as the last value
// one of the two prefixes set (or the base's), the highest level as the most.
bool twoProcessState(const State& base, const Player& a, const Player& b, const State& stored, std::string& why) {
    auto matches = [&](size_t pa, size_t pb) {
        std::map<std::string, int64_t> sums;
        std::map<std::string, std::vector<engine::SettingValue>> sets;
        std::map<std::string, int64_t> raised;
        std::set<std::string> keys;
        for (auto& [k, v] : base) keys.insert(k);
        for (auto [p, n] : {std::pair{&a, pa}, std::pair{&b, pb}}) {
            std::map<std::string, engine::SettingValue> last;
            for (size_t i = 0; i < n; ++i)
                for (auto& op : p->actions[i]) {
                    keys.insert(op.key);
                    if (op.kind == engine::SettingOp::Add) sums[op.key] += op.amount;
                    if (op.kind == engine::SettingOp::Set) last[op.key] = op.value;
                    if (op.kind == engine::SettingOp::Raise)
                        raised[op.key] = std::max(raised.count(op.key) ? raised[op.key] : INT64_MIN, op.amount);
                }
            for (auto& [k, v] : last) sets[k].push_back(v);
        }
        for (auto& k : keys) {
            auto in = stored.find(k);
            auto was = base.find(k);
            const engine::SettingValue* got = in == stored.end() ? nullptr : &in->second;
            const engine::SettingValue* before = was == base.end() ? nullptr : &was->second;
            if (sums.count(k)) {
                int64_t want = (before ? before->value : 0) + sums[k];
                if (!got || got->value != want) return false;
            } else if (raised.count(k)) {
                int64_t want = before ? std::max<int64_t>(before->value, raised[k]) : raised[k];
                if (!got || got->value != want) return false;
            } else if (sets.count(k)) {
                auto& options = sets[k];
                if (!got || std::find(options.begin(), options.end(), *got) == options.end()) return false;
            } else if (!got != !before || (got && !(*got == *before))) {
                return false;
            }
        }
        return true;
    };
    for (size_t pa = a.acknowledged; pa <= a.actions.size(); ++pa)
        for (size_t pb = b.acknowledged; pb <= b.actions.size(); ++pb)
            if (matches(pa, pb)) return true;
    why = "the file holds " + describe(stored) + ", which no whole actions of the two games since " +
          std::to_string(a.acknowledged) + " and " + std::to_string(b.acknowledged) + " (of " +
          std::to_string(a.actions.size()) + " and " + std::to_string(b.actions.size()) + ") make from " +
          describe(base) + "\n";
    return false;
}

// Plays the game on a real settings file in child processes killed at random
// moments (at times while another process holds the file's write lock) and,
// after each kill, opens the file as the next start does and checks that it
// holds a state the game really had: every acknowledged action, whole, and
// nothing of an action without everything before it. With two processes at
// once it checks that both games' acknowledged purchases and gifts add up.
int runRestarts(uint64_t seed, engine::Size window, int kills, const std::string& folder, int processes) {
    std::string err;
    if (!engine::makeUserDirectories(folder, &err)) {
        std::fprintf(stderr, "soak: %s\n", err.c_str());
        return 2;
    }
    std::string file = folder + "/settings.sqlite3";
    Dice dice(seed ^ 0x5eed);
    long acknowledged = 0, actions = 0, locked = 0, gifts = 0, wins = 0, purchases = 0;
    signal(SIGPIPE, SIG_IGN);
    for (int round = 0; round < kills; ++round) {
        State base;
        {
            auto store = engine::SqliteSettings::open(file, [](const std::string& line) {
                std::fprintf(stderr, "soak: before the start: %s\n", line.c_str());
            });
            // The one-time gifts come again now and then; with two games the
            // counts start far from 0, so that no spending is clamped.
            engine::SettingsChange setUp(*store);
            if (dice.below(2) == 0) setUp.setInt(stored::kBigPackGiven, 0);
            if (dice.below(3) == 0) setUp.setInt(stored::kItemTutorialDone, 0);
            if (processes > 1)
                for (std::string key : countKeys())
                    if (store->getInt(key) < 1000000) setUp.setInt(key, 100000000);
            setUp.commit();
            base = readState(*store);
        }
        std::vector<Player> players(static_cast<size_t>(processes));
        for (size_t n = 0; n < players.size(); ++n) {
            int fds[2];
            if (pipe(fds) != 0) return 3;
            pid_t child = fork();
            if (child < 0) return 3;
            if (child == 0) {
                close(fds[0]);
                for (auto& other : players)
                    if (other.fd >= 0) close(other.fd);
                auto store = engine::SqliteSettings::open(file);
                auto reporting = std::make_shared<ReportingSettings>(store, fds[1]);
                // Plays until killed; a long session ends on its own.
                Soak soak(seed * 1000 + static_cast<uint64_t>(round) * 10 + n, window);
                soak.playActions();
                _exit(soak.run(10, "", reporting));
            }
            close(fds[1]);
            players[n].pid = child;
            players[n].fd = fds[0];
        }
        // Kill them somewhere from their start-up to well into play; now and
        // then hold the write lock meanwhile, as another program would.
        auto start = std::chrono::steady_clock::now();
        auto killAt = start + std::chrono::milliseconds(5 + dice.below(processes > 1 ? 3000 : 1500));
        sqlite3* other = nullptr;
        auto lockFrom = start + std::chrono::milliseconds(dice.below(800));
        auto lockUntil = lockFrom + std::chrono::milliseconds(50 + dice.below(600));
        bool lockRound = dice.below(processes > 1 ? 2 : 3) == 0;
        char buf[4096];
        for (;;) {
            auto now = std::chrono::steady_clock::now();
            if (now >= killAt) break;
            if (lockRound && !other && now >= lockFrom && now < lockUntil &&
                sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                if (sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) ++locked;
            }
            if (other && now >= lockUntil) {
                sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(other);
                other = nullptr;
                lockRound = false;
            }
            std::vector<pollfd> polls;
            for (auto& p : players)
                if (!p.exited) polls.push_back({p.fd, POLLIN, 0});
            if (polls.empty()) break;
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(killAt - now).count());
            if (poll(polls.data(), polls.size(), std::min(left, 20) + 1) > 0) {
                for (auto& p : players) {
                    if (p.exited) continue;
                    pollfd one{p.fd, POLLIN, 0};
                    if (poll(&one, 1, 0) <= 0) continue;
                    ssize_t n = read(p.fd, buf, sizeof buf);
                    if (n <= 0)
                        p.exited = true;
                    else
                        p.take(std::string(buf, static_cast<size_t>(n)), acknowledged);
                }
            }
        }
        for (auto& p : players) kill(p.pid, SIGKILL);
        for (auto& p : players) {
            int status = 0;
            waitpid(p.pid, &status, 0);
            ssize_t n;
            while ((n = read(p.fd, buf, sizeof buf)) > 0)
                p.take(std::string(buf, static_cast<size_t>(n)), acknowledged);
            close(p.fd);
            if (p.exited && !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) &&
                !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
                std::fprintf(stderr, "soak restarts seed %llu: the game failed in round %d (status %d)\n",
                             static_cast<unsigned long long>(seed), round, status);
                return 1;
            }
            actions += static_cast<long>(p.actions.size());
            for (auto& action : p.actions) {
                if (action.size() > 1 &&
                    (action[0].key == stored::kBigPackGiven || action[0].key == stored::kItemTutorialDone))
                    ++gifts;
                if (!action.empty() && action.back().key == stored::kLevelNow) ++wins;
                if (!action.empty() && action[0].key == stored::kCrystals && action[0].kind == engine::SettingOp::Add &&
                    action[0].amount > 0)
                    ++purchases;
            }
        }
        if (other) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }

        // The next start, as the game makes it.
        int reports = 0;
        auto store = engine::SqliteSettings::open(file, [&](const std::string& line) {
            ++reports;
            std::fprintf(stderr, "soak: at the restart: %s\n", line.c_str());
        });
        State inFile = readState(*store);
        store.reset();
        std::string why;
        bool real = processes == 1 ? oneProcessState(base, players[0], inFile, why)
                                   : twoProcessState(base, players[0], players[1], inFile, why);
        std::vector<std::string> strays;
        for (auto& e : std::filesystem::directory_iterator(folder)) {
            std::string name = e.path().filename().string();
            if (name != "settings.sqlite3" && name != "settings.sqlite3-wal" && name != "settings.sqlite3-shm")
                strays.push_back(name);
        }
        if (!real || reports || !strays.empty()) {
            std::fprintf(stderr, "soak restarts seed %llu: FAULT after kill %d\n%s",
                         static_cast<unsigned long long>(seed), round, why.c_str());
            for (auto& name : strays) std::fprintf(stderr, "left beside the file: %s\n", name.c_str());
            return 1;
        }
    }
    std::printf(
        "soak restarts seed %llu: %d kills of %d game%s, %ld actions (%ld gifts, %ld packs, %ld won levels), %ld "
        "acknowledgements, %ld rounds with the lock held, clean\n",
        static_cast<unsigned long long>(seed), kills, processes, processes == 1 ? "" : "s at once", actions, gifts,
        purchases, wins, acknowledged, locked);
    return 0;
}

}  // namespace

constexpr const char* kSoakUsage =
    "usage: soak --hours H --seed S [--assets DIR] [--window WxH] [--out FILE] [--memory-every MINUTES]\n"
    "            [--clear-often]\n"
    "       soak --kills K --settings-dir DIR --seed S [--games 1|2] [--assets DIR] [--window WxH]\n"
    "  --kills K: play on a real settings file in DIR, killed and restarted K times, checking the file each time\n"
    "  --games 2: two games play on the file at once, and both are killed each time\n";

int main(int argc, char** argv) {
    double hours = 0.1, memoryEvery = 0;
    bool clearOften = false;
    uint64_t seed = 1;
    int kills = 0, games = 1;
    std::string settingsDir;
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
        else if (a == "--memory-every")
            memoryEvery = std::atof(need().c_str());
        else if (a == "--clear-often")
            clearOften = true;
        else if (a == "--kills")
            kills = std::atoi(need().c_str());
        else if (a == "--settings-dir")
            settingsDir = need();
        else if (a == "--games") {
            games = std::atoi(need().c_str());
            if (games != 1 && games != 2) {
                std::fputs("soak: --games takes 1 or 2\n", stderr);
                return 2;
            }
        } else if (a == "--window") {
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
    if (kills > 0) {
        if (settingsDir.empty()) {
            std::fputs("soak: --kills needs --settings-dir DIR\n", stderr);
            return 2;
        }
        return runRestarts(seed, window, kills, settingsDir, games);
    }
    Soak soak(seed, window);
    soak.reportMemoryEvery(memoryEvery);
    if (clearOften) soak.clearOften();
    return soak.run(hours, out);
}
