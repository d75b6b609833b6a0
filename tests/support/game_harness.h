// Boots the real game headless for tests: the real screens, the engine's
// virtual time, injected touches in view points, recorded sounds and
// in-memory (or given) settings.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/sprite.h"

class Games;

struct GameHarness {
    struct Options {
        // The real window (for frames drawn offscreen); touches are in view
        // points whatever it is.
        engine::Size window{480, 800};
        std::shared_ptr<engine::Settings> settings;
        double clock = 0;
        bool launch = true;  // start on the title screen as the application does
        // The game's language, set before anything loads; Chinese unless a
        // test asks otherwise, so no test depends on the machine's locale.
        std::string lang = "zh";
        // Text measuring; the engine's estimate when null.
        std::shared_ptr<engine::TextMeasure> text = nullptr;
        // The window's pixels per point.
        float pixelRatio = 1;
        // The view the game lays out in: the design's 480 x 800 as every
        // platform makes it, unless a test asks for another.
        engine::Size view{480, 800};
    };

    GameHarness() : GameHarness(Options{}) {}
    explicit GameHarness(Options o);
    ~GameHarness();

    engine::HeadlessRuntime& rt() { return *runtime; }
    engine::Settings& settings() { return runtime->settings(); }
    engine::Scene* scene() { return engine::director().runningScene(); }
    // The running screen: the scene's first child.
    engine::Node* screen();
    // The running game screen, or null.
    Games* games();

    // Starts level n with a special mask at once, as the intro's start button
    // does after its transition; no frame runs.
    void playLevel(int n, int mask = 0);
    // Runs frames until no scene transition runs.
    void settle();

    void advance(double s) { runtime->advance(s); }
    void tap(float x, float y) { runtime->tap(x, y); }
    void drag(float x1, float y1, float x2, float y2, int n = 8) { runtime->drag(x1, y1, x2, y2, n); }
    // Taps the centre of a node as it stands on screen now.
    void tapNode(engine::Node* n);

    // Every node of the running scene (and the outgoing one) matching pred.
    std::vector<engine::Node*> findAll(const std::function<bool(engine::Node*)>& pred);
    engine::Node* find(const std::function<bool(engine::Node*)>& pred);
    engine::Node* findByClass(const std::string& cls);
    engine::Node* findByTag(int tag, engine::Node* under = nullptr);
    engine::Node* findByImage(const std::string& image);
    int countByClass(const std::string& cls);

    // Sounds played since the last call, as file names ("stop" for a stop).
    std::vector<std::string> takeSounds();

    std::unique_ptr<engine::HeadlessRuntime> runtime;
};

std::string imageOf(engine::Node* n);
