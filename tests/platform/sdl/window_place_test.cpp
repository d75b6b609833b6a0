// The window's last size and place, kept in the user's state folder: the
// file's text both ways, what a damaged file reads as, where the file is,
// and a save into a folder that is not there yet.
#include "engine/platform/sdl/window_place.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "file_fixture.h"

namespace {

using engine::sdl::WindowPlace;

TEST(WindowPlace, ReadsBackWhatItWrites) {
    for (WindowPlace p :
         {WindowPlace{480, 800, 0, false}, WindowPlace{1920, 1080, 1, true}, WindowPlace{16, 16384, 63, false}})
        EXPECT_EQ(engine::sdl::parsePlace(engine::sdl::placeText(p)), p) << engine::sdl::placeText(p);
}

TEST(WindowPlace, ADamagedOrStrangeFileMeansNoPlaceKnown) {
    const char* texts[] = {
        "",
        "size 480 800\ndisplay 0\nfullscreen 0\n",                          // no header
        "sweetlink-window 2\nsize 480 800\ndisplay 0\nfullscreen 0\n",      // another format
        "sweetlink-window 1\nsize 480\ndisplay 0\nfullscreen 0\n",          // half a size
        "sweetlink-window 1\nsize 480 800\nfullscreen 0\n",                 // no display
        "sweetlink-window 1\nsize 480 800 9\ndisplay 0\nfullscreen 0\n",    // a word too many
        "sweetlink-window 1\nsize 8 800\ndisplay 0\nfullscreen 0\n",        // too small
        "sweetlink-window 1\nsize 480 99999\ndisplay 0\nfullscreen 0\n",    // too large
        "sweetlink-window 1\nsize 480 800\ndisplay -1\nfullscreen 0\n",     // no such display
        "sweetlink-window 1\nsize 480 800\ndisplay 0\nfullscreen 2\n",      // neither on nor off
        "sweetlink-window 1\nsize 480 800\ndisplay 0\nfullscreen 0\nx 1\n"  // an unknown line
    };
    for (const char* t : texts) EXPECT_FALSE(engine::sdl::parsePlace(t).known()) << t;
}

TEST(WindowPlace, TheFileLivesInTheUsersStateFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/state/me", "/home/me", "/state/me/sweetlink/window"},
        {"/state/me/", "/home/me", "/state/me/sweetlink/window"},
        {nullptr, "/home/me", "/home/me/.local/state/sweetlink/window"},
        {"", "/home/me", "/home/me/.local/state/sweetlink/window"},
        {"relative/dir", "/home/me", "/home/me/.local/state/sweetlink/window"},  // ignored, as the rule says
    };
    std::optional<std::string> savedXdg, savedHome;
    if (auto* v = std::getenv("XDG_STATE_HOME")) savedXdg = v;
    if (auto* v = std::getenv("HOME")) savedHome = v;
    for (auto& c : cases) {
        c.xdg ? setenv("XDG_STATE_HOME", c.xdg, 1) : unsetenv("XDG_STATE_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(engine::sdl::defaultWindowPlaceFile(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    savedXdg ? setenv("XDG_STATE_HOME", savedXdg->c_str(), 1) : unsetenv("XDG_STATE_HOME");
    savedHome ? setenv("HOME", savedHome->c_str(), 1) : unsetenv("HOME");
}

TEST(WindowPlace, SavedIntoFoldersMadeOnTheWayAndReadAgain) {
    char dir[] = "/tmp/sweetlink-place-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/state/sweetlink/window";
    EXPECT_FALSE(engine::sdl::loadWindowPlace(file).known()) << "nothing kept yet";
    const WindowPlace p{600, 700, 1, true};
    ASSERT_TRUE(engine::sdl::saveWindowPlace(file, p));
    EXPECT_EQ(engine::sdl::loadWindowPlace(file), p);
    EXPECT_EQ(fixture::readFile(file + ".new"), "") << "no temporary file left";
    // A file where the folder should be: not saved, and said so.
    fixture::writeFile(std::string(dir) + "/blocker", "x");
    EXPECT_FALSE(engine::sdl::saveWindowPlace(std::string(dir) + "/blocker/sweetlink/window", p));
    std::system(("rm -rf " + std::string(dir)).c_str());
}

}  // namespace
