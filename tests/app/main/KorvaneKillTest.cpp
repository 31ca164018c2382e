// korvane killed (SIGKILL: no handler, no save on the way out) at seeded
// random moments over start-up, login, the hub, the battle and its end,
// again and again in the same data home. Every start after a kill says
// which saves it read, and they are always the last whole ones or new ones:
// the client's settings file and the in-process server's account save,
// never a damaged copy, never a refused login.
#include <gtest/gtest.h>

#include "KorvaneProcess.h"
#include "app/save/LocalSave.h"
#include "server/AccountStore.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A moment to kill at: a random delay after a line (none: after the start).
struct KillPoint {
    const char* after;
    int maxDelayMs;
};

// The phases, and the lines around the saves (the account saved by the
// server and stored by the client, the battle's end applied).
const KillPoint kKillPoints[] = {
    {"", 700},
    {"state: kv::StateLogin", 100},
    {"login: Login (success)", 30},
    {"server: account 0-", 20},
    {"state: kv::StateMain", 100},
    {"state: kv::StateGamePreMatch", 3000},
    {"state: kv::StateProtoFootball", 150},
    // Battles are counted over the runs of one data home.
    {" ended at tick ", 20},
    {"state: kv::StateGameResults", 60},
};

std::vector<std::string> linesWith(const std::string& output, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

// What one start said about the saves it read; empty when it is sound.
std::string checkStart(const std::string& output)
{
    std::string faults;
    const std::vector<std::string> settings = linesWith(output, "save: ");
    if (settings.size() > 1)
        faults += "more than one settings line\n";
    for (const std::string& line : settings) {
        if (line != "save: kvsave.bin loaded (version 41)" && line != "save: no kvsave.bin yet: new settings")
            faults += "settings: " + line + "\n";
    }
    static const std::regex account(R"(^server: account 0-[0-9]+: (loaded its save|new)$)");
    for (const std::string& line : linesWith(output, "server: account ")) {
        if (!std::regex_match(line, account) && line.find("removed the unfinished write") == std::string::npos)
            faults += "account: " + line + "\n";
    }
    for (const char* bad : {"damaged", "save before the last", "login refused", "does not decode", "not known here"}) {
        if (output.find(bad) != std::string::npos)
            faults += std::string("says '") + bad + "'\n";
    }
    return faults;
}

// Every save left in the data home reads back whole; nothing was kept aside.
std::string checkFiles(const std::string& dataHome)
{
    std::string faults;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dataHome)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".damaged") != std::string::npos)
            faults += "kept aside: " + entry.path().string() + "\n";
        if (!entry.is_regular_file() || (name != "home.sav" && name != "home.sav.prev" && name != "kvsave.bin"))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string reason;
        AccountStore::Record record;
        kv::LocalData data;
        kv::SaveProvider* const providers[2] = {nullptr, nullptr};
        const bool whole = name == "kvsave.bin" ? kv::decodeLocalData(bytes.data(), bytes.size(), data, providers).complete
                                                : AccountStore::decode(bytes, record, reason);
        if (!whole)
            faults += "not whole: " + entry.path().string() + " " + reason + "\n";
    }
    return faults;
}

class KorvaneKilled : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kvtest::korvaneProgramPath()) || !fs::exists(fs::path(KV_BUILD_DATA_DIR) / "live.bin"))
            GTEST_SKIP() << "korvane or the packs are not built";
        char pattern[] = "/tmp/kv_killed_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        if (!folder.empty() && !HasFailure())
            fs::remove_all(folder);
    }
    std::string folder;
};

TEST_F(KorvaneKilled, EveryStartAfterAKillReadsTheLastWholeSaveOrANewOne)
{
    const std::string script = folder + "/bound.txt";
    std::ofstream(script) << "2000000000 quit\n";
    // The battle ends soon after the pre-match's 420 ticks against the AI.
    const std::vector<std::string> arguments = {"--width", "320", "--height", "180", "--autoplay", "--accelerated",
                                                "--battle-ticks", "480", "--opponent-wait", "0", "--script", script,
                                                "--expect-flow"};
    // Twenty kills in four chains of five, each chain its own data home, run
    // side by side to keep the wall time down.
    constexpr int kChains = 4;
    constexpr int kKillsPerChain = 5;
    std::mutex reportMutex;
    std::string report;
    std::vector<std::thread> chains;
    for (int chain = 0; chain < kChains; ++chain) {
        chains.emplace_back([&, chain] {
            const std::string dataHome = folder + "/home" + std::to_string(chain);
            fs::create_directories(dataHome);
            std::mt19937 random(20261215u + static_cast<uint32_t>(chain));
            std::string faults;
            std::string schedule;
            for (int run = 0; run <= kKillsPerChain; ++run) {
                const std::string log = dataHome + "/run" + std::to_string(run) + ".log";
                kvtest::KorvaneProcess korvane;
                if (!korvane.start(arguments, dataHome, log)) {
                    faults += "cannot start korvane\n";
                    break;
                }
                if (run == kKillsPerChain) {
                    // The last start only reads: up to the hub, then stopped.
                    if (!korvane.waitForText("state: kv::StateMain", 30s))
                        faults += "the last start did not reach the hub\n";
                    korvane.kill();
                } else {
                    const KillPoint& point = kKillPoints[random() % std::size(kKillPoints)];
                    const int delay = static_cast<int>(random() % static_cast<uint32_t>(point.maxDelayMs + 1));
                    schedule += std::string(" [") + (point.after[0] != '\0' ? point.after : "start") + " +" +
                                std::to_string(delay) + " ms]";
                    if (point.after[0] != '\0' && !korvane.waitForText(point.after, 30s) && korvane.running())
                        faults += "run " + std::to_string(run) + ": '" + point.after + "' never came\n";
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                    korvane.kill();
                }
                const std::string output = korvane.output();
                const std::string startFaults = checkStart(output);
                if (!startFaults.empty())
                    faults += "run " + std::to_string(run) + ":\n" + startFaults + output + "\n";
                if (run == kKillsPerChain && linesWith(output, "save: ").empty())
                    faults += "the last start did not say which settings it read\n" + output;
                if (run == kKillsPerChain && output.find("server: account 0-") == std::string::npos)
                    faults += "the last start did not say which account save it read\n" + output;
            }
            faults += checkFiles(dataHome);
            std::lock_guard<std::mutex> lock(reportMutex);
            if (!faults.empty())
                report += "chain " + std::to_string(chain) + " (kills:" + schedule + "):\n" + faults;
        });
    }
    for (std::thread& chain : chains)
        chain.join();
    EXPECT_TRUE(report.empty()) << report;
}

}  // namespace
