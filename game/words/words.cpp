#include "game/words/words.h"

#include <map>
#include <string>

namespace words {

namespace {

// Columns: zh, en. The Chinese is the key, exactly as the code writes it.
// English stays short where a button or a caption leaves little room (the
// painters shrink a text that does not fit, never cut it).
const Row kTable[] = {
    // The hints over the board while an item is armed, and the map's swipe
    // hint: the game's own first texts, kept as they were first written.
    {"点击需要炸毁的糖果!!!", "Tap a candy to blow it up"},
    {"点击糖果 消除全部相同类型糖果!!!", "Tap a candy to clear its colour"},
    {"点击糖果 十字消除糖果!!!", "Tap a candy to clear its row and column"},
    {"左右滑动更换关卡页!!!", "Swipe for more levels"},
    // What a pack gave, over the board.
    {"获得礼包！", "Pack received!"},
    // Crystals and the items, one name each wherever they are shown.
    {"水晶", "Crystals"},
    {"时间", "Time"},
    {"炸弹", "Bomb"},
    {"同色", "Same Colour"},
    {"十字", "Cross"},

    // ---- words painted into the pictures ----
    // Title, map and buttons.
    {"开始游戏", "Play"},
    {"返回", "Back"},
    {"商城", "Shop"},
    {"领取", "Get"},
    {"选择关卡", "Select Level"},
    {"继续", "Continue"},
    {"结束", "Map"},
    {"开始", "Start"},
    {"再来一次", "Retry"},
    {"菜单", "Map"},
    {"下一关", "Next"},
    {"准备", "Ready"},
    {"开始！", "Go!"},
    // The game screen's goal panel and banner.
    {"关卡", "Level"},
    {"目标", "Goal"},
    {"得分", "Score"},
    {"达成目标！", "Goal reached!"},
    // The guide.
    {"游戏玩法", "How to Play"},
    {"1. 按住一颗糖果，拖过相邻的同色糖果", "1. Drag over neighbouring candies of one colour"},
    {"2. 横、竖、斜都能连，退回上一颗即可取消", "2. Diagonals count too; go back a candy to undo"},
    {"3. 松开手指，连住两颗以上就会消除得分", "3. Lift your finger to clear two or more"},
    {"4. 一次连得越多，得分越高", "4. The longer the link, the more points"},
    {"5. 时间结束时达到目标分数即可过关", "5. Reach the goal before time runs out"},
    {"特殊糖果", "Special candies"},
    {"消除整行", "Row"},
    {"消除整列", "Column"},
    {"十字消除", "Cross"},
    {"消除同类", "Rainbow"},
    {"点击继续", "Tap to continue"},
    // The item pages of the tutorial (the item table's words).
    {"道具说明", "Items"},
    {"点击道具，立即延长", "Tap it to add time"},
    {"本关的游戏时间", "to the clock at once"},
    {"点击道具后，", "Tap it, then tap"},
    {"点击需要炸毁的糖果", "the candy to blow up"},
    {"点击道具后点击糖果，", "Tap it, then a candy:"},
    {"消除全部相同类型糖果", "clears all of its colour"},
    {"消除它所在的整行和整列", "clears its row and column"},
    {"道具用完后，每次消耗 {price} 水晶", "None left? Each use costs {price} crystals"},
    {"新手礼物：每种道具各 {count} 个已放入道具栏！", "A gift: {count} of each item is in your bar!"},
    {"点击开始游戏", "Tap to play"},
    // The shop.
    {"选一个礼包，立即到账！", "Tap a pack and it's yours!"},
    {"超值大礼包", "Mega Pack"},
    // Dialogs.
    {"暂停", "Paused"},
    {"音效", "Sound"},
    {"音乐", "Music"},
    {"目标分数", "Goal"},
    {"本关特殊糖果", "Specials in this level"},
    {"恭喜过关！", "Level cleared!"},
    {"本关成绩", "Your score"},
    {"闯关失败", "Level failed"},
    {"时间到了，再试一次吧！", "Time's up, try again!"},
};

// The game's name stays Chinese in every language: it is the brand.
const char* const kBrand[] = {"甜蜜连连", "甜", "蜜", "连"};

}  // namespace

std::span<const Row> table() {
    return kTable;
}

const char* inLanguage(std::string_view text, int lang) {
    if (lang < 0 || lang >= engine::kLanguageCount) return nullptr;
    static const std::map<std::string, const Row*, std::less<>> byKey = [] {
        std::map<std::string, const Row*, std::less<>> m;
        for (const Row& row : kTable) m.emplace(row[0], &row);
        return m;
    }();
    auto it = byKey.find(text);
    if (it == byKey.end()) return nullptr;
    return (*it->second)[static_cast<size_t>(lang)];
}

bool isBrand(std::string_view text) {
    for (const char* b : kBrand)
        if (text == b) return true;
    return false;
}

}  // namespace words
