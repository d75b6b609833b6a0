// sweetlink: the game in a window, or a scripted session headless.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string_view>
#include <thread>

#include "engine/headless.h"
#include "engine/language.h"
#include "engine/platform/sdl/desktop.h"
#include "engine/platform/sdl/window_place.h"
#include "engine/platform/sqlite/sqlite_settings.h"
#include "engine/sprite.h"
#include "game/app/command_line.h"
#include "game/app/game_application.h"
#include "game/app/script.h"

namespace {

bool isDir(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string exeDir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = '\0';
    std::string p = buf;
    return p.substr(0, p.rfind('/'));
}

// The folder holding images/ and musics/: given, or the build's next to the
// binary, or the installed one relative to the binary (wherever the prefix is).
std::string findAssets(const std::string& given, std::string& error) {
    if (!given.empty()) {
        if (isDir(given + "/images") && isDir(given + "/musics")) return given;
        error = "asset folder " + given + " has no images/ and musics/";
        return "";
    }
    const std::string installed = exeDir() + "/" SWEETLINK_DATA_FROM_BIN;
    for (const std::string& dir : {exeDir() + "/assets", installed})
        if (isDir(dir + "/images") && isDir(dir + "/musics")) return dir;
    error =
        "cannot find the game's images/ and musics/ in " + exeDir() + "/assets or " + installed + " (use --assets DIR)";
    return "";
}

// Draws the frame of this moment into an open file (the script runner gives
// it a temporary one and renames it into place).
bool saveShot(engine::sdl::Offscreen& offscreen, int fd) {
    offscreen.render(engine::director());
    return offscreen.savePng(fd);
}

int fail(const std::string& message, int status = 2) {
    // Script errors name their line themselves: "script:LINE: message".
    if (message.rfind("script:", 0) == 0)
        std::fprintf(stderr, "%s\n", message.c_str());
    else
        std::fprintf(stderr, "sweetlink: %s\n", message.c_str());
    return status;
}

// Set by SIGHUP, SIGTERM or SIGINT in a headless run: the session ends as
// its script's end would, storing what is not stored yet.
volatile sig_atomic_t endRequested = 0;
void requestEnd(int) {
    endRequested = 1;
}
// Thrown between frames once an end is asked for; caught in runHeadless.
struct EndRequested {};

// Reads script lines from a file, or from standard input as they come. A
// line never grows without end (a script of /dev/zero), and a file that
// cannot be read is an error, not an empty script.
class ScriptSource {
public:
    static constexpr size_t kLongestLine = 1 << 20;

