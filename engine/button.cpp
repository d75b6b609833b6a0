/*
 * Draws image buttons and turns a touch or key request into a callback. A menu registers its
 * handlers in its constructor; began picks the button under the finger and keeps it in tracked_,
 * and moved and ended then work on that button alone. A key request skips the pressed state and
 * goes straight to activate. The callback runs last on both paths, after tracked_ has been
 * cleared.
 */
#include "engine/button.h"

#include "engine/director.h"
#include "engine/render.h"

namespace engine {

std::unique_ptr<Button> Button::create(const std::string& normal, const std::string& pressed, Callback cb) {
    auto b = std::make_unique<Button>();
    b->normal_ = SpriteFrame::whole(normal);
    b->pressedFrame_ = SpriteFrame::whole(pressed);
    b->callback_ = std::move(cb);
    b->setAnchor(0.5f, 0.5f);
    // The normal image sets the touch box, so a pressed image of another size doesn't change where
    // the button can be hit.
    b->setContentSize({b->normal_.rect.width, b->normal_.rect.height});
    return b;
}

void Button::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    // Letting go here keeps a press under way from firing, because onEnded requires pressed().
    if (!e) setPressed(false);
    markChanged();
}

void Button::setPressed(bool p) {
    if (p == pressed_) return;
    pressed_ = p;
    markChanged();
}

void Button::activate() {
    if (callback_) {
        // The callback may remove this button; keep a copy of the function alive.
        auto cb = callback_;
        cb(this);
    }
}

void Button::draw(Renderer& renderer, const Affine& toWorld) {
    const SpriteFrame& f = pressed_ ? pressedFrame_ : normal_;
    // The pressed image is drawn over the button's own box, centred on it.
    Affine m = toWorld;
    if (pressed_ && (f.rect.width != contentSize().width || f.rect.height != contentSize().height)) {
        Affine shift;
        // A 100 wide button with a 110 wide pressed image gives -5, so 5 points stick out on each
        // side.
        shift.tx = (contentSize().width - f.rect.width) / 2;
        shift.ty = (contentSize().height - f.rect.height) / 2;
        m = toWorld * shift;
    }
    renderer.drawImage(*f.texture, f.rect, {f.rect.width, f.rect.height}, m, {color(), static_cast<uint8_t>(opacity())},
                       Blend::Normal);
}

Menu::Menu() {
    setContentSize(Director::get().windowSize());
    TouchHandlers h;
    h.began = [this](const Touch& t) { return onBegan(t); };
    h.moved = [this](const Touch& t) { onMoved(t); };
    h.ended = [this](const Touch& t) { onEnded(t); };
    h.key = [this](KeyRequest r) { return onKey(r); };
    // Once began returns true, the director offers the touch to no listener below this menu.
    h.swallow = true;
    setTouchHandlers(std::move(h));
}

void Menu::setEnabled(bool e) {
    enabled_ = e;
    if (!e) {
        if (Button* b = tracked_.get()) b->setPressed(false);
        // Forgetting the button means the rest of this touch does nothing, even if the menu is
        // enabled again before the finger lifts.
        tracked_ = {};
    }
}

bool Menu::shownOnScreen() const {
    // A node's flag covers only itself, so one hidden ancestor is enough to refuse input.
    for (const Node* n = this; n; n = n->parent())
        if (!n->visible()) return false;
    return true;
}

Button* Menu::buttonAt(Vec2 windowPoint) const {
    const auto& kids = children();
    // Children are drawn in list order, so the search from the back meets the topmost first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* b = dynamic_cast<Button*>(*it);
        if (!b || !b->enabled() || !b->visible()) continue;
        Affine m = b->nodeToWorld();
        if (m.a * m.d - m.b * m.c == 0) continue;  // scaled to nothing: cannot be touched
        Vec2 local = m.inverse().apply(windowPoint);
        Size s = b->contentSize();
        // The far edges are excluded: a 100 wide button takes x from 0 to just under 100.
        if (local.x >= 0 && local.y >= 0 && local.x < s.width && local.y < s.height) return b;
    }
    return nullptr;
}

Button* Menu::buttonFor(KeyRequest request) const {
    const auto& kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* b = dynamic_cast<Button*>(*it);
        if (b && b->enabled() && b->visible() && b->answers(request)) return b;
    }
    return nullptr;
}

bool Menu::onKey(KeyRequest request) {
    if (!enabled_ || !shownOnScreen()) return false;
    Button* b = buttonFor(request);
    if (!b) return false;
    // A press under way on another button of the menu is let go first.
    if (Button* held = tracked_.get()) held->setPressed(false);
    tracked_ = {};
    b->activate();
    return true;
}

bool Menu::onBegan(const Touch& t) {
    if (!enabled_ || !shownOnScreen()) return false;
    Button* b = buttonAt(t.location);
    if (!b) return false;
    tracked_ = Handle<Button>(b);
    b->setPressed(true);
    return true;
}

void Menu::onMoved(const Touch& t) {
    Button* b = tracked_.get();
    if (!b) return;
    // Sliding off shows the normal image and sliding back presses again; a button lying over this
    // one counts as off.
    b->setPressed(enabled_ && buttonAt(t.location) == b);
}

void Menu::onEnded(const Touch& t) {
    Button* b = tracked_.get();
    tracked_ = {};
    if (!b) return;
    // Decided before setPressed(false), which would clear the state it reads.
    bool fire = b->pressed() && enabled_ && b->enabled() && buttonAt(t.location) == b;
    b->setPressed(false);
    if (fire) b->activate();
}

}  // namespace engine
