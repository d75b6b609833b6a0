// The item bar under the board. Hooks for now: no item arms or spends yet.
#include "game/board/games.h"

void Games::DaoJuBtn(engine::Button*) {}
void Games::DeductZhaDan() {}
void Games::DeductTongSe() {}
void Games::DeductShiZi() {}
void Games::SetShuiJingShuMu() {}
void Games::SetDaoJuShuMu() {}
void Games::OpenUpdateFun() {
    schedule(
        "timeN", [this](float dt) { timeN(dt); }, 0.05f);
}
void Games::OpenLimitedPack() {}
void Games::deductItem(int, const char*, int, bool&) {}
void Games::armItem(int, const char*, int, bool&, const char*) {}