    explicit ScriptSource(const std::string& path) : path_(path), stdin_(path == "-") {
        fd_ = stdin_ ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~ScriptSource() {
        if (!stdin_ && fd_ >= 0) close(fd_);
    }
    ScriptSource(const ScriptSource&) = delete;
    ScriptSource& operator=(const ScriptSource&) = delete;

    bool ok() const { return fd_ >= 0; }
    bool interactive() const { return stdin_; }
    // The next line; false at the end, or when reading failed (error() says
    // how). A line holding a NUL byte ends at it: the runner refuses it.
    bool next(std::string& line) {
        for (;;) {
            size_t end = buffer_.find_first_of(std::string_view("\n\0", 2), start_);
            if (end != std::string::npos) {
                line.assign(buffer_, start_, end - start_ + (buffer_[end] == '\0' ? 1 : 0));
                start_ = end + 1;
                return true;
            }
            if (buffer_.size() - start_ > kLongestLine) {
                error_ = "the line is longer than " + std::to_string(kLongestLine >> 20) + " MiB";
                return false;
            }
            if (atEnd_) {
                if (start_ >= buffer_.size()) return false;
                line.assign(buffer_, start_, std::string::npos);
                start_ = buffer_.size();
                return true;
            }
            buffer_.erase(0, start_);
            start_ = 0;
            char chunk[65536];
            ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n > 0) {
                buffer_.append(chunk, static_cast<size_t>(n));
            } else if (n == 0) {
                atEnd_ = true;
            } else if (errno == EINTR) {
                if (endRequested) return false;
            } else {
                error_ = "cannot read script " + (stdin_ ? std::string("from standard input") : path_) + ": " +
                         std::strerror(errno);
                return false;
            }
        }
    }
    // Why next() stopped early; empty at a plain end. lineError(): it is
    // about the line being read, to be told as a script error at its number.
    const std::string& error() const { return error_; }
    bool lineError() const { return error_.rfind("the line", 0) == 0; }

private:
    std::string path_;
    bool stdin_;
    int fd_ = -1;
    std::string buffer_;
    size_t start_ = 0;
    bool atEnd_ = false;
    std::string error_;
};

int runHeadless(const CommandLine& cl, const std::shared_ptr<engine::Settings>& settings) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    engine::HeadlessRuntime::Options o;
    o.window = cl.window.value_or(engine::Size{480, 800});
    o.pixelRatio = cl.pixelRatio;
    o.settings = settings;
    o.text = engine::sdl::ttfTextMeasure();
    o.clockStart = static_cast<double>(cl.time.value_or(0));
    engine::HeadlessRuntime rt(o);
    // Frame timings are kept only when asked for.
    std::unique_ptr<engine::sdl::FrameStats> stats;
    if (!cl.stats.empty()) stats = std::make_unique<engine::sdl::FrameStats>();

    std::unique_ptr<engine::sdl::Offscreen> offscreen;
    ScriptHost host;
    host.shot = [&](int fd) {
        if (!offscreen) offscreen = engine::sdl::Offscreen::forScreen(engine::director());
        return saveShot(*offscreen, fd);
    };
    host.background = [&] { rt.background(); };
    host.foreground = [&] { rt.foreground(); };
    std::function<void()> frame = [&] {
        if (endRequested) throw EndRequested{};
        rt.frame();
    };
    if (stats)
        frame = [&] {
            if (endRequested) throw EndRequested{};
            auto t0 = std::chrono::steady_clock::now();
            rt.frame();
            auto t1 = std::chrono::steady_clock::now();
            stats->addFrame(std::chrono::duration<double, std::milli>(t1 - t0).count(), 0);
        };

    GameApplication app;
    if (!rt.launch(app)) return fail("the game did not start", 1);

    ScriptSource source(cl.script);
    if (!source.ok()) return fail("cannot open script " + cl.script);
    Script script(host);
    std::string line, error;
    int number = 0;
    bool going = true;
    // Each command runs as soon as its line is read, from a file as from
    // standard input: a script's length costs no memory.
    // SIGHUP (the terminal went away), SIGTERM and SIGINT end the session as
    // its end would: what is not stored yet is stored before the game goes.
    struct sigaction end {};
    end.sa_handler = requestEnd;  // no SA_RESTART: a read of standard input returns at once
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) sigaction(sig, &end, nullptr);
    try {
        while (going && !endRequested && source.next(line)) {
            if (auto e = script.addLine(line, ++number)) return fail(*e);
            going = script.run(frame, false, error);
        }
    } catch (const EndRequested&) {
        return 0;
    }
    if (!error.empty()) return fail(error);
    if (!source.error().empty())
        return fail(source.lineError() ? "script:" + std::to_string(number + 1) + ": " + source.error()
                                       : source.error());
    if (stats && !stats->writeJson(cl.stats)) return fail("cannot write " + cl.stats, 1);
    return 0;
}

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Set when the game must leave without waiting for the standard input reader.
bool leaveAtOnce = false;

