#include "game/screens/hello_world.h"

#include "engine/label.h"

std::unique_ptr<HelloWorld> HelloWorld::create() { return engine::makeNode<HelloWorld>(); }
std::unique_ptr<engine::Scene> HelloWorld::scene() { return engine::makeScene<HelloWorld>(); }

bool HelloWorld::init() {
    // Placeholder until the title screen is built.
    auto label = engine::TextLabel::create("Sweet Link", "Arial", 40);
    label->setPosition(240, 400);
    addChild(std::move(label));
    return true;
}

void HelloWorld::InsertMain() {}
void HelloWorld::menuDown1(engine::Button*) {}
void HelloWorld::menuDown2(engine::Button*) {}
void HelloWorld::fadeMebu(engine::Node*) {}
void HelloWorld::funccal() {}
void HelloWorld::XinShouBtn(engine::Button*) {}
