// Plays the release binary in a real X11 window with real pointer events
// (xdotool), checking each step from the game's own dump and comparing a
// screenshot of the real window with the offscreen frame of that moment.
// Runs under its own Xvfb (see window_test.sh).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "file_fixture.h"
#include "game/rules/board_layout.h"
#include "game/rules/board_model.h"
#include "json_value.h"

namespace {

std::string g_binary, g_tmp;

bool exists(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0;
}

std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// The game in a window, driven through its standard input.
class WindowGame {
public:
    struct Options {
        bool viewAsked = false;  // --window WxH (always when not 480x800)
        // Where the game keeps its window's last size and place; a folder of
        // this game's own when empty.
        std::string stateDir;
        // Played by the mouse alone, with no script (no dumps then): the
        // game's loop sleeps while nothing moves.
        bool noScript = false;
    };
    WindowGame(int w, int h, const std::string& title) : WindowGame(w, h, title, Options{}) {}
    WindowGame(int w, int h, const std::string& title, const Options& o) : winW_(w), winH_(h), noScript_(o.noScript) {
        static int games = 0;
        const std::string n = std::to_string(++games);
        std::string settings = g_tmp + "/settings-" + n + ".sqlite3";
        std::remove(settings.c_str());
        log_ = g_tmp + "/game-" + n + ".log";
        const std::string state = o.stateDir.empty() ? g_tmp + "/state-" + n : o.stateDir;
        std::string cmd = "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_STATE_HOME=" + state + " exec " + g_binary +
                          " --lang zh --settings " + settings;
        if (o.viewAsked || w != 480 || h != 800) cmd += " --window " + std::to_string(w) + "x" + std::to_string(h);
        cmd += std::string(o.noScript ? "" : " --script -") + " > " + log_ + " 2>&1";
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[0], 0);
            close(fds[0]);
            close(fds[1]);
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[0]);
        pipe_ = fdopen(fds[1], "w");
        window_ = run("timeout 60 xdotool search --sync --onlyvisible --name '^" + title + "$' | head -1");
    }
    ~WindowGame() {
        if (pipe_) {
            if (running() && !noScript_) send("quit");
            fclose(pipe_);
        }
        if (pid_ > 0 && status_ < 0) waitpid(pid_, nullptr, 0);
    }
    bool ok() const { return pipe_ && !window_.empty(); }
    const std::string& window() const { return window_; }
    std::string log() const { return fixture::readFile(log_); }

    bool running() {
        if (status_ >= 0 || pid_ <= 0) return false;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) != pid_) return true;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return false;
    }
    // The game's exit status once it has ended by itself (within half a
    // minute), with its standard input still open; -1 while it runs.
    int waitForExit() {
        for (int i = 0; i < 300 && running(); ++i) pause(0.1);
        return status_;
    }
    // The window has the keyboard focus (as when the player clicks it), or
    // loses it to the desktop.
    void focus() { run("xdotool windowfocus --sync " + window_); }
    void unfocus() { run("xdotool windowfocus --sync " + rootWindow()); }
    // Keys pressed in the window, as xdotool names them ("Escape", "ctrl+q").
    void key(const std::string& keys) { run("xdotool windowfocus --sync " + window_ + " key " + keys); }
    // The window's size as the X server has it.
    std::pair<int, int> size() const {
        std::string out = run("xwininfo -id " + window_);
        auto field = [&](const std::string& name) {
            size_t at = out.find(name);
            return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + name.size());
        };
        return {field("Width: "), field("Height: ")};
    }
    static std::string rootWindow() {
        std::string out = run("xwininfo -root");
        size_t at = out.find("Window id: ");
        return at == std::string::npos ? "" : out.substr(at + 11, out.find(' ', at + 11) - at - 11);
    }

    void send(const std::string& line) {
        std::fputs((line + "\n").c_str(), pipe_);
        std::fflush(pipe_);
    }
    JsonValue dump() {
        static int dumps = 0;
        std::string file = g_tmp + "/dump-" + std::to_string(++dumps) + ".json";
        std::remove(file.c_str());
        send("dump " + file);
        for (int i = 0; i < 3000 && !exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return JsonValue::parse(fixture::readFile(file));
    }
    // The window is resized; the game's view keeps its size and is shown
    // scaled by one factor to fit, centred, the screen's pictures covering
    // the rest.
    void resize(int w, int h) {
        // At the screen's corner, so that the screenshot sees all of it.
        run("xdotool windowmove --sync " + window_ + " 0 0 windowsize --sync " + window_ + " " + std::to_string(w) +
            " " + std::to_string(h));
        resized(w, h);
    }
    // The window was given this size (by the game or a window manager).
    void resized(int w, int h) { winW_ = w, winH_ = h; }
    double scale() const { return std::min(static_cast<double>(winW_) / w_, static_cast<double>(winH_) / h_); }
    double left() const { return (winW_ - w_ * scale()) / 2; }
    double top() const { return (winH_ - h_ * scale()) / 2; }
    // Window points (origin lower left, as scripts and dumps say them) to
    // X11 pixels (origin top left).
    std::string at(double x, double y) const {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d %d", static_cast<int>(std::lround(x)),
                      static_cast<int>(std::lround(winH_ - y)));
        return buf;
    }
    // A point of the game's view as the window's: the view is fitted by one factor and centred.
    std::pair<double, double> fromView(std::pair<double, double> p) const {
        return {left() + p.first * scale(), winH_ - (top() + (h_ - p.second) * scale())};
    }
    void press(double x, double y) { run("xdotool mousemove --window " + window_ + " " + at(x, y) + " mousedown 1"); }
    void release() { run("xdotool mouseup 1"); }
    void click(double x, double y) { run("xdotool mousemove --window " + window_ + " " + at(x, y) + " click 1"); }
    void drag(const std::vector<std::pair<double, double>>& pts) {
        std::string cmd =
            "xdotool mousemove --window " + window_ + " " + at(pts[0].first, pts[0].second) + " mousedown 1";
        for (size_t i = 1; i < pts.size(); ++i) {
            // Several small steps between cells, as a finger moves.
            auto [x0, y0] = pts[i - 1];
            auto [x1, y1] = pts[i];
            for (int k = 1; k <= 4; ++k)
                cmd += " sleep 0.03 mousemove --window " + window_ + " " +
                       at(x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4);
        }
        cmd += " sleep 0.05 mouseup 1";
        run(cmd);
    }
    void pause(double s) { std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(s * 1000))); }
    // Dumps until the game shows what a step should have led to (a slow or
    // loaded machine takes its time), for at most half a minute; the last
    // dump either way, for the test's own assertions.
    JsonValue waitFor(const std::function<bool(const JsonValue&)>& shown) {
        JsonValue d = dump();
        for (int i = 0; i < 300 && !shown(d); ++i) {
            pause(0.1);
            d = dump();
        }
        return d;
    }

    // Mean colour of each cell of a coarse grid, for both pictures (the
    // offscreen frame is drawn for the window's size), and how far apart they
    // are at most; also how dark the real window is.
    struct Compare {
        double worstCell = 1e9, realMean = 0;
        int width = 0, height = 0;
        bool loaded = false;
    };
    Compare compareWithOffscreen(const std::string& name) {
        std::string real = g_tmp + "/" + name + "-window.png", off = g_tmp + "/" + name + "-offscreen.png";
        std::remove(off.c_str());
        send("shot " + off);
        run("import -window " + window_ + " " + real);
        for (int i = 0; i < 3000 && !exists(off); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Compare c;
        SDL_Surface* a = IMG_Load(real.c_str());
        SDL_Surface* b = IMG_Load(off.c_str());
        if (!a || !b) return c;
        SDL_Surface* ca = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_Surface* cb = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_RGBA32, 0);
        const int G = 6;
        c.worstCell = 0;
        c.width = ca->w, c.height = ca->h;
        static const Uint8 black[4] = {0, 0, 0, 255};
        double total = 0;
        for (int gy = 0; gy < G; ++gy)
            for (int gx = 0; gx < G; ++gx) {
                double sa[3] = {0, 0, 0}, sb[3] = {0, 0, 0};
                int n = 0;
                for (int y = gy * ca->h / G; y < (gy + 1) * ca->h / G; y += 3)
                    for (int x = gx * ca->w / G; x < (gx + 1) * ca->w / G; x += 3) {
                        auto* pa = static_cast<Uint8*>(ca->pixels) + y * ca->pitch + x * 4;
                        int bx = x * cb->w / ca->w, by = y * cb->h / ca->h;
                        const Uint8* pb = bx < 0 || by < 0 || bx >= cb->w || by >= cb->h
                                              ? black
                                              : static_cast<Uint8*>(cb->pixels) + by * cb->pitch + bx * 4;
                        for (int k = 0; k < 3; ++k) sa[k] += pa[k], sb[k] += pb[k];
                        ++n;
                    }
                double d = 0;
                for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(sa[k] - sb[k]) / n);
                c.worstCell = std::max(c.worstCell, d);
                total += (sa[0] + sa[1] + sa[2]) / (3.0 * n);
            }
        c.realMean = total / (G * G);
        c.loaded = true;
        SDL_FreeSurface(ca);
        SDL_FreeSurface(cb);
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
        return c;
    }

