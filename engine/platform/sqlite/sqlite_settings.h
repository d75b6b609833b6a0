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
    // file that is damaged, empty or of another schema is moved aside under a
    // name saying so and a fresh one is started; a file that cannot be written
    // is read as it is and writes that fail are kept for this run only; when
    // no file can be used at all the values live in memory. Each of these is
    // reported in one line.
    static std::shared_ptr<SqliteSettings> open(const std::string& path, Reporter report = {});

    ~SqliteSettings() override;
    SqliteSettings(const SqliteSettings&) = delete;
    SqliteSettings& operator=(const SqliteSettings&) = delete;

    std::optional<SettingValue> read(const std::string& key) override;
    void write(const std::string& key, SettingValue value) override;
    std::vector<std::pair<std::string, SettingValue>> all() override;

    // The database file in use; empty when the values live in memory only.
    const std::string& path() const { return path_; }
    bool inMemory() const { return path_.empty(); }

private:
    SqliteSettings(sqlite3* db, std::string path, Reporter report);
    static std::shared_ptr<SqliteSettings> inMemoryStore(Reporter report);
    void reportOnce(bool& reported, const std::string& line);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* readStmt_ = nullptr;
    sqlite3_stmt* writeStmt_ = nullptr;
    sqlite3_stmt* allStmt_ = nullptr;
    std::string path_;
    Reporter report_;
    // Writes the file refused: served to this run so the game stays coherent.
    std::map<std::string, SettingValue> unsaved_;
    bool readFailureReported_ = false;
    bool writeFailureReported_ = false;
};

}  // namespace engine
