// Plays every level headless with a simple bot and reports whether the
// levels can be won: a table (CSV and Markdown) and a chart (PNG).
//
// The bot plays like a patient player: it waits for the board to settle,
// finds the longest link of one kind it can drag (depth-first over the
// eight neighbours of each cell) and drags it through the real touch input.
// It gets the big gift pack's stock at every level and spends it: the time
// item when the clock runs low, the cross item when no link of four exists.
//
//   balance [--levels A-B] [--seeds N] [--out DIR] [--assets DIR]
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/headless.h"
#include "game/app/game_application.h"
#include "game/app/script_commands.h"
#include "game/board/games.h"
#include "game/rules/board_layout.h"
#include "game/rules/items.h"
#include "game/state/only_one.h"
#include "game/state/stored_keys.h"

namespace {

using engine::Vec2;

// The items the expert spends, found in the item table by what they do.
const items::Item& itemDoing(items::Effect effect) {
    // Returns a reference to the first table entry with this effect, so the order of the table
    // decides between several.
    for (const items::Item& item : items::kItems)
        if (item.effect == effect) return item;
    // With no match the first entry stands in, so callers get an item in any case and need no null
    // check.
    return items::kItems[0];
}
const items::Item& timeItem() {
    return itemDoing(items::Effect::AddTime);
}
const items::Item& crossItem() {
    return itemDoing(items::Effect::ClearCross);
}

// Turns a cell's tag, 0 to 48, into the point to touch, in the form the director's touch call
// takes.
Vec2 cellCentre(int tag) {
    board::Point p = board::cellCentre(board::columnOf(tag), board::rowOf(tag));
    return {p.x, p.y};
}

// Searches by backtracking: cur is the link being tried, used marks its cells, and best keeps the
// longest link so far. Nothing clears best between searches, so a Finder is good for one call of
// longest() on one state of the board. It holds a reference to the game and must not outlive it.
struct Finder {
    explicit Finder(const Games& games) : g(games) {}
    const Games& g;
    std::vector<int> best, cur;
    std::vector<bool> used = std::vector<bool>(49, false);
    // longest() sets its own budget before each start cell, so this value matters only to a direct
    // call of dfs.
    long budget = 20000;
    // Tags run row by row: tag 10 is kinds[1][3].
    int kind(int t) const { return g.model().kinds[t / 7][t % 7]; }
    // Expects t to be in cur and marked in used already. Each step undoes its own push and mark,
    // so the caller gets both back unchanged.
    void dfs(int t, int k) {
        // The number of paths can explode on a large patch of one kind. Counting calls instead of
        // time keeps the result the same on every machine. When the budget runs out, the open
        // calls still unwind and restore cur and used.
        if (--budget < 0) return;
        // Strictly longer, so the first link found wins among equals.
        if (cur.size() > best.size()) best = cur;
        for (int n = 0; n < 49; ++n) {
            if (used[n] || !board::neighbours(t, n) || kind(n) != k) continue;
            used[n] = true;
            cur.push_back(n);
            dfs(n, k);
            cur.pop_back();
            used[n] = false;
        }
    }
    std::vector<int> longest() {
        // The longest link may begin at any cell, so each one is tried. A fresh budget per start
        // keeps one big patch from using up the search for the rest.
        for (int s = 0; s < 49; ++s) {
            int k = kind(s);
            // Cells of kind 100 start no link, and since dfs only steps to cells of the same kind,
            // they can't be part of one either.
            if (k == 100) continue;
            used.assign(49, false);
            used[s] = true;
            cur = {s};
            budget = 4000;
            dfs(s, k);
        }
        // Empty if no cell could start a link, one cell if no two neighbours match; play() checks
        // for both.
        return best;
    }
};

// The score and star lists get one entry per seed, in seed order, so the same index means the same
// game. A win is a score that reaches goal.
struct Result {
    int level = 0, goal = 0;
    std::vector<int> scores, stars;  // the expert bot
    int wins = 0;
    std::vector<int> casual, casualStars;  // the casual bot
    int casualWins = 0;
};

// How a bot plays: an expert sees the longest link at once and spends its
// items; a casual player thinks a while, settles for short links and never
// spends anything.
struct Style {
    // The defaults describe the expert; 49 is the whole board, so its links are never cut. main
    // fills the casual style by position, so the order of the fields matters.
    bool items = true;
    double thinkSeconds = 0;
    size_t maxChain = 49;
};

// Drives the game from outside: it writes settings, sends touches, runs frames and reads the
// game's state to decide what to do next. The runtime is held by reference and must outlive the
// bot.
class Bot {
public:
    Bot(engine::HeadlessRuntime& rt, Style style) : rt_(rt), style_(style) {}

