// The stored settings of the desktop game, kept in an SQLite database so that
// a write is on disk before the game goes on and a crash or power cut at any
// moment loses nothing that was acknowledged.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/services.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// $XDG_DATA_HOME/sweetlink/settings.sqlite3, or ~/.local/share/sweetlink/settings.sqlite3
// when XDG_DATA_HOME is unset or not an absolute path.
std::string defaultSettingsPath();

// Creates `dir` and any missing parents with mode 0700 (folders that already
// exist are left as they are). False with `error` filled when it cannot.
bool makeUserDirectories(const std::string& dir, std::string* error = nullptr);

class SqliteSettings : public Settings {
public:
    // Receives each one-line diagnostic; the default prints it on standard error.
    using Reporter = std::function<void(const std::string& line)>;

    static constexpr int kSchemaVersion = 1;

    // Never fails the game. A missing file is created (with its folders); a
    // file that is damaged, empty, of another schema or with a settings table
    // of another shape is moved aside under a name saying so and a fresh one
    // is started; a file that cannot be written is read as it is; when no
    // file can be used at all (or the path is a folder, FIFO or device) the
    // values live in memory. Each of these is reported in one line. Leftovers
    // of game processes killed while making the first file are removed.
    // Writes that fail are kept and go into the file with the next write that
    // succeeds (see write()).
    static std::shared_ptr<SqliteSettings> open(const std::string& path, Reporter report = {});

    ~SqliteSettings() override;
    SqliteSettings(const SqliteSettings&) = delete;
    SqliteSettings& operator=(const SqliteSettings&) = delete;

    std::optional<SettingValue> read(const std::string& key) override;
    // Stores the value together with every earlier value not yet stored, in
    // one transaction, so that the file always holds a state the game had.
    // Waits at most a tenth of a second for another process's lock; when the
    // write fails (lock, full disk, read-only file) the values stay in memory
    // for this run and are tried again with the next write or flush().
    void write(const std::string& key, SettingValue value) override;
    std::vector<std::pair<std::string, SettingValue>> all() override;
    // Tries again to store what is not yet stored; true when nothing is left.
    bool flush() override;
    // At exit: one last try, waiting up to three seconds for a lock. Returns
    // the keys whose values could not be stored (empty when all is saved).
    std::vector<std::string> finish();
    size_t unsavedCount() const { return unsaved_.size(); }

    // The database file in use; empty when the values live in memory only.
    const std::string& path() const { return path_; }
    bool inMemory() const { return path_.empty(); }

private:
    SqliteSettings(sqlite3* db, std::string path, Reporter report);
    static std::shared_ptr<SqliteSettings> inMemoryStore(Reporter report);
    void reportOnce(bool& reported, const std::string& line);
    // Writes every unsaved value in one transaction; an SQLite result code.
    int store();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* readStmt_ = nullptr;
    sqlite3_stmt* writeStmt_ = nullptr;
    sqlite3_stmt* allStmt_ = nullptr;
    std::string path_;
    Reporter report_;
    // Values not yet in the file: served to this run and written with the next write that succeeds.
    std::map<std::string, SettingValue> unsaved_;
    bool readFailureReported_ = false;
    bool writeFailureReported_ = false;
    bool finished_ = false;  // finish() tried since the last write
};

}  // namespace engine
