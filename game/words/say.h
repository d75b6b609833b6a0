// The game's own texts in the language it speaks (engine::setLanguage). The
// code writes each text in Chinese, the game's own language; the words table
// (words.h) gives its form in every other. The pictures carry their words
// already painted in each language (the asset generator reads the same table).
#pragma once

// `text` in the language the game speaks now; a text the table does not
// know is returned as it stands.
const char* say(const char* text);