    // Plays one level to its end and returns the final score.
    int play(int level, long seed) {
        auto& s = rt_.settings();
        s.setInt(stored::kItemTutorialDone, 1);
        s.setInt(stored::kBigPackGiven, 1);
        // The stock of the big gift pack, which every player gets from level 2 on.
        s.setInt(stored::kCrystals, items::kBigGiftPack.crystals);
        // The same index is used for the item table and the pack's amounts, so the two have to
        // stay in the same order.
        for (int i = 0; i < items::kItemCount; ++i) s.setInt(items::kItems[i].key, items::kBigGiftPack.items[i]);
        // The map draws each special kind at about even odds.
        static const int masks[] = {0, 1, 10, 11};
        // Seeds take the masks in turn: seed 5 gets masks[1], and four seeds in a row cover all
        // four. The seed must not be negative.
        startLevelNow(level, masks[seed % 4]);
        rt_.frame();
        // Bounds the turns, not the frames, as a drag runs several. A level that reaches the bound
        // returns the score it has by then.
        for (int guard = 0; guard < 200000; ++guard) {
            // Looked up anew each turn, since running frames may change the scene. Without a game
            // on screen the result is -1, which playSeeds records like any other score.
            Games* g = games();
            if (!g) return -1;
            if (g->run().ended) break;
            // Both items and links wait for a started, settled board; a link searched earlier
            // could be gone by the time it is dragged.
            if (!g->run().started || g->run().busy) {
                rt_.frame();
                continue;
            }
            // The stock is read from the settings each time, so the bot stops tapping once it is
            // used up. After the tap the loop starts over and looks at the game afresh.
            if (style_.items && g->run().ticksLeft < 120 && s.getInt(timeItem().key) > 0) {
                tap(timeItem().at.x, timeItem().at.y);
                rt_.frame();
                continue;
            }
            std::vector<int> chain = Finder(*g).longest();
            // The front part of a link is itself a link, so cutting the tail is enough: the casual
            // bot drags the first five cells of a link of eight.
            if (chain.size() > style_.maxChain) chain.resize(style_.maxChain);
            if (style_.items && chain.size() < 4 && s.getInt(crossItem().key) > 0) {
                tap(crossItem().at.x, crossItem().at.y);  // arm the cross item, then touch the centre cell
                // A frame between the two taps lets the first be handled before the cell is
                // touched. Tag 24 is row 3, column 3 of the 7 by 7 board.
                rt_.frame();
                tap(cellCentre(24).x, cellCentre(24).y);
                rt_.frame();
                continue;
            }
            // One cell is no link. The bot lets time pass, and the level may end meanwhile. Links
            // of two or three are still dragged when the cross item isn't used.
            if (chain.size() < 2) {
                rt_.frame();
                continue;
            }
            drag(chain);
            // Thinking follows the drag, so the first link of a level comes without delay.
            if (style_.thinkSeconds > 0) rt_.advance(style_.thinkSeconds);
        }
        // The score comes from OnlyOne's single instance, not from the scene; playSeeds resets it
        // before each game so no score carries over.
        return OnlyOne::firstOnlyOne()->getmynumber();
    }

private:
    // Null when there is no scene, the scene is empty, or its first child is not a Games. Only the
    // first child is looked at.
    Games* games() {
        auto* sc = engine::director().runningScene();
        if (!sc || sc->children().empty()) return nullptr;
        return dynamic_cast<Games*>(sc->children().front());
    }
    // Runs a frame between press and release but none after it; callers run that one themselves.
    void tap(float x, float y) {
        engine::director().touch(engine::TouchPhase::Began, {x, y});
        rt_.frame();
        engine::director().touch(engine::TouchPhase::Ended, {x, y});
    }
    // Needs at least one cell. Each cell gets its own frame, so the game sees every step of the
    // path instead of one jump from first to last. A link of three takes four frames, the last one
    // after the finger lifts.
    void drag(const std::vector<int>& chain) {
        Vec2 p = cellCentre(chain[0]);
        engine::director().touch(engine::TouchPhase::Began, p);
        for (size_t i = 1; i < chain.size(); ++i) {
            rt_.frame();
            p = cellCentre(chain[i]);
            engine::director().touch(engine::TouchPhase::Moved, p);
        }
        rt_.frame();
        engine::director().touch(engine::TouchPhase::Ended, p);
        rt_.frame();
    }
    engine::HeadlessRuntime& rt_;
    Style style_;
};

// One bot style over the seeds of a level, each in a fresh game.
void playSeeds(int level, int seeds, Style style, int goal, std::vector<int>& scores, std::vector<int>& stars,
               int& wins) {
    for (int s = 0; s < seeds; ++s) {
        engine::HeadlessRuntime::Options o;
        // Depends only on level and seed, so both bot styles start from the same clock, and a
        // repeated run does too.
        o.clockStart = 1700000000.0 + level * 1009 + s * 7919;
        engine::HeadlessRuntime rt(o);
        // Global state outlives the runtime, so it is reset before the game launches. app is
        // declared after rt and is therefore destroyed first.
        OnlyOne::resetForNewRun();
        GameApplication app;
        rt.launch(app);
        int score = Bot(rt, style).play(level, s);
        scores.push_back(score);
        // Has to be read while this game's runtime still exists; a level without a stored value
        // counts as 0 stars.
        stars.push_back(rt.settings().getInt(guanAKey(level), 0));
        if (score >= goal) ++wins;
    }
}

// Needs at least one result, in rising order of level, as the first and last set the horizontal
// range.
void chart(const std::vector<Result>& results, const std::string& file) {
    const int W = 1280, H = 600, L = 80, R = 30, T = 50, B = 60;
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_t* cr = cairo_create(surf);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // Starting at 1 keeps the scale above zero, so Y never divides by zero; rounding up then gives
    // at least 5000. A maximum of 12300 becomes 15000.
    double maxY = 1;
    for (auto& r : results) {
        maxY = std::max(maxY, static_cast<double>(r.goal) * 2);
        for (int s : r.scores) maxY = std::max(maxY, static_cast<double>(s));
    }
    maxY = std::ceil(maxY / 5000) * 5000;
    int first = results.front().level, last = results.back().level;
    // For levels 1 to 100 the plot runs from x = 80 to 1250. The max keeps a single level from
    // dividing by zero and puts it at the left edge.
    auto X = [&](double level) { return L + (level - first) / std::max(1, last - first) * (W - L - R); };
    // Cairo's y grows downwards, so values are subtracted from the bottom: 0 lands at 540 and maxY
    // at 50.
    auto Y = [&](double v) { return H - B - v / maxY * (H - T - B); };
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i <= 5; ++i) {
        double v = maxY * i / 5;
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_move_to(cr, L, Y(v));
        cairo_line_to(cr, W - R, Y(v));
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        cairo_move_to(cr, 10, Y(v) + 4);
        cairo_show_text(cr, buf);
    }
    // About ten labels: levels 1 to 100 step by 99 / 10 = 9, giving 1, 10, 19 and so on to 100.
    // Short ranges would step by 0 and never end without the max.
    for (int lv = first; lv <= last; lv += std::max(1, (last - first) / 10)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d", lv);
        cairo_move_to(cr, X(lv) - 8, H - B + 20);
        cairo_show_text(cr, buf);
    }
    // Joins one value per level into a single path; value picks the number to plot from a Result.
    auto line = [&](double r, double g, double b, double width, auto value) {
        cairo_set_source_rgb(cr, r, g, b);
        cairo_set_line_width(cr, width);
        for (size_t i = 0; i < results.size(); ++i) {
            double x = X(results[i].level), y = Y(value(results[i]));
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_stroke(cr);
    };
    auto mean = [](const Result& r) {
        double s = 0;
        for (int v : r.scores) s += v;
        return r.scores.empty() ? 0.0 : s / static_cast<double>(r.scores.size());
    };
    line(0.85, 0.2, 0.2, 2.5, [](const Result& r) { return static_cast<double>(r.goal); });
    line(0.95, 0.6, 0.2, 1, [](const Result& r) { return r.goal * 2.0; });
    line(0.2, 0.4, 0.85, 2.5, mean);
    auto casualMean = [](const Result& r) {
        double s = 0;
        for (int v : r.casual) s += v;
        return r.casual.empty() ? 0.0 : s / static_cast<double>(r.casual.size());
    };
    line(0.2, 0.65, 0.3, 2.5, casualMean);
    // min_element needs a non-empty list, which main ensures by playing at least one seed.
    line(0.5, 0.8, 0.5, 1,
         [](const Result& r) { return static_cast<double>(*std::min_element(r.casual.begin(), r.casual.end())); });
    // The colours repeat those of the line calls above, so a change to one needs the same change
    // here.
    struct Key {
        const char* text;
        double r, g, b;
    } keys[] = {{"goal (1 star)", 0.85, 0.2, 0.2},
                {"3 stars (twice the goal)", 0.95, 0.6, 0.2},
                {"expert bot, mean", 0.2, 0.4, 0.85},
                {"casual bot, mean", 0.2, 0.65, 0.3},
                {"casual bot, worst", 0.5, 0.8, 0.5}};
    double kx = L + 10;
    for (auto& k : keys) {
        cairo_set_source_rgb(cr, k.r, k.g, k.b);
        cairo_rectangle(cr, kx, 18, 18, 10);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, kx + 24, 28);
        cairo_show_text(cr, k.text);
        kx += 215;
    }
    cairo_move_to(cr, W / 2 - 20, H - 15);
    cairo_show_text(cr, "level");
    cairo_surface_write_to_png(surf, file.c_str());
    cairo_destroy(cr);
    cairo_surface_destroy(surf);
}

}  // namespace

