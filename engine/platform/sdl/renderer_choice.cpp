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

bool softwareGlForced(const char* libglAlwaysSoftware, const char* galliumDriver) {
    if (libglAlwaysSoftware && *libglAlwaysSoftware) {
        const std::string v = lower(libglAlwaysSoftware);
        if (v != "0" && v != "false" && v != "no") return true;
    }
    return galliumDriver && isSoftwareRasteriser(galliumDriver);
}

RendererChoice chooseRenderer(const GlFacts& f) {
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

std::future<bool> askDisplayForDri() {
    return std::async(std::launch::async, [] {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) return false;
        // libX11 is loaded with SDL already; nothing new is mapped.
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!x11) return false;
        using Open = void* (*)(const char*);
        using Query = int (*)(void*, const char*, int*, int*, int*);
        using Close = int (*)(void*);
        auto open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
        auto query = reinterpret_cast<Query>(dlsym(x11, "XQueryExtension"));
        auto close = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
        bool dri = false;
        if (open && query && close) {
            if (void* dpy = open(nullptr)) {
                int op = 0, ev = 0, err = 0;
                dri = query(dpy, "DRI3", &op, &ev, &err) || query(dpy, "DRI2", &op, &ev, &err);
                close(dpy);
            }
        }
        dlclose(x11);
        return dri;
    });
}

}  // namespace engine::sdl
