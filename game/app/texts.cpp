// To add a language: its column here (and in assetgen's words table), and
// its code in engine::languageFromTag().
#include "game/app/texts.h"

#include <cstring>

#include "engine/language.h"

const std::vector<std::pair<const char*, const char*>>& gameTexts() {
    // English at the Chinese font size stays inside the window: the hints
    // are short.
    static const std::vector<std::pair<const char*, const char*>> table = {
        {"点击需要炸毁的糖果!!!", "Tap the candy to blow up!!!"},
        {"点击糖果 消除全部相同类型糖果!!!", "Tap a candy to clear its kind!!!"},
        {"点击糖果 十字消除糖果!!!", "Tap a candy to clear a cross!!!"},
        {"左右滑动更换关卡页!!!", "Swipe for more levels!!!"},
        // The notice of a pack received over the board, and its contents.
        {"获得礼包！", "Gift received!"},
        {"水晶", "Crystals"},
        {"时间", "Time"},
        {"炸弹", "Bomb"},
        {"同色", "Colour"},
        {"十字", "Cross"},
        // The item table's tutorial words (painted into the tutorial pages).
        {"点击道具，立即延长", "Tap it to add time"},
        {"本关的游戏时间", "to this level at once"},
        {"点击道具后，", "Tap the item,"},
        {"点击需要炸毁的糖果", "then the candy to blow up"},
        {"点击道具后点击糖果，", "Tap the item, then a candy:"},
        {"消除全部相同类型糖果", "clears all candies of its kind"},
        {"消除它所在的整行和整列", "clears its row and column"},
        {"道具用完后，每次消耗 {price} 水晶", "When none are left: {price} crystals a use"},
    };
    return table;
}

const char* say(const char* chinese) {
    if (engine::language() == "zh") return chinese;
    for (const auto& [zh, en] : gameTexts())
        if (std::strcmp(zh, chinese) == 0) return en;
    return chinese;
}
