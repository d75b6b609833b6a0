// Every node tag and draw order (z) the game gives its nodes on purpose, in
// one place: tags are how a screen finds a node again (and how the dump,
// scripts and tests name it), z decides what draws over what (larger on
// top; equal z in the order of adding). A z of 0 is not listed.
#pragma once

namespace tags {

// ---- the game screen (Games) -------------------------------------------
// The candy of a cell carries the cell's tag, 0 to 48 (board::tagOf).
constexpr int kBackground = -1000;  // the background picture; the board's nodes hang under it
constexpr int kGoalPanel = -999;
constexpr int kBoardFrame = -888;
constexpr int kHudMenu = -998;  // pause, item and pack buttons
constexpr int kPauseButton = -500;
constexpr int kTimeBar = -345;       // the bar inside its frame
constexpr int kScoreLabel = 12345;   // on the background
constexpr int kPauseCurtain = -799;  // the open pause panel's curtain
// Item buttons carry their item's index + 1 (items::kItems); the pack
// button the tag after the last item.
constexpr int itemButton(int item) {
    return item + 1;
}

// ---- two-state switches (title screen, pause panel) --------------------
// A switch's off-state button carries the negated tag of its on-state one.
constexpr int kEffectsOn = -100;  // sound effects are on; pressing turns them off
constexpr int kEffectsOff = 100;
constexpr int kLoopOn = -200;  // the background loop plays; pressing stops it
constexpr int kLoopOff = 200;

// ---- the title screen (HelloWorld) -------------------------------------------
constexpr int kTitleBackground = -10;
constexpr int kTitleLogo = -9;
constexpr int kTitleMenu = -8;
constexpr int kPlayButton = -5;

// ---- the level map (Level) ---------------------------------------------------
constexpr int kShopButton = 1;  // in the map's menu
constexpr int kMapHint = 3;     // the swipe hint
// A level button carries its level's number.

// ---- overlays ------------------------------------------------------------------
constexpr int kGuidePicture = 2;      // the newbie guide's one picture
constexpr int kShopClose = 6;         // the shop's close button; its packs carry 1 to 5
constexpr int kIntroClose = 11;       // the intro's close button: back to the map at once
constexpr int kDialogDim = -999;      // the dialog's own dimmed picture
constexpr int kFirstBonusSlot = 900;  // the intro's four bonus slots: 900 to 903
// The item tutorial's pages carry their page number, from 1.

}  // namespace tags

namespace z {

// ---- the game screen, on its background -----------------------------------------
constexpr int kCandy = 5;
constexpr int kBubble = 7;  // on its candy
constexpr int kTimeBarFrame = 3;
constexpr int kTimeBar = 4;  // in its frame
constexpr int kPauseButton = 4;
constexpr int kEffect = 100;        // beams and bursts
constexpr int kPauseCurtain = 100;  // over the candies and the HUD
constexpr int kGoalBanner = 130;
constexpr int kGainPopUp = 205;       // over the pause curtain
constexpr int kNotice = 210;          // what a pack gave
constexpr int kEndDialog = 500;       // the win or lose dialog's cover
constexpr int kStartPicture = 10000;  // "ready" and "go"

// ---- overlays on their screen -----------------------------------------------------
constexpr int kOverlay = 120;      // the guide, the item tutorial, the gift packs
constexpr int kShop = 5;           // on the level map
constexpr int kIntroDialog = 100;  // the intro dialog's cover on the level map
constexpr int kOverlayMenu = 2;    // an overlay's menu over its blocker and dimmer

// ---- two-state switches -------------------------------------------------------------
constexpr int kSwitchTop = 4;  // the button of the current state, enabled
constexpr int kSwitchBeneath = 3;

// ---- the title screen -----------------------------------------------------------------
constexpr int kTitle = 1;  // the background, the logo, the second light, the menu and the play button

// ---- the level map ---------------------------------------------------------------------
constexpr int kMapMenu = 3;
constexpr int kMapHint = 1;
constexpr int kLevelButton = 1;  // in its page's menu

}  // namespace z
