/*
 * Turns a window's place into a few lines of text and back, and keeps that text in a file. Loading
 * passes what it read to the parser, which gives a default place, known() false, unless the whole
 * text is acceptable. Saving writes the same text to a neighbouring file, then renames it into
 * place.
 */
#include "engine/platform/sdl/window_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/platform/user_folders.h"

namespace engine::sdl {

namespace {

constexpr const char* kHeader = "sweetlink-window 1";
constexpr int kLargest = 16384;

}  // namespace

std::string defaultWindowPlaceFile() {
    return xdgFolder("XDG_STATE_HOME", ".local/state") + "/sweetlink/window";
}

std::string placeText(const WindowPlace& p) {
    std::ostringstream out;
    out << kHeader << "\nsize " << p.width << ' ' << p.height << "\ndisplay " << p.display << "\nfullscreen "
        << (p.fullscreen ? 1 : 0) << '\n';
    return out.str();
}

WindowPlace parsePlace(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    // The match is exact, so changing kHeader makes places saved earlier read as unknown.
    if (!std::getline(in, line) || line != kHeader) return {};
    WindowPlace p;
    bool size = false, display = false, fullscreen = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, rest;
        words >> name;
        // A failed read falls through to the final else: "size 800" rejects the whole text. Of
        // repeated lines, the last counts.
        if (name == "size" && words >> p.width >> p.height) {
            size = true;
        } else if (name == "display" && words >> p.display) {
            display = true;
        } else if (int f = 0; name == "fullscreen" && words >> f && (f == 0 || f == 1)) {
            p.fullscreen = f == 1;
            fullscreen = true;
        } else {
            return {};
        }
        if (words >> rest) return {};
    }
    if (!size || !display || !fullscreen) return {};
    if (p.width < 16 || p.height < 16 || p.width > kLargest || p.height > kLargest || p.display < 0 || p.display > 63)
        return {};
    return p;
}

WindowPlace loadWindowPlace(const std::string& file) {
    std::ifstream in(file);
    if (!in) return {};
    std::string text(4096, '\0');
    // A file under 4096 bytes sets the stream's fail state here, yet gcount() still tells how much
    // arrived.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return parsePlace(text);
}

bool saveWindowPlace(const std::string& file, const WindowPlace& place) {
    const size_t slash = file.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeUserDirectories(file.substr(0, slash))) return false;
    // In the same folder, because rename cannot cross file systems.
    const std::string temp = file + ".new";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string text = placeText(place);
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close comes first in the expression so that the descriptor is released even after a short
    // write.
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), file.c_str()) == 0) return true;
    std::remove(temp.c_str());
    return false;
}

}  // namespace engine::sdl
