// The real binary headless, as a script author or a launcher meets it: exit
// statuses, one-line errors, what lands in files and in the settings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "json_value.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

class Binary : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sweetlink-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        settings = (dir / "settings.sqlite3").string();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Starts the game with these arguments; standard input reads `input`,
    // and `inChild` runs in the new process just before the game does.
    pid_t start(std::vector<std::string> args, const std::string& input = "", const std::string& name = "",
                const std::function<void()>& inChild = {}) {
        fs::path in = dir / (".stdin" + name), out = dir / (".stdout" + name), err = dir / (".stderr" + name);
        fixture::writeFile(in, input);
        pid_t pid = fork();
        if (pid == 0) {
            int fi = open(in.c_str(), O_RDONLY), fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                fe = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fi, 0), dup2(fo, 1), dup2(fe, 2);
            if (inChild) inChild();
            std::vector<char*> argv{const_cast<char*>(SWEETLINK_BINARY)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(SWEETLINK_BINARY, argv.data());
            _exit(127);
        }
        return pid;
    }
    Result finish(pid_t pid, const std::string& name = "") {
        Result r;
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = fixture::readFile(dir / (".stdout" + name));
        r.err = fixture::readFile(dir / (".stderr" + name));
        return r;
    }
    // Runs the game with these arguments; standard input reads `input`.
    Result run(std::vector<std::string> args, const std::string& input = "") { return finish(start(args, input)); }
    // A headless session on the test's settings file playing `script` from a file.
    Result play(const std::string& script, std::vector<std::string> more = {}) {
        fs::path file = dir / "session.script";
        fixture::writeFile(file, script);
        std::vector<std::string> args{"--headless", "--settings", settings, "--script", file.string()};
        args.insert(args.end(), more.begin(), more.end());
        return run(args);
    }

    fs::path dir;
    std::string settings;
};

