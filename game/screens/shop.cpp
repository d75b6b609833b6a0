#include "game/screens/shop.h"

std::unique_ptr<Shop> Shop::create() { return engine::makeNode<Shop>(); }
bool Shop::init() { return true; }
void Shop::MenuCallBackBtn(engine::Button*) {}
void Shop::GrantPack() {}
void Shop::ReleaseShopLayer() {}

std::unique_ptr<ShopLimitPrivilege> ShopLimitPrivilege::create() { return engine::makeNode<ShopLimitPrivilege>(); }
bool ShopLimitPrivilege::init() { return true; }
void ShopLimitPrivilege::update(float) {}
void ShopLimitPrivilege::GrantPack() {}
void ShopLimitPrivilege::ActivityReleaseShopLayer() {}

std::unique_ptr<BigDaLiBao> BigDaLiBao::create() { return engine::makeNode<BigDaLiBao>(); }
bool BigDaLiBao::init() { return true; }
void BigDaLiBao::update(float) {}
void BigDaLiBao::GrantPack() {}
void BigDaLiBao::ActivityReleaseShopLayer() {}
