// The main job's analytics records: run kv_headless with --analytics and
// read back what the five services would have received.
#include <gtest/gtest.h>
#include <json/json.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the program in a forked child and waits for it, folding each outcome into one number: the
// exit code, 128 plus the signal number if a signal killed it (signal 11 gives 139), or -1 if the
// fork or the wait failed. Comparing with 0 therefore catches them all.
int runHeadlessWithAnalytics(const fs::path& folder)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = ::open("/dev/null", O_WRONLY);
        dup2(out, 1);
        dup2(out, 2);
        execl(KV_HEADLESS_PATH, "kv_headless", "--data", KV_BUILD_DATA_DIR, "--max-ticks", "600", "--analytics",
              folder.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit ends the child without running the exit handlers or
        // flushing the stdio buffers it copied from the test process.
        _exit(127);
    }
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Parses one JSON document per line. A file that cannot be opened gives an empty list; a line that
// does not parse fails the test but still adds a record, so the size stays the line count.
std::vector<Json::Value> readRecords(const fs::path& path)
{
    std::vector<Json::Value> records;
    std::ifstream in(path);
    std::string line;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    while (std::getline(in, line)) {
        Json::Value value;
        std::string errors;
        EXPECT_TRUE(reader->parse(line.data(), line.data() + line.size(), &value, &errors)) << line;
        records.push_back(value);
    }
    return records;
}

TEST(HeadlessAnalytics, TheRunLeavesTheRecordsOfItsBattle)
{
    if (!fs::exists(fs::path(KV_BUILD_DATA_DIR) / "live.bin")) {
        GTEST_SKIP() << "the packs are not built";
    }
    // The process id keeps concurrent runs apart. Removing the parent means "new" does not exist
    // when the program starts.
    const fs::path folder = fs::temp_directory_path() / ("kv_headless_analytics_" + std::to_string(getpid())) / "new";
    fs::remove_all(folder.parent_path());
    ASSERT_EQ(runHeadlessWithAnalytics(folder), 0);

    std::vector<std::string> events;
    for (const Json::Value& record : readRecords(folder / "analytics_first.jsonl")) {
        if (record["kind"].asString() == "custom_event") {
            events.push_back(record["payload"]["name"].asString());
        }
    }
    const std::vector<std::string> expected{"Application launched", "Match found", "Match found (Deck trophies -1)",
                                            "Battle Result"};
    // Four expected events plus two makes at least six, which also keeps the unbounded std::equal
    // and back() below within the list.
    ASSERT_GE(events.size(), expected.size() + 2);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), events.begin()));
    EXPECT_EQ(events.back(), "Application Will Terminate");
    const std::vector<Json::Value> crash = readRecords(folder / "crash_reporter.jsonl");
    EXPECT_EQ(crash.size(), events.size()) << "one breadcrumb per event";
    const std::vector<Json::Value> tracked = readRecords(folder / "attribution.jsonl");
    ASSERT_GE(tracked.size(), 2u);
    EXPECT_EQ(tracked[0]["payload"]["name"].asString(), "Match found");
    EXPECT_EQ(tracked[1]["payload"]["name"].asString(), "Battle Result");
    fs::remove_all(folder.parent_path());
}

} // namespace
