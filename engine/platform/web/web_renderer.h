// The engine's drawing in WebGL (2, or 1 where that is all there is): every
// node a textured quad with its whole affine transform, tint and opacity,
// batched while the texture and blend mode stay the same; images decoded by
// the browser and uploaded once; text drawn with the browser's fonts into a
// texture per label revision (with its outline, when it has one); scene transitions through a render target.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/render.h"
#include "engine/text_cache.h"
#include "engine/view_fit.h"

namespace engine::web {

class WebRenderer : public Renderer {
public:
    WebRenderer() = default;
    ~WebRenderer() override;
    WebRenderer(const WebRenderer&) = delete;
    WebRenderer& operator=(const WebRenderer&) = delete;

    // Compiles the shaders and makes the buffers; false without a context.
    bool init();

    // A frame for a view of this many points on a drawing buffer of this
    // many pixels: clears to black; the view is scaled by one factor to fit
    // inside the safe area (the buffer less the insets, in pixels), centred;
    // pictures are drawn from the density of art that scale asks for.
    void beginFrame(Size points, int pixelWidth, int pixelHeight, Insets safe = {});
    void endFrame();
    void drawFrame(Director& director, int pixelWidth, int pixelHeight, Insets safe = {});

    void drawImage(const Texture& texture, const Rect& src, Size size, const Affine& toWorld, Tint tint,
                   Blend blend) override;
    void fillRect(Size size, const Affine& toWorld, Tint tint) override;
    void drawText(const TextLabel& label, const Affine& toWorld, Tint tint) override;
    Rect windowArea() const override { return fit_.windowInView(static_cast<float>(outW_), static_cast<float>(outH_)); }
    void drawImageOverWindow(const Texture& texture, const Rect& src, Size size, const Affine& toWorld,
                             Tint tint) override;
    void fillRectOverWindow(Size size, const Affine& toWorld, Tint tint) override;
    void drawTransition(bool fadeDown, float progress, const std::function<void()>& drawOld,
                        const std::function<void()>& drawNew) override;

    // Images whose pixels have not arrived yet (they draw as nothing).
    int imagesPending() const { return pending_; }
    // The last frame's quads and draw calls.
    long quads() const { return frameQuads_; }
    long drawCalls() const { return frameCalls_; }
    long textRasterCount() const { return rasterCount_; }

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    struct Image {
        GLuint texture = 0;
        int state = 0;  // 0 waiting for the browser, 1 uploaded, -1 failed
    };
    // A label's raster (the engine's TextCache decides when to make it).
    struct TextRaster {
        GLuint texture = 0;
        int width = 0, height = 0;
        GLuint outline = 0;  // the ring around the glyphs, `ring` pixels wide
        int ring = 0;
    };
    using TextEntry = TextCache<TextRaster>::Entry;
    static void release(TextRaster& raster);

    Image& imageFor(const Texture& texture, int density);
    // Everything drawn is cut off at the view's edge, but what covers the window.
    void clipToView(bool on);
    // Four corners in drawing-buffer pixels, origin top left (the local
    // rectangle's lower left, lower right, upper right, upper left) with
    // their texture coordinates.
    void pushQuad(GLuint texture, const Vec2 (&corners)[4], const float (&uv)[4][2], Tint tint, Blend blend);
    void quad(GLuint texture, int texW, int texH, const Rect& src, Size size, const Affine& toWorld, Tint tint,
              Blend blend);
    void flush();
    void setTarget(GLuint framebuffer);
    bool ensureScratch();
    void rasterise(const TextLabel& label, TextEntry& entry);

    bool ready_ = false;
    GLuint program_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    GLint aPos_ = -1, aUv_ = -1, aColor_ = -1, uScale_ = -1, uTex_ = -1;
    std::vector<Vertex> vertices_;
    GLuint batchTexture_ = 0;
    Blend batchBlend_ = Blend::Normal;
    Size points_;
    int outW_ = 0, outH_ = 0;
    ViewFit fit_;
    GLuint scratchFbo_ = 0, scratchTex_ = 0;
    int scratchW_ = 0, scratchH_ = 0;
    std::map<std::pair<const Texture*, int>, Image> images_;  // by density
    TextCache<TextRaster> texts_;
    int pending_ = 0;
    long frame_ = 0, frameQuads_ = 0, frameCalls_ = 0, rasterCount_ = 0;
};

}  // namespace engine::web
