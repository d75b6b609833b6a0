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

    void draw(Renderer& renderer, const Affine& toWorld) override;
    const char* typeName() const override { return "number-label"; }

private:
    const Texture* texture_ = nullptr;
    std::string text_;
    int cellWidth_ = 0, cellHeight_ = 0;
    char firstChar_ = '0';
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

    void draw(Renderer& renderer, const Affine& toWorld) override;
    const char* typeName() const override { return "text-label"; }

private:
    void remeasure();
    std::string text_, font_;
    float fontSize_ = 12;
    TextAlign align_ = TextAlign::Center;
    int revision_ = 0;
};

// A filled rectangle; its opacity is the colour's alpha.
class ColorLayer : public Node {
public:
    static std::unique_ptr<ColorLayer> create(Color3 color, int alpha, Size size);
    void draw(Renderer& renderer, const Affine& toWorld) override;
    const char* typeName() const override { return "color-layer"; }
};

}  // namespace engine
