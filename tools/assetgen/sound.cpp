/*
 * Builds each sound as a vector of mono float samples and encodes such vectors as MP3. A synth
 * function allocates its whole length as silence, writes a sweep or noise into it sample by
 * sample, mixes in notes with addTone, or does both, then fades the ends and scales the loudest
 * sample to a set peak. Mixing only adds, so sums may pass 1.0 on the way, and the scaling has to
 * come after the last tone. writeMp3 takes the finished samples, which LAME expects between -1 and
 * 1. The synth functions share no state, so they can run in any order.
 */
#include "sound.h"

#include <lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace art {

namespace {

constexpr double kTau = 2 * M_PI;

// Truncates to whole samples: 0.25 s gives 11025 zeros. The length is final, and whatever addTone
// would write past it is dropped unless the tone wraps.
std::vector<float> silence(double seconds) {
    return std::vector<float>(static_cast<size_t>(seconds * kSampleRate));
}

// Equal temperament around note 69 at 440 Hz: 12 steps double the pitch, so 81 gives 880 Hz and
// 76, seven steps up, about 659 Hz.
double noteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// White noise from a fixed generator, so every build sounds the same.
struct Noise {
    // Must not be zero: the shifts and xors would then give zero for ever. From any other start
    // the state never reaches zero.
    uint32_t s = 0x9e3779b9u;
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Divides by the largest 32-bit value, so results run from just above -1 up to 1.
        return (s / 4294967295.0) * 2 - 1;
    }
};

// Short fades at both ends, so no sound starts or stops on a jump.
void fadeEnds(std::vector<float>& v, double seconds) {
    // Half the length is the limit, so the two fades never overlap in a very short sound. An n of
    // 0 skips the loop and with it the division by n.
    const size_t n = std::min(v.size() / 2, static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < n; ++i) {
        // A raised cosine: 0 at i = 0, 0.5 halfway, close to 1 at the end.
        float g = static_cast<float>(0.5 - 0.5 * std::cos(M_PI * i / n));
        v[i] *= g;
        v[v.size() - 1 - i] *= g;
    }
}

void normalise(std::vector<float>& v, double peak) {
    float m = 0;
    for (float s : v) m = std::max(m, std::abs(s));
    // Empty or all-zero input stays as it is, since there is no peak to divide by. Otherwise a
    // loudest sample of 1.6 and a peak of 0.8 give a factor of 0.5.
    if (m <= 0) return;
    const float g = static_cast<float>(peak / m);
    for (float& s : v) s *= g;
}

// Adds a tone at `start` seconds: additive partials with an attack and an
// exponential decay, optional vibrato. Indexes wrap when `wrap` is set (loops).
struct Tone {
    // Times are in seconds. The attack is part of length, while release is added after it; decay
    // is the time in which the level falls to about 37 %. Callers use designated initialisers,
    // which C++ wants in declaration order, so moving a field breaks them.
    double hz = 440, start = 0, length = 0.3, attack = 0.005, decay = 0.2, gain = 0.3;
    // Entry k is the strength of the multiple k + 1 of hz; a 0 leaves that multiple out.
    std::vector<double> partials = {1.0};
    // The depth is a fraction of hz: 0.012 sways the pitch by 1.2 % each way.
    double vibratoHz = 0, vibratoDepth = 0;
    double release = 0.02;
};

void addTone(std::vector<float>& out, const Tone& t, bool wrap = false) {
    const size_t n = static_cast<size_t>((t.length + t.release) * kSampleRate);
    const size_t s0 = static_cast<size_t>(t.start * kSampleRate);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double time = static_cast<double>(i) / kSampleRate;
        // Rises in a straight line to 1 and decays from there, so the two parts meet without a
        // step.
        double env = time < t.attack ? time / t.attack : std::exp(-(time - t.attack) / t.decay);
        // The release scales down whatever level the decay has left: with length 0.3 and release
        // 0.02, a sample at 0.31 s is halved.
        if (time > t.length) env *= std::max(0.0, 1 - (time - t.length) / t.release);
        const double hz = t.hz * (1 + t.vibratoDepth * std::sin(kTau * t.vibratoHz * time));
        // The phase is summed step by step because hz moves under vibrato. Taking sin(kTau * hz *
        // time) instead would bend the pitch further and further as time grows.
        phase += kTau * hz / kSampleRate;
        // sin(k phase) for every partial by the recurrence s(k+1) = 2 cos(phase) s(k) - s(k-1).
        const double c2 = 2 * std::cos(phase);
        // Starts from sin(0) = 0 and sin(phase), so one sine and one cosine per sample serve any
        // number of partials. With {1, 0.3}, v ends as sin(phase) + 0.3 sin(2 phase).
        double prev = 0, cur = std::sin(phase), v = 0;
        for (double a : t.partials) {
            v += a * cur;
            const double next = c2 * cur - prev;
            prev = cur;
            cur = next;
        }
        size_t at = s0 + i;
        if (wrap)
            at %= out.size();
        else if (at >= out.size())
            break;
        out[at] += static_cast<float>(t.gain * env * v);
    }
}

}  // namespace

