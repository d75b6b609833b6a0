#include "engine/platform/sqlite/sqlite_settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/file_kind.h"

namespace engine {

namespace {

// "SwLk" in the database header tells our files from any other SQLite file.
constexpr int kApplicationId = 0x53774c6b;
// A write waits this long for another game process's lock before it is left
// for later: long enough for any one write of theirs, short enough that no
// frame is held up noticeably.
constexpr int kBusyTimeoutMs = 100;
// Before the game exits it waits longer: nothing comes after.
constexpr int kFinalBusyTimeoutMs = 3000;

// Type codes in the table; kept apart from the enum's values on purpose.
constexpr int kStoredBool = 0;
constexpr int kStoredInt = 1;

const char* const kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE settings ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  type INTEGER NOT NULL CHECK (type IN (0, 1)),"
    "  value INTEGER NOT NULL CHECK (value BETWEEN -2147483648 AND 2147483647)"
    ") WITHOUT ROWID;"
    "PRAGMA application_id = 1400327275;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(kApplicationId == 1400327275);
static_assert(SqliteSettings::kSchemaVersion == 1);

// Name, declared type and place in the primary key of each column, in order:
// the key column alone is the primary key, so the upsert's ON CONFLICT (key)
// has its unique index.
const char* const kExpectedColumns = "key TEXT 1,type INTEGER 0,value INTEGER 0";

// A row holds a value only when its type is known and its value is an
// integer; anything else (left by another program, or a table without our
// checks) reads as absent, and the next change of the key replaces it.
#define SWEETLINK_GOOD_ROW "type IN (0, 1) AND typeof(value) = 'integer'"
// The stored integer of a row being updated, within 32 bits; a bad row counts as absent (0).
#define SWEETLINK_OLD_VALUE \
    "(CASE WHEN " SWEETLINK_GOOD_ROW " THEN max(-2147483648, min(2147483647, value)) ELSE NULL END)"

const char* const kReadSql = "SELECT type, value FROM settings WHERE key = ?1 AND " SWEETLINK_GOOD_ROW;
const char* const kWriteSql =
    "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
// An increment inside the store: max(old, low) + amount within [low, high],
// absent counting as 0 (the same rule as applySettingOp).
const char* const kAddSql =
    "INSERT INTO settings (key, type, value) VALUES (?1, 1, max(?3, min(?4, max(0, ?3) + ?2))) "
    "ON CONFLICT (key) DO UPDATE SET type = 1, "
    "value = max(?3, min(?4, max(coalesce(" SWEETLINK_OLD_VALUE ", 0), ?3) + ?2))";
// The stored integer, or the least value when that is more (absent: the least value).
const char* const kRaiseSql =
    "INSERT INTO settings (key, type, value) VALUES (?1, 1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET type = 1, value = max(?2, coalesce(" SWEETLINK_OLD_VALUE ", ?2))";
const char* const kAllSql = "SELECT key, type, value FROM settings WHERE " SWEETLINK_GOOD_ROW " ORDER BY key";
// Rows that hold no value the game can use, and (where the table has our
// checks) rows that break them: only another program can have put them there.
#define SWEETLINK_UNUSABLE_ROW "NOT (" SWEETLINK_GOOD_ROW ")"
#define SWEETLINK_UNCHECKED_ROW "NOT (" SWEETLINK_GOOD_ROW " AND value BETWEEN -2147483648 AND 2147483647)"
const char* const kUnusableRowsSql = "SELECT count(*) FROM settings WHERE " SWEETLINK_UNUSABLE_ROW;

void printLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes a rename or link inside `dir` survive a power cut.
void syncDirectory(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

// Runs a query whose first column of the first row is wanted as text.
int queryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st);
    out.clear();
    if (rc == SQLITE_ROW) {
        if (auto* text = sqlite3_column_text(st, 0)) out = reinterpret_cast<const char*>(text);
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string errorText(sqlite3* db, int rc) {
    if (db && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

// What opening a file found.
struct Probe {
    enum Verdict {
        Good,      // our schema, usable
        Missing,   // no file at the path
        Bad,       // damaged, empty or another schema: to be moved aside
        Repair,    // sound, but some rows break the table's checks: those keys go back to their defaults
        Locked,    // another program keeps the file locked
        Unusable,  // could not be read for another reason (permissions, I/O)
    } verdict = Unusable;
    std::string label;          // for Bad: the word put into the moved-aside name
    std::string reason;         // for the diagnostic line
    bool checksBroken = false;  // for Repair: rows break the table's checks (not only unusable rows)
    Db db;
};

Probe bad(const char* label, std::string reason) {
    Probe p;
    p.verdict = Probe::Bad;
    p.label = label;
    p.reason = std::move(reason);
    return p;
}

Probe unusable(int rc, std::string reason) {
    Probe p;
    int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) p.verdict = Probe::Locked;
    p.reason = std::move(reason);
    return p;
}

// Every row of a one-column query, as text.
int queryLines(sqlite3* db, const char* sql, std::vector<std::string>& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    out.clear();
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto* text = sqlite3_column_text(st, 0);
        out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// quick_check's report on rows that break a CHECK or NOT NULL of the settings
// table: the file is sound, only those values are not.
bool onlyBadRows(const std::vector<std::string>& lines) {
    if (lines.empty()) return false;
    for (auto& l : lines)
        if (l.rfind("CHECK constraint failed in settings", 0) != 0 && l.rfind("NULL value in settings.", 0) != 0)
            return false;
    return true;
}

// Opens `name` (a path, or a file: URI when `flags` has SQLITE_OPEN_URI) and
// decides whether it is one of our settings databases.
Probe probe(const std::string& name, int flags, const std::string& path) {
    if (!exists(path)) {
        Probe p;
        p.verdict = Probe::Missing;
        return p;
    }
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        if (!exists(path)) {
            Probe p;
            p.verdict = Probe::Missing;
            return p;
        }
        return unusable(rc, errorText(db.get(), rc));
    }
    sqlite3_extended_result_codes(db.get(), 1);
    // Starting up is no frame: another process's commit may be waited for.
    sqlite3_busy_timeout(db.get(), kFinalBusyTimeoutMs);

    std::vector<std::string> check;
    rc = queryLines(db.get(), "PRAGMA quick_check", check);
    if (isDamage(rc)) return bad("corrupt", "is damaged or not a database (" + errorText(db.get(), rc) + ")");
    if (rc != SQLITE_OK) return unusable(rc, errorText(db.get(), rc));
    bool badRows = onlyBadRows(check);
    if (!badRows && check != std::vector<std::string>{"ok"})
        return bad("corrupt", "is damaged (" + (check.empty() ? std::string("no answer") : check.front()) + ")");

    std::string appId, version, objects, kind, columns;
    for (auto [sql, out] :
         {std::pair{"PRAGMA application_id", &appId}, std::pair{"PRAGMA user_version", &version},
          std::pair{"SELECT count(*) FROM sqlite_master", &objects},
          std::pair{"SELECT group_concat(type, ',') FROM sqlite_master WHERE name = 'settings' COLLATE NOCASE", &kind},
          std::pair{"SELECT group_concat(name || ' ' || upper(type) || ' ' || pk, ',') "
                    "FROM (SELECT name, type, pk FROM pragma_table_info('settings') ORDER BY cid)",
                    &columns}}) {
        rc = queryText(db.get(), sql, *out);
        if (isDamage(rc)) return bad("corrupt", "is damaged (" + errorText(db.get(), rc) + ")");
        if (rc != SQLITE_OK) return unusable(rc, errorText(db.get(), rc));
    }
    if (appId == "0" && version == "0" && objects == "0") return bad("empty", "holds no settings (empty file)");
    if (appId != std::to_string(kApplicationId))
        return bad("unknown-schema", "is an SQLite database of another program");
    if (version != std::to_string(SqliteSettings::kSchemaVersion))
        return bad("unknown-schema", "has settings schema version " + version + ", this game knows version " +
                                         std::to_string(SqliteSettings::kSchemaVersion));
    if (kind != "table" || columns != kExpectedColumns) return bad("unknown-schema", "has an unknown settings table");
    // The last word on the shape: every statement the game uses must prepare.
    for (const char* sql : {kReadSql, kWriteSql, kAddSql, kRaiseSql, kAllSql, kUnusableRowsSql}) {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db.get(), sql, -1, &st, nullptr);
        sqlite3_finalize(st);
        if (isDamage(rc)) return bad("corrupt", "is damaged (" + errorText(db.get(), rc) + ")");
        if ((rc & 0xff) == SQLITE_ERROR)
            return bad("unknown-schema", "has a settings table the game cannot use (" + errorText(db.get(), rc) + ")");
        if (rc != SQLITE_OK) return unusable(rc, errorText(db.get(), rc));
    }

    if (!sqlite3_db_readonly(db.get(), "main")) {
        // Set when the file was made; asking again costs nothing and repairs a
        // file someone switched back to a rollback journal.
        std::string mode;
        queryText(db.get(), "PRAGMA journal_mode = WAL", mode);
    }
    // Per connection: in WAL mode FULL syncs the log at every commit, so a
    // committed write survives a power cut, not only a crash of the game.
    sqlite3_exec(db.get(), "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    Probe p;
    std::string unusable;
    queryText(db.get(), kUnusableRowsSql, unusable);
    p.verdict = badRows || (unusable != "0" && !unusable.empty()) ? Probe::Repair : Probe::Good;
    p.checksBroken = badRows;
    p.db = std::move(db);
    return p;
}

// A read-only URI for a file we may not write, percent-encoding the path.
std::string immutableUri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?immutable=1";
}

// Builds a fresh database beside `path` and links it into place, so that no
// other game process ever sees a half-made file at `path`.
bool createFresh(const std::string& path, std::string& error) {
    static int counter = 0;
    std::string tmp = path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::string("cannot create ") + tmp + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    auto fail = [&](const std::string& why) {
        error = why;
        unlink(tmp.c_str());
        unlink((tmp + "-wal").c_str());
        unlink((tmp + "-shm").c_str());
        return false;
    };
    {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(tmp.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        Db db(raw);
        if (rc != SQLITE_OK) return fail("cannot create " + tmp + ": " + errorText(db.get(), rc));
        char* message = nullptr;
        rc = sqlite3_exec(db.get(), "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db.get(), kCreateSchema, nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            std::string why = message ? message : errorText(db.get(), rc);
            sqlite3_free(message);
            return fail("cannot create " + tmp + ": " + why);
        }
        // Closing checkpoints the log into the file and removes it.
        if (sqlite3_close(db.release()) != SQLITE_OK) return fail("cannot finish " + tmp);
    }
    if (link(tmp.c_str(), path.c_str()) != 0) {
        int e = errno;
        if (e == EEXIST) {
            // Another game process made it first; use theirs.
        } else if (e == EPERM || e == ENOTSUP || e == EOPNOTSUPP) {
            // A file system without hard links: rename, unless a file appeared meanwhile.
            if (!exists(path) && rename(tmp.c_str(), path.c_str()) != 0)
                return fail("cannot create " + path + ": " + std::strerror(errno));
        } else {
            return fail("cannot create " + path + ": " + std::strerror(e));
        }
    }
    unlink(tmp.c_str());
    syncDirectory(parentOf(path));
    return true;
}

std::string timeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Moves a bad file (and its journal or log) to a new name that says what was
// wrong with it. Never overwrites: an existing name gets a counter. Returns
// the new name, or empty with `error` filled; `gone` is set when another
// process moved the file first.
std::string moveAside(const std::string& path, const std::string& label, std::string& error, bool& gone) {
    std::string base = path + "." + label + "-" + timeStamp();
    std::string aside;
    for (int n = 1; n < 1000 && aside.empty(); ++n) {
        std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        if (link(path.c_str(), candidate.c_str()) == 0) {
            unlink(path.c_str());
            aside = candidate;
        } else if (errno == EEXIST) {
            continue;
        } else if (errno == ENOENT) {
            gone = true;
            return "";
        } else if (!exists(candidate)) {
            if (rename(path.c_str(), candidate.c_str()) != 0) {
                error = std::strerror(errno);
                return "";
            }
            aside = candidate;
        }
    }
    if (aside.empty()) {
        error = "no free name next to it";
        return "";
    }
    // A log or journal left beside the bad file belongs to it, not to the new one.
    for (const char* side : {"-wal", "-journal"}) {
        std::string from = path + side;
        if (exists(from)) rename(from.c_str(), (aside + side).c_str());
    }
    unlink((path + "-shm").c_str());  // only an index of the log, rebuilt from it
    syncDirectory(parentOf(path));
    return aside;
}

// Clears a statement's bindings and ends its read when the call returns.
struct StatementReset {
    sqlite3_stmt* st;
    ~StatementReset() {
        if (!st) return;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

// What a file at the path is, when it is something other than a regular
// file (or a link to one); empty when it is one or there is nothing.
std::string notARegularFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    return fileKindName(st.st_mode);
}

// Removes what a game process killed while building the first file left
// behind: "NAME.new-PID-N" and its -wal, -shm and -journal, for processes
// that no longer run. Files of a running process are its work in progress.
void removeLeftovers(const std::string& path) {
    std::string dir = parentOf(path);
    std::string prefix = path.substr(path.find_last_of('/') + 1) + ".new-";
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.rfind(prefix, 0) != 0) continue;
        const char* p = name.c_str() + prefix.size();
        char* end = nullptr;
        long pid = std::strtol(p, &end, 10);
        if (end == p || *end != '-' || pid <= 0 || pid > INT32_MAX) continue;
        p = end + 1;
        std::strtol(p, &end, 10);
        if (end == p) continue;
        std::string rest = end;
        if (!rest.empty() && rest != "-wal" && rest != "-shm" && rest != "-journal") continue;
        if (pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        stale.push_back(dir.empty() ? name : (dir == "/" ? "/" + name : dir + "/" + name));
    }
    closedir(d);
    for (auto& f : stale) unlink(f.c_str());
}

SettingValue valueOf(sqlite3_stmt* st, int typeColumn) {
    int type = sqlite3_column_int(st, typeColumn);
    // A table made without our checks may hold more than 32 bits: the nearest value, never a wrapped one.
    int64_t value = std::clamp<int64_t>(sqlite3_column_int64(st, typeColumn + 1), INT32_MIN, INT32_MAX);
    return {type == kStoredBool ? SettingValue::Bool : SettingValue::Int, static_cast<int32_t>(value)};
}

// A side file SQLite opens beside the database: opening a FIFO there would
// wait for ever, and deleting a device is not ours to do.
std::string specialSideFile(const std::string& path) {
    for (const char* side : {"-journal", "-wal", "-shm"}) {
        std::string p = path + side;
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0) continue;
        struct stat target {};
        if (S_ISREG(st.st_mode) || (S_ISLNK(st.st_mode) && stat(p.c_str(), &target) == 0 && S_ISREG(target.st_mode)))
            continue;
        return p + " is " + fileKindName(st.st_mode);
    }
    return "";
}

// The write-ahead log beside the file holds commits not yet in it: a reader
// that ignores it (immutable=1) would see an older state.
bool logHoldsCommits(const std::string& path) {
    struct stat st {};
    return stat((path + "-wal").c_str(), &st) == 0 && st.st_size > 0;
}

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
};
std::optional<FileId> fileIdOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

}  // namespace

std::string defaultSettingsPath() {
    return xdgFolder("XDG_DATA_HOME", ".local/share") + "/sweetlink/settings.sqlite3";
}

namespace {

// Keeps the file as it was beside itself, then sets the keys whose rows hold
// no usable value (or break the table's checks) back to their defaults
// (removes them); the other values stay. Returns the line to report, empty when it could not be done.
std::string repairBadRows(sqlite3* db, const std::string& path, bool checksBroken) {
    const std::string where = checksBroken ? SWEETLINK_UNCHECKED_ROW : SWEETLINK_UNUSABLE_ROW;
    std::vector<std::string> keys;
    queryLines(db, ("SELECT quote(key) FROM settings WHERE " + where + " ORDER BY key").c_str(), keys);
    std::string base = path + ".before-repair-" + timeStamp();
    std::string copy;
    for (int n = 1; n < 1000 && copy.empty(); ++n) {
        std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return "";
        }
        close(fd);
        copy = candidate;
    }
    if (copy.empty()) return "";
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Db out(raw);
    if (rc == SQLITE_OK) {
        sqlite3_backup* b = sqlite3_backup_init(out.get(), "main", db, "main");
        rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(out.get());
        if (b) sqlite3_backup_finish(b);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(out.get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    out.reset();
    if (rc != SQLITE_OK) {
        unlink(copy.c_str());
        unlink((copy + "-journal").c_str());
        return "";
    }
    syncDirectory(parentOf(path));
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return "";
    if (sqlite3_exec(db, ("DELETE FROM settings WHERE " + where).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return "";
    }
    std::string list;
    for (size_t i = 0; i < keys.size() && i < 8; ++i) list += (i ? ", " : "") + keys[i];
    if (keys.size() > 8) list += ", ...";
    return "settings file " + path + " held " + std::to_string(keys.size()) + " value" + (keys.size() == 1 ? "" : "s") +
           " the game cannot use (" + list +
           "); set them to their defaults, kept the others, and kept the file as it " + "was in " + copy;
}

}  // namespace

std::shared_ptr<SqliteSettings> SqliteSettings::open(const std::string& path, Reporter report) {
    if (!report) report = printLine;
    const std::string memoryOnly = "; settings are kept in memory for this run only";
    if (path.empty()) return inMemoryStore(report);

    std::string error;
    if (!makeUserDirectories(parentOf(path), &error)) {
        report("sweetlink: " + error + memoryOnly);
        return inMemoryStore(report);
    }
    // Opening a FIFO would wait for a writer for ever; a folder or device is no place for settings either.
    if (std::string what = notARegularFile(path); !what.empty()) {
        report("sweetlink: settings path " + path + " is " + what + ", not a file" + memoryOnly);
        return inMemoryStore(report);
    }
    if (std::string side = specialSideFile(path); !side.empty()) {
        report("sweetlink: " + side + ", not a file, beside the settings" + memoryOnly);
        return inMemoryStore(report);
    }
    removeLeftovers(path);
    // A few rounds: a bad file is moved aside (or its bad rows repaired), then a fresh one is made, then opened.
    for (int round = 0; round < 4; ++round) {
        Probe p = probe(path, SQLITE_OPEN_READWRITE, path);
        switch (p.verdict) {
            case Probe::Good:
                return std::shared_ptr<SqliteSettings>(new SqliteSettings(p.db.release(), path, report));
            case Probe::Repair: {
                std::string line = repairBadRows(p.db.get(), path, p.checksBroken);
                if (line.empty()) {
                    // Not repaired (no room for the copy, a lock): the bad rows read as absent meanwhile.
                    return std::shared_ptr<SqliteSettings>(new SqliteSettings(p.db.release(), path, report));
                }
                report("sweetlink: " + line);
                continue;
            }
            case Probe::Missing:
                if (!createFresh(path, error)) {
                    report("sweetlink: settings " + error + memoryOnly);
                    return inMemoryStore(report);
                }
                continue;
            case Probe::Bad: {
                bool gone = false;
                std::string aside = moveAside(path, p.label, error, gone);
                if (gone) continue;
                if (aside.empty()) {
                    report("sweetlink: settings file " + path + " " + p.reason + " and could not be moved aside (" +
                           error + "); it is left untouched" + memoryOnly);
                    return inMemoryStore(report);
                }
                report("sweetlink: settings file " + path + " " + p.reason + "; moved it to " + aside +
                       " and started with defaults");
                continue;
            }
            case Probe::Locked:
                report("sweetlink: settings file " + path + " is locked by another program (" + p.reason + ")" +
                       memoryOnly);
                return inMemoryStore(report);
            case Probe::Unusable: {
                // Perhaps only writing is denied: read what is there. A plain
                // read-only open sees the log's commits; reading without locks
                // (immutable) is right only when no log holds any.
                Probe ro = probe(path, SQLITE_OPEN_READONLY, path);
                if ((ro.verdict != Probe::Good && ro.verdict != Probe::Repair) && !logHoldsCommits(path))
                    ro = probe(immutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, path);
                if (ro.verdict == Probe::Good || ro.verdict == Probe::Repair)
                    return std::shared_ptr<SqliteSettings>(new SqliteSettings(ro.db.release(), path, report));
                report("sweetlink: cannot open settings file " + path + " (" + p.reason + ")" + memoryOnly);
                return inMemoryStore(report);
            }
        }
    }
    report("sweetlink: settings file " + path + " keeps changing under us" + memoryOnly);
    return inMemoryStore(report);
}

std::shared_ptr<SqliteSettings> SqliteSettings::inMemoryStore(Reporter report) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr);
    return std::shared_ptr<SqliteSettings>(new SqliteSettings(db, "", std::move(report)));
}

SqliteSettings::SqliteSettings(sqlite3* db, std::string path, Reporter report)
    : db_(db), path_(std::move(path)), report_(std::move(report)) {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    prepareStatements();
    if (!path_.empty())
        if (auto id = fileIdOf(path_)) fileDev_ = id->dev, fileIno_ = id->ino;
}

void SqliteSettings::prepareStatements() {
    // The file passed the probe, which prepared these same statements; a
    // statement that still fails to prepare leaves its calls failing, never crashing.
    auto prepare = [this](const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
        }
        return st;
    };
    readStmt_ = prepare(kReadSql);
    writeStmt_ = prepare(kWriteSql);
    addStmt_ = prepare(kAddSql);
    raiseStmt_ = prepare(kRaiseSql);
    allStmt_ = prepare(kAllSql);
}

