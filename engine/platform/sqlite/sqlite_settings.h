// The stored settings of the desktop game, kept in an SQLite database so that
// a write is on disk before the game goes on and a crash or power cut at any
// moment loses nothing that was acknowledged.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/user_folders.h"
#include "engine/services.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// $XDG_DATA_HOME/sweetlink/settings.sqlite3, or ~/.local/share/sweetlink/settings.sqlite3
// when XDG_DATA_HOME is unset or not an absolute path.
std::string defaultSettingsPath();

class SqliteSettings : public Settings {
public:
    // Receives each one-line diagnostic; the default prints it on standard error.
    using Reporter = std::function<void(const std::string& line)>;

    static constexpr int kSchemaVersion = 1;

    // Never fails the game. A missing file is created (with its folders); a
    // file that is damaged, empty, of another schema or with a settings table
    // of another shape is moved aside under a name saying so and a fresh one
    // is started; a sound file with a few values that break the table's
    // checks keeps its other values (those keys go back to their defaults, a
    // copy of the file as it was is kept beside it); a file that cannot be
    // written is read as it is; when no file can be used at all (the path or
    // a side file of the database is a folder, FIFO or device, or another
    // program keeps the file locked) the values live in memory. Each of these
    // is reported in one line. Leftovers of game processes killed while
    // making the first file are removed. Changes that cannot be stored are
    // kept and go into the file with the next one that can (see apply()).
    static std::shared_ptr<SqliteSettings> open(const std::string& path, Reporter report = {});

    ~SqliteSettings() override;
    SqliteSettings(const SqliteSettings&) = delete;
    SqliteSettings& operator=(const SqliteSettings&) = delete;

    SettingRead lookup(const std::string& key) override;
    // Stores the changes together with every earlier change not yet stored,
    // in one transaction, so that the file always holds a state the game
    // had. Increments are done by the database on the value it holds, so two
    // processes sharing the file add up. Waits at most a tenth of a second
    // for another process's lock; when the transaction fails (lock, full
    // disk, read-only file) the changes stay in memory, as changes (an
    // increment stays an increment), and go in with the next apply or flush().
    // A file removed while the game runs is noticed here and made again with
    // the game's values.
    void apply(const std::vector<SettingOp>& ops) override;
    std::vector<std::pair<std::string, SettingValue>> all() override;
    // Tries again to store what is not yet stored; true when nothing is left.
    bool flush() override;
    // At exit: one last try, waiting up to three seconds for a lock. Returns
    // the keys whose changes could not be stored (empty when all is saved).
    std::vector<std::string> finish();
    // Changes not yet in the file.
    size_t unsavedCount() const { return pending_.size(); }

    // The database file in use; empty when the values live in memory only.
    const std::string& path() const { return path_; }
    bool inMemory() const { return path_.empty(); }

private:
    SqliteSettings(sqlite3* db, std::string path, Reporter report);
    static std::shared_ptr<SqliteSettings> inMemoryStore(Reporter report);
    void prepareStatements();
    void closeDatabase();
    void reportOnce(bool& reported, const std::string& line);
    // What the file holds for one key, or for all.
    SettingRead storedValue(const std::string& key);
    std::map<std::string, SettingValue> storedValues();
    // Writes every pending change in one transaction; an SQLite result code.
    int store();
    int storeOp(const SettingOp& op);
    // Notices a settings file removed or replaced since it was opened.
    void followFile();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* readStmt_ = nullptr;
    sqlite3_stmt* writeStmt_ = nullptr;
    sqlite3_stmt* addStmt_ = nullptr;
    sqlite3_stmt* raiseStmt_ = nullptr;
    sqlite3_stmt* allStmt_ = nullptr;
    std::string path_;
    Reporter report_;
    // Changes not yet in the file, oldest first: served to this run (reads
    // apply them over the file's values) and stored with the next apply that succeeds.
    std::vector<SettingOp> pending_;
    // The file opened, to notice it removed or replaced.
    dev_t fileDev_ = 0;
    ino_t fileIno_ = 0;
    bool readFailureReported_ = false;
    bool writeFailureReported_ = false;
    bool fileChangeReported_ = false;
    bool finished_ = false;  // finish() tried since the last apply
};

}  // namespace engine
