// The real binary headless, as a script author or a launcher meets it: exit
// statuses, one-line errors, what lands in files and in the settings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "json_value.h"

namespace fs = std::filesystem;

namespace {

std::string contentsOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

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

    // Runs the game with these arguments; standard input reads `input`.
    Result run(std::vector<std::string> args, const std::string& input = "") {
        fs::path in = dir / ".stdin", out = dir / ".stdout", err = dir / ".stderr";
        writeFile(in, input);
        pid_t pid = fork();
        if (pid == 0) {
            int fi = open(in.c_str(), O_RDONLY), fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                fe = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fi, 0), dup2(fo, 1), dup2(fe, 2);
            std::vector<char*> argv{const_cast<char*>(SWEETLINK_BINARY)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(SWEETLINK_BINARY, argv.data());
            _exit(127);
        }
        Result r;
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = contentsOf(out);
        r.err = contentsOf(err);
        return r;
    }
    // A headless session on the test's settings file playing `script` from a file.
    Result play(const std::string& script, std::vector<std::string> more = {}) {
        fs::path file = dir / "session.script";
        writeFile(file, script);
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

}  // namespace