private:
    int w_ = 480, h_ = 800;  // the view, in points, on every window
    int winW_, winH_;
    FILE* pipe_ = nullptr;
    pid_t pid_ = -1;
    int status_ = -1;
    bool noScript_ = false;
    std::string window_, log_;
};

const JsonValue* findNode(const JsonValue& n, const std::function<bool(const JsonValue&)>& pred) {
    if (pred(n)) return &n;
    if (n.has("children"))
        for (auto& c : n["children"].a)
            if (auto* f = findNode(c, pred)) return f;
    return nullptr;
}

const JsonValue* byImage(const JsonValue& tree, const std::string& image) {
    return findNode(tree, [&](const JsonValue& n) { return n.has("image") && n["image"].s == image; });
}
const JsonValue* byClass(const JsonValue& tree, const std::string& cls) {
    return findNode(tree, [&](const JsonValue& n) { return n.has("class") && n["class"].s == cls; });
}
std::pair<double, double> centre(const JsonValue& n) {
    const JsonValue& w = n["world"];
    return {(w[0].num() + w[2].num()) / 2, (w[1].num() + w[3].num()) / 2};
}

void expectLooksLikeOffscreen(WindowGame& g, const std::string& step) {
    auto c = g.compareWithOffscreen(step);
    ASSERT_TRUE(c.loaded) << step << ": no screenshot";
    EXPECT_GT(c.realMean, 20) << step << ": the real window is black";
    EXPECT_LT(c.worstCell, 60) << step << ": the window and the offscreen frame differ";
}