// One last try at storing what a busy or full disk refused; a run that ends
// with values unsaved says which and fails.
int settle(engine::SqliteSettings& store, int status) {
    auto keys = store.finish();
    if (keys.empty()) return status;
    std::string list;
    for (size_t i = 0; i < keys.size() && i < 8; ++i) list += (i ? ", " : "") + keys[i];
    if (keys.size() > 8) list += ", ...";
    std::fprintf(stderr, "sweetlink: %zu setting%s could not be saved in %s (%s) and are lost\n", keys.size(),
                 keys.size() == 1 ? "" : "s", store.path().c_str(), list.c_str());
    return status ? status : 1;
}

int runWindowed(const CommandLine& cl, const std::shared_ptr<engine::Settings>& settings) {
    // With nowhere to show a window SDL would open an invisible one and the
    // game would run unseen until killed.
    if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY") && !envSet("SDL_VIDEODRIVER"))
        return fail("no display found (DISPLAY and WAYLAND_DISPLAY are unset); --headless runs without one");
    // Sound opens after the first frame is on the screen.
    auto late = std::make_shared<engine::sdl::LateAudio>();
    engine::sdl::LateAudio* sound = late.get();
    // A script's dumps report the sounds played; a player's game keeps none.
    std::shared_ptr<engine::Audio> audio = late;
    if (!cl.script.empty()) audio = std::make_shared<engine::RecordingAudio>(late);
    engine::setServices({audio, settings, engine::sdl::ttfTextMeasure(),
                         static_cast<double>(cl.time.value_or(static_cast<long long>(std::time(nullptr))))});
    engine::sdl::DesktopOptions opts;
    opts.window = cl.window;
    opts.statsFile = cl.stats;
    opts.placeFile = engine::sdl::defaultWindowPlaceFile();
    opts.icon = engine::assetRoot() + "/" SWEETLINK_WINDOW_ICON;
    opts.appId = SWEETLINK_APP_ID;
    opts.afterFirstFrame = [sound] {
        sound->open();
        // SDL turns SIGTERM and SIGINT into a quit, which saves; the terminal
        // going away (SIGHUP) ends the game the same way.
        struct sigaction term {};
        if (sigaction(SIGTERM, nullptr, &term) == 0 && term.sa_handler != SIG_DFL && term.sa_handler != SIG_IGN)
            sigaction(SIGHUP, &term, nullptr);
    };

    // A script plays in real time: one step per frame of the window's loop.
    std::unique_ptr<Script> script;
    std::unique_ptr<ScriptSource> source;
    // Lines read from standard input by a thread of their own; shared, so that
    // the thread never outlives what it writes to. The thread waits while a
    // few hundred lines are unread, so a long script costs no memory here either.
    struct Inbox {
        std::mutex mutex;
        std::condition_variable room;
        std::deque<std::string> lines;
        bool done = false;
        std::string readError, lineError;  // why reading stopped early, if it did
    };
    constexpr size_t kInboxLines = 256;
    auto inbox = std::make_shared<Inbox>();
    std::string error;
    int number = 0;
    int status = 0;
    if (!cl.script.empty()) {
        source = std::make_unique<ScriptSource>(cl.script);
        if (!source->ok()) return fail("cannot open script " + cl.script);
        ScriptHost host;
        // The frame as the offscreen renderer draws it at this moment.
        host.shot = [](int fd) { return saveShot(*engine::sdl::Offscreen::forScreen(engine::director()), fd); };
        host.background = [] { engine::director().stopAnimation(); };
        host.foreground = [] { engine::director().startAnimation(); };
        script = std::make_unique<Script>(host);
        if (source->interactive()) {
            std::thread([inbox] {
                ScriptSource in("-");
                std::string line;
                while (in.next(line)) {
                    std::unique_lock<std::mutex> lock(inbox->mutex);
                    inbox->room.wait(lock, [&] { return inbox->lines.size() < kInboxLines; });
                    inbox->lines.push_back(std::move(line));
                }
                std::lock_guard<std::mutex> lock(inbox->mutex);
                (in.lineError() ? inbox->lineError : inbox->readError) = in.error();
                inbox->done = true;
            }).detach();
        }
        // The next line of the script at hand now: from the file (read as the
        // commands before it finish) or from what the reader thread got.
        auto nextLine = [&](std::string& line) {
            if (!source->interactive()) {
                if (inbox->done) return false;
                if (source->next(line)) return true;
                (source->lineError() ? inbox->lineError : inbox->readError) = source->error();
                inbox->done = true;
                return false;
            }
            std::lock_guard<std::mutex> lock(inbox->mutex);
            if (inbox->lines.empty()) return false;
            line = std::move(inbox->lines.front());
            inbox->lines.pop_front();
            inbox->room.notify_one();
            return true;
        };
        opts.onFrame = [&, nextLine] {
            std::string line;
            for (;;) {
                while (script->empty() && nextLine(line)) {
                    if (auto e = script->addLine(line, ++number)) {
                        error = *e;
                        status = 2;
                        return false;
                    }
                }
                if (script->empty()) {
                    // A script that cannot be read to its end fails, once what was read has run.
                    std::lock_guard<std::mutex> lock(inbox->mutex);
                    if (inbox->done && inbox->lines.empty() &&
                        (!inbox->readError.empty() || !inbox->lineError.empty())) {
                        error = inbox->lineError.empty()
                                    ? inbox->readError
                                    : "script:" + std::to_string(number + 1) + ": " + inbox->lineError;
                        status = 2;
                        return false;
                    }
                }
                if (!script->run([] {}, true, error)) {
                    if (!error.empty()) status = 2;
                    return false;
                }
                // A wait, tap or drag under way goes on next frame.
                if (script->busy()) return true;
                // Touches and dumps run at once: the lines at hand after them run in this frame too.
                std::lock_guard<std::mutex> lock(inbox->mutex);
                bool more = source->interactive() ? !inbox->lines.empty() : !inbox->done;
                if (!more) return !inbox->done;
            }
        };
    }
    GameApplication app;
    int rc = engine::sdl::runWindow(app, opts);
    if (!error.empty()) fail(error);
    rc = status ? status : rc;
    // The reader thread may still wait on standard input: leave at once.
    if (source && source->interactive()) leaveAtOnce = true;
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    // A file grown past the process's size limit fails the write, which the
    // settings report and keep, instead of ending the game with no word.
    signal(SIGXFSZ, SIG_IGN);
    std::string error;
    auto cl = parseCommandLine(argc, argv, error);
    if (!cl) return fail(error);
    if (cl->help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (cl->version) {
        std::printf("sweetlink %s\n", SWEETLINK_VERSION);
        return 0;
    }
    if (cl->headless && cl->script.empty()) return fail("--headless has nothing to do without --script FILE");
    std::string assets = findAssets(cl->assets, error);
    if (assets.empty()) return fail(error);
    engine::setAssetRoot(assets);
    engine::setLanguage(cl->lang.empty() ? engine::systemLanguage() : cl->lang);

    if (!cl->script.empty() && cl->script != "-") {
        struct stat st {};
        if (stat(cl->script.c_str(), &st) != 0) return fail("cannot open script " + cl->script);
        if (S_ISDIR(st.st_mode)) return fail("script " + cl->script + " is a folder, not a file");
    }

    std::string settingsPath = cl->settingsPath.empty() ? engine::defaultSettingsPath() : cl->settingsPath;
    std::shared_ptr<engine::SqliteSettings> store = engine::SqliteSettings::open(settingsPath);

    int status;
    try {
        status = cl->headless ? runHeadless(*cl, store) : runWindowed(*cl, store);
    } catch (const engine::AssetError& e) {
        status = fail(e.what(), 1);
    }
    // The sound device and the fonts let go before SDL and its libraries shut down.
    engine::setServices({nullptr, store, nullptr, 0});
    engine::sdl::shutDown();
    status = settle(*store, status);
    if (leaveAtOnce) {
        std::fflush(stdout);
        std::_Exit(status);
    }
    return status;
}
