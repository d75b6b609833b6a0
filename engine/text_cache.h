// What a renderer keeps of the text labels it draws, and for how long: the
// policy is the engine's, the textures the backend's. A label's raster is
// made again when its text, font, size, alignment or revision changed, or
// when the scale it shows at moved (TextRasterScale); a label not drawn for
// kKeepFrames frames is let go. Every backend keeps its raster (textures
// and their pixel sizes) in Raster and makes it when draw() says so.
#pragma once

#include <map>
#include <string>

#include "engine/geometry.h"
#include "engine/label.h"

namespace engine {

template <class Raster>
class TextCache {
public:
    // Text not drawn for this many frames is let go.
    static constexpr long kKeepFrames = 600;

    struct Entry {
        // What the raster was made from.
        std::string text, font;
        float size = 0;
        int revision = -1;
        TextAlign align = TextAlign::Center;
        // Output pixels per point the glyphs are rasterised at.
        TextRasterScale scale;
        long usedFrame = 0;
        Raster raster{};
    };

    // The entry of a label drawn in `frame` with this transform, the view
    // at fitScale output pixels per point. `again` is true when the backend
    // is to make its raster (anew) at entry.scale.scale(); the entry then
    // already holds the label's text, font, size, alignment and revision.
    Entry& draw(const TextLabel& label, const Affine& toWorld, float fitScale, long frame, bool& again) {
        Entry& e = entries_[&label];
        const bool changed = e.revision != label.revision() || e.text != label.text() || e.font != label.font() ||
                             e.size != label.fontSize() || e.align != label.align();
        again = e.scale.update(TextRasterScale::wanted(toWorld, fitScale), frame, changed);
        if (again) {
            e.text = label.text(), e.font = label.font(), e.size = label.fontSize();
            e.revision = label.revision(), e.align = label.align();
        }
        e.usedFrame = frame;
        return e;
    }

    // Lets go of the labels not drawn since kKeepFrames before `frame`;
    // release(raster) frees the backend's textures.
    template <class Release>
    void forgetUnused(long frame, Release release) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (frame - it->second.usedFrame > kKeepFrames) {
                release(it->second.raster);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }
    template <class Release>
    void clear(Release release) {
        for (auto& [label, e] : entries_) release(e.raster);
        entries_.clear();
    }

    const Entry* find(const TextLabel& label) const {
        auto it = entries_.find(&label);
        return it == entries_.end() ? nullptr : &it->second;
    }
    size_t size() const { return entries_.size(); }

private:
    std::map<const TextLabel*, Entry> entries_;
};

}  // namespace engine