// Three neighbouring cells of one kind on the board, as tags.
std::vector<int> findLinkOfThree(const JsonValue& board) {
    auto kind = [&](int t) { return board["kinds"][static_cast<size_t>(t)].integer(); };
    for (int a = 0; a < 49; ++a)
        for (int b = 0; b < 49; ++b) {
            if (kind(a) != kind(b) || !board::neighbours(a, b)) continue;
            for (int c = 0; c < 49; ++c) {
                if (c == a || c == b || kind(c) != kind(a)) continue;
                if (board::neighbours(b, c)) return {a, b, c};
            }
        }
    return {};
}

std::pair<double, double> cellPoint(int tag, double sx, double sy) {
    board::Point p = board::cellCentre(board::columnOf(tag), board::rowOf(tag));
    return {p.x * sx, p.y * sy};
}

TEST(RealWindow, PlayThroughTitleMapLevelPauseAndBack) {
    WindowGame g(480, 800, "Sweet Link");
    ASSERT_TRUE(g.ok()) << "no window appeared";
    g.send("set-int DaoJuActivity 1");
    // The play button drops in.
    JsonValue d = g.waitFor([](const JsonValue& d) {
        const JsonValue* b = byImage(d["tree"], "images/insert/play.png");
        return d["scene"].s == "HelloWorld" && b && ((*b)["actions"].integer() == 0 || d["time"].num() > 1.5);
    });
    ASSERT_EQ(d["scene"].s, "HelloWorld");
    expectLooksLikeOffscreen(g, "title");

    const JsonValue* play = byImage(d["tree"], "images/insert/play.png");
    ASSERT_NE(play, nullptr);
    auto [px, py] = centre(*play);
    g.click(px, py);
    d = g.waitFor([](const JsonValue& d) { return d["scene"].s == "Level"; });
    ASSERT_EQ(d["scene"].s, "Level");
    expectLooksLikeOffscreen(g, "map");

    // A swipe to the left turns to page 2, one to the right back to page 1.
    auto pageX = [](const JsonValue& d) {
        const JsonValue* page1 = findNode(
            d["tree"], [](const JsonValue& n) { return n.has("image") && n["image"].s == "images/level/bj.png"; });
        return page1 ? (*page1)["x"].num() : 1e9;
    };
    g.drag({{400, 300}, {300, 300}, {200, 300}});
    d = g.waitFor([&](const JsonValue& d) { return std::abs(pageX(d) + 480) < 1; });
    ASSERT_NE(pageX(d), 1e9);
    EXPECT_NEAR(pageX(d), -480, 1);
    g.drag({{100, 300}, {200, 300}, {300, 300}});
    d = g.waitFor([&](const JsonValue& d) { return std::abs(pageX(d)) < 1; });

    const JsonValue* level1 = findNode(d["tree"], [](const JsonValue& n) {
        return n.has("type") && n["type"].s == "button" && n["tag"].integer() == 1 &&
               n["image"].s == "images/level/Guan_1.png";
    });
    ASSERT_NE(level1, nullptr);
    auto [lx, ly] = centre(*level1);
    g.click(lx, ly);
    g.waitFor([](const JsonValue& d) {
        return byClass(d["tree"], "TanKuang") && byImage(d["tree"], "images/tankuang/start_1.png");
    });
    g.pause(0.6);  // it pops in (its buttons pulse for ever)
    d = g.dump();
    ASSERT_NE(byClass(d["tree"], "TanKuang"), nullptr) << "the intro did not open";

    const JsonValue* start = byImage(d["tree"], "images/tankuang/start_1.png");
    ASSERT_NE(start, nullptr);
    auto [sx, sy] = centre(*start);
    g.click(sx, sy);
    // The 1 s tiled fade, then "ready", "go".
    d = g.waitFor([](const JsonValue& d) { return d["scene"].s == "Games" && d["board"]["started"].integer() == 1; });
    ASSERT_EQ(d["scene"].s, "Games");
    ASSERT_EQ(d["board"]["started"].integer(), 1);
    expectLooksLikeOffscreen(g, "board");

    std::vector<int> link = findLinkOfThree(d["board"]);
    ASSERT_EQ(link.size(), 3u);
    std::vector<std::pair<double, double>> pts;
    for (int t : link) pts.push_back(g.fromView(cellPoint(t, 1, 1)));
    g.drag(pts);
    d = g.waitFor([](const JsonValue& d) { return d["board"]["score"].integer() > 0; });
    EXPECT_GT(d["board"]["score"].integer(), 0) << "the link of three was not cleared";

    g.pause(1.0);
    const JsonValue* pauseButton = byImage(d["tree"], "images/games/stop1.png");
    ASSERT_NE(pauseButton, nullptr);
    auto [bx, by] = centre(*pauseButton);
    g.click(bx, by);
    g.waitFor([](const JsonValue& d) {
        return d["board"]["paused"].integer() == 1 && byImage(d["tree"], "images/tankuang/end_1.png");
    });
    g.pause(0.5);  // the panel comes in
    d = g.dump();
    EXPECT_EQ(d["board"]["paused"].integer(), 1);
    expectLooksLikeOffscreen(g, "paused");
    const JsonValue* end = byImage(d["tree"], "images/tankuang/end_1.png");
    ASSERT_NE(end, nullptr);
    auto [ex, ey] = centre(*end);
    g.click(ex, ey);
    d = g.waitFor([](const JsonValue& d) { return d["scene"].s == "Level"; });
    EXPECT_EQ(d["scene"].s, "Level");
}

