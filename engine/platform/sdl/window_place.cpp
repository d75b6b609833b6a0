#include "engine/platform/sdl/window_place.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine::sdl {

namespace {

constexpr const char* kHeader = "sweetlink-window 1";
constexpr int kLargest = 16384;

bool makeFolders(const std::string& dir) {
    for (size_t end = 1; end <= dir.size(); ++end) {
        if (end != dir.size() && dir[end] != '/') continue;
        const std::string part = dir.substr(0, end);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string defaultWindowPlaceFile() {
    std::string state;
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && xdg[0] == '/') {
        state = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0]) {
            passwd* pw = getpwuid(getuid());
            home = pw && pw->pw_dir && pw->pw_dir[0] ? pw->pw_dir : ".";
        }
        state.append(home).append("/.local/state");
    }
    while (state.size() > 1 && state.back() == '/') state.pop_back();
    return state.append("/sweetlink/window");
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
    if (!std::getline(in, line) || line != kHeader) return {};
    WindowPlace p;
    bool size = false, display = false, fullscreen = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, rest;
        words >> name;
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
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return parsePlace(text);
}

bool saveWindowPlace(const std::string& file, const WindowPlace& place) {
    const size_t slash = file.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(file.substr(0, slash))) return false;
    const std::string temp = file + ".new";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string text = placeText(place);
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), file.c_str()) == 0) return true;
    std::remove(temp.c_str());
    return false;
}

}  // namespace engine::sdl
