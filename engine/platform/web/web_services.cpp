// Stored settings in localStorage, sound through WebAudio and text measured
// with the browser's fonts; the page's half (platform.js) does the work.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "engine/platform/web/browser.h"

// clang-format off
EM_JS(int, sl_js_setting_read, (const char* key, int* type, int* value), {
    const v = Module.web.settings.read(UTF8ToString(key));
    if (!v) return 0;
    HEAP32[type >> 2] = v.type === "bool" ? 0 : 1;
    HEAP32[value >> 2] = v.value;
    return 1;
});
EM_JS(void, sl_js_setting_write, (const char* key, int type, int value), {
    Module.web.settings.write(UTF8ToString(key), type === 0 ? "bool" : "int", value);
});
// Every key as "key\ttype\tvalue\n" lines, in memory the caller frees.
EM_JS(char*, sl_js_setting_all, (), {
    const text = Module.web.settings.all().map(e => e.key + "\t" + (e.type === "bool" ? 0 : 1) + "\t" + e.value + "\n").join("");
    const n = lengthBytesUTF8(text) + 1;
    const p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});
EM_JS(void, sl_js_play_effect, (const char* url), { Module.web.audio.effect(UTF8ToString(url)); });
EM_JS(void, sl_js_play_music, (const char* url, int loop), { Module.web.audio.music(UTF8ToString(url), !!loop); });
EM_JS(void, sl_js_stop_music, (), { Module.web.audio.stopMusic(); });
EM_JS(void, sl_js_measure_text, (const char* text, const char* font, float size, float* width, float* height), {
    const s = Module.web.measureText(UTF8ToString(text), UTF8ToString(font), size);
    HEAPF32[width >> 2] = s[0];
    HEAPF32[height >> 2] = s[1];
});
// clang-format on

namespace engine::web {

namespace {

class LocalStorageSettings : public Settings {
public:
    std::optional<SettingValue> read(const std::string& key) override {
        int type = 0, value = 0;
        if (!sl_js_setting_read(key.c_str(), &type, &value)) return std::nullopt;
        return SettingValue{type == 0 ? SettingValue::Bool : SettingValue::Int, value};
    }
    void write(const std::string& key, SettingValue value) override {
        sl_js_setting_write(key.c_str(), value.type == SettingValue::Bool ? 0 : 1,
                            value.type == SettingValue::Bool ? (value.value != 0) : value.value);
    }
    std::vector<std::pair<std::string, SettingValue>> all() override {
        char* text = sl_js_setting_all();
        std::vector<std::pair<std::string, SettingValue>> out;
        std::istringstream in(text ? text : "");
        std::free(text);
        std::string line;
        while (std::getline(in, line)) {
            size_t a = line.find('\t'), b = line.rfind('\t');
            if (a == std::string::npos || b == a) continue;
            SettingValue v{line.substr(a + 1, b - a - 1) == "0" ? SettingValue::Bool : SettingValue::Int,
                           static_cast<int32_t>(std::strtol(line.c_str() + b + 1, nullptr, 10))};
            out.emplace_back(line.substr(0, a), v);
        }
        std::sort(out.begin(), out.end(), [](auto& x, auto& y) { return x.first < y.first; });
        return out;
    }
};

class WebAudio : public Audio {
public:
    void playEffect(const std::string& file) override { sl_js_play_effect(assetPath(file).c_str()); }
    void playMusic(const std::string& file, bool loop) override {
        sl_js_play_music(assetPath(file).c_str(), loop ? 1 : 0);
    }
    void stopMusic() override { sl_js_stop_music(); }
};

class CanvasTextMeasure : public TextMeasure {
public:
    Size measure(const std::string& utf8, const std::string& font, float size) override {
        float w = 0, h = 0;
        sl_js_measure_text(utf8.c_str(), font.c_str(), size, &w, &h);
        return {w, h};
    }
};

}  // namespace

std::shared_ptr<Settings> localStorageSettings() {
    return std::make_shared<LocalStorageSettings>();
}

std::unique_ptr<Audio> webAudio() {
    return std::make_unique<WebAudio>();
}

std::shared_ptr<TextMeasure> canvasTextMeasure() {
    return std::make_shared<CanvasTextMeasure>();
}

}  // namespace engine::web
