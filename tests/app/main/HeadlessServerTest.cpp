/*
 * Checks that the headless program logs in to a game server over a real local connection, and that
 * a refused login fails its run. The fixture starts a peer inside the test process, and a script
 * attached to it decides the reply. Each test sets that reply first, then starts the program as a
 * child aimed at the peer's port and waits for it to end. The verdict comes from the exit code,
 * the captured output and, after a successful login, the logins the script recorded.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "protocol/transport/TransportSettings.h"
#include "server/LoginScript.h"
#include "server/GamePeer.h"

namespace {

namespace fs = std::filesystem;

struct HeadlessRun {
    // Stays -1 when the fork or the wait fails, which matches neither test's expected code.
    int exitCode = -1;
    std::string output;
};

// Runs kv_headless with --server against the given port; output goes to a
// file (the child only opens, duplicates and executes).
HeadlessRun runHeadlessAgainst(int32_t port)
{
    // The process id keeps test processes running at the same time from sharing a log.
    const fs::path log = fs::temp_directory_path() / ("kv_headless_server_" + std::to_string(getpid()) + ".log");
    const std::string logPath = log.string();
    // Built before the fork, since allocating memory in the child could hang if another thread
    // held the heap's lock at that moment.
    const std::string server = "127.0.0.1:" + std::to_string(port);
    HeadlessRun run;
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        // A short battle: the login is what these runs check.
        execl(KV_HEADLESS_PATH, "kv_headless", "--data", KV_BUILD_DATA_DIR, "--server", server.c_str(),
              "--max-ticks", "600", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves without running the parent's exit handlers
        // or flushing its copied buffers.
        _exit(127);
    }
    int status = 0;
    // Death by a signal is reported as 128 plus its number, so signal 11 gives 139.
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    fs::remove(log);
    return run;
}

class HeadlessServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(fs::path(KV_BUILD_DATA_DIR) / "live.bin"))
            GTEST_SKIP() << "the packs are not built";
        // Port 0 lets the system pick a free port, so the tests ask getPort for the real one.
        ASSERT_TRUE(peer.start("127.0.0.1", 0));
    }
    // Declared before the script, which is built on it and is therefore destroyed first.
    GamePeer peer{TransportSettings::fromEnvironment()};
    LoginScript script{peer};
};

TEST_F(HeadlessServer, TheMainJobLogsInToThePeer)
{
    PeerLoginReply reply;
    reply.idHigh = 0;
    reply.idLow = 42;
    script.setDefault(reply);
    const HeadlessRun run = runHeadlessAgainst(peer.getPort());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("session: logged in to 127.0.0.1:" + std::to_string(peer.getPort()) + " as 0-42\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\ndone\n"), std::string::npos) << run.output;
    // Exactly one login, so a repeated attempt fails the test as well.
    ASSERT_EQ(script.logins().size(), 1u);
    EXPECT_EQ(script.logins()[0].idLow, 0); // a first-time player
}

TEST_F(HeadlessServer, ARefusedLoginFailsTheRun)
{
    PeerLoginReply refusal;
    refusal.kind = PeerLoginReply::Kind::Failed;
    // The line expected below carries connection code 9, not this 11: the program prints its own
    // code for the failure.
    refusal.errorCode = 11;
    script.setDefault(refusal);
    const HeadlessRun run = runHeadlessAgainst(peer.getPort());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("session: no login at 127.0.0.1:" + std::to_string(peer.getPort()) +
                              " (connection code 9)"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("\ndone\n"), std::string::npos) << run.output;
}

} // namespace
