// X errors the game lives through, and the end of its window by another
// client's hand.
//
// SDL wakes its own waiting event loop by sending the window an event over a
// second connection to the X server. The server keeps no order between two
// connections, so when the window closes at that moment (the game quitting
// under load) it may see the close first and answer the wakeup with
// BadWindow, which Xlib's default handler reports as "X Error of failed
// request" and ends the game with status 1 when SDL closes the display.
// That one error (BadWindow for a sent event) is let pass.
//
// Another client may destroy the game's window (`xdotool windowclose`) or
// cut the game's connection (`xkill`): every request SDL then makes about the
// window fails with BadWindow or BadDrawable, and a cut connection ends a
// program through Xlib's fatal-error path. Both are taken as the window
// being closed: the errors about the watched window are let pass, and the
// game ends as it does when closed, saving what it keeps. Every other X
// error goes on to the handler there was before.
#pragma once

union SDL_Event;
struct SDL_Window;

namespace engine::sdl {

// Installs the handler, once a process, where the game may run on X11 (a
// DISPLAY is set and SDL_VIDEODRIVER asks for nothing else); later calls do
// nothing. To be called before SDL starts its video: SDL keeps the handler
// it finds and puts it back just before it closes its display connections,
// which is where the late wakeup's error is read. The handler stays to the
// end.
void forgiveLateWakeups();

// The handler's judgement: whether an X error (its error and request codes)
// is a wakeup sent to a window that has closed.
bool isLateWakeup(int errorCode, int requestCode);

// Watches the window once it is made (on X11 only; elsewhere nothing):
// errors about it after another client destroyed it are let pass, and a
// cut connection no longer ends the process. Asks SDL for the X events
// (SDL_SYSWMEVENT) through an event filter that keeps only the one telling
// that the window was destroyed.
void watchWindow(SDL_Window* window);
// Whether the watched window was destroyed, or the connection cut, from
// outside: the game should end as if closed.
bool windowLost();
// Whether the connection to the X server was cut: nothing may ask SDL to
// clean its video up then (it would wait for the server's answers for ever).
bool displayConnectionLost();
// Notes it when the event is the X server telling that the watched window
// was destroyed; true then.
bool noteWindowDestroyed(const SDL_Event& event);
// The handler's judgement: whether an X error (its code and resource) tells
// that the watched window no longer exists.
bool isAboutLostWindow(int errorCode, unsigned long resource, unsigned long window);

}  // namespace engine::sdl
