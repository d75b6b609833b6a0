// Sound through SDL2_mixer, loaded at run time: a window opens and shows its
// first frame before the sound library (and the codec libraries it pulls in)
// is mapped, and a machine without it simply plays no sound.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>

#include "engine/platform/sdl/desktop.h"

namespace engine::sdl {

namespace {

constexpr int kChannels = 16, kMaxChannels = 64;
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

// The part of SDL2_mixer the game uses, looked up in the loaded library.
struct Mixer {
#define SWEETLINK_MIX(name) decltype(&::name) name = nullptr;
    SWEETLINK_MIX(Mix_Init)
    SWEETLINK_MIX(Mix_Quit)
    SWEETLINK_MIX(Mix_OpenAudio)
    SWEETLINK_MIX(Mix_CloseAudio)
    SWEETLINK_MIX(Mix_QuerySpec)
    SWEETLINK_MIX(Mix_AllocateChannels)
    SWEETLINK_MIX(Mix_LoadWAV_RW)
    SWEETLINK_MIX(Mix_LoadMUS)
    SWEETLINK_MIX(Mix_FreeChunk)
    SWEETLINK_MIX(Mix_FreeMusic)
    SWEETLINK_MIX(Mix_PlayChannelTimed)
    SWEETLINK_MIX(Mix_PlayMusic)
    SWEETLINK_MIX(Mix_HaltChannel)
    SWEETLINK_MIX(Mix_HaltMusic)
    SWEETLINK_MIX(Mix_Pause)
    SWEETLINK_MIX(Mix_Resume)
    SWEETLINK_MIX(Mix_PauseMusic)
    SWEETLINK_MIX(Mix_ResumeMusic)
#undef SWEETLINK_MIX
};

// Loads the library once; null when it is not there or lacks a function.
const Mixer* mixer() {
    static const std::optional<Mixer> loaded = []() -> std::optional<Mixer> {
        void* lib = dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            std::fprintf(stderr, "sweetlink: no sound: %s\n", dlerror());
            return std::nullopt;
        }
        Mixer m;
        bool complete = true;
        auto find = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            complete = complete && fn;
        };
#define SWEETLINK_FIND(name) find(m.name, #name);
        SWEETLINK_FIND(Mix_Init)
        SWEETLINK_FIND(Mix_Quit)
        SWEETLINK_FIND(Mix_OpenAudio)
        SWEETLINK_FIND(Mix_CloseAudio)
        SWEETLINK_FIND(Mix_QuerySpec)
        SWEETLINK_FIND(Mix_AllocateChannels)
        SWEETLINK_FIND(Mix_LoadWAV_RW)
        SWEETLINK_FIND(Mix_LoadMUS)
        SWEETLINK_FIND(Mix_FreeChunk)
        SWEETLINK_FIND(Mix_FreeMusic)
        SWEETLINK_FIND(Mix_PlayChannelTimed)
        SWEETLINK_FIND(Mix_PlayMusic)
        SWEETLINK_FIND(Mix_HaltChannel)
        SWEETLINK_FIND(Mix_HaltMusic)
        SWEETLINK_FIND(Mix_Pause)
        SWEETLINK_FIND(Mix_Resume)
        SWEETLINK_FIND(Mix_PauseMusic)
        SWEETLINK_FIND(Mix_ResumeMusic)
#undef SWEETLINK_FIND
        if (!complete) {
            std::fprintf(stderr, "sweetlink: no sound: %s is too old\n", kMixerLibrary);
            return std::nullopt;
        }
        // The library stays mapped for the life of the process.
        return m;
    }();
    return loaded ? &*loaded : nullptr;
}

// Whether the mixer has an open device (without loading it to find out).
const Mixer* openMixer() {
    void* lib = dlopen(kMixerLibrary, RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return nullptr;
    dlclose(lib);
    const Mixer* m = mixer();
    return m && m->Mix_QuerySpec(nullptr, nullptr, nullptr) ? m : nullptr;
}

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

// Opens the device; false (quietly) when there is none.
bool openDevice(const Mixer& m) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    m.Mix_Init(MIX_INIT_MP3);
    bool opened = quietly([&] { return m.Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0; });
    if (!opened) {
        m.Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m.Mix_AllocateChannels(kChannels);
    return true;
}

class MixerAudio : public Audio {
public:
    explicit MixerAudio(const Mixer& m) : m_(m) {}
    ~MixerAudio() override {
        m_.Mix_HaltChannel(-1);
        m_.Mix_HaltMusic();
        for (auto& [file, chunk] : effects_)
            if (chunk) m_.Mix_FreeChunk(chunk);
        for (auto& [file, music] : musics_)
            if (music) m_.Mix_FreeMusic(music);
        m_.Mix_CloseAudio();
        m_.Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void playEffect(const std::string& file) override {
        Mix_Chunk* chunk =
            load(effects_, file, [this](const char* f) { return m_.Mix_LoadWAV_RW(SDL_RWFromFile(f, "rb"), 1); });
        if (!chunk) return;
        if (m_.Mix_PlayChannelTimed(-1, chunk, 0, -1) >= 0) return;
        // Every channel busy: add some, up to a limit, and try once more.
        int have = m_.Mix_AllocateChannels(-1);
        if (have < kMaxChannels) m_.Mix_AllocateChannels(std::min(kMaxChannels, have * 2));
        m_.Mix_PlayChannelTimed(-1, chunk, 0, -1);
    }

    void playMusic(const std::string& file, bool loop) override {
        Mix_Music* music = load(musics_, file, [this](const char* f) { return m_.Mix_LoadMUS(f); });
        m_.Mix_HaltMusic();
        if (music) m_.Mix_PlayMusic(music, loop ? -1 : 1);
    }

    void stopMusic() override { m_.Mix_HaltMusic(); }

private:
    template <class T, class Load>
    T* load(std::map<std::string, T*>& cache, const std::string& file, Load fn) {
        auto it = cache.find(file);
        if (it != cache.end()) return it->second;
        std::string path = assetPath(file);
        T* item = fn(path.c_str());
        if (!item)
            std::fprintf(stderr, "sweetlink: cannot play sound %s (%s): %s\n", file.c_str(), path.c_str(),
                         SDL_GetError());
        cache[file] = item;  // a bad file is reported once
        return item;
    }

    const Mixer& m_;
    std::map<std::string, Mix_Chunk*> effects_;
    std::map<std::string, Mix_Music*> musics_;
};

}  // namespace

std::unique_ptr<Audio> openMixerAudio() {
    const Mixer* m = mixer();
    if (!m || !openDevice(*m)) return nullptr;
    return std::make_unique<MixerAudio>(*m);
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
    if (const Mixer* m = openMixer()) {
        m->Mix_Pause(-1);
        m->Mix_PauseMusic();
    }
}

void resumeSound() {
    if (const Mixer* m = openMixer()) {
        m->Mix_Resume(-1);
        m->Mix_ResumeMusic();
    }
}

}  // namespace engine::sdl
