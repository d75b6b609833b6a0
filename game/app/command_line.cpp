/*
 * Turns the arguments into a CommandLine or one error message, and builds the help text.
 * parseCommandLine goes through them once, and an option with a value takes the next argument
 * whatever it looks like. Numbers must be used up to their last character and lie in range. The
 * first fault ends the parse with nullopt and `error` set, while the rule that joins two options
 * waits until all are read, so their order does not matter.
 */
#include "game/app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/language.h"

namespace {
constexpr long long kMaxTime = 253402300799;  // 9999-12-31 23:59:59 UTC

bool parseSize(const std::string& s, engine::Size& out) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    char* end = nullptr;
    // The strto functions set errno on overflow but do not clear it on success, so an old error
    // would otherwise refuse a good size. One reset serves both numbers.
    errno = 0;
    long w = std::strtol(s.c_str(), &end, 10);
    // The width must end right at the 'x'. For "x800" no digits are read and this still holds, but
    // the width is then 0 and the minimum of 16 refuses it.
    if (end != s.c_str() + x) return false;
    long h = std::strtol(s.c_str() + x + 1, &end, 10);
    // "720x1280px" fails on the letters left over, "720x" on a height of 0. `out` is written only
    // after every check.
    if (errno || *end != '\0' || w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}
}  // namespace

std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error) {
    CommandLine c;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves the loop's own index on, so the value is not read as an option next. In
        // "--settings --headless" the second word becomes the path.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            c.headless = true;
        } else if (a == "--help" || a == "-h") {
            // Only noted here: parsing goes on, so an unknown option after --help is still an
            // error.
            c.help = true;
        } else if (a == "--version") {
            c.version = true;
        } else if (a == "--window") {
            if (!value(v)) return std::nullopt;
            engine::Size s;
            if (!parseSize(v, s)) {
                error = "bad window size '" + v + "' (expected WxH, e.g. 720x1280)";
                return std::nullopt;
            }
            c.window = s;
        } else if (a == "--pixel-ratio") {
            if (!value(v)) return std::nullopt;
            char* end = nullptr;
            errno = 0;
            const double r = std::strtod(v.c_str(), &end);
            // Written as a negated range so that "nan", which strtod accepts and which fails every
            // comparison, is refused. An empty value needs its own test, because nothing is read
            // and `end` already stands at the closing zero.
            if (v.empty() || errno || *end != '\0' || !(r >= 1 && r <= 4)) {
                error = "bad pixel ratio '" + v + "' (1 to 4, e.g. 3 for a phone's screen)";
                return std::nullopt;
            }
            c.pixelRatio = static_cast<float>(r);
        } else if (a == "--settings") {
            if (!value(c.settingsPath)) return std::nullopt;
            if (c.settingsPath.empty()) {
                error = "--settings needs a file name";
                return std::nullopt;
            }
        } else if (a == "--assets") {
            // Taken as given, like the script and stats names below; no file is opened while
            // parsing.
            if (!value(c.assets)) return std::nullopt;
        } else if (a == "--time") {
            if (!value(v)) return std::nullopt;
            char* end = nullptr;
            errno = 0;
            // A number too large for long long comes back as the largest one with errno set, so it
            // cannot pass as a valid time.
            long long t = std::strtoll(v.c_str(), &end, 10);
            // Up to the end of the year 9999: the clock then runs for ages without leaving its range.
            if (v.empty() || errno || *end != '\0' || t < 0 || t > kMaxTime) {
                error = "bad time '" + v + "' (whole seconds since the epoch, 0 to " + std::to_string(kMaxTime) + ")";
                return std::nullopt;
            }
            c.time = t;
        } else if (a == "--script") {
            if (!value(c.script)) return std::nullopt;
        } else if (a == "--stats") {
            if (!value(c.stats)) return std::nullopt;
        } else if (a == "--lang") {
            if (!value(c.lang)) return std::nullopt;
            // A language's own code, as the engine names it (not a locale or a tag).
            if (engine::languageIndex(c.lang) < 0) {
                error = "bad language '" + c.lang + "' (" + engine::languageCodes(" or ") + ")";
                return std::nullopt;
            }
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return std::nullopt;
        }
    }
    // The ratio itself is compared, not whether the option was given, so "--pixel-ratio 1" passes
    // without --headless.
    if (c.pixelRatio != 1 && !c.headless) {
        error = "--pixel-ratio is for --headless frames (a window draws at its display's)";
        return std::nullopt;
    }
    return c;
}

