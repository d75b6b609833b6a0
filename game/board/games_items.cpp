// The item bar under the board: the time item acts at once; the bomb, the
// same-colour and the cross items are armed by their button and spent on the
// next candy touched, from their stored count first, then from crystals.
#include <string>

#include "engine/actions.h"
#include "engine/services.h"
#include "game/app/texts.h"
#include "game/board/games.h"
#include "game/screens/shop.h"
#include "game/state/only_one.h"
#include "game/state/stored_keys.h"

namespace {

// The bar's slots, in the order of the buttons' tags 1 to 4.
enum Slot { kTime = 0, kBomb = 1, kSameColour = 2, kCross = 3 };
constexpr int kCosts[4] = {40, 20, 60, 60};
const char* const kBombHint = "点击需要炸毁的糖果!!!";
const char* const kSameColourHint = "点击糖果 消除全部相同类型糖果!!!";
const char* const kCrossHint = "点击糖果 十字消除糖果!!!";

}  // namespace

void Games::DaoJuBtn(engine::Button* sender) {
    if (!sender) return;
    switch (sender->tag()) {
        case 1: {
            hud_.hintLabel->setVisible(false);
            run_.disarm();
            engine::SettingsChange use(engine::settings());
            if (countIn(use, stored::kItemCounts[kTime]) >= 1) {
                addCount(use, stored::kItemCounts[kTime], -1);
            } else if (countIn(use, stored::kCrystals) >= kCosts[kTime]) {
                addCount(use, stored::kCrystals, -kCosts[kTime]);
            } else if (!use.failed()) {
                OpenLimitedPack();
                break;
            }
            // Nothing is spent, and no time given, on a count that could not be read.
            if (!use.commit()) break;
            run_.addTime();
            SetDaoJuShuMu();
            SetShuiJingShuMu();
            break;
        }
        case 2:
            armItem(kBomb, board::ArmedItem::Bomb, kBombHint);
            break;
        case 3:
            armItem(kSameColour, board::ArmedItem::SameColour, kSameColourHint);
            break;
        case 4:
            armItem(kCross, board::ArmedItem::Cross, kCrossHint);
            break;
        case 5:
            OpenLimitedPack();
            break;
        default:
            break;
    }
}

void Games::armItem(int slot, board::ArmedItem item, const char* hint) {
    engine::SettingsChange look(engine::settings());
    int crystals = countIn(look, stored::kCrystals);
    int count = countIn(look, stored::kItemCounts[slot]);
    if (look.failed()) return;  // neither armed nor offered a pack on a count that could not be read
    if (count > 0 || crystals >= kCosts[slot]) {
        if (run_.toggleArmed(item)) {
            hud_.hintLabel->setText(say(hint));
            hud_.hintLabel->setVisible(true);
        } else {
            hud_.hintLabel->setVisible(false);
        }
        return;
    }
    OpenLimitedPack();
    run_.disarm();
    hud_.hintLabel->setVisible(false);
}

void Games::deductItem(int slot) {
    engine::SettingsChange pay(engine::settings());
    int count = countIn(pay, stored::kItemCounts[slot]);
    int crystals = countIn(pay, stored::kCrystals);
    if (!pay.failed() && count > 0) {
        addCount(pay, stored::kItemCounts[slot], -1);
    } else if (!pay.failed() && crystals >= kCosts[slot]) {
        addCount(pay, stored::kCrystals, -kCosts[slot]);
    }
    if (pay.ops().empty() || !pay.commit()) {
        // The item is no longer paid for: spend nothing and leave the board
        // as it was before the touch.
        run_.disarm();
        hud_.hintLabel->setVisible(false);
        model_.clearMarks();
        model_.clearPath();
        return;
    }
    SetDaoJuShuMu();
    SetShuiJingShuMu();
    run_.disarm();
    hud_.hintLabel->setVisible(false);
    removeSprite();
    // The touch that used the item starts no link.
    model_.clearPath();
}

void Games::DeductZhaDan() {
    deductItem(kBomb);
}
void Games::DeductTongSe() {
    deductItem(kSameColour);
}
void Games::DeductShiZi() {
    deductItem(kCross);
}

void Games::SetShuiJingShuMu() {
    if (hud_.crystalLabel) hud_.crystalLabel->setText(std::to_string(storedCount(stored::kCrystals)));
}

void Games::showNotice(const std::string& text) {
    if (notice_.attached()) notice_->parent()->removeFromParent();
    // White text with a dark edge on a dark plate, so that it reads over any
    // candies; plate and text fade out together, then the plate goes.
    auto label = engine::TextLabel::create(text, "Arial", 22, engine::TextAlign::Center);
    label->setOutline({90, 20, 50}, 1.5f);
    const engine::Size size = label->contentSize();
    auto plate = engine::ColorLayer::create({70, 15, 45}, 190, {size.width + 36, size.height + 24});
    plate->setAnchor(0.5f, 0.5f);
    plate->setPosition(240, 190);  // on the board, below the "ready" and "go" pictures
    label->setPosition(size.width / 2 + 18, size.height / 2 + 12);
    const float shown = kNoticeSeconds - 0.4f;
    label->runAction(engine::seq(engine::delay(shown), engine::fadeOut(0.4f)));
    plate->runAction(engine::seq(engine::delay(shown), engine::fadeOut(0.4f),
                                 engine::callWithNode([](engine::Node* n) { n->removeFromParent(); })));
    notice_ = plate->addChild(std::move(label));
    hud_.background->addChild(std::move(plate), 210);
}

void Games::SetDaoJuShuMu() {
    for (int i = 0; i < 4; ++i)
        if (hud_.itemCountLabels[i])
            hud_.itemCountLabels[i]->setText(std::to_string(storedCount(stored::kItemCounts[i])));
}

void Games::OpenUpdateFun() {
    schedule(
        "timeN", [this](float dt) { timeN(dt); }, board::kTickSeconds);
}

void Games::OpenLimitedPack() {
    if (limitedPackOverlay_.attached()) limitedPackOverlay_->removeFromParent();
    limitedPackOverlay_ = addChild(ShopLimitPrivilege::create(), 120);
    unschedule("timeN");
}
