// The script runner: its errors and the shape of its dump.
#include "game/app/script.h"

#include <gtest/gtest.h>

#include "game/app/command_line.h"
#include "game_harness.h"
#include "json_value.h"

namespace {

TEST(ScriptParse, RejectsBadLinesWithTheirLineNumbers) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"jump 1 2", "script:7: unknown command 'jump'"},
        {"wait soon", "script:7: bad number 'soon' for wait"},
        {"wait -1", "script:7: wait needs a time from 0 to 10000000 seconds"},
        {"tap 10", "script:7: tap takes 2 arguments, got 1"},
        {"drag 1 2 3 4 0", "script:7: bad move count '0' for drag (1 to 10000)"},
        {"set-bool music yes", "script:7: set-bool takes true or false, got 'yes'"},
        {"set-int RMB 1e3", "script:7: bad integer '1e3' for set-int"},
        {"play-level x", "script:7: bad level 'x' for play-level"},
        {"quit now", "script:7: quit takes 0 arguments, got 1"},
        // Limits, so that no value can overflow the game or hold the runner for ever.
        {"wait 10000001", "script:7: wait needs a time from 0 to 10000000 seconds"},
        {"drag 1 2 3 4 10001", "script:7: bad move count '10001' for drag (1 to 10000)"},
        {"play-level 0", "script:7: level 0 for play-level is out of range (1 to 10000)"},
        {"play-level 10001", "script:7: level 10001 for play-level is out of range (1 to 10000)"},
        {"play-level 2147483647", "script:7: level 2147483647 for play-level is out of range (1 to 10000)"},
        // A '#' inside a word is part of it.
        {"tap 10 20#x", "script:7: bad number '20#x' for tap"},
        {"dump", "script:7: dump takes 1 argument, got 0"},
        {"dump   # only a comment", "script:7: dump takes 1 argument, got 0"},
    };
    for (const auto& c : cases) {
        Script s({});
        auto err = s.addLine(c.line, 7);
        ASSERT_TRUE(err.has_value()) << c.line;
        EXPECT_EQ(*err, c.message);
    }
    Script s({});
    EXPECT_FALSE(s.addLine("   # a comment", 1));
    EXPECT_FALSE(s.addLine("#no space", 1));
    EXPECT_FALSE(s.addLine("", 2));
    EXPECT_FALSE(s.addLine("tap 10 20 # trailing comment", 3));
    EXPECT_FALSE(s.addLine("tap 10 20\t# after a tab\r", 3));
    // A NUL once cut a line (and a file name) short.
    auto nul = s.addLine(std::string("dump /tmp/a\0b.json", 19), 4);
    ASSERT_TRUE(nul.has_value());
    EXPECT_EQ(*nul, "script:4: the line holds a NUL byte");
}

// Runs a script through feed() the way the browser does: one call per frame.
long framesPlayedByFeeding(GameHarness& h, const std::vector<std::string>& chunks, std::string& err) {
    Script s({});
    long start = engine::director().frame();
    for (auto& c : chunks) s.feed(c);
    s.end();
    while (s.run([] {}, true, err) && s.busy()) h.rt().frame();
    return engine::director().frame() - start;
}

TEST(ScriptRun, FedTextPlaysFrameByFrameAsTheHeadlessRunnerPlaysIt) {
    GameHarness h;
    std::string err;
    // tap: 1 frame; wait 0.5: 30; drag of 4 moves: 5; a line split over two feeds; no newline at the end.
    EXPECT_EQ(framesPlayedByFeeding(h, {"tap 5 5\nwa", "it 0.5\n# note\ndrag 10 10 100 10 4"}, err), 36);
    EXPECT_EQ(err, "");
    // Lines fed are numbered on; a bad one ends the run after the lines before it played.
    EXPECT_EQ(framesPlayedByFeeding(h, {"wait 0.1\n\njump\nwait 9\n"}, err), 6);
    EXPECT_EQ(err, "script:3: unknown command 'jump'");
}

