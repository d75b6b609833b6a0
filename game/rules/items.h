// The one table of the items and the packs. The game's item bar, the item
// tutorial, the shop and its gift packs, the asset generator (the item
// buttons, the tutorial pages with their prices, the shop board with its
// pack contents) and the balance tool all read it, so a price or a pack
// painted into a picture is the one the game charges or gives.
//
// Words (names, hints, the tutorial's lines) are written here in Chinese,
// the game's own language: they are keys of the words table, which gives
// every language's form.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "game/rules/board_layout.h"

namespace items {

// What an item does when it is used.
enum class Effect {
    AddTime,     // at once on its button: more time on the clock
    ClearCandy,  // armed, then on a candy: that candy clears
    ClearKind,   // armed, then on a candy: every candy of its kind clears
    ClearCross,  // armed, then on a candy: its row and its column clear
};

struct Item {
    const char* key;         // its stock in the stored settings
    int price;               // crystals a use costs when the stock is empty
    const char* image;       // its button on the item bar
    board::Point at;         // where that button sits, in design points
    Effect effect;           // what it does (the rules' useItem)
    const char* name;        // words: its one name (tutorial, shop, notices)
    const char* hint;        // words: the hint while it is armed; null for an item used at once
    const char* howTo[2];    // words: the tutorial's two lines about it
    const char* armedField;  // the script dump's flag while it is armed; null for an item used at once
};

// In the order of the item bar; a button's tag is its index + 1. The hints
// are the game's own texts, kept as they were first written.
inline constexpr Item kItems[] = {
    {"ShiJian",
     40,
     "images/games/daoju_1.png",
     {80, 45},
     Effect::AddTime,
     "时间",
     nullptr,
     {"点击道具，立即延长", "本关的游戏时间"},
     nullptr},
    {"ZhaDan",
     20,
     "images/games/daoju_2.png",
     {180, 45},
     Effect::ClearCandy,
     "炸弹",
     "点击需要炸毁的糖果!!!",
     {"点击道具后，", "点击需要炸毁的糖果"},
     "bombArmed"},
    {"TongSe",
     60,
     "images/games/daoju_3.png",
     {280, 45},
     Effect::ClearKind,
     "同色",
     "点击糖果 消除全部相同类型糖果!!!",
     {"点击道具后点击糖果，", "消除全部相同类型糖果"},
     "sameColourArmed"},
    {"ShiZi",
     60,
     "images/games/daoju_4.png",
     {380, 45},
     Effect::ClearCross,
     "十字",
     "点击糖果 十字消除糖果!!!",
     {"点击道具后点击糖果，", "消除它所在的整行和整列"},
     "crossArmed"},
};
inline constexpr int kItemCount = static_cast<int>(std::size(kItems));
// No item: an index that is none of the table's.
inline constexpr int kNoItem = -1;

// The item stored under `key`, or kNoItem.
constexpr int itemIndex(std::string_view key) {
    for (int i = 0; i < kItemCount; ++i)
        if (key == kItems[i].key) return i;
    return kNoItem;
}

// Whether the item waits, armed, for a candy (or acts at once).
constexpr bool armedUse(const Item& item) {
    return item.effect != Effect::AddTime;
}

// The tutorial's line under every item: `{price}` stands for the item's price.
inline constexpr const char* kPriceWords = "道具用完后，每次消耗 {price} 水晶";
// Words with `{price}` replaced by the price.
std::string withPrice(const std::string& words, int price);
// The tutorial's last item page says what its gift gave: `{count}` of each item.
inline constexpr const char* kGiftWords = "新手礼物：每种道具各 {count} 个已放入道具栏！";
// Words with `{count}` replaced by the count.
std::string withCount(const std::string& words, int count);

// The crystals of the shop board and the packs.
inline constexpr const char* kCrystalsName = "水晶";

// ---- packs ----------------------------------------------------------------

// What a pack adds to the stored counts: crystals, then each item (in the
// order of kItems).
struct Pack {
    int crystals = 0;
    std::array<int, kItemCount> items{};
};

// The shop's five packs, by button tag 1 to 5 (the first is the big pack
// with items, the others crystals only).
inline constexpr Pack kShopPacks[] = {
    {200, {5, 10, 5, 3}}, {20, {}}, {45, {}}, {100, {}}, {150, {}},
};
inline constexpr int kShopPackCount = static_cast<int>(std::size(kShopPacks));
// The item bar's limited pack, and the big gift pack given once from level 2 on.
inline constexpr Pack kLimitedPack = {100, {2, 2, 2, 2}};
inline constexpr Pack kBigGiftPack = {200, {5, 10, 5, 3}};
// The item tutorial's gift: one of each item.
constexpr Pack tutorialGift() {
    Pack p;
    for (int& n : p.items) n = 1;
    return p;
}

// ---- the item tutorial -------------------------------------------------------

// Its pages after the first: two items each, in the order of the bar.
inline constexpr int kItemsPerTutorialPage = 2;
inline constexpr int kTutorialItemPages = (kItemCount + kItemsPerTutorialPage - 1) / kItemsPerTutorialPage;
// The picture of item page n (1 to kTutorialItemPages).
std::string tutorialPageImage(int page);

}  // namespace items
