// The real title screen on the database store: what the player switches off
// and which levels are open are still so after the game is restarted.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/button.h"
#include "engine/platform/sqlite/sqlite_settings.h"
#include "game_harness.h"

namespace fs = std::filesystem;

namespace {

// The tap points are in the harness's own coordinates. This one works the button pair with tag 100
// and the stored key "music".
constexpr engine::Vec2 kEffectsSwitch{350, 50};
// This one works the pair with tag 200 and the stored key "listen".
constexpr engine::Vec2 kLoopSwitch{430, 50};

// The image of the switch button (tags tag and -tag) that lies on top and reacts.
std::string switchOnTop(GameHarness& h, int tag) {
    // Only buttons directly under a menu count, so another node with the same tag is passed over.
    // When nothing matches, the cast of a null pointer yields null, and the caller answers
    // "missing".
    auto find = [&](int t) {
        return dynamic_cast<engine::Button*>(h.find([&](engine::Node* n) {
            return n->tag() == t && dynamic_cast<engine::Button*>(n) && n->parent() &&
                   n->parent()->typeName() == std::string("menu");
        }));
    };
    auto *a = find(tag), *b = find(-tag);
    if (!a || !b) return "missing";
    // The pair shares one place on the screen, so the higher z is the picture the player sees. The
    // one beneath must be disabled, or a tap could reach the wrong half of the switch. Both
    // failures come back as text, which then shows up in the EXPECT_EQ message.
    auto* top = a->z() > b->z() ? a : b;
    auto* beneath = top == a ? b : a;
    if (!top->enabled() || beneath->enabled()) return "both or neither react";
    return top->image();
}

GameHarness::Options storedIn(const std::string& file) {
    GameHarness::Options o;
    // A diagnostic line from the store fails the test, so these tests also prove that the file was
    // opened and written without complaint.
    o.settings = engine::SqliteSettings::open(file, [](const std::string& line) { ADD_FAILURE() << line; });
    return o;
}

TEST(TitleOnTheDatabase, SwitchesAndTheOpenFirstLevelOutliveARestart) {
    std::string pattern = (fs::temp_directory_path() / "sweetlink-title-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    std::string file = pattern + "/settings.sqlite3";
    {
        // The block ends this game and its store before the file is opened again below.
        GameHarness h(storedIn(file));
        EXPECT_EQ(switchOnTop(h, 100), "images/insert/musicon.png");
        EXPECT_EQ(switchOnTop(h, 200), "images/insert/listenon.png");
        h.advance(1);
        h.tap(kEffectsSwitch.x, kEffectsSwitch.y);
        h.advance(1);
        h.tap(kLoopSwitch.x, kLoopSwitch.y);
        h.advance(1);
    }
    {
        // A new process in all but name: a new store on the same file.
        auto stored = engine::SqliteSettings::open(file);
        // The list is in key order. No tap here concerns "guan1": starting the title screen was
        // enough to open the first level.
        EXPECT_EQ(stored->all(), (std::vector<std::pair<std::string, engine::SettingValue>>{
                                     {"guan1", {engine::SettingValue::Bool, 1}},
                                     {"listen", {engine::SettingValue::Bool, 0}},
                                     {"music", {engine::SettingValue::Bool, 0}},
                                 }));
    }
    {
        GameHarness h(storedIn(file));
        EXPECT_EQ(switchOnTop(h, 100), "images/insert/musicoff.png");
        EXPECT_EQ(switchOnTop(h, 200), "images/insert/listenoff.png");
        // With both switches stored as off, the restarted title asks the sound side for a single
        // "stop" and starts nothing.
        EXPECT_EQ(h.takeSounds(), std::vector<std::string>{"stop"});
    }
    fs::remove_all(pattern);
}

TEST(TitleOnTheDatabase, ASwitchPressedWhileAnotherProcessWritesIsStoredWhenTheGameGoesAway) {
    std::string pattern = (fs::temp_directory_path() / "sweetlink-title-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    std::string file = pattern + "/settings.sqlite3";
    auto store = engine::SqliteSettings::open(file, [](const std::string& line) { ADD_FAILURE() << line; });
    GameHarness::Options o;
    o.settings = store;
    GameHarness h(o);
    h.advance(1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once without changing a row, so the store's next
    // write is refused while the lock is held.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    h.tap(kEffectsSwitch.x, kEffectsSwitch.y);
    h.advance(1);
    // The switch shows off at once; the file has to wait.
    EXPECT_EQ(switchOnTop(h, 100), "images/insert/musicoff.png");
    EXPECT_EQ(store->unsavedCount(), 1u);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The lock has to be gone by now. Going to the background is the one step between one unsaved
    // change and none, so it is what stores the switch.
    h.rt().background();
    EXPECT_EQ(store->unsavedCount(), 0u);
    // A second store reads the file itself, and the default of true means that false can only come
    // from a stored value.
    EXPECT_FALSE(engine::SqliteSettings::open(file)->getBool("music", true));
    fs::remove_all(pattern);
}

}  // namespace
