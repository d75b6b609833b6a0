// The engine's drawing on an SDL_Renderer: every node as textured triangles
// with its whole affine transform, tint and opacity; images and rasterised
// text cached; scene transitions through a target texture.
#pragma once

#include <SDL.h>

#include <future>
#include <map>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/platform/sdl/png_image.h"
#include "engine/render.h"
#include "engine/text_cache.h"
#include "engine/view_fit.h"

namespace engine::sdl {

// Images decoded on worker threads ahead of their first draw (the first
// screen's, while video starts), handed to the renderer that draws them.
class ImagePreload {
public:
    ImagePreload();
    ~ImagePreload();
    ImagePreload(const ImagePreload&) = delete;
    ImagePreload& operator=(const ImagePreload&) = delete;
    // Starts decoding every image a frame of the director's scene draws, at
    // the density a window showing one view point in this many pixels draws it.
    void start(Director& director, float pixelsPerPoint = 1);
    // The decoded picture, waiting for it if need be; false when not preloaded.
    bool take(const Texture* texture, int density, DecodedImage& out);
    // Lets go of what the first frame did not take.
    void clear() { pending_.clear(); }
    // Lets go of everything at once when the screen it was started for is no
    // longer the one shown (a script or a quick tap replaced it before its
    // first frame): the next screen's pictures then load without these beside them.
    void dropUnless(const Scene* running) {
        if (running != scene_) clear();
    }

private:
    const Scene* scene_ = nullptr;
    std::map<std::pair<const Texture*, int>, std::future<DecodedImage>> pending_;
};

class SdlRenderer : public Renderer {
public:
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Starts a frame for a view of this many points: clears to black and
    // maps points to the renderer's output pixels, the whole view scaled to
    // fit and centred (see engine/view_fit.h). Pictures are drawn from the
    // density of art that scale asks for (engine/pictures.h).
    void beginFrame(Size viewPoints);
    // Forgets text not drawn for a while (its label is likely gone).
    void endFrame();
    // Both in one, around the director's draw. After a change of screen
    // (its transition over) the pictures the new one does not draw are let go.
    void drawFrame(Director& director);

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

    // Pictures not drawn for this many frames are let go (their screen has
    // gone); one drawn again is read again.
    static constexpr long kImageKeepFrames = 300;
    size_t cachedImages() const { return images_.size(); }
    // The density a picture was drawn at in the last frame; 0 when it was not drawn.
    int drawnDensity(const Texture& texture) const;

    // Where an ARGB8888 picture shows anything: a convex polygon in texels
    // (x right, y down, corners in order) around every texel that is not
    // clear, sixteen sides at most; empty when the picture is not large or not
    // clear enough for this to pay.
    static std::vector<SDL_FPoint> shownOutline(const void* pixels, int width, int height, int pitch);
    void usePreload(ImagePreload* preload) { preload_ = preload; }
    // Decodes pictures beside their textures and uploads them, as every
    // renderer but the software one does (for tests on the software one).
    void uploadAlways() { software_ = false; }
    size_t cachedTexts() const { return texts_.size(); }
    // Times a label's text was rasterised since start.
    long textRasterCount() const { return rasterCount_; }
    // The scale (output pixels per point) a label's text was last rasterised
    // at; 0 when it has not been drawn.
    float textRasterScale(const TextLabel& label) const {
        const auto* e = texts_.find(label);
        return e ? e->scale.scale() : 0;
    }

private:
    // A label's raster (the engine's TextCache decides when to make it).
    struct TextRaster {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        // The ring around the glyphs, when the label has one: white, drawn in
        // the outline's colour; `ring` pixels wider on every side.
        SDL_Texture* outline = nullptr;
        int ring = 0;
    };
    using TextEntry = TextCache<TextRaster>::Entry;

    struct Image {
        SDL_Texture* texture = nullptr;
        bool opaque = false;  // every pixel fully covering: drawn without blending
        // A picture all of one colour (a veil over the screen) keeps no
        // texture: it is drawn as a filled shape of that colour.
        bool solid = false;
        uint32_t colour = 0;  // ARGB8888
        long usedFrame = 0;
        int texW = 0, texH = 0;  // texels
        // Where a large, partly clear picture shows anything at all; the
        // clear rest (a round light's corners) is not drawn.
        std::vector<SDL_FPoint> shown;
    };
    void drawOutline(const Image& image, Size size, const Affine& toWorld, SDL_Color color);
    // Unfiltered for a picture shown at its own size, however turned; else filtered.
    SDL_ScaleMode filterFor(Size size, const Affine& toWorld, float texW, float texH) const;
    // Makes the texture of a picture: decoded straight into the texture's own
    // pixels with the software renderer, else uploaded and the pixels freed.
    Image load(const Texture& texture, int density, std::string& error);
    Image upload(DecodedImage& decoded, std::string& error);
    void forgetImagesNotDrawnSince(long frame);
    void clearIfPending();
    // Whether a quad of this size drawn with this transform covers the whole output.
    bool coversFrame(Size size, const Affine& toWorld) const;
    const Image& imageFor(const Texture& texture, int density);
    // Everything drawn is cut off at the view's edge, but what covers the window.
    void clipToView(bool on);
    // Whether a box of output pixels lies inside what is drawn to now, and
    // a polygon cut to it.
    bool inside(float x0, float y0, float x1, float y1) const;
    std::vector<SDL_Vertex> cutToClip(std::vector<SDL_Vertex> poly) const;
    // The software renderer's way with a turned or scaled quad (corners in
    // order, in output pixels): in cells no larger than this.
    static constexpr float kSoftwareCell = 512;
    void drawSoftwareTriangles(SDL_Texture* texture, const SDL_Vertex (&quad)[4]);
    SDL_Texture* scratch();
    // Sets a texture's filtering when it changes, after drawing what was queued.
    void useScaleMode(SDL_Texture* texture, SDL_ScaleMode mode);
    // The local rectangle (0,0)-(size) filled with a colour, blended so.
    void fillColour(Size size, const Affine& toWorld, SDL_Color color, SDL_BlendMode mode);
    // Two triangles: the local rectangle (0,0)-(size) showing src of a
    // texture (pixels, origin top left); no texture fills with colour.
    void drawQuad(SDL_Texture* texture, int texW, int texH, const Rect& src, Size size, const Affine& toWorld,
                  SDL_Color color);
    void rasterise(const TextLabel& label, TextEntry& entry);
    static void release(TextRaster& raster);

    SDL_Renderer* renderer_;
    int outW_ = 0, outH_ = 0;
    Size view_;
    ViewFit fit_;
    SDL_FRect clip_{};  // what is drawn to now, in output pixels
    std::map<std::pair<const Texture*, int>, Image> images_;
    ImagePreload* preload_ = nullptr;
    const Scene* lastScene_ = nullptr;
    bool sceneSettled_ = false;
    bool clearPending_ = false;
    bool software_ = false;
    bool softwareSampling_ = false;  // SDL's own software rasteriser draws
    TextCache<TextRaster> texts_;
    SDL_Texture* scratch_ = nullptr;
    int scratchW_ = 0, scratchH_ = 0;
    long frame_ = 0;
    long rasterCount_ = 0;
};

}  // namespace engine::sdl
