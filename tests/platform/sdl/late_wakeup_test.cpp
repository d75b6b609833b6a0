// Under a real X server: a wakeup event sent to a window that has just
// closed (as SDL sends one over its second connection while the game quits)
// is let pass, and every other X error still reaches the handler there was
// before. Exits 0 when both hold; run under Xvfb
// by tests/support/with-xvfb.
#include <SDL.h>

#include <cstdio>

#include "engine/platform/sdl/desktop.h"
#include "engine/platform/sdl/x11_errors.h"

// After the engine's headers: Xlib defines short macros (None, Bool, Status).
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

}  // namespace

int main() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::printf("cannot start SDL's video: %s\n", SDL_GetError());
        return 1;
    }
    // The handler before ours records what it is given (Xlib's own would exit).
    XSetErrorHandler(recordingHandler);
    engine::sdl::forgiveLateWakeups();
    engine::sdl::forgiveLateWakeups();  // a second call changes nothing

    Display* first = XOpenDisplay(nullptr);
    Display* second = XOpenDisplay(nullptr);
    if (!first || !second) {
        std::printf("no X display\n");
        return 1;
    }
    Window w = XCreateSimpleWindow(first, DefaultRootWindow(first), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(first, w);
    XSync(first, False);

    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = w;
    wake.xclient.format = 8;
    XSendEvent(second, w, False, NoEventMask, &wake);
    XSync(second, False);
    int failed = 0;
    if (g_passedOn != 0) {
        std::printf("FAILED: a wakeup to a closed window was reported as an error\n");
        failed = 1;
    }
    XMapWindow(second, w);
    XSync(second, False);
    if (g_passedOn != 1 || g_lastRequest != X_MapWindow) {
        std::printf("FAILED: another X error (mapping a closed window) did not reach the handler before\n");
        failed = 1;
    }
    XCloseDisplay(second);
    XCloseDisplay(first);
    engine::sdl::shutDown();
    if (!failed) std::printf("late wakeups forgiven, other X errors passed on\n");
    return failed;
}
