// The game screen: one level of the board, its clock, its HUD and its
// overlays. The rules live in the rules library (game/rules): BoardModel
// for the candies and the link, LevelRun for the score, the clock, the gates
// and the life of a clear, clearing.h for what every clear takes (a link
// with its specials, a rainbow, an item), items.h for the items and packs.
// Games turns their answers into sprites, actions and sounds; its method
// names are the game's own vocabulary (docs/glossary.md). Its parts:
// games.cpp (set-up, touch, clearing, clock, end, layout, dump),
// games_items.cpp (the item bar), games_effects.cpp (beams and bursts),
// games_pause.cpp (the pause panel).
#pragma once

#include <array>
#include <memory>

#include "engine/button.h"
#include "engine/json.h"
#include "engine/label.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "game/rules/board_model.h"
#include "game/rules/clearing.h"
#include "game/rules/items.h"
#include "game/rules/level_run.h"
#include "game/ui/board_host.h"

class BigDaLiBao;
class DaoJuYinDao;
class ShopLimitPrivilege;
struct GamesTestAccess;

class Games : public engine::Layer, public BoardHost {
public:
    static std::unique_ptr<Games> create();
    static std::unique_ptr<engine::Scene> scene();
    ~Games() override;
    bool init();
    void onEnter() override;
    const char* className() const override { return "Games"; }

    // Cell tag of (column x, row y), and back (board::tagOf and friends).
    static int quTag(int x, int y) { return board::tagOf(x, y); }
    static int quX(int tag) { return board::columnOf(tag); }
    static int quY(int tag) { return board::rowOf(tag); }

    // The nodes of the HUD that tools and tests look at.
    struct Hud {
        engine::Sprite* background = nullptr;  // the screen's picture; every board node hangs under it
        engine::Sprite* boardFrame = nullptr;
        engine::Sprite* goalPanel = nullptr;
        engine::Sprite* timeBarFrame = nullptr;  // holds the time bar (tag -345)
        engine::Menu* hudMenu = nullptr;         // pause, item and pack buttons
        engine::Menu* pauseMenu = nullptr;       // the open pause panel's buttons, or null
        engine::NumberLabel* crystalLabel = nullptr;
        // The item bar's buttons and their counts, in the order of items::kItems.
        std::array<engine::Button*, items::kItemCount> itemButtons{};
        std::array<engine::NumberLabel*, items::kItemCount> itemCountLabels{};
        engine::TextLabel* hintLabel = nullptr;  // "tap a candy" hint of an armed item
    };

    // ---- the const view that dumps, tools and tests read ----
    const board::BoardModel& model() const { return model_; }
    const board::LevelRun& run() const { return run_; }
    const Hud& hud() const { return hud_; }
    // The level being played (the play state's level).
    int level() const;
    // The candy sprite of a cell, or null when no candy carries its tag.
    engine::Sprite* candyAt(int tag) const;
    // The centre of cell (c, r) in design points.
    engine::Vec2 cellCentre(int c, int r) const;
    // The "board" object of a script dump: every field the runner reports.
    void dumpBoard(engine::Json& out) const;

    // Lays a known candy on a cell, in the model and on its sprite (for
    // benchmarks and tests that need a known board).
    void layCandy(int c, int r, int kind, int special);

    // ---- what the overlays over the board ask of it (BoardHost) ----
    // SetShuiJingShuMu: show the stored crystals; SetDaoJuShuMu: show the
    // stored item counts; OpenUpdateFun: start (or restart) the clock.
    void SetShuiJingShuMu() override;
    void SetDaoJuShuMu() override;
    void OpenUpdateFun() override;
    // A short notice over the board (what a pack gave), gone by itself
    // after kNoticeSeconds; a newer one replaces it.
    void showNotice(const std::string& text) override;
    static constexpr float kNoticeSeconds = 2.4f;
    engine::TextLabel* notice() const { return notice_.attached() ? notice_.get() : nullptr; }

private:
    friend struct GamesTestAccess;

    // ---- touch (the board's single-touch listener) ----
    bool onTouchBegan(const engine::Touch& touch);
    void onTouchMoved(const engine::Touch& touch);
    void onTouchEnded(const engine::Touch& touch);

