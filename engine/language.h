// The language the game speaks: "zh" (Chinese, the game's own) or "en".
//
// A platform picks it once at start, before the first image loads: the
// desktop from --lang or the locale variables, a browser build from
// navigator.language, both through setLanguage(). It is never stored.
// Images follow it through assetPath() (see services.h); the game's own
// texts through the game's text table.
#pragma once

#include <string>

namespace engine {

// "zh" for any tag that starts with "zh" (zh, zh-CN, zh_TW.UTF-8, ZH-Hans),
// "en" for anything else, the empty tag, "C" and "POSIX" included.
std::string languageFromTag(const std::string& tag);

// The POSIX order: the first of LC_ALL, LC_MESSAGES, LANG that is set and
// not empty decides; none set means English. Null stands for unset.
std::string languageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

// languageFromLocale() over this process's environment.
std::string systemLanguage();

// Sets the language from a code or tag (normalised by languageFromTag).
// Chinese until a platform says otherwise.
void setLanguage(const std::string& tag);
const std::string& language();

}  // namespace engine
