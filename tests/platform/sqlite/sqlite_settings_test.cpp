// The settings store on SQLite: values keep their types across restarts, two
// game processes share one file, a killed process loses no acknowledged
// write, and bad or unwritable files never stop the game.
#include "engine/platform/sqlite/sqlite_settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "file_fixture.h"

namespace fs = std::filesystem;
using engine::SettingValue;
using engine::SqliteSettings;

namespace {

// A boolean is kept as the number 0 or 1 with its type beside it, so the same number can also be
// stored as an integer.
constexpr SettingValue kTrue{SettingValue::Bool, 1};
constexpr SettingValue kFalse{SettingValue::Bool, 0};
constexpr SettingValue integer(int32_t v) {
    return {SettingValue::Int, v};
}

// Gives each test a temporary folder of its own and a path in it where no file exists yet. Stores
// opened through open() add their diagnostics to reports, so a test can demand silence or one
// exact complaint. A store made this way must be gone before the fixture is, because its reporter
// points back here.
class SqliteSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sweetlink-settings-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs the string's own writable
        // buffer. The folder it makes is open to its owner only.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = (dir / "settings.sqlite3").string();
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failure instead of throwing, so cleaning up
        // cannot fail a test that passed.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Each case of a table starts in an empty folder, with no reports.
    void startCase() {
        // The store of the previous case must be closed by now, since its database and log are
        // deleted here. In the loops that call this, the store is a local of the loop body and has
        // already ended.
        fs::remove_all(dir);
        fs::create_directory(dir);
        reports.clear();
    }

    // A store whose diagnostics land in `reports` instead of standard error.
    std::shared_ptr<SqliteSettings> open(const std::string& path) {
        return SqliteSettings::open(path, [this](const std::string& line) { reports.push_back(line); });
    }
    std::shared_ptr<SqliteSettings> open() { return open(file); }

    // Files in the folder other than the database and its open log.
    std::vector<std::string> othersBeside() {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) {
            auto name = e.path().filename().string();
            // SQLite keeps the -wal and -shm files beside a database in write-ahead mode while it
            // is open. A leftover -journal is not excused and would be listed.
            if (name != "settings.sqlite3" && name != "settings.sqlite3-wal" && name != "settings.sqlite3-shm")
                names.push_back(name);
        }
        // A directory is walked in no fixed order, so the names are sorted for comparing.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    std::string file;
    std::vector<std::string> reports;
};

