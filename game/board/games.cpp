#include "game/board/games.h"

#include <cstdio>
#include <string>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/services.h"
#include "game/app/screen_fitting.h"
#include "game/dialogs/tan_kuang.h"
#include "game/items/dao_ju_yin_dao.h"
#include "game/screens/shop.h"
#include "game/state/only_one.h"
#include "game/state/random48.h"
#include "game/state/stored_keys.h"

namespace {

constexpr int kBackgroundTag = -1000;
constexpr int kScoreLabelTag = 12345;
constexpr int kTimeBarTag = -345;
constexpr int kCandyZ = 5;
constexpr float kCandyScale = 0.8f;
constexpr float kClockInterval = 0.05f;
const char* const kTimeBarImage = "images/games/jindu.png";
const char* const kNumberImage = "images/number.png";

std::string number(int n) {
    return std::to_string(n);
}

std::unique_ptr<engine::NumberLabel> numberLabel(const std::string& text) {
    return engine::NumberLabel::create(text, kNumberImage, 26, 34, '.');
}

}  // namespace

std::unique_ptr<Games> Games::create() {
    return engine::makeNode<Games>();
}
std::unique_ptr<engine::Scene> Games::scene() {
    return engine::makeScene<Games>();
}
Games::~Games() = default;

int Games::level() const {
    return OnlyOne::firstOnlyOne()->getLevel();
}

bool Games::init() {
    gameRandom().seed(static_cast<long>(engine::wallClock()));
    bombArmed = false;
    Initialise();
    ScreenInitialise();

    int L = level();
    if (L == 1 && engine::settings().getInt("DaoJuActivity", 0) == 0) {
        if (tutorialOverlay.attached()) tutorialOverlay->removeFromParent();
        tutorialOverlay = addChild(DaoJuYinDao::create(), 120);
    } else if (L >= 2 && engine::settings().getInt("BigActivity", 0) == 0) {
        if (bigPackOverlay.attached()) bigPackOverlay->removeFromParent();
        bigPackOverlay = addChild(BigDaLiBao::create(), 120);
    } else {
        OpenUpdateFun();
    }
    return true;
}

void Games::onEnter() {
    engine::TouchHandlers h;
    h.began = [this](const engine::Touch& t) { return onTouchBegan(t); };
    h.moved = [this](const engine::Touch& t) { onTouchMoved(t); };
    h.ended = [this](const engine::Touch& t) { onTouchEnded(t); };
    h.swallow = true;
    setTouchHandlers(std::move(h));
}

// ---- board and level set-up ---------------------------------------------

int Games::Random(int n) {
    return board::randomBelow(gameRandom(), n);
}

bool Games::quChance(float p) {
    return board::chance(gameRandom(), p);
}

void Games::Initialise() {
    ended = paused = busy = pathTop = goalShown = score = lastGain = 0;
    int L = level();
    goalScore = board::goalScoreFor(L);
    ticksLeft = board::levelTicksFor(L);
    originX = 34.285713f;
    originY = 114.28571f;
    cellSize = 68.57143f;
    model.fill(OnlyOne::firstOnlyOne()->getdaoju(), gameRandom());
}

engine::Vec2 Games::cellCentre(int c, int r) const {
    return {originX + cellSize * c, originY + cellSize * (6 - r)};
}

void Games::inSprite() {
    for (int r = 0; r < board::kSide; ++r) {
        for (int c = 0; c < board::kSide; ++c) {
            auto candy = engine::Sprite::create(board::candyImage(kinds[r][c], specials[r][c]));
            candy->setAnchor(0.5f, 0.5f);
            candy->setPosition(cellCentre(c, r));
            candy->setScale(kCandyScale);
            background->addChild(std::move(candy), kCandyZ, quTag(c, r));
        }
    }
}

void Games::gameb() {
    started = 1;
}

// ---- touch ---------------------------------------------------------------

engine::Sprite* Games::candyAt(int tag) const {
    if (!background || !board::onBoard(tag)) return nullptr;
    return dynamic_cast<engine::Sprite*>(background->getChildByTag(tag));
}

