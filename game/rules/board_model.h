// The rules of one board of seven by seven candies, with nothing drawn:
// which candy and special sits in each cell, which cells are marked for the
// next clear, the link the finger has drawn, what a move of the finger does
// to it, the points of a clear and where the candies fall afterwards.
// The game screen owns one model and turns its answers into sprites.
#pragma once

#include <string>

#include "game/rules/random48.h"

namespace board {

constexpr int kSide = 7;
constexpr int kCells = kSide * kSide;
constexpr int kNoCell = -1;
constexpr int kRainbowKind = 100;
constexpr int kRainbowCode = 900;

// Cell tag = column + 7 * row, row 0 at the top.
inline int tagOf(int c, int r) {
    return c + kSide * r;
}
inline int columnOf(int tag) {
    return tag % kSide;
}
inline int rowOf(int tag) {
    return tag / kSide;
}
inline bool onBoard(int tag) {
    return tag >= 0 && tag < kCells;
}

// The eight cells around a cell. The ends of a row do not wrap onto the
// next row, and a cell that is not on the board has no neighbours.
bool neighbours(int tagA, int tagB);

// A kind and special code that belong together: a plain kind (0 to 4) with
// no special, a row, column or cross special of its own kind (kind + 101,
// + 201, + 301), or the rainbow (kind 100, code 900).
bool validCandy(int kind, int special);

// What a special candy does when it is on a cleared link.
enum class Effect { None, Row, Column, Cross };
Effect effectOf(int specialCode);

// The image of a candy: "images/t0%d.png" for a plain one, "images/dt%d.png"
// for a special or the rainbow candy.
std::string candyImage(int kind, int special);

// ---- level parameters -------------------------------------------------
inline int goalScoreFor(int level) {
    return 500 + 400 * level;
}
// A full clock in ticks of 0.05 s.
inline int levelTicksFor(int level) {
    return 1000 + 12 * level;
}
// The clock after the time item: 400 + 12 L ticks more, never beyond full.
int ticksWithTimeItem(int ticks, int level);
// Points of a clear of `marked` cells at a level; nothing for no cell.
int gainFor(int marked, int level);
// Stars of a won level: 1, 2 from one and a half times the goal, 3 from twice.
int starsFor(int score, int goal);

class BoardModel {
public:
    // Grid arrays are [row][column]; the flat index is the cell's tag.
    int kinds[kSide][kSide] = {};
    int specials[kSide][kSide] = {};
    int marks[kSide][kSide] = {};
    // The link's tags in linking order; empty entries hold -1.
    int path[kCells] = {};
    int pathTop = 0;

    // The kind of the candy that started the link (plain kinds 0 to 4, or
    // the rainbow's 100); the link grows only over this kind.
    int linkKind = 0;

    int& kindAt(int tag) { return kinds[rowOf(tag)][columnOf(tag)]; }
    int kindAt(int tag) const { return kinds[rowOf(tag)][columnOf(tag)]; }
    int& markAt(int tag) { return marks[rowOf(tag)][columnOf(tag)]; }
    int markAt(int tag) const { return marks[rowOf(tag)][columnOf(tag)]; }
    int& specialAt(int tag) { return specials[rowOf(tag)][columnOf(tag)]; }
    int specialAt(int tag) const { return specials[rowOf(tag)][columnOf(tag)]; }
    // The newest cell of the link.
    int head() const { return path[pathTop]; }

    // A new candy for one cell, by the level's special mask: kind first, then
    // the row, column, cross and rainbow tests, each a 3-in-100 draw that
    // counts only when the mask enables it.
    void drawCell(int tag, int mask, Rand48& rng);
    // A fresh board: every cell drawn, nothing marked, the path empty.
    void fill(int mask, Rand48& rng);

    void clearPath();
    void clearMarks();
    int markedCount() const;
    void markRow(int r);
    void markColumn(int c);
    void markKind(int kind);
    void appendToPath(int tag);

    // What the finger arriving on cell `cur` does to the link.
    enum class Move {
        None,      // nothing happens
        Blocked,   // a free neighbour of another kind: nothing is added
        Extend,    // a free neighbour of the link's kind joins the link
        Rainbow,   // a rainbow candy meets a neighbour of another kind
        StepBack,  // back onto the previous cell: the head leaves the link
        Close,     // onto an older cell of the link next to the head
    };
    Move classifyMove(int cur, int chainKind) const;

    // ---- the link, edited as the finger draws it ----
    // The finger goes down on a cell: it is marked and starts the link, whose
    // kind becomes the cell's.
    void startLink(int tag);
    // The finger arrives on cell `tag`: classifies the move and makes its edit
    // of the link. Extend and Rainbow mark the cell and add it to the link;
    // StepBack unmarks the head and takes it off; Blocked, Close and None
    // change nothing (a Close is cleared or let go by the caller).
    Move stepTo(int tag);
    // The cells of the link in linking order, up to the first empty entry.
    int linkLength() const;

    // After a clear: draws new candies for the marked cells, then lets every
    // column's survivors fall below them, keeping their order. The marks
    // stay, so the sprites can still be matched to the old cells.
    void refill(int mask, Rand48& rng);
    // Marked cells below (c, r) in its column.
    int markedBelow(int c, int r) const;
    int markedInColumn(int c) const;
};

}  // namespace board
