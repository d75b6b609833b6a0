/*
 * Sizes and draws number strips, system-font text and plain colour fills, and picks the scale at
 * which text is rasterised. Setters that affect a label's size update its content size at once, so
 * draw() only reads stored state and hands it to the renderer. A number's shrink factor is settled
 * in fit() and used again when its glyphs are placed. Text instead counts its changes in a
 * revision.
 */
#include "engine/label.h"

#include <algorithm>
#include <cmath>

#include "engine/cover.h"
#include "engine/director.h"
#include "engine/render.h"
#include "engine/services.h"

namespace engine {

// ---- bitmap numbers ----

std::unique_ptr<NumberLabel> NumberLabel::create(const std::string& text, const std::string& image, int cellWidth,
                                                 int cellHeight, char firstChar) {
    auto l = std::make_unique<NumberLabel>();
    l->texture_ = &texture(image);
    l->cellWidth_ = cellWidth;
    l->cellHeight_ = cellHeight;
    l->firstChar_ = firstChar;
    l->setAnchor(0.5f, 0.5f);
    // Comes after the cell sizes, because fit() multiplies by them.
    l->setText(text);
    return l;
}

void NumberLabel::setText(const std::string& text) {
    // The height test lets a first empty text through: it equals the initial text_, yet no size
    // has been set.
    if (text == text_ && contentSize().height > 0) return;
    text_ = text;
    fit();
}

void NumberLabel::setMaxWidth(float width) {
    maxWidth_ = width > 0 ? width : 0;
    fit();
}

void NumberLabel::fit() {
    const float natural = static_cast<float>(text_.size() * cellWidth_);
    // Five cells of 20 by 30 are 100 wide; a limit of 80 gives 0.8, so the content size becomes 80
    // by 24.
    glyphScale_ = maxWidth_ > 0 && natural > maxWidth_ ? maxWidth_ / natural : 1;
    setContentSize({natural * glyphScale_, static_cast<float>(cellHeight_) * glyphScale_});
}

void NumberLabel::draw(Renderer& renderer, const Affine& toWorld) {
    int perRow = cellWidth_ > 0 ? texture_->width / cellWidth_ : 0;
    if (perRow <= 0) return;
    Tint tint{color(), static_cast<uint8_t>(opacity())};
    for (size_t i = 0; i < text_.size(); ++i) {
        // The casts keep bytes above 127 from going negative. With '0' first and 4 cells per row,
        // '7' is index 7: column 3, row 1.
        int idx = static_cast<unsigned char>(text_[i]) - static_cast<unsigned char>(firstChar_);
        if (idx < 0) continue;
        Rect src{static_cast<float>((idx % perRow) * cellWidth_), static_cast<float>((idx / perRow) * cellHeight_),
                 static_cast<float>(cellWidth_), static_cast<float>(cellHeight_)};
        // A character below the image's last full row is not drawn, but its place stays blank,
        // since the next shift still counts it.
        if (src.y + src.height > texture_->height) continue;
        Affine shift;
        shift.tx = static_cast<float>(i * cellWidth_) * glyphScale_;
        renderer.drawImage(*texture_, src, {src.width * glyphScale_, src.height * glyphScale_}, toWorld * shift, tint,
                           Blend::Normal);
    }
}

// ---- system-font text ----

std::unique_ptr<TextLabel> TextLabel::create(const std::string& text, const std::string& font, float size,
                                             TextAlign align) {
    auto l = std::make_unique<TextLabel>();
    l->font_ = font;
    l->fontSize_ = size;
    l->align_ = align;
    l->setAnchor(0.5f, 0.5f);
    l->text_ = text;
    // Called directly, as setText() would return early on an empty text and leave the label
    // unmeasured.
    l->remeasure();
    return l;
}

void TextLabel::setText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    remeasure();
}

void TextLabel::setOutline(Color3 color, float width) {
    outlineColor_ = color;
    outlineWidth_ = width > 0 ? width : 0;
    // The new outline needs a new raster but no new measuring.
    ++revision_;
}

void TextLabel::remeasure() {
    ++revision_;
    // Empty text has no width but keeps the font size as its height.
    setContentSize(text_.empty() ? Size{0, fontSize_} : textMeasure().measure(text_, font_, fontSize_));
}

void TextLabel::draw(Renderer& renderer, const Affine& toWorld) {
    if (text_.empty()) return;
    renderer.drawText(*this, toWorld, {color(), static_cast<uint8_t>(opacity())});
}

// ---- colour layers ----

std::unique_ptr<ColorLayer> ColorLayer::create(Color3 color, int alpha, Size size) {
    auto l = std::make_unique<ColorLayer>();
    l->setColor(color);
    l->setOpacity(alpha);
    l->setContentSize(size);
    return l;
}

void ColorLayer::draw(Renderer& renderer, const Affine& toWorld) {
    const Tint tint{color(), static_cast<uint8_t>(opacity())};
    if (coversWindow()) {
        const Size view = Director::get().windowSize();
        // A colour is the same everywhere: as if its bleed had no end.
        constexpr float kEndless = 1e6f;
        const auto pieces = coverPieces(contentSize(), {kEndless, kEndless, kEndless, kEndless}, toWorld,
                                        {0, 0, view.width, view.height}, renderer.windowArea());
        for (const CoverPiece& p : pieces) {
            Affine at;
            // The piece's offset is applied before toWorld, so it is in the layer's own points.
            at.tx = p.to.x, at.ty = p.to.y;
            renderer.fillRectOverWindow({p.to.width, p.to.height}, toWorld * at, tint);
        }
        // Without any piece the layer falls back to its plain rectangle below.
        if (!pieces.empty()) return;
    }
    renderer.fillRect(contentSize(), toWorld, tint);
}

// ---- text raster scale ----

float TextRasterScale::wanted(const Affine& t, float fitScale) {
    // The lengths of the transformed x and y axes, so rotation does not count: a scale of 2 at a
    // fit of 1.5 gives 3.
    const float axis = std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d)) * fitScale;
    if (!std::isfinite(axis)) return 1;
    return std::clamp(std::round(axis * 64) / 64, 1.0f / 8, 8.0f);
}

bool TextRasterScale::update(float wanted, long frame, bool contentChanged) {
    // Each change restarts the count, so only frames with the same wanted scale count towards
    // settling.
    if (wanted != seen_) seen_ = wanted, seenSince_ = frame;
    // With a raster at 1, a wanted 1.25 or 0.6 (0.6 * 1.6 = 0.96) redraws at once, while 1.1 or
    // 0.7 waits until it has held for 6 frames.
    const bool again = contentChanged || scale_ <= 0 || wanted > scale_ * kGrowth || wanted * kShrink < scale_ ||
                       (wanted != scale_ && frame - seenSince_ >= kSettleFrames);
    if (again) scale_ = wanted;
    return again;
}

}  // namespace engine
