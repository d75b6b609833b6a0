/*
 * Keeps the node tree and what hangs on each node: its placement, its actions and its timers. A
 * child enters through attach and leaves through detach; removal then passes it to releaseLater,
 * which ends its activity and parks it until releaseRemoved destroys it. Changes to the picture
 * raise one counter shared by all nodes. stepActions and stepTimers walk a copy of their list and
 * skip entries made in the current frame, so callbacks can add or remove entries during the walk.
 */
#include "engine/node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions.h"
#include "engine/director.h"

namespace engine {

namespace {
long g_changes = 0;
// One count for all nodes: a later attach or setZ gets the larger number, which settles the order
// among siblings of equal z.
long g_arrivals = 0;
long g_strayTimers = 0;
std::vector<std::unique_ptr<Node>>& removedNodes() {
    static std::vector<std::unique_ptr<Node>> nodes;
    return nodes;
}
// Slack for rounding in summed frame times: an interval of 0.1 s is due at 0.0999995 s elapsed.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// The list and the copy walked by stepTimers share each timer, so cancelled is how a removal
// reaches a walk already under way.
struct Node::Timer {
    std::string name;
    std::function<void(float)> callback;
    double interval = 0;
    double elapsed = 0;
    long createdFrame = 0;
    bool cancelled = false;
};

struct Node::RunningAction {
    ActionPtr action;
    long createdFrame = 0;
    bool stopped = false;
};

// The char's value has no meaning; Handle watches the token's lifetime through a weak pointer.
Node::Node() : life_(std::make_shared<char>(0)) {}
Node::~Node() = default;

void Node::markChanged() {
    ++g_changes;
}
long Node::changeCount() {
    return g_changes;
}
long Node::strayTimerCount() {
    return g_strayTimers;
}

void Node::releaseRemoved() {
    // Destroying a node can release more nodes (none of ours do, but be safe).
    while (!removedNodes().empty()) {
        // The batch is moved out first, so nodes removed during destruction land in an emptied
        // list and the next round takes them.
        auto batch = std::move(removedNodes());
        removedNodes().clear();
        batch.clear();
    }
}

void Node::releaseLater(std::unique_ptr<Node> node) {
    if (!node) return;
    // Timers and actions end before onExit runs. The node itself stays alive in the list, so a
    // callback of its own that removed it can still return.
    node->cleanup();
    node->setRunning(false);
    removedNodes().push_back(std::move(node));
}

// ---- tree ----

void Node::attach(std::unique_ptr<Node> child, int z, int tag) {
    if (!child) return;
    Node* raw = child.get();
    raw->parent_ = this;
    raw->z_ = z;
    raw->tag_ = tag;
    raw->arrival_ = ++g_arrivals;
    owned_.push_back(std::move(child));
    orderDirty_ = true;
    markChanged();
    // Comes last, so the child's onEnter already sees its parent, z and tag. Under a parent that
    // is not running, the child waits until setRunning reaches it.
    if (running_) raw->setRunning(true);
}

// Hands ownership to the caller, or null when the node is not a direct child. Actions, timers and
// the running flag are left alone; releaseLater deals with them.
std::unique_ptr<Node> Node::detach(Node* child) {
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](auto& p) { return p.get() == child; });
    if (it == owned_.end()) return nullptr;
    std::unique_ptr<Node> node = std::move(*it);
    owned_.erase(it);
    orderDirty_ = true;
    node->parent_ = nullptr;
    markChanged();
    return node;
}

// The sorted list is a cache rebuilt on demand, so a returned reference shows new contents after
// the tree changes and children() is called again. Siblings with z 0, -1, 0 and arrivals 5, 7, 6
// come out as arrivals 7, 5, 6.
const std::vector<Node*>& Node::children() const {
    if (orderDirty_ || ordered_.size() != owned_.size()) {
        ordered_.clear();
        for (auto& c : owned_) ordered_.push_back(c.get());
        std::stable_sort(ordered_.begin(), ordered_.end(), [](Node* a, Node* b) {
            if (a->z_ != b->z_) return a->z_ < b->z_;
            return a->arrival_ < b->arrival_;
        });
        orderDirty_ = false;
    }
    return ordered_;
}

