// SDL wakes its own waiting event loop by sending the window an event over a
// second connection to the X server. The server keeps no order between two
// connections, so when the window closes at that moment (the game quitting
// under load) it may see the close first and answer the wakeup with
// BadWindow, which Xlib's default handler reports as "X Error of failed
// request" and ends the game with status 1 when SDL closes the display.
// That one error (BadWindow for a sent event) is let pass; every other X
// error goes on to the handler there was before.
#pragma once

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

}  // namespace engine::sdl