TEST(RealWindow, LargeWindowMapsPointsToTheDesign) {
    WindowGame g(720, 1280, "Sweet Link");
    ASSERT_TRUE(g.ok());
    JsonValue d = g.waitFor([](const JsonValue& d) {
        const JsonValue* b = byImage(d["tree"], "images/insert/play.png");
        return b && ((*b)["actions"].integer() == 0 || d["time"].num() > 1.5);
    });
    const JsonValue* play = byImage(d["tree"], "images/insert/play.png");
    ASSERT_NE(play, nullptr);
    auto [px, py] = centre(*play);
    EXPECT_NEAR(px, 360, 2) << "the play button's box is in the window's points: the view, fitted, is 1.5 times larger";
    g.click(px, py);
    EXPECT_EQ(g.waitFor([](const JsonValue& d) { return d["scene"].s == "Level"; })["scene"].s, "Level");
}

// After a resize the whole view fits the window by one factor (the
// background covering the spare space where the shape differs) and a press
// on a drawn candy marks that very cell.
TEST(RealWindow, ResizedWindowShowsTheWholeViewAndTouchesWhatIsDrawn) {
    WindowGame g(480, 800, "Sweet Link");
    ASSERT_TRUE(g.ok());
    g.send("set-int DaoJuActivity 1");
    g.send("set-int BigActivity 1");
    g.send("play-level 1");
    // "ready", "go"
    ASSERT_EQ(g.waitFor([](const JsonValue& d) { return d["board"]["started"].integer() == 1; })["board"]["started"]
                  .integer(),
              1);

    struct Case {
        int w, h;
        int cell;  // the candy pressed, as a board tag
    };
    const Case cases[] = {
        {720, 1280, 0},   // the same shape, larger: no bars
        {640, 800, 48},   // wider: spare space left and right
        {480, 1000, 24},  // taller: spare space above and below
        {360, 600, 6},    // smaller than the view
    };
    for (const Case& k : cases) {
        std::string name = std::to_string(k.w) + "x" + std::to_string(k.h);
        g.resize(k.w, k.h);
        g.pause(0.5);
        auto c = g.compareWithOffscreen("resized-" + name);
        ASSERT_TRUE(c.loaded) << name;
        EXPECT_EQ(c.width, k.w) << name << ": the window was not resized";
        EXPECT_EQ(c.height, k.h) << name << ": the window was not resized";
        EXPECT_GT(c.realMean, 20) << name << ": the window is black";
        EXPECT_LT(c.worstCell, 60) << name << ": the window does not show the view scaled to fit";

        auto [x, y] = g.fromView(cellPoint(k.cell, 1, 1));
        g.press(x, y);
        g.pause(0.2);
        JsonValue d = g.dump();
        g.release();
        g.pause(0.3);
        const JsonValue& marks = d["board"]["marks"];
        for (int t = 0; t < 49; ++t)
            EXPECT_EQ(marks[static_cast<size_t>(t)].integer() != 0, t == k.cell)
                << name << ": pressing cell " << k.cell << " left cell " << t << " marked "
                << marks[static_cast<size_t>(t)].integer();
    }
}

