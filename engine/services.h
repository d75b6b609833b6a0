// What the engine asks of its platform besides drawing: sound, stored
// settings, a debug log, the wall clock and text measuring. The platform
// installs its backends with setServices(); tests install recording ones.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/geometry.h"
#include "engine/settings.h"

namespace engine {

// ---- sound -------------------------------------------------------------

class Audio {
public:
    virtual ~Audio() = default;
    // One effect, played once.
    virtual void playEffect(const std::string& file) = 0;
    // The single background music; a new call replaces the old one and starts from the beginning.
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void stopMusic() = 0;
};

struct SoundCall {
    enum Kind { Effect, Music, StopMusic } kind = Effect;
    std::string file;
    bool loop = false;
};

// Remembers the calls nobody has taken yet (tests, a script's dumps) and
// passes each on to a real backend when it has one. It keeps at most
// kMaxKept of them, dropping the oldest, so that a run that never takes them
// stays within bounds. Only a run that reads the calls has one: a player's
// game talks to its sound backend directly.
class RecordingAudio : public Audio {
public:
    static constexpr size_t kMaxKept = 65536;

    explicit RecordingAudio(std::shared_ptr<Audio> inner = nullptr) : inner_(std::move(inner)) {}
    void playEffect(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;

    // The calls not taken yet, oldest first.
    const std::deque<SoundCall>& calls() const { return calls_; }
    // Those calls, handed over and forgotten.
    std::vector<SoundCall> takeNew();
    void clear() { calls_.clear(); }
    // Calls dropped, unread, to stay within kMaxKept.
    size_t dropped() const { return dropped_; }

private:
    void keep(SoundCall call);
    std::shared_ptr<Audio> inner_;
    std::deque<SoundCall> calls_;
    size_t dropped_ = 0;
};

// Plays nothing: the sound of a run with no sound backend.
class SilentAudio : public Audio {
public:
    void playEffect(const std::string&) override {}
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
};

// ---- text measuring ----------------------------------------------------

class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual Size measure(const std::string& utf8, const std::string& font, float size) = 0;
};

// Without a font backend: a fixed advance per character, wide for CJK.
class EstimatedTextMeasure : public TextMeasure {
public:
    Size measure(const std::string& utf8, const std::string& font, float size) override;
};

// ---- the installed services --------------------------------------------

struct Services {
    std::shared_ptr<Audio> audio;
    std::shared_ptr<Settings> settings;
    std::shared_ptr<TextMeasure> text;
    double clockStart = 0;  // wall clock (seconds since the epoch) at game time 0
};

// Installs the services; missing ones are replaced by in-memory defaults.
void setServices(Services services);
Audio& audio();
// The recorder in front of the installed sound, when a test or a script's
// dumps asked for one (recordSounds, or a RecordingAudio installed); else null.
RecordingAudio* soundRecorder();
// Puts a recorder in front of the installed sound, once, and returns it:
// from now on the calls are kept until taken.
RecordingAudio& recordSounds();
Settings& settings();
TextMeasure& textMeasure();
// Whole seconds of the wall clock the game reads: clockStart plus game time.
int64_t wallClock();

// Debug log: lines are kept for dumps; nothing is printed unless echo is on.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::vector<std::string> takeLogLines();
void setLogEcho(bool echo);

// Asset folder: images and sounds are named relative to it.
void setAssetRoot(const std::string& dir);
const std::string& assetRoot();

// The file for a path the game names, in the language the game speaks. The
// asset folder holds one shared copy of every file (images/..., musics/...;
// the pictures with words in them are the Chinese ones), and a language
// overlay lang/<code>/ mirroring it for the files whose words differ:
//
//     <root>/images/level/back_1.png           shared, Chinese words
//     <root>/lang/en/images/level/back_1.png   the same picture in English
//
// The overlay's file wins when it exists, otherwise the shared one is used,
// so a picture without words exists once and a language that lacks a
// picture shows the shared one. Every backend (desktop, browser) loads files
// through this one function; the game, the dump and scripts keep naming
// "images/level/back_1.png".
std::string resolveAsset(const std::string& root, const std::string& language, const std::string& relative);
// resolveAsset() with the asset folder and the language set for this process.
std::string assetPath(const std::string& relative);

}  // namespace engine
