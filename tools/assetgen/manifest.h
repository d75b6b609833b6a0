// Every file the game loads, with its size and the code that makes it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "canvas.h"

namespace art {

struct ImageAsset {
    std::string name;   // relative to the asset root, e.g. "images/t01.png"
    int width, height;  // points
    std::function<void(const Image&)> paint;
    Bleed bleed{};  // full-window pictures paint beyond their size
    // Game pictures come at every screen density; the desktop's icons are
    // pixel sizes of their own.
    bool densities = true;
};

// The screen densities game pictures are painted at.
const std::vector<int>& paintDensities();

struct SoundAsset {
    std::string name;                           // e.g. "musics/menu.mp3"
    std::function<std::vector<float>()> synth;  // mono samples at 44.1 kHz, -1..1
};

const std::vector<ImageAsset>& imageManifest();
const std::vector<SoundAsset>& soundManifest();

}  // namespace art
