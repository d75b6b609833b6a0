/*
 * Starts a level at once, setting the state first because a new Games reads its level and mask
 * there.
 */
#include "game/app/script_commands.h"

#include "engine/director.h"
#include "game/board/games.h"
#include "game/state/only_one.h"

void startLevelNow(int level, int mask) {
    OnlyOne* state = OnlyOne::firstOnlyOne();
    state->setLevel(level);
    state->setdaoju(mask);
    state->setOne(0);
    engine::director().replaceSceneNow(Games::scene());
}
