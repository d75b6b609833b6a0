// Every word the game shows, in every language it speaks: one table with a
// column per language code (engine/languages.txt, the game's own language
// first). The game's code and the asset generator's painters write each
// text in the game's own language (Chinese), which is the row's key; the
// game's say() and the painters' say() give it in the language they speak.
//
// To add a language: its line in engine/languages.txt, its column here in
// every row, and nothing else; the tests name every row that lacks it.
// Plain C++: the game and the asset generator both link it.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "engine/language.h"

namespace words {

// One text in every language, in the order of engine::kLanguages.
using Row = std::array<const char*, engine::kLanguageCount>;

// Every row of the table.
std::span<const Row> table();

// `text` (in the game's own language) in language `lang` (an index into
// engine::kLanguages): the text itself for the game's own language, null
// when the table has no such row or the row no such column.
const char* inLanguage(std::string_view text, int lang);

// Texts every language keeps as they are: the game's name and its letters
// on the title.
bool isBrand(std::string_view text);

}  // namespace words
