// Where the board's cells stand on the screen, in design points (the 480 x
// 800 layout every window is fitted to; origin at the lower left). Row 0 is
// the top row.
#pragma once

namespace board {

// One cell's side, and the centre of the lower left cell (column 0, row 6).
constexpr float kCellSize = 480.0f / 7.0f;
constexpr float kBoardLeft = kCellSize / 2.0f;
constexpr float kBoardBottom = 80.0f + kCellSize / 2.0f;

struct Point {
    float x = 0, y = 0;
};

constexpr Point cellCentre(int c, int r) {
    return {kBoardLeft + kCellSize * static_cast<float>(c), kBoardBottom + kCellSize * static_cast<float>(6 - r)};
}

}  // namespace board
