// Process-level crash test: a child saving in a loop is killed with SIGKILL at random moments;
// after each kill a fresh load must give one complete state, never older than the last save
// the child reported as done.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>

#include "crash_state.h"
#include "save_fixture.h"

using namespace pelko;

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child spawn(const std::string& user_dir) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::close(fds[0]);
        ::setenv("PELKO_USER_DIR", user_dir.c_str(), 1);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        ::execl(PELKO_SAVE_CRASH_CHILD, PELKO_SAVE_CRASH_CHILD, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

/// Reads one line (blocking); false at end of stream.
bool read_line(int fd, std::string& line) {
    line.clear();
    char c;
    while (::read(fd, &c, 1) == 1) {
        if (c == '\n') return true;
        line.push_back(c);
    }
    return false;
}

}  // namespace

using SaveCrash = pelko_test::SaveTest;

TEST_F(SaveCrash, KilledWhileSavingNeverLosesACompletedSave) {
    const int wanted_kills = 220;
    // Only a safety cap: the test asks for a number of kills, not for a speed.
    const auto budget = std::chrono::seconds(400);
    const auto start = std::chrono::steady_clock::now();
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delay_us(0, 40000);

    int kills = 0, recoveries = 0, losses = 0, mixed = 0;
    int64_t last_done = 0;
    const std::string user_dir = files.root() + "/user";
    while (kills < wanted_kills && std::chrono::steady_clock::now() - start < budget) {
        Child child = spawn(user_dir);
        ASSERT_GT(child.pid, 0);
        std::string line;
        ASSERT_TRUE(read_line(child.out, line)) << "child did not start";
        // Every tenth round waits for a completed save first, so progress never depends on
        // how fast this machine writes.
        if (kills % 10 == 0) {
            while (read_line(child.out, line))
                if (line.rfind("done ", 0) == 0) {
                    last_done = std::atoll(line.c_str() + 5);
                    break;
                }
        }
        ::usleep(useconds_t(delay_us(rng)));
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child must have been killed, not have ended";
        while (read_line(child.out, line)) {
            if (line.rfind("done ", 0) == 0) last_done = std::atoll(line.c_str() + 5);
        }
        ::close(child.out);
        ++kills;

        log.clear();
        Dictionary got = SaveGame::load_data();
        if (log.contains(engine::LogLevel::Warning, "principal restaure depuis")) ++recoveries;
        if (got.empty()) {
            if (last_done > 0) ++losses;
            continue;
        }
        int64_t n = got.get("counter").as_int(-1);
        if (n < last_done) ++losses;
        // JSON gives reals back; compare after the same round trip.
        auto expected = engine::json_parse(engine::json_write(Variant(pelko_test::crash_state(n))));
        if (got != expected.value.dictionary()) ++mixed;
    }
    std::cout << "[crash] kills=" << kills << " recoveries=" << recoveries << " losses=" << losses
              << " mixed=" << mixed << " saves_completed=" << last_done << std::endl;
    RecordProperty("kills", kills);
    RecordProperty("recoveries", recoveries);
    RecordProperty("losses", losses);
    EXPECT_GE(kills, wanted_kills);
    EXPECT_GT(last_done, 0) << "the child must have completed saves between kills";
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(mixed, 0);
}
