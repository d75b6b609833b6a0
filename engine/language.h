// The language the game speaks: one of the codes of engine/languages.txt
// ("zh", Chinese, the game's own; "en").
//
// A platform picks it once at start, before the first image loads: the
// desktop from --lang or the locale variables, a browser build from
// navigator.language, both through setLanguage(). It is never stored.
// Images follow it through assetPath() (see services.h); the game's own
// texts through the words table (game/words).
#pragma once

#include <iterator>
#include <string>
#include <string_view>

namespace engine {

struct Language {
    const char* code;      // "zh"
    const char* tagStart;  // the start of the tags that choose it; empty: every other tag
};
// Every language the game speaks, its own first, from engine/languages.txt.
inline constexpr Language kLanguages[] = {
#include "engine/languages.inc"
};
inline constexpr int kLanguageCount = static_cast<int>(std::size(kLanguages));

// A language's place in kLanguages, or -1.
constexpr int languageIndex(std::string_view code) {
    for (int i = 0; i < kLanguageCount; ++i)
        if (code == kLanguages[i].code) return i;
    return -1;
}

// The language a tag chooses: the first whose start begins the tag, in any
// case (zh, zh-CN, zh_TW.UTF-8, ZH-Hans are "zh"); any other tag, the empty
// tag, "C" and "POSIX" included, the last language's ("en").
std::string languageFromTag(const std::string& tag);
// The codes, "zh|en", for messages.
std::string languageCodes(const char* separator = "|");

// The POSIX order: the first of LC_ALL, LC_MESSAGES, LANG that is set and
// not empty decides; none set means the last language. Null stands for unset.
std::string languageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

// languageFromLocale() over this process's environment.
std::string systemLanguage();

// Sets the language from a code or tag (normalised by languageFromTag).
// The game's own until a platform says otherwise.
void setLanguage(const std::string& tag);
const std::string& language();
// The place of language() in kLanguages.
int languageNow();

}  // namespace engine
