// What stands at a path when it is not a regular file, in the words the
// game's messages use ("settings path P is a FIFO, not a file").
#pragma once

#include <sys/stat.h>

namespace engine {

inline const char* fileKindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

}  // namespace engine
