/*
 * Looks a text up in the language set now, falling back to the text itself.
 */
#include "game/words/say.h"

#include "engine/language.h"
#include "game/words/words.h"

const char* say(const char* text) {
    const char* said = words::inLanguage(text, engine::languageNow());
    return said ? said : text;
}
