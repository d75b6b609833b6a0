// Sweet Link in a browser: the game on the page's canvas, and the script
// runner reachable from the page (window.sweetlink.run and .dump) so that
// browser tests read the game's state instead of guessing from pixels.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "engine/language.h"
#include "engine/platform/web/browser.h"
#include "engine/services.h"
#include "game/app/game_application.h"
#include "game/app/script.h"
#include "game/app/script_commands.h"
#include "game/board/games.h"
#include "game/rules/board_layout.h"
#include "game/screens/level.h"
#include "game/state/stored_keys.h"

// clang-format off
// The browser's language, or ?lang= on the page's address.
EM_JS(char*, sl_js_language, (), {
    const asked = new URLSearchParams(location.search).get("lang");
    const tag = asked || navigator.language || "";
    const n = lengthBytesUTF8(tag) + 1;
    const p = _malloc(n);
    stringToUTF8(tag, p, n);
    return p;
});
EM_JS(void, sl_js_script_settled, (const char* error), {
    Module.web.scriptSettled(error ? UTF8ToString(error) : null);
});
// clang-format on

namespace {

std::unique_ptr<Script> script;
int lineNumber = 0;

ScriptHost host() {
    ScriptHost h;
    h.background = [] { engine::web::enterBackground(); };
    h.foreground = [] { engine::web::enterForeground(); };
    return h;
}

// One turn of the script, before the frame's step.
void scriptTurn() {
    std::string error;
    bool going = script->run([] {}, true, error);
    if (!going || !error.empty()) {
        script = std::make_unique<Script>(host());
        lineNumber = 0;
        sl_js_script_settled(error.empty() ? nullptr : error.c_str());
    } else if (script->empty()) {
        sl_js_script_settled(nullptr);
    }
}

char* copyOut(const std::string& s) {
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

}  // namespace

extern "C" {

// Queues the lines of a script; an error (returned, to be freed) queues
// nothing. The page hears when the queue has run through.
EMSCRIPTEN_KEEPALIVE char* sl_run(const char* text) {
    std::string all = text ? text : "";
    if (!all.empty() && all.back() != '\n') all += '\n';
    // Checked whole first, so that a page's mistake fails at once rather
    // than halfway through the commands before it.
    std::istringstream in(all);
    Script checked(host());
    std::string line;
    int number = lineNumber;
    while (std::getline(in, line))
        if (auto e = checked.addLine(line, ++number)) return copyOut(*e);
    lineNumber = number;
    // From the page's first script on, the sounds are kept for its dumps.
    engine::recordSounds();
    script->feed(all);
    if (script->empty())
        sl_js_script_settled(nullptr);
    else
        engine::web::requestFrame();
    return nullptr;
}

// Runs a script at once in virtual time, as a headless run does: each wait
// steps its frames of 1/60 s without waiting for the display, then one frame
// is drawn. For tests and benchmarks that need game time faster than real
// time (a level's clock running out). Returns an error, to be freed.
EMSCRIPTEN_KEEPALIVE char* sl_run_now(const char* text) {
    std::string all = text ? text : "";
    if (!all.empty() && all.back() != '\n') all += '\n';
    std::istringstream in(all);
    Script now(host());
    std::string line;
    int number = 0;
    while (std::getline(in, line))
        if (auto e = now.addLine(line, ++number)) return copyOut(*e);
    std::string error;
    engine::recordSounds();
    now.run([] { engine::director().step(1.0 / 60); }, false, error);
    // The steps ran without drawing: the next frame shows where they ended.
    engine::web::redraw();
    return error.empty() ? nullptr : copyOut(error);
}

// The web benchmark's set-ups. Screen 1: the level map, standing still;
// screen 2: level 1's board, its clock started, nothing in the way.
EMSCRIPTEN_KEEPALIVE void sl_bench_screen(int which) {
    engine::settings().setInt(stored::kItemTutorialDone, 1);
    engine::settings().setInt(stored::kBigPackGiven, 1);
    if (which == 1) engine::director().replaceSceneNow(Level::scene());
    if (which == 2) startLevelNow(1, 0);
    engine::web::requestFrame();
}

// The busiest frame: every candy of the board one kind, a cross special in
// the middle, and one link through all 49 cells, which fires both beams and
// clears the whole board.
EMSCRIPTEN_KEEPALIVE int sl_bench_busiest() {
    auto* scene = engine::director().runningScene();
    auto* g = scene && !scene->children().empty() ? dynamic_cast<Games*>(scene->children().front()) : nullptr;
    if (!g || g->run().busy) return 0;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) g->layCandy(c, r, 0, 0);
    g->layCandy(3, 3, 0, 301);
    engine::Size view = engine::director().windowSize();
    auto at = [&](int c, int r) {
        board::Point p = board::cellCentre(c, r);
        return engine::Vec2{p.x * view.width / 480, p.y * view.height / 800};
    };
    engine::director().touch(engine::TouchPhase::Began, at(0, 0));
    for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 7; ++k) engine::director().touch(engine::TouchPhase::Moved, at(r % 2 ? 6 - k : k, r));
    engine::director().touch(engine::TouchPhase::Ended, at(6, 6));
    engine::web::requestFrame();
    return 1;
}

EMSCRIPTEN_KEEPALIVE char* sl_dump() {
    return copyOut(makeDump());
}

}  // extern "C"

int main() {
    engine::setAssetRoot("assets");
    char* tag = sl_js_language();
    engine::setLanguage(tag);
    std::free(tag);
    script = std::make_unique<Script>(host());
    static GameApplication app;
    engine::web::BrowserOptions options;
    options.wantsFrames = [] { return script && !script->empty(); };
    options.onFrame = scriptTurn;
    if (!engine::web::startBrowser(app, options)) {
        std::fprintf(stderr, "sweetlink: the game did not start\n");
        return 1;
    }
    return 0;
}
