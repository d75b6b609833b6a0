/*
 * Draws the game through WebGL by turning images, text and colour fills into textured quads,
 * collected in one batch that goes to the GPU when the texture, blend mode, clip or target changes
 * or the batch is full. drawFrame clears the canvas, lets the Director call back into the draw
 * methods, then sends what is left. Each draw method finds its texture, quad() maps local corners
 * to drawing-buffer pixels, and pushQuad() queues them. Queued quads take the GL state current at
 * flush(), so a flush has to come before that state changes. init() must succeed first, since
 * drawing does nothing until ready_ is set.
 */
#include "engine/platform/web/web_renderer.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/services.h"
#include "engine/transition_tiles.h"

// The page's half (platform.js) decodes images and draws text; these upload
// the result into a texture made here.
// clang-format off
EM_JS(int, sl_js_upload_image, (GLuint texture, const char* url), {
    return Module.web.uploadImage(texture, UTF8ToString(url));
});
// Width and height are byte addresses in the program's memory, and HEAP32 is indexed by 4-byte
// ints, hence the shift by 2. Both results are written before the call returns, so the caller can
// read them at once.
EM_JS(void, sl_js_raster_text, (GLuint texture, const char* text, const char* font, float px, int align,
                                int* width, int* height), {
    const size = Module.web.rasterText(texture, UTF8ToString(text), UTF8ToString(font), px, align);
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
});
EM_JS(void, sl_js_raster_outline, (GLuint texture, const char* text, const char* font, float px, int align,
                                   int ring), {
    Module.web.rasterOutline(texture, UTF8ToString(text), UTF8ToString(font), px, align, ring);
});
// clang-format on