std::vector<float> synthClick() {
    auto v = silence(0.09);
    Noise noise;
    double phase = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Drops from 2000 Hz towards 900 Hz, most of the way within 20 ms.
        const double hz = 900 + 1100 * std::exp(-t / 0.01);
        phase += kTau * hz / kSampleRate;
        double env = std::min(1.0, t / 0.001) * std::exp(-t / 0.018);
        // Noise for the first 4 ms, fading from 0.35 to nothing. It bypasses env, so it is
        // strongest while the tone is still rising.
        double tick = t < 0.004 ? noise.next() * (1 - t / 0.004) * 0.35 : 0;
        v[i] = static_cast<float>(0.7 * env * std::sin(phase) + tick);
    }
    fadeEnds(v, 0.002);
    normalise(v, 0.8);
    return v;
}

std::vector<float> synthPop() {
    auto v = silence(0.3);
    double phase = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // A bubble: its pitch jumps up as it bursts.
        const double hz = 380 + 820 * (1 - std::exp(-t / 0.018));
        phase += kTau * hz / kSampleRate;
        double env = std::min(1.0, t / 0.002) * std::exp(-t / 0.05);
        v[i] = static_cast<float>(env * (std::sin(phase) + 0.25 * std::sin(2 * phase)));
    }
    // Two high pings over the bubble. The later one ends at 0.07 + 0.18 + 0.02 = 0.27 s, inside
    // the 0.3 s buffer, so neither is cut.
    addTone(
        v,
        {.hz = 2637, .start = 0.03, .length = 0.2, .attack = 0.003, .decay = 0.06, .gain = 0.25, .partials = {1, 0.3}});
    addTone(v, {.hz = 3520, .start = 0.07, .length = 0.18, .attack = 0.003, .decay = 0.05, .gain = 0.15});
    fadeEnds(v, 0.004);
    normalise(v, 0.8);
    return v;
}

std::vector<float> synthFall() {
    auto v = silence(0.42);
    double phase = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double hz = 260 + 420 * std::exp(-t / 0.12);
        phase += kTau * hz / kSampleRate;
        double env = std::min(1.0, t / 0.02) * std::exp(-t / 0.16);
        v[i] = static_cast<float>(0.45 * env * std::sin(phase));
    }
    // A soft landing.
    Noise noise;
    double lp = 0;
    // The landing counts its own time from 0, so its envelope and its 110 Hz sine both start at
    // zero and join the sweep without a jump.
    const size_t land = static_cast<size_t>(0.26 * kSampleRate);
    for (size_t i = land; i < v.size(); ++i) {
        const double t = static_cast<double>(i - land) / kSampleRate;
        // A one-pole low-pass: lp moves 8 % of the way to each new noise value, which takes the
        // hiss out. It must keep its value from sample to sample.
        lp += 0.08 * (noise.next() - lp);
        double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.04);
        v[i] += static_cast<float>(env * (0.5 * lp + 0.35 * std::sin(kTau * 110 * t)));
    }
    fadeEnds(v, 0.01);
    normalise(v, 0.6);
    return v;
}

std::vector<float> synthReadyGo() {
    auto v = silence(2.1);
    // Odd multiples only, as in a square wave, but weaker than its 1/3 and 1/5, for a milder tone.
    const std::vector<double> square = {1, 0, 0.3, 0, 0.15};
    // The starts at 1.0 and 1.5 s are tied to the pictures, so they can't move alone. The closing
    // chord ends at 1.5 + 0.5 + 0.08 = 2.08 s, just inside the buffer.
    addTone(v, {.hz = noteHz(69), .start = 0.5, .length = 0.12, .decay = 0.1, .gain = 0.25, .partials = square});
    addTone(v, {.hz = noteHz(76), .start = 1.0, .length = 0.25, .decay = 0.2, .gain = 0.4, .partials = square});
    for (int m : {81, 85, 88})
        addTone(v, {.hz = noteHz(m),
                    .start = 1.5,
                    .length = 0.5,
                    .attack = 0.004,
                    .decay = 0.3,
                    .gain = 0.28,
                    .partials = {1, 0.4, 0.2},
                    .release = 0.08});
    fadeEnds(v, 0.01);
    normalise(v, 0.85);
    return v;
}

