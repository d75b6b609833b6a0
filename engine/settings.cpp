/*
 * Carries every setting change as an operation and works out the value it leaves. A SettingsChange
 * queues operations in call order; its reads replay that queue over the store's value, so an
 * action decides on what it has already changed. commit() hands the queue to the store in one
 * apply(), unless a read failed. The replay and MemorySettings both go through applySettingOp, so
 * they agree on the result for the same old value.
 */
#include "engine/settings.h"

#include <algorithm>

namespace engine {

SettingValue applySettingOp(const std::optional<SettingValue>& old, const SettingOp& op) {
    switch (op.kind) {
        case SettingOp::Set:
            return op.value;
        case SettingOp::Add: {
            // The sum is made in 64 bits so that passing the int32 range reaches the clamp instead
            // of wrapping: 2147483647 + 1 with the default bounds stays 2147483647. Old 30, amount
            // -40, low 0 gives -10, stored as 0. `low` must not exceed `high`, as std::clamp
            // requires.
            int64_t base = std::max<int64_t>(old ? old->value : 0, op.low);
            int64_t sum = std::clamp<int64_t>(base + op.amount, op.low, op.high);
            return {SettingValue::Int, static_cast<int32_t>(sum)};
        }
        case SettingOp::Raise: {
            // The amount is wider than a stored value, so it is narrowed by clamping, before the
            // comparison.
            int64_t least = std::clamp<int64_t>(op.amount, INT32_MIN, INT32_MAX);
            int64_t v = old ? std::max<int64_t>(old->value, least) : least;
            return {SettingValue::Int, static_cast<int32_t>(v)};
        }
    }
    return op.value;
}

bool Settings::getBool(const std::string& key, bool fallback) {
    auto v = lookup(key).value;
    // The stored type is not looked at: an integer 2 reads as true.
    return v ? v->value != 0 : fallback;
}

int32_t Settings::getInt(const std::string& key, int32_t fallback) {
    auto v = lookup(key).value;
    return v ? v->value : fallback;
}

// ---- one action ----

SettingRead SettingsChange::look(const std::string& key) {
    // The action's own changes of the key come last: find the newest Set and
    // replay what follows it, or start from the store.
    SettingRead r;
    auto set = std::find_if(ops_.rbegin(), ops_.rend(),
                            [&](const SettingOp& op) { return op.key == key && op.kind == SettingOp::Set; });
    auto from = ops_.begin();
    if (set != ops_.rend()) {
        r.value = set->value;
        // base() of a reverse iterator is the element after the one found, so the Set is not
        // replayed. For Set 5, Set 10, Add 3 the replay starts at the Add and gives 13.
        from = set.base();
    } else {
        r = store_.lookup(key);
        if (r.failed) {
            // Later good reads do not clear this, so one failure is enough to make commit()
            // refuse.
            failed_ = true;
            return r;
        }
    }
    for (auto it = from; it != ops_.end(); ++it)
        if (it->key == key) r.value = applySettingOp(r.value, *it);
    return r;
}

int32_t SettingsChange::getInt(const std::string& key, int32_t fallback) {
    auto r = look(key);
    return r.value ? r.value->value : fallback;
}

bool SettingsChange::getBool(const std::string& key, bool fallback) {
    auto r = look(key);
    return r.value ? r.value->value != 0 : fallback;
}

SettingsChange& SettingsChange::setInt(const std::string& key, int32_t value) {
    ops_.push_back({SettingOp::Set, key, {SettingValue::Int, value}});
    return *this;
}

SettingsChange& SettingsChange::setBool(const std::string& key, bool value) {
    ops_.push_back({SettingOp::Set, key, {SettingValue::Bool, value ? 1 : 0}});
    return *this;
}

SettingsChange& SettingsChange::add(const std::string& key, int64_t amount, int32_t low, int32_t high) {
    SettingOp op{SettingOp::Add, key, {}};
    op.amount = amount;
    op.low = low;
    op.high = high;
    ops_.push_back(std::move(op));
    return *this;
}

SettingsChange& SettingsChange::raise(const std::string& key, int32_t least) {
    SettingOp op{SettingOp::Raise, key, {}};
    op.amount = least;
    ops_.push_back(std::move(op));
    return *this;
}

bool SettingsChange::commit() {
    if (failed_) {
        ops_.clear();
        return false;
    }
    // An action that only read, or changed nothing, does not call the store.
    if (!ops_.empty()) store_.apply(ops_);
    ops_.clear();
    return true;
}

// ---- in memory ----

SettingRead MemorySettings::lookup(const std::string& key) {
    auto it = std::lower_bound(values_.begin(), values_.end(), key, [](auto& p, auto& k) { return p.first < k; });
    if (it != values_.end() && it->first == key) return {it->second};
    return {};
}

void MemorySettings::apply(const std::vector<SettingOp>& ops) {
    for (const auto& op : ops) {
        auto it =
            std::lower_bound(values_.begin(), values_.end(), op.key, [](auto& p, auto& k) { return p.first < k; });
        // lower_bound gives the key's own entry or the place where inserting it keeps the order
        // that the binary searches rely on.
        if (it != values_.end() && it->first == op.key)
            it->second = applySettingOp(it->second, op);
        else
            values_.insert(it, {op.key, applySettingOp(std::nullopt, op)});
    }
}

std::vector<std::pair<std::string, SettingValue>> MemorySettings::all() {
    return values_;
}

}  // namespace engine
