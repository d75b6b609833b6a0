// Which specials the map enabled for one play of a level, as the play state
// stores it: a decimal number whose digits are switches. Ones: row specials,
// tens: column specials, hundreds: cross specials; 1000 to 1999 enables the
// rainbow candy. A digit other than 1 switches nothing, and from 2000 on the
// rainbow is off while the lower digits still count.
#pragma once

namespace board {

class SpecialMask {
public:
    static constexpr int kRows = 1;
    static constexpr int kColumns = 10;
    static constexpr int kCrosses = 100;
    static constexpr int kRainbow = 1000;

    constexpr SpecialMask() = default;
    constexpr explicit SpecialMask(int value) : value_(value) {}

    constexpr bool rows() const { return value_ % 10 == 1; }
    constexpr bool columns() const { return value_ / 10 % 10 == 1; }
    constexpr bool crosses() const { return value_ / 100 % 10 == 1; }
    constexpr bool rainbow() const { return value_ >= 1000 && value_ <= 1999; }
    constexpr int value() const { return value_; }

private:
    int value_ = 0;
};

}  // namespace board
