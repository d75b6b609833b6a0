// Plays the real game headless with random touches for hours of game time
// and checks, after every frame, that nothing is broken: the board, the
// stored settings, the overlays, the timers. On a broken rule it prints the
// seed, the frame and the last commands, and writes the whole session as a
// script that replays the fault.
//
//   soak --hours H --seed S [--assets DIR] [--window WxH] [--out FILE]
//
// With --kills K --settings-dir DIR it plays on a real settings file
// instead, in a child process killed at a random moment and restarted K
// times, and checks after each kill that the file holds a state the game
// really had (see runRestarts).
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
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/headless.h"
#include "engine/platform/sqlite/sqlite_settings.h"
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

// Plays the game on a real settings file in child processes killed at random
// moments (at times while another process holds the file's write lock) and,
// after each kill, opens the file as the next start does and checks that it
// holds a state the game really had: every acknowledged write, and nothing
// of a write that came later without everything before it.
int runRestarts(uint64_t seed, engine::Size window, int kills, const std::string& folder) {
    std::string err;
    if (!engine::makeUserDirectories(folder, &err)) {
        std::fprintf(stderr, "soak: %s\n", err.c_str());
        return 2;
    }
    std::string file = folder + "/settings.sqlite3";
    Dice dice(seed ^ 0x5eed);
    long acknowledged = 0, intents = 0, locked = 0;
    signal(SIGPIPE, SIG_IGN);
    for (int round = 0; round < kills; ++round) {
        State base;
        {
            auto store = engine::SqliteSettings::open(file, [](const std::string& line) {
                std::fprintf(stderr, "soak: before the start: %s\n", line.c_str());
            });
            base = readState(*store);
        }
        int fds[2];
        if (pipe(fds) != 0) return 3;
        pid_t child = fork();
        if (child < 0) return 3;
        if (child == 0) {
            close(fds[0]);
            auto store = engine::SqliteSettings::open(file);
            auto reporting = std::make_shared<ReportingSettings>(store, fds[1]);
            // Plays until killed; a long session ends on its own.
            int rc = Soak(seed * 1000 + static_cast<uint64_t>(round), window).run(10, "", reporting);
            _exit(rc);
        }
        close(fds[1]);
        // The states the child went through since its last acknowledgement,
        // one after each whole action.
        std::vector<State> states{base};
        State inAction;
        bool actionOpen = false;
        std::string pending;
        auto take = [&](const std::string& text) {
            pending += text;
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                if (line == "A") {
                    states.erase(states.begin(), states.end() - 1);
                    ++acknowledged;
                } else if (line == "E") {
                    if (actionOpen) states.push_back(inAction);
                    actionOpen = false;
                    ++intents;
                } else if (line.rfind("O ", 0) == 0) {
                    engine::SettingOp op;
                    int kind = 0, type = 0, value = 0, low = 0, high = 0, used = 0;
                    long long amount = 0;
                    if (std::sscanf(line.c_str(), "O %d %d %d %lld %d %d %n", &kind, &type, &value, &amount, &low,
                                    &high, &used) < 6)
                        continue;
                    if (!actionOpen) inAction = states.back();
                    actionOpen = true;
                    op.kind = static_cast<engine::SettingOp::Kind>(kind);
                    op.key = line.substr(static_cast<size_t>(used));
                    op.value = {type == 0 ? engine::SettingValue::Bool : engine::SettingValue::Int, value};
                    op.amount = amount, op.low = low, op.high = high;
                    auto it = inAction.find(op.key);
                    inAction[op.key] =
                        engine::applySettingOp(it == inAction.end() ? std::nullopt : std::optional(it->second), op);
                }
            }
        };
        // Kill it somewhere from its start-up to well into play; now and then
        // hold the write lock meanwhile, as a second game process would.
        auto start = std::chrono::steady_clock::now();
        auto killAt = start + std::chrono::milliseconds(5 + dice.below(1500));
        sqlite3* other = nullptr;
        auto lockFrom = start + std::chrono::milliseconds(dice.below(800));
        auto lockUntil = lockFrom + std::chrono::milliseconds(50 + dice.below(600));
        bool lockRound = dice.below(3) == 0;
        bool exited = false;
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
            pollfd p{fds[0], POLLIN, 0};
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(killAt - now).count());
            if (poll(&p, 1, std::min(left, 20) + 1) > 0) {
                ssize_t n = read(fds[0], buf, sizeof buf);
                if (n <= 0) {
                    exited = true;
                    break;
                }
                take(std::string(buf, static_cast<size_t>(n)));
            }
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (other) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) take(std::string(buf, static_cast<size_t>(n)));
        close(fds[0]);
        if (exited && !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) &&
            !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            std::fprintf(stderr, "soak restarts seed %llu: the game failed in round %d (status %d)\n",
                         static_cast<unsigned long long>(seed), round, status);
            return 1;
        }

        // The next start, as the game makes it.
        int reports = 0;
        auto store = engine::SqliteSettings::open(file, [&](const std::string& line) {
            ++reports;
            std::fprintf(stderr, "soak: at the restart: %s\n", line.c_str());
        });
        State stored = readState(*store);
        store.reset();
        bool real = std::find(states.begin(), states.end(), stored) != states.end();
        std::vector<std::string> strays;
        for (auto& e : std::filesystem::directory_iterator(folder)) {
            std::string name = e.path().filename().string();
            if (name != "settings.sqlite3" && name != "settings.sqlite3-wal" && name != "settings.sqlite3-shm")
                strays.push_back(name);
        }
        if (!real || reports || !strays.empty()) {
            std::fprintf(stderr, "soak restarts seed %llu: FAULT after kill %d\n",
                         static_cast<unsigned long long>(seed), round);
            if (!real) {
                std::fprintf(stderr,
                             "the file holds %s\nbut the game had only these since its last acknowledged write:\n",
                             describe(stored).c_str());
                for (auto& st : states) std::fprintf(stderr, "  %s\n", describe(st).c_str());
            }
            for (auto& name : strays) std::fprintf(stderr, "left beside the file: %s\n", name.c_str());
            return 1;
        }
    }
    std::printf(
        "soak restarts seed %llu: %d kills, %ld actions, %ld acknowledgements, %ld rounds with the lock held, clean\n",
        static_cast<unsigned long long>(seed), kills, intents, acknowledged, locked);
    return 0;
}

}  // namespace

constexpr const char* kSoakUsage =
    "usage: soak --hours H --seed S [--assets DIR] [--window WxH] [--out FILE]\n"
    "       soak --kills K --settings-dir DIR --seed S [--assets DIR] [--window WxH]\n"
    "  --kills K: play on a real settings file in DIR, killed and restarted K times, checking the file each time\n";

int main(int argc, char** argv) {
    double hours = 0.1;
    uint64_t seed = 1;
    int kills = 0;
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
        else if (a == "--kills")
            kills = std::atoi(need().c_str());
        else if (a == "--settings-dir")
            settingsDir = need();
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
    if (kills > 0) {
        if (settingsDir.empty()) {
            std::fputs("soak: --kills needs --settings-dir DIR\n", stderr);
            return 2;
        }
        return runRestarts(seed, window, kills, settingsDir);
    }
    return Soak(seed, window).run(hours, out);
}