// An SQLite file made directly, as another program (or release) would.
void makeDatabase(const std::string& path, const char* sql) {
    // An ASSERT in this helper leaves only the helper, not the test that called it. The connection
    // is closed before the result is checked, so a failing statement does not leave the file open
    // for the store that comes next.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The message is copied first because sqlite3_free releases the text it points to. SQLite
    // leaves the pointer null on success.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Waits for a forked child and returns its exit status (or 128 + signal).
int waitChild(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait without the child having ended, so EINTR means wait again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by SIGKILL, signal 9, gives 137, which cannot be mistaken for the small exit
    // codes the children here use.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// ---- values ------------------------------------------------------------

TEST_F(SqliteSettingsTest, ValuesKeepTheirTypesInTheRunAndAfterReopening) {
    struct Case {
        const char* key;
        std::vector<SettingValue> writes;  // in order; the last one must be read back
    } cases[] = {
        {"music", {kTrue}},
        {"listen", {kFalse}},
        {"RMB", {integer(0)}},
        {"ShiJian", {integer(7)}},
        {"ZhaDan", {integer(-5)}},
        {"low", {integer(INT32_MIN)}},
        {"high", {integer(INT32_MAX)}},
        {"guanNow", {integer(3), integer(4), integer(12)}},
        {"guan2", {integer(1), kTrue}},   // an integer rewritten as a boolean
        {"guanA2", {kTrue, integer(3)}},  // and back
        {"TongSe", {integer(INT32_MAX), integer(INT32_MIN)}},
    };
    {
        // The store closes at the end of this block, so the second round of reads can only be
        // answered from the file.
        auto s = open();
        ASSERT_FALSE(s->inMemory());
        for (auto& c : cases)
            for (auto v : c.writes) s->write(c.key, v);
        // The reads wait until all keys are written, so a write that spilled over into another key
        // would show.
        for (auto& c : cases) EXPECT_EQ(s->read(c.key), c.writes.back()) << c.key << " in the same run";
    }
    auto s = open();
    for (auto& c : cases) EXPECT_EQ(s->read(c.key), c.writes.back()) << c.key << " after reopening";
    EXPECT_TRUE(s->getBool("music"));
    EXPECT_FALSE(s->getBool("listen", true));  // a stored false beats the default
    EXPECT_EQ(s->getInt("low", 99), INT32_MIN);
    EXPECT_EQ(s->getInt("high"), INT32_MAX);
    // The table makes 16 writes to 11 keys. A rewrite has to replace the old entry, even when its
    // type changes, and not add another.
    EXPECT_EQ(s->all().size(), std::size(cases));
    EXPECT_TRUE(reports.empty());
}

TEST_F(SqliteSettingsTest, AbsentKeysAreToldFromPresentOnesAndYieldTheCallersDefault) {
    // The defaults asked for below differ from the stored values, so an answer shows whether it
    // came from the store or from the caller.
    auto s = open();
    s->setInt("zero", 0);
    s->setBool("off", false);
    EXPECT_FALSE(s->has("guan5"));
    // read() tells absence apart from a stored zero, which getInt and getBool cannot do without a
    // telling default.
    EXPECT_EQ(s->read("guan5"), std::nullopt);
    EXPECT_FALSE(s->getBool("guan5"));
    EXPECT_TRUE(s->getBool("guan5", true));
    EXPECT_EQ(s->getInt("RMB"), 0);
    EXPECT_EQ(s->getInt("RMB", 40), 40);
    // Stored zeros are present, and beat a non-zero default.
    EXPECT_TRUE(s->has("zero"));
    EXPECT_TRUE(s->has("off"));
    EXPECT_EQ(s->getInt("zero", 40), 0);
    EXPECT_FALSE(s->getBool("off", true));
}

TEST_F(SqliteSettingsTest, AnyKeyTextIsStoredAsItIsAndListedInTheSameOrderAsTheMemoryStore) {
    // The keys try quoting, SQL text, parameter and format marks, outer spaces, UTF-8, the empty
    // key and a zero byte. The length of 10 is given because a plain C string would end at the
    // zero byte and leave just "nul". Byte order puts "Guan1" before "guan10", and "guan10" before
    // "guan9".
    const std::vector<std::string> keys = {
        "it's",  "say \"hi\"", "two words ", " lead", "x'); DROP TABLE settings; --", "?1",
        "%d",    "关卡1",      "星星 ★",     "",      std::string("nul\0inside", 10), "guan10",
        "guan9", "Guan1",
    };
    engine::MemorySettings memory;
    {
        auto s = open();
        // Numbering from 1 gives each key its own value, and the -1 used as default on reading
        // cannot be one of them.
        int n = 0;
        for (auto& k : keys) {
            s->setInt(k, ++n);
            memory.setInt(k, n);
        }
    }
    auto s = open();
    int n = 0;
    for (auto& k : keys) EXPECT_EQ(s->getInt(k, -1), ++n) << k;
    // The memory store got the same writes, so this compares the values and the order of the whole
    // list at once.
    EXPECT_EQ(s->all(), memory.all());
    EXPECT_EQ(s->read(std::string("nul", 3)), std::nullopt);  // not confused with "nul\0inside"
}

// ---- where the file lives ----------------------------------------------

TEST_F(SqliteSettingsTest, MissingFoldersAreMadeForTheUserOnlyAndTheFileIsPrivate) {
    // Two levels of folders are missing, so both have to be created on the way to the file.
    fs::path nested = dir / "data" / "sweetlink" / "settings.sqlite3";
    auto s = open(nested.string());
    s->setBool("guan1", true);
    ASSERT_FALSE(s->inMemory());
    EXPECT_EQ(s->path(), nested.string());
    for (auto folder : {dir / "data", dir / "data" / "sweetlink"}) {
        struct stat st {};
        ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
        // The folders must have exactly mode 0700. For the file below only the bits of group and
        // others are checked, so its owner's bits are left open.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    struct stat st {};
    ASSERT_EQ(stat(nested.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_TRUE(reports.empty());
}

TEST(DefaultSettingsPath, FollowsXdgDataHomeElseTheHomeFolder) {
    struct Case {
        const char* xdg;  // null: unset
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data/me", "/home/me", "/data/me/sweetlink/settings.sqlite3"},
        {"/data/me/", "/home/me", "/data/me/sweetlink/settings.sqlite3"},
        {nullptr, "/home/me", "/home/me/.local/share/sweetlink/settings.sqlite3"},
        {"", "/home/me", "/home/me/.local/share/sweetlink/settings.sqlite3"},
        // A relative XDG_DATA_HOME is to be ignored.
        {"relative/dir", "/home/me", "/home/me/.local/share/sweetlink/settings.sqlite3"},
    };
    // The old values are copied into strings because setenv may invalidate the pointers getenv
    // returned. The loop uses EXPECT, which carries on after a failure, so the lines that restore
    // the environment are still reached.
    std::optional<std::string> savedXdg, savedHome;
    if (auto* v = std::getenv("XDG_DATA_HOME")) savedXdg = v;
    if (auto* v = std::getenv("HOME")) savedHome = v;
    for (auto& c : cases) {
        // Unset and empty are two different states of the environment, and the table has a case
        // for each. Both must lead to the home folder.
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(engine::defaultSettingsPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    savedXdg ? setenv("XDG_DATA_HOME", savedXdg->c_str(), 1) : unsetenv("XDG_DATA_HOME");
    savedHome ? setenv("HOME", savedHome->c_str(), 1) : unsetenv("HOME");
}

TEST_F(SqliteSettingsTest, AFolderThatCannotBeMadeLeavesTheGameOnValuesInMemory) {
    // A regular file stands where the path needs a folder. That stops even root, which a folder
    // without write permission would not.
    fixture::writeFile(dir / "blocker", "a file where a folder should be");
    auto s = open((dir / "blocker" / "sweetlink" / "settings.sqlite3").string());
    EXPECT_TRUE(s->inMemory());
    ASSERT_EQ(reports.size(), 1u);
    // The report has to name the path that stood in the way.
    EXPECT_NE(reports[0].find("blocker"), std::string::npos) << reports[0];
    s->setInt("RMB", 40);
    EXPECT_EQ(s->getInt("RMB"), 40);
    // Playing on in memory adds no further lines. The one report at opening is enough.
    EXPECT_EQ(reports.size(), 1u);
}

// ---- two stores, two processes -----------------------------------------

TEST_F(SqliteSettingsTest, TwoStoresOnOneFileSeeEachOthersWritesAtOnce) {
    // Each store has its own connection to the file, so a value can pass from one to the other
    // only through the database.
    auto a = open();
    auto b = open();
    for (int i = 0; i < 20; ++i) {
        // The roles swap on each turn. At i = 0 store b writes and a reads, and at i = 1 it is the
        // other way round, so each store has to notice that what it read earlier is out of date.
        auto& writer = i % 2 ? a : b;
        auto& reader = i % 2 ? b : a;
        writer->setInt("RMB", i);
        writer->setBool("guan" + std::to_string(i), true);
        EXPECT_EQ(reader->getInt("RMB", -1), i);
        EXPECT_TRUE(reader->getBool("guan" + std::to_string(i)));
    }
    EXPECT_EQ(a->all(), b->all());
    // Twenty different "guan" keys plus the one "RMB" make 21.
    EXPECT_EQ(a->all().size(), 21u);
    EXPECT_TRUE(reports.empty());
}

TEST_F(SqliteSettingsTest, TwoProcessesWritingAtOnceLoseNoneOfEachOthersWrites) {
    constexpr int kWrites = 150;
    // The temporary store is closed again at the end of this statement. That matters because an
    // SQLite connection must not be carried across a fork, so each child opens its own.
    open();  // made once, so that both children start on the same file
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        // A child reports through its exit status alone, since a failed expectation in it would
        // not reach the parent's test result.
        if (children[c] == 0) {
            int failures = 0;
            // Each line reported counts as a failure. A lock held by the other child must be
            // waited out or its write kept, without a message.
            auto s = SqliteSettings::open(file, [&](const std::string&) { ++failures; });
            for (int i = 0; i < kWrites; ++i) {
                // The children write separate keys, "p0-…" and "p1-…", so a missing key afterwards
                // is a lost write and not one overwritten by the other child.
                s->setInt("p" + std::to_string(c) + "-" + std::to_string(i), i);
                // Reading back the other's progress keeps both inside the file at once.
                s->getInt("p" + std::to_string(1 - c) + "-" + std::to_string(i));
            }
            // As the game does at exit: a write a lock refused last goes in now.
            _exit(failures == 0 && !s->inMemory() && s->finish().empty() ? 0 : 1);
        }
    }
    // Both children must have ended before the file is judged.
    for (pid_t pid : children) EXPECT_EQ(waitChild(pid), 0);
    auto s = open();
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(s->getInt(std::string("p") + std::to_string(c) + "-" + std::to_string(i), -1), i);
    // Two children with 150 keys each make 300 entries, so nothing was lost and nothing extra
    // appeared.
    EXPECT_EQ(s->all().size(), 2u * kWrites);
}

TEST_F(SqliteSettingsTest, AProcessKilledMidWriteLeavesEveryAcknowledgedWrite) {
    open();
    int acks[2];
    // The child sends a number through this pipe after its writes for that number have returned.
    // What the parent reads is therefore what the store had acknowledged.
    ASSERT_EQ(pipe(acks), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(acks[0]);
        // A line from the store ends the child with status 3, which the parent's check for death
        // by SIGKILL would then show.
        auto s = SqliteSettings::open(file, [](const std::string&) { _exit(3); });
        for (int32_t i = 0;; ++i) {
            s->setInt("guanA" + std::to_string(i), i);
            s->setInt("guanNow", i);  // one key rewritten over and over
            // The number goes out after both settings are written, so number i vouches for "guanA"
            // + i and for "guanNow" at i or later.
            if (write(acks[1], &i, sizeof i) != sizeof i) _exit(4);
        }
    }
    // The parent must give up its own copy of the writing end. Otherwise the pipe would never
    // report its end after the child's death, and the last read loop would hang.
    close(acks[1]);
    // Starting at -1 stands for nothing acknowledged yet.
    int32_t last = -1, got;
    // Kill it at some point well into the loop, while it is writing.
    while (last < 300 && read(acks[0], &got, sizeof got) == sizeof got) last = got;
    kill(child, SIGKILL);
    // The child must have died by the signal. Numbers it sent before dying may still be in the
    // pipe, so they are read out afterwards and raise last to the true final acknowledgement.
    EXPECT_EQ(waitChild(child), 128 + SIGKILL);
    while (read(acks[0], &got, sizeof got) == sizeof got) last = got;
    close(acks[0]);
    // Guards against a child that stopped early, which would leave the checks below with little to
    // prove.
    ASSERT_GE(last, 300);

    auto s = open();
    EXPECT_FALSE(s->inMemory());
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(othersBeside().empty());
    // ASSERT stops at the first lost write instead of printing hundreds of lines.
    for (int32_t i = 0; i <= last; ++i) ASSERT_EQ(s->getInt("guanA" + std::to_string(i), -1), i);
    // The write in flight at the kill may or may not have been committed.
    int32_t now = s->getInt("guanNow", -1);
    // If 350 was the last number received, the child may already have stored 351 without getting
    // to send it. Both are right, while 349 would be a lost write and 352 is out of reach.
    EXPECT_TRUE(now == last || now == last + 1) << now << " after " << last;
}

// ---- files that are not ours ------------------------------------------

TEST_F(SqliteSettingsTest, ABadFileIsMovedAsideUntouchedAndTheGameStartsWithDefaults) {
    // Each case builds one unusable file. The loop below then demands the same of all of them: the
    // old file moved aside byte for byte, one report, and a new, empty store that works.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* label;  // in the new name of the file
    } cases[] = {
        {"garbage", [](const std::string& p) { fixture::writeFile(p, std::string(3000, '\x5a') + "not a database"); },
         "corrupt"},
        {"zero-length file", [](const std::string& p) { fixture::writeFile(p, ""); }, "empty"},
        {"another program's database",
         [](const std::string& p) {
             // A healthy SQLite file, but one without a settings table or our marks.
             makeDatabase(p, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('x', 1);");
         },
         "unknown-schema"},
        {"a later schema version",
         [](const std::string& p) {
             // The application_id is the same as in the cases of our own version. The version
             // number 2 is what marks the file as later.
             makeDatabase(p,
                          "CREATE TABLE settings (key TEXT PRIMARY KEY, type INTEGER, value INTEGER);"
                          "PRAGMA application_id = 1400327275; PRAGMA user_version = 2;");
         },
         "unknown-schema"},
        {"our version with a different table",
         [](const std::string& p) {
             // The marks are ours but the type column is missing, so the marks alone must not be
             // believed.
             makeDatabase(p,
                          "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT);"
                          "PRAGMA application_id = 1400327275; PRAGMA user_version = 1;");
         },
         "unknown-schema"},
        // These once passed the check and crashed every start on the upsert.
        {"our version, the right columns, but no primary key",
         [](const std::string& p) {
             // An upsert needs a unique key to find its conflict on. Without one on key, SQLite
             // refuses the statement even though the three columns look right.
             makeDatabase(p,
                          "CREATE TABLE settings (key TEXT NOT NULL, type INTEGER NOT NULL, value INTEGER NOT NULL);"
                          "PRAGMA application_id = 1400327275; PRAGMA user_version = 1;");
         },
         "unknown-schema"},
        {"our version, the primary key on another column",
         [](const std::string& p) {
             // Here there is a primary key, but on type, so an upsert on key is refused just the
             // same.
             makeDatabase(p,
                          "CREATE TABLE settings (key TEXT, type INTEGER PRIMARY KEY, value INTEGER);"
                          "PRAGMA application_id = 1400327275; PRAGMA user_version = 1;");
         },
         "unknown-schema"},
        {"a view named like our table",
         [](const std::string& p) {
             // A view answers the same SELECT with the same three columns, but SQLite does not
             // accept an upsert into it.
             makeDatabase(p,
                          "CREATE TABLE stored (key TEXT PRIMARY KEY, type INTEGER, value INTEGER);"
                          "CREATE VIEW settings AS SELECT key, type, value FROM stored;"
                          "PRAGMA application_id = 1400327275; PRAGMA user_version = 1;");
         },
         "unknown-schema"},
        {"our table with a trigger the upsert cannot prepare",
         [](const std::string& p) {
             // The table itself is right in every column. The trigger outlives the table it writes
             // to, so preparing an INSERT on settings fails, and looking at the columns alone
             // would not reveal it.
             makeDatabase(p,
                          "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
                          "  value INTEGER NOT NULL) WITHOUT ROWID;"
                          "CREATE TABLE other (x INTEGER);"
                          "CREATE TRIGGER copy AFTER INSERT ON settings BEGIN INSERT INTO other VALUES (1); END;"
                          "DROP TABLE other;"
                          "PRAGMA application_id = 1400327275; PRAGMA user_version = 1;");
         },
         "unknown-schema"},
        {"a settings file with damaged pages",
         [](const std::string& p) {
             {
                 // The 400 long keys spread the table over many pages. Closing the store at the
                 // end of the block folds its log into the main file, so the bytes read next hold
                 // all of it.
                 auto s = SqliteSettings::open(p, [](const std::string&) {});
                 for (int i = 0; i < 400; ++i) s->setInt("guanA" + std::to_string(i) + std::string(40, 'x'), i);
             }
             std::string bytes = fixture::readFile(p);
             ASSERT_GT(bytes.size(), 4 * 4096u);
             // The damage starts at byte 4196, beyond the first page of 4096 bytes. The header and
             // the schema stay readable, so the harm shows only when the table's own pages are
             // examined.
             for (size_t i = 4096 + 100; i < bytes.size(); i += 7) bytes[i] = '\x7f';
             fixture::writeFile(p, bytes);
         },
         "corrupt"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        startCase();
        c.make(file);
        // The bytes are taken before the store sees the file, to compare with the copy it puts
        // aside.
        std::string original = fixture::readFile(file);

        auto s = open();
        EXPECT_FALSE(s->inMemory());
        EXPECT_TRUE(s->all().empty());
        // The new store is empty, so the caller's default of true has to come back.
        EXPECT_TRUE(s->getBool("music", true));
        auto aside = othersBeside();
        ASSERT_EQ(aside.size(), 1u);
        // rfind from position 0 matches only at the beginning, which makes this a prefix test, for
        // example for "settings.sqlite3.corrupt-". Whatever follows the dash is left open.
        EXPECT_EQ(aside[0].rfind("settings.sqlite3." + std::string(c.label) + "-", 0), 0u) << aside[0];
        EXPECT_EQ(fixture::readFile(dir / aside[0]), original);
        ASSERT_EQ(reports.size(), 1u);
        // The player has to learn where the old file went, so the report must hold its full new
        // path.
        EXPECT_NE(reports[0].find((dir / aside[0]).string()), std::string::npos) << reports[0];

        // The fresh file works and keeps what it is given.
        s->setInt("RMB", 80);
        // The store is closed first, so the value read next comes from the new file.
        s.reset();
        EXPECT_EQ(open()->getInt("RMB"), 80);
        // A second report here would mean that the store did not recognise the file it had just
        // made itself.
        EXPECT_EQ(reports.size(), 1u);
    }
}

TEST_F(SqliteSettingsTest, AMovedAsideFileIsNeverOverwrittenByTheNextBadOne) {
    // Each open() here is closed again at the end of its statement. The second bad text therefore
    // replaces the fresh database that the first opening made.
    fixture::writeFile(file, "first bad file");
    open();
    fixture::writeFile(file, "second bad file");
    open();
    auto aside = othersBeside();
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> kept = {fixture::readFile(dir / aside[0]), fixture::readFile(dir / aside[1])};
    // Which of the two names sorts first is not part of the rule, so the contents are compared in
    // sorted order.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first bad file", "second bad file"}));
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(SqliteSettingsTest, TheMoveIsAnnouncedInOneLineOnStandardError) {
    fixture::writeFile(file, "garbage");
    // The capture covers just the opening. No reporter is passed here, so the diagnostics take
    // their default way to standard error.
    testing::internal::CaptureStderr();
    auto s = SqliteSettings::open(file);
    std::string err = testing::internal::GetCapturedStderr();
    auto aside = othersBeside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find((dir / aside[0]).string()), std::string::npos) << err;
}

// Unlike a bad file, such a thing is not moved aside to make room for a new database. The game
// runs in memory, and what lies at the path stays there.
TEST_F(SqliteSettingsTest, SomethingOtherThanAFileAtThePathLeavesTheGameOnValuesInMemory) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* word;  // in the report
    } cases[] = {
        // Opening a FIFO once waited for a writer for ever.
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "FIFO"},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, "folder"},
        {"a link to a device", [](const std::string& p) { fs::create_symlink("/dev/null", p); }, "device"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        startCase();
        c.make(file);
        auto s = open();
        EXPECT_TRUE(s->inMemory());
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(file), std::string::npos) << reports[0];
        // The word makes sure that the report says what was found and is not a general failure to
        // open.
        EXPECT_NE(reports[0].find(c.word), std::string::npos) << reports[0];
        s->setInt("RMB", 40);
        EXPECT_EQ(s->getInt("RMB"), 40);
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_TRUE(othersBeside().empty());
        // symlink_status looks at the link itself and not at the device behind it, so this shows
        // that the link was not removed.
        EXPECT_TRUE(fs::exists(fs::symlink_status(file)));  // left as it was
    }
}

TEST_F(SqliteSettingsTest, LeftoversOfAKilledFirstStartAreRemovedButNotThoseOfARunningGame) {
    // A child that has ended and been waited for leaves a process number that no longer belongs to
    // a running process.
    pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    waitChild(dead);
    std::string deadBase = "settings.sqlite3.new-" + std::to_string(dead) + "-1";
    // The test's own parent serves as the running game. The names carry the process number of
    // their maker, followed by a counter.
    std::string liveBase = "settings.sqlite3.new-" + std::to_string(getppid()) + "-2";
    // Both sets have the database and its three possible side files, so a cleanup that removes
    // only the main file, or that spares one kind of side file, is caught.
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
        fixture::writeFile(dir / (deadBase + side), "half made");
        fixture::writeFile(dir / (liveBase + side), "being made");
    }
    // This name has the same beginning but no process number after it, so it cannot be tied to a
    // dead process and must stay.
    fixture::writeFile(dir / "settings.sqlite3.new-notes", "not ours to judge");
    auto s = open();
    EXPECT_FALSE(s->inMemory());
    EXPECT_TRUE(reports.empty());
    std::vector<std::string> expected;
    for (const char* side : {"", "-journal", "-shm", "-wal"}) expected.push_back(liveBase + side);
    expected.push_back("settings.sqlite3.new-notes");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(othersBeside(), expected);
}

// ---- a lock held by another process, a disk that refuses writes --------

// Holds the write lock of the file, as another game process in the middle of
// a write does, until released.
class WriteLock {
public:
    // BEGIN IMMEDIATE claims the write lock without changing anything. This connection sets no
    // waiting time, so if another writer has the lock the statement fails at once and ok() is
    // false.
    explicit WriteLock(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        ok_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() { release(); }
    bool ok() const { return ok_; }
    // Can be called more than once, since a null db_ marks the lock as already given back. The
    // destructor relies on this after an early release.
    void release() {
        if (!db_) return;
        // If the lock was never obtained there is no transaction to roll back. The error that
        // gives is ignored.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    // Null once the lock has been released.
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

// The stored keys and values, read straight from the file.
std::map<std::string, int> fileContents(const std::string& path) {
    // Reads through a connection of its own, so it sees what is committed to the file and not what
    // a store merely keeps in memory. The type is dropped, so a stored true appears as 1.
    std::map<std::string, int> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Every row of a settings table as text, bad ones included.
std::vector<std::string> rowsOf(const std::string& path) {
    // quote() shows how a value is really stored: text keeps its quotes, a blob becomes X'…' and
    // 2.5 stays 2.5. Reading them as integers, as fileContents does, would hide just the faults
    // these rows are about.
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT quote(key) || ' ' || quote(type) || ' ' || quote(value) FROM settings ORDER BY key",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

TEST_F(SqliteSettingsTest, AWriteALockRefusedGoesInWithTheNextWriteThatSucceeds) {
    // Both values are in the file before the lock is taken, so the file has a known state to fall
    // back to.
    auto s = open();
    s->setInt("RMB", 10);
    s->setInt("ShiJian", 1);
    {
        WriteLock lock(file);
        ASSERT_TRUE(lock.ok());
        // Crystals spent while another process writes: refused, kept, served.
        s->setInt("RMB", 5);
        EXPECT_EQ(s->getInt("RMB"), 5);
        EXPECT_EQ(s->unsavedCount(), 1u);
        // flush tries the kept write again and must admit that the lock still stands in the way.
        EXPECT_FALSE(s->flush());
        // Another connection still finds 10, while the store itself already answers 5.
        EXPECT_EQ(fileContents(file), (std::map<std::string, int>{{"RMB", 10}, {"ShiJian", 1}}));
    }
    // The item bought with them: both go in, never the item without the payment.
    s->setInt("ShiJian", 2);
    // The second write carried the kept one with it, so no separate flush was needed.
    EXPECT_EQ(s->unsavedCount(), 0u);
    EXPECT_EQ(fileContents(file), (std::map<std::string, int>{{"RMB", 5}, {"ShiJian", 2}}));
    // Waiting for another process is no fault worth a message.
    EXPECT_TRUE(reports.empty());
}

TEST_F(SqliteSettingsTest, RefusedWritesAreStoredByFlushAndAtTheEnd) {
    struct Case {
        const char* what;
        // The step that should get the kept writes into the file. The last case does nothing here,
        // which leaves the work to the store's own closing.
        std::function<void(SqliteSettings&)> after;  // once the lock is gone
    } cases[] = {
        {"flush, as when the game goes to the background", [](SqliteSettings& s) { EXPECT_TRUE(s.flush()); }},
        {"finish, as at exit", [](SqliteSettings& s) { EXPECT_TRUE(s.finish().empty()); }},
        {"closing the store", [](SqliteSettings&) {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directory(dir);
        auto s = open();
        {
            // The lock lasts for this block only, so both writes inside are refused and kept.
            WriteLock lock(file);
            s->setBool("guan2", true);
            s->setInt("guanNow", 2);
        }
        c.after(*s);
        // Closing comes before the file is read, since in the third case this is the moment of
        // storing.
        s.reset();
        EXPECT_EQ(fileContents(file), (std::map<std::string, int>{{"guan2", 1}, {"guanNow", 2}}));
    }
    // A lock that never goes: finish names what is lost.
    auto s = open();
    // Locals end in reverse order, so this lock is still held when finish is called and is
    // released before the store closes.
    WriteLock lock(file);
    s->setInt("RMB", 3);
    // finish returns the keys it could not store, and an empty list means that nothing was lost.
    EXPECT_EQ(s->finish(), std::vector<std::string>{"RMB"});
}

TEST_F(SqliteSettingsTest, AfterAFullDiskRecoversEverythingKeptIsStoredTogether) {
    {
        auto s = open();
        s->setInt("RMB", 40);
    }
    // The size limit belongs to a process, so it is set in a child and cannot disturb the tests
    // that follow.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int lines = 0;
        auto s = SqliteSettings::open(file, [&](const std::string&) { ++lines; });
        // By default SIGXFSZ kills a process that writes past its limit. Once it is ignored, the
        // write fails with an error, which the store can handle as it would a full disk.
        signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit goes to 0. The hard limit stays unlimited, so the process may raise
        // the soft one again later.
        rlimit full{0, RLIM_INFINITY}, room{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &full);
        s->setInt("RMB", 0);  // the payment, refused
        // A refusing disk is reported, unlike a lock held by another process, so one line is
        // expected along with the one kept write.
        if (s->unsavedCount() != 1 || lines != 1) _exit(10);
        setrlimit(RLIMIT_FSIZE, &room);
        s->setInt("ZhaDan", 3);  // the bombs bought with it
        // The store must be up to date right after the second write. _exit runs no destructors, so
        // closing the store cannot make up for it later.
        if (s->unsavedCount() != 0) _exit(11);
        _exit(0);
    }
    EXPECT_EQ(waitChild(child), 0);
    EXPECT_EQ(fileContents(file), (std::map<std::string, int>{{"RMB", 0}, {"ZhaDan", 3}}));
}

// In a child process: the disk starts to say no before or after the store is
// opened. The child checks what the game would see and exits 0 when all is well.
int runRefusingChild(const std::string& file, const std::function<void()>& refuse, bool beforeOpening) {
    // The exit codes 10 to 15 name the check that failed, and -1 means that there was no child at
    // all. The refusal is brought about in the child because limits and user numbers, once given
    // up, may not be recoverable.
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        int lines = 0;
        // Before opening, the store has to cope with a file it can only read. After opening, it
        // already has a working connection when the writes begin to fail.
        if (beforeOpening) refuse();
        auto s = SqliteSettings::open(file, [&](const std::string&) { ++lines; });
        if (!beforeOpening) refuse();
        if (s->inMemory()) _exit(10);
        if (s->getInt("RMB") != 40 || !s->getBool("guan1")) _exit(11);  // what was stored is read
        if (lines != 0) _exit(12);
        s->setInt("RMB", 0);
        s->setBool("guan2", true);
        // Two writes were refused but one line is expected, so a long game on a full disk does not
        // repeat the message with each write.
        if (lines != 1) _exit(13);  // the refusal is told once
        // The run goes on with what the player did.
        if (s->getInt("RMB", -1) != 0 || !s->getBool("guan2")) _exit(14);
        // The two stored keys plus the new "guan2" make three. "RMB" must be replaced by its kept
        // value and not listed twice.
        if (s->all().size() != 3) _exit(15);
        _exit(0);
    }
    return waitChild(child);
}

// Every write to any file fails from then on, as on a full disk.
void fillTheDisk() {
    signal(SIGXFSZ, SIG_IGN);
    // The hard limit drops to 0 as well, because the child has no need to come back from this.
    rlimit none{0, 0};
    setrlimit(RLIMIT_FSIZE, &none);
}

TEST_F(SqliteSettingsTest, AFullDiskKeepsTheGameRunningAndDamagesNothingStored) {
    // The second round starts on the folder the first one left, and it writes the same two values
    // before the disk fills up again.
    for (bool fullAtStart : {false, true}) {
        SCOPED_TRACE(fullAtStart ? "full when the game starts" : "full during play");
        {
            auto s = open();
            s->setInt("RMB", 40);
            s->setBool("guan1", true);
        }
        // Taken with the store closed, so the main file holds everything and the later comparison
        // of bytes is fair.
        std::string before = fixture::readFile(file);
        EXPECT_EQ(runRefusingChild(file, fillTheDisk, fullAtStart), 0);
        EXPECT_EQ(fixture::readFile(file), before);
        auto s = open();
        EXPECT_EQ(s->getInt("RMB"), 40);
        EXPECT_TRUE(s->getBool("guan1"));
        EXPECT_FALSE(s->has("guan2"));
        EXPECT_TRUE(reports.empty());
        EXPECT_TRUE(othersBeside().empty());
    }
}

TEST_F(SqliteSettingsTest, AReadOnlyFileIsReadAndNeverMovedAside) {
    {
        auto s = open();
        s->setInt("RMB", 40);
        s->setBool("guan1", true);
    }
    std::string before = fixture::readFile(file);
    // mkdtemp made the folder for its owner only. The other user that the child may turn into
    // needs to enter and read it, but still gets no right to write there.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    chmod(file.c_str(), 0444);
    EXPECT_EQ(runRefusingChild(
                  file,
                  [] {
                      // Root ignores file modes: play as nobody.
                      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(20);
                  },
                  true),
              0);
    // The mode is restored before the store is opened again below, which would otherwise meet the
    // read-only file as well.
    chmod(file.c_str(), 0600);
    EXPECT_EQ(fixture::readFile(file), before);
    EXPECT_TRUE(othersBeside().empty());
    auto s = open();
    EXPECT_EQ(s->getInt("RMB"), 40);
    EXPECT_FALSE(s->has("guan2"));
}

// ---- one action, all of it or nothing; increments that add up -----------

// Applies one action through the store's public interface, as the game does.
void buyPack(engine::Settings& s, int crystals = 200, int bombs = 10) {
    // One purchase sets a mark and adds to two counts in a single change, so the three are stored
    // together or not at all. The amounts are increments with a floor of 0, which lets them be
    // applied later to whatever count the file then holds. Nothing is checked at commit, since a
    // change refused by a lock is kept by the store.
    engine::SettingsChange action(s);
    action.setInt("BigActivity", 1).add("RMB", crystals, 0).add("ZhaDan", bombs, 0);
    action.commit();
}

TEST_F(SqliteSettingsTest, ChangesFollowTheOneRuleOfEveryStore) {
    // The database's arithmetic and applySettingOp agree, on the file as in memory.
    using Op = engine::SettingOp;
    // Without bounds an addition may use the whole 32-bit range. The amount itself is 64 bits
    // wide.
    auto add = [](const char* key, int64_t amount, int32_t low = INT32_MIN, int32_t high = INT32_MAX) {
        Op op{Op::Add, key, {}};
        op.amount = amount, op.low = low, op.high = high;
        return op;
    };
    // Raise lifts a value to at least the given number and leaves a higher one as it is.
    auto raise = [](const char* key, int32_t least) {
        Op op{Op::Raise, key, {}};
        op.amount = least;
        return op;
    };
    // RMB goes from 0 to 200, then to 0 because -50 is under the floor, then to 45. "big" stays at
    // INT32_MAX when 1 is added. "neg" would reach -10 but stops at its floor of -8. "guanNow"
    // remains 3 after a raise to 2.
    const std::vector<Op> ops = {
        add("RMB", 200, 0),       add("RMB", -250, 0),
        add("RMB", 45, 0),        add("absent", -5, 0),
        add("big", INT32_MAX, 0), add("big", 1, 0),
        add("neg", -7),           add("neg", -3, -8),
        raise("guanNow", 3),      raise("guanNow", 2),
        raise("fresh", 5),        {Op::Set, "flag", kTrue},
        add("flag", 2),           {Op::Set, "over", integer(-9)},
        add("over", 4, 0),
    };
    auto s = open();
    engine::MemorySettings memory;
    for (auto& op : ops) {
        // Each operation is applied alone and the stores are compared after it, so a difference is
        // pinned to the key that caused it.
        s->apply({op});
        memory.apply({op});
        ASSERT_EQ(s->all(), memory.all()) << op.key;
    }
    EXPECT_EQ(s->getInt("RMB"), 45);
    EXPECT_EQ(s->getInt("absent", -1), 0);
    EXPECT_EQ(s->getInt("big"), INT32_MAX);
    EXPECT_EQ(s->getInt("neg"), -8);
    EXPECT_EQ(s->getInt("guanNow"), 3);
    // The old value is brought up to the floor before the addition: -9 becomes 0, and 0 + 4 gives
    // 4. Adding first would give -5 and end at 0.
    EXPECT_EQ(s->getInt("over"), 4);
    s.reset();
    // Comparing once more after reopening shows that the file agrees too, and not just the running
    // store.
    EXPECT_EQ(open()->all(), memory.all());
}

TEST_F(SqliteSettingsTest, AChangeKeptAfterALockAddsToWhatAnotherProcessStoredMeanwhile) {
    auto mine = open();
    auto theirs = open();
    mine->setInt("RMB", 100);
    {
        WriteLock lock(file);
        buyPack(*mine);  // refused for now, kept
        // The purchase counts as three unsaved changes, one for each key it touches.
        EXPECT_EQ(mine->unsavedCount(), 3u);
        EXPECT_EQ(mine->getInt("RMB"), 300) << "the game shows what it bought at once";
    }
    buyPack(*theirs, 20, 0);  // the other game buys too, and stores at once
    EXPECT_EQ(theirs->getInt("RMB"), 120) << "it sees the file (100): the other's kept change is not in it yet";
    // What was kept is the step of +200 and not its result. Applied to the 120 now in the file it
    // gives 320, whereas writing back the 300 shown earlier would wipe out the other game's 20.
    EXPECT_TRUE(mine->flush());
    EXPECT_EQ(fileContents(file), (std::map<std::string, int>{{"BigActivity", 1}, {"RMB", 320}, {"ZhaDan", 10}}));
    // The figure shown moves from 300 to 320, because the store now includes what the other game
    // added.
    EXPECT_EQ(mine->getInt("RMB"), 320);
    EXPECT_TRUE(reports.empty());
}

TEST_F(SqliteSettingsTest, TwoProcessesBuyingAtOnceAddUpToEveryPurchase) {
    constexpr int kBuys = 400;
    open();
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            // A report ends the child with status 3. Contention for the lock is expected here and
            // has to pass in silence.
            auto s = SqliteSettings::open(file, [](const std::string&) { _exit(3); });
            for (int i = 0; i < kBuys; ++i) {
                buyPack(*s, 200, 10);
                s->getInt("RMB");  // the label refreshed after each purchase
            }
            // A purchase that a lock refused at the very end has no later write to carry it, so
            // finish must store it before _exit.
            _exit(!s->inMemory() && s->finish().empty() ? 0 : 1);
        }
    }
    // Now and then a third program holds the lock for a moment.
    for (int i = 0; i < 20; ++i) {
        // The lock is not checked, since a child may hold it at that moment and this turn then
        // blocks nobody. When it is obtained, it is kept for about 30 milliseconds.
        WriteLock lock(file);
        usleep(30000);
    }
    for (pid_t pid : children) EXPECT_EQ(waitChild(pid), 0);
    // Two children with 400 purchases each make 160000 crystals and 8000 bombs. An addition based
    // on an outdated count would leave the totals short.
    EXPECT_EQ(fileContents(file),
              (std::map<std::string, int>{{"BigActivity", 1}, {"RMB", 2 * kBuys * 200}, {"ZhaDan", 2 * kBuys * 10}}));
}

TEST_F(SqliteSettingsTest, AProcessKilledAtAnyMomentLeavesWholeActionsOnly) {
    // Each action adds 200 crystals and 10 bombs and counts itself: after a
    // kill the three agree, and hold every acknowledged action.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        startCase();
        // Makes the file before the fork, so the kill falls among the purchases and not into the
        // creation of the database.
        open();
        int acks[2];
        ASSERT_EQ(pipe(acks), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(acks[0]);
            auto s = SqliteSettings::open(file, [](const std::string&) { _exit(3); });
            for (int32_t i = 1;; ++i) {
                engine::SettingsChange action(*s);
                // "bought" counts the actions within the same commit, which gives the parent a
                // number to check the other two against.
                action.add("RMB", 200, 0).add("ZhaDan", 10, 0).add("bought", 1);
                action.commit();
                // An action is acknowledged only when nothing is left unsaved, because one kept in
                // memory would die with the process.
                if (s->unsavedCount() == 0 && write(acks[1], &i, sizeof i) != sizeof i) _exit(4);
            }
        }
        close(acks[1]);
        int32_t last = 0, got;
        // The delay grows from 20 milliseconds in the first round to 207 in the last, so the kills
        // land at different points of the work.
        usleep(static_cast<useconds_t>(20000 + round * 17000));
        kill(child, SIGKILL);
        EXPECT_EQ(waitChild(child), 128 + SIGKILL);
        while (read(acks[0], &got, sizeof got) == sizeof got) last = got;
        close(acks[0]);
        auto s = open();
        int bought = s->getInt("bought");
        // An action may have been committed without its number being sent, so the file can be
        // ahead of the acknowledgements but not behind. A kill before the first action leaves 0 in
        // both.
        EXPECT_GE(bought, last);
        // With 57 actions counted there must be 11400 crystals and 570 bombs. Any other ratio
        // would mean that half an action was stored.
        EXPECT_EQ(s->getInt("RMB"), bought * 200);
        EXPECT_EQ(s->getInt("ZhaDan"), bought * 10);
        EXPECT_TRUE(reports.empty());
    }
}

// ---- reads that fail --------------------------------------------------

// SQLite's own file layer with reads that fail (EIO) while `failing` is set:
// installed as the default for one test, under every store it opens.
struct FailingReads {
    // SQLite handles files through sqlite3_file pointers, so base has to be the first member for
    // the two kinds of pointer to be interchangeable.
    struct File {
        sqlite3_file base;   // our methods
        sqlite3_file* real;  // the default layer's file, just after
    };
    // The state is static because SQLite calls plain functions, which cannot carry an object with
    // them. Only one test at a time can use it.
    static inline sqlite3_vfs* real = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_io_methods methods{};
    // Can be switched while stores are open, and takes effect from the next read on.
    static inline bool failing = false;

    static sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
        auto* file = reinterpret_cast<File*>(f);
        // SQLite allocates szOsFile bytes for each file. The first part is our File, and the
        // default layer's own structure begins right behind it.
        file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(File));
        int rc = real->xOpen(real, name, file->real, flags, out);
        // A null pMethods tells SQLite that no file was opened and that there is nothing to close.
        file->base.pMethods = rc == SQLITE_OK && file->real->pMethods ? &methods : nullptr;
        // Version 2 covers the shared memory calls that the write-ahead log needs. Version 3 would
        // add memory-mapped access, which is not passed on here and would let reads go around
        // xRead.
        if (file->real->pMethods) methods.iVersion = std::min(file->real->pMethods->iVersion, 2);
        return rc;
    }
    static void install() {
        // The default layer must be looked up before ours is registered. Afterwards the same call
        // would return ours, and it would forward to itself.
        real = sqlite3_vfs_find(nullptr);
        // Copying the default layer keeps its other calls, such as deleting a file, as they are.
        // Only the name, the size and the opening are replaced.
        vfs = *real;
        vfs.zName = "failing-reads";
        // Room for both structures, as xOpen lays them out.
        vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
        vfs.xOpen = xOpen;
        methods.iVersion = 2;
        methods.xClose = [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); };
        methods.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
            // Only reads fail. The other methods are handed on to the default layer unchanged.
            if (failing) return SQLITE_IOERR_READ;
            return inner(f)->pMethods->xRead(inner(f), p, n, at);
        };
        methods.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
            return inner(f)->pMethods->xWrite(inner(f), p, n, at);
        };
        methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return inner(f)->pMethods->xTruncate(inner(f), n); };
        methods.xSync = [](sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); };
        methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
            return inner(f)->pMethods->xFileSize(inner(f), n);
        };
        methods.xLock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); };
        methods.xUnlock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); };
        methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
        };
        methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return inner(f)->pMethods->xFileControl(inner(f), op, arg);
        };
        methods.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
        methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
        };
        // The shared memory calls carry the index of the write-ahead log. They are passed on too,
        // so stores can use that mode through this layer.
        methods.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
        };
        methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
        };
        methods.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
        methods.xShmUnmap = [](sqlite3_file* f, int drop) { return inner(f)->pMethods->xShmUnmap(inner(f), drop); };
        // The 1 makes this the default, so a store that names no layer gets it without knowing.
        sqlite3_vfs_register(&vfs, 1);
    }
    static void uninstall() {
        // All connections opened through this layer must be closed by then, since their files
        // still call into it.
        sqlite3_vfs_unregister(&vfs);
        failing = false;
    }
};

