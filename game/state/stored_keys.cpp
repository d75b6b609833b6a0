#include "game/state/stored_keys.h"

#include <algorithm>
#include <climits>

#include "engine/services.h"

std::string guanKey(int level) {
    return stored::kLevelOpenPrefix + std::to_string(level);
}
std::string guanAKey(int level) {
    return stored::kLevelStarsPrefix + std::to_string(level);
}

void playEffect(const char* file) {
    if (soundSwitchOn(SoundSwitch::Effects)) engine::audio().playEffect(file);
}

bool soundSwitchOn(SoundSwitch which) {
    return engine::settings().getBool(which == SoundSwitch::Effects ? stored::kEffects : stored::kLoop, true);
}

void setSoundSwitch(SoundSwitch which, bool on) {
    if (which == SoundSwitch::Effects) {
        engine::settings().setBool(stored::kEffects, on);
        return;
    }
    engine::settings().setBool(stored::kLoop, on);
    followLoopSwitch();
}

void followLoopSwitch() {
    if (soundSwitchOn(SoundSwitch::Loop)) {
        engine::audio().playMusic(kLoopMusic, true);
    } else {
        engine::audio().stopMusic();
    }
}

void addStoredInt(const char* key, int32_t amount) {
    auto& s = engine::settings();
    int64_t v = static_cast<int64_t>(s.getInt(key, 0)) + amount;
    s.setInt(key, static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
}

int32_t subtractStoredInt(const char* key, int32_t amount) {
    auto& s = engine::settings();
    int64_t v = std::max<int64_t>(0, static_cast<int64_t>(s.getInt(key, 0)) - amount);
    s.setInt(key, static_cast<int32_t>(v));
    return static_cast<int32_t>(v);
}
