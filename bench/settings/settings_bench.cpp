// settings_bench [FOLDER]: the cost of one stored-settings read and one write
// (each a committed transaction synced to disk) on the SQLite store, with the
// in-memory store for comparison. FOLDER (default: the temp folder) should
// be on the disk the game's data folder is on: a write's cost is its sync.
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/sqlite/sqlite_settings.h"

namespace {

struct Figures {
    double median, p90, max;
};

// Microseconds per call of `op(i)`, over `n` calls.
Figures measure(int n, const std::function<void(int)>& op) {
    std::vector<double> us;
    us.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto start = std::chrono::steady_clock::now();
        op(i);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[us.size() * 9 / 10], us.back()};
}

void print(const char* what, int n, Figures f) {
    std::printf("%-34s n=%-5d median %9.2f us   p90 %9.2f us   max %9.2f us\n", what, n, f.median, f.p90, f.max);
}

volatile int32_t sink;

void run(const char* name, engine::Settings& s) {
    constexpr int kKeys = 200, kReads = 20000, kWrites = 1000;
    for (int k = 0; k < kKeys; ++k) s.setInt("guanA" + std::to_string(k), k % 4);
    std::vector<std::string> keys;
    for (int k = 0; k < kKeys; ++k) keys.push_back("guanA" + std::to_string(k));
    std::string label;
    label = std::string(name) + ": read, key present";
    print(label.c_str(), kReads, measure(kReads, [&](int i) { sink = s.getInt(keys[(i * 7) % kKeys]); }));
    label = std::string(name) + ": read, key absent";
    print(label.c_str(), kReads, measure(kReads, [&](int) { sink = s.getInt("guan9999", 1); }));
    label = std::string(name) + ": write, key rewritten";
    print(label.c_str(), kWrites, measure(kWrites, [&](int i) { s.setInt("RMB", i); }));
    label = std::string(name) + ": write, new key";
    print(label.c_str(), kWrites, measure(kWrites, [&](int i) { s.setBool("guan" + std::to_string(i), true); }));
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    fs::path dir = base / ("sweetlink-settings-bench-" + std::to_string(getpid()));
    std::string file = (dir / "settings.sqlite3").string();

    struct statfs fsInfo {};
    statfs(base.c_str(), &fsInfo);
    std::printf("settings store on %s (file system magic 0x%lx)\n", file.c_str(),
                static_cast<unsigned long>(fsInfo.f_type));
    {
        auto store = engine::SqliteSettings::open(file);
        if (store->inMemory()) {
            std::fprintf(stderr, "could not use %s\n", file.c_str());
            return 1;
        }
        run("sqlite", *store);
    }
    engine::MemorySettings memory;
    run("memory", memory);
    fs::remove_all(dir);
    return 0;
}