namespace engine::web {

namespace {

// Indices are 16 bits wide, which limits a batch to 65536 vertices. 4096 quads use 16384, so the
// highest index is 16383.
constexpr size_t kMaxQuads = 4096;

// GLSL ES 1.00 runs on WebGL 2 and 1 alike.
const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
uniform vec2 uScale;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    gl_Position = vec4(aPos * uScale + vec2(-1.0, 1.0), 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uTex;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(uTex, vUv) * vColor;
}
)";

// Returns 0 after printing the log when the source does not compile; init() tests for that 0. On
// success the caller owns the shader.
GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "sweetlink: shader does not compile: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Leaves the new texture bound, so init() and ensureScratch() can give it storage right away.
// Linear filters without mipmaps and clamped edges are what WebGL 1 demands of textures whose
// sides are not powers of two, as text and canvas-sized ones rarely are.
GLuint newTexture() {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

}  // namespace

// Needs the GL context the objects were made in to be current. The tests for 0 let it also run
// after an init() that stopped halfway.
WebRenderer::~WebRenderer() {
    for (auto& [key, image] : images_)
        if (image.texture) glDeleteTextures(1, &image.texture);
    texts_.clear(release);
    if (scratchTex_) glDeleteTextures(1, &scratchTex_);
    if (scratchFbo_) glDeleteFramebuffers(1, &scratchFbo_);
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (program_) glDeleteProgram(program_);
}

bool WebRenderer::init() {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // An attached shader is only marked for deletion here; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::fprintf(stderr, "sweetlink: shaders do not link\n");
        return false;
    }
    aPos_ = glGetAttribLocation(program_, "aPos");
    aUv_ = glGetAttribLocation(program_, "aUv");
    aColor_ = glGetAttribLocation(program_, "aColor");
    uScale_ = glGetUniformLocation(program_, "uScale");
    uTex_ = glGetUniformLocation(program_, "uTex");

    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxQuads * 4 * sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
    std::vector<uint16_t> indices;
    indices.reserve(kMaxQuads * 6);
    for (size_t q = 0; q < kMaxQuads; ++q) {
        auto b = static_cast<uint16_t>(q * 4);
        // Two triangles share the diagonal from corner 0 to corner 2. For quad 1, b is 4 and the
        // indices are 4, 5, 6, 4, 6, 7. The pattern is the same for all quads, so this buffer is
        // filled once and flush() uploads vertices only.
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(b + i));
    }
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);

    // Colour fills are quads of one white texel.
    white_ = newTexture();
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);

    // The program, the index buffer and the attribute layout set from here on stay in place
    // between frames; flush() relies on them and does not set them again. glUniform1i acts on the
    // program in use, so glUseProgram comes first.
    glUseProgram(program_);
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnableVertexAttribArray(static_cast<GLuint>(aPos_));
    glEnableVertexAttribArray(static_cast<GLuint>(aUv_));
    glEnableVertexAttribArray(static_cast<GLuint>(aColor_));
    // Each pointer call records the buffer bound to GL_ARRAY_BUFFER at that moment, so vbo_ must
    // still be bound here.
    glVertexAttribPointer(static_cast<GLuint>(aPos_), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(static_cast<GLuint>(aUv_), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    // GL_TRUE scales the colour bytes to 0..1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(static_cast<GLuint>(aColor_), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    vertices_.reserve(kMaxQuads * 4);
    ready_ = true;
    return true;
}

// Sizes and fit are stored before setTarget() and clipToView(), which compute from them. pending_
// restarts at 0 because images not yet here are asked for again as they are drawn.
void WebRenderer::beginFrame(Size points, int pixelWidth, int pixelHeight, Insets safe) {
    ++frame_;
    frameQuads_ = frameCalls_ = 0;
    pending_ = 0;
    points_ = points;
    outW_ = pixelWidth, outH_ = pixelHeight;
    fit_ = fitView(points, static_cast<float>(outW_), static_cast<float>(outH_), safe);
    setTarget(0);
    // glClear obeys the scissor, so it is off here to blacken the bars beside the view as well.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    clipToView(true);
}

void WebRenderer::clipToView(bool on) {
    // Quads already queued belong to the old clip and must be drawn before it changes.
    flush();
    if (!on) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // The scissor's origin is the buffer's lower left.
    const Vec2 a = fit_.toWindow({0, points_.height}), b = fit_.toWindow({points_.width, 0});
    // Both edges are rounded and the size is taken from their difference, so the clip ends on
    // whole pixels. With a buffer 1000 high and the view from row 100 to row 850, the scissor
    // starts at 1000 - 850 = 150 and is 750 high.
    const int x0 = static_cast<int>(std::lround(a.x)), x1 = static_cast<int>(std::lround(b.x));
    const int y0 = static_cast<int>(std::lround(a.y)), y1 = static_cast<int>(std::lround(b.y));
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, outH_ - y1, x1 - x0, y1 - y0);
}

void WebRenderer::drawImageOverWindow(const Texture& texture, const Rect& src, Size size, const Affine& toWorld,
                                      Tint tint) {
    // Lifts the clip for this one image so that it may cover the bars, then restores it. Each
    // switch flushes, so such a draw ends the batch before it and forms one of its own.
    clipToView(false);
    drawImage(texture, src, size, toWorld, tint, Blend::Normal);
    clipToView(true);
}

void WebRenderer::fillRectOverWindow(Size size, const Affine& toWorld, Tint tint) {
    clipToView(false);
    fillRect(size, toWorld, tint);
    clipToView(true);
}

// Does not flush, so the caller must do it first or queued quads land in the new target. In a
// buffer 960 wide, x = 960 gives 960 * 2 / 960 - 1 = 1, the right edge; the negative y factor puts
// row 0 at the top.
void WebRenderer::setTarget(GLuint framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, outW_, outH_);
    // Vertices are in drawing-buffer pixels, origin top left.
    glUniform2f(uScale_, outW_ > 0 ? 2.0f / static_cast<float>(outW_) : 1,
                outH_ > 0 ? -2.0f / static_cast<float>(outH_) : 1);
}

void WebRenderer::endFrame() {
    // The last batch goes out before old text rasters are dropped, as release() deletes textures a
    // queued quad could still name.
    flush();
    texts_.forgetUnused(frame_, release);
}