// ---- the window as a desktop player meets it ------------------------------------

// The title, its play button at rest.
JsonValue titleShown(WindowGame& g) {
    return g.waitFor([](const JsonValue& d) {
        const JsonValue* b = byImage(d["tree"], "images/insert/play.png");
        return d["scene"].s == "HelloWorld" && b && ((*b)["actions"].integer() == 0 || d["time"].num() > 1.5);
    });
}

// Level 1 under way, past "ready" and "go".
JsonValue levelRunning(WindowGame& g) {
    g.send("set-int DaoJuActivity 1");
    g.send("set-int BigActivity 1");
    g.send("play-level 1");
    return g.waitFor(
        [](const JsonValue& d) { return d["scene"].s == "Games" && d["board"]["started"].integer() == 1; });
}

bool pausePanelShown(const JsonValue& d) {
    return d.has("board") && d["board"]["paused"].integer() == 1 && byImage(d["tree"], "images/tankuang/goto_1.png");
}
bool levelGoesOn(const JsonValue& d) {
    return d.has("board") && d["board"]["paused"].integer() == 0 && !byImage(d["tree"], "images/tankuang/goto_1.png");
}

// The click that brings the window to the front is the player's first
// press, not lost to the focus change: three times a screen changes.
TEST(RealWindow, TheFirstClickIntoAnInactiveWindowCounts) {
    WindowGame g(480, 800, "Sweet Link");
    ASSERT_TRUE(g.ok());
    JsonValue d = titleShown(g);
    struct Step {
        const char* image;
        const char* to;
    } steps[] = {{"images/insert/play.png", "Level"},
                 {"images/level/back_1.png", "HelloWorld"},
                 {"images/insert/play.png", "Level"}};
    for (const Step& step : steps) {
        const JsonValue* button = byImage(d["tree"], step.image);
        ASSERT_NE(button, nullptr) << step.image;
        auto [x, y] = centre(*button);
        g.unfocus();
        // Focus and press together, as a window manager gives the focus on a click.
        run("xdotool windowfocus " + g.window() + " mousemove --window " + g.window() + " " + g.at(x, y) + " click 1");
        d = g.waitFor([&](const JsonValue& d) { return d["scene"].s == step.to && !d["tree"].has("outgoing"); });
        ASSERT_EQ(d["scene"].s, step.to) << "the click on " << step.image << " into the inactive window was lost";
        g.pause(0.6);  // the buttons settle
        d = g.dump();
    }
}

