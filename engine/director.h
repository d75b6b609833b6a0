// The director runs one scene at a time, steps time in frames, delivers the
// single touch and replaces scenes, at once or through a transition.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/view_fit.h"

namespace engine {

class Renderer;

enum class TransitionKind { None, CrossFade, FadeDownTiles };

struct Transition {
    TransitionKind kind = TransitionKind::None;
    float seconds = 0;
    static Transition none() { return {}; }
    static Transition crossFade(float s) { return {TransitionKind::CrossFade, s}; }
    static Transition fadeDownTiles(float s) { return {TransitionKind::FadeDownTiles, s}; }
};

enum class TouchPhase { Began, Moved, Ended };

class Director {
public:
    // The one director of the process; made on first use.
    static Director& get();
    // Drops every scene and starts afresh (tests, a new run).
    void reset();

    // The window view: made by the platform before launch, or by the game.
    bool hasView() const { return hasView_; }
    void createView(const std::string& title, Size size) { hasView_ = true, title_ = title, window_ = size; }
    const std::string& viewTitle() const { return title_; }
    void setShowStats(bool show) { showStats_ = show; }
    bool showStats() const { return showStats_; }
    // The view's size in points: the space the game lays its screens out in
    // and touches arrive in, whatever the real window's size.
    void setWindowSize(Size s) { window_ = s; }
    Size windowSize() const { return window_; }
    // The real window (or page) the view is shown in, in its own points, and
    // its pixels per point: the view is scaled by one factor to fit it,
    // centred (engine/view_fit.h), and pictures that cover the window fill
    // the rest. The platform says; until it does, the view's own size at one
    // pixel per point.
    void setScreen(Size points, float pixelsPerPoint = 1, Insets safe = {}) {
        screen_ = points, pixelRatio_ = pixelsPerPoint, safe_ = safe;
    }
    Size screenSize() const { return screen_.width > 0 && screen_.height > 0 ? screen_ : window_; }
    float screenPixelRatio() const { return pixelRatio_; }
    // How the view sits in the real window, and the two ways between them
    // for what is said in the window's own points (origin lower left), as
    // scripts and dumps say it.
    ViewFit screenFit() const;
    Vec2 viewPointOf(Vec2 screenPoint) const;
    Vec2 screenPointOf(Vec2 viewPoint) const;
    Rect screenRectOf(Rect viewRect) const;
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double animationInterval() const { return interval_; }

    void runWithScene(std::unique_ptr<Scene> scene);
    // Takes effect at the end of the current frame, so a button handler can
    // replace the scene it belongs to.
    void replaceScene(std::unique_ptr<Scene> scene, Transition transition = Transition::none());
    // Between frames only (scripts, tests): the new scene runs from now on,
    // the old one is released at the end of the next frame.
    void replaceSceneNow(std::unique_ptr<Scene> scene);

    Scene* runningScene() const { return running_.get(); }
    // While a transition runs: the scene being left, else null.
    Scene* outgoingScene() const { return outgoing_.get(); }
    bool inTransition() const { return outgoing_ != nullptr; }
    TransitionKind transitionKind() const { return transition_.kind; }
    // 0 to 1 through the running transition.
    float transitionProgress() const;

    // The frame loop: stopped in the background, no game time passes.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool animating() const { return animating_; }

    // One frame of dt seconds (at most 0.25 s counts): actions, timers,
    // particles, transitions, scene replacement, releases.
    void step(double dt);
    // The most one step counts, in seconds.
    static constexpr double kMaxStep = 0.25;
    // A long time (a sleep's) passes whole, in steps of at most kMaxStep.
    void stepThrough(double seconds);
    // The single touch, in window points. A second finger is ignored.
    void touch(TouchPhase phase, Vec2 windowPoint);
    // A key request goes where a touch could reach: to the topmost listener
    // that takes it (a menu's button that answers it, or an input blocker,
    // which takes it to do nothing). Refused, as touches are, in the
    // background and while the scene changes. True when it was taken.
    bool key(KeyRequest request);

    double time() const { return time_; }
    long frame() const { return frame_; }

    // Whether the last step changed anything that is drawn.
    bool frameChanged() const { return changed_; }
    // Seconds until the next timer fires, when nothing is animating; 0 when
    // the next frame must run anyway; empty when nothing is due at all.
    std::optional<double> nextWakeIn() const;

    // Draws the running scene (and the transition) through a renderer.
    void draw(Renderer& renderer);

private:
    Director() = default;
    void collectActive(std::vector<Node*>& out) const;
    void finishTransition();

    Size window_{480, 800};
    Size screen_;
    float pixelRatio_ = 1;
    Insets safe_;
    bool hasView_ = false, showStats_ = false;
    std::string title_;
    double interval_ = 1.0 / 60;
    bool animating_ = true;
    std::unique_ptr<Scene> running_, outgoing_, pending_;
    Transition transition_, pendingTransition_;
    bool hasPending_ = false;
    double transitionTime_ = 0;
    double time_ = 0;
    long frame_ = 0;
    bool changed_ = true;

    bool touchDown_ = false;
    Vec2 touchStart_;
    std::vector<std::pair<Node*, std::weak_ptr<char>>> claimers_;
};

inline Director& director() {
    return Director::get();
}

}  // namespace engine