TEST_F(SqliteSettingsTest, AReadThatFailsIsNeverADefaultAndStopsTheActionThatNeededIt) {
    // Has to come before the stores are opened, because a connection keeps the layer it was opened
    // with.
    FailingReads::install();
    {
        auto s = open();
        auto other = open();
        s->setInt("RMB", 2000);
        s->setInt("ZhaDan", 100);
        other->setInt("ShiJian", 50);  // what s holds in its cache is stale now: its next read goes to the disk
        FailingReads::failing = true;
        // lookup can tell a failed read from an absent key, which the plain getters cannot.
        EXPECT_TRUE(s->lookup("RMB").failed);
        EXPECT_EQ(s->getInt("RMB", -1), -1) << "shown as the caller's fallback, never stored";

        // Paying for an item needs the count: nothing is paid, nothing stored.
        engine::SettingsChange pay(*s);
        bool canPay = pay.getInt("RMB") >= 40;
        EXPECT_TRUE(pay.failed());
        if (canPay) pay.add("RMB", -40, 0);
        EXPECT_FALSE(pay.commit());
        // The refused payment must not be waiting either, or a later flush would carry it out
        // after all.
        EXPECT_EQ(s->unsavedCount(), 0u);

        // A purchase needs no read: it is kept as an increment, never as "0 + 200".
        buyPack(*s);
        // The purchase was kept while reads failed. Now that they work, the flush can add it to
        // the real counts: 2000 + 200 and 100 + 10.
        FailingReads::failing = false;
        EXPECT_TRUE(s->flush());
        ASSERT_EQ(reports.size(), 2u);  // the failed read and the failed write, once each
    }
    FailingReads::uninstall();
    EXPECT_EQ(fileContents(file),
              (std::map<std::string, int>{{"BigActivity", 1}, {"RMB", 2200}, {"ShiJian", 50}, {"ZhaDan", 110}}));
}