TEST(ScriptRun, ADragStepsItselfWithoutExpandingAndQuitStopsBeforeTheRest) {
    GameHarness h;
    Script s({});
    ASSERT_FALSE(s.addLine("drag 10 400 470 400 10000", 1));
    // One frame at a time, as a window plays it: the drag is under way, frame by frame.
    std::string err;
    long start = engine::director().frame();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(s.run([] {}, true, err));
        EXPECT_TRUE(s.waiting());
        h.rt().frame();
    }
    EXPECT_EQ(engine::director().frame() - start, 100);
    // A wait is under way from its first frame on.
    Script w({});
    ASSERT_FALSE(w.addLine("wait 1", 1));
    EXPECT_FALSE(w.waiting());
    ASSERT_TRUE(w.run([] {}, true, err));
    EXPECT_TRUE(w.waiting());
    // quit first: nothing after it is read or run, however long it is.
    Script q({});
    q.feed("quit\n");
    for (int i = 0; i < 2000; ++i) q.feed("drag 0 0 400 400 10000\n");
    EXPECT_FALSE(q.run([] { FAIL() << "a frame ran after quit"; }, false, err));
    EXPECT_EQ(err, "");
    EXPECT_FALSE(q.busy());
}

TEST(ScriptRun, WaitRoundsToFramesAndTapTakesOneFrame) {
    GameHarness h;
    long start = engine::director().frame();
    Script s({});
    ASSERT_FALSE(s.addLine("wait 0", 1));
    ASSERT_FALSE(s.addLine("wait 0.5", 2));
    ASSERT_FALSE(s.addLine("tap 5 5", 3));
    ASSERT_FALSE(s.addLine("drag 10 10 100 10 4", 4));
    std::string err;
    EXPECT_TRUE(s.run([&] { h.rt().frame(); }, false, err));
    EXPECT_EQ(engine::director().frame() - start, 1 + 30 + 1 + 5);
}

TEST(ScriptRun, QuitEndsTheSessionAndSetsWriteSettings) {
    GameHarness h;
    Script s({});
    ASSERT_FALSE(s.addLine("set-int RMB 40", 1));
    ASSERT_FALSE(s.addLine("set-bool music false", 2));
    ASSERT_FALSE(s.addLine("quit", 3));
    ASSERT_FALSE(s.addLine("set-int RMB 99", 4));
    std::string err;
    EXPECT_FALSE(s.run([&] { h.rt().frame(); }, false, err));
    EXPECT_TRUE(err.empty());
    EXPECT_EQ(h.settings().getInt("RMB"), 40);
    EXPECT_FALSE(h.settings().getBool("music", true));
}

TEST(Dump, HasTheContractShape) {
    GameHarness h;
    h.advance(0.5);
    h.settings().setBool("listen", true);
    h.settings().setInt("RMB", 7);
    JsonValue d = JsonValue::parse(makeDump());
    EXPECT_NEAR(d["time"].num(), 0.5, 1e-9);
    EXPECT_EQ(d["frame"].integer(), 30);
    EXPECT_EQ(d["scene"].s, "HelloWorld");
    for (auto k : {"daoju", "one", "level", "mynumber", "gonumber", "xiaYiGuan"})
        EXPECT_EQ(d["state"][k].type, JsonValue::Number) << k;
    EXPECT_EQ(d["settings"]["listen"].type, JsonValue::Bool);
    EXPECT_EQ(d["settings"]["RMB"].integer(), 7);
    EXPECT_EQ(d["sounds"].type, JsonValue::Array);
    EXPECT_EQ(d["log"].type, JsonValue::Array);
    EXPECT_FALSE(d.has("board"));
    const JsonValue& tree = d["tree"];
    EXPECT_EQ(tree["type"].s, "scene");
    const JsonValue& screen = tree["children"][0];
    EXPECT_EQ(screen["class"].s, "HelloWorld");
    for (auto k : {"tag", "z", "x", "y", "anchor", "scale", "rotation", "opacity", "color", "visible", "size", "world",
                   "actions", "children"})
        EXPECT_TRUE(screen.has(k)) << k;
    // Sounds are those since the previous dump.
    JsonValue again = JsonValue::parse(makeDump());
    EXPECT_TRUE(again["sounds"].a.empty());
}