bool Games::cellAt(engine::Vec2 windowPoint, int& c, int& r) const {
    engine::Vec2 p = pointAdaptation(windowPoint);
    if (!(p.x > 5 && p.x < 475 && p.y > 85 && p.y < 555)) return false;
    int col = static_cast<int>(p.x / cellSize);
    int row = static_cast<int>(7.0f - (p.y - 80.0f) / cellSize);
    engine::Sprite* candy = candyAt(quTag(col, row));
    if (!candy) return false;
    engine::Vec2 at = candy->position();
    if (!(p.x > at.x - 25 && p.x < at.x + 25 && p.y > at.y - 25 && p.y < at.y + 25)) return false;
    c = col;
    r = row;
    return true;
}

void Games::addBubble(int tag) {
    engine::Sprite* candy = candyAt(tag);
    if (!candy) return;
    auto bubble = engine::Sprite::create("images/paopao.png");
    bubble->setAnchor(0.5f, 0.5f);
    bubble->setPosition(50, 50);
    bubble->setScale(1.5f);
    candy->addChild(std::move(bubble), 7);
}

void Games::stripCandy(int tag) {
    engine::Sprite* candy = candyAt(tag);
    if (!candy) return;
    candy->removeAllChildren();
    candy->stopAllActions();
    candy->setScale(kCandyScale);
}

void Games::stripAll() {
    for (int tag = 0; tag < board::kCells; ++tag) stripCandy(tag);
}

void Games::logPath() const {
    engine::log("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,", path[0], path[1], path[2], path[3], path[4], path[5], path[6],
                path[7], path[8], path[9]);
}

bool Games::onTouchBegan(const engine::Touch& touch) {
    if (quOne() == 1) return false;
    if (started != 1 || ended || paused || busy) return false;
    int c = 0, r = 0;
    if (!cellAt(touch.location, c, r)) return false;

    int tag = quTag(c, r);
    marks[r][c] = 1;
    chainKind = startKind = kinds[r][c];
    touchTag = tag;
    path[pathTop] = tag;

    if (bombArmed) {
        DeductZhaDan();
        return false;
    }
    if (sameColourArmed) {
        model.markKind(chainKind);
        DeductTongSe();
        return false;
    }
    if (crossArmed) {
        model.markColumn(c);
        model.markRow(r);
        DeductShiZi();
        return false;
    }
    addBubble(tag);
    engine::log("%d", tag);
    return true;
}

void Games::onTouchMoved(const engine::Touch& touch) {
    if (started != 1 || ended || paused || busy) return;
    int c = 0, r = 0;
    if (!cellAt(touch.location, c, r)) return;
    touchTag = quTag(c, r);
    goCome(c, r);
}

void Games::onTouchEnded(const engine::Touch&) {
    if (busy == 1) return;
    clearLinkOrLetGo();
    model.clearPath();
}

// A finished link of two or more candies is cleared; a lone candy is let go.
void Games::clearLinkOrLetGo() {
    if (quOne() == 1) {
        removeSprite();
    } else {
        stripAll();
        model.clearMarks();
    }
}

void Games::goCome(int x, int y) {
    using Move = board::BoardModel::Move;
    int cur = touchTag;
    int head = model.head();
    switch (model.classifyMove(cur, chainKind)) {
        case Move::Extend:
            addBubble(cur);
            marks[y][x] = 1;
            model.appendToPath(cur);
            logPath();
            break;
        case Move::Rainbow:
            busy = 1;
            marks[y][x] = 1;
            model.appendToPath(cur);
            if (model.kindAt(head) == board::kRainbowKind) {
                djTong(x, y);
            } else if (kinds[y][x] == board::kRainbowKind) {
                djTong(quX(head), quY(head));
            }
            model.clearPath();
            logPath();
            break;
        case Move::Blocked:
            logPath();
            break;
        case Move::StepBack:
            chainKind = startKind;
            stripCandy(head);
            model.markAt(head) = 0;
            path[pathTop] = board::kNoCell;
            --pathTop;
            logPath();
            break;
        case Move::Close:
            clearLinkOrLetGo();
            model.clearPath();
            logPath();
            break;
        case Move::None:
            break;
    }
}

