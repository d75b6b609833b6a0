/*
 * Runs the current scene frame by frame and carries touches and key requests to its nodes. A step
 * runs actions, timers and simulation over a snapshot of the tree, then advances the transition,
 * swaps in a pending scene and releases removed nodes. Code running inside a step therefore asks
 * for a new scene through replaceScene, which only parks it in pending_. Touches stay with the
 * claimers_ that took them at the start, each held with a life token because handlers may remove
 * nodes.
 */
#include "engine/director.h"

#include <algorithm>

#include "engine/render.h"

namespace engine {

namespace {
// The change count at the end of the last step. Both step and nextWakeIn compare against it to see
// whether anything has changed since.
long g_lastChangeCount = -1;

void collect(Node* n, std::vector<Node*>& out) {
    out.push_back(n);
    for (Node* c : n->children()) collect(c, out);
}

// Listener nodes in draw order, bottom first.
void collectListeners(Node* n, std::vector<Node*>& out) {
    const auto& kids = n->children();
    // Relies on the children being sorted by z. Children at -1, 0 and 2 give the order: -1, the
    // node itself, 0, 2.
    size_t i = 0;
    for (; i < kids.size() && kids[i]->z() < 0; ++i) collectListeners(kids[i], out);
    if (n->touchHandlers()) out.push_back(n);
    for (; i < kids.size(); ++i) collectListeners(kids[i], out);
}

// The scene's listeners topmost first, each with its life token: a handler
// may remove nodes that come after it.
std::vector<std::pair<Node*, std::weak_ptr<char>>> listenersTopmostFirst(Node* scene) {
    std::vector<Node*> listeners;
    collectListeners(scene, listeners);
    std::vector<std::pair<Node*, std::weak_ptr<char>>> order;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) order.push_back({*it, (*it)->lifeToken()});
    return order;
}
}  // namespace

Director& Director::get() {
    static Director* d = new Director();  // lives as long as the process
    return *d;
}

void Director::reset() {
    Node::releaseLater(std::move(running_));
    Node::releaseLater(std::move(outgoing_));
    Node::releaseLater(std::move(pending_));
    // Releases the queued scenes here instead of leaving them for the end of the next step.
    Node::releaseRemoved();
    hasPending_ = false;
    transition_ = pendingTransition_ = {};
    transitionTime_ = 0;
    time_ = 0;
    frame_ = 0;
    animating_ = true;
    changed_ = true;
    touchDown_ = false;
    claimers_.clear();
    hasView_ = false;
    title_.clear();
    screen_ = {};
    pixelRatio_ = 1;
}

void Director::runWithScene(std::unique_ptr<Scene> scene) {
    Node::releaseLater(std::move(running_));
    running_ = std::move(scene);
    // A null scene is accepted here and leaves nothing running, whereas the replace methods ignore
    // null.
    if (running_) running_->setRunning(true);
}

void Director::replaceSceneNow(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    if (outgoing_) finishTransition();
    Node::releaseLater(std::move(pending_));
    hasPending_ = false;
    Node::releaseLater(std::move(running_));
    running_ = std::move(scene);
    running_->setRunning(true);
    // touchDown_ stays set, so a finger still down reaches nobody in the new scene and must lift
    // before another touch can begin.
    claimers_.clear();
}

void Director::replaceScene(std::unique_ptr<Scene> scene, Transition transition) {
    if (!scene) return;
    // A second request before the swap replaces the first, so the last one wins.
    Node::releaseLater(std::move(pending_));
    pending_ = std::move(scene);
    pendingTransition_ = transition;
    hasPending_ = true;
}

float Director::transitionProgress() const {
    if (!outgoing_ || transition_.seconds <= 0) return 1;
    // 0.3 s into a 1.2 s transition gives 0.25.
    return static_cast<float>(std::clamp(transitionTime_ / transition_.seconds, 0.0, 1.0));
}

void Director::collectActive(std::vector<Node*>& out) const {
    if (running_) collect(running_.get(), out);
    // The scene being left keeps animating until its transition ends.
    if (outgoing_) collect(outgoing_.get(), out);
}

void Director::finishTransition() {
    Node::releaseLater(std::move(outgoing_));
    transition_ = {};
    transitionTime_ = 0;
}

void Director::step(double dt) {
    if (!animating_) {
        changed_ = false;
        return;
    }
    dt = std::min(dt, kMaxStep);
    ++frame_;
    time_ += dt;

    std::vector<Node*> nodes;
    // Taken before anything runs, so a node added during this frame is first stepped in the next
    // one.
    collectActive(nodes);
    for (Node* n : nodes) n->stepActions(dt, frame_);
    // Timers start only after the actions of all nodes have run, and simulation follows both.
    for (Node* n : nodes) n->stepTimers(dt, frame_);
    for (Node* n : nodes)
        if (n->simulates() && n->running()) n->simulate(dt);

    // Noted before finishTransition can clear outgoing_, so the closing frame still counts as
    // changed.
    bool transitionRan = outgoing_ != nullptr;
    if (outgoing_) {
        transitionTime_ += dt;
        // The small tolerance keeps rounding in the summed steps from costing an extra frame at
        // the end.
        if (transitionTime_ + 1e-6 >= transition_.seconds) finishTransition();
    }

    if (hasPending_) {
        hasPending_ = false;
        // Only one scene can be outgoing, so a transition still under way is cut short.
        if (outgoing_) finishTransition();
        std::unique_ptr<Scene> next = std::move(pending_);
        if (pendingTransition_.kind == TransitionKind::None || pendingTransition_.seconds <= 0) {
            Node::releaseLater(std::move(running_));
        } else {
            // With no scene running before, outgoing_ stays null and the new scene shows at once.
            outgoing_ = std::move(running_);
            transition_ = pendingTransition_;
            transitionTime_ = 0;
        }
        running_ = std::move(next);
        running_->setRunning(true);
        // A touch in progress belonged to the old scene.
        claimers_.clear();
        transitionRan = true;
    }

    // Comes after the last use of the raw pointers in nodes.
    Node::releaseRemoved();
    long count = Node::changeCount();
    changed_ = transitionRan || count != g_lastChangeCount;
    g_lastChangeCount = count;
}

