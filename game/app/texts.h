// The texts the game writes itself (the item hints, the map's swipe hint),
// in the language it speaks. The pictures carry their own words (assetgen's
// words table). The code writes each text in Chinese, the game's own
// language; say() gives the form of the language set with
// engine::setLanguage(), the Chinese one unchanged.
#pragma once

#include <utility>
#include <vector>

// A Chinese text the table does not know is returned as it stands.
const char* say(const char* chinese);

// Every text of the table: (Chinese, English).
const std::vector<std::pair<const char*, const char*>>& gameTexts();
