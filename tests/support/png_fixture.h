// Writes small real PNG files for tests (stored deflate, no compression).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

struct Rgba {
    uint8_t r, g, b, a;
};

// Writes a w x h image; pixel(x, y) gives the colour, y = 0 is the top row.
template <class F>
void writePng(const std::string& path, int w, int h, F pixel);

void writeSolidPng(const std::string& path, int w, int h, Rgba c);

// A fresh temporary folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const;

private:
    std::string path_;
};

void writePngData(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);

template <class F>
void writePng(const std::string& path, int w, int h, F pixel) {
    std::vector<uint8_t> data;
    data.reserve(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = pixel(x, y);
            data.insert(data.end(), {c.r, c.g, c.b, c.a});
        }
    writePngData(path, w, h, data);
}

}  // namespace fixture
