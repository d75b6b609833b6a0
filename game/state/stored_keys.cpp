/*
 * Builds the per-level keys and reads or changes switches, counts and stars directly in the
 * settings, holding numbers in range on the way.
 */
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
    // Must follow the store, because followLoopSwitch reads the switch back from the settings.
    followLoopSwitch();
}

void followLoopSwitch() {
    if (soundSwitchOn(SoundSwitch::Loop)) {
        engine::audio().playMusic(kLoopMusic, true);
    } else {
        engine::audio().stopMusic();
    }
}

int32_t storedCount(const char* key) {
    // A stored -4 reads as 0, but the stored value itself stays as it is.
    return std::max(0, engine::settings().getInt(key, 0));
}

int32_t countIn(engine::SettingsChange& action, const char* key) {
    return std::max(0, action.getInt(key, 0));
}

void addCount(engine::SettingsChange& action, const char* key, int32_t amount) {
    action.add(key, amount, 0);
}

int32_t storedStars(int level) {
    // A level without a stored value has 0 stars, and a stored 7 reads as 3.
    return std::clamp(engine::settings().getInt(guanAKey(level), 0), 0, 3);
}
