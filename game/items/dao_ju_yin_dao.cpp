#include "game/items/dao_ju_yin_dao.h"

std::unique_ptr<DaoJuYinDao> DaoJuYinDao::create() { return engine::makeNode<DaoJuYinDao>(); }
bool DaoJuYinDao::init() { return true; }
void DaoJuYinDao::ActivityReleaseShopLayer(engine::Button*) {}