void SqliteSettings::closeDatabase() {
    for (sqlite3_stmt** st : {&readStmt_, &writeStmt_, &addStmt_, &raiseStmt_, &allStmt_}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

SqliteSettings::~SqliteSettings() {
    finish();
    closeDatabase();
}

void SqliteSettings::reportOnce(bool& reported, const std::string& line) {
    if (reported) return;
    reported = true;
    report_(line);
}

SettingRead SqliteSettings::storedValue(const std::string& key) {
    StatementReset reset{readStmt_};
    int rc = SQLITE_MISUSE;
    if (readStmt_) {
        sqlite3_bind_text(readStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        rc = sqlite3_step(readStmt_);
    }
    if (rc == SQLITE_ROW) return {valueOf(readStmt_, 0)};
    if (rc == SQLITE_DONE) return {};
    reportOnce(readFailureReported_, "sweetlink: cannot read setting \"" + key + "\" from " + path_ + " (" +
                                         errorText(db_, rc) + "); what needs it is not done until it can be read");
    SettingRead failed;
    failed.failed = true;
    return failed;
}

SettingRead SqliteSettings::lookup(const std::string& key) {
    // The changes not yet in the file apply over what the file holds; after a
    // Set among them the file's value does not matter.
    auto set = std::find_if(pending_.rbegin(), pending_.rend(),
                            [&](const SettingOp& op) { return op.key == key && op.kind == SettingOp::Set; });
    SettingRead r;
    auto from = pending_.begin();
    if (set != pending_.rend()) {
        r.value = set->value;
        from = set.base();
    } else {
        r = storedValue(key);
        if (r.failed) return r;
    }
    for (auto it = from; it != pending_.end(); ++it)
        if (it->key == key) r.value = applySettingOp(r.value, *it);
    return r;
}

void SqliteSettings::apply(const std::vector<SettingOp>& ops) {
    // The action joins the changes not yet stored, and all of them go in
    // together: the file only ever holds a state the game really had.
    pending_.insert(pending_.end(), ops.begin(), ops.end());
    finished_ = false;
    flush();
}

int SqliteSettings::storeOp(const SettingOp& op) {
    sqlite3_stmt* st = op.kind == SettingOp::Set ? writeStmt_ : op.kind == SettingOp::Add ? addStmt_ : raiseStmt_;
    if (!st) return SQLITE_MISUSE;
    StatementReset reset{st};
    sqlite3_bind_text(st, 1, op.key.data(), static_cast<int>(op.key.size()), SQLITE_STATIC);
    switch (op.kind) {
        case SettingOp::Set:
            sqlite3_bind_int(st, 2, op.value.type == SettingValue::Bool ? kStoredBool : kStoredInt);
            sqlite3_bind_int64(st, 3, op.value.value);
            break;
        case SettingOp::Add:
            sqlite3_bind_int64(st, 2, op.amount);
            sqlite3_bind_int64(st, 3, op.low);
            sqlite3_bind_int64(st, 4, op.high);
            break;
        case SettingOp::Raise:
            sqlite3_bind_int64(st, 2, std::clamp<int64_t>(op.amount, INT32_MIN, INT32_MAX));
            break;
    }
    int rc = sqlite3_step(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SqliteSettings::store() {
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    for (const auto& op : pending_)
        if ((rc = storeOp(op)) != SQLITE_OK) break;
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    // A failed transaction is rolled back whole: what was stored stays as it was.
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

void SqliteSettings::followFile() {
    if (path_.empty() || sqlite3_db_readonly(db_, "main") == 1) return;
    auto id = fileIdOf(path_);
    if (id && id->dev == fileDev_ && id->ino == fileIno_) return;
    if (id) {
        // Another file was put in its place: that one is the settings now.
        Probe p = probe(path_, SQLITE_OPEN_READWRITE, path_);
        if (p.verdict != Probe::Good) return;
        reportOnce(fileChangeReported_, "sweetlink: settings file " + path_ +
                                            " was replaced while the game ran; the game's changes go into the new one");
        closeDatabase();
        db_ = p.db.release();
    } else {
        // Removed: what the old file held (still readable through this
        // connection) goes into a new file, and the changes after it.
        auto values = storedValues();
        std::string error;
        if (!createFresh(path_, error)) {
            reportOnce(fileChangeReported_, "sweetlink: settings file " + path_ +
                                                " was removed while the game ran and cannot be made again (" + error +
                                                "); the game keeps its settings and tries again with the next change");
            return;
        }
        Probe p = probe(path_, SQLITE_OPEN_READWRITE, path_);
        if (p.verdict != Probe::Good) return;
        reportOnce(fileChangeReported_,
                   "sweetlink: settings file " + path_ +
                       " was removed while the game ran; wrote a new one with the game's settings");
        std::vector<SettingOp> restore;
        for (auto& [key, value] : values) restore.push_back({SettingOp::Set, key, value});
        pending_.insert(pending_.begin(), restore.begin(), restore.end());
        closeDatabase();
        db_ = p.db.release();
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    prepareStatements();
    if (auto now = fileIdOf(path_)) fileDev_ = now->dev, fileIno_ = now->ino;
}

bool SqliteSettings::flush() {
    if (pending_.empty()) return true;
    followFile();
    int rc = store();
    if (rc == SQLITE_OK) {
        pending_.clear();
        return true;
    }
    // Another game process holding the lock is no fault: the values go in
    // with the next write. Anything else is said once.
    int primary = rc & 0xff;
    if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED)
        reportOnce(writeFailureReported_, "sweetlink: cannot store settings in " + path_ + " (" + errorText(db_, rc) +
                                              "); the game keeps them and tries again with the next change");
    return false;
}

std::vector<std::string> SqliteSettings::finish() {
    if (!pending_.empty() && !finished_) {
        finished_ = true;  // closing the store after this does not wait again
        sqlite3_busy_timeout(db_, kFinalBusyTimeoutMs);
        flush();
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    }
    std::vector<std::string> keys;
    for (auto& op : pending_)
        if (std::find(keys.begin(), keys.end(), op.key) == keys.end()) keys.push_back(op.key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::map<std::string, SettingValue> SqliteSettings::storedValues() {
    std::map<std::string, SettingValue> values;
    if (!allStmt_) return values;
    StatementReset reset{allStmt_};
    int rc;
    while ((rc = sqlite3_step(allStmt_)) == SQLITE_ROW) {
        auto* key = reinterpret_cast<const char*>(sqlite3_column_text(allStmt_, 0));
        int length = sqlite3_column_bytes(allStmt_, 0);
        values[std::string(key ? key : "", static_cast<size_t>(length))] = valueOf(allStmt_, 1);
    }
    if (rc != SQLITE_DONE)
        reportOnce(readFailureReported_, "sweetlink: cannot read settings from " + path_ + " (" + errorText(db_, rc) +
                                             "); what needs them is not done until they can be read");
    return values;
}

std::vector<std::pair<std::string, SettingValue>> SqliteSettings::all() {
    std::map<std::string, SettingValue> merged = storedValues();
    for (auto& op : pending_) {
        auto it = merged.find(op.key);
        merged[op.key] = applySettingOp(it == merged.end() ? std::nullopt : std::optional(it->second), op);
    }
    return {merged.begin(), merged.end()};
}

}  // namespace engine