// ---- clearing, falling and refill --------------------------------------------

int Games::quOne() {
    if (model.markedCount() < 2) return 0;
    for (int i = 0; i < board::kCells && path[i] != board::kNoCell; ++i) {
        int x = quX(path[i]), y = quY(path[i]);
        switch (board::effectOf(specials[y][x])) {
            case board::Effect::Row:
                djHeng(x, y);
                break;
            case board::Effect::Column:
                djZong(x, y);
                break;
            case board::Effect::Cross:
                djZH(x, y);
                break;
            case board::Effect::None:
                break;
        }
    }
    return 1;
}

void Games::removeSprite() {
    busy = 1;
    lastGain = JiSuan();
    if (auto* label = dynamic_cast<engine::NumberLabel*>(background->getChildByTag(kScoreLabelTag)))
        label->setText(number(score));
    playEffect("musics/remove.mp3");
    for (int tag = 0; tag < board::kCells; ++tag) {
        if (model.markAt(tag) != 1) continue;
        if (engine::Sprite* candy = candyAt(tag)) {
            teXiao(candy->position());
            candy->removeFromParent();
        }
    }
    background->runAction(engine::seq(engine::delay(0.6f), engine::call([this] { insertNum(); }),
                                      engine::call([this] { downSprite(); })));
}

void Games::insertNum() {
    model.refill(OnlyOne::firstOnlyOne()->getdaoju(), gameRandom());
}

void Games::insertSprite() {
    // Survivors take the tag of the cell they fall to; bottom up, so no two
    // candies ever share a tag.
    for (int r = board::kSide - 1; r >= 0; --r) {
        for (int c = board::kSide - 1; c >= 0; --c) {
            if (marks[r][c] == 1) continue;
            int k = model.markedBelow(c, r);
            if (k == 0) continue;
            if (engine::Sprite* candy = candyAt(quTag(c, r))) candy->setTag(quTag(c, r + k));
        }
    }
    for (int c = 0; c < board::kSide; ++c) {
        int k = model.markedInColumn(c);
        for (int l = 0; l < k; ++l) {
            auto candy = engine::Sprite::create(board::candyImage(kinds[l][c], specials[l][c]));
            candy->setAnchor(0.5f, 0.5f);
            candy->setPosition(originX + cellSize * c, 1000);
            candy->setScale(kCandyScale);
            background->addChild(std::move(candy), kCandyZ, quTag(c, l));
        }
    }
}

void Games::downSprite() {
    insertSprite();
    playEffect("musics/down.mp3");
    model.clearMarks();
    for (int c = board::kSide - 1; c >= 0; --c)
        for (int r = board::kSide - 1; r >= 0; --r)
            if (engine::Sprite* candy = candyAt(quTag(c, r))) candy->runAction(engine::moveTo(0.2f, cellCentre(c, r)));
    background->runAction(engine::seq(engine::delay(0.4f), engine::call([this] { stopMenu(); })));
}

void Games::stopMenu() {
    busy = 0;
}

// ---- score, clock, end ------------------------------------------------------

int Games::JiSuan() {
    int gain = board::gainFor(model.markedCount(), level());
    score += gain;
    return gain;
}

void Games::timeN(float) {
    if (paused == 1 || started == 0) return;
    if (ticksLeft > 0) {
        if (score >= goalScore && goalShown == 0) {
            goalShown = 1;
            auto banner = engine::Sprite::create("images/games/winner.png");
            banner->setAnchor(0.5f, 0.5f);
            banner->setPosition(240, 400);
            banner->setScale(1.4f);
            auto* shown = background->addChild(std::move(banner), 130);
            shown->runAction(engine::seq(engine::delay(2.0f), engine::moveTo(0.7f, {240, 1000}),
                                         engine::callWithNode([this](engine::Node* n) { removeTXX(n); })));
        }
        --ticksLeft;
        // The bar shows the fraction of the level's full clock that is left.
        if (auto* bar = dynamic_cast<engine::Sprite*>(timeBarFrame->getChildByTag(kTimeBarTag))) {
            const engine::Texture& t = engine::texture(kTimeBarImage);
            float full = static_cast<float>(board::levelTicksFor(level()));
            float width = t.width * static_cast<float>(ticksLeft > 0 ? ticksLeft : 0) / full;
            bar->setFrame(engine::SpriteFrame::cut(kTimeBarImage, {0, 0, width, 30}));
        }
    }
    if (ticksLeft == 0) endLevel();
}

