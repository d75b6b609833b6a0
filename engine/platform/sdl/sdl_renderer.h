// The engine's drawing on an SDL_Renderer: every node as textured triangles
// with its whole affine transform, tint and opacity; images and rasterised
// text cached; scene transitions through a target texture.
#pragma once

#include <SDL.h>

#include <map>
#include <string>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/render.h"
#include "engine/view_fit.h"

namespace engine::sdl {

class SdlRenderer : public Renderer {
public:
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Starts a frame for a view of this many points: clears to black and
    // maps points to the renderer's output pixels, the whole view scaled to
    // fit and centred (see engine/view_fit.h).
    void beginFrame(Size viewPoints);
    // Blacks out the bars beside the view and forgets text not drawn for a
    // while (its label is likely gone).
    void endFrame();
    // Both in one, around the director's draw.
    void drawFrame(Director& director);

    void drawImage(const Texture& texture, const Rect& src, Size size, const Affine& toWorld, Tint tint,
                   Blend blend) override;
    void fillRect(Size size, const Affine& toWorld, Tint tint) override;
    void drawText(const TextLabel& label, const Affine& toWorld, Tint tint) override;
    void drawTransition(bool fadeDown, float progress, const std::function<void()>& drawOld,
                        const std::function<void()>& drawNew) override;

    size_t cachedImages() const { return images_.size(); }
    size_t cachedTexts() const { return texts_.size(); }
    // Times a label's text was rasterised since start.
    long textRasterCount() const { return rasterCount_; }

private:
    struct TextEntry {
        std::string text, font;
        float size = 0, scale = 0;
        int revision = -1;
        TextAlign align = TextAlign::Center;
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        // The ring around the glyphs, when the label has one: white, drawn in
        // the outline's colour; `ring` pixels wider on every side.
        SDL_Texture* outline = nullptr;
        int ring = 0;
        long usedFrame = 0;
    };

    struct Image {
        SDL_Texture* texture = nullptr;
        bool opaque = false;  // every pixel fully covering: drawn without blending
    };
    const Image& imageFor(const Texture& texture);
    SDL_Texture* scratch();
    // Two triangles: the local rectangle (0,0)-(size) showing src of a
    // texture (pixels, origin top left); no texture fills with colour.
    void drawQuad(SDL_Texture* texture, int texW, int texH, const Rect& src, Size size, const Affine& toWorld,
                  SDL_Color color);
    void rasterise(const TextLabel& label, TextEntry& entry);
    static void release(TextEntry& entry);

    SDL_Renderer* renderer_;
    int outW_ = 0, outH_ = 0;
    ViewFit fit_;
    std::map<const Texture*, Image> images_;
    std::map<const TextLabel*, TextEntry> texts_;
    SDL_Texture* scratch_ = nullptr;
    int scratchW_ = 0, scratchH_ = 0;
    long frame_ = 0;
    long rasterCount_ = 0;
};

}  // namespace engine::sdl
