// The special candies' lines and the clearing effect of every removed candy.
// Hooks for now: the board runs without specials firing or effects showing.
#include "game/board/games.h"

void Games::djHeng(int, int) {}
void Games::djZong(int, int) {}
void Games::djZH(int, int) {}
void Games::djTong(int, int) {}
void Games::teXiao(engine::Vec2) {}
void Games::addBeam(int, int, bool) {}
