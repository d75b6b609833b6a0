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
#include "game/app/game_application.h"
#include "game/app/script.h"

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
    script->feed(all);
    if (script->empty())
        sl_js_script_settled(nullptr);
    else
        engine::web::requestFrame();
    return nullptr;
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
