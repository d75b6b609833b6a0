/*
 * Collects update and draw times per frame in fixed-size histograms and reports them as one JSON
 * object. Each value lands in a logarithmic bin that tracks its own extremes, and percentiles are
 * read back by walking the bins in order.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/platform/sdl/desktop.h"

namespace engine::sdl {

namespace {

// The process's peak resident memory as Linux reports it, or 0 when the line is not found.
long peakResidentKiB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

std::string summary(const Spread& s) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "{\"min\": %.4f, \"median\": %.4f, \"p99\": %.4f, \"max\": %.4f}", s.min(),
                  s.percentile(0.5), s.percentile(0.99), s.max());
    return buf;
}

constexpr double kSmallest = 1e-4;  // ms; this and below share the first bin
const double kBinStep = std::log(1.01);

// Bin b from 1 up starts at kSmallest * 1.01^(b - 1), so 1 ms falls in bin 926. Larger values than
// the range share the last bin.
int binOf(double v) {
    if (!(v > kSmallest)) return 0;
    double b = 1 + std::floor(std::log(v / kSmallest) / kBinStep);
    return b >= Spread::kBins - 1 ? Spread::kBins - 1 : static_cast<int>(b);
}

}  // namespace

void Spread::add(double v) {
    if (!std::isfinite(v)) return;
    int b = binOf(v);
    if (bins_[b] == 0 || v < low_[b]) low_[b] = v;
    if (bins_[b] == 0 || v > high_[b]) high_[b] = v;
    ++bins_[b];
    if (count_ == 0 || v < min_) min_ = v;
    if (count_ == 0 || v > max_) max_ = v;
    ++count_;
}

// With 4 values the median has rank 1.5 + 0.5 = 2, the third smallest. Bins are in ascending
// order, so counting through them finds the one holding that rank.
double Spread::percentile(double p) const {
    if (count_ == 0) return 0;
    long rank = std::min(count_ - 1, static_cast<long>(p * static_cast<double>(count_ - 1) + 0.5));
    long before = 0;
    for (int b = 0; b < kBins; ++b) {
        if (rank < before + bins_[b]) {
            // Spread evenly between the bin's smallest and largest value.
            long k = rank - before, n = bins_[b];
            if (n == 1 || low_[b] == high_[b]) return low_[b];
            return low_[b] + (high_[b] - low_[b]) * static_cast<double>(k) / static_cast<double>(n - 1);
        }
        before += bins_[b];
    }
    return max_;
}

void FrameStats::addFrame(double updateMs, double drawMs) {
    // The wall clock of the first frame, so that a launcher can tell the startup time.
    if (update_.count() == 0)
        firstFrameUnixMs_ =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
    // The first-frame test above reads this count, so it has to come before the add.
    update_.add(updateMs);
    draw_.add(drawMs);
}

std::string FrameStats::json() const {
    return "{\"frames\": " + std::to_string(update_.count()) + ", \"update_ms\": " + summary(update_) +
           ", \"draw_ms\": " + summary(draw_) + ", \"peak_rss_kib\": " + std::to_string(peakResidentKiB()) +
           ", \"first_frame_unix_ms\": " + std::to_string(firstFrameUnixMs_) + "}\n";
}

bool FrameStats::writeJson(const std::string& path) const {
    std::ofstream out(path, std::ios::trunc);
    out << json();
    // Flushing first makes a failed write show in the result.
    return static_cast<bool>(out.flush());
}

}  // namespace engine::sdl
