// Sound: MP3 decoded with libmpg123, mixed into SDL's own audio device with
// SDL_MixAudioFormat. The game plays only MP3, so nothing else is loaded (a
// general mixer library maps MIDI, tracker, FLAC, Vorbis and Opus codecs and
// their dependencies, megabytes the game never uses). Effects are decoded
// once and kept; the music is decoded as it plays.
#include <SDL.h>
#include <fcntl.h>
#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "engine/platform/sdl/desktop.h"

namespace engine::sdl {

namespace {

// The game's sounds are mono; SDL spreads them over the device's channels.
constexpr int kRate = 44100, kChannels = 1;
constexpr int kMaxVoices = 64;  // effects sounding at once; one more is dropped

// Runs fn with standard error sent to /dev/null: ALSA prints pages of
// complaints when a machine has no sound card, which is not a fault here.
template <class F>
auto quietly(F fn) {
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    auto result = fn();
    std::fflush(stderr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (null >= 0) close(null);
    return result;
}

// A decoder for one file, giving 16-bit mono at 44.1 kHz (a stereo file mixed down).
mpg123_handle* openMp3(const std::string& path, std::string& error) {
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) {
        error = mpg123_plain_strerror(err);
        return nullptr;
    }
    mpg123_param(mh, MPG123_FLAGS, MPG123_MONO_MIX | MPG123_QUIET, 0);
    mpg123_param(mh, MPG123_FORCE_RATE, kRate, 0);
    mpg123_format_none(mh);
    mpg123_format(mh, kRate, MPG123_MONO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mh, path.c_str()) != MPG123_OK) {
        error = mpg123_strerror(mh);
        mpg123_delete(mh);
        return nullptr;
    }
    return mh;
}

class Mp3Audio;
Mp3Audio* current = nullptr;  // the one open device, for pause and resume

class Mp3Audio : public Audio {
public:
    bool open() {
        SDL_AudioSpec want{};
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = kChannels;
        want.samples = 1024;
        want.callback = [](void* self, Uint8* stream, int len) { static_cast<Mp3Audio*>(self)->fill(stream, len); };
        want.userdata = this;
        device_ = quietly([&] { return SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0); });
        if (!device_) return false;
        SDL_PauseAudioDevice(device_, 0);
        current = this;
        return true;
    }

