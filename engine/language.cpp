#include "engine/language.h"

#include <cctype>
#include <cstdlib>

namespace engine {

namespace {
std::string& current() {
    static std::string lang = "zh";
    return lang;
}
}  // namespace

std::string languageFromTag(const std::string& tag) {
    if (tag.size() >= 2 && std::tolower(static_cast<unsigned char>(tag[0])) == 'z' &&
        std::tolower(static_cast<unsigned char>(tag[1])) == 'h')
        return "zh";
    return "en";
}

std::string languageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* v : {lcAll, lcMessages, lang})
        if (v && *v) return languageFromTag(v);
    return "en";
}

std::string systemLanguage() {
    return languageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

void setLanguage(const std::string& tag) {
    current() = languageFromTag(tag);
}

const std::string& language() {
    return current();
}

}  // namespace engine
