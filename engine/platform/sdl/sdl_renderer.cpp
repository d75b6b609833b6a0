#include "engine/platform/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/platform/sdl/fonts.h"
#include "engine/services.h"
#include "engine/transition_tiles.h"

namespace engine::sdl {

namespace {

SDL_Color colorOf(Tint tint) {
    return {tint.color.r, tint.color.g, tint.color.b, tint.alpha};
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::string(info.name) == "software";
    softwareSampling_ = software_;
}

ImagePreload::ImagePreload() = default;
ImagePreload::~ImagePreload() = default;

namespace {

// Collects the pictures a frame draws, without drawing.
struct PictureList : Renderer {
    std::vector<const Texture*> textures;
    void drawImage(const Texture& texture, const Rect&, Size, const Affine&, Tint, Blend) override {
        if (std::find(textures.begin(), textures.end(), &texture) == textures.end()) textures.push_back(&texture);
    }
    void fillRect(Size, const Affine&, Tint) override {}
    void drawText(const TextLabel&, const Affine&, Tint) override {}
};

}  // namespace

void ImagePreload::start(Director& director, float pixelsPerPoint) {
    scene_ = director.runningScene();
    PictureList list;
    director.draw(list);
    // The largest first: they take longest.
    std::sort(list.textures.begin(), list.textures.end(),
              [](const Texture* a, const Texture* b) { return a->width * a->height > b->width * b->height; });
    for (const Texture* t : list.textures) {
        const int density = densityFor(pixelsPerPoint, t->densities);
        const auto key = std::make_pair(t, density);
        if (!pending_.count(key))
            pending_[key] = std::async(std::launch::async, [file = t->fileAt(density)] { return decodePng(file); });
    }
}

bool ImagePreload::take(const Texture* texture, int density, DecodedImage& out) {
    auto it = pending_.find({texture, density});
    if (it == pending_.end()) return false;
    out = it->second.get();
    pending_.erase(it);
    return true;
}

SdlRenderer::~SdlRenderer() {
    for (auto& [key, image] : images_)
        if (image.texture) SDL_DestroyTexture(image.texture);
    texts_.clear(release);
    if (scratch_) SDL_DestroyTexture(scratch_);
}

void SdlRenderer::beginFrame(Size viewPoints) {
    ++frame_;
    SDL_SetRenderTarget(renderer_, nullptr);
    if (SDL_GetRendererOutputSize(renderer_, &outW_, &outH_) != 0) outW_ = outH_ = 0;
    view_ = viewPoints;
    fit_ = fitView(viewPoints, static_cast<float>(outW_), static_cast<float>(outH_));
    clipToView(true);
    // Cleared before the first thing drawn, unless that covers the whole
    // frame opaquely anyway (a screen's background): one full-frame fill less.
    clearPending_ = true;
}

bool SdlRenderer::inside(float x0, float y0, float x1, float y1) const {
    return x0 >= clip_.x && y0 >= clip_.y && x1 <= clip_.x + clip_.w && y1 <= clip_.y + clip_.h;
}

std::vector<SDL_Vertex> SdlRenderer::cutToClip(std::vector<SDL_Vertex> poly) const {
    // One side of the clip rectangle at a time: keep what is inside, and
    // where an edge crosses the side, the point where it does.
    auto along = [&](auto inside, auto at) {
        std::vector<SDL_Vertex> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const SDL_Vertex& p = poly[i];
            const SDL_Vertex& q = poly[(i + 1) % poly.size()];
            if (inside(p)) out.push_back(p);
            if (inside(p) != inside(q)) {
                const float t = at(p, q);
                SDL_Vertex m = p;
                m.position = {p.position.x + (q.position.x - p.position.x) * t,
                              p.position.y + (q.position.y - p.position.y) * t};
                m.tex_coord = {p.tex_coord.x + (q.tex_coord.x - p.tex_coord.x) * t,
                               p.tex_coord.y + (q.tex_coord.y - p.tex_coord.y) * t};
                out.push_back(m);
            }
        }
        poly = std::move(out);
    };
    const float x0 = clip_.x, y0 = clip_.y, x1 = clip_.x + clip_.w, y1 = clip_.y + clip_.h;
    along(
        [&](const SDL_Vertex& p) { return p.position.x >= x0; },
        [&](const SDL_Vertex& p, const SDL_Vertex& q) { return (x0 - p.position.x) / (q.position.x - p.position.x); });
    along(
        [&](const SDL_Vertex& p) { return p.position.x <= x1; },
        [&](const SDL_Vertex& p, const SDL_Vertex& q) { return (x1 - p.position.x) / (q.position.x - p.position.x); });
    along(
        [&](const SDL_Vertex& p) { return p.position.y >= y0; },
        [&](const SDL_Vertex& p, const SDL_Vertex& q) { return (y0 - p.position.y) / (q.position.y - p.position.y); });
    along(
        [&](const SDL_Vertex& p) { return p.position.y <= y1; },
        [&](const SDL_Vertex& p, const SDL_Vertex& q) { return (y1 - p.position.y) / (q.position.y - p.position.y); });
    return poly;
}

void SdlRenderer::clipToView(bool on) {
    // Kept for the software renderer's triangles, which are cut to it here.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    int w = outW_, h = outH_;
    if (target) SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
    clip_ = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    if (!on) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const Vec2 a = fit_.toWindow({0, view_.height}), b = fit_.toWindow({view_.width, 0});
    const int x0 = static_cast<int>(std::lround(a.x)), y0 = static_cast<int>(std::lround(a.y));
    const SDL_Rect view{x0, y0, static_cast<int>(std::lround(b.x)) - x0, static_cast<int>(std::lround(b.y)) - y0};
    // A view that fills the output needs no cutting off.
    if (view.x <= 0 && view.y <= 0 && view.x + view.w >= outW_ && view.y + view.h >= outH_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
    } else {
        SDL_RenderSetClipRect(renderer_, &view);
        const float x0 = std::max(clip_.x, static_cast<float>(view.x)),
                    y0 = std::max(clip_.y, static_cast<float>(view.y));
        const float x1 = std::min(clip_.x + clip_.w, static_cast<float>(view.x + view.w));
        const float y1 = std::min(clip_.y + clip_.h, static_cast<float>(view.y + view.h));
        clip_ = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
}

int SdlRenderer::drawnDensity(const Texture& texture) const {
    for (const auto& [key, image] : images_)
        if (key.first == &texture && image.usedFrame == frame_) return key.second;
    return 0;
}

void SdlRenderer::clearIfPending() {
    if (!clearPending_) return;
    clearPending_ = false;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
}

bool SdlRenderer::coversFrame(Size size, const Affine& toWorld) const {
    if (toWorld.b != 0 || toWorld.c != 0 || toWorld.a <= 0 || toWorld.d <= 0) return false;
    const Vec2 p = fit_.toWindow(toWorld.apply({0, 0})), q = fit_.toWindow(toWorld.apply({size.width, size.height}));
    const float x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x), y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
    return x0 <= 0 && y0 <= 0 && x1 >= static_cast<float>(outW_) && y1 >= static_cast<float>(outH_);
}

void SdlRenderer::endFrame() {
    clearIfPending();  // nothing was drawn
    forgetImagesNotDrawnSince(frame_ - kImageKeepFrames);
    texts_.forgetUnused(frame_, release);
    SDL_RenderFlush(renderer_);
}

void SdlRenderer::drawFrame(Director& director) {
    beginFrame(director.windowSize());
    director.draw(*this);
    endFrame();
    // Once a new screen stands alone, the old one's pictures and the
    // transition's full-window texture go at once.
    if (director.inTransition()) {
        sceneSettled_ = false;
        return;
    }
    if (scratch_) {
        SDL_DestroyTexture(scratch_);
        scratch_ = nullptr;
    }
    if (director.runningScene() != lastScene_ || !sceneSettled_) {
        lastScene_ = director.runningScene();
        sceneSettled_ = true;
        forgetImagesNotDrawnSince(frame_);
    }
}

void SdlRenderer::forgetImagesNotDrawnSince(long frame) {
    for (auto it = images_.begin(); it != images_.end();) {
        // A picture that failed stays, so that it is reported only once.
        if ((it->second.texture || it->second.solid) && it->second.usedFrame < frame) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
}

SdlRenderer::Image SdlRenderer::upload(DecodedImage& d, std::string& error) {
    Image image;
    if (!d.pixels) {
        error = d.error;
        return image;
    }
    if (oneColour(d.pixels.get(), d.width, d.height, d.width * 4, image.colour)) {
        image.solid = true;
        d.pixels.reset();
        return image;
    }
    image.texW = d.width, image.texH = d.height;
    image.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, d.width, d.height);
    if (image.texture && SDL_UpdateTexture(image.texture, nullptr, d.pixels.get(), d.width * 4) != 0) {
        SDL_DestroyTexture(image.texture);
        image.texture = nullptr;
    }
    if (!image.texture) error = SDL_GetError();
    image.opaque = d.opaque;
    if (image.texture && !d.opaque && !software_)
        image.shown = shownOutline(d.pixels.get(), d.width, d.height, d.width * 4);
    d.pixels.reset();
    return image;
}

SdlRenderer::Image SdlRenderer::load(const Texture& texture, int density, std::string& error) {
    const std::string file = texture.fileAt(density);
    DecodedImage decoded;
    if ((preload_ && preload_->take(&texture, density, decoded)) || !software_) {
        if (!decoded.pixels && decoded.error.empty()) decoded = decodePng(file);
        return upload(decoded, error);
    }
    // The software renderer's texture is plain memory: decode into it.
    Image image;
    int w = 0, h = 0;
    if (!pngSize(file, w, h, error)) return image;
    image.texW = w, image.texH = h;
    // One colour compresses to next to nothing: only a file that small is
    // worth reading twice.
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(file, ec);
    if (!ec && bytes * 64 < static_cast<uintmax_t>(w) * static_cast<uintmax_t>(h) && pngOneColour(file, image.colour)) {
        image.solid = true;
        return image;
    }
    image.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    void* pixels = nullptr;
    int pitch = 0;
    if (!image.texture || SDL_LockTexture(image.texture, nullptr, &pixels, &pitch) != 0) {
        error = SDL_GetError();
        if (image.texture) SDL_DestroyTexture(image.texture);
        image.texture = nullptr;
        return image;
    }
    const bool ok = decodePngInto(file, pixels, pitch, error);
    // Backgrounds cover everything beneath them; copying them without
    // blending is several times cheaper on the software renderer.
    if (ok) image.opaque = allOpaque(pixels, w, h, pitch);
    SDL_UnlockTexture(image.texture);
    if (!ok) {
        SDL_DestroyTexture(image.texture);
        image.texture = nullptr;
    }
    return image;
}

const SdlRenderer::Image& SdlRenderer::imageFor(const Texture& texture, int density) {
    auto it = images_.find({&texture, density});
    if (it != images_.end()) {
        it->second.usedFrame = frame_;
        return it->second;
    }
    std::string error;
    Image image = load(texture, density, error);
    if (image.texture)
        SDL_SetTextureScaleMode(image.texture, SDL_ScaleModeLinear);
    else if (!image.solid)
        std::fprintf(stderr, "sweetlink: cannot draw image %s (%s): %s\n", texture.path.c_str(),
                     texture.fileAt(density).c_str(), error.c_str());
    image.usedFrame = frame_;
    return images_[{&texture, density}] = image;  // a failed image is reported once
}

void SdlRenderer::useScaleMode(SDL_Texture* texture, SDL_ScaleMode mode) {
    // SDL reads a texture's scale mode when it runs its queue of draws, and
    // its OpenGL renderer sets it on the texture at once: a change applies
    // to what was queued before it too. So the queue is drawn first, and a
    // mode that stays is not set again (on llvmpipe each setting costs a
    // sampler change for every draw of the frame).
    SDL_ScaleMode now;
    if (SDL_GetTextureScaleMode(texture, &now) == 0 && now == mode) return;
    SDL_RenderFlush(renderer_);
    SDL_SetTextureScaleMode(texture, mode);
}

void SdlRenderer::drawQuad(SDL_Texture* texture, int texW, int texH, const Rect& src, Size size, const Affine& toWorld,
                           SDL_Color color) {
    if (color.a == 0) return;
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    float u0 = 0, u1 = 0, vTop = 0, vBottom = 0;
    if (texture && texW > 0 && texH > 0) {
        u0 = src.x / static_cast<float>(texW);
        u1 = (src.x + src.width) / static_cast<float>(texW);
        vTop = src.y / static_cast<float>(texH);
        vBottom = (src.y + src.height) / static_cast<float>(texH);
        if (softwareSampling_) {
            // SDL 2.26's software triangles sample the texel at u times the
            // width, unclamped: a corner on the texture's far edge would read
            // one row or column past its pixels. Half a texel in stays inside.
            const float mu = 0.5f / static_cast<float>(texW), mv = 0.5f / static_cast<float>(texH);
            u0 = std::clamp(u0, mu, 1 - mu), u1 = std::clamp(u1, mu, 1 - mu);
            vTop = std::clamp(vTop, mv, 1 - mv), vBottom = std::clamp(vBottom, mv, 1 - mv);
        }
    }
    // Local y grows upwards, texture rows downwards.
    const SDL_FPoint uv[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    SDL_Vertex v[4];
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (int i = 0; i < 4; ++i) {
        Vec2 w = toWorld.apply(corners[i]);
        Vec2 out = fit_.toWindow(w);
        v[i].position = {out.x, out.y};
        v[i].color = color;
        v[i].tex_coord = uv[i];
        minX = std::min(minX, v[i].position.x), maxX = std::max(maxX, v[i].position.x);
        minY = std::min(minY, v[i].position.y), maxY = std::max(maxY, v[i].position.y);
    }
    if (maxX < 0 || maxY < 0 || minX > static_cast<float>(outW_) || minY > static_cast<float>(outH_)) return;
    if (!texture && toWorld.b == 0 && toWorld.c == 0) {
        // An upright rectangle of colour: filled in place. (As triangles, the
        // software renderer would blend each through a scratch surface of
        // its size, a full window's for a veil, every frame.)
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        const SDL_FRect to{minX, minY, maxX - minX, maxY - minY};
        SDL_RenderFillRectF(renderer_, &to);
        return;
    }
    auto whole = [](float f) { return std::fabs(f - std::round(f)) < 0.01f; };
    if (texture && toWorld.b == 0 && toWorld.c == 0 && toWorld.a > 0 && toWorld.d > 0 && whole(src.x) && whole(src.y) &&
        whole(src.width) && whole(src.height)) {
        // Upright and unmirrored: a plain copy, the renderers' fastest path.
        // The colour is set each time (the software renderer keeps the last
        // vertex colour of a texture otherwise).
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
        SDL_Rect from{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
                      static_cast<int>(std::lround(src.width)), static_cast<int>(std::lround(src.height))};
        SDL_FRect to{minX, minY, maxX - minX, maxY - minY};
        // Texels that land one to one on whole pixels look the same without
        // filtering, and cost a GPU (or llvmpipe) far less to draw.
        const bool oneToOne =
            std::fabs(to.w - src.width) < 0.01f && std::fabs(to.h - src.height) < 0.01f && whole(to.x) && whole(to.y);
        useScaleMode(texture, oneToOne ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        SDL_RenderCopyF(renderer_, texture, &from, &to);
        return;
    }
    // SDL 2.26 turns two triangles that make an upright rectangle into a
    // plain blit, which can flip but not turn: an image turned a quarter
    // would come out mirrored. Such quads go as four triangles about their
    // centre, which it leaves alone.
    bool quarterTurn = texture && std::fabs(toWorld.a) < 1e-4f * (std::fabs(toWorld.b) + std::fabs(toWorld.c)) &&
                       std::fabs(toWorld.d) < 1e-4f * (std::fabs(toWorld.b) + std::fabs(toWorld.c));
    if (texture) useScaleMode(texture, filterFor(size, toWorld, src.width, src.height));
    if (softwareSampling_ && (!inside(minX, minY, maxX, maxY) || std::max(maxX - minX, maxY - minY) > kSoftwareCell)) {
        drawSoftwareTriangles(texture, v);
        return;
    }
    if (!quarterTurn) {
        static const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, texture, v, 4, indices, 6);
        return;
    }
    SDL_Vertex fan[5] = {v[0], v[1], v[2], v[3], v[0]};
    fan[4].position = {(v[0].position.x + v[2].position.x) / 2, (v[0].position.y + v[2].position.y) / 2};
    fan[4].tex_coord = {(uv[0].x + uv[2].x) / 2, (uv[0].y + uv[2].y) / 2};
    static const int fanIndices[12] = {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0};
    SDL_RenderGeometry(renderer_, texture, fan, 5, fanIndices, 12);
}

void SdlRenderer::drawSoftwareTriangles(SDL_Texture* texture, const SDL_Vertex (&quad)[4]) {
    // SDL 2.26's software triangles read texels past a texture's end when a
    // triangle is large (over about 1500 pixels: a turning light at three
    // pixels a point), and the unclamped sampling at the far edges leaves no
    // room for error where one runs off the frame. So such a quad goes in
    // cells of at most kSoftwareCell pixels, each cut to what is drawn to,
    // each a fan about its middle (never two triangles, which SDL would take
    // for a rectangle and blit).
    auto lerp = [](const SDL_Vertex& a, const SDL_Vertex& b, float t) {
        SDL_Vertex m = a;
        m.position = {a.position.x + (b.position.x - a.position.x) * t,
                      a.position.y + (b.position.y - a.position.y) * t};
        m.tex_coord = {a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t,
                       a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t};
        return m;
    };
    auto span = [](const SDL_Vertex& a, const SDL_Vertex& b) {
        return std::hypot(b.position.x - a.position.x, b.position.y - a.position.y);
    };
    const int across = std::max(
        1, static_cast<int>(std::ceil(std::max(span(quad[0], quad[1]), span(quad[3], quad[2])) / kSoftwareCell)));
    const int down = std::max(
        1, static_cast<int>(std::ceil(std::max(span(quad[0], quad[3]), span(quad[1], quad[2])) / kSoftwareCell)));
    auto at = [&](int i, int j) {
        const float s = static_cast<float>(i) / static_cast<float>(across),
                    t = static_cast<float>(j) / static_cast<float>(down);
        return lerp(lerp(quad[0], quad[1], s), lerp(quad[3], quad[2], s), t);
    };
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i) {
            std::vector<SDL_Vertex> cell = cutToClip({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
            if (cell.size() < 3) continue;
            SDL_Vertex middle = cell[0];
            middle.position = {0, 0}, middle.tex_coord = {0, 0};
            for (const SDL_Vertex& p : cell) {
                middle.position.x += p.position.x, middle.position.y += p.position.y;
                middle.tex_coord.x += p.tex_coord.x, middle.tex_coord.y += p.tex_coord.y;
            }
            const float n = static_cast<float>(cell.size());
            middle.position.x /= n, middle.position.y /= n, middle.tex_coord.x /= n, middle.tex_coord.y /= n;
            const int base = static_cast<int>(vertices.size()), count = static_cast<int>(cell.size());
            for (int k = 0; k < count; ++k)
                for (int e : {base + count, base + k, base + (k + 1) % count}) indices.push_back(e);
            vertices.insert(vertices.end(), cell.begin(), cell.end());
            vertices.push_back(middle);
        }
    if (!indices.empty())
        SDL_RenderGeometry(renderer_, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
}

void SdlRenderer::drawImage(const Texture& texture, const Rect& src, Size size, const Affine& toWorld, Tint tint,
                            Blend blend) {
    const Image& image = imageFor(texture, densityFor(fit_.scale, texture.densities));
    if (image.solid) {
        const Uint32 c = image.colour;
        const SDL_Color t = colorOf(tint);
        auto times = [](Uint32 a, Uint8 b) { return static_cast<Uint8>((a * b + 127) / 255); };
        const SDL_Color shade{times((c >> 16) & 0xFF, t.r), times((c >> 8) & 0xFF, t.g), times(c & 0xFF, t.b),
                              times(c >> 24, t.a)};
        if (shade.a > 0)
            fillColour(size, toWorld, shade, blend == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        return;
    }
    if (!image.texture) return;
    SDL_BlendMode mode = blend == Blend::Additive            ? SDL_BLENDMODE_ADD
                         : image.opaque && tint.alpha == 255 ? SDL_BLENDMODE_NONE
                                                             : SDL_BLENDMODE_BLEND;
    SDL_SetTextureBlendMode(image.texture, mode);
    const bool whole = src.x == 0 && src.y == 0 && src.width == static_cast<float>(texture.width) &&
                       src.height == static_cast<float>(texture.height);
    if (clearPending_ && mode == SDL_BLENDMODE_NONE && coversFrame(size, toWorld))
        clearPending_ = false;  // every pixel of the frame is about to be set
    clearIfPending();
    if (!image.shown.empty() && whole && !software_) {
        drawOutline(image, size, toWorld, colorOf(tint));
        return;
    }
    // Points of the picture to texels of the density it is drawn from.
    const float fx = static_cast<float>(image.texW) / static_cast<float>(texture.width);
    const float fy = static_cast<float>(image.texH) / static_cast<float>(texture.height);
    drawQuad(image.texture, image.texW, image.texH, {src.x * fx, src.y * fy, src.width * fx, src.height * fy}, size,
             toWorld, colorOf(tint));
}

void SdlRenderer::drawImageOverWindow(const Texture& texture, const Rect& src, Size size, const Affine& toWorld,
                                      Tint tint) {
    clipToView(false);
    drawImage(texture, src, size, toWorld, tint, Blend::Normal);
    clipToView(true);
}

void SdlRenderer::fillRectOverWindow(Size size, const Affine& toWorld, Tint tint) {
    clipToView(false);
    fillRect(size, toWorld, tint);
    clipToView(true);
}

std::vector<SDL_FPoint> SdlRenderer::shownOutline(const void* pixels, int w, int h, int pitch) {
    std::vector<SDL_FPoint> outline;
    if (w < 96 || h < 96) return outline;
    // The tightest line in each of sixteen directions with every texel that
    // is not clear on its inner side, pushed out by one texel (so bilinear
    // filtering at the edge loses nothing). Along a row only its first and
    // last showing texel can be the farthest.
    constexpr int kSides = 16;
    const float pi = 3.14159265f;
    float nx[kSides], ny[kSides], reach[kSides];
    for (int k = 0; k < kSides; ++k) {
        const float angle = 2 * pi * static_cast<float>(k) / kSides;
        nx[k] = std::cos(angle);
        ny[k] = std::sin(angle);
        reach[k] = -1e30f;
    }
    bool any = false;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + y * pitch);
        int first = 0, last = w - 1;
        while (first < w && (row[first] >> 24) == 0) ++first;
        if (first == w) continue;
        while ((row[last] >> 24) == 0) --last;
        any = true;
        const float xs[2] = {static_cast<float>(first), static_cast<float>(last + 1)};
        const float ys[2] = {static_cast<float>(y), static_cast<float>(y + 1)};
        for (int k = 0; k < kSides; ++k)
            for (float px : xs)
                for (float py : ys) reach[k] = std::max(reach[k], nx[k] * px + ny[k] * py);
    }
    if (!any) return outline;
    // Corners where neighbouring lines meet, then cut to the picture.
    std::vector<SDL_FPoint> poly;
    for (int k = 0; k < kSides; ++k) {
        const int j = (k + 1) % kSides;
        const float d1 = reach[k] + 1, d2 = reach[j] + 1;
        const float det = nx[k] * ny[j] - ny[k] * nx[j];
        poly.push_back({(d1 * ny[j] - d2 * ny[k]) / det, (nx[k] * d2 - nx[j] * d1) / det});
    }
    auto clip = [](const std::vector<SDL_FPoint>& in, auto inside, auto cross) {
        std::vector<SDL_FPoint> out;
        for (size_t i = 0; i < in.size(); ++i) {
            const SDL_FPoint& p = in[i];
            const SDL_FPoint& q = in[(i + 1) % in.size()];
            if (inside(p)) out.push_back(p);
            if (inside(p) != inside(q)) out.push_back(cross(p, q));
        }
        return out;
    };
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    auto atX = [](float x) {
        return [x](SDL_FPoint p, SDL_FPoint q) { return SDL_FPoint{x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)}; };
    };
    auto atY = [](float y) {
        return [y](SDL_FPoint p, SDL_FPoint q) { return SDL_FPoint{p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y}; };
    };
    poly = clip(
        poly, [](SDL_FPoint p) { return p.x >= 0; }, atX(0));
    poly = clip(
        poly, [fw](SDL_FPoint p) { return p.x <= fw; }, atX(fw));
    poly = clip(
        poly, [](SDL_FPoint p) { return p.y >= 0; }, atY(0));
    poly = clip(
        poly, [fh](SDL_FPoint p) { return p.y <= fh; }, atY(fh));
    if (poly.size() < 3) return outline;
    double area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const SDL_FPoint& p = poly[i];
        const SDL_FPoint& q = poly[(i + 1) % poly.size()];
        area += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    // Worth it only when a good part is clear.
    if (std::fabs(area) / 2 > 0.9 * fw * fh) return outline;
    return poly;
}

void SdlRenderer::drawOutline(const Image& image, Size size, const Affine& toWorld, SDL_Color color) {
    if (color.a == 0) return;
    const float tw = static_cast<float>(image.texW), th = static_cast<float>(image.texH);
    useScaleMode(image.texture, filterFor(size, toWorld, tw, th));
    std::vector<SDL_Vertex> v;
    v.reserve(image.shown.size());
    for (const SDL_FPoint& p : image.shown) {
        // Local y grows upwards, texture rows downwards.
        const Vec2 local{p.x / tw * size.width, size.height - p.y / th * size.height};
        const Vec2 out = fit_.toWindow(toWorld.apply(local));
        v.push_back({{out.x, out.y}, color, {p.x / tw, p.y / th}});
    }
    std::vector<int> idx;
    idx.reserve(v.size() * 3);
    for (int i = 1; i + 1 < static_cast<int>(v.size()); ++i)
        for (int k : {0, i, i + 1}) idx.push_back(k);
    SDL_RenderGeometry(renderer_, image.texture, v.data(), static_cast<int>(v.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

SDL_ScaleMode SdlRenderer::filterFor(Size size, const Affine& toWorld, float texW, float texH) const {
    // A picture turned but shown at its own size lands every texel within
    // half a pixel of where filtering would put it; unfiltered it looks the
    // same (the software renderer draws it so) and costs a GPU, or llvmpipe,
    // far less. Scaled, it is filtered.
    const Vec2 o = fit_.toWindow(toWorld.apply({0, 0}));
    const Vec2 x = fit_.toWindow(toWorld.apply({size.width, 0}));
    const Vec2 y = fit_.toWindow(toWorld.apply({0, size.height}));
    const bool same = std::fabs(std::hypot(x.x - o.x, x.y - o.y) - texW) < 0.01f * texW &&
                      std::fabs(std::hypot(y.x - o.x, y.y - o.y) - texH) < 0.01f * texH;
    return same ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
}

void SdlRenderer::fillRect(Size size, const Affine& toWorld, Tint tint) {
    fillColour(size, toWorld, colorOf(tint), SDL_BLENDMODE_BLEND);
}

void SdlRenderer::fillColour(Size size, const Affine& toWorld, SDL_Color color, SDL_BlendMode mode) {
    clearIfPending();
    SDL_SetRenderDrawBlendMode(renderer_, mode);
    drawQuad(nullptr, 0, 0, {}, size, toWorld, color);
}

void SdlRenderer::release(TextRaster& r) {
    if (r.texture) SDL_DestroyTexture(r.texture);
    if (r.outline) SDL_DestroyTexture(r.outline);
    r.texture = r.outline = nullptr;
}

void SdlRenderer::rasterise(const TextLabel& label, TextEntry& entry) {
    ++rasterCount_;
    TextRaster& e = entry.raster;
    release(e);
    const float scale = entry.scale.scale();
    int px = std::max(1, static_cast<int>(std::lround(entry.size * scale)));
    FontBook& book = FontBook::get();
    Font* font = book.fontFor(entry.text, entry.font, px);
    if (!font) return;
    // Lines are drawn one by one in white (the tint colours them), aligned
    // within the widest; with an outline, the same again with the font's
    // outlines stroked, on a canvas `ring` pixels larger on each side.
    Size whole = book.measure(entry.text, entry.font, px);
    int w = std::max(1, static_cast<int>(whole.width)), h = std::max(1, static_cast<int>(whole.height));
    auto paint = [&](int ring) -> SDL_Texture* {
        SDL_Surface* canvas =
            SDL_CreateRGBSurfaceWithFormat(0, w + 2 * ring, h + 2 * ring, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!canvas) return nullptr;
        SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
        const int skip = font->lineSkip();
        int y = 0;
        for (const auto& line : splitLines(entry.text)) {
            if (!line.empty()) {
                if (SDL_Surface* s = font->render(line, ring)) {
                    // An outlined line is `ring` larger on every side.
                    const int inner = s->w - 2 * ring;
                    SDL_Rect at{0, y, s->w, s->h};
                    if (entry.align == TextAlign::Center) at.x = (w - inner) / 2;
                    if (entry.align == TextAlign::Right) at.x = w - inner;
                    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                    SDL_BlitSurface(s, nullptr, canvas, &at);
                    SDL_FreeSurface(s);
                }
            }
            y += skip;
        }
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, canvas);
        SDL_FreeSurface(canvas);
        if (t) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        }
        return t;
    };
    e.texture = paint(0);
    e.width = w, e.height = h;
    e.ring = label.outlineWidth() > 0 ? std::max(1, static_cast<int>(std::lround(label.outlineWidth() * scale))) : 0;
    if (e.ring > 0) e.outline = paint(e.ring);
}

void SdlRenderer::drawText(const TextLabel& label, const Affine& toWorld, Tint tint) {
    clearIfPending();
    // Rasterised at the size it is shown in output pixels, so that large
    // windows and scaled labels stay crisp.
    bool again = false;
    TextEntry& entry = texts_.draw(label, toWorld, fit_.scale, frame_, again);
    if (again) rasterise(label, entry);
    const TextRaster& e = entry.raster;
    if (!e.texture) return;
    // The raster is drawn texel for texel at its own size over the label's
    // box, aligned in it as the text is (hinted glyphs at a larger size are
    // not exactly that much wider: stretched to the box they would blur).
    // At scale 1 the raster is the box.
    const Size size = label.contentSize();
    const float per = 1 / entry.scale.scale();
    const Size drawn{static_cast<float>(e.width) * per, static_cast<float>(e.height) * per};
    Affine at;
    at.tx = entry.align == TextAlign::Left    ? 0
            : entry.align == TextAlign::Right ? size.width - drawn.width
                                              : (size.width - drawn.width) / 2;
    at.ty = (size.height - drawn.height) / 2;
    const Affine toText = toWorld * at;
    if (e.outline) {
        // The ring in its own colour, under the text, at the text's opacity.
        const float ring = static_cast<float>(e.ring) * per;
        Affine out;
        out.tx = -ring, out.ty = -ring;
        const Color3 c = label.outlineColor();
        drawQuad(e.outline, e.width + 2 * e.ring, e.height + 2 * e.ring,
                 {0, 0, static_cast<float>(e.width + 2 * e.ring), static_cast<float>(e.height + 2 * e.ring)},
                 {drawn.width + 2 * ring, drawn.height + 2 * ring}, toText * out, {c.r, c.g, c.b, tint.alpha});
    }
    drawQuad(e.texture, e.width, e.height, {0, 0, static_cast<float>(e.width), static_cast<float>(e.height)}, drawn,
             toText, colorOf(tint));
}

SDL_Texture* SdlRenderer::scratch() {
    if (scratch_ && scratchW_ == outW_ && scratchH_ == outH_) return scratch_;
    if (scratch_) SDL_DestroyTexture(scratch_);
    scratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, outW_, outH_);
    scratchW_ = outW_, scratchH_ = outH_;
    if (scratch_) SDL_SetTextureBlendMode(scratch_, SDL_BLENDMODE_BLEND);
    return scratch_;
}

void SdlRenderer::drawTransition(bool fadeDown, float progress, const std::function<void()>& drawOld,
                                 const std::function<void()>& drawNew) {
    clearIfPending();
    progress = std::clamp(progress, 0.0f, 1.0f);
    SDL_Texture* target = scratch();
    if (!target || outW_ <= 0 || outH_ <= 0) {
        Renderer::drawTransition(fadeDown, progress, drawOld, drawNew);
        return;
    }
    SDL_Texture* frame = SDL_GetRenderTarget(renderer_);
    // The scene underneath goes straight to the frame; the one on top is
    // drawn whole into the target and laid over it.
    (fadeDown ? drawNew : drawOld)();
    SDL_SetRenderTarget(renderer_, target);
    clipToView(true);  // a target starts with no clipping of its own
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    (fadeDown ? drawOld : drawNew)();
    SDL_SetRenderTarget(renderer_, frame);
    // The scene on top goes over the whole output, what it covers beside the view too.
    clipToView(false);
    SDL_SetTextureColorMod(target, 255, 255, 255);

    if (!fadeDown) {
        // Cross-fade: the new scene over the opaque old one at the progress.
        SDL_SetTextureAlphaMod(target, crossFadeAlpha(progress));
        SDL_RenderCopy(renderer_, target, nullptr, nullptr);
        clipToView(true);
        return;
    }
    // Fade-down: the old scene in the engine's tiles, uncovering the new one.
    for (const TransitionTile& t : fadeDownTiles(progress, outW_, outH_, fit_)) {
        SDL_SetTextureAlphaMod(target, t.alpha);
        const SDL_Rect src{t.srcX0, t.srcY0, t.srcX1 - t.srcX0, t.srcY1 - t.srcY0};
        const SDL_FRect dst{t.dstX0, t.dstY0, t.dstX1 - t.dstX0, t.dstY1 - t.dstY0};
        SDL_RenderCopyF(renderer_, target, &src, &dst);
    }
    clipToView(true);
}

}  // namespace engine::sdl