void WebRenderer::drawFrame(Director& director, int pixelWidth, int pixelHeight, Insets safe) {
    if (!ready_) return;
    beginFrame(director.windowSize(), pixelWidth, pixelHeight, safe);
    director.draw(*this);
    endFrame();
}

void WebRenderer::flush() {
    if (vertices_.empty()) return;
    // Bound for each batch because making or filling a texture between quads changes the binding.
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    // Additive leaves the target's alpha as it was, and the normal mode keeps an opaque target
    // opaque: a + 1 * (1 - a) = 1. The scratch target, cleared to alpha 1, therefore stays solid
    // for drawTransition().
    if (batchBlend_ == Blend::Additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data());
    // Four vertices become six indices: 8 queued vertices draw 12.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++frameCalls_;
    vertices_.clear();
}

// Corners are in drawing-buffer pixels and run lower left, lower right, upper right, upper left
// for an unrotated quad, with uv in the same order. Quads are drawn in the order they were pushed,
// so later ones lie on top.
void WebRenderer::pushQuad(GLuint texture, const Vec2 (&corners)[4], const float (&uv)[4][2], Tint tint, Blend blend) {
    if (tint.alpha == 0) return;
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    // Tests the box around the corners, so a rotated quad is dropped only when that whole box is
    // outside the output.
    if (maxX < 0 || maxY < 0 || minX > static_cast<float>(outW_) || minY > static_cast<float>(outH_)) return;
    if (texture != batchTexture_ || blend != batchBlend_ || vertices_.size() >= kMaxQuads * 4) {
        // flush() reads batchTexture_ and batchBlend_, so the old batch has to go out before they
        // are replaced.
        flush();
        batchTexture_ = texture, batchBlend_ = blend;
    }
    for (int i = 0; i < 4; ++i)
        vertices_.push_back(
            {corners[i].x, corners[i].y, uv[i][0], uv[i][1], tint.color.r, tint.color.g, tint.color.b, tint.alpha});
    ++frameQuads_;
}

// src is in texture pixels with its origin at the top left. In a texture 256 wide, x = 32 and
// width = 64 give u from 0.125 to 0.375. A texture size of 0 selects the whole texture, as
// fillRect() does.
void WebRenderer::quad(GLuint texture, int texW, int texH, const Rect& src, Size size, const Affine& toWorld, Tint tint,
                       Blend blend) {
    float u0 = 0, u1 = 1, vTop = 0, vBottom = 1;
    if (texW > 0 && texH > 0) {
        u0 = src.x / static_cast<float>(texW);
        u1 = (src.x + src.width) / static_cast<float>(texW);
        vTop = src.y / static_cast<float>(texH);
        vBottom = (src.y + src.height) / static_cast<float>(texH);
    }
    // Local y grows upwards, texture rows downwards.
    const Vec2 corners[4] = {fit_.toWindow(toWorld.apply({0, 0})), fit_.toWindow(toWorld.apply({size.width, 0})),
                             fit_.toWindow(toWorld.apply({size.width, size.height})),
                             fit_.toWindow(toWorld.apply({0, size.height}))};
    const float uv[4][2] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    pushQuad(texture, corners, uv, tint, blend);
}

// State 0 means not here yet, 1 ready and -1 failed. Entries are keyed by the Texture's address,
// so the same object finds its image again. While the state is 0 each draw asks the page again
// with the same GL texture, and a failed image is not asked for again.
WebRenderer::Image& WebRenderer::imageFor(const Texture& texture, int density) {
    // Each density is a file of its own: a window moved to another screen
    // fetches the one it asks for then.
    Image& image = images_[{&texture, density}];
    if (image.state != 0) return image;
    if (!image.texture) image.texture = newTexture();
    int got = sl_js_upload_image(image.texture, texture.fileAt(density).c_str());
    if (got > 0) {
        image.state = 1;
    } else if (got < 0) {
        image.state = -1;  // the page reported it once
        glDeleteTextures(1, &image.texture);
        image.texture = 0;
    } else {
        // Counts requests, not images: one missing image drawn twice in a frame adds 2.
        ++pending_;
    }
    return image;
}

