/*
 * Changes a node over time and combines such changes into sequences, groups and endless loops.
 * start() binds an action to its node and resets it, and step() then moves it on by the seconds
 * passed. step() answers -1 while the action still runs, otherwise the time it did not use, which
 * a container passes on so that no time is lost between actions. Starting values are read in
 * start(), not when the action is built, so an action can be started again. The factory functions
 * at the end are the only way to the classes, and a container owns the actions given to it.
 */
#include "engine/actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/node.h"
#include "engine/sprite.h"

namespace engine {

namespace {

// Absorbs rounding, so that many small steps adding up to just under the duration still end the
// action on that frame.
constexpr double kEpsilon = 1e-6;

// An action of fixed length that sets its target from a progress of 0 to 1.
class Interval : public Action {
public:
    // A negative length becomes 0: such an action jumps to its end on the first step.
    explicit Interval(float seconds) : duration_(std::max(0.0, static_cast<double>(seconds))) {}
    double duration() const override { return duration_; }
    void start(Node* target) override {
        Action::start(target);
        elapsed_ = 0;
        // Comes last because begin() reads the target that Action::start has set.
        begin();
    }
    // With a duration of 0.5 and 0.4 elapsed, a step of 0.25 applies 1 and returns 0.15. The end
    // applies exactly 1, so the target lands on its final value, and a length of 0 never reaches
    // the division.
    double step(double dt) override {
        elapsed_ += dt;
        if (elapsed_ + kEpsilon >= duration_) {
            apply(1.0f);
            // The tolerance can end the action slightly early; the negative remainder would then
            // read as still running.
            return std::max(0.0, elapsed_ - duration_);
        }
        apply(static_cast<float>(elapsed_ / duration_));
        return -1;
    }

protected:
    virtual void begin() {}
    virtual void apply(float t) = 0;
    double duration_;
    double elapsed_ = 0;
};

class MoveTo : public Interval {
public:
    MoveTo(float s, Vec2 to) : Interval(s), to_(to) {}
    // Read at the start, so a move in a sequence sets out from where the step before it left the
    // node.
    void begin() override { from_ = target_->position(); }
    void apply(float t) override { target_->setPosition(from_ + (to_ - from_) * t); }

private:
    Vec2 from_, to_;
};

class ScaleTo : public Interval {
public:
    ScaleTo(float s, float sx, float sy) : Interval(s), toX_(sx), toY_(sy) {}
    void begin() override { fromX_ = target_->scaleX(), fromY_ = target_->scaleY(); }
    void apply(float t) override { target_->setScale(fromX_ + (toX_ - fromX_) * t, fromY_ + (toY_ - fromY_) * t); }

private:
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class RotateTo : public Interval {
public:
    RotateTo(float s, float deg) : Interval(s), to_(deg) {}
    // Takes the shorter way round: from 350 to 10 the difference of -340 becomes 20, and the node
    // ends at 370. Exactly half a turn keeps its sign. Only one turn is corrected, so from 0 a
    // target of 720 still turns by 360.
    void begin() override {
        from_ = std::fmod(target_->rotation(), 360.0f);
        if (from_ < 0) from_ += 360;
        diff_ = to_ - from_;
        if (diff_ > 180) diff_ -= 360;
        if (diff_ < -180) diff_ += 360;
    }
    void apply(float t) override { target_->setRotation(from_ + diff_ * t); }

private:
    float from_ = 0, to_, diff_ = 0;
};

class FadeTo : public Interval {
public:
    FadeTo(float s, int to) : Interval(s), to_(to) {}
    void begin() override { from_ = target_->opacity(); }
    // Rounds to the nearest step: halfway from 255 to 0 is 127.5, set as 128.
    void apply(float t) override { target_->setOpacity(static_cast<int>(std::lround(from_ + (to_ - from_) * t))); }

private:
    int from_ = 255, to_;
};

class Delay : public Interval {
public:
    using Interval::Interval;
    void apply(float) override {}
};

class Animate : public Interval {
public:
    // The base is initialised first, so the number of images is read before the list is moved into
    // images_.
    Animate(std::vector<std::string> images, float perFrame, bool restore)
        : Interval(perFrame * static_cast<float>(images.size())),
          images_(std::move(images)),
          perFrame_(perFrame),
          restore_(restore) {}
    void begin() override {
        // On a node that is not a sprite the action shows nothing but still takes its full time.
        sprite_ = dynamic_cast<Sprite*>(target_);
        if (sprite_) original_ = sprite_->frame();
        // No index equals -1, so the first image is set even when the action starts again.
        shown_ = -1;
    }
    void apply(float t) override {
        if (!sprite_ || images_.empty()) return;
        if (t >= 1.0f && restore_) {
            sprite_->setFrame(original_);
            return;
        }
        int n = static_cast<int>(images_.size());
        // Four images at 0.1 s: 0.25 elapsed gives index 2, and at 0.4 the computed 4 is held to
        // 3. With no time per image it goes straight to the last one.
        int idx = perFrame_ > 0 ? std::min(n - 1, static_cast<int>(elapsed_ / perFrame_ + kEpsilon)) : n - 1;
        if (idx != shown_) {
            shown_ = idx;
            sprite_->setFrame(SpriteFrame::whole(images_[idx]));
        }
    }

private:
    std::vector<std::string> images_;
    double perFrame_;
    bool restore_;
    Sprite* sprite_ = nullptr;
    SpriteFrame original_;
    int shown_ = -1;
};

class Call : public Action {
public:
    explicit Call(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    double duration() const override { return 0; }
    // The function runs when the step is reached, not in start(), and the whole dt is handed on
    // because a call takes no time.
    double step(double dt) override {
        if (fn_) fn_(target_);
        return dt;
    }

private:
    std::function<void(Node*)> fn_;
};

class Sequence : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> steps) : steps_(std::move(steps)) {}
    double duration() const override {
        double d = 0;
        for (auto& s : steps_) d += s->duration();
        return d;
    }
    void start(Node* target) override {
        Action::start(target);
        index_ = 0;
        // Only the first step is started here; the others start when their turn comes, so they
        // read the values their forerunners left.
        if (!steps_.empty()) steps_[0]->start(target);
    }
    // One call can pass through several steps: if the first needs 0.1 of a step of 0.25, the
    // second starts and gets 0.15 in the same frame. An empty sequence returns all of dt.
    double step(double dt) override {
        double left = dt;
        while (index_ < steps_.size()) {
            double r = steps_[index_]->step(left);
            if (r < 0) return -1;
            left = r;
            if (++index_ < steps_.size()) steps_[index_]->start(target_);
        }
        return left;
    }

private:
    std::vector<ActionPtr> steps_;
    size_t index_ = 0;
};

class Together : public Action {
public:
    explicit Together(std::vector<ActionPtr> parts) : parts_(std::move(parts)) {}
    double duration() const override {
        double d = 0;
        for (auto& p : parts_) d = std::max(d, p->duration());
        return d;
    }
    void start(Node* target) override {
        Action::start(target);
        // Clears the marks of the last run, which a repeated group needs.
        done_.assign(parts_.size(), false);
        for (auto& p : parts_) p->start(target);
    }
    double step(double dt) override {
        // The group ends with its slowest part, so the smallest remainder counts: parts of 0.1 and
        // 0.2 given 0.25 leave 0.15 and 0.05, and 0.05 is returned.
        double least = dt;
        bool all = true;
        for (size_t i = 0; i < parts_.size(); ++i) {
            // A finished part is left alone; stepping it again would set its end value again or
            // repeat its call.
            if (done_[i]) continue;
            double r = parts_[i]->step(dt);
            if (r < 0) {
                all = false;
            } else {
                done_[i] = true;
                least = std::min(least, r);
            }
        }
        return all ? least : -1;
    }

private:
    std::vector<ActionPtr> parts_;
    std::vector<bool> done_;
};

class Forever : public Action {
public:
    explicit Forever(ActionPtr inner) : inner_(std::move(inner)) {}
    // A sequence holding this is endless too: step() never reports an end, so the steps after it
    // never start.
    double duration() const override { return std::numeric_limits<double>::infinity(); }
    void start(Node* target) override {
        Action::start(target);
        inner_->start(target);
    }
    // An inner action of 0.1 given 0.25 completes twice and begins a third round with 0.05. An
    // inner action made only of calls runs 64 times in a step, and the time left is then dropped.
    double step(double dt) override {
        double left = dt;
        // Bounded so that an action of no length cannot spin forever.
        for (int guard = 0; guard < 64; ++guard) {
            double r = inner_->step(left);
            if (r < 0) return -1;
            // Restarted before the test below, so that the next frame finds it ready even when it
            // ended exactly on this one.
            inner_->start(target_);
            if (r <= kEpsilon) return -1;
            left = r;
        }
        return -1;
    }

private:
    ActionPtr inner_;
};

}  // namespace

ActionPtr moveTo(float seconds, Vec2 to) {
    return std::make_unique<MoveTo>(seconds, to);
}
ActionPtr scaleTo(float seconds, float scale) {
    return std::make_unique<ScaleTo>(seconds, scale, scale);
}
ActionPtr scaleTo(float seconds, float sx, float sy) {
    return std::make_unique<ScaleTo>(seconds, sx, sy);
}
ActionPtr rotateTo(float seconds, float degrees) {
    return std::make_unique<RotateTo>(seconds, degrees);
}
ActionPtr fadeIn(float seconds) {
    return std::make_unique<FadeTo>(seconds, 255);
}
ActionPtr fadeOut(float seconds) {
    return std::make_unique<FadeTo>(seconds, 0);
}
// Values outside the range are held to it: 300 becomes 255.
ActionPtr fadeTo(float seconds, int opacity) {
    return std::make_unique<FadeTo>(seconds, std::clamp(opacity, 0, 255));
}
ActionPtr delay(float seconds) {
    return std::make_unique<Delay>(seconds);
}
// The seconds are for each image, not for the whole: four images at 0.1 last 0.4.
ActionPtr animateFrames(std::vector<std::string> images, float seconds, bool restoreFirst) {
    return std::make_unique<Animate>(std::move(images), seconds, restoreFirst);
}
ActionPtr call(std::function<void()> fn) {
    return std::make_unique<Call>([fn = std::move(fn)](Node*) { fn(); });
}
ActionPtr callWithNode(std::function<void(Node*)> fn) {
    return std::make_unique<Call>(std::move(fn));
}
ActionPtr sequence(std::vector<ActionPtr> steps) {
    return std::make_unique<Sequence>(std::move(steps));
}
ActionPtr together(std::vector<ActionPtr> parts) {
    return std::make_unique<Together>(std::move(parts));
}
ActionPtr repeatForever(ActionPtr action) {
    return std::make_unique<Forever>(std::move(action));
}

}  // namespace engine
