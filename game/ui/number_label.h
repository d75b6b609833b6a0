// Every number the game shows (score, goal, level, counts, gains) is drawn
// from the one digit strip images/number.png: glyphs of 26 x 34 pixels,
// starting at '.'; ':' is the strip's plus sign.
#pragma once

#include <memory>
#include <string>

#include "engine/label.h"

// One glyph cell of the strip, in pixels.
constexpr int kDigitWidth = 26;
constexpr int kDigitHeight = 34;

std::unique_ptr<engine::NumberLabel> numberLabel(const std::string& text);
std::unique_ptr<engine::NumberLabel> numberLabel(int value);
