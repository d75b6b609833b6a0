#include "engine/platform/sdl/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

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
    // SDL loads libX11 itself when it runs on X11; it is not loaded here.
    // The handle is kept: libX11 holds a pointer to the handler to the end.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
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
