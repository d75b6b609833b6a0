// The game in Chinese and in English, as a player meets it: the real screens
// headless, taps on what the screen shows, virtual time, real fonts. Every
// screen is drawn to <build>/language-shots/<lang>-<W>x<H>/ for review, and
// checked: each picture read in the chosen language (its English file where
// one exists), each text in the chosen language and inside the window.
#include "engine/language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "engine/director.h"
#include "engine/platform/sdl/desktop.h"
#include "file_fixture.h"
#include "game/board/games.h"
#include "game/words/say.h"
#include "game/words/words.h"
#include "game_harness.h"
#include "games_access.h"
#include "png_fixture.h"

namespace fs = std::filesystem;

namespace {

// Looks for a byte from 0xE0 up, which in UTF-8 starts a character of three or more bytes, as
// Chinese ones are. ASCII and accented Latin letters (é is 0xC3 0xA9) stay below it, but a curly
// quote (0xE2) counts as Chinese too. The bytes are read as unsigned because a signed char would
// turn 0xE5 negative and miss it.
bool hasChinese(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0xE0) return true;
    return false;
}

// A node counts as shown when it and its whole chain of parents are visible, so a visible child of
// a hidden panel does not. Null gives true, as the loop then has nothing to object to.
bool shown(engine::Node* n) {
    for (; n; n = n->parent())
        if (!n->visible()) return false;
    return true;
}

// The language code does double duty: it is passed to the game, and it names the folder under
// lang/ where look() expects that language's own pictures.
struct Session {
    std::string lang;
    engine::Size window;
};

// Gives for example "en-480x800", used both as the shot folder and as the trace that tells which
// session failed.
std::string name(const Session& s) {
    std::ostringstream out;
    out << s.lang << "-" << s.window.width << "x" << s.window.height;
    return out.str();
}

// One player's session in one language and window, with its shots.
class Player {
public:
    // Members are built in the order they are declared, so the game in h_ is set up before the
    // offscreen target. A null settings pointer is passed on as it is and stands for a first
    // session.
    Player(const Session& s, std::shared_ptr<engine::Settings> settings)
        : session_(s), h_(options(s, std::move(settings))), offscreen_(s.window) {
        dir_ = fs::path(SWEETLINK_SHOT_DIR) / name(s);
        fs::create_directories(dir_);
    }

    GameHarness& h() { return h_; }
    void wait(double s) { h_.advance(s); }
    // Hidden nodes are passed over, so a picture that is present but not shown fails here instead
    // of being tapped. The ASSERT leaves this method only; callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void tapImage(const std::string& image) {
        engine::Node* n = h_.find([&](engine::Node* x) { return shown(x) && imageOf(x) == image; });
        ASSERT_TRUE(n) << image << " is not on screen";
        h_.tapNode(n);
    }

    // Draws the screen into a shot and checks what it shows.
    void look(const std::string& shot) {
        SCOPED_TRACE(shot);
        ASSERT_TRUE(offscreen_.ok());
        // Rendering must come before savePng, which writes the frame last drawn.
        offscreen_.render(engine::director());
        ASSERT_TRUE(offscreen_.savePng((dir_ / (shot + ".png")).string()));
        const std::string root = SWEETLINK_ASSET_DIR;
        const engine::Rect window{0, 0, session_.window.width, session_.window.height};
        int pictures = 0, ownPictures = 0;
        // The checks walk the node tree, not the drawn pixels, so the picture file and the label
        // text are read from the nodes themselves.
        for (engine::Node* n : h_.findAll(shown)) {
            const std::string image = imageOf(n);
            if (!image.empty()) {
                ++pictures;
                const std::string own = root + "/lang/" + session_.lang + "/" + image;
                const std::string& file = engine::texture(image).file;
                // The disk decides which file is right. In English, images/a.png must come from
                // lang/en/images/a.png if that exists, and from images/a.png under the root if it
                // does not.
                if (fs::exists(own)) {
                    ++ownPictures;
                    EXPECT_EQ(file, own) << image;
                } else {
                    EXPECT_EQ(file, root + "/" + image) << image;
                }
            }
            if (auto* label = dynamic_cast<engine::TextLabel*>(n)) {
                // An empty label has no language; without this skip it would count as not Chinese
                // and fail the Chinese sessions.
                if (label->text().empty()) continue;
                // The comparison works both ways: a Chinese session needs Chinese in each
                // non-empty label, an English one must have none. A label of digits alone would
                // therefore pass in English and fail in Chinese.
                EXPECT_EQ(hasChinese(label->text()), session_.lang == "zh") << label->text();
                // Only the left and right sides are checked, since a translation changes above all
                // how wide a text is.
                const engine::Rect r = label->worldBounds();
                EXPECT_GE(r.x, window.x) << label->text() << " runs off the left";
                EXPECT_LE(r.x + r.width, window.width) << label->text() << " runs off the right";
            }
        }
        // Without this a screen with no pictures at all would pass the loop above unchecked.
        EXPECT_GT(pictures, 0);
        if (session_.lang == "zh") {
            EXPECT_EQ(ownPictures, 0) << "Chinese reads the shared pictures";
        }
    }

    // Ends the level at once with the goal reached or not, as a run-out clock does.
    void runOutClock(bool won) {
        Games* g = h_.games();
        ASSERT_TRUE(g);
        // Reaching the goal exactly counts as a win, and a score of 0 as a loss.
        GamesTestAccess::run(*g).score = won ? g->run().goalScore : 0;
        // One tick is left, not none, so the game's own clock takes the last step and ends the
        // level by its usual path.
        GamesTestAccess::run(*g).ticksLeft = 1;
        wait(1.5);  // the clock's last tick, then the panel drops in
        ASSERT_TRUE(h_.findByClass("TanKuang"));
    }

