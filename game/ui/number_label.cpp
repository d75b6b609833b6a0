/*
 * Makes number labels from one digit strip, turning whole numbers into text first.
 */
#include "game/ui/number_label.h"

std::unique_ptr<engine::NumberLabel> numberLabel(const std::string& text) {
    return engine::NumberLabel::create(text, "images/number.png", kDigitWidth, kDigitHeight, '.');
}

std::unique_ptr<engine::NumberLabel> numberLabel(int value) {
    return numberLabel(std::to_string(value));
}
