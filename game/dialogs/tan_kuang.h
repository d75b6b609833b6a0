// The dialog screen: the level intro, the win panel and the lose panel,
// shown over the level map or the board on a cover sprite.
#pragma once

#include <memory>

#include "engine/button.h"
#include "engine/node.h"
#include "engine/sprite.h"

class TanKuang : public engine::Layer {
public:
    static std::unique_ptr<TanKuang> create();
    static std::unique_ptr<engine::Scene> scene();
    bool init();
    const char* className() const override { return "TanKuang"; }

    void FuncIn();
    void FuncWin();
    void FuncLose();

    // Button handlers; overGame is also the pause panel's end button.
    static void overGame(engine::Button* sender);
    static void openGame(engine::Button* sender);
    static void agenGame(engine::Button* sender);
    static void gotoGame(engine::Button* sender);

    engine::Sprite* dimBackground = nullptr;
    engine::Menu* dialogMenu = nullptr;
};

// Puts the dialog screen over a screen: the cover sprite at z, on parent.
// fitToWindow stretches the cover (the level map); the board's background is
// already stretched.
void showDialogOn(engine::Node* parent, int z, bool fitToWindow);
