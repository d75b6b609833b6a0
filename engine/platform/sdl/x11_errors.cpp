#include "engine/platform/sdl/x11_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace engine::sdl {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using IoErrorHandler = int (*)(Display*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using IoExitHandler = void (*)(Display*, void*);
using SetIoExitHandler = void (*)(Display*, IoExitHandler, void*);

void* g_x11 = nullptr;
ErrorHandler g_before = nullptr;
std::atomic<unsigned long> g_window{0};
std::atomic<bool> g_lost{false}, g_cut{false};

int handleXError(Display* display, XErrorEvent* error) {
    if (isLateWakeup(error->error_code, error->request_code)) return 0;
    if (isAboutLostWindow(error->error_code, error->resourceid, g_window.load())) {
        g_lost = true;
        return 0;
    }
    return g_before ? g_before(display, error) : 0;
}

// The connection is cut: Xlib's own handler would say so and end the
// process; the game ends by itself instead, as when its window is closed.
// A loop waiting for events is woken, as by a close.
void noteCut() {
    if (g_cut.exchange(true)) return;
    g_lost = true;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}
int handleLostConnection(Display*) {
    noteCut();
    return 0;
}
void carryOnAfterLostConnection(Display*, void*) {
    noteCut();
}

// SDL hands on every X event once asked for them; only the window's end is
// kept, so that the others do not wake the waiting loop for nothing.
int keepOnlyTheWindowsEnd(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) return 1;
    return noteWindowDestroyed(*event) ? 1 : 0;
}

}  // namespace

bool isLateWakeup(int errorCode, int requestCode) {
    return errorCode == BadWindow && requestCode == X_SendEvent;
}

bool isAboutLostWindow(int errorCode, unsigned long resource, unsigned long window) {
    // An extension's own error (GLXBadDrawable, ...) about the window says the same.
    return window != 0 && resource == window &&
           (errorCode == BadWindow || errorCode == BadDrawable || errorCode >= FirstExtensionError);
}

void forgiveLateWakeups() {
    if (g_x11) return;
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
    g_x11 = x11;
}

void watchWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!g_x11 || !window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    g_window = info.info.x11.window;
    g_lost = false;
    SDL_SetEventFilter(keepOnlyTheWindowsEnd, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // libX11 1.7 and later let a program live on past a cut connection.
    auto setExit = reinterpret_cast<SetIoExitHandler>(dlsym(g_x11, "XSetIOErrorExitHandler"));
    auto setIo = reinterpret_cast<SetIoErrorHandler>(dlsym(g_x11, "XSetIOErrorHandler"));
    if (setExit && setIo) {
        setIo(handleLostConnection);
        setExit(info.info.x11.display, carryOnAfterLostConnection, nullptr);
    }
}

bool windowLost() {
    return g_lost.load();
}

bool displayConnectionLost() {
    return g_cut.load();
}

bool noteWindowDestroyed(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != DestroyNotify || g_window.load() == 0 || x.xdestroywindow.window != g_window.load()) return false;
    g_lost = true;
    return true;
}

}  // namespace engine::sdl
