// The node tree. A parent owns its children; fields elsewhere hold plain
// pointers to nodes they must reach again, or a Handle where the node can
// remove itself. A removed node is not destroyed at once: it is kept until
// the end of the frame, so a node may remove itself (or its whole scene may
// be replaced) from inside its own callback.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Action;
class Renderer;
class Scene;

// The callbacks of a single-touch listener. Points are window points,
// origin at the lower left.
struct Touch {
    Vec2 location;
    Vec2 start;
};

// What a key asks of the screen shown: go back (Escape: close what is open,
// or pause a level), or pause only (the window lost the keyboard focus).
enum class KeyRequest { Back, Pause };

struct TouchHandlers {
    std::function<bool(const Touch&)> began;  // true claims the touch
    std::function<void(const Touch&)> moved;
    std::function<void(const Touch&)> ended;
    bool swallow = true;  // a claimed touch goes to no listener beneath
    // A key request, offered to the listeners in the order a touch is;
    // true takes it, and it goes to no listener beneath.
    std::function<bool(KeyRequest)> key;
};

class Node {
public:
    static constexpr int kNoTag = -1;

    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::unique_ptr<Node> create() { return std::make_unique<Node>(); }

    // ---- tree ----
    // Adds a child and returns it. z and tag keep the child's own values when omitted.
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z, int tag) {
        T* raw = child.get();
        attach(std::move(child), z, tag);
        return raw;
    }
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z) {
        T* raw = child.get();
        attach(std::move(child), z, raw ? raw->tag() : kNoTag);
        return raw;
    }
    template <class T>
    T* addChild(std::unique_ptr<T> child) {
        T* raw = child.get();
        attach(std::move(child), raw ? raw->z() : 0, raw ? raw->tag() : kNoTag);
        return raw;
    }

    Node* getChildByTag(int tag) const;
    // Children in draw order, bottom first.
    const std::vector<Node*>& children() const;
    Node* parent() const { return parent_; }
    // The scene at the root of this node's tree, if any.
    Scene* scene();

    // Removal always cleans up: the node's and its descendants' actions and timers end.
    void removeFromParent();
    void removeChild(Node* child);
    void removeChildByTag(int tag);
    void removeAllChildren();

    // ---- placement ----
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition({x, y}); }
    Vec2 position() const { return position_; }
    void setAnchor(Vec2 a);
    void setAnchor(float x, float y) { setAnchor({x, y}); }
    Vec2 anchor() const { return anchor_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float degrees);
    float rotation() const { return rotation_; }
    void setContentSize(Size s);
    Size contentSize() const { return size_; }
    void setZ(int z);
    int z() const { return z_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }

    // ---- look ----
    void setVisible(bool v);
    bool visible() const { return visible_; }
    // Tint and opacity belong to the node itself, not to its children.
    void setColor(Color3 c);
    Color3 color() const { return color_; }
    void setOpacity(int opacity);  // 0 to 255
    int opacity() const { return opacity_; }
    // A full-window picture (a screen's background, a veil over the screen)
    // covers the whole window: where the window's shape differs from the
    // view's, it reaches into the spare space around the view, where
    // everything else is cut off. Sprites and colour layers only; their
    // children are placed as ever.
    void setCoversWindow(bool covers);
    bool coversWindow() const { return coversWindow_; }

    // ---- transforms ----
    Affine nodeToParent() const;
    Affine nodeToWorld() const;
    Vec2 toNodeSpace(Vec2 worldPoint) const;
    // Axis-aligned box of the content rectangle, in window points.
    Rect worldBounds() const;

    // ---- actions ----
    void runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    int runningActions() const;

    // ---- timers ----
    // A named callback on this node, every `interval` seconds (0: every frame).
    // Scheduling a name that is already scheduled only changes its interval.
    void schedule(const std::string& name, std::function<void(float)> callback, float interval);
    void unschedule(const std::string& name);
    bool isScheduled(const std::string& name) const;
    void unscheduleAll();

    // ---- touch ----
    void setTouchHandlers(TouchHandlers handlers);
    const TouchHandlers* touchHandlers() const { return touch_.get(); }

    // ---- life cycle ----
    virtual void onEnter() {}
    virtual void onExit() {}
    bool running() const { return running_; }

    // ---- drawing and description ----
    virtual void draw(Renderer&, const Affine&) {}
    void visit(Renderer& renderer, const Affine& parentToWorld);
    // "sprite", "button", ...; the game's own classes also name their class.
    virtual const char* typeName() const { return "node"; }
    virtual const char* className() const { return nullptr; }

    // A token that dies with the node, for Handle.
    const std::shared_ptr<char>& lifeToken() const { return life_; }

    // Timer calls refused because their node had left the running tree
    // (should stay 0: removal ends a node's timers).
    static long strayTimerCount();

