/*
 * Makes number labels from a single image; an int becomes decimal text first.
 */
#include "game/app/number_label.h"

std::unique_ptr<engine::NumberLabel> numberLabel(const std::string& text) {
    return engine::NumberLabel::create(text, "images/number.png", 26, 34, '.');
}

std::unique_ptr<engine::NumberLabel> numberLabel(int value) {
    return numberLabel(std::to_string(value));
}
