#include "game/screens/level.h"

#include "game/screens/shop.h"

std::unique_ptr<Level> Level::create() { return engine::makeNode<Level>(); }
std::unique_ptr<engine::Scene> Level::scene() { return engine::makeScene<Level>(); }
bool Level::init() { return true; }
bool Level::onTouchBegan(const engine::Touch&) { return true; }
void Level::onTouchMoved(const engine::Touch&) {}
void Level::onTouchEnded(const engine::Touch&) {}
void Level::GuanKa1Fun() {}
void Level::GuanKa2Fun() {}
void Level::GuanKa3Fun() {}
void Level::GuanKa4Fun() {}
void Level::SetSlide(int) {}
bool Level::quChance(float) { return false; }
int Level::Random(int) { return 0; }
void Level::GuanKaBtn(engine::Button*) {}
void Level::KaiQiXiaYiGuan() {}
void Level::BackBtn(engine::Button*) {}
void Level::ShopGameBtn(engine::Button*) {}
