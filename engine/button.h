// Image buttons and the menus that hold them. A touch that begins on an
// enabled, visible button of an enabled, visible menu belongs to the menu:
// the button shows its pressed image while the finger is on it and fires
// when the finger is lifted on it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/sprite.h"

namespace engine {

class Button : public Node {
public:
    using Callback = std::function<void(Button*)>;
    static std::unique_ptr<Button> create(const std::string& normal, const std::string& pressed, Callback cb);

    void setEnabled(bool e);
    bool enabled() const { return enabled_; }
    void setPressed(bool p);
    bool pressed() const { return pressed_; }
    const std::string& image() const { return normal_.texture->path; }
    const std::string& pressedImage() const { return pressedFrame_.texture->path; }
    // Runs the callback as a lifted finger would.
    void activate();
    // The key requests the button answers, as a press would, when its menu
    // is the topmost listener a touch could reach: the back key (a close or
    // continue button), and a pause request too (a level's pause button).
    void answerBackKey() { answersBack_ = true; }
    void answerBackKeyAndPause() { answersBack_ = answersPause_ = true; }
    bool answers(KeyRequest request) const { return request == KeyRequest::Back ? answersBack_ : answersPause_; }

    void draw(Renderer& renderer, const Affine& toWorld) override;
    const char* typeName() const override { return "button"; }

private:
    SpriteFrame normal_, pressedFrame_;
    Callback callback_;
    bool enabled_ = true;
    bool pressed_ = false;
    bool answersBack_ = false, answersPause_ = false;
};

class Menu : public Node {
public:
    Menu();
    static std::unique_ptr<Menu> create() { return std::make_unique<Menu>(); }

    void setEnabled(bool e);
    bool enabled() const { return enabled_; }
    // The topmost enabled, visible button under a window point.
    Button* buttonAt(Vec2 windowPoint) const;
    // The topmost enabled, visible button that answers a key request.
    Button* buttonFor(KeyRequest request) const;

    const char* typeName() const override { return "menu"; }

private:
    bool onBegan(const Touch& t);
    void onMoved(const Touch& t);
    void onEnded(const Touch& t);
    bool onKey(KeyRequest request);
    bool shownOnScreen() const;

    bool enabled_ = true;
    Handle<Button> tracked_;
};

}  // namespace engine
