// The pause panel of the game screen.
#include "game/board/games.h"

void Games::menuStop(engine::Button*) {}
void Games::nextGameN(engine::Button*) {}
void Games::muli(engine::Button*) {}