// Escape and P pause a running level and continue it, as the pause button
// and the panel's continue button do; Ctrl+Q quits, saving.
TEST(RealWindow, KeysPauseAndContinueALevelAndCtrlQQuits) {
    const std::string state = g_tmp + "/state-keys";
    WindowGame g(480, 800, "Sweet Link", {false, state});
    ASSERT_TRUE(g.ok());
    ASSERT_EQ(levelRunning(g)["board"]["started"].integer(), 1);
    g.focus();
    for (const char* key : {"Escape", "p"}) {
        g.key(key);
        EXPECT_TRUE(pausePanelShown(g.waitFor(pausePanelShown))) << key << " did not pause the level";
        g.key(key);
        EXPECT_TRUE(levelGoesOn(g.waitFor(levelGoesOn))) << key << " did not continue the level";
    }
    g.key("ctrl+q");
    EXPECT_EQ(g.waitForExit(), 0) << "Ctrl+Q: " << g.log();
    EXPECT_NE(fixture::readFile(state + "/sweetlink/window").find("size 480 800"), std::string::npos)
        << "the window's place was not kept";
}

// The player turns to another window, or minimises the game: the level
// pauses with its panel shown, and is found so on coming back.
TEST(RealWindow, LosingTheFocusOrMinimisingPausesARunningLevel) {
    WindowGame g(480, 800, "Sweet Link");
    ASSERT_TRUE(g.ok());
    ASSERT_EQ(levelRunning(g)["board"]["started"].integer(), 1);
    g.focus();
    g.unfocus();
    JsonValue d = g.waitFor(pausePanelShown);
    ASSERT_TRUE(pausePanelShown(d)) << "losing the focus did not pause the level";
    const long ticks = d["board"]["ticksLeft"].integer();
    g.pause(0.5);
    EXPECT_EQ(g.dump()["board"]["ticksLeft"].integer(), ticks) << "the clock ran on";
    g.key("Escape");
    ASSERT_TRUE(levelGoesOn(g.waitFor(levelGoesOn)));

    // Minimised (unmapped) and back: paused, the panel shown.
    run("xdotool windowunmap --sync " + g.window());
    g.pause(0.5);
    run("xdotool windowmap --sync " + g.window());
    d = g.waitFor([](const JsonValue& d) {
        const JsonValue* panel = byImage(d["tree"], "images/tankuang/stop.png");
        return pausePanelShown(d) && panel && std::abs((*panel)["y"].num() - 400) < 1;
    });
    EXPECT_TRUE(pausePanelShown(d)) << "no pause panel after minimising";
    expectLooksLikeOffscreen(g, "back-paused");
}

