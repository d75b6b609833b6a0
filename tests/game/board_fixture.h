// A level on the real game screen for the board and item tests, with
// helpers that touch cells the way a finger does and lay out known candies.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "game/board/games.h"
#include "game/rules/board_layout.h"
#include "game/rules/board_model.h"
#include "game/state/stored_keys.h"
#include "game_harness.h"
#include "games_access.h"

// The centre of cell (c, r) in design points (= window points at 480 x 800).
inline engine::Vec2 centre(int c, int r) {
    board::Point p = board::cellCentre(c, r);
    return {p.x, p.y};
}

inline int bubbles(engine::Node* candy) {
    int n = 0;
    if (candy)
        for (auto* child : candy->children()) n += imageOf(child) == "images/paopao.png";
    return n;
}

inline int countCandies(Games* g) {
    int n = 0;
    for (auto* child : g->hud().background->children()) n += child->tag() >= 0 && child->tag() < 49;
    return n;
}

struct BoardGame {
    // By default both first-run overlays are already done, so the clock runs.
    BoardGame(int level, int mask = 0, double clock = 1000, std::shared_ptr<engine::Settings> store = nullptr,
              GameHarness::Options options = {})
        : h(withStore(options, store, clock)) {
        h.takeSounds();  // the title screen's music
        h.playLevel(level, mask);
        g = h.games();
    }

    static GameHarness::Options withStore(GameHarness::Options o, std::shared_ptr<engine::Settings> store,
                                          double clock) {
        if (!store) store = std::make_shared<engine::MemorySettings>();
        for (const char* flag : {"DaoJuActivity", "BigActivity"})
            if (!store->has(flag)) store->setInt(flag, 1);
        o.settings = store;
        o.clock = clock;
        return o;
    }

    void waitForStart() {
        for (int i = 0; i < 300 && !g->run().started; ++i) h.rt().frame();
    }

    // A finger down on a cell; true when it started a link or used an item
    // there. A refused touch is lifted again at once.
    bool touchAt(engine::Vec2 p) {
        int before = g->model().markedCount();
        bool busyBefore = g->run().busy;
        h.rt().down(p.x, p.y);
        bool took = g->model().markedCount() != before || g->run().busy != busyBefore;
        if (!took) h.rt().up(p.x, p.y);
        return took;
    }
    bool touch(int c, int r) { return touchAt(centre(c, r)); }
    void moveTo(int c, int r) { h.rt().move(centre(c, r).x, centre(c, r).y); }
    void lift(int c, int r) { h.rt().up(centre(c, r).x, centre(c, r).y); }

    // A board where no two neighbours share a kind, then the given cells
    // {column, row, kind}; sprites show the new candies.
    void setKinds(const std::vector<std::array<int, 3>>& cells, bool plainBase = true) {
        if (plainBase)
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 7; ++c) g->layCandy(c, r, (c + 2 * r) % 5, 0);
        for (auto [c, r, k] : cells) g->layCandy(c, r, k, k == 100 ? 900 : 0);
    }
    void setSpecial(int c, int r, int code) { g->layCandy(c, r, code == 900 ? 100 : code % 100 - 1, code); }

    board::LevelRun& run() { return GamesTestAccess::run(*g); }

    engine::NumberLabel* scoreLabel() {
        return dynamic_cast<engine::NumberLabel*>(g->hud().background->getChildByTag(12345));
    }
    engine::Sprite* timeBar() { return dynamic_cast<engine::Sprite*>(g->hud().timeBarFrame->getChildByTag(-345)); }

    GameHarness h;
    Games* g = nullptr;
};
