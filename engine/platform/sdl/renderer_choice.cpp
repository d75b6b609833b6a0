/*
 * Picks the SDL render driver from facts about the machine and holds the probes that can supply
 * them: environment values, GPU render nodes and the X server's extensions. The choice itself is a
 * pure function of GlFacts. The X question runs on a worker thread between ask() and answer(), and
 * its connection and library pass back through the future to be closed by whoever takes the reply.
 */
#include "engine/platform/sdl/renderer_choice.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace engine::sdl {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The rfind at position 0 is a prefix test, so "opengles2" matches too.
bool openglDriver(const std::string& d) {
    return d == "opengl" || d.rfind("opengles", 0) == 0;
}

}  // namespace

bool isSoftwareRasteriser(const std::string& glRenderer) {
    const std::string r = lower(glRenderer);
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (r.find(name) != std::string::npos) return true;
    return false;
}

// "0", "false" and "no" in any letter case do not settle the matter: the Gallium driver's name is
// still looked at.
bool softwareGlForced(const char* libglAlwaysSoftware, const char* galliumDriver) {
    if (libglAlwaysSoftware && *libglAlwaysSoftware) {
        const std::string v = lower(libglAlwaysSoftware);
        if (v != "0" && v != "false" && v != "no") return true;
    }
    return galliumDriver && isSoftwareRasteriser(galliumDriver);
}

RendererChoice chooseRenderer(const GlFacts& f) {
    // An explicit request is passed on unchecked, ahead of all detection.
    if (!f.requested.empty()) return {f.requested, openglDriver(f.requested)};
    bool gpu;
    if (f.videoDriver == "x11")
        gpu = f.displayHasDri && !f.softwareForced;
    else if (f.videoDriver == "wayland")
        gpu = f.renderNode && !f.softwareForced;
    else
        return {};  // offscreen, dummy and the rest: SDL's default
    if (gpu) return {"opengl", true};
    return {"software", false};
}

bool gpuRenderNode() {
    DIR* dir = opendir("/dev/dri");
    if (!dir) return false;
    bool found = false;
    while (dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, "renderD", 7) != 0) continue;
        // Opening the node, rather than just finding it, also tests this user's permission.
        // Entries such as "card0" were skipped above.
        const int fd = open(("/dev/dri/" + std::string(e->d_name)).c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            close(fd);
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

void DriQuestion::ask() {
    // Stays true after the answer is taken, so the question is put at most once.
    if (asked()) return;
    pending_ = std::async(std::launch::async, [] {
        Reply r;
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) return r;
        // libX11 is loaded with SDL already; nothing new is mapped.
        r.library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!r.library) return r;
        using Open = void* (*)(const char*);
        using Query = int (*)(void*, const char*, int*, int*, int*);
        auto open = reinterpret_cast<Open>(dlsym(r.library, "XOpenDisplay"));
        auto query = reinterpret_cast<Query>(dlsym(r.library, "XQueryExtension"));
        if (open && query) {
            r.display = open(nullptr);
            int op = 0, ev = 0, err = 0;
            // DRI2 is asked about only when DRI3 is absent. The three numbers are required by the
            // call and not used.
            r.dri = r.display && (query(r.display, "DRI3", &op, &ev, &err) || query(r.display, "DRI2", &op, &ev, &err));
        }
        return r;
    });
}

bool DriQuestion::answer() {
    if (pending_.valid()) {
        // get() empties the future, so later calls skip this block and return the stored result.
        // Without ask() the result is false.
        Reply r = pending_.get();
        dri_ = r.dri;
        close(r);
        done_ = true;
    }
    return dri_;
}

DriQuestion::~DriQuestion() {
    if (!pending_.valid()) return;
    // Reply holds plain pointers, so an answer nobody took must still be waited for and closed
    // here.
    Reply r = pending_.get();
    close(r);
}

void DriQuestion::close(Reply& r) {
    if (r.display) {
        using Close = int (*)(void*);
        // Must come before dlclose, since XCloseDisplay lives in that library.
        if (auto closeDisplay = reinterpret_cast<Close>(dlsym(r.library, "XCloseDisplay"))) closeDisplay(r.display);
    }
    if (r.library) dlclose(r.library);
    r = {};
}

}  // namespace engine::sdl