// F11 and Alt+Enter fill the screen and back, the view fitted as on a
// resize. Under a window manager, which carries out the full screen.
TEST(RealWindow, F11AndAltEnterSwitchFullScreenWithTheViewFitted) {
    ASSERT_EQ(std::system("command -v evilwm >/dev/null"), 0) << "evilwm missing: run scripts/test, which installs it";
    pid_t wm = fork();
    if (wm == 0) {
        execlp("evilwm", "evilwm", "-fn", "fixed", static_cast<char*>(nullptr));
        _exit(127);
    }
    struct StopWm {
        pid_t pid;
        ~StopWm() {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } stopWm{wm};
    // The window manager has taken over once it names what it supports.
    for (int i = 0; i < 100 && run("xprop -root _NET_SUPPORTED").find("_NET_WM_STATE_FULLSCREEN") == std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    WindowGame g(480, 800, "Sweet Link");
    ASSERT_TRUE(g.ok());
    ASSERT_EQ(titleShown(g)["scene"].s, "HelloWorld");
    const std::string root = run("xwininfo -root");
    auto field = [&](const std::string& name) { return std::atoi(root.c_str() + root.find(name) + name.size()); };
    const auto screen = std::make_pair(field("Width: "), field("Height: "));
    struct Step {
        const char* key;
        std::pair<int, int> size;
    } steps[] = {{"F11", screen}, {"F11", {480, 800}}, {"alt+Return", screen}, {"alt+Return", {480, 800}}};
    for (const Step& step : steps) {
        const std::string name = std::string(step.key) + "-" + std::to_string(step.size.first);
        g.key(step.key);
        for (int i = 0; i < 100 && g.size() != step.size; ++i) g.pause(0.1);
        ASSERT_EQ(g.size(), step.size) << name;
        g.resized(step.size.first, step.size.second);
        g.pause(0.5);
        auto c = g.compareWithOffscreen(name);
        ASSERT_TRUE(c.loaded) << name;
        EXPECT_GT(c.realMean, 20) << name << ": the window is black";
        EXPECT_LT(c.worstCell, 60) << name << ": the window does not show the view fitted";
    }
}

// Another program closes the window (destroys it, or cuts the game's
// connection): the game saves and ends with status 0, no X error; the next
// start opens the window at the size it had.
TEST(RealWindow, ClosedByAnotherProgramTheGameSavesAndOpensThereNextTime) {
    struct Case {
        const char* how;  // xdotool's command
        int w, h;
    } cases[] = {{"windowclose", 560, 700}, {"windowkill", 400, 640}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string state = g_tmp + "/state-" + c.how;
        {
            // On the level map, where nothing moves and the game waits for events.
            WindowGame g(480, 800, "Sweet Link", {false, state, true});
            ASSERT_TRUE(g.ok());
            g.pause(1.5);
            g.click(240, 350);
            g.pause(1.5);
            g.resize(c.w, c.h);
            g.pause(1);
            run(std::string("xdotool ") + c.how + " " + g.window());
            EXPECT_EQ(g.waitForExit(), 0) << g.log();
            const std::string log = g.log();
            for (const char* bad : {"X Error", "BadDrawable", "BadWindow", "XIO", "X connection"})
                EXPECT_EQ(log.find(bad), std::string::npos) << log;
        }
        WindowGame again(480, 800, "Sweet Link", {false, state});
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again.size(), std::make_pair(c.w, c.h)) << "the window did not open at its last size";
        // A view size asked for on the command line wins.
        again.key("ctrl+q");
        EXPECT_EQ(again.waitForExit(), 0);
        WindowGame asked(480, 800, "Sweet Link", {true, state});
        ASSERT_TRUE(asked.ok());
        EXPECT_EQ(asked.size(), std::make_pair(480, 800));
    }
}

// Docks and task bars tie the window to the desktop entry by its class, and
// show its icon.
TEST(RealWindow, TheWindowCarriesTheGamesClassAndIcon) {
    WindowGame g(480, 800, "Sweet Link");
    ASSERT_TRUE(g.ok());
    EXPECT_EQ(run("xprop -id " + g.window() + " WM_CLASS"),
              "WM_CLASS(STRING) = \"" SWEETLINK_APP_ID "\", \"" SWEETLINK_APP_ID "\"");
    EXPECT_EQ(run("xprop -id " + g.window() + " _NET_WM_ICON | head -n 1"),
              "_NET_WM_ICON(CARDINAL) = \tIcon (128 x 128):");
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_play BINARY TMPDIR\n");
        return 2;
    }
    g_binary = argv[1];
    g_tmp = argv[2];
    // A game that has ended leaves its pipe without a reader.
    std::signal(SIGPIPE, SIG_IGN);
    return RUN_ALL_TESTS();
}
