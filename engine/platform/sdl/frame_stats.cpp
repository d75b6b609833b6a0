#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "engine/platform/sdl/desktop.h"

namespace engine::sdl {

namespace {

long peakResidentKiB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Nearest-rank percentile of sorted values.
double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    size_t i = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

std::string summary(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    char buf[200];
    std::snprintf(buf, sizeof buf, "{\"min\": %.4f, \"median\": %.4f, \"p99\": %.4f, \"max\": %.4f}",
                  v.empty() ? 0 : v.front(), percentile(v, 0.5), percentile(v, 0.99), v.empty() ? 0 : v.back());
    return buf;
}

}  // namespace

void FrameStats::addFrame(double updateMs, double drawMs) {
    // The wall clock of the first frame, so that a launcher can tell the startup time.
    if (update_.empty())
        firstFrameUnixMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    update_.push_back(updateMs);
    draw_.push_back(drawMs);
}

std::string FrameStats::json() const {
    return "{\"frames\": " + std::to_string(update_.size()) + ", \"update_ms\": " + summary(update_) +
           ", \"draw_ms\": " + summary(draw_) + ", \"peak_rss_kib\": " + std::to_string(peakResidentKiB()) +
           ", \"first_frame_unix_ms\": " + std::to_string(firstFrameUnixMs_) + "}\n";
}

bool FrameStats::writeJson(const std::string& path) const {
    std::ofstream out(path, std::ios::trunc);
    out << json();
    return static_cast<bool>(out.flush());
}

}  // namespace engine::sdl