Node* Node::getChildByTag(int tag) const {
    // Searches direct children only, in the order they were attached; the first match wins. Asking
    // for kNoTag finds the first untagged child.
    for (auto& c : owned_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Scene* Node::scene() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    // Null when the topmost node is not a Scene, as in a subtree that has been detached.
    return dynamic_cast<Scene*>(n);
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAll();
    for (auto& c : owned_) c->cleanup();
}

// onEnter runs parent first, onExit children first. The flag is set before onEnter, so a child
// added there is started by attach, and the early return keeps the loop below from entering it
// twice.
void Node::setRunning(bool running) {
    if (running_ == running) return;
    running_ = running;
    if (running) onEnter();
    for (auto& c : owned_) c->setRunning(running);
    if (!running) onExit();
}

// A node that is not a direct child comes back from detach as null, which releaseLater ignores.
void Node::removeChild(Node* child) {
    std::unique_ptr<Node> node = detach(child);
    releaseLater(std::move(node));
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

void Node::removeChildByTag(int tag) {
    if (Node* c = getChildByTag(tag)) removeChild(c);
}

// Tests owned_ afresh on every round, so an onExit that removes further siblings does not upset
// the loop.
void Node::removeAllChildren() {
    while (!owned_.empty()) removeChild(owned_.back().get());
}

// ---- placement and look ----

void Node::setPosition(Vec2 p) {
    // An unchanged value leaves the change counter still, so setting the same position every frame
    // does not count as a new picture.
    if (p.x == position_.x && p.y == position_.y) return;
    position_ = p;
    markChanged();
}
void Node::setAnchor(Vec2 a) {
    anchor_ = a;
    markChanged();
}
void Node::setScale(float sx, float sy) {
    if (sx == scaleX_ && sy == scaleY_) return;
    scaleX_ = sx;
    scaleY_ = sy;
    markChanged();
}
void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    markChanged();
}
void Node::setContentSize(Size s) {
    size_ = s;
    markChanged();
}
void Node::setZ(int z) {
    z_ = z;
    // A fresh arrival number lifts the node above siblings of equal z, even when z itself stays
    // the same.
    arrival_ = ++g_arrivals;
    if (parent_) parent_->orderDirty_ = true;
    markChanged();
}
void Node::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    markChanged();
}
void Node::setColor(Color3 c) {
    if (c == color_) return;
    color_ = c;
    markChanged();
}
void Node::setOpacity(int opacity) {
    // Clamping comes before the comparison, so 300 on a node already at 255 counts as no change.
    opacity = std::clamp(opacity, 0, 255);
    if (opacity == opacity_) return;
    opacity_ = opacity;
    markChanged();
}

void Node::setCoversWindow(bool covers) {
    if (covers == coversWindow_) return;
    coversWindow_ = covers;
    markChanged();
}

// ---- transforms ----

Affine Node::nodeToParent() const {
    // Negated because positive angles turn counterclockwise with y upwards: a rotation of 90 takes
    // (1, 0) to (0, -1).
    float rad = -rotation_ * 3.14159265358979f / 180.0f;  // clockwise degrees
    float cs = std::cos(rad), sn = std::sin(rad);
    float ax = anchor_.x * size_.width, ay = anchor_.y * size_.height;
    Affine m;
    m.a = cs * scaleX_;
    m.b = sn * scaleX_;
    m.c = -sn * scaleY_;
    m.d = cs * scaleY_;
    // Shifts the node so that its anchor lands on position_. With size 100 x 50, anchor (0.5,
    // 0.5), scale 2 and position (200, 100), the shift is (100, 50), and the centre (50, 25) maps
    // to (200, 100).
    m.tx = position_.x - (m.a * ax + m.c * ay);
    m.ty = position_.y - (m.b * ax + m.d * ay);
    return m;
}

Affine Node::nodeToWorld() const {
    Affine m = nodeToParent();
    // Each ancestor multiplies from the left, so the node's own transform is applied first and the
    // root's last.
    for (Node* p = parent_; p; p = p->parent_) m = p->nodeToParent() * m;
    return m;
}

Vec2 Node::toNodeSpace(Vec2 worldPoint) const {
    return nodeToWorld().inverse().apply(worldPoint);
}

