// The beams of the specials that fired and the clearing effect of every
// removed candy. The rules (clearing.h) decide what a special or the
// rainbow clears; these only draw it.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/label.h"
#include "engine/particles.h"
#include "game/board/games.h"
#include "game/ui/number_label.h"
#include "game/ui/screen_fitting.h"
#include "game/ui/tags.h"

void Games::addBeam(int c, int r, bool horizontal) {
    auto beam = engine::GlowEmitter::create();
    beam->setPosition(cellCentre(c, r));
    beam->setTexture(horizontal ? "images/texiao/light1.png" : "images/texiao/light2.png");
    auto* shown = hud_.background->addChild(std::move(beam), z::kEffect);
    auto stretch = horizontal ? engine::scaleTo(0.2f, 50, 3) : engine::scaleTo(0.2f, 3, 50);
    shown->runAction(engine::seq(std::move(stretch), engine::scaleTo(0.2f, 0.1f, 0.1f),
                                 engine::callWithNode([this](engine::Node* n) { removeTX(n); })));
}

void Games::djHeng(int c, int r) {
    addBeam(c, r, true);
}

void Games::djZong(int c, int r) {
    addBeam(c, r, false);
}

// The vertical beam, added second, draws over the horizontal one.
void Games::djZH(int c, int r) {
    addBeam(c, r, true);
    addBeam(c, r, false);
}

void Games::djTong(int c, int r) {
    removeSprite(board::clearKind(model_, run_, quTag(c, r)));
}

void Games::teXiao(engine::Vec2 p) {
    auto burst = engine::Sprite::create("images/games/tt001.png");
    burst->setAnchor(0.5f, 0.5f);
    burst->setPosition(p);
    auto* shownBurst = hud_.background->addChild(std::move(burst), z::kEffect);
    std::vector<std::string> frames;
    for (int i = 1; i <= 6; ++i) frames.push_back("images/games/tt00" + std::to_string(i) + ".png");
    shownBurst->runAction(engine::seq(engine::animateFrames(std::move(frames), 0.1f, true),
                                      engine::callWithNode([this](engine::Node* n) { removeTXX(n); })));

    // ":" is the strip's plus sign. (Built in two steps: GCC 12 warns falsely on ":" + string.)
    std::string text = ":";
    text += std::to_string(run_.lastGain);
    auto gain = numberLabel(text);
    gain->setAnchor(0.5f, 0.5f);
    gain->setPosition(p);
    gain->setScaleX(0.8f);
    // A pop-up of an edge column would run past the screen's edge (the last
    // digit cut off): there it is drawn smaller, keeping its place.
    gain->setMaxWidth(2 * std::min(p.x, kDesignWidth - p.x) / 0.8f);
    auto* shownGain = hud_.background->addChild(std::move(gain), z::kGainPopUp);
    shownGain->runAction(engine::seq(engine::moveTo(0.4f, {p.x, p.y + 30}),
                                     engine::callWithNode([this](engine::Node* n) { removeTXX(n); })));
}
