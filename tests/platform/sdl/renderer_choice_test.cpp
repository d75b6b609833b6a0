// The renderer the game picks for the machine it finds.
#include "engine/platform/sdl/renderer_choice.h"

#include <gtest/gtest.h>

using engine::sdl::chooseRenderer;
using engine::sdl::GlFacts;

// Checks the renderer decision as plain functions of given facts, so no display or GPU is needed.
// A table pairs each set of facts with the expected driver and window kind; the second test covers
// the helpers that recognise software OpenGL from a renderer name or from two environment-style
// strings.
TEST(RendererChoice, SoftwareWhereOpenGLIsOnlyARasteriserOpenGLWhereAGpuDrawsAndThePlayersChoiceWins) {
    struct Case {
        const char* what;
        // In order: the driver asked for, the video system, software GL forced, direct rendering,
        // render node. The rows show X judged by the fourth and Wayland by the fifth: X without
        // direct rendering gets software even with a render node.
        GlFacts facts;
        std::string driver;
        bool openglWindow;
    };
    const Case cases[] = {
        {"X with direct rendering", {"", "x11", false, true, false}, "opengl", true},
        {"X without it (Xvfb, Xvnc, ssh -X)", {"", "x11", false, false, true}, "software", false},
        {"X with direct rendering but Mesa told to rasterise", {"", "x11", true, true, true}, "software", false},
        {"Wayland with a render node", {"", "wayland", false, false, true}, "opengl", true},
        {"Wayland without one", {"", "wayland", false, true, false}, "software", false},
        {"no display at all: SDL's default", {"", "dummy", false, false, false}, "", false},
        {"the player asks for software on a GPU", {"software", "x11", false, true, true}, "software", false},
        {"the player asks for OpenGL without one", {"opengl", "x11", false, false, false}, "opengl", true},
        {"the player asks for OpenGL ES", {"opengles2", "x11", true, false, false}, "opengles2", true},
    };
    // EXPECT lets the loop go on after a mismatch, and the streamed text names the row that
    // failed.
    for (const Case& c : cases) {
        const auto choice = chooseRenderer(c.facts);
        EXPECT_EQ(choice.driver, c.driver) << c.what;
        EXPECT_EQ(choice.openglWindow, c.openglWindow) << c.what;
    }
}

TEST(RendererChoice, SoftwareRasterisersAreKnownByTheirNamesAndTheEnvironment) {
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast", "Software Rasterizer"})
        EXPECT_TRUE(engine::sdl::isSoftwareRasteriser(name)) << name;
    // Vendor names vary, so real GPUs must not match by accident, even with a Mesa prefix like the
    // one on a software name above.
    for (const char* name : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 6600 (radeonsi, navi23)",
                             "NVIDIA GeForce GTX 1060/PCIe/SSE2", ""})
        EXPECT_FALSE(engine::sdl::isSoftwareRasteriser(name)) << name;
    // The first argument is a switch where "0" means off; the second is a driver name, which
    // counts only if it names a rasteriser. Null stands for unset in either.
    EXPECT_TRUE(engine::sdl::softwareGlForced("1", nullptr));
    EXPECT_TRUE(engine::sdl::softwareGlForced("true", nullptr));
    EXPECT_FALSE(engine::sdl::softwareGlForced("0", nullptr));
    EXPECT_FALSE(engine::sdl::softwareGlForced("", nullptr));
    EXPECT_TRUE(engine::sdl::softwareGlForced(nullptr, "llvmpipe"));
    EXPECT_FALSE(engine::sdl::softwareGlForced(nullptr, "radeonsi"));
    EXPECT_FALSE(engine::sdl::softwareGlForced(nullptr, nullptr));
}
