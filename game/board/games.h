// The game screen: one level of the board, its clock, its HUD and its
// overlays. The rules themselves live in BoardModel; Games turns them into
// sprites and actions and keeps the names the game has always used.
#pragma once

#include <memory>

#include "engine/button.h"
#include "engine/json.h"
#include "engine/label.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "game/board/board_model.h"

class BigDaLiBao;
class DaoJuYinDao;
class ShopLimitPrivilege;

class Games : public engine::Layer {
public:
    static std::unique_ptr<Games> create();
    static std::unique_ptr<engine::Scene> scene();
    ~Games() override;
    bool init();
    void onEnter() override;
    const char* className() const override { return "Games"; }

    // ---- touch (the board's single-touch listener) ----
    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);

    // ---- board and level set-up ----
    static int quTag(int x, int y) { return x + 7 * y; }
    static int quX(int tag) { return tag % 7; }
    static int quY(int tag) { return tag / 7; }
    int Random(int n);
    bool quChance(float p);
    void Initialise();
    void inSprite();
    void gameb();

    // ---- linking and clearing ----
    void goCome(int x, int y);
    int quOne();
    void removeSprite();
    void insertNum();
    void downSprite();
    void insertSprite();
    void stopMenu();

    // ---- score, clock, end ----
    int JiSuan();
    void timeN(float dt);

    // ---- layout ----
    void ScreenInitialise();
    void removeTX(engine::Node* node);
    void removeTXX(engine::Node* node);

    // ---- specials and effects ----
    void djHeng(int c, int r);
    void djZong(int c, int r);
    void djZH(int c, int r);
    void djTong(int c, int r);
    void teXiao(engine::Vec2 p);

    // ---- items ----
    void DaoJuBtn(engine::Button* sender);
    void DeductZhaDan();
    void DeductTongSe();
    void DeductShiZi();
    void SetShuiJingShuMu();
    void SetDaoJuShuMu();
    void OpenUpdateFun();
    void OpenLimitedPack();

    // ---- pause panel ----
    void menuStop(engine::Button* sender);
    void nextGameN(engine::Button* sender);
    void muli(engine::Button* sender);

    // The "board" object of a script dump: every field the runner reports.
    void dumpBoard(engine::Json& out) const;

    // ---- helpers of the board screen ----
    // The candy sprite of a cell, or null when no candy carries its tag.
    engine::Sprite* candyAt(int tag) const;
    // The cell under a window point: a candy's centre within 25 points on
    // both axes, inside the board's touch area.
    bool cellAt(engine::Vec2 windowPoint, int& c, int& r) const;
    engine::Vec2 cellCentre(int c, int r) const;
    void addBubble(int tag);
    void stripCandy(int tag);
    void stripAll();
    void clearLinkOrLetGo();
    void logPath() const;
    void endLevel();
    void addBeam(int c, int r, bool horizontal);
    // The bomb, same-colour and cross items (slots 1 to 3 of the bar) share
    // their arming and their spending: count first, then crystals.
    void armItem(int slot, bool& armed, const char* hint);
    void deductItem(int slot, bool& armed);
    int level() const;

    // ---- fields (public so that overlays, dumps and tests can read them) ----
    // The rules; the grid fields below are views of it under their old names.
    board::BoardModel model;
    float cellSize = 0;
    float originX = 0;
    float originY = 0;
    int started = 0;
    int ended = 0;
    int paused = 0;
    int busy = 0;
    int chainKind = 0;
    int startKind = 0;
    int touchTag = 0;
    int (&path)[49] = model.path;
    int& pathTop = model.pathTop;
    int (&marks)[7][7] = model.marks;
    int (&kinds)[7][7] = model.kinds;
    int (&specials)[7][7] = model.specials;
    engine::Sprite* background = nullptr;
    engine::Sprite* boardFrame = nullptr;
    engine::Sprite* goalPanel = nullptr;
    engine::Sprite* timeBarFrame = nullptr;
    int score = 0;
    int goalScore = 0;
    int ticksLeft = 0;
    int lastGain = 0;
    int goalShown = 0;
    engine::Menu* hudMenu = nullptr;
    engine::Menu* pauseMenu = nullptr;
    engine::Handle<BigDaLiBao> bigPackOverlay;
    engine::Handle<DaoJuYinDao> tutorialOverlay;
    engine::NumberLabel* crystalLabel = nullptr;
    engine::Handle<ShopLimitPrivilege> limitedPackOverlay;
    engine::Button* itemButtons[4] = {};
    engine::NumberLabel* itemCountLabels[4] = {};
    bool bombArmed = false;
    bool sameColourArmed = false;
    bool crossArmed = false;
    engine::TextLabel* hintLabel = nullptr;
};