// ---- values another program left --------------------------------------

TEST_F(SqliteSettingsTest, ABadValueGoesBackToItsDefaultAndTheOthersStay) {
    // Rows that break the table's checks, put there by a program that
    // turned the checks off.
    struct Case {
        const char* what;
        // The values of one row as SQL text, put into the INSERT below. Cutting 4294967296 down to
        // 32 bits would give 0, which would look like an honest count.
        const char* row;
    } cases[] = {
        {"a value past 32 bits", "('RMB', 1, 4294967296)"},    {"an unknown type", "('RMB', 7, 5)"},
        {"text for a number", "('RMB', 1, 'lots')"},           {"a fraction", "('RMB', 1, 2.5)"},
        {"a picture for a number", "('RMB', 1, x'89504e47')"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        startCase();
        {
            auto s = open();
            s->setInt("ZhaDan", 30);
            s->setBool("guan7", true);
        }
        makeDatabase(
            file,
            (std::string("PRAGMA ignore_check_constraints = 1; INSERT INTO settings VALUES ") + c.row + ";").c_str());
        // The rows are noted after the bad one went in and before the store can repair anything.
        const auto original = rowsOf(file);
        auto s = open();
        EXPECT_FALSE(s->inMemory());
        // The bad key is absent from the list rather than present with a zero, so callers get
        // their own default for it.
        EXPECT_EQ(s->all(),
                  (std::vector<std::pair<std::string, SettingValue>>{{"ZhaDan", integer(30)}, {"guan7", kTrue}}));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("'RMB'"), std::string::npos) << reports[0];
        auto beside = othersBeside();
        // The repair keeps exactly one copy beside the database, and the report must give its
        // name.
        ASSERT_EQ(beside.size(), 1u);
        EXPECT_EQ(beside[0].rfind("settings.sqlite3.before-repair-", 0), 0u) << beside[0];
        EXPECT_NE(reports[0].find(beside[0]), std::string::npos) << reports[0];
        EXPECT_EQ(rowsOf((dir / beside[0]).string()), original) << "the file as it was is kept";
        s->setInt("RMB", 5);
        s.reset();
        // The repaired key accepts a new value. The opening on this line would report again if the
        // bad row were still there.
        EXPECT_EQ(open()->getInt("RMB"), 5);
        EXPECT_EQ(reports.size(), 1u) << "repaired once";
    }
}

