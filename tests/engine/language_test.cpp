// Which language the game speaks and which file an image path reads in it.
#include "engine/language.h"

#include <gtest/gtest.h>

#include "engine/headless.h"
#include "engine/sprite.h"
#include "png_fixture.h"

using namespace engine;

namespace {

// Only the first two letters count, in either case, so region, script and encoding make no
// difference. A lone "z" is too short to match, and an empty tag gives English.
TEST(Language, TagsStartingWithZhAreChineseEverythingElseEnglish) {
    struct Case {
        const char* tag;
        const char* lang;
    } cases[] = {
        {"zh", "zh"},          {"zh-CN", "zh"},         {"zh_TW.UTF-8", "zh"},
        {"ZH-Hans", "zh"},     {"zh_CN.GB18030", "zh"}, {"en", "en"},
        {"en_US.UTF-8", "en"}, {"de_DE", "en"},         {"C", "en"},
        {"POSIX", "en"},       {"C.UTF-8", "en"},       {"", "en"},
        {"z", "en"},           {"ja_JP", "en"},
    };
    for (const auto& c : cases) EXPECT_EQ(languageFromTag(c.tag), c.lang) << c.tag;
}

// The first variable that is neither null nor empty decides alone, even when it is not Chinese:
// "C" in front of "zh_CN.UTF-8" gives English. With none set, the answer is English too.
TEST(Language, FirstSetAndNonEmptyLocaleVariableWins) {
    struct Case {
        const char *all, *messages, *lang;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "zh_CN.UTF-8", "zh"},
        {nullptr, "en_GB.UTF-8", "zh_CN.UTF-8", "en"},
        {"zh_CN.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "zh"},
        {"C", nullptr, "zh_CN.UTF-8", "en"},
        {"", "", "zh_CN.UTF-8", "zh"},  // empty counts as unset
        {"", "zh_TW", "en_US", "zh"},
    };
    // Null entries are printed as "-" because streaming a null char pointer is not allowed.
    for (const auto& c : cases)
        EXPECT_EQ(languageFromLocale(c.all, c.messages, c.lang), c.expected)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
}

// words.png exists in both folders, 20 high in the shared one and 21 in the English one, so a
// sprite's height tells which file was read. The other two pictures exist in one folder each.
class AssetLookup : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::writeSolidPng(dir.file("images/lookup/words.png"), 40, 20, {255, 0, 0, 255});
        fixture::writeSolidPng(dir.file("lang/en/images/lookup/words.png"), 40, 21, {0, 0, 255, 255});
        fixture::writeSolidPng(dir.file("images/lookup/plain.png"), 30, 30, {0, 255, 0, 255});
        fixture::writeSolidPng(dir.file("lang/en/images/lookup/only-english.png"), 10, 10, {0, 255, 0, 255});
        HeadlessRuntime::Options o;
        o.assets = dir.path();
        rt = std::make_unique<HeadlessRuntime>(o);
    }
    void TearDown() override {
        rt.reset();
        // The language is global and outlives the fixture, so it is put back for the tests that
        // follow.
        setLanguage("zh");
    }
    fixture::TempDir dir;
    std::unique_ptr<HeadlessRuntime> rt;
};

TEST_F(AssetLookup, TheLanguagesOwnFileFirstThenTheSharedOne) {
    const std::string root = dir.path();
    // The folder case works because words.png creates images/lookup under lang/en as well, so
    // checking that the path merely exists would pick the wrong one.
    struct Case {
        const char* lang;
        const char* path;
        std::string file;
    } cases[] = {
        {"en", "images/lookup/words.png", root + "/lang/en/images/lookup/words.png"},
        {"zh", "images/lookup/words.png", root + "/images/lookup/words.png"},
        {"en", "images/lookup/plain.png", root + "/images/lookup/plain.png"},
        {"zh", "images/lookup/plain.png", root + "/images/lookup/plain.png"},
        // A folder of that name is not a file: the shared path is the answer.
        {"en", "images/lookup", root + "/images/lookup"},
        // Nothing in the shared folder: the answer names the shared path, so
        // the error says what the game asked for.
        {"zh", "images/lookup/only-english.png", root + "/images/lookup/only-english.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolveAsset(root, c.lang, c.path), c.file) << c.lang << " " << c.path;
    // assetPath takes no root or language: it uses the runtime's asset folder and the language set
    // here.
    setLanguage("en");
    EXPECT_EQ(assetPath("images/lookup/words.png"), root + "/lang/en/images/lookup/words.png");
}

// Both sprites are made from one path within one runtime, so a picture remembered by that path
// alone would give the second sprite the height of 21. In Chinese, a picture found only in the
// English folder is an error, not a fallback.
TEST_F(AssetLookup, ASpriteKeepsTheGamesPathAndReadsTheLanguagesFile) {
    setLanguage("en");
    auto en = Sprite::create("images/lookup/words.png");
    EXPECT_EQ(en->image(), "images/lookup/words.png");
    EXPECT_FLOAT_EQ(en->contentSize().height, 21);
    setLanguage("zh");
    auto zh = Sprite::create("images/lookup/words.png");
    EXPECT_EQ(zh->image(), "images/lookup/words.png");
    EXPECT_FLOAT_EQ(zh->contentSize().height, 20);
    EXPECT_THROW(Sprite::create("images/lookup/only-english.png"), AssetError);
}

}  // namespace