private:
    // Static because it runs in the constructor's initialiser list, while h_ is still being built.
    static GameHarness::Options options(const Session& s, std::shared_ptr<engine::Settings> settings) {
        GameHarness::Options o;
        o.window = s.window;
        o.lang = s.lang;
        o.settings = std::move(settings);
        // Labels are measured with the real fonts, so the bounds look() checks are those of the
        // text as drawn.
        o.text = engine::sdl::ttfTextMeasure();
        return o;
    }

    Session session_;
    GameHarness h_;
    engine::sdl::Offscreen offscreen_;
    fs::path dir_;
};

// The two window sizes differ in shape as well as in scale: 480x800 enlarged 1.5 times would be
// 720x1200, not 720x1280.
const Session kSessions[] = {
    {"zh", {480, 800}},
    {"en", {480, 800}},
    {"zh", {720, 1280}},
    {"en", {720, 1280}},
};

// The Chinese text is the key into the words table. A missing row is reported here, and the empty
// string returned keeps a null pointer from being made into a std::string.
std::string expected(const Session& s, const char* chinese) {
    if (const char* said = words::inLanguage(chinese, engine::languageIndex(s.lang))) return said;
    ADD_FAILURE() << chinese << " is not in the words table";
    return "";
}

// Null while no level is running, so callers test the pointer before they use it.
engine::TextLabel* hintOf(GameHarness& h) {
    return h.games() ? h.games()->hud().hintLabel : nullptr;
}