Rect Node::worldBounds() const {
    Affine m = nodeToWorld();
    // All four corners are needed because rotation can make any of them the extreme one: 100 x 50
    // turned by 90 degrees gives a box 50 wide and 100 high.
    Vec2 pts[4] = {m.apply({0, 0}), m.apply({size_.width, 0}), m.apply({0, size_.height}),
                   m.apply({size_.width, size_.height})};
    float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (auto& p : pts) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// ---- actions ----

void Node::runAction(std::unique_ptr<Action> action) {
    if (!action) return;
    // The action starts at once, but createdFrame holds back its first step until a later frame.
    action->start(this);
    auto ra = std::make_shared<RunningAction>();
    ra->action = std::move(action);
    ra->createdFrame = Director::get().frame();
    actions_.push_back(std::move(ra));
    markChanged();
}

void Node::stopAllActions() {
    // The flag stops a stepActions walk that still holds these entries in its copy.
    for (auto& a : actions_) a->stopped = true;
    actions_.clear();
}

int Node::runningActions() const {
    return static_cast<int>(actions_.size());
}

bool Node::hasLiveness() const {
    return !actions_.empty();
}

void Node::stepActions(double dt, long frame) {
    if (actions_.empty()) return;
    auto current = actions_;  // callbacks may add or stop actions
    for (auto& ra : current) {
        if (ra->stopped || ra->createdFrame >= frame) continue;
        double left = ra->action->step(dt);
        // A negative result means the action goes on; zero or more ends it. If the step itself
        // stopped the action, it has already left the list.
        if (left >= 0 && !ra->stopped) {
            ra->stopped = true;
            actions_.erase(std::remove(actions_.begin(), actions_.end(), ra), actions_.end());
        }
    }
}

// ---- timers ----

void Node::schedule(const std::string& name, std::function<void(float)> callback, float interval) {
    for (auto& t : timers_) {
        if (t->name == name) {
            // The callback passed in is dropped and the elapsed time kept: going from 5 s to 2 s
            // with 3 s elapsed makes the timer due at the next step.
            t->interval = interval;
            return;
        }
    }
    auto t = std::make_shared<Timer>();
    t->name = name;
    t->callback = std::move(callback);
    t->interval = interval;
    t->createdFrame = Director::get().frame();
    timers_.push_back(std::move(t));
}

void Node::unschedule(const std::string& name) {
    for (auto& t : timers_)
        if (t->name == name) t->cancelled = true;
    std::erase_if(timers_, [&](auto& t) { return t->name == name; });
}

bool Node::isScheduled(const std::string& name) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](auto& t) { return t->name == name; });
}

void Node::unscheduleAll() {
    for (auto& t : timers_) t->cancelled = true;
    timers_.clear();
}

// Empty without timers; 0 when one runs every frame or is overdue. An interval of 2 s with 0.5 s
// elapsed gives 1.5.
std::optional<double> Node::nextTimerDue() const {
    std::optional<double> soonest;
    for (auto& t : timers_) {
        double due = t->interval <= 0 ? 0.0 : std::max(0.0, t->interval - t->elapsed);
        if (!soonest || due < *soonest) soonest = due;
    }
    return soonest;
}

void Node::stepTimers(double dt, long frame) {
    if (timers_.empty()) return;
    auto current = timers_;
    for (auto& t : current) {
        if (t->cancelled || t->createdFrame >= frame) continue;
        // Time does not add up here, so a node that is not running owes no calls later.
        if (!running_) {
            ++g_strayTimers;
            continue;
        }
        if (t->interval <= 0) {
            t->callback(static_cast<float>(dt));
            continue;
        }
        t->elapsed += dt;
        // One call per whole interval elapsed; the remainder carries over.
        // (A callback may reschedule itself to every frame: stop there.)
        while (!t->cancelled && t->interval > 0 && t->elapsed + kTimeEpsilon >= t->interval) {
            // Subtracted before the call, so the callback sees the remainder. From zero, a step of
            // 1.2 s at interval 0.5 makes two calls and leaves 0.2. A callback that removes the
            // node cancels the timer, which ends the loop.
            t->elapsed -= t->interval;
            t->callback(static_cast<float>(t->interval));
        }
    }
}

// ---- touch and drawing ----

void Node::setTouchHandlers(TouchHandlers handlers) {
    touch_ = std::make_unique<TouchHandlers>(std::move(handlers));
}

void Node::visit(Renderer& renderer, const Affine& parentToWorld) {
    // Hides the whole subtree, since the children are reached only from here.
    if (!visible_) return;
    Affine m = parentToWorld * nodeToParent();
    const auto& kids = children();
    size_t i = 0;
    // Children with negative z are drawn beneath the node's own picture, the rest over it; this
    // relies on children() being sorted by z.
    for (; i < kids.size() && kids[i]->z_ < 0; ++i) kids[i]->visit(renderer, m);
    draw(renderer, m);
    for (; i < kids.size(); ++i) kids[i]->visit(renderer, m);
}

// ---- layers and scenes ----

Layer::Layer() {
    setContentSize(Director::get().windowSize());
}
Scene::Scene() {
    setContentSize(Director::get().windowSize());
}

}  // namespace engine
