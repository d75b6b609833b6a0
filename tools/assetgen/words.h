// The words written into the pictures, in every language the game speaks.
//
// Painters write their texts in Chinese, the game's own language; every text
// goes through say() on its way into a picture (drawText and friends do
// that), which gives it in the language being painted from the game's words
// table (game/words/words.cpp). The generator paints each picture once per
// language and keeps another language's picture only when its words differ:
// those go to lang/<code>/ beside the shared files (see docs/assets.md).
#pragma once

#include <string>
#include <vector>

namespace art {

// A language to paint in: its place in engine::kLanguages. The first is the
// game's own (Chinese), whose pictures are the shared ones.
using Lang = int;
constexpr Lang kOwnLanguage = 0;

// Every language painted, the shared one first.
std::vector<Lang> languages();
const char* languageCode(Lang lang);  // "zh", "en"

void setLanguage(Lang lang);
Lang language();

// The Chinese text in the language being painted. Texts without Chinese
// characters and the game's name stay as they are; a Chinese text with no
// form in the words table is an error, so no picture of another language is
// ever painted with Chinese words in it.
std::string say(const std::string& chinese);

// How many texts said so far came out different from their Chinese form:
// a picture painted with none has no words of another language.
int translatedCount();

}  // namespace art
