#include "game/board/games.h"

#include "game/items/dao_ju_yin_dao.h"
#include "game/screens/shop.h"

std::unique_ptr<Games> Games::create() { return engine::makeNode<Games>(); }
std::unique_ptr<engine::Scene> Games::scene() { return engine::makeScene<Games>(); }
Games::~Games() = default;
bool Games::init() { return true; }
void Games::onEnter() {}
bool Games::onTouchBegan(const engine::Touch&) { return false; }
void Games::onTouchMoved(const engine::Touch&) {}
void Games::onTouchEnded(const engine::Touch&) {}
int Games::Random(int) { return 0; }
bool Games::quChance(float) { return false; }
void Games::Initialise() {}
void Games::inSprite() {}
void Games::gameb() { started = 1; }
void Games::goCome(int, int) {}
int Games::quOne() { return 0; }
void Games::removeSprite() {}
void Games::insertNum() {}
void Games::downSprite() {}
void Games::insertSprite() {}
void Games::stopMenu() { busy = 0; }
int Games::JiSuan() { return 0; }
void Games::timeN(float) {}
void Games::ScreenInitialise() {}
void Games::removeTX(engine::Node* node) { node->removeFromParent(); }
void Games::removeTXX(engine::Node* node) { node->removeFromParent(); }
void Games::djHeng(int, int) {}
void Games::djZong(int, int) {}
void Games::djZH(int, int) {}
void Games::djTong(int, int) {}
void Games::teXiao(engine::Vec2) {}
void Games::DaoJuBtn(engine::Button*) {}
void Games::DeductZhaDan() {}
void Games::DeductTongSe() {}
void Games::DeductShiZi() {}
void Games::SetShuiJingShuMu() {}
void Games::SetDaoJuShuMu() {}
void Games::OpenUpdateFun() {}
void Games::OpenLimitedPack() {}
void Games::dumpBoard(engine::Json& out) const { out.beginObject().endObject(); }
