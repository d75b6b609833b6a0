// The engine semantics the game relies on, through the headless runtime.
#include <gtest/gtest.h>

#include "engine/actions.h"
#include "engine/button.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/particles.h"
#include "png_fixture.h"

using namespace engine;

namespace {

// Each test starts with a fresh temporary asset folder, a headless runtime reading from it and an
// empty running scene. Tests send input and time in through rt or the Director, then compare the
// recorded events or the state of the nodes. The runtime steps 60 frames to the second, and the
// expected frame counts and positions below depend on that.
class EngineTest : public ::testing::Test {
protected:
    // The runtime is handed the folder once the pictures are in it. a.png and b.png share a size,
    // while big.png differs, so a change of image can also be seen in the content size. The raw
    // scene pointer is taken before the move, as ownership passes to the runtime.
    void SetUp() override {
        fixture::writeSolidPng(dir.file("images/a.png"), 40, 40, {255, 0, 0, 255});
        fixture::writeSolidPng(dir.file("images/b.png"), 40, 40, {0, 0, 255, 255});
        fixture::writeSolidPng(dir.file("images/big.png"), 100, 60, {0, 255, 0, 255});
        HeadlessRuntime::Options o;
        o.assets = dir.path();
        rt = std::make_unique<HeadlessRuntime>(o);
        auto s = Scene::create();
        scene = s.get();
        rt->runScene(std::move(s));
    }
    // Members are destroyed in reverse order, so without this the events vector, and a derived
    // fixture's members, would go before the runtime whose scene holds handlers that write to
    // them.
    void TearDown() override { rt.reset(); }

    // A node at (x, y) that claims touches inside a 40x40 box and records them.
    Node* listener(Node* parent, const std::string& name, float x, float y, int z, bool swallow = true) {
        // The node is moved into its parent at the end, so the handler keeps the raw pointer, and
        // it copies the name because it outlives this call.
        auto n = Node::create();
        n->setContentSize({40, 40});
        n->setPosition(x, y);
        Node* raw = n.get();
        TouchHandlers h;
        // Only began looks at the box, which is half open: a local coordinate of 0 is inside and
        // 40 is outside. Returning false leaves the touch unclaimed, so the next listener is
        // asked. The moved and ended handlers record wherever the finger is.
        h.began = [this, raw, name](const Touch& t) {
            Vec2 l = raw->toNodeSpace(t.location);
            if (l.x < 0 || l.y < 0 || l.x >= 40 || l.y >= 40) return false;
            events.push_back(name + ":began");
            return true;
        };
        h.moved = [this, name](const Touch&) { events.push_back(name + ":moved"); };
        h.ended = [this, name](const Touch&) { events.push_back(name + ":ended"); };
        h.swallow = swallow;
        raw->setTouchHandlers(h);
        parent->addChild(std::move(n), z);
        return raw;
    }

