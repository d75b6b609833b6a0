#include "engine/platform/sdl/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace engine::sdl {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

ErrorHandler g_before = nullptr;

int handleXError(Display* display, XErrorEvent* error) {
    if (isLateWakeup(error->error_code, error->request_code)) return 0;
    return g_before ? g_before(display, error) : 0;
}

}  // namespace

bool isLateWakeup(int errorCode, int requestCode) {
    return errorCode == BadWindow && requestCode == X_SendEvent;
}

void forgiveLateWakeups() {
    static bool installed = false;
    if (installed) return;
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!display || !*display || (driver && *driver && std::strcmp(driver, "x11") != 0)) return;
    // The same libX11 that SDL loads for its X11 video; the handle is kept,
    // for libX11 holds a pointer to the handler to the end.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!x11) return;
    auto set = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler"));
    if (!set) {
        dlclose(x11);
        return;
    }
    g_before = set(handleXError);
    installed = true;
}

}  // namespace engine::sdl
