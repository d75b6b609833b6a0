// The sweetlink command line.
#pragma once

#include <optional>
#include <string>

#include "engine/geometry.h"

struct CommandLine {
    bool headless = false;
    std::optional<engine::Size> window;
    float pixelRatio = 1;      // headless: pixels per window point of the frames drawn
    std::string settingsPath;  // empty: the user's data folder
    std::string assets;        // empty: next to the binary, then the install location
    std::optional<long long> time;
    std::string script;  // "-" reads standard input
    std::string stats;
    std::string lang;  // "zh" or "en"; empty: the system's language
    bool help = false, version = false;
};

// Parses argv; on a bad command line returns empty and sets error to a
// one-line message.
std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error);
const char* usageText();
