// Sound on SDL's dummy audio driver: MP3 effects and music decode and play,
// effects each as a voice of their own, music stops and loops; with no
// device there is simply no sound.
#include <SDL.h>
#include <gtest/gtest.h>
#include <lame/lame.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "engine/platform/sdl/desktop.h"
#include "engine/services.h"
#include "png_fixture.h"

namespace {

// One second of a 440 Hz tone as MP3.
void writeToneMp3(const std::string& path) {
    // A real MP3 is encoded here, so the tests need no sound file of their own in the source tree.
    lame_t lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, 44100);
    lame_set_brate(lame, 64);
    lame_set_mode(lame, MONO);
    ASSERT_GE(lame_init_params(lame), 0);
    std::vector<short> pcm(44100);
    // 44100 samples at 440 Hz make about 100 samples to a wave; the peak of 8000 stays far below
    // the 32767 a short can hold.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<short>(8000 * std::sin(i * 2 * M_PI * 440 / 44100));
    // Room for the encoder's worst case, 1.25 bytes a sample plus 7200: here 62325 bytes.
    std::vector<unsigned char> mp3(pcm.size() * 5 / 4 + 7200);
    int n = lame_encode_buffer(lame, pcm.data(), nullptr, static_cast<int>(pcm.size()), mp3.data(),
                               static_cast<int>(mp3.size()));
    ASSERT_GT(n, 0);
    // The encoder holds back its last frames until it is flushed. They go right behind the first n
    // bytes, and the file gets n + tail bytes in all.
    int tail = lame_encode_flush(lame, mp3.data() + n, static_cast<int>(mp3.size()) - n);
    lame_close(lame);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()), n + tail);
}

// Gives each test a folder of its own with one tone in it and makes that the asset root, so the
// tests name sounds by relative path as the game does.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.file("musics"));
        writeToneMp3(dir.file("musics/tone.mp3"));
        engine::setAssetRoot(dir.path());
    }
    fixture::TempDir dir;
};

using engine::sdl::soundState;

TEST_F(AudioTest, Mp3EffectsAndMusicPlay) {
    auto audio = engine::sdl::openMixerAudio();
    ASSERT_NE(audio, nullptr) << "the dummy driver opens";
    audio->playEffect("musics/tone.mp3");
    audio->playEffect("musics/tone.mp3");
    // Asked while both one-second tones are still sounding; a second effect that replaced the
    // first would give 1.
    EXPECT_EQ(soundState().effects, 2) << "each effect sounds on its own";
    audio->playMusic("musics/tone.mp3", true);
    EXPECT_TRUE(soundState().music);
    audio->stopMusic();
    EXPECT_FALSE(soundState().music);
    audio->playMusic("musics/tone.mp3", false);
    EXPECT_TRUE(soundState().music) << "music starts again after a stop";
}

TEST_F(AudioTest, EffectsEndWhenPlayedOutAndLoopedMusicGoesOn) {
    auto audio = engine::sdl::openMixerAudio();
    ASSERT_NE(audio, nullptr);
    // Twenty at once shows that the number of voices is not held to a small fixed set.
    for (int i = 0; i < 20; ++i) audio->playEffect("musics/tone.mp3");
    EXPECT_EQ(soundState().effects, 20) << "many effects at once";
    audio->playMusic("musics/tone.mp3", true);
    // The dummy driver plays in real time: the one-second tone ends, the loop goes on.
    SDL_Delay(1600);
    // 1.6 seconds have passed, so the effects are over, while music that did not loop would have
    // stopped as well.
    EXPECT_EQ(soundState().effects, 0);
    EXPECT_TRUE(soundState().music) << "looped music starts over";
    audio->playMusic("musics/tone.mp3", false);
    SDL_Delay(1600);
    EXPECT_FALSE(soundState().music) << "music played once ends";
}

TEST_F(AudioTest, MissingSoundsPlayNothingAndDoNoHarm) {
    auto audio = engine::sdl::openMixerAudio();
    ASSERT_NE(audio, nullptr);
    // The complaints go to stderr, so they are captured there and counted below.
    testing::internal::CaptureStderr();
    audio->playEffect("musics/none.mp3");
    audio->playEffect("musics/none.mp3");
    audio->playMusic("musics/none.mp3", true);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(soundState().effects, 0);
    EXPECT_FALSE(soundState().music);
    // Named once for each way it was asked for, not at every play.
    size_t lines = 0;
    // Each search starts one character past the last hit, which counts the message however often
    // it occurs.
    for (size_t at = said.find("cannot play sound musics/none.mp3"); at != std::string::npos;
         at = said.find("cannot play sound musics/none.mp3", at + 1))
        ++lines;
    // Three plays give two lines: one for the effect, whose second play is silent, and one for the
    // music.
    EXPECT_EQ(lines, 2u) << said;
}

TEST_F(AudioTest, SoundOpenedLateDropsEarlyEffectsAndStartsTheMusicAskedForMeanwhile) {
    // What is asked of the sound before it opens, and whether music should be heard once it has.
    struct Case {
        const char* what;
        std::function<void(engine::sdl::LateAudio&)> before;
        bool music;
    };
    const Case cases[] = {
        {"music asked for", [](auto& a) { a.playMusic("musics/tone.mp3", true); }, true},
        {"music asked for, then stopped",
         [](auto& a) {
             a.playMusic("musics/tone.mp3", true);
             a.stopMusic();
         },
         false},
        {"only effects", [](auto& a) { a.playEffect("musics/tone.mp3"); }, false},
    };
    for (const Case& c : cases) {
        // A new object for each case, so neither open sound nor remembered music carries over to
        // the next.
        engine::sdl::LateAudio audio;
        c.before(audio);
        EXPECT_FALSE(audio.ready()) << c.what;
        audio.playEffect("musics/tone.mp3");  // dropped, without error
        audio.open();
        ASSERT_TRUE(audio.ready()) << c.what;
        // Read straight after open(): the effects asked for earlier must not be caught up, while
        // music still wanted starts at once.
        EXPECT_EQ(soundState().effects, 0) << c.what << ": no effect from before the sound opened";
        EXPECT_EQ(soundState().music, c.music) << c.what;
        audio.playEffect("musics/tone.mp3");
        EXPECT_EQ(soundState().effects, 1) << c.what << ": effects play once it is open";
        // Pausing for the background reaches the late-opened sound too.
        engine::sdl::pauseSound();
        EXPECT_TRUE(soundState().paused) << c.what;
        engine::sdl::resumeSound();
        EXPECT_FALSE(soundState().paused) << c.what;
    }
}

TEST_F(AudioTest, NoDeviceMeansNoMixerQuietly) {
    const char* old = SDL_getenv("SDL_AUDIODRIVER");
    // Copied into a string because the pointer from SDL_getenv may no longer hold once the
    // variable is changed.
    std::string saved = old ? old : "";
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    auto audio = engine::sdl::openMixerAudio();
    std::string said = testing::internal::GetCapturedStderr();
    // Put back before the first check, so that a failure below cannot leave the wrong driver to
    // later tests.
    SDL_setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    EXPECT_EQ(audio, nullptr);
    EXPECT_EQ(said, "");
    // The game then records its sounds and plays none.
    engine::RecordingAudio recording(std::move(audio));
    // The recorder wraps a null audio here; the call must be noted all the same, and must not
    // crash.
    recording.playEffect("musics/tone.mp3");
    EXPECT_EQ(recording.calls().size(), 1u);
}

}  // namespace
