// Two korvane processes: the first with its in-process server, the second on
// --server against it. Both log in, search, are matched with each other (not
// the built-in AI), play the battle to its end and come back to the hub.
#include <gtest/gtest.h>

#include "KorvaneProcess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class KorvaneTwoClients : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kvtest::korvaneProgramPath()) || !fs::exists(fs::path(KV_BUILD_DATA_DIR) / "live.bin"))
            GTEST_SKIP() << "korvane or the packs are not built";
        char pattern[] = "/tmp/kv_clients_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        if (!folder.empty())
            fs::remove_all(folder);
    }
    std::string folder;
};

TEST_F(KorvaneTwoClients, ASecondClientOnTheFirstOnesServerIsMatchedWithIt)
{
    const std::string script = folder + "/bound.txt";
    std::ofstream(script) << "2000000000 quit\n";
    // Each client its own data home: its own settings and account.
    fs::create_directories(folder + "/first");
    fs::create_directories(folder + "/second");
    const std::vector<std::string> common = {"--width", "320", "--height", "180", "--autoplay", "--accelerated",
                                             "--script", script};

    // The first keeps its server up until the second is done: it does not
    // end with its own flow.
    std::vector<std::string> firstArguments = common;
    // The server waits long enough for the second client, whatever the load.
    firstArguments.insert(firstArguments.end(), {"--battle-ticks", "600", "--opponent-wait", "60000"});
    kvtest::KorvaneProcess first;
    ASSERT_TRUE(first.start(firstArguments, folder + "/first", folder + "/first.log"));
    ASSERT_TRUE(first.waitForText("(local, in this process)", 30s)) << first.output();
    std::smatch found;
    const std::string announced = first.output();
    ASSERT_TRUE(std::regex_search(announced, found, std::regex(R"(server: (127\.0\.0\.1:[0-9]+) \(local)")))
        << announced;

    std::vector<std::string> secondArguments = common;
    secondArguments.insert(secondArguments.end(), {"--server", found[1].str(), "--expect-flow"});
    kvtest::KorvaneProcess second;
    ASSERT_TRUE(second.start(secondArguments, folder + "/second", folder + "/second.log"));

    EXPECT_EQ(second.wait(90s), 0) << second.output();
    EXPECT_TRUE(first.waitForText("flow: complete at ", 30s)) << first.output();
    first.kill();
    const std::string firstOutput = first.output();
    const std::string secondOutput = second.output();
    EXPECT_EQ(secondOutput.find("local, in this process"), std::string::npos) << secondOutput;
    for (const std::string* output : {&firstOutput, &secondOutput}) {
        for (const char* line : {"login: Login (success)", "state: kv::StateMain (0)", "state: kv::StateGameMatchMake",
                                 "state: kv::StateProtoFootball (45)", "battle: ", "flow: complete at "})
            EXPECT_NE(output->find(line), std::string::npos) << line << "\n" << *output;
    }
    // Two accounts, one battle between them, every checksum agreeing.
    for (const char* line : {"server: account 0-1: new", "server: account 0-2: new", ", 0 differed"})
        EXPECT_NE(firstOutput.find(line), std::string::npos) << line << "\n" << firstOutput;
    EXPECT_TRUE(std::regex_search(firstOutput, std::regex(R"(server: battle 0: 0-[12] against 0-[12], seed)")))
        << firstOutput;
    EXPECT_EQ(firstOutput.find("the built-in AI"), std::string::npos) << firstOutput;
    // Each is told its own crowns first: the two results mirror each other.
    const std::regex result(R"(battle: \w+, ([0-9])-([0-9]) crowns)");
    std::smatch firstResult;
    std::smatch secondResult;
    ASSERT_TRUE(std::regex_search(firstOutput, firstResult, result)) << firstOutput;
    ASSERT_TRUE(std::regex_search(secondOutput, secondResult, result)) << secondOutput;
    EXPECT_EQ(firstResult[1].str(), secondResult[2].str());
    EXPECT_EQ(firstResult[2].str(), secondResult[1].str());
}

}  // namespace
