// The item tutorial: its pages over level 1, shown until worked through:
// the guide's page, then the items two a page (items::kItems).
#pragma once

#include <memory>
#include <vector>

#include "engine/button.h"
#include "engine/node.h"
#include "game/ui/board_host.h"

class DaoJuYinDao : public engine::Layer {
public:
    // Over the game screen, which it tells through `board` when it gives its
    // gift and when it closes.
    static std::unique_ptr<DaoJuYinDao> create(BoardHost* board = nullptr);
    bool init();
    const char* className() const override { return "DaoJuYinDao"; }
    // A tap on a page (tag: its number from 1): on to the next one. Leaving
    // the page before the last stores the tutorial as done and gives one of
    // each item; the last closes the tutorial and starts the board's clock.
    void ActivityReleaseShopLayer(engine::Button* sender);

    std::vector<engine::Button*> tutorialPages;  // dao ju yin dao = item guide

private:
    BoardHost* board_ = nullptr;
};
