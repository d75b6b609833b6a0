// The stored keys of the game and the small helpers every screen uses to
// read and write them at the moment of use. Nothing is cached.
#pragma once

#include <cstdint>
#include <string>

#include "engine/settings.h"

// The keys under which the game stores its state. Stored files rely on
// these strings: they never change.
namespace stored {
constexpr const char* kEffects = "music";  // bool, default on: sound effects play
constexpr const char* kLoop = "listen";    // bool, default on: the background loop plays
constexpr const char* kCrystals = "RMB";   // int: crystals to pay items with
// Each item's stock (an int) is stored under its key in the item table
// (items::kItems in game/rules/items.h).
constexpr const char* kItemTutorialDone = "DaoJuActivity";  // int 1 once the item tutorial gave its gift
constexpr const char* kBigPackGiven = "BigActivity";        // int 1 once the big gift pack was offered
constexpr const char* kLevelNow = "guanNow";                // int, default 1: the highest open level
constexpr const char* kLevelOpenPrefix = "guan";            // + n, bool: level n is open
constexpr const char* kLevelStarsPrefix = "guanA";          // + n, int: stars of the latest win of level n
}  // namespace stored

// "guan%d": level n is open.  "guanA%d": stars of the latest win of level n.
std::string guanKey(int level);
std::string guanAKey(int level);

// The background loop of the title and the board screens.
constexpr const char* kLoopMusic = "musics/lisent.mp3";

// Plays an effect once, only while the stored flag "music" (default true) is on.
void playEffect(const char* file);

// The two sound switches of the title and the pause panel.
enum class SoundSwitch { Effects, Loop };
bool soundSwitchOn(SoundSwitch which);
// Stores the switch; the loop starts or stops at once.
void setSoundSwitch(SoundSwitch which, bool on);
// The background loop plays or stops as its stored switch says.
void followLoopSwitch();

// Crystals and item counts are never below 0 for the game, whatever the file
// holds: a count is read as at least 0, and a change of it keeps it there.
int32_t storedCount(const char* key);
int32_t countIn(engine::SettingsChange& action, const char* key);
// Adds to a count inside the store (negative to spend), kept at 0 or more.
void addCount(engine::SettingsChange& action, const char* key, int32_t amount);
// Stars of the latest win of level n, 0 to 3.
int32_t storedStars(int level);
