// The --stats summary: frame count, update and draw spreads, peak memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "engine/platform/sdl/desktop.h"
#include "json_value.h"
#include "png_fixture.h"

// Feeds known frame times to FrameStats and checks the JSON it yields, as a file through writeJson
// or as a string through json. One test uses a small exact sample, one no frames at all, and one
// six million frames, where peak memory is compared before and after. Times go in as an update and
// draw pair per frame and are summarised separately.
TEST(FrameStatsTest, SummarisesEveryFrame) {
    engine::sdl::FrameStats stats;
    // Update 1..100 ms in a shuffled order; draw constant except one spike.
    for (int i = 0; i < 100; ++i) stats.addFrame((i * 37) % 100 + 1, i == 40 ? 50 : 2);
    fixture::TempDir dir;
    ASSERT_TRUE(stats.writeJson(dir.file("stats.json")));
    std::ifstream in(dir.file("stats.json"));
    std::stringstream text;
    text << in.rdbuf();
    JsonValue j = JsonValue::parse(text.str());
    EXPECT_EQ(j["frames"].integer(), 100);
    EXPECT_DOUBLE_EQ(j["update_ms"]["min"].num(), 1);
    // 37 shares no factor with 100, so each of 1 to 100 occurs once; the tolerance accepts 50,
    // 50.5 or 51 as the median.
    EXPECT_NEAR(j["update_ms"]["median"].num(), 50.5, 0.51);
    EXPECT_DOUBLE_EQ(j["update_ms"]["p99"].num(), 99);
    EXPECT_DOUBLE_EQ(j["update_ms"]["max"].num(), 100);
    EXPECT_DOUBLE_EQ(j["draw_ms"]["median"].num(), 2);
    EXPECT_DOUBLE_EQ(j["draw_ms"]["max"].num(), 50);
    EXPECT_GT(j["peak_rss_kib"].num(), 1000);

    EXPECT_FALSE(stats.writeJson(dir.file("missing/folder/stats.json")));
}

TEST(FrameStatsTest, EmptySessionIsStillValid) {
    engine::sdl::FrameStats stats;
    JsonValue j = JsonValue::parse(stats.json());
    EXPECT_EQ(j["frames"].integer(), 0);
    EXPECT_DOUBLE_EQ(j["draw_ms"]["p99"].num(), 0);
}

namespace {
// The kernel's high-water mark never falls, so memory already freed still counts. stol skips the
// blanks after the label and stops before the unit; without such a line the result is 0.
long peakResidentKiB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}
}  // namespace

TEST(FrameStatsTest, MillionsOfFramesCostNoMemoryAndKeepTheirPercentiles) {
    // Two numbers kept for every frame once grew a window left open by 80 MiB a day.
    engine::sdl::FrameStats stats;
    long before = peakResidentKiB();
    constexpr long kFrames = 6'000'000;
    uint64_t dice = 12345;
    for (long i = 0; i < kFrames; ++i) {
        // Unsigned overflow wraps, and the fixed seed gives the same sequence on every run.
        dice = dice * 6364136223846793005ULL + 1442695040888963407ULL;
        double u = static_cast<double>(dice >> 11) / 9007199254740992.0;  // [0, 1)
        stats.addFrame(20 * u, i % 600 == 0 ? 16.0 : 0.0);  // update uniform on [0, 20) ms; a draw now and then
    }
    // Two doubles per frame would take about 93,750 KiB here. Measured before the JSON is built,
    // so only addFrame's growth counts.
    EXPECT_LT(peakResidentKiB() - before, 4096);
    JsonValue j = JsonValue::parse(stats.json());
    EXPECT_EQ(j["frames"].num(), kFrames);
    EXPECT_NEAR(j["update_ms"]["median"].num(), 10, 0.1);
    EXPECT_NEAR(j["update_ms"]["p99"].num(), 19.8, 0.2);
    EXPECT_NEAR(j["update_ms"]["max"].num(), 20, 0.001);
    // Only 10,000 of the 6,000,000 draws are nonzero, so the median stays 0 while max must still
    // catch them.
    EXPECT_DOUBLE_EQ(j["draw_ms"]["median"].num(), 0);
    EXPECT_DOUBLE_EQ(j["draw_ms"]["max"].num(), 16);
}
