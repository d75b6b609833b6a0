#include "game/screens/xinshou_yindao.h"

std::unique_ptr<XinShouYinDao> XinShouYinDao::create() { return engine::makeNode<XinShouYinDao>(); }
bool XinShouYinDao::init() { return true; }
void XinShouYinDao::ActivityReleaseShopLayer(engine::Button*) {}