void WebRenderer::drawImage(const Texture& texture, const Rect& src, Size size, const Affine& toWorld, Tint tint,
                            Blend blend) {
    if (!ready_) return;
    const Image& image = imageFor(texture, densityFor(fit_.scale, texture.densities));
    if (image.state != 1) return;
    // Passes the Texture's own size, not the fetched file's. quad() only forms fractions from it,
    // so src means the same at any density.
    quad(image.texture, texture.width, texture.height, src, size, toWorld, tint, blend);
}

void WebRenderer::fillRect(Size size, const Affine& toWorld, Tint tint) {
    if (!ready_) return;
    quad(white_, 0, 0, {}, size, toWorld, tint, Blend::Normal);
}

// Zeroing the names makes a second release harmless and lets rasterise() make new textures in the
// same entry.
void WebRenderer::release(TextRaster& r) {
    if (r.texture) glDeleteTextures(1, &r.texture);
    if (r.outline) glDeleteTextures(1, &r.outline);
    r.texture = r.outline = 0;
}

void WebRenderer::rasterise(const TextLabel& label, TextEntry& entry) {
    ++rasterCount_;
    TextRaster& e = entry.raster;
    const float scale = entry.scale.scale();
    if (!e.texture) e.texture = newTexture();
    // Text size in whole pixels, at least 1: size 20 at scale 1.6 becomes 32.
    float px = std::max(1.0f, std::round(entry.size * scale));
    int align = entry.align == TextAlign::Left ? 0 : entry.align == TextAlign::Right ? 2 : 1;
    sl_js_raster_text(e.texture, entry.text.c_str(), entry.font.c_str(), px, align, &e.width, &e.height);
    // The outline: the same text stroked `ring` pixels wide on a canvas
    // `ring` larger on each side, in white (drawn in the outline's colour).
    e.ring = label.outlineWidth() > 0 ? std::max(1, static_cast<int>(std::lround(label.outlineWidth() * scale))) : 0;
    // A width of 1.5 at scale 2 gives a ring of 3 pixels, and 0.2 at scale 2 still gives 1. A
    // label that lost its outline drops the texture, since drawText() takes its presence as the
    // sign to draw one.
    if (e.ring > 0) {
        if (!e.outline) e.outline = newTexture();
        sl_js_raster_outline(e.outline, entry.text.c_str(), entry.font.c_str(), px, align, e.ring);
    } else if (e.outline) {
        glDeleteTextures(1, &e.outline);
        e.outline = 0;
    }
}

void WebRenderer::drawText(const TextLabel& label, const Affine& toWorld, Tint tint) {
    if (!ready_) return;
    // Rasterised at the size it is shown in drawing-buffer pixels (the
    // label's and its parents' scales with the view's fit to the canvas).
    bool again = false;
    TextEntry& entry = texts_.draw(label, toWorld, fit_.scale, frame_, again);
    if (again) rasterise(label, entry);
    const TextRaster& e = entry.raster;
    // Text without extent draws nothing, and the division by e.width below needs it above 0.
    if (e.width <= 0 || e.height <= 0) return;
    const Size size = label.contentSize();
    if (e.outline) {
        // The ring in its own colour, under the text, at the text's opacity.
        const float ring = static_cast<float>(e.ring) * size.width / static_cast<float>(e.width);
        Affine out;
        out.tx = -ring, out.ty = -ring;
        const int ow = e.width + 2 * e.ring, oh = e.height + 2 * e.ring;
        quad(e.outline, ow, oh, {0, 0, static_cast<float>(ow), static_cast<float>(oh)},
             {size.width + 2 * ring, size.height + 2 * ring}, toWorld * out, {label.outlineColor(), tint.alpha},
             Blend::Normal);
    }
    quad(e.texture, e.width, e.height, {0, 0, static_cast<float>(e.width), static_cast<float>(e.height)}, size, toWorld,
         tint, Blend::Normal);
}

