#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>

#include "engine/platform/sdl/desktop.h"

namespace engine::sdl {

namespace {

constexpr int kChannels = 16, kMaxChannels = 64;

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

class MixerAudio : public Audio {
public:
    ~MixerAudio() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [file, chunk] : effects_)
            if (chunk) Mix_FreeChunk(chunk);
        for (auto& [file, music] : musics_)
            if (music) Mix_FreeMusic(music);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void playEffect(const std::string& file) override {
        Mix_Chunk* chunk = load(effects_, file, [](const char* f) { return Mix_LoadWAV(f); });
        if (!chunk) return;
        if (Mix_PlayChannel(-1, chunk, 0) >= 0) return;
        // Every channel busy: add some, up to a limit, and try once more.
        int have = Mix_AllocateChannels(-1);
        if (have < kMaxChannels) Mix_AllocateChannels(std::min(kMaxChannels, have * 2));
        Mix_PlayChannel(-1, chunk, 0);
    }

    void playMusic(const std::string& file, bool loop) override {
        Mix_Music* music = load(musics_, file, [](const char* f) { return Mix_LoadMUS(f); });
        Mix_HaltMusic();
        if (music) Mix_PlayMusic(music, loop ? -1 : 1);
    }

    void stopMusic() override { Mix_HaltMusic(); }

private:
    template <class T, class Load>
    T* load(std::map<std::string, T*>& cache, const std::string& file, Load fn) {
        auto it = cache.find(file);
        if (it != cache.end()) return it->second;
        std::string path = assetPath(file);
        T* item = fn(path.c_str());
        if (!item)
            std::fprintf(stderr, "sweetlink: cannot play sound %s (%s): %s\n", file.c_str(), path.c_str(),
                         Mix_GetError());
        cache[file] = item;  // a bad file is reported once
        return item;
    }

    std::map<std::string, Mix_Chunk*> effects_;
    std::map<std::string, Mix_Music*> musics_;
};

}  // namespace

std::unique_ptr<Audio> openMixerAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    Mix_Init(MIX_INIT_MP3);
    bool opened = quietly([] { return Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0; });
    if (!opened) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::make_unique<MixerAudio>();
}

}  // namespace engine::sdl
