// The game's sounds, synthesised from tones, envelopes and noise, and their
// MP3 encoding.
#pragma once

#include <string>
#include <vector>

namespace art {

constexpr int kSampleRate = 44100;

std::vector<float> synthClick();    // button press, ~0.1 s
std::vector<float> synthPop();      // candies cleared, ~0.3 s
std::vector<float> synthFall();     // candies falling, ~0.4 s
std::vector<float> synthReadyGo();  // "ready" at 1.0 s, "go" at 1.5 s, as the pictures grow
std::vector<float> synthFanfare();  // level won
std::vector<float> synthFail();     // level lost
std::vector<float> synthChime();    // level intro
std::vector<float> synthLoop();     // the calm background loop, 28.8 s, seamless

// Encodes mono samples as a 44.1 kHz MP3 (with its LAME info frame, which
// tells decoders the encoder delay and padding). Throws on failure.
void writeMp3(const std::string& path, const std::vector<float>& samples, int kbps);

}  // namespace art