void Games::endLevel() {
    OnlyOne* state = OnlyOne::firstOnlyOne();
    state->setmynumber(score);
    state->setgonumber(goalScore);
    ticksLeft = -1;
    ended = 1;
    hudMenu->setEnabled(false);
    int L = level();
    if (score < goalScore) {
        state->setOne(2);
        showDialogOn(background, 500, false);
        return;
    }
    state->setOne(1);
    engine::settings().setBool(guanKey(L + 1), true);
    engine::settings().setInt(guanAKey(L), board::starsFor(score, goalScore));
    showDialogOn(background, 500, false);
    if (engine::settings().getInt("guanNow", 1) < L + 1) engine::settings().setInt("guanNow", L + 1);
}

// ---- layout -------------------------------------------------------------------

void Games::ScreenInitialise() {
    auto bg = engine::Sprite::create("images/games/bj.png");
    bg->setAnchor(0, 0);
    bg->setPosition(0, 0);
    nodeAdaptation(bg.get());
    background = addChild(std::move(bg), 0, kBackgroundTag);

    auto panel = engine::Sprite::create("images/games/tiaojian.png");
    panel->setAnchor(0.5f, 0.5f);
    panel->setPosition(240, 745);
    goalPanel = background->addChild(std::move(panel), 0, -999);

    auto frame = engine::Sprite::create("images/games/wan.png");
    frame->setAnchor(0, 0);
    frame->setPosition(0, 80);
    boardFrame = background->addChild(std::move(frame), 0, -888);

    auto menu = engine::Menu::create();
    menu->setAnchor(0, 0);
    menu->setPosition(0, 0);
    hudMenu = background->addChild(std::move(menu), 0, -998);

    auto pause = engine::Button::create("images/games/stop1.png", "images/games/stop2.png",
                                        [this](engine::Button* b) { menuStop(b); });
    pause->setAnchor(0.5f, 0.5f);
    pause->setPosition(420, 615);
    hudMenu->addChild(std::move(pause), 4, -500);

    auto barFrame = engine::Sprite::create("images/games/jindubj.png");
    barFrame->setAnchor(0.5f, 0.5f);
    barFrame->setPosition(200, 615);
    timeBarFrame = background->addChild(std::move(barFrame), 3);

    auto bar = engine::Sprite::create(kTimeBarImage);
    bar->setAnchor(0, 0);
    bar->setPosition(0, 0);
    timeBarFrame->addChild(std::move(bar), 4, kTimeBarTag);

    auto levelLabel = numberLabel(number(level()));
    levelLabel->setAnchor(0.5f, 0.5f);
    levelLabel->setPosition(62, 750);
    levelLabel->setScale(0.8f);
    background->addChild(std::move(levelLabel));

    auto goalLabel = numberLabel(number(goalScore));
    goalLabel->setAnchor(0.5f, 0.5f);
    goalLabel->setPosition(260, 750);
    goalLabel->setScale(0.8f);
    background->addChild(std::move(goalLabel));

    auto scoreLabel = numberLabel("0");
    scoreLabel->setAnchor(0, 0.5f);
    scoreLabel->setPosition(378, 750);
    scoreLabel->setScale(0.8f);
    background->addChild(std::move(scoreLabel), 0, kScoreLabelTag);

    struct ItemSlot {
        const char* image;
        engine::Vec2 at;
        const char* countKey;
    };
    const ItemSlot slots[4] = {{"images/games/daoju_1.png", {80, 45}, "ShiJian"},
                               {"images/games/daoju_2.png", {180, 45}, "ZhaDan"},
                               {"images/games/daoju_3.png", {280, 45}, "TongSe"},
                               {"images/games/daoju_4.png", {380, 45}, "ShiZi"}};
    for (int i = 0; i < 4; ++i) {
        auto button =
            engine::Button::create(slots[i].image, slots[i].image, [this](engine::Button* b) { DaoJuBtn(b); });
        button->setAnchor(0.5f, 0.5f);
        button->setPosition(slots[i].at);
        itemButtons[i] = hudMenu->addChild(std::move(button), 0, i + 1);
        engine::Size size = itemButtons[i]->contentSize();
        auto count = numberLabel(number(engine::settings().getInt(slots[i].countKey, 0)));
        count->setAnchor(0, 0.5f);
        count->setPosition(0.85f * size.width, 0.18f * size.height);
        count->setScale(0.7f);
        itemCountLabels[i] = itemButtons[i]->addChild(std::move(count), 0);
    }

    auto pack = engine::Button::create("images/games/ShangChange_btn.png", "images/games/ShangChange_btn.png",
                                       [this](engine::Button* b) { DaoJuBtn(b); });
    pack->setAnchor(0.5f, 0.5f);
    pack->setPosition(140, 680);
    hudMenu->addChild(std::move(pack), 0, 5);

    auto crystals = numberLabel(number(engine::settings().getInt("RMB", 0)));
    crystals->setAnchor(0.5f, 0.5f);
    crystals->setPosition(135, 680);
    crystals->setScale(0.7f);
    crystalLabel = background->addChild(std::move(crystals));

    auto hint = engine::TextLabel::create("", "Arial", 22, engine::TextAlign::Center);
    hint->setPosition(240, 570);
    hint->setColor({255, 255, 0});
    hint->setVisible(false);
    hintLabel = background->addChild(std::move(hint));

    inSprite();

    playEffect("musics/readygo.mp3");

    auto startPicture = [this](const char* image, float wait, bool last) {
        auto picture = engine::Sprite::create(image);
        picture->setAnchor(0.5f, 0.5f);
        picture->setPosition(240, 350);
        picture->setScale(0);
        auto* shown = background->addChild(std::move(picture), 10000);
        auto grow = engine::spawn(engine::moveTo(0.5f, {240, 450}), engine::scaleTo(0.5f, 1.5f));
        auto gone = engine::callWithNode([this](engine::Node* n) { removeTXX(n); });
        auto live = engine::call([this, last] {
            if (last) gameb();
        });
        shown->runAction(engine::seq(engine::delay(wait), std::move(grow), std::move(gone), std::move(live)));
    };
    startPicture("images/games/ready.png", 1.0f, false);
    startPicture("images/games/go.png", 1.5f, true);
}

