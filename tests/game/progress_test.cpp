// What each player action stores: one change holding all of its values, in
// the order the game writes them (so a game stopped at any moment has all of
// it or none), and nothing at all when a value it needs cannot be read.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "game/items/dao_ju_yin_dao.h"
#include "game/screens/shop.h"

namespace {

// An in-memory store that remembers each change as it came, and whose reads
// can be made to fail as a disk's do.
class WatchedSettings : public engine::MemorySettings {
public:
    // A failed read is marked as failed and is not the same as a key that is absent. Writes are
    // not affected by the flag.
    engine::SettingRead lookup(const std::string& key) override {
        if (failing) {
            engine::SettingRead r;
            r.failed = true;
            return r;
        }
        return MemorySettings::lookup(key);
    }
    // Keeps a copy of the whole list before passing it on, so one call counts as one change
    // however many keys it holds.
    void apply(const std::vector<engine::SettingOp>& ops) override {
        changes.push_back(ops);
        MemorySettings::apply(ops);
    }
    // Each change since the last call, as "KEY=VALUE" (a set) or "KEY+N" (an increment) words.
    std::vector<std::string> take() {
        // A negative amount brings its own minus sign, so no operator is added: -40 on RMB gives
        // "RMB-40", 200 gives "RMB+200". Setting guan7 to 1 gives "guan7=1", and raising guanNow
        // to 7 gives "guanNow>=7".
        std::vector<std::string> out;
        for (auto& change : changes) {
            std::string words;
            for (auto& op : change) {
                if (!words.empty()) words += " ";
                words += op.key;
                words += op.kind == engine::SettingOp::Set     ? "="
                         : op.kind == engine::SettingOp::Raise ? ">="
                         : op.amount < 0                       ? ""
                                                               : "+";
                words += std::to_string(op.kind == engine::SettingOp::Set ? op.value.value : op.amount);
            }
            out.push_back(words);
        }
        // Emptied on each call, so a test calls take() once before the action to drop what came
        // earlier.
        changes.clear();
        return out;
    }
    // Switched on just around the step under test, so that the checks afterwards read real values
    // again.
    bool failing = false;
    std::vector<std::vector<engine::SettingOp>> changes;
};

std::shared_ptr<WatchedSettings> watched(std::vector<std::pair<const char*, int>> values) {
    auto s = std::make_shared<WatchedSettings>();
    for (auto [key, value] : values) s->setInt(key, value);
    // Drops the writes that filled the store, or they would be counted as the player's.
    s->take();
    return s;
}

void press(BoardGame& b, int tag) {
    b.h.tapNode(b.g->hud().hudMenu->getChildByTag(tag));
}

TEST(PlayerActions, EachIsOneChangeWithItsValuesInOrder) {
    // The stored values steer each case: 45 crystals pay the price of 40, while 10 do not and
    // bring up the limited pack instead. A gift flag of 0 means that the gift is still to be
    // given.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> stored;
        int level;
        std::function<void(BoardGame&)> act;
        std::vector<std::string> changes;
    };
    const Case cases[] = {
        {"the big gift pack with its flag",
         {{"BigActivity", 0}},
         2,
         [](BoardGame& b) { b.h.rt().frame(); },
         {"BigActivity=1 RMB+200 ShiJian+5 ZhaDan+10 TongSe+5 ShiZi+3"}},
        {"the item tutorial's gift with its flag",
         {{"DaoJuActivity", 0}},
         1,
         [](BoardGame& b) {
             // The gift comes after both tutorial pages have been tapped in their order.
             auto& pages = static_cast<DaoJuYinDao*>(b.h.findByClass("DaoJuYinDao"))->tutorialPages;
             b.h.tapNode(pages[0]);
             b.h.tapNode(pages[1]);
         },
         {"DaoJuActivity=1 ShiJian+1 ZhaDan+1 TongSe+1 ShiZi+1"}},
        {"a won level: the next level, the stars, the highest level",
         {},
         6,
         [](BoardGame& b) {
             b.waitForStart();
             // Twice the goal earns three stars. With one tick left, the 0.1 seconds that follow,
             // two ticks long, are enough to end the level.
             GamesTestAccess::run(*b.g).score = b.g->run().goalScore * 2;
             GamesTestAccess::run(*b.g).ticksLeft = 1;
             b.h.advance(0.1);
         },
         {"guan7=1 guanA6=3 guanNow>=7"}},
        {"the time item paid with crystals",
         {{"RMB", 45}},
         3,
         [](BoardGame& b) {
             b.waitForStart();
             press(b, 1);
         },
         {"RMB-40"}},
        {"the limited pack an empty item bar opens",
         {{"RMB", 10}},
         3,
         [](BoardGame& b) {
             b.waitForStart();
             press(b, 1);
             b.h.rt().frame();
         },
         {"RMB+100 ShiJian+2 ZhaDan+2 TongSe+2 ShiZi+2"}},
        {"a bomb from the stock",
         {{"ZhaDan", 2}},
         3,
         [](BoardGame& b) {
             b.waitForStart();
             press(b, 2);
             // Pressing the item only arms it; the touch on a cell uses it and takes one from the
             // stock.
             b.touch(3, 3);
         },
         {"ZhaDan-1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = watched(c.stored);
        BoardGame b(c.level, 0, 1000, store);
        store->take();  // the title's first level
        c.act(b);
        // Comparing whole lists checks three things at once: one change, its values in this order,
        // and no further change after it.
        EXPECT_EQ(store->take(), c.changes);
    }
}

TEST(PlayerActions, AShopPackIsOneChange) {
    auto store = watched({});
    GameHarness::Options o;
    o.settings = store;
    o.launch = false;
    GameHarness h(o);
    // Puts the shop straight into the scene, without title or map, with the same z of 5 that the
    // map gives it.
    auto* shop = h.scene()->addChild(Shop::create(), 5);
    h.rt().frame();
    // Reaches the pack's button by child order, so a change in the order in which Shop adds its
    // children breaks this line.
    h.tapNode(shop->children().at(2)->children().at(0)->getChildByTag(1));
    EXPECT_EQ(store->take(), std::vector<std::string>{"RMB+200 ShiJian+5 ZhaDan+10 TongSe+5 ShiZi+3"});
}

TEST(PlayerActions, NothingIsDoneOnAValueThatCannotBeRead) {
    // Stock and crystals for every item: what a failed read must not turn into "none".
    const std::vector<std::pair<const char*, int>> rich = {
        {"RMB", 500}, {"ShiJian", 3}, {"ZhaDan", 3}, {"TongSe", 3}, {"ShiZi", 3}};
    for (int tag : {1, 2, 3, 4}) {
        SCOPED_TRACE(tag);
        auto store = watched(rich);
        BoardGame b(3, 0, 1000, store);
        b.waitForStart();
        store->take();
        const int ticks = b.g->run().ticksLeft;
        // Reads fail only from here to the touch; the level has already started with good values.
        store->failing = true;
        press(b, tag);
        // Would use an item on the board if the press had armed one in spite of the failed read.
        b.touch(3, 3);
        store->failing = false;
        EXPECT_EQ(b.h.findByClass("ShopLimitPrivilege"), nullptr) << "no pack offered for an unknown count";
        EXPECT_FALSE(b.g->run().anyArmed());
        // The clock may run on during these frames, so fewer ticks are fine; more would mean that
        // the time item had worked.
        EXPECT_LE(b.g->run().ticksLeft, ticks) << "no time given";
        EXPECT_TRUE(store->take().empty()) << "nothing stored";
        EXPECT_EQ(store->getInt("RMB"), 500);
    }
    // A one-time gift whose flag cannot be read is not given again.
    for (int level : {1, 2}) {
        // Level 1 is where the item tutorial would open and level 2 where the big gift pack would.
        SCOPED_TRACE(level);
        auto store = watched({{"DaoJuActivity", 1}, {"BigActivity", 1}});
        GameHarness::Options o;
        o.settings = store;
        GameHarness h(o);
        // Set before the level is entered, because the gift flags are read as it starts.
        store->failing = true;
        h.playLevel(level);
        h.rt().frame();
        store->failing = false;
        EXPECT_EQ(h.findByClass("DaoJuYinDao"), nullptr);
        EXPECT_EQ(h.findByClass("BigDaLiBao"), nullptr);
        EXPECT_TRUE(h.games()->isScheduled("timeN")) << "the level plays on";
        // Other keys may change here, but no change may touch the crystals that the big pack
        // gives.
        for (auto& change : store->take()) EXPECT_EQ(change.find("RMB"), std::string::npos) << change;
    }
}

}  // namespace