std::vector<float> synthFanfare() {
    auto v = silence(1.6);
    const std::vector<double> brass = {1, 0.55, 0.38, 0.25, 0.15, 0.08};
    const int run[] = {72, 76, 79};
    // A note lasts 0.14 s with its release but the next starts after 0.12 s, so they overlap a
    // little. The third ends at 0.38 s, exactly where the chord enters.
    for (int i = 0; i < 3; ++i)
        addTone(v, {.hz = noteHz(run[i]),
                    .start = 0.12 * i,
                    .length = 0.11,
                    .attack = 0.008,
                    .decay = 0.2,
                    .gain = 0.3,
                    .partials = brass,
                    .release = 0.03});
    for (int m : {84, 88, 91})
        addTone(v, {.hz = noteHz(m),
                    .start = 0.38,
                    .length = 1.0,
                    .attack = 0.01,
                    .decay = 0.6,
                    .gain = 0.22,
                    .partials = brass,
                    .vibratoHz = 5.5,
                    .vibratoDepth = 0.004,
                    .release = 0.2});
    fadeEnds(v, 0.01);
    normalise(v, 0.85);
    return v;
}

std::vector<float> synthFail() {
    auto v = silence(1.8);
    const std::vector<double> soft = {1, 0, 0.11, 0, 0.04};
    const int fall[] = {67, 66, 65};
    // Half steps down, one every 0.3 s; 0.24 + 0.05 s of sound leaves a gap of 10 ms before the
    // next.
    for (int i = 0; i < 3; ++i)
        addTone(v, {.hz = noteHz(fall[i]),
                    .start = 0.3 * i,
                    .length = 0.24,
                    .attack = 0.02,
                    .decay = 0.4,
                    .gain = 0.35,
                    .partials = soft,
                    .release = 0.05});
    // The fourth step of the same fall, at 3 * 0.3 = 0.9 s, held longer and with vibrato.
    addTone(v, {.hz = noteHz(64),
                .start = 0.9,
                .length = 0.75,
                .attack = 0.02,
                .decay = 0.5,
                .gain = 0.38,
                .partials = soft,
                .vibratoHz = 5,
                .vibratoDepth = 0.012,
                .release = 0.12});
    fadeEnds(v, 0.01);
    normalise(v, 0.8);
    return v;
}

std::vector<float> synthChime() {
    auto v = silence(1.3);
    // Bell partials (slightly inharmonic) for two rising notes.
    const std::vector<double> bell = {1, 0, 0.45, 0, 0, 0.22};
    addTone(v, {.hz = noteHz(88),
                .start = 0,
                .length = 1.0,
                .attack = 0.002,
                .decay = 0.35,
                .gain = 0.35,
                .partials = bell,
                .release = 0.2});
    // Would ring until 0.16 + 1.2 = 1.36 s. addTone stops at the buffer's 1.3 s, and fadeEnds
    // smooths that cut.
    addTone(v, {.hz = noteHz(95),
                .start = 0.16,
                .length = 1.0,
                .attack = 0.002,
                .decay = 0.4,
                .gain = 0.3,
                .partials = bell,
                .release = 0.2});
    // Without partials this is a plain sine, an octave below the first note (76 against 88).
    addTone(v,
            {.hz = noteHz(76), .start = 0, .length = 1.0, .attack = 0.01, .decay = 0.5, .gain = 0.15, .release = 0.2});
    fadeEnds(v, 0.01);
    normalise(v, 0.75);
    return v;
}