TEST_F(SqliteSettingsTest, ATableWithoutChecksGivesTheNearestValueNeverAWrappedOne) {
    // The key and the columns are as the store needs them, so the file is accepted even though
    // nothing in the table limits the values.
    makeDatabase(file,
                 "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value INTEGER NOT NULL)"
                 " WITHOUT ROWID;"
                 "INSERT INTO settings VALUES ('RMB', 1, 2147483648), ('ZhaDan', 1, -9999999999),"
                 " ('TongSe', 1, 'many'), ('ShiZi', 1, 12);"
                 "PRAGMA application_id = 1400327275; PRAGMA user_version = 1;");
    auto s = open();
    // The stored 2147483648 is one more than INT32_MAX. Cut to 32 bits it would turn into the
    // lowest negative number, so the nearest value is given instead.
    EXPECT_EQ(s->getInt("RMB"), INT32_MAX);
    EXPECT_EQ(s->getInt("ZhaDan"), INT32_MIN);
    EXPECT_FALSE(s->has("TongSe")) << "text is no count";
    EXPECT_EQ(s->getInt("ShiZi"), 12);
    // Changes start from the same values the game was shown.
    engine::SettingsChange gift(*s);
    // RMB starts from INT32_MAX and loses 1. TongSe counts as absent and starts from 0. ZhaDan is
    // lifted from INT32_MIN to its floor of 0 before the 5 is added.
    gift.add("RMB", -1, 0).add("TongSe", 3, 0).add("ZhaDan", 5, 0);
    gift.commit();
    EXPECT_EQ(fileContents(file)["RMB"], INT32_MAX - 1);
    EXPECT_EQ(s->getInt("TongSe"), 3);
    EXPECT_EQ(s->getInt("ZhaDan"), 5);
    // The text is set back to its default, in one line; the numbers are kept as they are.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("'TongSe'"), std::string::npos) << reports[0];
    // A number out of range is not treated as damage, so the report must not mention it.
    EXPECT_EQ(reports[0].find("'RMB'"), std::string::npos) << reports[0];
}