// One long walk in which each step starts from the screen the step before left open. A fatal
// failure ends the whole test, including the sessions still to come, because later taps would land
// on the wrong screen.
TEST(Languages, AFirstSessionFromTitleToLoseInEachLanguage) {
    for (const Session& s : kSessions) {
        SCOPED_TRACE(name(s));
        Player p(s, nullptr);  // a first session: guide pages and tutorial open
        GameHarness& h = p.h();
        p.wait(1);
        ASSERT_NO_FATAL_FAILURE(p.look("title"));
        ASSERT_NO_FATAL_FAILURE(p.tapImage("images/insert/GameGuide_1.png"));
        p.wait(0.3);
        ASSERT_NO_FATAL_FAILURE(p.look("guide"));
        ASSERT_NO_FATAL_FAILURE(p.tapImage("images/XinShou.png"));
        p.wait(0.3);

        ASSERT_NO_FATAL_FAILURE(p.tapImage("images/insert/play.png"));
        p.wait(0.6);
        ASSERT_STREQ(h.screen()->className(), "Level");
        // The cast gives null both when no child has tag 3 and when that child is not a text
        // label, so the one ASSERT below covers both.
        auto* hint = dynamic_cast<engine::TextLabel*>(h.screen()->getChildByTag(3));
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->text(), expected(s, "左右滑动更换关卡页!!!"));
        ASSERT_NO_FATAL_FAILURE(p.look("map"));

        ASSERT_NO_FATAL_FAILURE(p.tapImage("images/Shop/ShangCheng.png"));
        p.wait(0.5);
        ASSERT_TRUE(h.findByClass("Shop"));
        ASSERT_NO_FATAL_FAILURE(p.look("shop"));
        ASSERT_NO_FATAL_FAILURE(p.tapImage("images/tankuang/btn_close_1.png"));
        p.wait(0.5);
        ASSERT_FALSE(h.findByClass("Shop"));

        // Tag and picture must both match, so neither another node with tag 1 nor another button
        // with the same picture is taken for level 1.
        engine::Node* level1 =
            h.find([](engine::Node* n) { return n->tag() == 1 && imageOf(n) == "images/level/Guan_1.png"; });
        ASSERT_TRUE(level1);
        h.tapNode(level1);
        p.wait(0.5);
        ASSERT_TRUE(h.findByClass("TanKuang"));
        ASSERT_NO_FATAL_FAILURE(p.look("intro"));
        ASSERT_NO_FATAL_FAILURE(p.tapImage("images/tankuang/start_1.png"));
        p.wait(1.1);
        ASSERT_TRUE(h.games());

        // Level 1 of a first session: the three tutorial pages, one tap each.
        for (const char* page :
             {"images/XinShou.png", "images/games/DaoJuTiShi_1.png", "images/games/DaoJuTiShi_2.png"}) {
            // Checked before each tap: the first two taps must leave the tutorial open and the
            // third must close it, which the ASSERT_FALSE after the loop confirms.
            ASSERT_TRUE(h.findByClass("DaoJuYinDao"));
            // The file name without folder and extension names the shot, as in
            // "tutorial-DaoJuTiShi_1".
            const std::string shot = std::string("tutorial-") + fs::path(page).stem().string();
            ASSERT_NO_FATAL_FAILURE(p.look(shot));
            ASSERT_NO_FATAL_FAILURE(p.tapImage(page));
            p.wait(0.1);
        }
        ASSERT_FALSE(h.findByClass("DaoJuYinDao"));
        p.wait(3);  // past "ready" and "go"

        // Each armed item shows its hint above the board.
        const struct {
            const char* button;
            const char* hint;
            const char* shot;
        } items[] = {
            {"images/games/daoju_2.png", "点击需要炸毁的糖果!!!", "board-bomb"},
            {"images/games/daoju_3.png", "点击糖果 消除全部相同类型糖果!!!", "board-same-colour"},
            {"images/games/daoju_4.png", "点击糖果 十字消除糖果!!!", "board-cross"},
        };
        for (const auto& it : items) {
            SCOPED_TRACE(it.shot);
            ASSERT_NO_FATAL_FAILURE(p.tapImage(it.button));
            p.wait(0.1);
            // The pointer is tested first, so a missing level fails the assertion and does not
            // crash it.
            ASSERT_TRUE(hintOf(h) && hintOf(h)->visible());
            EXPECT_EQ(hintOf(h)->text(), expected(s, it.hint));
            // Above the board, below the time bar: one line in either
            // language, whose line box (not its letters) reaches the frame's
            // outer rim by the font's descent.
            engine::Node* board = h.findByImage("images/games/wan.png");
            engine::Node* bar = h.findByImage("images/games/jindubj.png");
            ASSERT_TRUE(board && bar);
            const engine::Rect r = hintOf(h)->worldBounds();
            // The layout limits below are given for a window 480 wide. At 720 the scale is 1.5, so
            // the 30 points allowed for one line become 45.
            const float scale = s.window.width / 480;
            // Points count up from the bottom, so y plus height is the board's top edge. The line
            // box may dip 4 points below it, which is 6 in the wider window.
            EXPECT_GE(r.y, board->worldBounds().y + board->worldBounds().height - 4 * scale);
            EXPECT_LE(r.height, 30 * scale) << "one line";
            EXPECT_LE(r.y + r.height, bar->worldBounds().y);
            ASSERT_NO_FATAL_FAILURE(p.look(it.shot));
            // The same button arms and disarms. An item left armed would still be active when the
            // next one is tapped.
            ASSERT_NO_FATAL_FAILURE(p.tapImage(it.button));  // disarmed again
            p.wait(0.1);
            ASSERT_FALSE(hintOf(h)->visible());
        }

        ASSERT_NO_FATAL_FAILURE(p.tapImage("images/games/stop1.png"));
        p.wait(0.5);
        ASSERT_NO_FATAL_FAILURE(p.look("pause"));
        ASSERT_NO_FATAL_FAILURE(p.tapImage("images/tankuang/goto_1.png"));
        p.wait(0.5);

        ASSERT_NO_FATAL_FAILURE(p.runOutClock(false));
        ASSERT_NO_FATAL_FAILURE(p.look("lose"));
    }
}