std::vector<float> synthLoop() {
    // 12 bars of 4/4 at 100 beats a minute: C, Am, F, G three times.
    const double beat = 0.6, bar = 4 * beat;
    auto v = silence(12 * bar);
    const int roots[] = {48, 45, 41, 43};  // C3 A2 F2 G2
    const int chords[][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    // Values 0 to 2 pick a note of the chord; 3 means its lowest note an octave up.
    const int arps[2][8] = {{0, 1, 2, 1, 3, 2, 1, 2}, {0, 2, 1, 2, 3, 1, 2, 1}};
    for (int b = 0; b < 12; ++b) {
        // Bar 11 starts at 26.4 s and its pad rings until 26.4 + 2.4 + 0.5 = 29.3 s. The loop is
        // 28.8 s long, so the last half second lands at the start, which is why the tones here
        // pass true for wrap.
        const int c = b % 4;
        const double t0 = b * bar;
        // A soft pad, whose tail runs on into the next bar (and, at the end, into the first).
        for (int m : chords[c])
            addTone(v,
                    {.hz = noteHz(m),
                     .start = t0,
                     .length = bar,
                     .attack = 0.45,
                     .decay = 6,
                     .gain = 0.05,
                     .partials = {1, 0.15},
                     .vibratoHz = 0.3,
                     .vibratoDepth = 0.002,
                     .release = 0.5},
                    true);
        // A round bass on the first and third beats.
        for (int k : {0, 2})
            addTone(v,
                    {.hz = noteHz(roots[c]),
                     .start = t0 + k * beat,
                     .length = 0.9,
                     .attack = 0.01,
                     .decay = 0.5,
                     .gain = 0.16,
                     .partials = {1, 0.3, 0.1},
                     .release = 0.1},
                    true);
        // A marimba-like pattern on the chord, in eighths.
        const int* arp = arps[(b / 4) % 2];
        for (int e = 0; e < 8; ++e) {
            // In bar 0 at e = 4 the pattern gives 3, so note is 60 + 12 = 72, and the call below
            // lifts it another octave to 84.
            const int note = arp[e] == 3 ? chords[c][0] + 12 : chords[c][arp[e]];
            addTone(v,
                    {.hz = noteHz(note + 12),
                     .start = t0 + e * beat / 2,
                     .length = 0.28,
                     .attack = 0.004,
                     .decay = 0.18,
                     .gain = e % 2 ? 0.07 : 0.09,
                     .partials = {1, 0, 0, 0.2},
                     .release = 0.06},
                    true);
        }
    }
    // Scaled before the fade here; the fade only lowers samples, so the peak can't rise above 0.6
    // again.
    normalise(v, 0.6);
    // The loop wraps seamlessly; the quick dip at the seam also keeps it clean
    // on players that leave a gap between the end and the start.
    fadeEnds(v, 0.03);
    return v;
}

void writeMp3(const std::string& path, const std::vector<float>& samples, int kbps) {
    // The deleter closes the encoder on the throws below as well as on a normal return.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> gf(lame_init(), lame_close);
    if (!gf) throw std::runtime_error("lame_init failed");
    // The settings must all be made before lame_init_params, which puts them into effect. Equal
    // input and output rates avoid resampling.
    lame_set_in_samplerate(gf.get(), kSampleRate);
    lame_set_out_samplerate(gf.get(), kSampleRate);
    lame_set_num_channels(gf.get(), 1);
    lame_set_mode(gf.get(), MONO);
    lame_set_VBR(gf.get(), vbr_off);
    lame_set_brate(gf.get(), kbps);
    lame_set_quality(gf.get(), 5);
    lame_set_bWriteVbrTag(gf.get(), 1);
    if (lame_init_params(gf.get()) < 0) throw std::runtime_error("lame_init_params failed");

    std::vector<unsigned char> out;
    // LAME's worst case for n samples is 1.25 n + 7200 bytes, 17440 here, so a larger chunk needs
    // a larger buffer.
    std::vector<unsigned char> buf(static_cast<size_t>(1.25 * 8192 + 7200));
    const size_t chunk = 8192;
    for (size_t at = 0; at < samples.size(); at += chunk) {
        const int n = static_cast<int>(std::min(chunk, samples.size() - at));
        // The same pointer serves as left and right; with one input channel LAME uses the left.
        int got = lame_encode_buffer_ieee_float(gf.get(), samples.data() + at, samples.data() + at, n, buf.data(),
                                                static_cast<int>(buf.size()));
        if (got < 0) throw std::runtime_error("mp3 encoding failed for " + path);
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    // LAME holds samples back between calls; without the flush the end of the sound would be
    // missing.
    int got = lame_encode_flush(gf.get(), buf.data(), static_cast<int>(buf.size()));
    if (got < 0) throw std::runtime_error("mp3 flush failed for " + path);
    out.insert(out.end(), buf.begin(), buf.begin() + got);
    // The info frame (delay, padding, length) replaces the placeholder frame LAME put first.
    size_t tag = lame_get_lametag_frame(gf.get(), buf.data(), buf.size());
    if (tag > 0 && tag <= out.size()) std::copy_n(buf.begin(), tag, out.begin());

    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f || std::fwrite(out.data(), 1, out.size(), f.get()) != out.size())
        throw std::runtime_error("cannot write " + path);
}

}  // namespace art
