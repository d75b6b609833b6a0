// Painters for every picture of the game, grouped by where it is seen.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "canvas.h"
#include "game/rules/items.h"

namespace art {

// Candies and board effects (candies.cpp).
enum class Stripes { None, Row, Column, Cross };
void paintCandy(const Image& img, int kind, Stripes stripes);
void paintRainbowCandy(const Image& img);
void paintBubble(const Image& img);
void paintBurst(const Image& img, int frame);  // frame 0 to 5
void paintGlow(const Image& img, Rgb colour);
void paintNumberStrip(const Image& img);  // '.', '/', '0'..'9', '+' in 26 x 34 cells
void paintBonusIcon(const Image& img, Stripes stripes, bool rainbow);
void paintSlot(const Image& img);

// Icons in a unit box (-1..1), white with a dark edge (icons.cpp).
void iconPause(cairo_t* cr);
void iconClock(cairo_t* cr);
void iconBomb(cairo_t* cr);
void iconRainbow(cairo_t* cr);
void iconCross(cairo_t* cr);
void iconSpeaker(cairo_t* cr, bool on);
void iconNote(cairo_t* cr, bool on);
void iconQuestion(cairo_t* cr);
void iconClose(cairo_t* cr);
void iconLock(cairo_t* cr);
void iconBag(cairo_t* cr);

// Screens, panels and buttons (screens.cpp).
void paintGameBackground(const Image& img);
void paintTitleBackground(const Image& img);
void paintMapBackground(const Image& img);
void paintCurtain(const Image& img);
void paintBoardFrame(const Image& img);
void paintGoalPanel(const Image& img);
void paintTimeBar(const Image& img);
void paintTimeBarFrame(const Image& img);
void paintItemButton(const Image& img, const items::Item& item);
void paintPackButton(const Image& img);
void paintBigWord(const Image& img, const std::string& text, Rgb top, Rgb bottom, Rgb outline);
void paintGoalBanner(const Image& img);
void paintGuidePage(const Image& img);
// Item page `page` (from 1) of the tutorial, and the shop board, from the
// item table (the game's own by default; a test paints another).
void paintItemPage(const Image& img, int page, std::span<const items::Item> table = items::kItems);
void paintTitleLogo(const Image& img);
void paintSunburst(const Image& img, int rays, double alpha);
void paintSparkleRing(const Image& img);
void paintLevelButton(const Image& img);
void paintLevelLock(const Image& img);
void paintStarStrip(const Image& img, int stars);
void paintShopBoard(const Image& img, std::span<const items::Pack> packs = items::kShopPacks,
                    std::span<const items::Item> table = items::kItems);
void paintPausePanel(const Image& img);
void paintIntroPanel(const Image& img);
void paintWinPanel(const Image& img);
void paintWinBanner(const Image& img);
void paintScoreFrame(const Image& img);
void paintLosePanel(const Image& img);
void paintGoalFrame(const Image& img);
void paintBigStar(const Image& img);

// The application icon at any square size (appicon.cpp), and the sizes made;
// the same icon as a scalable vector picture (kAppIconSvg, 512 px square).
void paintAppIcon(const Image& img);
const std::vector<int>& appIconSizes();
inline constexpr const char* kAppIconSvg = "icons/sweetlink.svg";
void writeAppIconSvg(const std::string& path);
// The icon for masks of any shape: full bleed, the candy in the safe circle.
void paintMaskableIcon(const Image& img);
const std::vector<int>& maskableIconSizes();

}  // namespace art
