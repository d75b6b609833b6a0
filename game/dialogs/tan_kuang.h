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

    // The three modes (OnlyOne's dialog mode 0, 1, 2): the level intro, the
    // win panel, the lose panel.
    void FuncIn();
    void FuncWin();
    void FuncLose();

    // Button handlers; overGame is also the pause panel's end button.
    // overGame: to the map (at once from the intro's close button).
    static void overGame(engine::Button* sender);
    // openGame: the intro's start, to the board with the tile fade.
    static void openGame(engine::Button* sender);
    // agenGame: the same level again.
    static void agenGame(engine::Button* sender);
    // gotoGame: the win panel's next: to the map, which opens the next intro.
    static void gotoGame(engine::Button* sender);

    static constexpr int kDimOpacity = 130;
    // The intro's bonus slots (tags from tags::kFirstBonusSlot, left to right).
    static constexpr int kSlots = 4;
    // Every panel drops from above the window to its centre.
    static constexpr float kDropSeconds = 0.125f;

    engine::Sprite* dimBackground = nullptr;
    engine::Menu* dialogMenu = nullptr;

private:
    // The panel of the mode, above the window, on the dim background.
    engine::Sprite* addPanel(const char* image);
    // The panel's button menu, kept in dialogMenu.
    void addMenu(engine::Sprite* panel);
    engine::Button* addButton(const char* normal, const char* pressed, void (*handler)(engine::Button*),
                              engine::Vec2 at);
    void dropIn(engine::Sprite* panel);
};

// Puts the dialog screen over a screen: the cover sprite at z, on parent.
// fitToWindow stretches the cover (the level map); the board's background is
// already stretched.
void showDialogOn(engine::Node* parent, int z, bool fitToWindow);