void Games::removeTX(engine::Node* node) {
    if (node && node->parent() == background) background->removeChild(node);
}

void Games::removeTXX(engine::Node* node) {
    if (node && node->parent() == background) background->removeChild(node);
}

// ---- dump -------------------------------------------------------------------

void Games::dumpBoard(engine::Json& out) const {
    auto grid = [&](const char* name, const int(&g)[7][7]) {
        out.key(name).beginArray();
        for (auto& row : g)
            for (int v : row) out.value(v);
        out.endArray();
    };
    out.beginObject();
    grid("kinds", kinds);
    grid("specials", specials);
    grid("marks", marks);
    out.key("path").beginArray();
    for (int p : path) out.value(p);
    out.endArray();
    out.key("pathTop").value(pathTop);
    out.key("score").value(score);
    out.key("goalScore").value(goalScore);
    out.key("ticksLeft").value(ticksLeft);
    out.key("lastGain").value(lastGain);
    out.key("started").value(started);
    out.key("ended").value(ended);
    out.key("paused").value(paused);
    out.key("busy").value(busy);
    out.key("goalShown").value(goalShown);
    out.key("bombArmed").value(bombArmed);
    out.key("sameColourArmed").value(sameColourArmed);
    out.key("crossArmed").value(crossArmed);
    out.key("timerScheduled").value(isScheduled("timeN"));
    out.endObject();
}