    // ---- board and level set-up ----
    // Random(n): a draw from 0 to n - 1; quChance(p): true with chance p.
    int Random(int n);
    bool quChance(float p);
    // Initialise: a fresh run and board for the level; inSprite: a sprite
    // for every cell; gameb: the ready-go is over, the level goes live
    // (LevelRun::start).
    void Initialise();
    void inSprite();
    void gameb();

    // ---- linking and clearing (the rules decide, see clearing.h) ----
    // goCome: the finger arrived on cell (x, y); the link follows it.
    void goCome(int x, int y);
    // quOne: 1 when the marked cells make a clear (two or more).
    int quOne();
    // removeSprite: show a clear the rules made (beams, score, sound,
    // bursts), then insertNum (the rules refill the board) and downSprite
    // (drop the candies).
    void removeSprite(const board::Clear& clear);
    void insertNum();
    void downSprite();
    // insertSprite: survivors take their new tags, new candies are made above
    // the board; stopMenu: the candies have landed, touches count again.
    void insertSprite();
    void stopMenu();

    // ---- score, clock, end ----
    // timeN: one clock tick (every 0.05 s): the goal banner, the time bar, the end.
    void timeN(float dt);

    // ---- layout ----
    // ScreenInitialise: build the HUD and the board, start the ready-go.
    void ScreenInitialise();
    // removeTX / removeTXX: an effect or picture removes itself from the
    // background at the end of its actions.
    void removeTX(engine::Node* node);
    void removeTXX(engine::Node* node);

    // ---- specials and effects ----
    // djHeng: a row special at (c, r) fired, its beam runs across the row;
    // djZong: a column special, down the column; djZH: the cross, both.
    // djTong: the rainbow clears every candy of the kind at (c, r).
    void djHeng(int c, int r);
    void djZong(int c, int r);
    void djZH(int c, int r);
    void djTong(int c, int r);
    // teXiao: the burst and the gain pop-up of one removed candy at p.
    void teXiao(engine::Vec2 p);

    // ---- items (the table in items.h says what each one does) ----
    // DaoJuBtn: a press on the item bar (tags 1 to kItemCount, one per
    // item) or the pack button (the tag after them).
    void DaoJuBtn(engine::Button* sender);
    // Spend the armed item on the touched candy and clear what it clears:
    // DeductZhaDan the bomb, DeductTongSe the same-colour item, DeductShiZi
    // the cross item; deductItem does it for any armed item of the table.
    void DeductZhaDan(int tag) { deductItem(items::itemIndex("ZhaDan"), tag); }
    void DeductTongSe(int tag) { deductItem(items::itemIndex("TongSe"), tag); }
    void DeductShiZi(int tag) { deductItem(items::itemIndex("ShiZi"), tag); }
    void deductItem(int item, int tag);
    // OpenLimitedPack: the limited-pack offer over the board; the clock stops.
    void OpenLimitedPack();

    // ---- pause panel ----
    // menuStop: open the pause panel; nextGameN: continue; muli: a press on
    // one of the panel's sound switches.
    void menuStop(engine::Button* sender);
    void nextGameN(engine::Button* sender);
    void muli(engine::Button* sender);

    // ---- helpers of the board screen ----
    // The cell under a window point: a candy's centre within 25 points on
    // both axes, inside the board's touch area.
    bool cellAt(engine::Vec2 windowPoint, int& c, int& r) const;
    void addBubble(int tag);
    void stripCandy(int tag);
    void stripAll();
    void clearLinkOrLetGo();
    void logPath() const;
    void endLevel();
    void showGoalBanner();
    void showTimeLeft();
    void addBeam(int c, int r, bool horizontal);
    // The time item (and any item used at once): spent, then used.
    void useNow(int item);
    // An armed item's button: armed (or disarmed) while its stock or the
    // crystals cover it, else the limited pack opens.
    void armItem(int item);

    board::BoardModel model_;
    board::LevelRun run_;
    // Where the candies of the clear under way fall (from insertNum to downSprite).
    board::Fall fall_;
    Hud hud_;
    engine::Handle<BigDaLiBao> bigPackOverlay_;
    engine::Handle<DaoJuYinDao> tutorialOverlay_;
    engine::Handle<ShopLimitPrivilege> limitedPackOverlay_;
    engine::Handle<engine::TextLabel> notice_;
};
