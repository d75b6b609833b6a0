// The --stats summary: frame count, update and draw spreads, peak memory.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/platform/sdl/desktop.h"
#include "json_value.h"
#include "png_fixture.h"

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