// Read by help2man for the manual page too (packaging/): "Usage:" becomes its
// synopsis, each "Heading:" line after a blank line a section of its own.
const char* usageText() {
    // Built on the first call and kept until the process ends, which is what lets the function
    // return a bare pointer into it.
    static const std::string text = [] {
        // The languages' line from engine/languages.txt.
        std::string langOption = "  --lang " + engine::languageCodes("|");
        // Pads to column 20, where the other options' descriptions begin. The two spaces, "--lang"
        // and a space take 9, so five characters of codes make 14 and get 6 spaces; a line of 20
        // or more still gets one.
        langOption.resize(std::max<size_t>(langOption.size() + 1, 20), ' ');
        // Names the table's first language as the one matched by locale and its last as the one
        // for all others, so reordering the table changes this sentence.
        const std::string defaultLang = std::string(engine::kLanguages[0].code) + " for a " +
                                        engine::kLanguages[0].tagStart + "* locale, else " +
                                        engine::kLanguages[engine::kLanguageCount - 1].code;
        // The limits in this text are written out by hand: a change to the pixel ratio's range or
        // to kMaxTime has to be made here as well.
        return "Usage: sweetlink [options]\n"
               "Sweet Link, a casual puzzle game: link candies of one kind against the clock.\n"
               "Without options it opens its window; with --headless it plays a script unseen.\n"
               "\n"
               "Options:\n"
               "  --headless        no window, no audio; offscreen frames, virtual time (needs --script)\n"
               "  --window WxH      window size in points (default 480x800); the 480x800 view fits it by one factor\n"
               "  --pixel-ratio R   headless: pixels per window point of the frames (1 to 4, default 1)\n"
               "  --settings PATH   stored settings database (default: the user's data folder)\n"
               "  --assets DIR      folder holding images/ and musics/\n"
               "  --time T          wall clock start in seconds since the epoch, 0 to 253402300799 (headless: 0)\n"
               "  --script FILE     run script commands from FILE ('-' reads standard input)\n"
               "  --stats FILE      write frame statistics as JSON at exit\n" +
               langOption + "the game's language (default: " + defaultLang +
               ")\n"
               "  --help            this text\n"
               "  --version         the game's version\n"
               "\n"
               "Keys:\n"
               "  Escape, P         pause a running level; close the open panel or dialog as its close button does\n"
               "  F11, Alt+Enter    full screen on and off\n"
               "  Ctrl+Q            quit\n"
               "  Losing the focus or minimising the window pauses a running level. The window opens\n"
               "  at its last size and display.\n"
               "\n"
               "Script commands:\n"
               "  wait S | down X Y | move X Y | up X Y | tap X Y | drag X1 Y1 X2 Y2 [N]\n"
               "  | background | foreground | set-int KEY N | set-bool KEY true|false\n"
               "  | play-level N [MASK] | dump FILE | shot FILE | quit\n"
               "  Limits: wait 0 to 10000000 s, drag N 1 to 10000 moves, play-level N 1 to 10000;\n"
               "  # starts a comment at the start of a line or after a space; FILE is the rest of the line;\n"
               "  dump and shot replace only a regular file (or nothing).\n"
               "\n"
               "Exit status:\n"
               "  0 played; 1 a failure while playing (settings that could not be saved are named);\n"
               "  2 a bad command line, a script error, missing art, or no display to open a window on.\n";
    }();
    return text.c_str();
}
