/*
 * Brings up a headless runtime around the game and lets tests search and tap what is on screen.
 * The constructor builds that runtime, and the other methods act through it or through the shared
 * director. Searches walk the scene trees afresh on each call and return raw pointers, which are
 * good only while those nodes live.
 */
#include "game_harness.h"

#include "engine/dump.h"
#include "engine/language.h"
#include "game/app/game_application.h"
#include "game/app/script_commands.h"
#include "game/board/games.h"
#include "game/state/only_one.h"

namespace {
GameApplication g_app;

void walk(engine::Node* n, const std::function<void(engine::Node*)>& f) {
    f(n);
    for (auto* c : n->children()) walk(c, f);
}
}  // namespace

GameHarness::GameHarness(Options o) {
    engine::setLanguage(o.lang);
    engine::HeadlessRuntime::Options ro;
    ro.window = o.window;
    ro.pixelRatio = o.pixelRatio;
    ro.view = o.view;
    ro.settings = o.settings;
    ro.clockStart = o.clock;
    ro.text = o.text;
    ro.assets = SWEETLINK_ASSET_DIR;
    runtime = std::make_unique<engine::HeadlessRuntime>(ro);
    // Must come before the launch below, so the first scene starts from reset state, not what an
    // earlier harness left.
    OnlyOne::resetForNewRun();
    if (o.launch) {
        runtime->launch(g_app);
    } else {
        runtime->runScene(engine::Scene::create());
    }
}

GameHarness::~GameHarness() {
    runtime.reset();
}

engine::Node* GameHarness::screen() {
    auto* s = scene();
    if (!s || s->children().empty()) return nullptr;
    return s->children().front();
}

Games* GameHarness::games() {
    // The cast passes a null screen through, so no scene, an empty scene and another screen all
    // give null.
    return dynamic_cast<Games*>(screen());
}

void GameHarness::playLevel(int n, int mask) {
    startLevelNow(n, mask);
}

void GameHarness::settle() {
    // The cap of 600 frames stops an endless transition from hanging the test; the transition may
    // then still be running on return.
    for (int i = 0; i < 600 && engine::director().inTransition(); ++i) runtime->frame();
}

void GameHarness::tapNode(engine::Node* n) {
    engine::Rect r = n->worldBounds();
    tap(r.x + r.width / 2, r.y + r.height / 2);
}

std::vector<engine::Node*> GameHarness::findAll(const std::function<bool(engine::Node*)>& pred) {
    std::vector<engine::Node*> out;
    auto visit = [&](engine::Node* n) {
        if (pred(n)) out.push_back(n);
    };
    if (auto* s = scene()) walk(s, visit);
    // The running scene was walked first, parents before children, so find prefers its match over
    // one in the outgoing scene.
    if (auto* s = engine::director().outgoingScene()) walk(s, visit);
    return out;
}

engine::Node* GameHarness::find(const std::function<bool(engine::Node*)>& pred) {
    auto all = findAll(pred);
    return all.empty() ? nullptr : all.front();
}

engine::Node* GameHarness::findByClass(const std::string& cls) {
    return find([&](engine::Node* n) { return n->className() && cls == n->className(); });
}

int GameHarness::countByClass(const std::string& cls) {
    return static_cast<int>(findAll([&](engine::Node* n) { return n->className() && cls == n->className(); }).size());
}

engine::Node* GameHarness::findByTag(int tag, engine::Node* under) {
    if (under) return under->getChildByTag(tag);
    return find([&](engine::Node* n) { return n->tag() == tag; });
}

engine::Node* GameHarness::findByImage(const std::string& image) {
    return find([&](engine::Node* n) { return imageOf(n) == image; });
}

std::vector<std::string> GameHarness::takeSounds() {
    std::vector<std::string> out;
    for (auto& c : runtime->audio().takeNew()) out.push_back(c.kind == engine::SoundCall::StopMusic ? "stop" : c.file);
    return out;
}

// Nodes that are neither sprite nor button give an empty string, so findByImage with an empty name
// matches them too.
std::string imageOf(engine::Node* n) {
    if (auto* s = dynamic_cast<engine::Sprite*>(n)) return s->image();
    if (auto* b = dynamic_cast<engine::Button*>(n)) return b->image();
    return "";
}
