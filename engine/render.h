// What a node needs to draw itself. A platform implements it; the engine
// core never draws a pixel by itself.
#pragma once

#include <functional>

#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {

class TextLabel;

struct Tint {
    Color3 color;
    uint8_t alpha = 255;
};

enum class Blend { Normal, Additive };

class Renderer {
public:
    virtual ~Renderer() = default;
    // The src rectangle of a texture (pixels, origin top left) drawn over the
    // local rectangle (0,0)-(size) that toWorld maps into window points.
    virtual void drawImage(const Texture& texture, const Rect& src, Size size, const Affine& toWorld, Tint tint,
                           Blend blend) = 0;
    virtual void fillRect(Size size, const Affine& toWorld, Tint tint) = 0;
    virtual void drawText(const TextLabel& label, const Affine& toWorld, Tint tint) = 0;

    // The whole window in view points. A window of another shape than the
    // view's shows the view scaled to fit and centred, with spare space on
    // two sides: the area then reaches beyond the view, and everything
    // drawn is cut off at the view's edge except what covers the window
    // (Node::setCoversWindow), drawn with the two calls below. Empty when
    // the renderer shows the view only.
    virtual Rect windowArea() const { return {}; }
    // drawImage and fillRect, not cut off at the view's edge.
    virtual void drawImageOverWindow(const Texture& texture, const Rect& src, Size size, const Affine& toWorld,
                                     Tint tint) {
        drawImage(texture, src, size, toWorld, tint, Blend::Normal);
    }
    virtual void fillRectOverWindow(Size size, const Affine& toWorld, Tint tint) { fillRect(size, toWorld, tint); }
    // A scene change in progress: each function draws one whole scene.
    // progress runs from 0 to 1; fadeDown uncovers the new scene in tiles
    // from the top down, otherwise the two cross-fade.
    virtual void drawTransition(bool fadeDown, float progress, const std::function<void()>& drawOld,
                                const std::function<void()>& drawNew) {
        (void)fadeDown;
        (progress < 0.5f ? drawOld : drawNew)();
    }
};

}  // namespace engine
