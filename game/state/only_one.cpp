#include "game/state/only_one.h"

OnlyOne* OnlyOne::lastOnlyOne = nullptr;

bool OnlyOne::init() {
    xiaYiGuan = 0;
    return true;
}

OnlyOne* OnlyOne::firstOnlyOne() {
    if (lastOnlyOne) return lastOnlyOne;
    // Never released: the play state lives as long as the process.
    lastOnlyOne = new OnlyOne();
    if (!lastOnlyOne->init()) {
        delete lastOnlyOne;
        lastOnlyOne = nullptr;
    }
    return lastOnlyOne;
}

void OnlyOne::resetForNewRun() {
    *firstOnlyOne() = OnlyOne();
}