TEST_F(Binary, ARunThatEndsWithSettingsUnsavedSaysSoAndFails) {
    ASSERT_EQ(play("set-int RMB 1\n").status, 0);
    // Another program holds the file's write lock for the whole run.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(settings.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Result r = play("set-int RMB 5\nset-bool guan2 true\nwait 1\n");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(r.status, 1) << r.err;
    // The title screen opens level 1 at every start: that write is refused too.
    EXPECT_NE(r.err.find("3 settings could not be saved in " + settings + " (RMB, guan1, guan2)"), std::string::npos)
        << r.err;
    // The same run with the lock released in time stores both, quietly.
    r = play("set-int RMB 5\nset-bool guan2 true\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// What sits at a path, for checking that a refused target was left alone.
std::string kindAt(const fs::path& p) {
    auto st = fs::symlink_status(p);
    switch (st.type()) {
        case fs::file_type::regular:
            return "file";
        case fs::file_type::directory:
            return "folder";
        case fs::file_type::symlink:
            return "link";
        case fs::file_type::fifo:
            return "fifo";
        case fs::file_type::not_found:
            return "nothing";
        default:
            return "other";
    }
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Binary, DumpAndShotReplaceOnlyARegularFileOrNothing) {
    struct Target {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* kind;
    } targets[] = {
        {"a FIFO", [](const fs::path& p) { mkfifo(p.c_str(), 0600); }, "a FIFO"},
        {"a symbolic link",
         [](const fs::path& p) {
             fixture::writeFile(p.string() + ".real", "kept"), fs::create_symlink(p.string() + ".real", p);
         },
         "a symbolic link"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "a folder"},
    };
    for (const char* command : {"dump", "shot"}) {
        for (auto& t : targets) {
            SCOPED_TRACE(std::string(command) + " over " + t.what);
            fs::path out = dir / "out" / "target";
            fs::remove_all(out.parent_path());
            fs::create_directory(out.parent_path());
            t.make(out);
            std::string before = kindAt(out);
            auto names = namesIn(out.parent_path());
            Result r = play(std::string(command) + " " + out.string() + "\n");
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, "script:1: cannot write " + out.string() + ": it is " + t.kind + ", not a file\n");
            EXPECT_EQ(kindAt(out), before);
            EXPECT_EQ(namesIn(out.parent_path()), names);  // no temporary file left either
        }
        // A regular file is replaced; a file named like the old temporary name is not touched.
        SCOPED_TRACE(command);
        fs::path out = dir / "out" / "target";
        fs::remove_all(out.parent_path());
        fs::create_directory(out.parent_path());
        fixture::writeFile(out, "old");
        fixture::writeFile(out.string() + ".tmp", "someone's file");
        fixture::writeFile(out.string() + ".part", "someone else's");
        Result r = play(std::string(command) + " " + out.string() + "\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(fixture::readFile(out), "old");
        EXPECT_EQ(fixture::readFile(out.string() + ".tmp"), "someone's file");
        EXPECT_EQ(fixture::readFile(out.string() + ".part"), "someone else's");
        EXPECT_EQ(namesIn(out.parent_path()), (std::vector<std::string>{"target", "target.part", "target.tmp"}));
    }
}

TEST_F(Binary, FileNamesAreTheRestOfTheLineAndNothingIsCutShort) {
    fs::create_directory(dir / "with space");
    Result r = play("dump " + (dir / "a#b.json").string() + "\n" +  // '#' inside a name
                    "dump   " + (dir / "with space" / "c d.json").string() + "   # a comment\n" + "shot " +
                    (dir / "e#f.png").string() + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(JsonValue::parse(fixture::readFile(dir / "a#b.json"))["scene"].s, "HelloWorld");
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(JsonValue::parse(fixture::readFile(dir / "with space" / "c d.json"))["scene"].s, "HelloWorld");
    EXPECT_EQ(fixture::readFile(dir / "e#f.png").substr(1, 3), "PNG");

    // A NUL in a line is an error, not a shorter name.
    r = play("dump " + (dir / "g").string() + std::string(1, '\0') + ".json\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "script:1: the line holds a NUL byte\n");
    EXPECT_FALSE(fs::exists(dir / "g"));

    // A folder given as the script is a command-line error, not an empty session.
    r = run({"--headless", "--settings", settings, "--script", dir.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "sweetlink: script " + dir.string() + " is a folder, not a file\n");
}

TEST_F(Binary, CommandsRunAsTheyAreReadWhateverTheScriptsLength) {
    // Thousands of the longest drags after quit once needed gigabytes before the first command ran.
    std::string script = "quit\n";
    for (int i = 0; i < 3000; ++i) script += "drag 10 10 470 790 10000\n";
    Result r = play(script);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Lines before a bad one have run when it is found.
    r = play("set-int RMB 7\ndump " + (dir / "before.json").string() + "\nwait 1\njump\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "script:4: unknown command 'jump'\n");
    EXPECT_EQ(JsonValue::parse(fixture::readFile(dir / "before.json"))["settings"]["RMB"].integer(), 7);
}

TEST_F(Binary, ExtremeLevelsAndClocksAreRefusedInOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string script, err;
    } cases[] = {
        // The goal formula overflowed here (the sanitizer build aborted).
        {{}, "play-level 100000000\n", "script:1: level 100000000 for play-level is out of range (1 to 10000)\n"},
        {{"--time", "9223372036854775807"},
         "wait 1\n",
         "sweetlink: bad time '9223372036854775807' (whole seconds since the epoch, 0 to 253402300799)\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        Result r = play(c.script, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
    }
    // The ends of the ranges play.
    Result r = play("play-level 10000\nwait 2\ndump " + (dir / "top.json").string() + "\n", {"--time", "253402300799"});
    EXPECT_EQ(r.status, 0) << r.err;
    JsonValue d = JsonValue::parse(fixture::readFile(dir / "top.json"));
    EXPECT_EQ(d["scene"].s, "Games");
    EXPECT_EQ(d["board"]["goalScore"].integer(), 500 + 400 * 10000);
}

// ---- stored progress, whatever happens around the game ------------------

// The first node of a dump's tree that matches.
const JsonValue* findNode(const JsonValue& node, const std::function<bool(const JsonValue&)>& pred) {
    if (pred(node)) return &node;
    if (node.has("children"))
        for (auto& c : node["children"].a)
            if (auto* f = findNode(c, pred)) return f;
    return nullptr;
}
std::string centreOf(const JsonValue& node) {
    auto& w = node["world"];
    return std::to_string((w[0].num() + w[2].num()) / 2) + " " + std::to_string((w[1].num() + w[3].num()) / 2);
}

// The taps that take the title to the map, and the two that open the shop
// and buy its first pack (200 crystals, 5, 10, 5 and 3 items), found in the
// game's own dumps on a throwaway settings file.
struct PackTaps {
    std::string toMap = "wait 1\ntap 240 330\nwait 1.5\n", buy;
};
PackTaps findPackTaps(const std::function<Result(const std::string&)>& play, const fs::path& dir) {
    PackTaps taps;
    std::string where = (dir / "where.json").string();
    play(taps.toMap + "dump " + where + "\n");
    JsonValue map = JsonValue::parse(fixture::readFile(where));
    auto* shopButton = findNode(
        map["tree"], [](const JsonValue& n) { return n.has("image") && n["image"].s == "images/Shop/ShangCheng.png"; });
    if (!shopButton) return taps;
    std::string open = "tap " + centreOf(*shopButton) + "\nwait 0.1\n";
    play(taps.toMap + open + "wait 0.4\ndump " + where + "\n");
    JsonValue shop = JsonValue::parse(fixture::readFile(where));
    auto* shopNode =
        findNode(shop["tree"], [](const JsonValue& n) { return n.has("class") && n["class"].s == "Shop"; });
    auto* pack =
        shopNode
            ? findNode(*shopNode, [](const JsonValue& n) { return n["type"].s == "button" && n["tag"].integer() == 1; })
            : nullptr;
    if (pack) taps.buy = open + "tap " + centreOf(*pack) + "\nwait 0.1\n";
    return taps;
}

TEST_F(Binary, TwoGamesBuyingPacksAtOnceAddUpToEveryPurchase) {
    PackTaps taps = findPackTaps([this](const std::string& s) { return play(s); }, dir);
    ASSERT_FALSE(taps.buy.empty());
    fs::remove(settings);

    // Two games on one settings file, each buying the first pack (200
    // crystals, 5, 10, 5 and 3 items) again and again.
    constexpr int kBuys = 150;
    std::string script = taps.toMap;
    for (int i = 0; i < kBuys; ++i) script += taps.buy;
    fixture::writeFile(dir / "buy.script", script);
    std::vector<std::string> args{"--headless", "--settings", settings, "--script", (dir / "buy.script").string()};
    pid_t a = start(args, "", "a"), b = start(args, "", "b");
    Result ra = finish(a, "a"), rb = finish(b, "b");
    EXPECT_EQ(ra.status, 0) << ra.err;
    EXPECT_EQ(rb.status, 0) << rb.err;
    std::string where = (dir / "after.json").string();
    play("dump " + where + "\n");
    auto stored = JsonValue::parse(fixture::readFile(where))["settings"];
    EXPECT_EQ(stored["RMB"].integer(), 2 * kBuys * 200);
    EXPECT_EQ(stored["ShiJian"].integer(), 2 * kBuys * 5);
    EXPECT_EQ(stored["ZhaDan"].integer(), 2 * kBuys * 10);
    EXPECT_EQ(stored["TongSe"].integer(), 2 * kBuys * 5);
    EXPECT_EQ(stored["ShiZi"].integer(), 2 * kBuys * 3);
}

TEST_F(Binary, AScriptThatCannotBeReadIsAnErrorNotAnEmptyScript) {
    struct Case {
        const char* script;
        const char* says;
    } cases[] = {
        {"/proc/self/mem", "sweetlink: cannot read script /proc/self/mem: Input/output error"},
        {"/dev/zero", "script:1: the line holds a NUL byte"},  // once grew without end
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        Result r = run({"--headless", "--settings", settings, "--script", c.script});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string(c.says) + "\n");
    }
    fixture::writeFile(dir / "long.script", "wait 0\n" + std::string(3 << 20, 'w'));
    Result r = run({"--headless", "--settings", settings, "--script", (dir / "long.script").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "script:2: the line is longer than 1 MiB\n");
}

TEST_F(Binary, TheTerminalGoingAwayStoresWhatIsNotStoredYet) {
    for (int sig : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(sig);
        fs::remove(settings);
        ASSERT_EQ(play("set-int RMB 1\n").status, 0);
        // A purchase while another program holds the lock, then the end: the
        // game keeps the change and stores it once the lock is gone.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(settings.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        int in[2];
        ASSERT_EQ(pipe(in), 0);
        pid_t pid = start({"--headless", "--settings", settings, "--script", "-"}, "", "", [&] {
            dup2(in[0], 0);
            close(in[1]);
        });
        close(in[0]);
        std::string lines = "set-int RMB 5\ndump " + (dir / "done.json").string() + "\n";
        ASSERT_EQ(write(in[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        for (int i = 0; i < 600 && !fs::exists(dir / "done.json"); ++i) usleep(10000);
        ASSERT_TRUE(fs::exists(dir / "done.json"));
        fs::remove(dir / "done.json");
        kill(pid, sig);
        usleep(300000);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        Result r = finish(pid);
        close(in[1]);
        EXPECT_EQ(r.status, 0) << r.err;
        r = play("dump " + (dir / "after.json").string() + "\n");
        EXPECT_EQ(JsonValue::parse(fixture::readFile(dir / "after.json"))["settings"]["RMB"].integer(), 5);
    }
}

TEST_F(Binary, APurchaseTheDiskCannotHoldIsStoredWholeOrNotAtAllAndSaidSo) {
    PackTaps taps = findPackTaps([this](const std::string& s) { return play(s); }, dir);
    ASSERT_FALSE(taps.buy.empty());
    // A file size limit fills the disk somewhere in the set-up or the
    // purchase: a few commits fit in the log, then none does.
    for (rlim_t kib : {33, 34, 36, 40}) {
        SCOPED_TRACE(kib);
        fs::remove(settings);
        ASSERT_EQ(play("set-int RMB 0\n").status, 0);
        fixture::writeFile(dir / "buy.script",
                           "set-int RMB 1000\nset-int ShiJian 50\nset-int ZhaDan 100\nset-int TongSe 50\n" +
                               taps.toMap + taps.buy + "wait 0.5\n");
        Result r = finish(
            start({"--headless", "--settings", settings, "--script", (dir / "buy.script").string()}, "", "", [kib] {
                rlimit room{kib * 1024, RLIM_INFINITY};
                setrlimit(RLIMIT_FSIZE, &room);
            }));
        EXPECT_TRUE(r.status == 0 || r.status == 1) << "ended by a signal: " << r.status;
        if (r.status == 1) {
            EXPECT_NE(r.err.find("cannot store settings"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("could not be saved"), std::string::npos) << r.err;
        }
        std::string where = (dir / "after.json").string();
        play("dump " + where + "\n");
        auto stored = JsonValue::parse(fixture::readFile(where))["settings"];
        // The file holds the state after one of the run's actions, each whole:
        // the four set-up lines one by one, then the purchase.
        auto value = [&](const char* key) { return stored.has(key) ? stored[key].integer() : -1; };
        const std::vector<std::vector<int>> states = {
            {0, -1, -1, -1, -1},     {1000, -1, -1, -1, -1},  {1000, 50, -1, -1, -1},
            {1000, 50, 100, -1, -1}, {1000, 50, 100, 50, -1}, {1200, 55, 110, 55, 3},
        };
        std::vector<int> got;
        for (const char* key : {"RMB", "ShiJian", "ZhaDan", "TongSe", "ShiZi"}) got.push_back(value(key));
        EXPECT_NE(std::find(states.begin(), states.end(), got), states.end())
            << "RMB " << got[0] << ", items " << got[1] << " " << got[2] << " " << got[3] << " " << got[4];
    }
}

TEST_F(Binary, SomethingOtherThanAFileBesideTheSettingsNeverHoldsTheGameUp) {
    ASSERT_EQ(play("set-int RMB 40\n").status, 0);
    ASSERT_EQ(mkfifo((settings + "-journal").c_str(), 0600), 0);
    Result r = play("wait 1\ndump " + (dir / "d.json").string() + "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("is a FIFO"), std::string::npos) << r.err;
    EXPECT_EQ(kindAt(settings + "-journal"), "fifo");
}

}  // namespace
