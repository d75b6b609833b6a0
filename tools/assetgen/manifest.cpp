// The one table of the game's art and sound. A size that a screen's layout
// fixes is noted next to it; the others were chosen so that the screens,
// composed at their layout positions, look deliberate (see docs/assets.md).
#include "manifest.h"

#include "pictures.h"
#include "sound.h"

namespace art {

namespace {

using Paint = std::function<void(const Image&)>;

// Nothing is drawn here: the closure runs when the entry is painted, once or more for each
// language and density. It captures by value because the label and colours passed in are gone by
// then. A px of 0 is handed on unchanged when the caller gives no type size.
Paint pill(const std::string& label, ButtonColours c, bool pressed, double px = 0) {
    return [=](const Image& img) { pillButton(img, label, c, pressed, px); };
}
// Takes a plain function, so it suits icons that need only the context. Icons with an on or off
// state go through speaker and note, which bind the flag in a lambda.
Paint round(ButtonColours c, bool pressed, void (*icon)(cairo_t*)) {
    return [=](const Image& img) { roundButton(img, c, pressed, icon); };
}
// The state is fixed when the entry is made, so on and off are two separate pictures. Neither has
// a pressed version.
Paint speaker(ButtonColours c, bool on) {
    return [=](const Image& img) { roundButton(img, c, false, [on](cairo_t* cr) { iconSpeaker(cr, on); }); };
}
Paint note(ButtonColours c, bool on) {
    return [=](const Image& img) { roundButton(img, c, false, [on](cairo_t* cr) { iconNote(cr, on); }); };
}
// Used by the off pictures of the speaker and note buttons, so that they differ from the on ones
// in colour as well as by the slash.
ButtonColours greyButton() {
    return {hex(0xa9adbd), hex(0x5c6072)};
}

// The order of entries counts. The picture list is written in this order, and generate reverses
// its jobs, so what stands last here is started before what stands first.
std::vector<ImageAsset> makeImages() {
    std::vector<ImageAsset> v;
    auto add = [&](std::string name, int w, int h, Paint p) { v.push_back({std::move(name), w, h, std::move(p)}); };
    // A screen's background reaches this far beyond the view, so that on
    // today's phones (up to 21:9 upright) and tablets (4:3) the spare space
    // around the view shows more of the same scene, in line with the
    // layout: 160 points above and below, 80 at each side.
    const Bleed scene{80, 160, 80, 160};
    // With the bleed a scene is 640 x 1120 points, or 1920 x 3360 pixels at 3x. The full height
    // over the 480 width is exactly 21:9, and 640 is more than the 600 that a 4:3 screen needs at
    // a height of 800.
    auto addScene = [&](std::string name, Paint p) { v.push_back({std::move(name), 480, 800, std::move(p), scene}); };

    // Candies: 100 x 100, shown at 0.8 in cells of 480/7.
    for (int k = 0; k < 5; ++k) {
        // k counts from 0 but the file names from 1: k = 2 gives t03, dt103, dt203 and dt303. It
        // is captured by value, since the loop is over long before the painters run.
        add("images/t0" + std::to_string(k + 1) + ".png", 100, 100,
            [k](const Image& i) { paintCandy(i, k, Stripes::None); });
        add("images/dt" + std::to_string(101 + k) + ".png", 100, 100,
            [k](const Image& i) { paintCandy(i, k, Stripes::Row); });
        add("images/dt" + std::to_string(201 + k) + ".png", 100, 100,
            [k](const Image& i) { paintCandy(i, k, Stripes::Column); });
        add("images/dt" + std::to_string(301 + k) + ".png", 100, 100,
            [k](const Image& i) { paintCandy(i, k, Stripes::Cross); });
    }
    // Painters that need nothing but the image are passed as they are; those with further
    // arguments are wrapped in a lambda.
    add("images/dt900.png", 100, 100, paintRainbowCandy);
    // The link bubble: at (50, 50) of a candy, scale 1.5, so it rings the candy.
    add("images/paopao.png", 60, 60, paintBubble);
    // Digits: 13 cells of 26 x 34 for '.' to ':'.
    add("images/number.png", 13 * 26, 34, paintNumberStrip);
    add("images/XinShou.png", 420, 620, paintGuidePage);

    // Game screen.
    addScene("images/games/bj.png", paintGameBackground);
    add("images/games/wan.png", 480, 480, paintBoardFrame);  // covers y 80 to 560
    add("images/games/tiaojian.png", 470, 90, paintGoalPanel);
    add("images/games/jindubj.png", 368, 30, paintTimeBarFrame);
    add("images/games/jindu.png", 336, 30, paintTimeBar);
    // The two differ only in the pressed flag, as do the paired pill and round buttons further
    // down. Each pair must keep one size, label or icon, and colour.
    add("images/games/stop1.png", 64, 64, round(orangeButton(), false, iconPause));
    add("images/games/stop2.png", 64, 64, round(orangeButton(), true, iconPause));
    // The closure holds a reference to the element of kItems, not to a copy, so the loop must go
    // on iterating by reference: a by-value item would be gone when the picture is painted.
    for (const items::Item& item : items::kItems)
        add(item.image, 76, 76, [&item](const Image& img) { paintItemButton(img, item); });
    add("images/games/ShangChange_btn.png", 150, 40, paintPackButton);
    add("images/games/ready.png", 240, 100,
        [](const Image& i) { paintBigWord(i, "准备", hex(0xfff27a), hex(0xff8a1a), hex(0xb0400a)); });
    add("images/games/go.png", 260, 110,
        [](const Image& i) { paintBigWord(i, "开始！", hex(0xd4ff7a), hex(0x3cbf2a), hex(0x1f6a10)); });
    add("images/games/winner.png", 320, 96, paintGoalBanner);
    // The files count from 1 and the painter's frames from 0: tt001.png is frame 0 and tt006.png
    // is frame 5.
    for (int f = 1; f <= 6; ++f)
        add("images/games/tt00" + std::to_string(f) + ".png", 100, 100, [f](const Image& i) { paintBurst(i, f - 1); });
    // Here the name and the painter take the same page number, counted from 1, with no shift as
    // for the bursts above.
    for (int page = 1; page <= items::kTutorialItemPages; ++page)
        add(items::tutorialPageImage(page), 420, 620, [page](const Image& i) { paintItemPage(i, page); });
    // Beam particle textures, stretched by the emitter.
    add("images/texiao/light1.png", 32, 32, [](const Image& i) { paintGlow(i, hex(0xffd35a)); });
    add("images/texiao/light2.png", 32, 32, [](const Image& i) { paintGlow(i, hex(0x7fe0ff)); });

    // Title screen.
    addScene("images/insert/main.png", paintTitleBackground);
    add("images/insert/title.png", 400, 200, paintTitleLogo);
    add("images/insert/TeXiao_1.png", 400, 400, [](const Image& i) { paintSunburst(i, 16, 0.55); });
    add("images/insert/TeXiao_2.png", 300, 300, paintSparkleRing);
    // Labels are given in Chinese, the shared language. Painting under another language tells
    // whether the words change, and only then does that language get a file of its own.
    add("images/insert/play.png", 220, 84, pill("开始游戏", greenButton(), false));
    add("images/insert/GameGuide_1.png", 72, 72, round(blueButton(), false, iconQuestion));
    add("images/insert/GameGuide_2.png", 72, 72, round(blueButton(), true, iconQuestion));
    add("images/insert/musicon.png", 72, 72, speaker(greenButton(), true));
    add("images/insert/musicoff.png", 72, 72, speaker(greyButton(), false));
    add("images/insert/listenon.png", 72, 72, note(pinkButton(), true));
    add("images/insert/listenoff.png", 72, 72, note(greyButton(), false));

    // Level map.
    addScene("images/level/bj.png", paintMapBackground);
    add("images/level/Guan_1.png", 72, 72, paintLevelButton);
    add("images/level/Guan_2.png", 72, 72, paintLevelLock);
    for (int s = 1; s <= 3; ++s)
        add("images/level/xing_" + std::to_string(s) + ".png", 66, 44, [s](const Image& i) { paintStarStrip(i, s); });
    add("images/level/back_1.png", 120, 50, pill("返回", blueButton(), false));
    add("images/level/back_2.png", 120, 50, pill("返回", blueButton(), true));

    // Shop.
    add("images/Shop/ShangCheng.png", 84, 84, [](const Image& i) {
        // The button is painted first, so the caption lies over the lower part of the bag. Its x
        // of 42 is half the width of 84 and must change with it.
        roundButton(i, pinkButton(), false, iconBag);
        Pen cr(i);
        TextStyle st;
        st.px = 17;
        st.outlineWidth = 2.5;
        st.outline = hex(0x8a1a50);
        drawText(cr, "商城", 42, 64, st);
    });
    add("images/Shop/Shop.png", 440, 700, [](const Image& i) { paintShopBoard(i); });
    add("images/Shop/buy_btn_1.png", 130, 56, pill("领取", greenButton(), false));
    add("images/Shop/buy_btn_2.png", 130, 56, pill("领取", greenButton(), true));

    // Dialogs and the pause panel.
    add("images/tankuang/mu.png", 480, 800, paintCurtain);
    add("images/tankuang/stop.png", 460, 420, paintPausePanel);
    add("images/tankuang/xun.png", 460, 440, paintIntroPanel);
    add("images/tankuang/win.png", 380, 340, paintWinPanel);
    add("images/tankuang/over.png", 480, 100, paintWinBanner);
    add("images/tankuang/num.png", 380, 36, paintScoreFrame);
    add("images/tankuang/shibai.png", 440, 450, paintLosePanel);
    add("images/tankuang/off.png", 420, 80, paintGoalFrame);
    add("images/tankuang/xing.png", 80, 80, paintBigStar);
    add("images/tankuang/kong.png", 63, 35, paintSlot);  // its icon sits at (31.5, 17.5)
    // At 58 x 31 these fit the 63 x 35 slot with 2.5 points to spare at each side and 2 above and
    // below. The first three are told apart by their stripes; the fourth passes None and sets the
    // flag instead.
    add("images/tankuang/heng.png", 58, 31, [](const Image& i) { paintBonusIcon(i, Stripes::Row, false); });
    add("images/tankuang/shu.png", 58, 31, [](const Image& i) { paintBonusIcon(i, Stripes::Column, false); });
    add("images/tankuang/shi.png", 58, 31, [](const Image& i) { paintBonusIcon(i, Stripes::Cross, false); });
    add("images/tankuang/tong.png", 58, 31, [](const Image& i) { paintBonusIcon(i, Stripes::None, true); });
    add("images/tankuang/goto_1.png", 200, 68, pill("继续", greenButton(), false));
    add("images/tankuang/goto_2.png", 200, 68, pill("继续", greenButton(), true));
    add("images/tankuang/end_1.png", 200, 68, pill("结束", redButton(), false));
    add("images/tankuang/end_2.png", 200, 68, pill("结束", redButton(), true));
    add("images/tankuang/start_1.png", 200, 68, pill("开始", greenButton(), false));
    add("images/tankuang/start_2.png", 200, 68, pill("开始", greenButton(), true));
    add("images/tankuang/agen_1.png", 220, 68, pill("再来一次", orangeButton(), false));
    add("images/tankuang/agen_2.png", 220, 68, pill("再来一次", orangeButton(), true));
    add("images/tankuang/btn_close_1.png", 56, 56, round(redButton(), false, iconClose));
    add("images/tankuang/btn_close_2.png", 56, 56, round(redButton(), true, iconClose));
    // Win panel buttons, shown at 1.2 and 110 apart: one type size for the
    // three, the largest at which "再来一次" fits its button.
    add("images/tankuang/btn_menu.png", 88, 58, pill("菜单", blueButton(), false, 18));
    // At 1.2 a button is 105.6 points wide, so a spacing of 110 leaves a gap of 4.4. A wider
    // picture would soon touch its neighbour.
    add("images/tankuang/btn_agen.png", 88, 58, pill("再来一次", orangeButton(), false, 18));
    add("images/tankuang/btn_next.png", 88, 58, pill("下一关", greenButton(), false, 18));
    // These four show the same controls as the title screen's 72-point ones, but are painted anew
    // at 80 rather than scaled up.
    add("images/tankuang/music.png", 80, 80, speaker(greenButton(), true));
    add("images/tankuang/musicclose.png", 80, 80, speaker(greyButton(), false));
    add("images/tankuang/button.png", 80, 80, note(pinkButton(), true));
    add("images/tankuang/buttonclose.png", 80, 80, note(greyButton(), false));

    // The application icon for menus, docks and the web app, at the sizes they use.
    for (int n : appIconSizes()) add("icons/sweetlink-" + std::to_string(n) + ".png", n, n, paintAppIcon);
    for (int n : maskableIconSizes()) add("icons/maskable-" + std::to_string(n) + ".png", n, n, paintMaskableIcon);
    return v;
}

}  // namespace

// Keep 1 in the list and each value single. The generator writes the 1x file in any case, while
// the manifest prints only what is listed here, and the picture list finds where to leave out the
// comma by comparing with the first value.
const std::vector<int>& paintDensities() {
    static const std::vector<int> densities = {1, 2, 3};
    return densities;
}

// Built on the first call and kept until the program ends. The paint jobs hold references to the
// entries while they run on several threads, so the table must not change after that.
const std::vector<ImageAsset>& imageManifest() {
    static const std::vector<ImageAsset> images = makeImages();
    return images;
}

// The loop stands last so that generate, which reverses its jobs, starts it first. Its name is
// also compared there to pick the lower bit rate, so a rename must be made in both places.
const std::vector<SoundAsset>& soundManifest() {
    static const std::vector<SoundAsset> sounds = {
        {"musics/menu.mp3", synthClick},      {"musics/remove.mp3", synthPop},  {"musics/down.mp3", synthFall},
        {"musics/readygo.mp3", synthReadyGo}, {"musics/win.mp3", synthFanfare}, {"musics/over.mp3", synthFail},
        {"musics/goto.mp3", synthChime},      {"musics/lisent.mp3", synthLoop},
    };
    return sounds;
}

}  // namespace art
