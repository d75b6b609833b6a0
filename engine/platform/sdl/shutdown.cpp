#include <SDL.h>

#include "engine/platform/sdl/desktop.h"
#include "engine/platform/sdl/x11_errors.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace engine::sdl {

void keepLibrariesForLeakCheck() {
#if defined(__SANITIZE_ADDRESS__)
    // The leak check runs after main: a library unloaded before then (the
    // OpenGL driver goes when the video system quits) takes its globals with
    // it, and what only they still point to looks leaked, with no library
    // to name it by. Marking every loaded library as never to be unloaded
    // keeps that memory visibly reachable. Only in sanitizer builds.
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && info->dlpi_name[0])
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (auto& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

void shutDown() {
    // The sound device was closed by its owner; SDL itself goes last, which
    // closes its D-Bus connection and the display.
    keepLibrariesForLeakCheck();
    // With the X connection cut, SDL's clean-up would wait for ever.
    if (displayConnectionLost()) return;
    SDL_Quit();
}

}  // namespace engine::sdl
