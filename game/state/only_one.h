// The play state that screens hand to one another: which level is played,
// its special mask, the dialog mode, the result of the level that just ended
// and the request to open the next level. Lives until the process ends.
#pragma once

#include <cstdint>

class OnlyOne {
public:
    virtual ~OnlyOne() = default;

    // The single instance, made on first use.
    static OnlyOne* firstOnlyOne();
    static OnlyOne* lastOnlyOne;

    // Each pair reads and writes one field below; the names are the
    // game's own (daoju: the special mask, One: the dialog mode, mynumber /
    // gonumber: the last score and goal, XiaYiGuan: open the next level).
    int32_t getdaoju() const { return daoju; }
    void setdaoju(int32_t v) { daoju = v; }
    int32_t getOne() const { return one; }
    void setOne(int32_t v) { one = v; }
    int32_t getLevel() const { return level; }
    void setLevel(int32_t v) { level = v; }
    int32_t getmynumber() const { return mynumber; }
    void setmynumber(int32_t v) { mynumber = v; }
    int32_t getgonumber() const { return gonumber; }
    void setgonumber(int32_t v) { gonumber = v; }
    int32_t XiaYiGuan() const { return xiaYiGuan; }
    void seXiaYiGuan(int32_t v) { xiaYiGuan = v; }

    // Back to a fresh instance's values (a new scripted run, tests).
    static void resetForNewRun();

private:
    bool init();

    int32_t daoju = 0;      // special mask of the level being entered
    int32_t one = 0;        // dialog mode: 0 intro, 1 won, 2 lost
    int32_t level = 0;      // level being played, from 1
    int32_t mynumber = 0;   // final score of the level that just ended
    int32_t gonumber = 0;   // goal of the level that just ended
    int32_t xiaYiGuan = 0;  // 1: the level map opens the next level's intro
};
