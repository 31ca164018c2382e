#pragma once

// A korvane process run in the background without a display, its output
// (stdout and stderr) in a file, so a test can start several, watch their
// lines as they come and stop them.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/HangCap.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

// The date (2 June 2026, UTC) every test's local server draws its shop days for.
inline constexpr const char* kKorvaneTestShopDate = "1780401600";

// This build's korvane, or KV_KORVANE's (CI runs the scripted screens with
// a release build's while these tests run under the sanitizers).
inline std::string korvaneProgramPath()
{
    if (const char* other = std::getenv("KV_KORVANE"); other != nullptr && *other != '\0')
        return other;
    return (std::filesystem::path(KV_HEADLESS_PATH).parent_path() / "korvane").string();
}

class KorvaneProcess {
public:
    KorvaneProcess() = default;
    KorvaneProcess(const KorvaneProcess&) = delete;
    KorvaneProcess& operator=(const KorvaneProcess&) = delete;
    ~KorvaneProcess() { kill(); }

    // dataHome: its XDG_DATA_HOME (the client's save and key store, and the
    // in-process server's accounts).
    // environment: further variables, over the test's own.
    bool start(const std::vector<std::string>& arguments, const std::string& dataHome, const std::string& logPath,
               const std::vector<std::pair<std::string, std::string>>& environment = {})
    {
        m_logPath = logPath;
        m_exitCode = -1;
        std::vector<std::string> all = {"korvane", "--data", KV_BUILD_DATA_DIR};
        all.insert(all.end(), arguments.begin(), arguments.end());
        // The local server draws its shop days from the date: a fixed one
        // keeps the deals, and the pictures that show them, the same every day.
        if (std::find(arguments.begin(), arguments.end(), "--shop-date") == arguments.end()) {
            all.push_back("--shop-date");
            all.push_back(kKorvaneTestShopDate);
        }
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // Everything is made before the fork: tests start processes from
        // several threads, and the child may only call what is safe there.
        std::vector<std::string> variables;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            bool replaced = text.rfind("DISPLAY=", 0) == 0 || text.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
                            text.rfind("XDG_DATA_HOME=", 0) == 0;
            for (const auto& variable : environment)
                replaced = replaced || text.rfind(variable.first + "=", 0) == 0;
            if (!replaced)
                variables.push_back(text);
        }
        variables.push_back("XDG_DATA_HOME=" + dataHome);
        for (const auto& [name, value] : environment)
            variables.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& entry : variables)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        const std::string path = korvaneProgramPath();
        m_pid = fork();
        if (m_pid == 0) {
            const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            execve(path.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        return m_pid > 0;
    }

    std::string output() const
    {
        std::ifstream in(m_logPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The waits here catch a hung run, never a slow one (support/HangCap.h).
    static std::chrono::milliseconds cap(std::chrono::milliseconds timeout) { return hangCap(timeout); }

    // True once the output holds text; false when the process ended or the
    // time ran out first.
    bool waitForText(const std::string& text, std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + cap(timeout);
        while (std::chrono::steady_clock::now() < end) {
            if (output().find(text) != std::string::npos)
                return true;
            if (!running())
                return output().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    bool running()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == 0)
            return true;
        if (done == m_pid)
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m_pid = -1;
        return false;
    }

    // The exit status (128 + the signal for a killed one); one that has not
    // ended within timeout is killed and reported as -1.
    int wait(std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + cap(timeout);
        // The run's end wakes the wait (a process descriptor), rather than a
        // check every few milliseconds through a run of minutes.
        const int handle = m_pid > 0 ? int(syscall(SYS_pidfd_open, m_pid, 0)) : -1;
        bool hung = false;
        while (running()) {
            const long long left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0) {
                kill();
                hung = true;
                break;
            }
            if (handle >= 0) {
                pollfd ready = {handle, POLLIN, 0};
                ::poll(&ready, 1, int(std::min(left + 1, 60000LL)));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (handle >= 0)
            ::close(handle);
        return hung ? -1 : m_exitCode;
    }

    // SIGTERM, as a desktop's close asks: the run ends through its normal
    // close. The exit status, or -1 (killed) when it did not end in time.
    int stop(std::chrono::milliseconds timeout)
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGTERM);
        return wait(timeout);
    }

    // A signal to the running process (SIGUSR1 asks for a query line).
    bool signal(int number) { return m_pid > 0 && ::kill(m_pid, number) == 0; }

    // SIGKILL: no handler, no save on the way out.
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_exitCode = 128 + SIGKILL;
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_exitCode = -1;
    std::string m_logPath;
};

}  // namespace kvtest
