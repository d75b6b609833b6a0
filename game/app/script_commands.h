// What the script runner and the tests do to the game directly.
#pragma once

// Sets the play state's level, special mask and intro mode, and replaces the
// running scene at once with a new game screen (the intro's start button
// without its transition). Call it between frames.
void startLevelNow(int level, int mask);
