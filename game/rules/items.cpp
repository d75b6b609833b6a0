/*
 * Puts numbers into the placeholders of item texts and builds the file names of the tutorial
 * pictures.
 */
#include "game/rules/items.h"

namespace items {

namespace {
std::string fillIn(const std::string& words, std::string_view mark, int n) {
    std::string out = words;
    // The search resumes at the inserted number; its digits cannot match a mark that begins with a
    // brace, so the loop ends.
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at))
        out.replace(at, mark.size(), std::to_string(n));
    return out;
}
}  // namespace

std::string withPrice(const std::string& words, int price) {
    return fillIn(words, "{price}", price);
}

std::string withCount(const std::string& words, int count) {
    return fillIn(words, "{count}", count);
}

std::string tutorialPageImage(int page) {
    return "images/games/DaoJuTiShi_" + std::to_string(page) + ".png";
}

}  // namespace items
