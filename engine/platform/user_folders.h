// Where the desktop game keeps a player's own files: the XDG base folders
// ($XDG_DATA_HOME for the settings, $XDG_STATE_HOME for the window's place),
// made for the user alone.
#pragma once

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {

// $VARIABLE when it is an absolute path, else ~/underHome (the home folder
// from $HOME, else the password database); no trailing slash.
inline std::string xdgFolder(const char* variable, const char* underHome) {
    std::string folder;
    const char* xdg = std::getenv(variable);
    if (xdg && xdg[0] == '/') {
        folder = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0]) {
            passwd* pw = getpwuid(getuid());
            home = pw && pw->pw_dir && pw->pw_dir[0] ? pw->pw_dir : ".";
        }
        folder.append(home).append("/").append(underHome);
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Creates `dir` and any missing parents with mode 0700 (folders that already
// exist are left as they are). False with `error` filled when it cannot.
inline bool makeUserDirectories(const std::string& dir, std::string* error = nullptr) {
    if (dir.empty()) return true;
    for (size_t end = 1; end <= dir.size(); ++end) {
        if (end != dir.size() && dir[end] != '/') continue;
        std::string part = dir.substr(0, end);
        if (mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) {
            struct stat st {};
            if (stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            if (error) *error = part + " is not a folder";
            return false;
        }
        if (error) *error = "cannot create folder " + part + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace engine
