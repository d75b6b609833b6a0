/*
 * Keeps one process-wide set of services and hands out references to it, installing defaults on
 * first use if nothing was set. Recording works by wrapping: a recorder takes the audio slot,
 * queues each call, then forwards it to the backend it replaced. A reference from audio(),
 * settings() or textMeasure() is kept alive by the installed set, so fetch it again after
 * setServices. The log lines and the asset folder are separate globals that setServices leaves
 * alone.
 */
#include "engine/services.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iterator>

#include "engine/director.h"
#include "engine/language.h"

namespace engine {

// ---- sound ----

void RecordingAudio::keep(SoundCall call) {
    // At the limit the oldest call makes room, so the size stays at kMaxKept. dropped_ is a
    // running total that neither takeNew nor clear resets.
    if (calls_.size() >= kMaxKept) {
        calls_.pop_front();
        ++dropped_;
    }
    calls_.push_back(std::move(call));
}

void RecordingAudio::playEffect(const std::string& file) {
    keep({SoundCall::Effect, file, false});
    if (inner_) inner_->playEffect(file);
}

void RecordingAudio::playMusic(const std::string& file, bool loop) {
    keep({SoundCall::Music, file, loop});
    if (inner_) inner_->playMusic(file, loop);
}

void RecordingAudio::stopMusic() {
    keep({SoundCall::StopMusic, "", false});
    if (inner_) inner_->stopMusic();
}

std::vector<SoundCall> RecordingAudio::takeNew() {
    std::vector<SoundCall> out(std::make_move_iterator(calls_.begin()), std::make_move_iterator(calls_.end()));
    // A new deque: the old one's blocks go back at once.
    std::deque<SoundCall>().swap(calls_);
    return out;
}

// ---- text ----

Size EstimatedTextMeasure::measure(const std::string& utf8, const std::string&, float size) {
    float w = 0;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the UTF-8 sequence. At size 20, "aé中" takes 1, 2 and 3
        // bytes and measures 11 + 11 + 20 = 42 wide and 25 high.
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        w += len >= 3 ? size : size * 0.55f;
        i += static_cast<size_t>(len);
    }
    return {std::ceil(w), std::ceil(size * 1.25f)};
}

// ---- installed services ----

namespace {
// Function-local statics are built on first use, so these globals also work when called from
// another file's static initialiser.
Services& installed() {
    static Services s;
    return s;
}
std::vector<std::string>& logLines() {
    static std::vector<std::string> lines;
    return lines;
}
bool g_logEcho = false;
std::string& rootDir() {
    static std::string dir = ".";
    return dir;
}
}  // namespace

void setServices(Services services) {
    if (!services.audio) services.audio = std::make_shared<SilentAudio>();
    if (!services.settings) services.settings = std::make_shared<MemorySettings>();
    if (!services.text) services.text = std::make_shared<EstimatedTextMeasure>();
    installed() = std::move(services);
}

static void ensureServices() {
    // Checking audio alone is enough, because setServices fills all three slots together and
    // recordSounds never leaves the slot empty.
    if (!installed().audio) setServices({});
}

Audio& audio() {
    ensureServices();
    return *installed().audio;
}

RecordingAudio* soundRecorder() {
    ensureServices();
    // Null unless the installed audio is itself a RecordingAudio; the cast does not look inside
    // other wrappers.
    return dynamic_cast<RecordingAudio*>(installed().audio.get());
}

RecordingAudio& recordSounds() {
    if (RecordingAudio* r = soundRecorder()) return *r;
    // The recorder shares ownership of the old backend, so sound keeps playing through it. Code
    // still holding an earlier audio() reference bypasses the recorder.
    auto recorder = std::make_shared<RecordingAudio>(installed().audio);
    installed().audio = recorder;
    return *recorder;
}
Settings& settings() {
    ensureServices();
    return *installed().settings;
}
TextMeasure& textMeasure() {
    ensureServices();
    return *installed().text;
}

int64_t wallClock() {
    // The two parts are rounded separately, so the second changes exactly when game time passes a
    // whole number: a start of 1000.9 and a time of 2.3 give 1002.
    return static_cast<int64_t>(installed().clockStart) + static_cast<int64_t>(std::floor(Director::get().time()));
}

void log(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    // Longer messages are cut to 1023 characters plus the terminator.
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    logLines().emplace_back(buf);
    // The 10001st line drops the oldest 5000 and leaves 5001, so the costly shift happens once in
    // thousands of calls rather than on each one.
    if (logLines().size() > 10000) logLines().erase(logLines().begin(), logLines().begin() + 5000);
    if (g_logEcho) fprintf(stderr, "%s\n", buf);
}

std::vector<std::string> takeLogLines() {
    std::vector<std::string> out;
    out.swap(logLines());
    return out;
}

void setLogEcho(bool echo) {
    g_logEcho = echo;
}

void setAssetRoot(const std::string& dir) {
    rootDir() = dir;
}
const std::string& assetRoot() {
    return rootDir();
}
std::string resolveAsset(const std::string& root, const std::string& language, const std::string& relative) {
    std::string overlay = root + "/lang/" + language + "/" + relative;
    struct stat st {};
    // The overlay must be a regular file; a directory of that name does not count. The disk is
    // checked on each call, while the shared path is returned without checking that it exists.
    if (!language.empty() && stat(overlay.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return overlay;
    return root + "/" + relative;
}

std::string assetPath(const std::string& relative) {
    return resolveAsset(rootDir(), language(), relative);
}

}  // namespace engine