    ~Mp3Audio() override {
        if (current == this) current = nullptr;
        if (device_) SDL_CloseAudioDevice(device_);
        if (music_) mpg123_delete(music_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void playEffect(const std::string& file) override {
        const std::vector<int16_t>* pcm = effect(file);
        if (!pcm || pcm->empty()) return;
        SDL_LockAudioDevice(device_);
        if (static_cast<int>(voices_.size()) < kMaxVoices) voices_.push_back({pcm, 0});
        SDL_UnlockAudioDevice(device_);
    }

    void playMusic(const std::string& file, bool loop) override {
        std::string error;
        const std::string path = assetPath(file);
        mpg123_handle* mh = openMp3(path, error);
        if (!mh)
            std::fprintf(stderr, "sweetlink: cannot play sound %s (%s): %s\n", file.c_str(), path.c_str(),
                         error.c_str());
        SDL_LockAudioDevice(device_);
        std::swap(music_, mh);
        loop_ = loop;
        SDL_UnlockAudioDevice(device_);
        if (mh) mpg123_delete(mh);
    }

    void stopMusic() override {
        SDL_LockAudioDevice(device_);
        mpg123_handle* mh = music_;
        music_ = nullptr;
        SDL_UnlockAudioDevice(device_);
        if (mh) mpg123_delete(mh);
    }

    void pause(bool paused) { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }

    SoundState state() {
        SDL_LockAudioDevice(device_);
        SoundState s{static_cast<int>(voices_.size()), music_ != nullptr,
                     SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PAUSED};
        SDL_UnlockAudioDevice(device_);
        return s;
    }

private:
    struct Voice {
        const std::vector<int16_t>* pcm;
        size_t at;  // samples played
    };

    // The whole effect as samples, decoded at its first play; a bad file is
    // reported once and stays silent.
    const std::vector<int16_t>* effect(const std::string& file) {
        auto it = effects_.find(file);
        if (it != effects_.end()) return it->second.ok ? &it->second.pcm : nullptr;
        Decoded& d = effects_[file];
        std::string error;
        const std::string path = assetPath(file);
        if (mpg123_handle* mh = openMp3(path, error)) {
            unsigned char buf[16384];
            size_t done = 0;
            int r;
            do {
                r = mpg123_read(mh, buf, sizeof buf, &done);
                const auto* s = reinterpret_cast<const int16_t*>(buf);
                d.pcm.insert(d.pcm.end(), s, s + done / sizeof(int16_t));
            } while (r == MPG123_OK || r == MPG123_NEW_FORMAT);
            if (r != MPG123_DONE) error = mpg123_strerror(mh);
            mpg123_delete(mh);
            d.ok = r == MPG123_DONE;
        }
        if (!d.ok)
            std::fprintf(stderr, "sweetlink: cannot play sound %s (%s): %s\n", file.c_str(), path.c_str(),
                         error.c_str());
        return d.ok ? &d.pcm : nullptr;
    }

    // The audio thread: music, then every effect, mixed into the stream.
    void fill(Uint8* stream, int len) {
        SDL_memset(stream, 0, static_cast<size_t>(len));
        if (music_) {
            scratch_.resize(static_cast<size_t>(len));
            size_t have = 0;
            while (have < scratch_.size() && music_) {
                size_t done = 0;
                int r = mpg123_read(music_, scratch_.data() + have, scratch_.size() - have, &done);
                have += done;
                if (r == MPG123_DONE || (r != MPG123_OK && r != MPG123_NEW_FORMAT && done == 0)) {
                    if (r == MPG123_DONE && loop_ && mpg123_seek(music_, 0, SEEK_SET) >= 0) continue;
                    mpg123_delete(music_);  // ended (or broke): silence
                    music_ = nullptr;
                }
            }
            SDL_MixAudioFormat(stream, scratch_.data(), AUDIO_S16SYS, static_cast<Uint32>(have), SDL_MIX_MAXVOLUME);
        }
        const size_t want = static_cast<size_t>(len) / sizeof(int16_t);
        for (auto it = voices_.begin(); it != voices_.end();) {
            const size_t n = std::min(want, it->pcm->size() - it->at);
            SDL_MixAudioFormat(stream, reinterpret_cast<const Uint8*>(it->pcm->data() + it->at), AUDIO_S16SYS,
                               static_cast<Uint32>(n * sizeof(int16_t)), SDL_MIX_MAXVOLUME);
            it->at += n;
            it = it->at >= it->pcm->size() ? voices_.erase(it) : it + 1;
        }
    }

    struct Decoded {
        std::vector<int16_t> pcm;
        bool ok = false;
    };

    SDL_AudioDeviceID device_ = 0;
    std::map<std::string, Decoded> effects_;  // never erased while the device runs
    std::vector<Voice> voices_;               // guarded by the device lock
    mpg123_handle* music_ = nullptr;          // guarded by the device lock
    bool loop_ = false;
    std::vector<Uint8> scratch_;  // the audio thread's own
};

}  // namespace

std::unique_ptr<Audio> openMixerAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    mpg123_init();  // needed by libmpg123 before 1.27, harmless after
    auto audio = std::make_unique<Mp3Audio>();
    if (!audio->open()) return nullptr;  // its destructor quits the subsystem
    return audio;
}

void LateAudio::open() {
    if (tried_) return;
    tried_ = true;
    inner_ = openMixerAudio();
    if (inner_ && music_) inner_->playMusic(music_->first, music_->second);
    music_.reset();
}

void LateAudio::playEffect(const std::string& file) {
    if (inner_) inner_->playEffect(file);  // before the sound is ready: dropped
}

void LateAudio::playMusic(const std::string& file, bool loop) {
    if (inner_)
        inner_->playMusic(file, loop);
    else if (!tried_)
        music_.emplace(file, loop);  // starts when the sound is ready
}

void LateAudio::stopMusic() {
    if (inner_) inner_->stopMusic();
    music_.reset();
}

void pauseSound() {
    if (current) current->pause(true);
}

void resumeSound() {
    if (current) current->pause(false);
}

SoundState soundState() {
    return current ? current->state() : SoundState{};
}

}  // namespace engine::sdl