constexpr const char* kBalanceUsage = "usage: balance [--levels A-B] [--seeds N] [--out DIR] [--assets DIR]\n";

int main(int argc, char** argv) {
    int from = 1, to = 100, seeds = 3;
    std::string out = "docs", assets = SWEETLINK_ASSET_DIR;
    // Options come in pairs of name and value, hence the step of 2. Help is checked first because
    // it takes no value.
    for (int i = 1; i < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kBalanceUsage, stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "balance: %s needs a value\n%s", a.c_str(), kBalanceUsage);
            return 2;
        }
        std::string v = argv[i + 1];
        if (a == "--levels") {
            // "5-12" is accepted; "7" yields one number and "12-5" runs backwards, so both are
            // refused. This also guarantees at least one level for the chart.
            if (std::sscanf(v.c_str(), "%d-%d", &from, &to) != 2 || from < 1 || to < from) {
                std::fprintf(stderr, "balance: bad level range %s\n", v.c_str());
                return 2;
            }
        } else if (a == "--seeds") {
            // atoi turns text that is no number into 0, which becomes 1 here. The worst scores
            // need at least one game per level.
            seeds = std::max(1, std::atoi(v.c_str()));
        } else if (a == "--out") {
            out = v;
        } else if (a == "--assets") {
            assets = v;
        } else {
            std::fputs(kBalanceUsage, stderr);
            return 2;
        }
    }
    engine::setAssetRoot(assets);
    std::vector<Result> results;
    for (int level = from; level <= to; ++level) {
        Result res;
        res.level = level;
        res.goal = board::goalScoreFor(level);
        playSeeds(level, seeds, Style{}, res.goal, res.scores, res.stars, res.wins);
        playSeeds(level, seeds, Style{false, 1.5, 5}, res.goal, res.casual, res.casualStars, res.casualWins);
        // Progress goes to stderr, leaving stdout to the closing summary.
        std::fprintf(stderr, "level %d: goal %d, scores", level, res.goal);
        for (int v : res.scores) std::fprintf(stderr, " %d", v);
        std::fprintf(stderr, "; casual");
        for (int v : res.casual) std::fprintf(stderr, " %d", v);
        std::fprintf(stderr, "\n");
        results.push_back(res);
    }
    // Opening a stream doesn't create directories, so the output directory must exist beforehand.
    std::ofstream csv(out + "/balance.csv");
    std::ofstream md(out + "/balance.md");
    csv << "level,goal,expert_mean,expert_worst,expert_win_rate,expert_stars,casual_mean,casual_worst,casual_win_rate,"
           "casual_stars\n";
    // This text restates the bots' thresholds, the casual style's numbers and the masks by hand,
    // so it has to be edited whenever they change.
    md << "# Level balance\n\n"
       << "Two bots played every level " << seeds << " times each, headless, through the real touch input "
       << "(`tools/balance`). The expert drags the longest link it can find the moment the board settles, and "
       << "spends the big gift pack's stock (the time item when the clock runs low, the cross item when no link "
       << "of four exists). The casual player thinks 1.5 s between links, drags at most five candies and spends "
       << "nothing. Special masks cycle through 0, 1, 10 and 11. Regenerate with "
       << "`build/tools/balance/balance --out docs` (a release build takes about a minute).\n\n"
       << "![goal and bot scores per level](balance.png)\n\n"
       << "| level | goal | expert mean | expert worst | expert wins | casual mean | casual worst | casual wins | "
          "casual stars |\n|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    int never = 0, casualNever = 0;
    auto avg = [](const std::vector<int>& v) {
        double s = 0;
        for (int x : v) s += x;
        return v.empty() ? 0.0 : s / static_cast<double>(v.size());
    };
    for (auto& r : results) {
        // A double, so the win rate is not cut to a whole number: 2 wins of 3 give 0.67 in the CSV
        // and 67 % in the table.
        double n = static_cast<double>(r.scores.size());
        int worst = *std::min_element(r.scores.begin(), r.scores.end());
        int cworst = *std::min_element(r.casual.begin(), r.casual.end());
        if (r.wins == 0) ++never;
        if (r.casualWins == 0) ++casualNever;
        char buf[320];
        std::snprintf(buf, sizeof buf, "%d,%d,%.0f,%d,%.2f,%.2f,%.0f,%d,%.2f,%.2f\n", r.level, r.goal, avg(r.scores),
                      worst, r.wins / n, avg(r.stars), avg(r.casual), cworst, r.casualWins / n, avg(r.casualStars));
        csv << buf;
        std::snprintf(buf, sizeof buf, "| %d | %d | %.0f | %d | %.0f %% | %.0f | %d | %.0f %% | %.1f |\n", r.level,
                      r.goal, avg(r.scores), worst, r.wins / n * 100, avg(r.casual), cworst, r.casualWins / n * 100,
                      avg(r.casualStars));
        md << buf;
    }
    md << "\nLevels the expert never won: " << never << " of " << results.size()
       << ". Levels the casual player never won: " << casualNever << ".\n";
    chart(results, out + "/balance.png");
    std::printf("balance: %zu levels, expert never won %d, casual never won %d; wrote %s/balance.{csv,md,png}\n",
                results.size(), never, casualNever, out.c_str());
    return 0;
}