    fixture::TempDir dir;
    std::unique_ptr<HeadlessRuntime> rt;
    Scene* scene = nullptr;
    std::vector<std::string> events;
};

// Reads the tags in the order of children(), which is how the draw order test sees sorting.
std::vector<int> tagsOf(Node* n) {
    std::vector<int> out;
    for (Node* c : n->children()) out.push_back(c->tag());
    return out;
}

// The z values 5, 0, 5, -1 belong to tags 1, 2, 3, 4. Sorted, they give 4, 2 and then the tie at
// 5, where 1 precedes 3 because it was added first.
TEST_F(EngineTest, DrawOrderIsZThenOrderOfAdding) {
    scene->addChild(Node::create(), 5, 1);
    scene->addChild(Node::create(), 0, 2);
    scene->addChild(Node::create(), 5, 3);
    scene->addChild(Node::create(), -1, 4);
    EXPECT_EQ(tagsOf(scene), (std::vector<int>{4, 2, 1, 3}));
    // A switch pair swapping z: the raised one is now on top.
    scene->getChildByTag(1)->setZ(6);
    EXPECT_EQ(tagsOf(scene), (std::vector<int>{4, 2, 3, 1}));
}

// Both boxes cover (110, 110). Since "high" swallows the touch, "low" must get neither a began nor
// an ended.
TEST_F(EngineTest, TopmostListenerIsAskedFirstAndSwallows) {
    listener(scene, "low", 100, 100, 1);
    listener(scene, "high", 100, 100, 2);
    rt->tap(110, 110);
    EXPECT_EQ(events, (std::vector<std::string>{"high:began", "high:ended"}));
}

// "off" is asked first for its z of 3 but refuses, as the point is outside its box. "glass" claims
// without swallowing, so "low" may claim as well, and the lift then reaches both claimers, topmost
// first.
TEST_F(EngineTest, UnclaimedOrUnswallowedTouchesFallThrough) {
    listener(scene, "low", 100, 100, 1);
    listener(scene, "glass", 100, 100, 2, /*swallow=*/false);
    listener(scene, "off", 300, 300, 3);
    rt->tap(110, 110);
    EXPECT_EQ(events, (std::vector<std::string>{"glass:began", "low:began", "glass:ended", "low:ended"}));
}

// The second finger lands inside b's box, so b:began would show up if it were not ignored. The
// later move leaves a's box, yet a still gets it and the lift, because the claim is settled at
// began.
TEST_F(EngineTest, ClaimedTouchBelongsToItsClaimerAndSecondFingerIsIgnored) {
    listener(scene, "a", 100, 100, 1);
    listener(scene, "b", 300, 300, 1);
    rt->down(110, 110);
    rt->down(310, 310);  // a second finger while one is down
    rt->move(310, 310);  // moves onto b, still a's touch
    rt->up(310, 310);
    EXPECT_EQ(events, (std::vector<std::string>{"a:began", "a:moved", "a:ended"}));
}

// If the lift were dropped while in the background, the first finger would still count as down and
// the tap after the return would be ignored, leaving out the last two events.
TEST_F(EngineTest, AFingerLiftedInTheBackgroundStillEndsItsTouch) {
    listener(scene, "a", 100, 100, 1);
    rt->down(110, 110);
    rt->background();
    rt->up(110, 110);
    rt->foreground();
    rt->tap(110, 110);  // not taken for a second finger
    EXPECT_EQ(events, (std::vector<std::string>{"a:began", "a:ended", "a:began", "a:ended"}));
}

// A child's z orders it only among its siblings, so a z of 0 under a parent of z 5 still draws
// above that parent. The child is asked first and swallows the tap.
TEST_F(EngineTest, ChildDrawnAboveParentIsAskedFirst) {
    Node* parent = listener(scene, "parent", 100, 100, 5);
    listener(parent, "child", 0, 0, 0);
    rt->tap(110, 110);
    EXPECT_EQ(events.front(), "child:began");
}

// Adds a menu at z 1 with one button, tagged 7, over a plain listener at z 0 that covers the same
// point. A touch the menu takes shows in fired, and one it lets through shows in events.
class MenuTest : public EngineTest {
protected:
    void SetUp() override {
        // The base set-up has to run first: it makes the images, the runtime and the scene used
        // below, and an override is not chained by itself.
        EngineTest::SetUp();
        auto m = Menu::create();
        menu = scene->addChild(std::move(m), 1);
        // The tag is read when the button fires, not when it is made, so the 7 given later by
        // addChild is what gets recorded.
        auto b = Button::create("images/a.png", "images/b.png", [this](Button* b) { fired.push_back(b->tag()); });
        b->setPosition(100, 100);
        button = menu->addChild(std::move(b), 0, 7);
        under = listener(scene, "under", 80, 80, 0);
    }
    Menu* menu = nullptr;
    Button* button = nullptr;
    Node* under = nullptr;
    std::vector<int> fired;
};

TEST_F(MenuTest, PressShowsPressedImageAndLiftFires) {
    rt->down(100, 100);
    EXPECT_TRUE(button->pressed());
    rt->up(100, 100);
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(fired, std::vector<int>{7});
    EXPECT_TRUE(events.empty()) << "the menu swallows the touch";
}

// The button keeps its claim after the finger leaves it, which is how moving back to (101, 101)
// can press it again. The single 7 at the end comes from the second gesture alone.
TEST_F(MenuTest, DragOffAndLiftFiresNothing) {
    rt->down(100, 100);
    rt->move(200, 200);
    EXPECT_FALSE(button->pressed());
    rt->up(200, 200);
    EXPECT_TRUE(fired.empty());
    // Dragging back on before lifting fires after all.
    rt->down(100, 100);
    rt->move(200, 200);
    rt->move(101, 101);
    EXPECT_TRUE(button->pressed());
    rt->up(101, 101);
    EXPECT_EQ(fired, std::vector<int>{7});
}

TEST_F(MenuTest, DisabledMenuOrButtonOrHiddenMenuLetsTouchesThrough) {
    // Each case makes one change and undoes it, so that no case passes because of an earlier one.
    // fired is not cleared between cases, since it has to stay empty through all of them.
    struct Case {
        const char* what;
        std::function<void()> set, reset;
    } cases[] = {
        {"menu disabled", [&] { menu->setEnabled(false); }, [&] { menu->setEnabled(true); }},
        {"button disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
        {"menu hidden", [&] { menu->setVisible(false); }, [&] { menu->setVisible(true); }},
    };
    for (auto& c : cases) {
        events.clear();
        c.set();
        rt->tap(100, 100);
        EXPECT_TRUE(fired.empty()) << c.what;
        EXPECT_EQ(events, (std::vector<std::string>{"under:began", "under:ended"})) << c.what;
        c.reset();
    }
}

// A scale of 0 has no inverse, so a window point cannot be mapped into the button's space. Both a
// distant tap and one at the button's own position must miss.
TEST_F(MenuTest, AButtonScaledToNothingCannotBeTouched) {
    button->setScale(0);
    rt->tap(300, 300);
    rt->tap(100, 100);
    EXPECT_TRUE(fired.empty());
}

// The second button first goes above the fixture's, at z 3 over z 0. Raising the fixture's button
// to 4 and disabling the other leaves 7 as both the topmost and the enabled one, and it fires just
// once.
TEST_F(MenuTest, TopmostEnabledButtonOfASwitchPairTakesThePress) {
    auto off = Button::create("images/b.png", "images/b.png", [this](Button* b) { fired.push_back(b->tag()); });
    off->setPosition(100, 100);
    Button* offB = menu->addChild(std::move(off), 3, 8);
    button->setZ(4);
    offB->setEnabled(false);
    rt->tap(100, 100);
    EXPECT_EQ(fired, std::vector<int>{7});
}

// The back key and a pause request go where a touch could reach: the
// topmost menu with an enabled, visible button that answers them takes
// them; a blocker above takes them to do nothing; an unanswered request
// falls through to the menus beneath.
TEST_F(MenuTest, KeyRequestsGoToTheTopmostButtonThatAnswersThem) {
    // Above the fixture's menu: an overlay's menu with a close button, and a
    // second button of the fixture's menu that answers a pause request too.
    auto closing = Menu::create();
    Menu* overlay = scene->addChild(std::move(closing), 5);
    auto close = Button::create("images/a.png", "images/a.png", [this](Button* b) { fired.push_back(b->tag()); });
    // This button answers the back key but not a pause, whereas the pause button below answers
    // both. The fixture's own button, tagged 7, answers neither and so must not appear in any
    // result.
    close->answerBackKey();
    Button* closeButton = overlay->addChild(std::move(close), 0, 1);
    auto pause = Button::create("images/a.png", "images/a.png", [this](Button* b) { fired.push_back(b->tag()); });
    pause->answerBackKeyAndPause();
    Button* pauseButton = menu->addChild(std::move(pause), 0, 2);

    // The expected fired list also stands for the return value: an empty list means that no one
    // took the request and key() must return false. With the overlay disabled and the pause button
    // hidden, button 7 is still enabled and visible, but it does not answer keys.
    struct Case {
        const char* what;
        KeyRequest request;
        std::function<void()> set, reset;
        std::vector<int> fired;
    } cases[] = {
        {"back: the overlay's close button", KeyRequest::Back, [] {}, [] {}, {1}},
        {"pause: the close button does not answer, the pause button beneath does",
         KeyRequest::Pause,
         [] {},
         [] {},
         {2}},
        {"back, close button disabled",
         KeyRequest::Back,
         [&] { closeButton->setEnabled(false); },
         [&] { closeButton->setEnabled(true); },
         {2}},
        {"back, overlay menu hidden",
         KeyRequest::Back,
         [&] { overlay->setVisible(false); },
         [&] { overlay->setVisible(true); },
         {2}},
        {"back, overlay menu disabled, pause button hidden",
         KeyRequest::Back,
         [&] { overlay->setEnabled(false), pauseButton->setVisible(false); },
         [&] { overlay->setEnabled(true), pauseButton->setVisible(true); },
         {}},
        {"pause, the menu beneath disabled",
         KeyRequest::Pause,
         [&] { menu->setEnabled(false); },
         [&] { menu->setEnabled(true); },
         {}},
    };
    for (auto& c : cases) {
        fired.clear();
        c.set();
        EXPECT_EQ(Director::get().key(c.request), !c.fired.empty()) << c.what;
        EXPECT_EQ(fired, c.fired) << c.what;
        c.reset();
    }

    // A blocker between the overlay and the menu beneath (as every overlay
    // has) takes what the overlay does not answer.
    auto blocker = Node::create();
    // At z 4 the blocker lies between the overlay at 5 and the menu at 1. Pause passes the close
    // button and stops here, reporting true with nothing fired, while Back is taken by the close
    // button first. The one entry in fired is therefore 1.
    TouchHandlers h;
    h.began = [](const Touch&) { return true; };
    h.key = [](KeyRequest) { return true; };
    blocker->setTouchHandlers(h);
    scene->addChild(std::move(blocker), 4);
    fired.clear();
    EXPECT_TRUE(Director::get().key(KeyRequest::Pause));
    EXPECT_TRUE(Director::get().key(KeyRequest::Back));
    EXPECT_EQ(fired, std::vector<int>{1});
}

// As touches are: not in the background, not while the scene changes.
TEST_F(MenuTest, KeyRequestsAreRefusedInTheBackgroundAndDuringATransition) {
    // The button is made to answer both requests, so the refusals below come from the state of the
    // game and not from a lack of takers.
    button->answerBackKeyAndPause();
    rt->background();
    EXPECT_FALSE(Director::get().key(KeyRequest::Back));
    rt->foreground();
    // The replacement waits for the end of the frame, which gives two moments to test: pending
    // before rt->frame() and running after it. The empty fired list also shows that a refused
    // request is not kept for later.
    Director::get().replaceScene(Scene::create(), Transition::crossFade(0.5f));
    EXPECT_FALSE(Director::get().key(KeyRequest::Back)) << "a scene change is pending";
    rt->frame();
    EXPECT_FALSE(Director::get().key(KeyRequest::Back)) << "the transition runs";
    EXPECT_TRUE(fired.empty());
}

// Ten seconds of a 0.05 s timer should give 200 calls. At 1/30 s the interval is one and a half
// frames, so dropping the remainder would fire on every second frame and give only 150. At 0.07 s
// some steps have to call twice, as there are just 143 of them.
TEST_F(EngineTest, IntervalTimerKeepsRemainderAtAnyFrameRate) {
    for (double dt : {1.0 / 60, 1.0 / 30, 1.0 / 144, 0.07}) {
        // Each frame rate gets a reset Director and a scene of its own, so time left over from one
        // rate cannot count towards the next.
        Director::get().reset();
        auto s = Scene::create();
        Scene* sc = s.get();
        Director::get().runWithScene(std::move(s));
        int calls = 0;
        sc->schedule(
            "tick", [&](float) { ++calls; }, 0.05f);
        long frames = std::lround(10.0 / dt);
        for (long i = 0; i < frames; ++i) Director::get().step(dt);
        EXPECT_NEAR(calls, 200, 1) << "dt " << dt;
    }
}

// Scheduling a name again keeps the first callback and changes only the interval, so one second
// gives 1.0 / 0.1 = 10 calls. Had the second callback replaced the first, the count would be 1000.
// The 3 s step is cut to 0.25 s, enough for two calls.
TEST_F(EngineTest, ReschedulingUpdatesIntervalAndLongFramesAreCapped) {
    int calls = 0;
    scene->schedule(
        "tick", [&](float) { ++calls; }, 0.05f);
    scene->schedule(
        "tick", [&](float) { calls += 100; }, 0.1f);  // same name: interval only
    rt->advance(1.0);
    EXPECT_EQ(calls, 10);
    calls = 0;
    Director::get().step(3.0);  // a stall counts as 0.25 s
    EXPECT_EQ(calls, 2);
    scene->unschedule("tick");
    rt->advance(1.0);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(scene->isScheduled("tick"));
}

// A deliberate sleep counts whole, however long; a stall in one step does not.
TEST_F(EngineTest, ASleepPassesWholeInStepsOfAQuarterSecond) {
    struct Case {
        double sleep;
        int ticks;  // of a 0.1 s timer
        long steps;
    };
    // A sleep is split into steps of at most 0.25 s: 3.0 makes 12, and 0.3 makes 2, of 0.25 and
    // 0.05. The 0.1 s timer still gets its full 30 and 3 ticks, where a single step(3.0) would
    // give 2.
    for (const Case& c : {Case{3.0, 30, 12}, Case{0.1, 1, 1}, Case{0.3, 3, 2}, Case{10.0, 100, 40}}) {
        int ticks = 0;
        // Scheduled and removed within each case, so that a remainder from one sleep cannot add a
        // tick to the next.
        scene->schedule(
            "tick", [&](float) { ++ticks; }, 0.1f);
        long frameBefore = Director::get().frame();
        double timeBefore = Director::get().time();
        Director::get().stepThrough(c.sleep);
        EXPECT_EQ(ticks, c.ticks) << c.sleep;
        EXPECT_EQ(Director::get().frame() - frameBefore, c.steps) << c.sleep;
        EXPECT_NEAR(Director::get().time() - timeBefore, c.sleep, 1e-9) << c.sleep;
        scene->unschedule("tick");
    }
}

// The null callback is harmless because scheduling the same name again changes only the interval.
// An interval of 0 means once a frame, and a loop that subtracts intervals until the time is used
// up would never end on it. A tenth of a second is six frames, hence the upper limit.
TEST_F(EngineTest, ATimerThatReschedulesItselfToEveryFrameDoesNotSpin) {
    int calls = 0;
    scene->schedule(
        "t",
        [&](float) {
            ++calls;
            scene->schedule("t", nullptr, 0);
        },
        0.05f);
    rt->advance(0.1);
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 6);
}

// At 60 frames a second, 0.6 s is 36 frames and the whole 1.0 s is 60. The calls take no time, and
// rounding in the two delays must not push either end to a later frame.
TEST_F(EngineTest, SequenceStepsEndAtExactFrames) {
    long delayEnd = -1, secondEnd = -1;
    scene->runAction(seq(delay(0.6f), call([&] { delayEnd = Director::get().frame(); }), delay(0.4f),
                         call([&] { secondEnd = Director::get().frame(); })));
    long start = Director::get().frame();
    rt->advance(2.0);
    EXPECT_EQ(delayEnd - start, 36);
    EXPECT_EQ(secondEnd - start, 60);
    EXPECT_EQ(scene->runningActions(), 0);
}

// Halfway through, x is 50 of 100 and scaleY is 2, midway from 1 to 3. The end values are compared
// far more tightly because a finished action has to land on its target, not merely near it.
TEST_F(EngineTest, IntervalActionsReachTheirTargets) {
    auto n = scene->addChild(Node::create());
    n->runAction(spawn(moveTo(0.5f, {100, 200}), scaleTo(0.5f, 2, 3)));
    rt->advance(0.25);
    EXPECT_NEAR(n->position().x, 50, 0.5);
    EXPECT_NEAR(n->scaleY(), 2, 0.05);
    rt->advance(0.25);
    EXPECT_FLOAT_EQ(n->position().y, 200);
    EXPECT_FLOAT_EQ(n->scaleX(), 2);
    n->runAction(seq(fadeOut(0.1f), fadeIn(0.1f)));
    rt->advance(0.1);
    EXPECT_EQ(n->opacity(), 0);
    rt->advance(0.1);
    EXPECT_EQ(n->opacity(), 255);
}

// On each repeat the turn to 180 follows one that ended at 360, and it has to go on forwards from
// there instead of turning back.
TEST_F(EngineTest, RepeatedRotationTurnsOneWay) {
    auto n = scene->addChild(Node::create());
    n->runAction(repeatForever(seq(rotateTo(1, 180), rotateTo(1, 360))));
    float last = 0, total = 0;
    for (int i = 0; i < 300; ++i) {
        rt->frame();
        float r = n->rotation();
        float d = r - last;
        // A wrap past 360 looks like a large step back: from 358 to 1 gives -357, and adding 360
        // makes it the real step of 3. A small step back is left negative and fails the check.
        if (d < -180) d += 360;
        EXPECT_GE(d, 0) << "frame " << i;
        total += d;
        last = r;
    }
    EXPECT_NEAR(total, 900, 4);  // five seconds, half a turn a second
}

// The first picture shows from the first frame and each one lasts 0.1 s. With true as the last
// argument, the image from before the animation returns at the end. The content size follows the
// picture, 100 wide for big.png.
TEST_F(EngineTest, FrameAnimationRestoresFirstImage) {
    auto s = scene->addChild(Sprite::create("images/a.png"));
    s->runAction(animateFrames({"images/b.png", "images/big.png"}, 0.1f, true));
    rt->frame();
    EXPECT_EQ(s->image(), "images/b.png");
    rt->advance(0.1);
    EXPECT_EQ(s->image(), "images/big.png");
    EXPECT_FLOAT_EQ(s->contentSize().width, 100);
    rt->advance(0.1);
    EXPECT_EQ(s->image(), "images/a.png");
}

TEST_F(EngineTest, NodeRemovedInItsOwnCallbackStaysValidUntilItReturns) {
    auto overlay = Layer::create();
    Layer* raw = overlay.get();
    scene->addChild(std::move(overlay), 10);
    // The handle does not keep the layer alive: it tells removal, when attached() turns false,
    // from release, when get() turns null.
    Handle<Layer> handle(raw);
    auto m = Menu::create();
    Menu* menu = raw->addChild(std::move(m));
    bool after = false;
    // The callback detaches the tree that contains the very button running it. Freeing nodes at
    // once would destroy self and this lambda in mid-call, so release has to wait for the end of
    // the frame.
    auto b = Button::create("images/a.png", "images/a.png", [&, raw](Button* self) {
        raw->removeAllChildren();
        raw->removeFromParent();
        // Both are out of the tree but still alive here.
        self->setScale(1.25f);
        after = self->tag() == 3 && raw->children().empty();
    });
    b->setPosition(50, 50);
    menu->addChild(std::move(b), 0, 3);
    rt->down(50, 50);
    rt->up(50, 50);
    EXPECT_TRUE(after);
    EXPECT_FALSE(handle.attached());
    EXPECT_NE(handle.get(), nullptr) << "released at the end of the frame";
    rt->frame();
    EXPECT_EQ(handle.get(), nullptr);
}

TEST_F(EngineTest, SceneReplacedFromHandlerIsReleasedAfterTheTransition) {
    // Watches a child of the old scene, because its release shows that the old scene's tree has
    // gone.
    Handle<Node> oldChild(scene->addChild(Node::create(), 0, 1));
    int ticks = 0;
    scene->schedule(
        "t", [&](float) { ++ticks; }, 0);
    auto next = Scene::create();
    Scene* nextRaw = next.get();
    auto m = Menu::create();
    // The handler moves next away, which is why nextRaw is taken beforehand for the comparison.
    auto b = Button::create("images/a.png", "images/a.png", [&](Button*) {
        Director::get().replaceScene(std::move(next), Transition::crossFade(0.5f));
    });
    b->setPosition(50, 50);
    m->addChild(std::move(b));
    scene->addChild(std::move(m));
    rt->tap(50, 50);
    EXPECT_EQ(Director::get().runningScene(), scene) << "replacement waits for the frame's end";
    rt->frame();
    EXPECT_EQ(Director::get().runningScene(), nextRaw);
    EXPECT_TRUE(Director::get().inTransition());
    int before = ticks;
    rt->advance(0.2);
    EXPECT_GT(ticks, before) << "the old scene keeps running under the fade";
    // Together with the 0.2 s above this makes 0.6 s, past the 0.5 s fade, so the old scene must
    // be released by now.
    rt->advance(0.4);
    EXPECT_FALSE(Director::get().inTransition());
    EXPECT_EQ(oldChild.get(), nullptr);
}

// A transient picture ends its sequence by removing itself and then telling
// the screen it is done: the steps after the removal still run.
TEST_F(EngineTest, StepsAfterASelfRemovalInTheSameSequenceStillRun) {
    // The handle below is made while the node is still in the tree, because the raw pointer is no
    // longer valid once the frame that removes it has ended.
    Node* n = scene->addChild(Node::create());
    bool told = false;
    n->runAction(
        seq(delay(0.1f), callWithNode([](Node* self) { self->removeFromParent(); }), call([&] { told = true; })));
    Handle<Node> handle(n);
    rt->advance(0.2);
    EXPECT_TRUE(told);
    EXPECT_EQ(handle.get(), nullptr) << "released after the frame";
}

// Here the removal comes from outside, before anything is due, and it cancels both. The action
// adds 100 and the timer 1, so a failure shows which of them survived.
TEST_F(EngineTest, RemovalEndsActionsAndTimers) {
    Node* n = scene->addChild(Node::create());
    int fired = 0;
    n->schedule(
        "t", [&](float) { ++fired; }, 0);
    n->runAction(seq(delay(0.1f), call([&] { fired += 100; })));
    n->removeFromParent();
    rt->advance(0.5);
    EXPECT_EQ(fired, 0);
}

// Two frames have used 2/60 s of the 0.5 s timer, leaving about 0.467 s in which the loop may
// sleep. A timer that is merely waiting must not mark the picture as changed, but adding a sprite
// must.
TEST_F(EngineTest, IdleSceneReportsNextTimerAndNoChange) {
    scene->schedule(
        "t", [](float) {}, 0.5f);
    rt->frame();
    rt->frame();
    EXPECT_FALSE(Director::get().frameChanged());
    ASSERT_TRUE(Director::get().nextWakeIn().has_value());
    EXPECT_NEAR(*Director::get().nextWakeIn(), 0.5 - 2.0 / 60, 1e-3);
    scene->addChild(Sprite::create("images/a.png"));
    rt->frame();
    EXPECT_TRUE(Director::get().frameChanged());
}

// An emitter advances by itself every frame and keeps the loop awake while
// it is in the running tree; once removed it neither advances nor wakes.
TEST_F(EngineTest, AGlowEmitterStreamsEveryFrameOnlyWhileInTheTree) {
    // No particles exist until a frame has passed. While the glow streams, the next wake is 0,
    // meaning at once. After its release the value is absent altogether, as no timer is left to
    // wait for.
    Handle<GlowEmitter> glow = scene->addChild(GlowEmitter::create());
    glow->setTexture("images/a.png");
    EXPECT_EQ(glow->liveParticles(), 0);
    rt->advance(0.5);
    int streaming = glow->liveParticles();
    EXPECT_GT(streaming, 0);
    ASSERT_TRUE(Director::get().nextWakeIn().has_value());
    EXPECT_EQ(*Director::get().nextWakeIn(), 0.0);
    rt->frame();
    EXPECT_TRUE(Director::get().frameChanged()) << "every frame of a glow is a new picture";

    glow->removeFromParent();
    rt->frame();
    EXPECT_FALSE(glow) << "released at the end of the frame it left in";
    rt->frame();
    EXPECT_FALSE(Director::get().nextWakeIn().has_value()) << "nothing left to animate";
}

// The five seconds spent in the background must not count: 1 + 1 = 2.
TEST_F(EngineTest, BackgroundStopsGameTime) {
    rt->advance(1);
    rt->background();
    rt->advance(5);
    rt->foreground();
    rt->advance(1);
    EXPECT_NEAR(Director::get().time(), 2, 1e-6);
}

TEST_F(EngineTest, NumberLabelSizeAndTransformsForHitTests) {
    fixture::writeSolidPng(dir.file("images/num.png"), 26 * 13, 34, {255, 255, 255, 255});
    auto l = NumberLabel::create("1234", "images/num.png", 26, 34, '.');
    EXPECT_FLOAT_EQ(l->contentSize().width, 104);
    EXPECT_FLOAT_EQ(l->contentSize().height, 34);
    auto parent = scene->addChild(Node::create());
    parent->setScale(2, 0.5f);
    parent->setPosition(100, 100);
    auto s = parent->addChild(Sprite::create("images/big.png"));  // 100 x 60, centre anchor
    s->setPosition(10, 20);
    // The sprite's left edge is at 10 - 50 = -40 in its parent, which the scale of 2 and the
    // offset of 100 turn into 20. Its size of 100 by 60 becomes 200 by 30.
    Rect w = s->worldBounds();
    EXPECT_FLOAT_EQ(w.x, 100 + 2 * (10 - 50));
    EXPECT_FLOAT_EQ(w.width, 200);
    EXPECT_FLOAT_EQ(w.height, 30);
    // The reverse path: (120 - 100) / 2 = 10 and (110 - 100) / 0.5 = 20 is the sprite's own
    // position, so the result is its anchor, (50, 30), measured from its corner.
    Vec2 local = s->toNodeSpace({120, 110});
    EXPECT_NEAR(local.x, 50, 1e-4);
    EXPECT_NEAR(local.y, 30, 1e-4);
}

// A number given a width keeps its place and anchor and shrinks only when it
// would pass that width; clearing the width gives the full size back.
TEST_F(EngineTest, NumberLabelShrinksOnlyPastItsMaxWidth) {
    fixture::writeSolidPng(dir.file("images/num.png"), 26 * 13, 34, {255, 255, 255, 255});
    // maxWidth is in the label's units before its own scale. "12345" is 5 * 26 = 130 wide, shrinks
    // to 110 and shows as 55 at scale 0.5, while "99" is 52, fits 58 and shows as 26.
    struct Case {
        const char* text;
        float anchorX, maxWidth;
        float width;  // world width at scale 0.5
    } cases[] = {
        {"1234", 0, 110, 52},    // 104 fits 110
        {"12345", 0, 110, 55},   // 130 shrinks to 110
        {"123456", 0, 110, 55},  //
        {"100", 0.5f, 58, 29},   // centred: shrinks about its centre
        {"99", 0.5f, 58, 26},    //
        {"123456", 1, 78, 39},   // anchored right: its right edge stays
        {"123456", 0, 0, 78},    // no width: no limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto* l = scene->addChild(NumberLabel::create(c.text, "images/num.png", 26, 34, '.'));
        l->setAnchor(c.anchorX, 0.5f);
        l->setPosition(200, 100);
        l->setScale(0.5f);
        l->setMaxWidth(c.maxWidth);
        Rect r = l->worldBounds();
        EXPECT_NEAR(r.width, c.width, 1e-3);
        // Adding the anchor's share of the width to the left edge gives the anchor's place in the
        // world, which must stay at 200 whether or not the label shrank.
        EXPECT_NEAR(r.x + c.anchorX * r.width, 200, 1e-3) << "the anchor left its place";
        EXPECT_NEAR(r.y + r.height / 2, 100, 1e-3);
        EXPECT_NEAR(r.height / r.width, 34.0f / (26.0f * std::string(c.text).size()), 1e-4) << "aspect kept";
        // Clearing the limit must bring back 26 * 0.5 = 13 for each character, so shrinking may
        // not overwrite the scale that was set.
        l->setMaxWidth(0);
        EXPECT_NEAR(l->worldBounds().width, 13.0f * std::string(c.text).size(), 1e-3);
        l->removeFromParent();
    }
}

// FAIL is reached only if create does not throw. The message has to contain the path as the game
// wrote it.
TEST_F(EngineTest, MissingImageIsAClearError) {
    try {
        Sprite::create("images/nothere.png");
        FAIL();
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("images/nothere.png"), std::string::npos);
    }
}

}  // namespace
