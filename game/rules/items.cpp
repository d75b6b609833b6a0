#include "game/rules/items.h"

namespace items {

std::string withPrice(const std::string& words, int price) {
    static constexpr std::string_view kMark = "{price}";
    std::string out = words;
    for (size_t at = out.find(kMark); at != std::string::npos; at = out.find(kMark, at))
        out.replace(at, kMark.size(), std::to_string(price));
    return out;
}

std::string tutorialPageImage(int page) {
    return "images/games/DaoJuTiShi_" + std::to_string(page) + ".png";
}

}  // namespace items