TEST(Dump, IsValidJsonWhateverBytesTheSettingsKeysHold) {
    GameHarness h;
    struct Case {
        std::string key, shown;  // as stored, as the dump shows it
    } cases[] = {
        {"plain", "plain"},
        {"\xe7\xb3\x96", "\xe7\xb3\x96"},                                          // a whole character stays
        {"a\xff", "a\xef\xbf\xbd"},                                                // a byte that never starts one
        {"\xe7\xb3", "\xef\xbf\xbd\xef\xbf\xbd"},                                  // cut off
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                                  // overlong '/'
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},                  // a surrogate
        {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // beyond U+10FFFF
        {"tab\tand\x01", "tab\tand\x01"},                                          // escaped, read back as they were
    };
    for (auto& c : cases) h.settings().setInt(c.key, 1);
    JsonValue d = JsonValue::parse(makeDump());
    for (auto& c : cases) EXPECT_TRUE(d["settings"].has(c.shown)) << c.key;
}

TEST(Dump, ShowsTheBoardOnlyOnTheGameScreen) {
    GameHarness h;
    Script s({});
    ASSERT_FALSE(s.addLine("play-level 3", 1));
    std::string err;
    ASSERT_TRUE(s.run([&] { h.rt().frame(); }, false, err));
    // play-level takes effect at once: no frame has run.
    JsonValue d = JsonValue::parse(makeDump());
    EXPECT_EQ(d["scene"].s, "Games");
    ASSERT_TRUE(d.has("board"));
}

TEST(CommandLine, ErrorsAreOneLine) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus' (see --help)"},
        {{"--window", "720by1280"}, "bad window size '720by1280' (expected WxH, e.g. 720x1280)"},
        {{"--window"}, "--window needs a value"},
        {{"--time", "-3"}, "bad time '-3' (whole seconds since the epoch, 0 to 253402300799)"},
        // Near the top of its range the clock once overflowed.
        {{"--time", "9223372036854775807"},
         "bad time '9223372036854775807' (whole seconds since the epoch, 0 to 253402300799)"},
        {{"--time", "253402300800"}, "bad time '253402300800' (whole seconds since the epoch, 0 to 253402300799)"},
        {{"--lang", "fr"}, "bad language 'fr' (zh or en)"},
        {{"--lang", "zh_CN"}, "bad language 'zh_CN' (zh or en)"},
        {{"--lang"}, "--lang needs a value"},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv{const_cast<char*>("sweetlink")};
        for (auto* a : c.args) argv.push_back(const_cast<char*>(a));
        std::string err;
        EXPECT_FALSE(parseCommandLine(static_cast<int>(argv.size()), argv.data(), err));
        EXPECT_EQ(err, c.error);
    }
    std::vector<char*> ok{const_cast<char*>("sweetlink"), const_cast<char*>("--headless"),
                          const_cast<char*>("--window"),  const_cast<char*>("720x1280"),
                          const_cast<char*>("--time"),    const_cast<char*>("1700000000"),
                          const_cast<char*>("--lang"),    const_cast<char*>("en")};
    std::string err;
    auto c = parseCommandLine(static_cast<int>(ok.size()), ok.data(), err);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->headless);
    EXPECT_FLOAT_EQ(c->window->height, 1280);
    EXPECT_EQ(*c->time, 1700000000);
    EXPECT_EQ(c->lang, "en");
}

}  // namespace
