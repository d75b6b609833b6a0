// The item bar under the board, driven by the table of items (items.h): an
// item used at once (the time item) acts on its button; the others are
// armed by their button and spent on the next candy touched, from their
// stored count first, then from crystals. What each one clears is the
// rules' (clearing.h).
#include <string>

#include "engine/actions.h"
#include "engine/services.h"
#include "game/board/games.h"
#include "game/screens/shop.h"
#include "game/state/stored_keys.h"
#include "game/ui/tags.h"
#include "game/words/say.h"

void Games::DaoJuBtn(engine::Button* sender) {
    if (!sender) return;
    const int tag = sender->tag();
    if (tag == tags::itemButton(items::kItemCount)) {
        OpenLimitedPack();
        return;
    }
    const int item = tag - tags::itemButton(0);
    if (item < 0 || item >= items::kItemCount) return;
    if (items::armedUse(items::kItems[item])) {
        armItem(item);
    } else {
        useNow(item);
    }
}

void Games::useNow(int item) {
    const items::Item& it = items::kItems[item];
    hud_.hintLabel->setVisible(false);
    run_.disarm();
    engine::SettingsChange use(engine::settings());
    if (countIn(use, it.key) >= 1) {
        addCount(use, it.key, -1);
    } else if (countIn(use, stored::kCrystals) >= it.price) {
        addCount(use, stored::kCrystals, -it.price);
    } else if (!use.failed()) {
        OpenLimitedPack();
        return;
    }
    // Nothing is spent, and nothing used, on a count that could not be read.
    if (!use.commit()) return;
    removeSprite(board::useItem(model_, run_, item, board::kNoCell));
    SetDaoJuShuMu();
    SetShuiJingShuMu();
}

void Games::armItem(int item) {
    const items::Item& it = items::kItems[item];
    engine::SettingsChange look(engine::settings());
    int crystals = countIn(look, stored::kCrystals);
    int count = countIn(look, it.key);
    if (look.failed()) return;  // neither armed nor offered a pack on a count that could not be read
    if (count > 0 || crystals >= it.price) {
        if (run_.toggleArmed(item)) {
            hud_.hintLabel->setText(say(it.hint));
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

void Games::deductItem(int item, int tag) {
    const items::Item& it = items::kItems[item];
    engine::SettingsChange pay(engine::settings());
    int count = countIn(pay, it.key);
    int crystals = countIn(pay, stored::kCrystals);
    if (!pay.failed() && count > 0) {
        addCount(pay, it.key, -1);
    } else if (!pay.failed() && crystals >= it.price) {
        addCount(pay, stored::kCrystals, -it.price);
    }
    run_.disarm();
    hud_.hintLabel->setVisible(false);
    if (pay.ops().empty() || !pay.commit()) {
        // The item is no longer paid for: spend nothing and leave the board
        // as it was before the touch.
        model_.clearMarks();
        model_.clearPath();
        return;
    }
    SetDaoJuShuMu();
    SetShuiJingShuMu();
    removeSprite(board::useItem(model_, run_, item, tag));
    // The touch that used the item starts no link.
    model_.clearPath();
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
    hud_.background->addChild(std::move(plate), z::kNotice);
}

void Games::SetDaoJuShuMu() {
    for (int i = 0; i < items::kItemCount; ++i)
        if (hud_.itemCountLabels[i])
            hud_.itemCountLabels[i]->setText(std::to_string(storedCount(items::kItems[i].key)));
}

void Games::OpenUpdateFun() {
    schedule(
        "timeN", [this](float dt) { timeN(dt); }, board::kTickSeconds);
}

void Games::OpenLimitedPack() {
    if (limitedPackOverlay_.attached()) limitedPackOverlay_->removeFromParent();
    limitedPackOverlay_ = addChild(ShopLimitPrivilege::create(this), z::kOverlay);
    unschedule("timeN");
}