TEST(Languages, AWinInEachLanguage) {
    for (const Session& s : kSessions) {
        SCOPED_TRACE(name(s));
        // The flags go into the store before the player is built, because the harness receives it
        // in its constructor.
        auto settings = std::make_shared<engine::MemorySettings>();
        settings->setInt("DaoJuActivity", 1);
        settings->setInt("BigActivity", 1);
        Player p(s, settings);
        p.h().playLevel(2);
        // "ready", then "go", each shot as it grows (it goes once grown).
        for (const char* image : {"images/games/ready.png", "images/games/go.png"}) {
            engine::Node* n = nullptr;
            // Looks the picture up anew on each pass, since the node may come and go, and stops
            // once it has grown to 1.2 times its size. After 240 passes it gives up; if the
            // picture never appeared, n is null and the ASSERT below reports it.
            for (int frame = 0; frame < 240 && !(n && n->scaleX() >= 1.2f); ++frame) {
                p.wait(0);
                n = p.h().findByImage(image);
            }
            ASSERT_TRUE(n) << image;
            ASSERT_NO_FATAL_FAILURE(p.look(fs::path(image).stem().string()));
        }
        p.wait(1);
        ASSERT_NO_FATAL_FAILURE(p.runOutClock(true));
        p.wait(3);  // the stars have landed
        ASSERT_NO_FATAL_FAILURE(p.look("win"));
    }
}

TEST(Languages, EveryChineseTextInTheGamesCodeHasAFormInEveryLanguage) {
    // The texts the game writes are Chinese literals in its code (and the
    // painters' in the asset generator's); each one is a row of the words
    // table, whose other columns carry no Chinese.
    static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    // A set, so a text written in several places is checked once.
    std::set<std::string> found;
    for (const char* folder : {SWEETLINK_GAME_SOURCES, SWEETLINK_ASSETGEN_SOURCES}) {
        for (const auto& f : fs::recursive_directory_iterator(folder)) {
            const std::string ext = f.path().extension().string();
            // words.cpp holds the table itself; reading it would make each row count as a text in
            // use.
            if (!f.is_regular_file() || (ext != ".cpp" && ext != ".h") || f.path().filename() == "words.cpp") continue;
            const std::string source = fixture::readFile(f.path());
            // The pattern runs over raw source, so a quoted Chinese text inside a comment is
            // collected too. Group 1 is the text between the quotes.
            for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it)
                if (hasChinese((*it)[1]) && !words::isBrand((*it)[1].str())) found.insert((*it)[1]);
        }
    }
    // A lower bound against a wrong folder or a broken pattern, either of which would find nothing
    // and let the checks below pass.
    EXPECT_GE(found.size(), 40u);
    std::set<std::string> known;
    for (const words::Row& row : words::table()) {
        known.insert(row[0]);
        // Starts at 1 because column 0 is the Chinese text that serves as the key.
        for (int lang = 1; lang < engine::kLanguageCount; ++lang) {
            const char* said = row[static_cast<size_t>(lang)];
            // Fatal, because the next line would build a std::string from the null pointer.
            ASSERT_NE(said, nullptr) << row[0] << " has no " << engine::kLanguages[lang].code << " form";
            EXPECT_FALSE(hasChinese(said)) << said;
            EXPECT_STRNE(said, "") << row[0];
        }
    }
    // The set drops repeated keys, so the sizes agree only if no Chinese text has two rows.
    EXPECT_EQ(known.size(), words::table().size()) << "a text has one row";
    for (const std::string& text : found) EXPECT_TRUE(known.count(text)) << text << " is not in the words table";

    for (const words::Row& row : words::table()) {
        for (int lang = 0; lang < engine::kLanguageCount; ++lang) {
            // The language is global state that say() reads, so it is set anew before each lookup.
            engine::setLanguage(engine::kLanguages[lang].code);
            EXPECT_STREQ(say(row[0]), row[static_cast<size_t>(lang)]);
        }
    }
    // Puts the language back to Chinese after the loop, then shows that a text without a row comes
    // back unchanged.
    engine::setLanguage("zh");
    EXPECT_STREQ(say("not in the table"), "not in the table");
}

