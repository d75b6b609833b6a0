// The stored settings: booleans and integers under string keys that outlive
// the process. A player's action that changes several values (a pack with
// its flag, a level's end) is one SettingsChange, stored all together or not
// at all; increments are done inside the store, so two game processes
// sharing one file add up instead of overwriting each other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct SettingValue {
    enum Type { Bool, Int } type = Int;
    int32_t value = 0;
    bool operator==(const SettingValue&) const = default;
};

// One change of one stored value.
struct SettingOp {
    enum Kind {
        Set,    // store `value` as it is
        Add,    // an integer: max(old, low) + amount, kept within [low, high] (absent counts as 0)
        Raise,  // an integer: old, or `amount` when that is more (absent: `amount`)
    } kind = Set;
    std::string key;
    SettingValue value;  // Set
    int64_t amount = 0;  // Add, Raise
    int32_t low = INT32_MIN, high = INT32_MAX;
    bool operator==(const SettingOp&) const = default;
};

// The value a key has after `op`, from the value it had (nullopt: absent).
// Every store, and every model of one, follows this one rule.
SettingValue applySettingOp(const std::optional<SettingValue>& old, const SettingOp& op);

// What reading a key found: a value, nothing, or a failure to read (a disk
// error); a failure is never taken for an absent key.
struct SettingRead {
    std::optional<SettingValue> value;
    bool failed = false;
};

class Settings {
public:
    virtual ~Settings() = default;
    virtual SettingRead lookup(const std::string& key) = 0;
    // Applies the operations in order as one transaction: when this returns,
    // either all of them are stored, or the store keeps all of them (a lock,
    // a full disk) and stores them with a later apply or flush(). Reads see
    // them at once either way.
    virtual void apply(const std::vector<SettingOp>& ops) = 0;
    // Every stored key with its value, sorted by key.
    virtual std::vector<std::pair<std::string, SettingValue>> all() = 0;
    // Stores whatever earlier changes could not store yet (a store on disk);
    // true when everything is stored. The game calls it when it goes to the
    // background.
    virtual bool flush() { return true; }

    std::optional<SettingValue> read(const std::string& key) { return lookup(key).value; }
    bool has(const std::string& key) { return read(key).has_value(); }
    // The value, or the fallback when the key is absent or cannot be read
    // (for what is only shown; an action reads through a SettingsChange).
    bool getBool(const std::string& key, bool fallback = false);
    int32_t getInt(const std::string& key, int32_t fallback = 0);
    void write(const std::string& key, SettingValue value) { apply({{SettingOp::Set, key, value}}); }
    void setBool(const std::string& key, bool value) { write(key, {SettingValue::Bool, value ? 1 : 0}); }
    void setInt(const std::string& key, int32_t value) { write(key, {SettingValue::Int, value}); }
};

// One player action on the stored settings: the values it reads to decide,
// and the changes it makes, stored together by commit(). When a read fails
// the action must not go on: commit() stores nothing and says so, and the
// caller leaves the game as it was.
//
//     SettingsChange buy(engine::settings());
//     if (buy.getInt("RMB", 0) >= 40) buy.add("RMB", -40, 0);
//     if (!buy.commit()) return;   // a read failed: nothing was done
class SettingsChange {
public:
    explicit SettingsChange(Settings& store) : store_(store) {}
    ~SettingsChange() = default;
    SettingsChange(const SettingsChange&) = delete;
    SettingsChange& operator=(const SettingsChange&) = delete;

    // Reads see the changes made so far in this action.
    int32_t getInt(const std::string& key, int32_t fallback = 0);
    bool getBool(const std::string& key, bool fallback = false);
    // A read of this action failed: nothing will be stored.
    bool failed() const { return failed_; }

    SettingsChange& setInt(const std::string& key, int32_t value);
    SettingsChange& setBool(const std::string& key, bool value);
    // Adds `amount` (negative to take away) inside the store; the old value
    // is taken as at least `low` and the result kept within [low, high].
    SettingsChange& add(const std::string& key, int64_t amount, int32_t low = INT32_MIN, int32_t high = INT32_MAX);
    // Stores `least` unless the stored integer is already at least that.
    SettingsChange& raise(const std::string& key, int32_t least);

    // Applies the changes as one transaction; false (storing nothing) when a
    // read of this action failed. Once committed, the change is empty.
    bool commit();
    const std::vector<SettingOp>& ops() const { return ops_; }

private:
    SettingRead look(const std::string& key);

    Settings& store_;
    std::vector<SettingOp> ops_;
    bool failed_ = false;
};

// Values in memory: the store of tests and of a game that cannot keep a file.
class MemorySettings : public Settings {
public:
    SettingRead lookup(const std::string& key) override;
    void apply(const std::vector<SettingOp>& ops) override;
    std::vector<std::pair<std::string, SettingValue>> all() override;

private:
    std::vector<std::pair<std::string, SettingValue>> values_;  // kept sorted
};

}  // namespace engine
