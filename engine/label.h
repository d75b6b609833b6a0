// Labels and plain colour layers.
#pragma once

#include <memory>
#include <string>

#include "engine/sprite.h"

namespace engine {

// A number drawn from a strip of equal glyph cells in one image; the cells
// hold consecutive characters starting at firstChar.
class NumberLabel : public Node {
public:
    static std::unique_ptr<NumberLabel> create(const std::string& text, const std::string& image, int cellWidth,
                                               int cellHeight, char firstChar);
    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    const std::string& image() const { return texture_->path; }

    // The widest the number may be, in the label's own units (before its
    // scale); 0, the default, is no limit. A longer number is drawn smaller,
    // keeping its aspect, its position and its anchor, so that it ends
    // within that width: with the anchor at the left, it never passes
    // position + maxWidth * scale. Shorter numbers keep the full size.
    void setMaxWidth(float width);
    float maxWidth() const { return maxWidth_; }
    // The glyphs' size against their cells: 1, or less when shrunk to fit.
    float glyphScale() const { return glyphScale_; }

    void draw(Renderer& renderer, const Affine& toWorld) override;
    const char* typeName() const override { return "number-label"; }

private:
    void fit();
    const Texture* texture_ = nullptr;
    std::string text_;
    int cellWidth_ = 0, cellHeight_ = 0;
    char firstChar_ = '0';
    float maxWidth_ = 0, glyphScale_ = 1;
};

enum class TextAlign { Left, Center, Right };

// Text in a system font. Its content size is the measured text.
class TextLabel : public Node {
public:
    static std::unique_ptr<TextLabel> create(const std::string& text, const std::string& font, float size,
                                             TextAlign align = TextAlign::Center);
    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    const std::string& font() const { return font_; }
    float fontSize() const { return fontSize_; }
    TextAlign align() const { return align_; }
    // Bumped whenever the rendered text must be made anew.
    int revision() const { return revision_; }

    // A ring of this colour and width (in points) around every glyph, drawn
    // under the text and not tinted by the label's colour, so that light text
    // reads on a light ground. Width 0, the default, is none. The content
    // size stays the text's own.
    void setOutline(Color3 color, float width);
    Color3 outlineColor() const { return outlineColor_; }
    float outlineWidth() const { return outlineWidth_; }

    void draw(Renderer& renderer, const Affine& toWorld) override;
    const char* typeName() const override { return "text-label"; }

private:
    void remeasure();
    std::string text_, font_;
    float fontSize_ = 12;
    TextAlign align_ = TextAlign::Center;
    int revision_ = 0;
    Color3 outlineColor_{0, 0, 0};
    float outlineWidth_ = 0;
};

// The scale a text label's glyphs are rasterised at, in output pixels per
// point of the label, so that they are drawn about one texel to a pixel
// however large the label is shown (its own and its parents' scales, and the
// window's fit), and crisp at any size. A renderer keeps one per label and
// asks it every frame; it asks for a new raster only when the shown size
// has really changed: a label under a running scale action is rasterised
// again only once it has grown a fifth past its raster or shrunk well below
// it, and once more at its exact size when it has held still a few frames.
class TextRasterScale {
public:
    // The scale a label drawn with this transform (label points to view
    // points) shows at, with the view drawn at fitScale output pixels per
    // point: its longer axis, in steps of 1/64, between 1/8 and 8.
    static float wanted(const Affine& toWorld, float fitScale);
    // This frame's wanted scale; true when the text is to be rasterised
    // again (then at scale()). contentChanged forces it.
    bool update(float wanted, long frame, bool contentChanged);
    // The current raster's scale; 0 before the first.
    float scale() const { return scale_; }

    static constexpr float kGrowth = 1.2f, kShrink = 1.6f;
    static constexpr long kSettleFrames = 6;

private:
    float scale_ = 0, seen_ = 0;
    long seenSince_ = 0;
};

// A filled rectangle; its opacity is the colour's alpha.
class ColorLayer : public Node {
public:
    static std::unique_ptr<ColorLayer> create(Color3 color, int alpha, Size size);
    void draw(Renderer& renderer, const Affine& toWorld) override;
    const char* typeName() const override { return "color-layer"; }
};

}  // namespace engine
