// The pack shop as the level map shows it: its board, its packs and its
// close button, over a screen that must not see the touches beneath.
#include "game/screens/shop.h"

#include <gtest/gtest.h>

#include "engine/director.h"
#include "game_harness.h"

namespace {

// A plain screen under the shop that counts the touches reaching it.
struct ShopOnAScreen {
    // Builds the harness without launching the game, so that the shop's parent is this bare layer
    // and not a real screen.
    explicit ShopOnAScreen(engine::Size window = {480, 800}) : h(options(window)) {
        auto layer = engine::Layer::create();
        engine::TouchHandlers t;
        // Counts first, then returns true to claim the touch.
        t.began = [this](const engine::Touch&) { return ++touchesBeneath, true; };
        layer->setTouchHandlers(std::move(t));
        screen = h.scene()->addChild(std::move(layer));
        open();
    }
    // Static because it runs in the constructor's initializer list, before the members exist.
    static GameHarness::Options options(engine::Size window) {
        GameHarness::Options o;
        o.view = window;  // the layout's formulas scale with a view of another size
        o.launch = false;
        return o;
    }
    // Can be called again once a pack or the close button has removed the shop. The old pointer
    // and its buttons are then stale, so fetch buttons only after this call.
    void open() {
        shop = screen->addChild(Shop::create(), 5);
        h.rt().frame();
    }
    // The third child, after the input blocker and the dimmer; the last test in this file pins
    // that order.
    engine::Node* board() { return shop->children().at(2); }
    // The buttons sit in the board's first child: tags 1 to 5 are the packs and 6 is the close
    // button. An unknown tag gives null, but the cast does not check the type.
    engine::Button* button(int tag) {
        return static_cast<engine::Button*>(board()->children().at(0)->getChildByTag(tag));
    }

    GameHarness h;
    // The tree in h owns both nodes; these pointers only borrow them.
    engine::Node* screen = nullptr;
    Shop* shop = nullptr;
    int touchesBeneath = 0;
};

TEST(Shop, PackOneThenPackTwoAfterReopening) {
    ShopOnAScreen s;
    EXPECT_EQ(s.shop->packId, 0);
    s.h.tapNode(s.button(1));
    EXPECT_EQ(s.h.findByClass("Shop"), nullptr) << "a pack closes the shop";
    auto& st = s.h.settings();
    // Pack one gives crystals and some of each item stock.
    EXPECT_EQ(st.getInt("RMB"), 200);
    EXPECT_EQ(st.getInt("ShiJian"), 5);
    EXPECT_EQ(st.getInt("ZhaDan"), 10);
    EXPECT_EQ(st.getInt("TongSe"), 5);
    EXPECT_EQ(st.getInt("ShiZi"), 3);
    s.h.rt().frame();

    s.open();
    s.h.tapNode(s.button(2));
    // Crystals add up, 200 + 20, while the 10 from pack one stay as they were.
    EXPECT_EQ(st.getInt("RMB"), 220);
    EXPECT_EQ(st.getInt("ZhaDan"), 10);
    EXPECT_EQ(s.touchesBeneath, 0);
}

TEST(Shop, EachPackAddsItsCrystals) {
    const int crystals[5] = {200, 20, 45, 100, 150};
    for (int tag = 1; tag <= 5; ++tag) {
        // A fresh shop and fresh settings for each pack, so that the amounts do not add up from
        // one round to the next.
        ShopOnAScreen s;
        s.h.tapNode(s.button(tag));
        EXPECT_EQ(s.h.settings().getInt("RMB"), crystals[tag - 1]) << tag;
        // Asks whether the key exists, which tells an untouched stock from one stored as 0. Only
        // pack one may write it.
        EXPECT_EQ(s.h.settings().has("ShiZi"), tag == 1);
    }
}

TEST(Shop, CloseAndTouchesAroundTheBoardChangeNothing) {
    ShopOnAScreen s;
    s.h.tap(10, 10);  // the dimmed area
    s.h.tap(470, 790);
    EXPECT_EQ(s.touchesBeneath, 0);
    ASSERT_NE(s.h.findByClass("Shop"), nullptr);
    s.h.tapNode(s.button(6));
    EXPECT_EQ(s.h.findByClass("Shop"), nullptr);
    // Closing writes nothing at all, not even a count of 0.
    EXPECT_TRUE(s.h.settings().all().empty());
    s.h.rt().frame();
    // The same point as the first tap, which was blocked while the shop was open.
    s.h.tap(10, 10);
    EXPECT_EQ(s.touchesBeneath, 1) << "touches reach the screen again";
}

TEST(Shop, BoardScalesWithTheWindowWidthAndKeepsItsButtons) {
    ShopOnAScreen s({720, 1280});
    auto* board = static_cast<engine::Sprite*>(s.board());
    EXPECT_EQ(board->image(), "images/Shop/Shop.png");
    // The scale comes from the width, 720 / 480 = 1.5, on both axes. The height would have given
    // 1280 / 800 = 1.6.
    EXPECT_FLOAT_EQ(board->scaleX(), 1.5f);
    EXPECT_FLOAT_EQ(board->scaleY(), 1.5f);
    EXPECT_EQ(board->position().x, 360);
    EXPECT_EQ(board->position().y, 640);
    engine::Size size = board->contentSize();
    // A button's tag and its centre as fractions of the board's unscaled size.
    struct Place {
        int tag;
        float fx, fy;
    };
    const Place places[] = {{6, 0.9f, 0.92f},   {1, 0.76f, 0.59f},  {2, 0.76f, 0.45f},
                            {3, 0.76f, 0.336f}, {4, 0.76f, 0.215f}, {5, 0.76f, 0.09f}};
    for (const auto& p : places) {
        engine::Button* b = s.button(p.tag);
        ASSERT_NE(b, nullptr) << p.tag;
        EXPECT_NEAR(b->position().x, p.fx * size.width, 1e-3) << p.tag;
        EXPECT_NEAR(b->position().y, p.fy * size.height, 1e-3) << p.tag;
        EXPECT_EQ(b->z(), 1);
        // On screen the button sits at the same fraction of the scaled board.
        engine::Rect w = b->worldBounds();
        engine::Rect bw = board->worldBounds();
        // Both the offset and the width include the board's scale, so it cancels out and leaves
        // the plain fraction.
        EXPECT_NEAR((w.x + w.width / 2 - bw.x) / bw.width, p.fx, 1e-3);
    }
    EXPECT_EQ(s.button(1)->image(), "images/Shop/buy_btn_1.png");
    EXPECT_EQ(s.button(1)->pressedImage(), "images/Shop/buy_btn_2.png");
    EXPECT_EQ(s.button(6)->image(), "images/tankuang/btn_close_1.png");
    // A press must still find its button on the scaled board: pack four gives 100.
    s.h.tapNode(s.button(4));
    EXPECT_EQ(s.h.settings().getInt("RMB"), 100);
}

TEST(Shop, StartsWithTheInputBlockerAndTheDimmer) {
    ShopOnAScreen s;
    const auto& kids = s.shop->children();
    // Stops here if a child is missing, since the checks below index all three.
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_STREQ(kids[0]->className(), "noTouchLayer");
    EXPECT_STREQ(kids[1]->typeName(), "color-layer");
    // 160 of 255 is about 63 percent, so the screen beneath still shows through.
    EXPECT_EQ(kids[1]->opacity(), 160);
    EXPECT_EQ(kids[2]->z(), 1);
}

}  // namespace