// Keeps one off-screen target of the output's size and gives it new storage only when that size
// changes. Leaves the canvas framebuffer bound, so the caller selects the target itself.
bool WebRenderer::ensureScratch() {
    if (scratchFbo_ && scratchW_ == outW_ && scratchH_ == outH_) return true;
    if (!scratchTex_) scratchTex_ = newTexture();
    glBindTexture(GL_TEXTURE_2D, scratchTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, outW_, outH_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (!scratchFbo_) glGenFramebuffers(1, &scratchFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, scratchFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scratchTex_, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    batchTexture_ = 0;  // the texture binding changed under the batch
    scratchW_ = outW_, scratchH_ = outH_;
    // With scratchFbo_ back at 0 the next call tries again, and drawTransition() falls back to the
    // base class meanwhile.
    if (!ok) {
        glDeleteFramebuffers(1, &scratchFbo_);
        scratchFbo_ = 0;
    }
    return ok;
}

void WebRenderer::drawTransition(bool fadeDown, float progress, const std::function<void()>& drawOld,
                                 const std::function<void()>& drawNew) {
    progress = std::clamp(progress, 0.0f, 1.0f);
    // Sends earlier quads first, as ensureScratch() changes the framebuffer and texture bindings.
    flush();
    if (outW_ <= 0 || outH_ <= 0 || !ensureScratch()) {
        Renderer::drawTransition(fadeDown, progress, drawOld, drawNew);
        return;
    }
    // The scene underneath goes straight to the frame; the one on top is
    // drawn whole into the target and laid over it.
    (fadeDown ? drawNew : drawOld)();
    // The lower scene's last quads must reach the frame before the target is switched.
    flush();
    setTarget(scratchFbo_);
    glDisable(GL_SCISSOR_TEST);  // the whole target is cleared
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    clipToView(true);
    (fadeDown ? drawOld : drawNew)();
    // Completes the upper scene while its target is still bound; from here on that texture is only
    // read.
    flush();
    setTarget(0);
    // The scene on top goes over the whole output, what it covers beside the view too.
    clipToView(false);

    // Pixels of the drawing buffer, origin top left; the target's rows run
    // from the bottom up, so a pixel row y is at v = 1 - y / height.
    const float W = static_cast<float>(outW_), H = static_cast<float>(outH_);
    // Queues one rectangle of the upper scene: s values are the source in the target, d values the
    // destination. Both are already in output pixels, so they go to pushQuad() without the view's
    // fit. White leaves the colours as they are and alpha sets the opacity.
    auto lay = [&](float sx0, float sy0, float sx1, float sy1, float dx0, float dy0, float dx1, float dy1,
                   uint8_t alpha) {
        const Vec2 corners[4] = {{dx0, dy1}, {dx1, dy1}, {dx1, dy0}, {dx0, dy0}};
        const float u0 = sx0 / W, u1 = sx1 / W, vTop = 1 - sy0 / H, vBottom = 1 - sy1 / H;
        const float uv[4][2] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
        pushQuad(scratchTex_, corners, uv, {{255, 255, 255}, alpha}, Blend::Normal);
    };
    if (!fadeDown) {
        // Cross-fade: the new scene over the opaque old one at the progress.
        lay(0, 0, W, H, 0, 0, W, H, crossFadeAlpha(progress));
        // Also flushes the laid quad while the clip is still off, then restores the clip that
        // later drawing expects.
        clipToView(true);
        return;
    }
    // Fade-down: the old scene in the engine's tiles, uncovering the new one.
    for (const TransitionTile& t : fadeDownTiles(progress, outW_, outH_, fit_))
        lay(static_cast<float>(t.srcX0), static_cast<float>(t.srcY0), static_cast<float>(t.srcX1),
            static_cast<float>(t.srcY1), t.dstX0, t.dstY0, t.dstX1, t.dstY1, t.alpha);
    // Sends the tiles unclipped before the view's clip returns, as in the cross-fade.
    clipToView(true);
}

}  // namespace engine::web