void Director::stepThrough(double seconds) {
    // Runs at least once, so 0 seconds still steps one frame. 0.6 s passes as 0.25, 0.25 and 0.1;
    // the 1e-9 limit ignores a rounding remainder.
    do {
        double d = std::min(seconds, kMaxStep);
        step(d);
        seconds -= d;
    } while (seconds > 1e-9);
}

std::optional<double> Director::nextWakeIn() const {
    if (!animating_) return std::nullopt;
    // A change made since the last step has not been reported by frameChanged yet, so a frame is
    // due now.
    if (outgoing_ || hasPending_ || Node::changeCount() != g_lastChangeCount) return 0.0;
    std::vector<Node*> nodes;
    collectActive(nodes);
    std::optional<double> soonest;
    for (Node* n : nodes) {
        if (n->hasLiveness()) return 0.0;
        if (n->simulates() && n->running()) return 0.0;
        if (auto due = n->nextTimerDue(); due && (!soonest || *due < *soonest)) soonest = due;
    }
    return soonest;
}

ViewFit Director::screenFit() const {
    const Size s = screenSize();
    return fitView(window_, s.width, s.height, safe_);
}

Vec2 Director::viewPointOf(Vec2 p) const {
    // Screen points count y from the bottom, the fit from the top: on a screen 800 high, y 100
    // goes in as 700.
    return screenFit().toView(p.x, screenSize().height - p.y);
}

Vec2 Director::screenPointOf(Vec2 p) const {
    const Vec2 w = screenFit().toWindow(p);
    return {w.x, screenSize().height - w.y};
}

Rect Director::screenRectOf(Rect r) const {
    const ViewFit f = screenFit();
    const float h = screenSize().height;
    const Vec2 a = f.toWindow({r.x, r.y}), b = f.toWindow({r.x + r.width, r.y + r.height});
    // In window coordinates y grows downward, so a, the lower left corner, has the larger y and
    // a.y - b.y is the height.
    return {a.x, h - a.y, b.x - a.x, a.y - b.y};
}

void Director::touch(TouchPhase phase, Vec2 p) {
    // In the background nothing begins or moves, but a lifted finger still
    // ends its touch, so that its claimer lets go and the next touch counts.
    if (!animating_ && phase != TouchPhase::Ended) return;
    Touch t{p, touchStart_};
    if (phase == TouchPhase::Began) {
        if (touchDown_) return;  // a second finger
        // Returning before touchDown_ is set drops this finger's later moves and its lift too,
        // even if the scene has settled by then.
        if (!running_ || outgoing_ || hasPending_) return;
        touchDown_ = true;
        touchStart_ = p;
        t.start = p;
        claimers_.clear();
        for (auto& [node, life] : listenersTopmostFirst(running_.get())) {
            if (life.expired() || !node->running()) continue;
            const TouchHandlers* h = node->touchHandlers();
            if (!h || !h->began) continue;
            bool swallow = h->swallow;
            auto began = h->began;  // the handler may replace itself
            if (began(t)) {
                // A listener that doesn't swallow lets those below it claim as well, so one touch
                // can have several claimers.
                claimers_.push_back({node, life});
                if (swallow) break;
            }
        }
        return;
    }
    if (!touchDown_) return;
    if (phase == TouchPhase::Ended) touchDown_ = false;
    // During a transition the claimers hear nothing, not even the lift; they are just forgotten.
    if (outgoing_) {
        if (phase == TouchPhase::Ended) claimers_.clear();
        return;
    }
    // Works on a copy, because a handler may call replaceSceneNow, which clears claimers_ during
    // the loop.
    auto claimers = claimers_;
    if (phase == TouchPhase::Ended) claimers_.clear();
    for (auto& [node, life] : claimers) {
        if (life.expired() || !node->running()) continue;
        const TouchHandlers* h = node->touchHandlers();
        if (!h) continue;
        auto fn = phase == TouchPhase::Moved ? h->moved : h->ended;
        if (fn) fn(t);
    }
}

bool Director::key(KeyRequest request) {
    if (!animating_ || !running_ || outgoing_ || hasPending_) return false;
    for (auto& [node, life] : listenersTopmostFirst(running_.get())) {
        if (life.expired() || !node->running()) continue;
        const TouchHandlers* h = node->touchHandlers();
        if (!h || !h->key) continue;
        auto key = h->key;  // the handler may remove its node
        if (key(request)) return true;
    }
    return false;
}

void Director::draw(Renderer& renderer) {
    Affine identity;
    if (outgoing_ && running_) {
        // Both scenes are passed as callbacks, so the renderer chooses when to draw each within
        // its effect.
        renderer.drawTransition(
            transition_.kind == TransitionKind::FadeDownTiles, transitionProgress(),
            [&] { outgoing_->visit(renderer, identity); }, [&] { running_->visit(renderer, identity); });
    } else if (running_) {
        running_->visit(renderer, identity);
    }
}

}  // namespace engine
