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
// One action's values are staged, then stored together.
EM_JS(void, sl_js_setting_stage, (const char* key, int type, int value), {
    (Module.web.staged = Module.web.staged || []).push({key: UTF8ToString(key), type: type === 0 ? "bool" : "int", value});
});
// The staged list is swapped for a new array before writeAll runs, so the next action starts empty
// and no value is stored twice. With nothing staged, writeAll gets an empty array.
EM_JS(void, sl_js_setting_commit, (), {
    const entries = Module.web.staged || [];
    Module.web.staged = [];
    Module.web.settings.writeAll(entries);
});
EM_JS(int, sl_js_setting_flush, (), { return Module.web.settings.flush() ? 1 : 0; });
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
// Returns two floats through pointers into the wasm heap. HEAPF32 is indexed by 4-byte elements,
// so a byte address is shifted right by 2: address 4096 is element 1024. Both pointers must be
// valid and 4-byte aligned.
EM_JS(void, sl_js_measure_text, (const char* text, const char* font, float size, float* width, float* height), {
    const s = Module.web.measureText(UTF8ToString(text), UTF8ToString(font), size);
    HEAPF32[width >> 2] = s[0];
    HEAPF32[height >> 2] = s[1];
});
// clang-format on

namespace engine::web {

namespace {

// Keeps no values of its own: each read asks the page again, and the staged list lives on the
// page's side too, so several instances would see the same store.
class LocalStorageSettings : public Settings {
public:
    // The page writes type and value only when it finds the key; otherwise a default SettingRead
    // is returned. On this bridge type 0 means bool and 1 means int, and the staging and listing
    // code must keep to the same codes.
    SettingRead lookup(const std::string& key) override {
        int type = 0, value = 0;
        if (!sl_js_setting_read(key.c_str(), &type, &value)) return {};
        return {SettingValue{type == 0 ? SettingValue::Bool : SettingValue::Int, value}};
    }
    // The action's new values, each from the value before it (the store's,
    // or an earlier change of this action), go to the page in one piece.
    void apply(const std::vector<SettingOp>& ops) override {
        // Holds one entry per key, in the order the keys are first touched. Two ops on the same
        // key therefore build on each other and end as one staged value.
        std::vector<std::pair<std::string, SettingValue>> values;
        for (const auto& op : ops) {
            auto it = std::find_if(values.begin(), values.end(), [&](auto& v) { return v.first == op.key; });
            // An earlier result of this same action takes precedence. Nothing is staged until the
            // loop is over, so lookup can only supply the value from before the action, and it is
            // asked just once per key.
            std::optional<SettingValue> old = it != values.end() ? std::optional(it->second) : lookup(op.key).value;
            SettingValue now = applySettingOp(old, op);
            if (it != values.end())
                it->second = now;
            else
                values.emplace_back(op.key, now);
        }
        // Bools are normalised on the way out: a Bool holding 5 is staged as 1, while an Int goes
        // through unchanged.
        for (auto& [key, v] : values)
            sl_js_setting_stage(key.c_str(), v.type == SettingValue::Bool ? 0 : 1,
                                v.type == SettingValue::Bool ? (v.value != 0) : v.value);
        // Runs even when ops is empty; without it the staged values would wait on the page and be
        // stored with a later action.
        sl_js_setting_commit();
    }
    bool flush() override { return sl_js_setting_flush() != 0; }
    std::vector<std::pair<std::string, SettingValue>> all() override {
        char* text = sl_js_setting_all();
        std::vector<std::pair<std::string, SettingValue>> out;
        // The stream copies the text, so the page's buffer can be freed straight away. A null
        // pointer reads as no settings, and free accepts it.
        std::istringstream in(text ? text : "");
        std::free(text);
        std::string line;
        while (std::getline(in, line)) {
            // The first and last tabs delimit the type. For "hp\t1\t20", a is 2 and b is 4, so the
            // type is "1" and the number is parsed from index 5, giving an Int of 20. A line with
            // no tab or just one is skipped.
            size_t a = line.find('\t'), b = line.rfind('\t');
            if (a == std::string::npos || b == a) continue;
            SettingValue v{line.substr(a + 1, b - a - 1) == "0" ? SettingValue::Bool : SettingValue::Int,
                           static_cast<int32_t>(std::strtol(line.c_str() + b + 1, nullptr, 10))};
            out.emplace_back(line.substr(0, a), v);
        }
        // Sorting by key makes the result independent of the order in which the page lists its
        // entries.
        std::sort(out.begin(), out.end(), [](auto& x, auto& y) { return x.first < y.first; });
        return out;
    }
};

class WebAudio : public Audio {
public:
    // The path is resolved on each call, so a change of language affects the next sound played.
    // The temporary string lives until the call returns, and the JavaScript side has made its own
    // copy by then.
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
