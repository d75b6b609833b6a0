// Under a real X server: a wakeup event sent to a window that has just
// closed (as SDL sends one over its second connection while the game quits)
// is let pass, also when its error is read as SDL closes its display (SDL
// puts back the handler it found first), and every other X error still
// reaches the handler there was before. Exits 0 when all hold; run under
// Xvfb by tests/support/with-xvfb.
#include <SDL.h>

#include <cstdio>

#include "engine/platform/sdl/desktop.h"
#include "engine/platform/sdl/x11_errors.h"

// After the engine's headers: Xlib defines short macros (None, Bool, Status).
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

int g_passedOn = 0;
unsigned char g_lastRequest = 0;

int recordingHandler(Display*, XErrorEvent* e) {
    ++g_passedOn;
    g_lastRequest = e->request_code;
    return 0;
}

// A wakeup sent to a window that is gone, its answer not read yet.
void sendLateWakeup(Display* display) {
    Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display, w);
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = w;
    wake.xclient.format = 8;
    XSendEvent(display, w, False, NoEventMask, &wake);
    XFlush(display);
}

}  // namespace

int main() {
    int failed = 0;
    // The handler before ours records what it is given (Xlib's own would exit).
    XSetErrorHandler(recordingHandler);
    // As the game starts its window: ours first, then SDL's video.
    engine::sdl::forgiveLateWakeups();
    engine::sdl::forgiveLateWakeups();  // a second call changes nothing
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::printf("cannot start SDL's video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("late wakeup", 0, 0, 10, 10, SDL_WINDOW_HIDDEN);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        std::printf("no X11 window from SDL\n");
        return 1;
    }
    // Pending on SDL's own connection as SDL closes it, as at the game's quit.
    sendLateWakeup(info.info.x11.display);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (g_passedOn != 0) {
        std::printf("FAILED: a wakeup to a closed window was reported as an error as SDL closed its display\n");
        failed = 1;
    }

    Display* first = XOpenDisplay(nullptr);
    if (!first) {
        std::printf("no X display\n");
        return 1;
    }
    sendLateWakeup(first);
    XSync(first, False);
    if (g_passedOn != 0) {
        std::printf("FAILED: a wakeup to a closed window was reported as an error\n");
        failed = 1;
    }
    Window gone = XCreateSimpleWindow(first, DefaultRootWindow(first), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(first, gone);
    XMapWindow(first, gone);
    XSync(first, False);
    if (g_passedOn != 1 || g_lastRequest != X_MapWindow) {
        std::printf("FAILED: another X error (mapping a closed window) did not reach the handler before\n");
        failed = 1;
    }
    XCloseDisplay(first);
    engine::sdl::shutDown();
    if (!failed) std::printf("late wakeups forgiven, other X errors passed on\n");
    return failed;
}
