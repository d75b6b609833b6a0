#include "game/dialogs/tan_kuang.h"

std::unique_ptr<TanKuang> TanKuang::create() { return engine::makeNode<TanKuang>(); }
std::unique_ptr<engine::Scene> TanKuang::scene() { return engine::makeScene<TanKuang>(); }
bool TanKuang::init() { return true; }
void TanKuang::FuncIn() {}
void TanKuang::FuncWin() {}
void TanKuang::FuncLose() {}
void TanKuang::overGame(engine::Button*) {}
void TanKuang::openGame(engine::Button*) {}
void TanKuang::agenGame(engine::Button*) {}
void TanKuang::gotoGame(engine::Button*) {}
void showDialogOn(engine::Node*, int, bool) {}