TEST(Languages, TheBinaryFollowsLangThenTheLocaleVariables) {
    // LC_ALL comes before LC_MESSAGES, and that before LANG. An empty variable is passed over,
    // while "C" settles the search and gives English even if LANG is Chinese. The --lang option
    // beats them all, and with nothing set the game is in English.
    const struct {
        const char* env;
        const char* args;
        const char* lang;
    } cases[] = {
        {"", "", "en"},
        {"LANG=zh_CN.UTF-8", "", "zh"},
        {"LANG=en_US.UTF-8", "", "en"},
        {"LC_ALL=C LANG=zh_CN.UTF-8", "", "en"},
        {"LC_ALL= LC_MESSAGES=zh_TW.UTF-8 LANG=en_US.UTF-8", "", "zh"},
        {"LC_MESSAGES= LANG=zh_SG", "", "zh"},
        {"LANG=zh_CN.UTF-8", "--lang en", "en"},
        {"LC_ALL=en_US.UTF-8", "--lang zh", "zh"},
    };
    fixture::TempDir tmp;
    const std::string script = tmp.file("map.script");
    // The stream is a temporary, closed at the end of this statement, so the script is fully on
    // disk before the binary reads it. The script taps through to the level map and dumps that
    // screen.
    std::ofstream(script) << "wait 1\ntap 240 350\nwait 0.6\ndump " << tmp.file("map.json") << "\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.env) + " " + c.args);
        // Without this a run that writes no dump could be judged by the one from the case before;
        // fresh settings likewise keep the runs apart.
        fs::remove(tmp.file("map.json"));
        fs::remove(tmp.file("settings.sqlite3"));
        // The -u options drop the locale variables of whoever runs the tests, so that those of the
        // case alone decide.
        const std::string command = std::string("env -u LC_ALL -u LC_MESSAGES -u LANG ") + c.env + " " +
                                    SWEETLINK_BINARY + " --headless " + c.args + " --assets " + SWEETLINK_ASSET_DIR +
                                    " --settings " + tmp.file("settings.sqlite3") + " --script " + script;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string dump = fixture::readFile(tmp.file("map.json"));
        const bool zh = dump.find("左右滑动更换关卡页!!!") != std::string::npos;
        const bool en =
            dump.find(words::inLanguage("左右滑动更换关卡页!!!", engine::languageIndex("en"))) != std::string::npos;
        // Both languages are checked, so a dump with neither text, or with both, fails.
        EXPECT_EQ(zh, std::string(c.lang) == "zh");
        EXPECT_EQ(en, std::string(c.lang) == "en");
        // The dump names the game's paths in either language.
        EXPECT_NE(dump.find("\"images/level/back_1.png\""), std::string::npos);
        EXPECT_EQ(dump.find("lang/en"), std::string::npos);
    }
}

}  // namespace