// ---- the file and its side files --------------------------------------

TEST_F(SqliteSettingsTest, SomethingOtherThanAFileBesideTheDatabaseIsRefusedAndLeftAlone) {
    for (const char* side : {"-journal", "-wal", "-shm"}) {
        SCOPED_TRACE(side);
        startCase();
        {
            // A first run makes a proper database, so the side file is the only thing wrong when
            // it is opened again.
            auto s = open();
            s->setInt("RMB", 40);
        }
        std::string path = file + side;
        // The side file may not exist after a clean close. fs::remove then returns false and does
        // not throw.
        fs::remove(path);
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);  // opening it would wait for a writer for ever
        auto s = open();
        EXPECT_TRUE(s->inMemory());
        ASSERT_EQ(reports.size(), 1u);
        // The report has to point to the side file and not just to the database.
        EXPECT_NE(reports[0].find(path), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find("FIFO"), std::string::npos) << reports[0];
        // The store is closed before the check, so its closing is also shown to leave the FIFO
        // alone.
        s.reset();
        struct stat st {};
        ASSERT_EQ(lstat(path.c_str(), &st), 0) << "never deleted";
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

TEST_F(SqliteSettingsTest, AFileRemovedWhileTheGamePlaysIsWrittenAgainWithEverything) {
    auto s = open();
    s->setInt("RMB", 300);
    s->setBool("guan2", true);
    // The store still has the file open. On a POSIX system it could go on writing to the nameless
    // file, and everything would be gone at exit.
    fs::remove(file);
    fs::remove(file + "-wal");
    fs::remove(file + "-shm");
    // This write is where the loss is noticed. It has to bring back the two earlier values along
    // with its own.
    s->setInt("ZhaDan", 10);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("removed"), std::string::npos) << reports[0];
    EXPECT_EQ(fileContents(file), (std::map<std::string, int>{{"RMB", 300}, {"ZhaDan", 10}, {"guan2", 1}}));
    s->setInt("ShiZi", 2);
    // The store now works on the new file: a further write arrives there and causes no second
    // report.
    EXPECT_EQ(fileContents(file).size(), 4u);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(SqliteSettingsTest, AFileAnotherProgramKeepsLockedIsLeftAloneAndSaidSo) {
    {
        auto s = open();
        s->setInt("RMB", 400);
    }
    // Another program in exclusive locking mode: it holds the file from its first write on.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // In exclusive mode SQLite does not give the lock back when a statement ends, so it outlasts
    // the UPDATE until the connection closes.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; UPDATE settings SET value = 401;", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    auto s = open();
    EXPECT_TRUE(s->inMemory());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("locked"), std::string::npos) << reports[0];
    // The store holds nothing rather than a guess, so callers get their defaults.
    EXPECT_FALSE(s->has("RMB")) << "no stale copy of the file is shown as the player's";
    sqlite3_close(other);
    // The other program's 401 stands, so the store running in memory has not written over it.
    EXPECT_EQ(fileContents(file)["RMB"], 401);
}

}  // namespace
