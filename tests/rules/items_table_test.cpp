// The table of items and packs on its own: what every screen, the asset
// generator and the balance tool read from it holds together.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/rules/items.h"

namespace {

TEST(ItemTable, EveryItemHasItsKeyPriceButtonAndWords) {
    std::set<std::string> keys, images, fields;
    for (int i = 0; i < items::kItemCount; ++i) {
        const items::Item& item = items::kItems[i];
        // insert().second is false when the value is already in the set, so a duplicate fails at
        // the second item that carries it.
        EXPECT_TRUE(keys.insert(item.key).second) << item.key << ": one stock per item";
        EXPECT_TRUE(images.insert(item.image).second) << item.key;
        // Looking the key up must lead back to the same row, so key and index can stand for each
        // other.
        EXPECT_EQ(items::itemIndex(item.key), i);
        EXPECT_GT(item.price, 0) << item.key;
        EXPECT_TRUE(item.name && *item.name) << item.key;
        EXPECT_TRUE(item.howTo[0] && item.howTo[1]) << item.key;
        // An armed item says what to tap and shows in the dump; one used at once neither.
        EXPECT_EQ(item.hint != nullptr, items::armedUse(item)) << item.key;
        EXPECT_EQ(item.armedField != nullptr, items::armedUse(item)) << item.key;
        // Only a non-null field goes into the set: building a std::string from a null pointer is
        // undefined.
        if (item.armedField) {
            EXPECT_TRUE(fields.insert(item.armedField).second) << item.key;
        }
        // The buttons stand side by side on the bar, inside the screen.
        EXPECT_GT(item.at.x, 0) << item.key;
        EXPECT_LT(item.at.x, 480) << item.key;
        // The first item has no left neighbour; from the second on x must strictly grow, so table
        // order is also the order on the bar.
        if (i > 0) {
            EXPECT_GT(item.at.x, items::kItems[i - 1].at.x) << item.key;
        }
    }
    // A key that no row holds gives kNoItem, not some valid index.
    EXPECT_EQ(items::itemIndex("RMB"), items::kNoItem);
}

TEST(ItemTable, TheGameKeepsItsPricesAndStockKeys) {
    struct Case {
        const char* key;
        int price;
        items::Effect effect;
    };
    // Compared by position, so the order of the first four rows matters as much as their values.
    const Case cases[] = {{"ShiJian", 40, items::Effect::AddTime},
                          {"ZhaDan", 20, items::Effect::ClearCandy},
                          {"TongSe", 60, items::Effect::ClearKind},
                          {"ShiZi", 60, items::Effect::ClearCross}};
    // Stops the test before the loop could read past a shorter table; further items may follow
    // these four.
    ASSERT_GE(items::kItemCount, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(items::kItems[i].key, cases[i].key);
        EXPECT_EQ(items::kItems[i].price, cases[i].price) << cases[i].key;
        EXPECT_EQ(items::kItems[i].effect, cases[i].effect) << cases[i].key;
    }
}

TEST(ItemTable, PacksGiveCrystalsAndTheirItems) {
    struct Case {
        const items::Pack& pack;
        int crystals;
        std::array<int, 4> items;
    };
    // An empty {} zero-initialises the array, so those packs must give crystals and none of the
    // four items.
    const Case cases[] = {
        {items::kShopPacks[0], 200, {5, 10, 5, 3}},
        {items::kShopPacks[1], 20, {}},
        {items::kShopPacks[2], 45, {}},
        {items::kShopPacks[3], 100, {}},
        {items::kShopPacks[4], 150, {}},
        {items::kLimitedPack, 100, {2, 2, 2, 2}},
        {items::kBigGiftPack, 200, {5, 10, 5, 3}},
    };
    // The cases above cover shop packs 0 to 4; a sixth pack fails here until it gets a row of its
    // own.
    EXPECT_EQ(items::kShopPackCount, 5);
    for (const auto& c : cases) {
        EXPECT_EQ(c.pack.crystals, c.crystals);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(c.pack.items[i], c.items[i]) << c.crystals << " item " << i;
    }
    for (int n : items::tutorialGift().items) EXPECT_EQ(n, 1);
    EXPECT_EQ(items::tutorialGift().crystals, 0);
}

TEST(ItemTable, TutorialPagesAndPricedWords) {
    // Rounded up so that an odd last item still gets a page: 4 items make (4 + 1) / 2 = 2 pages, 5
    // would make 3.
    EXPECT_EQ(items::kTutorialItemPages, (items::kItemCount + 1) / 2) << "two items a page";
    EXPECT_EQ(items::tutorialPageImage(1), "images/games/DaoJuTiShi_1.png");
    EXPECT_EQ(items::tutorialPageImage(2), "images/games/DaoJuTiShi_2.png");
    struct Case {
        const char* words;
        int price;
        const char* said;
    };
    // Every {price} is filled, not just the first; words with no placeholder or with an unclosed
    // brace come back unchanged.
    const Case cases[] = {
        {items::kPriceWords, 20, "道具用完后，每次消耗 20 水晶"},
        {"{price} and {price}", 7, "7 and 7"},
        {"no price", 5, "no price"},
        {"{price", 5, "{price"},
    };
    for (const auto& c : cases) EXPECT_EQ(items::withPrice(c.words, c.price), c.said) << c.words;
    EXPECT_EQ(items::withCount(items::kGiftWords, 1), "新手礼物：每种道具各 1 个已放入道具栏！");
    EXPECT_EQ(items::withCount(items::kPriceWords, 3), items::kPriceWords) << "a count fills only its own place";
}

}  // namespace
