// launch: runs a program and times its start the way a player sees it: from
// exec to the X server's map event for its window. Counts every map and
// unmap of a top-level window meanwhile (a window recreated for OpenGL maps,
// vanishes and maps again). Prints one JSON line when the program has ended:
//   {"exec_unix_ms": T, "map_ms": M, "maps": N, "unmaps": U, "status": S}
//   launch PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {
double unixMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help")) {
        std::fputs("usage: launch PROGRAM [ARGS...]\n", argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fputs("launch: no X display\n", stderr);
        return 2;
    }
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);
    const double start = unixMs();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(dpy));
        execvp(argv[1], argv + 1);
        std::perror("launch: exec");
        _exit(127);
    }
    double mapMs = -1;
    int maps = 0, unmaps = 0, status = 0;
    for (bool running = true; running;) {
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, 5);
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == MapNotify && e.xmap.event == root && !e.xmap.override_redirect) {
                if (maps++ == 0) mapMs = unixMs() - start;
            } else if (e.type == UnmapNotify && e.xunmap.event == root) {
                ++unmaps;
            }
        }
        int st = 0;
        if (waitpid(pid, &st, WNOHANG) == pid) {
            running = false;
            status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        }
    }
    std::printf("{\"exec_unix_ms\": %.3f, \"map_ms\": %.3f, \"maps\": %d, \"unmaps\": %d, \"status\": %d}\n", start,
                mapMs, maps, unmaps, status);
    XCloseDisplay(dpy);
    return 0;
}
