// The table of the pictures' words. To add a language: a value in Lang, its
// code in languageCode(), a column here with every text, and the game's own
// table (game/app/texts.cpp) for the texts the game writes.
#include "words.h"

#include <map>
#include <stdexcept>

namespace art {

namespace {

struct Words {
    const char* zh;
    const char* en;
};

// Keyed by the Chinese text exactly as the painters write it. English texts
// are shorter than a word-for-word rendering where a button or a caption
// leaves little room.
const Words kWords[] = {
    // Title, map and buttons.
    {"开始游戏", "Play"},
    {"返回", "Back"},
    {"商城", "Shop"},
    {"领取", "Claim"},
    {"选择关卡", "Select Level"},
    {"继续", "Continue"},
    {"结束", "Quit"},
    {"开始", "Start"},
    {"再来一次", "Retry"},
    {"菜单", "Menu"},
    {"下一关", "Next"},
    {"准备", "Ready"},
    {"开始!", "Go!"},
    // The game screen's goal panel.
    {"关卡", "Level"},
    {"目标", "Goal"},
    {"得分", "Score"},
    {"达成目标!", "Goal reached!"},
    // The guide.
    {"游戏玩法", "How to Play"},
    {"1. 按住一颗糖果, 拖过相邻的同色糖果", "1. Hold a candy, drag over neighbours alike"},
    {"2. 横、竖、斜都能连, 退回上一颗即可取消", "2. Link across, up or slanted; step back to undo"},
    {"3. 松开手指, 连住两颗以上就会消除得分", "3. Lift your finger: two or more linked clear"},
    {"4. 一次连得越多, 得分越高", "4. The longer the link, the more points"},
    {"5. 时间结束时达到目标分数即可过关", "5. Reach the goal before time runs out"},
    {"特殊糖果", "Special candies"},
    {"消除整行", "Row"},
    {"消除整列", "Column"},
    {"十字消除", "Cross"},
    {"消除同类", "Same kind"},
    {"点击继续", "Tap to continue"},
    // The item pages of the tutorial.
    {"道具说明", "Items"},
    {"时间", "Time"},
    {"炸弹", "Bomb"},
    {"同色", "Same Colour"},
    {"十字", "Cross"},
    {"点击道具, 立即延长", "Tap it to add time"},
    {"本关的游戏时间", "to this level at once"},
    {"点击道具后,", "Tap the item,"},
    {"点击需要炸毁的糖果", "then the candy to blow up"},
    {"点击道具后点击糖果,", "Tap the item, then a candy:"},
    {"消除全部相同类型糖果", "clears all candies of its kind"},
    {"消除它所在的整行和整列", "clears its row and column"},
    {"道具用完后, 每次消耗 20 水晶", "When none are left: 20 crystals a use"},
    {"道具用完后, 每次消耗 40 水晶", "When none are left: 40 crystals a use"},
    {"道具用完后, 每次消耗 60 水晶", "When none are left: 60 crystals a use"},
    {"新手礼物: 每种道具各 1 个已放入道具栏!", "Starter gift: one of each item is in your bar!"},
    {"点击开始游戏", "Tap to play"},
    // The shop.
    {"选一个礼包, 立即到账!", "Pick a pack, it is yours at once!"},
    {"超值大礼包", "Mega Pack"},
    {"水晶 ×20", "Crystals ×20"},
    {"水晶 ×45", "Crystals ×45"},
    {"水晶 ×100", "Crystals ×100"},
    {"水晶 ×150", "Crystals ×150"},
    {"水晶 ×200   时间 ×5", "Crystals ×200   Time ×5"},
    {"炸弹 ×10  同色 ×5  十字 ×3", "Bomb ×10  Colour ×5  Cross ×3"},
    // Dialogs.
    {"暂停", "Paused"},
    {"音效", "Sound"},
    {"音乐", "Music"},
    {"目标分数", "Goal"},
    {"本关特殊糖果", "Special candies this level"},
    {"恭喜过关!", "Level cleared!"},
    {"本关成绩", "Your score"},
    {"闯关失败", "Level failed"},
    {"时间到了, 再试一次吧!", "Time is up, try again!"},
};

// The game's name stays Chinese in every language: it is the brand.
const char* const kBrand[] = {"甜蜜连连", "甜", "蜜", "连"};

thread_local Lang g_lang = Lang::Zh;  // per thread: the generator paints on several
thread_local int g_translated = 0;

bool hasChinese(const std::string& s) {
    // Any UTF-8 sequence of three bytes or more: CJK ideographs and
    // punctuation, and nothing ASCII or Latin.
    for (unsigned char c : s)
        if (c >= 0xE0) return true;
    return false;
}

}  // namespace

const std::vector<Lang>& languages() {
    static const std::vector<Lang> all = {Lang::Zh, Lang::En};
    return all;
}

const char* languageCode(Lang lang) {
    return lang == Lang::Zh ? "zh" : "en";
}

void setLanguage(Lang lang) {
    g_lang = lang;
}

Lang language() {
    return g_lang;
}

std::string say(const std::string& chinese) {
    if (g_lang == Lang::Zh || !hasChinese(chinese)) return chinese;
    for (const char* b : kBrand)
        if (chinese == b) return chinese;
    static const std::map<std::string, std::string> english = [] {
        std::map<std::string, std::string> m;
        for (const Words& w : kWords) m.emplace(w.zh, w.en);
        return m;
    }();
    auto it = english.find(chinese);
    if (it == english.end())
        throw std::runtime_error("no English for \"" + chinese +
                                 "\" (add it to the table in tools/assetgen/words.cpp)");
    ++g_translated;
    return it->second;
}

int translatedCount() {
    return g_translated;
}

}  // namespace art
