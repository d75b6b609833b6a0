/*
 * Finds pictures by name, cuts frames from them and draws sprites. texture() fills a cache from
 * the picture list or, without one, from a PNG header, and throws AssetError when neither gives a
 * picture. Frames point into that cache; its entries are not erased, and a std::map does not move
 * them when it grows, so the pointers stay good. A sprite draws its frame at its content size or,
 * when it covers the window, in pieces that may reach past it.
 */
#include "engine/sprite.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "engine/cover.h"
#include "engine/director.h"
#include "engine/language.h"
#include "engine/render.h"
#include "engine/services.h"

namespace engine {

namespace {

// Width and height from a PNG's header chunk.
bool readPngSize(const std::string& file, int& w, int& h) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        if (head[i] != sig[i]) return false;
    // Bytes are joined highest first: 00 00 02 D0 is 2 * 256 + 208 = 720. A top byte of 0x80 or
    // more gives a negative number, which the last check refuses along with zero.
    auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    w = be32(16);
    h = be32(20);
    return w > 0 && h > 0;
}

}  // namespace

std::string Texture::fileAt(int density) const {
    // Both lengths are checked because `densities` starts as {1} while `files_` starts empty. A
    // density that is not listed gets the 1x file.
    for (size_t i = 0; i < densities.size() && i < files_.size(); ++i)
        if (densities[i] == density) return files_[i];
    return file;
}

const Texture& texture(const std::string& path) {
    // Keyed by language too: a process that changes its language (a test
    // that plays both) gets each language's own picture.
    static std::map<std::string, Texture> cache;
    // The asset root is part of the key too, so a changed root does not bring back pictures of the
    // old one.
    std::string key = assetRoot() + "|" + language() + ":" + path;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    Texture t;
    t.path = path;
    if (hasPictureList()) {
        // The list says what there is; the files are not looked at (a
        // browser has them only once fetched).
        const PictureInfo* info = pictureInfo(path);
        // Thrown before anything enters the cache, so a failed name is looked up anew at the next
        // call.
        if (!info) throw AssetError("missing image " + path + " (not in " + assetRoot() + "/" + kPictureList + ")");
        t.bleed = info->bleed;
        // The list gives the size of the placed part; the texture's size adds the bleed. A width
        // of 480 with 100 on the left and right makes 680.
        t.width = info->width + static_cast<int>(info->bleed.left + info->bleed.right);
        t.height = info->height + static_cast<int>(info->bleed.top + info->bleed.bottom);
        t.densities = info->densities;
        // A picture with a version in the current language comes from that language's folder,
        // others from the shared one.
        const bool own = std::find(info->languages.begin(), info->languages.end(), language()) != info->languages.end();
        const std::string base = assetRoot() + "/" + (own ? "lang/" + language() + "/" : "");
        // Pushed in the order of `densities`, since fileAt() pairs the two by position.
        for (int d : t.densities) t.files_.push_back(base + densityPath(path, d));
        t.file = base + path;
    } else {
        t.file = assetPath(path);
        if (!readPngSize(t.file, t.width, t.height))
            throw AssetError("missing or unreadable image " + path + " (looked for " + t.file + ")");
        t.files_ = {t.file};
    }
    return cache.emplace(key, t).first->second;
}

SpriteFrame SpriteFrame::whole(const std::string& path) {
    const Texture& t = engine::texture(path);
    const Insets& b = t.bleed;
    // Takes the bleed off again: a texture 680 wide with 100 on each side gives x 100 and width
    // 480, the part the game places.
    return {&t,
            {b.left, b.top, static_cast<float>(t.width) - b.left - b.right,
             static_cast<float>(t.height) - b.top - b.bottom}};
}

SpriteFrame SpriteFrame::cut(const std::string& path, Rect rect) {
    return {&engine::texture(path), rect};
}

std::unique_ptr<Sprite> Sprite::create(const std::string& image) {
    return create(SpriteFrame::whole(image));
}

std::unique_ptr<Sprite> Sprite::create(const SpriteFrame& frame) {
    auto s = std::make_unique<Sprite>();
    s->setAnchor(0.5f, 0.5f);
    s->setFrame(frame);
    return s;
}

void Sprite::setFrame(const SpriteFrame& frame) {
    frame_ = frame;
    setContentSize({frame.rect.width, frame.rect.height});
}

void Sprite::draw(Renderer& renderer, const Affine& toWorld) {
    if (!frame_.texture || frame_.rect.width <= 0 || frame_.rect.height <= 0) return;
    const Tint tint{color(), static_cast<uint8_t>(opacity())};
    if (coversWindow()) {
        // The texture's bleed belongs to the frame that is the whole picture.
        const Texture& t = *frame_.texture;
        const SpriteFrame whole = SpriteFrame::whole(t.path);
        // Exact float comparison works here because an untouched whole frame comes from the same
        // sums. A cut gets no bleed, as what lies around it in the texture need not belong to it.
        const bool isWhole = whole.texture == &t && whole.rect.x == frame_.rect.x && whole.rect.y == frame_.rect.y &&
                             whole.rect.width == frame_.rect.width && whole.rect.height == frame_.rect.height;
        const Size view = Director::get().windowSize();
        const auto pieces = coverPieces(contentSize(), isWhole ? t.bleed : Insets{}, toWorld,
                                        {0, 0, view.width, view.height}, renderer.windowArea());
        if (!pieces.empty()) {
            // Local points to texture points: the frame's lower left is the
            // local origin, texture rows run downwards.
            const float sx = frame_.rect.width / contentSize().width, sy = frame_.rect.height / contentSize().height;
            for (const CoverPiece& p : pieces) {
                // The height is turned over. With height 800 and scale 1, a piece at y 600, 200
                // high, starts at the frame's first row: 800 - 600 - 200 = 0. A piece above 800
                // gives a negative offset, which lands in the top bleed.
                const Rect src{frame_.rect.x + p.from.x * sx,
                               frame_.rect.y + (contentSize().height - p.from.y - p.from.height) * sy,
                               p.from.width * sx, p.from.height * sy};
                Affine at;
                at.tx = p.to.x, at.ty = p.to.y;
                renderer.drawImageOverWindow(t, src, {p.to.width, p.to.height}, toWorld * at, tint);
            }
            return;
        }
    }
    // Also reached by a covering sprite for which no pieces came back.
    renderer.drawImage(*frame_.texture, frame_.rect, contentSize(), toWorld, tint, Blend::Normal);
}

}  // namespace engine
