// A platform without a window: virtual time in fixed frames of 1/60 s,
// touches injected in view points, sounds recorded, settings in memory
// (or any store given). Tests, scripts and tools drive the game through it.
#pragma once

#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/services.h"

namespace engine {

class HeadlessRuntime {
public:
    static constexpr double kFrame = 1.0 / 60;

    struct Options {
        // The view the game lays out in, and the window it is shown in
        // (the view's size when left empty) with its pixels per point: only
        // frames drawn offscreen (shots) see the window; touches are in view points.
        Size view{480, 800};
        Size window;
        float pixelRatio = 1;
        std::shared_ptr<Settings> settings;  // in memory when null
        std::shared_ptr<RecordingAudio> audio;
        std::shared_ptr<TextMeasure> text;
        double clockStart = 0;
        std::string assets;  // asset folder; left alone when empty
    };

    explicit HeadlessRuntime(Options options);
    HeadlessRuntime() : HeadlessRuntime(Options{}) {}
    ~HeadlessRuntime();

    // Launches the application, as a platform does at process start.
    bool launch(Application& app);
    void runScene(std::unique_ptr<Scene> scene);

    // One frame of 1/60 s.
    void frame();
    // S seconds rounded to whole frames; 0 still runs one frame.
    void advance(double seconds);

    void down(float x, float y);
    void move(float x, float y);
    void up(float x, float y);
    void tap(float x, float y);
    void drag(float x1, float y1, float x2, float y2, int moves = 8);

    void background();
    void foreground();
    // The window lost the keyboard focus.
    void loseFocus();

    Director& director() { return Director::get(); }
    RecordingAudio& audio() { return *audio_; }
    Settings& settings() { return *settings_; }

private:
    Application* app_ = nullptr;
    std::shared_ptr<RecordingAudio> audio_;
    std::shared_ptr<Settings> settings_;
};

}  // namespace engine
