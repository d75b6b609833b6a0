// The stored keys of the game and the small helpers every screen uses to
// read and write them at the moment of use. Nothing is cached.
#pragma once

#include <cstdint>
#include <string>

// "guan%d": level n is open.  "guanA%d": stars of the latest win of level n.
std::string guanKey(int level);
std::string guanAKey(int level);

// Plays an effect once, only while the stored flag "music" (default true) is on.
void playEffect(const char* file);

// read (absent = 0), add, store.
void addStoredInt(const char* key, int32_t amount);
// read (absent = 0), subtract, clamp at 0, store; returns the stored value.
int32_t subtractStoredInt(const char* key, int32_t amount);
