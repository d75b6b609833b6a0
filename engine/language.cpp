/*
 * Maps language tags and locale settings to the codes in kLanguages by prefix, and holds the
 * current code in one string shared by the whole process. Setting goes through the same lookup, so
 * the stored value is a code from the table: its first entry at the start, its last when nothing
 * matches.
 */
#include "engine/language.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {
std::string& current() {
    static std::string lang = kLanguages[0].code;
    return lang;
}

bool startsWithAnyCase(const std::string& tag, const char* start) {
    const size_t n = std::strlen(start);
    // An empty prefix matches nothing, rather than every tag.
    if (n == 0 || tag.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(tag[i])) != std::tolower(static_cast<unsigned char>(start[i])))
            return false;
    return true;
}
}  // namespace

std::string languageFromTag(const std::string& tag) {
    // The first match wins, so a longer prefix must stand before a shorter one that it begins
    // with.
    for (const Language& l : kLanguages)
        if (startsWithAnyCase(tag, l.tagStart)) return l.code;
    return kLanguages[kLanguageCount - 1].code;
}

std::string languageCodes(const char* separator) {
    std::string out;
    for (const Language& l : kLanguages) {
        if (!out.empty()) out += separator;
        out += l.code;
    }
    return out;
}

std::string languageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    // The first non-empty value decides, even if it only leads to the fallback.
    for (const char* v : {lcAll, lcMessages, lang})
        if (v && *v) return languageFromTag(v);
    return kLanguages[kLanguageCount - 1].code;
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

int languageNow() {
    return languageIndex(current());
}

}  // namespace engine
