/*
 * Keeps one process-wide maker function, which setScreenMaker replaces and makeScreen calls for
 * every scene asked for.
 */
#include "game/ui/screens.h"

#include <stdexcept>

namespace {
ScreenMaker& maker() {
    static ScreenMaker m;
    return m;
}
}  // namespace

void setScreenMaker(ScreenMaker m) {
    maker() = std::move(m);
}

std::unique_ptr<engine::Scene> makeScreen(ScreenName which) {
    if (!maker()) throw std::logic_error("no screens to change to: the game's application makes them");
    return maker()(which);
}