protected:
    // Anything that changes how a frame looks calls this.
    static void markChanged();
    // A node that changes by itself every frame (a particle emitter) says so
    // and advances in simulate; the director calls it on every running node
    // that simulates, after actions and timers.
    virtual bool simulates() const { return false; }
    virtual void simulate(double) {}

private:
    // ---- the director's side of the node: the frame loop and removal ----
    friend class Director;
    // Once per frame on every active node.
    void stepActions(double dt, long frame);
    void stepTimers(double dt, long frame);
    // Something of the node animates by itself (a running action).
    bool hasLiveness() const;
    // Seconds until the soonest timer of this node fires.
    std::optional<double> nextTimerDue() const;
    // Destroys nodes removed since the last call. The director calls it at a
    // safe point of the frame, when no callback of theirs is running.
    static void releaseRemoved();
    // Hands a node that is out of the tree to the end-of-frame release.
    static void releaseLater(std::unique_ptr<Node> node);
    // Counts every change that affects a drawn frame.
    static long changeCount();

    void attach(std::unique_ptr<Node> child, int z, int tag);
    std::unique_ptr<Node> detach(Node* child);
    void cleanup();
    void setRunning(bool running);

    struct Timer;
    struct RunningAction;

    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> owned_;
    mutable std::vector<Node*> ordered_;
    mutable bool orderDirty_ = false;
    long arrival_ = 0;

    Vec2 position_;
    Vec2 anchor_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    Size size_;
    int z_ = 0;
    int tag_ = kNoTag;
    bool visible_ = true;
    Color3 color_;
    int opacity_ = 255;
    bool coversWindow_ = false;
    bool running_ = false;

    std::vector<std::shared_ptr<RunningAction>> actions_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::unique_ptr<TouchHandlers> touch_;
    std::shared_ptr<char> life_;
};

// A weak reference to a node that may remove itself: get() is null once the
// node has been destroyed, attached() is false as soon as it has been removed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(T* node) : node_(node), life_(node ? std::weak_ptr<char>(node->lifeToken()) : std::weak_ptr<char>()) {}
    T* get() const { return life_.expired() ? nullptr : node_; }
    bool attached() const {
        T* n = get();
        return n && n->parent();
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }

private:
    T* node_ = nullptr;
    std::weak_ptr<char> life_;
};

// A layer fills the window; screens and overlays derive from it.
class Layer : public Node {
public:
    Layer();
    static std::unique_ptr<Layer> create() { return std::make_unique<Layer>(); }
    const char* typeName() const override { return "layer"; }
};

class Scene : public Node {
public:
    Scene();
    static std::unique_ptr<Scene> create() { return std::make_unique<Scene>(); }
    const char* typeName() const override { return "scene"; }
};

// Every screen and overlay is made by a factory that runs its set-up; a
// failed set-up yields null.
template <class T>
std::unique_ptr<T> makeNode() {
    auto node = std::make_unique<T>();
    if (!node->init()) return nullptr;
    return node;
}

// Wraps a screen in a new scene of its own.
template <class T>
std::unique_ptr<Scene> makeScene() {
    auto scene = Scene::create();
    if (auto layer = T::create()) scene->addChild(std::move(layer));
    return scene;
}

}  // namespace engine
