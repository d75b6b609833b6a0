#include "words.h"

#include <stdexcept>

#include "engine/language.h"
#include "game/words/words.h"

namespace art {

namespace {

thread_local Lang g_lang = kOwnLanguage;  // per thread: the generator paints on several
thread_local int g_translated = 0;

bool hasChinese(const std::string& s) {
    // Any UTF-8 sequence of three bytes or more: CJK ideographs and
    // punctuation, and nothing ASCII or Latin.
    for (unsigned char c : s)
        if (c >= 0xE0) return true;
    return false;
}

}  // namespace

std::vector<Lang> languages() {
    std::vector<Lang> all;
    for (Lang l = 0; l < engine::kLanguageCount; ++l) all.push_back(l);
    return all;
}

const char* languageCode(Lang lang) {
    return engine::kLanguages[lang].code;
}

void setLanguage(Lang lang) {
    g_lang = lang;
}

Lang language() {
    return g_lang;
}

std::string say(const std::string& chinese) {
    if (g_lang == kOwnLanguage || !hasChinese(chinese) || words::isBrand(chinese)) return chinese;
    const char* said = words::inLanguage(chinese, g_lang);
    if (!said)
        throw std::runtime_error(std::string("no ") + languageCode(g_lang) + " form of \"" + chinese +
                                 "\" (add it to the words table, game/words/words.cpp)");
    ++g_translated;
    return said;
}

int translatedCount() {
    return g_translated;
}

}  // namespace art
