/*
 * Checks what ends up on disk and in the text of analytics records: JSON escaping, length limits,
 * price reading, line layout, file writing and country names. Text helpers are tested directly on
 * tables of inputs, while the file tests work in a scratch folder made and removed around each of
 * them. That fixture also observes AppError, so a test can count how often a failing file was
 * reported. The sink and writer tests depend on the order of writing and flushing, because lines
 * stay in memory until a flush.
 */
#include "foundation/system/AppError.h"
#include "platform/analytics/AnalyticsCountry.h"
#include "platform/analytics/AnalyticsJsonLinesSink.h"
#include "platform/analytics/AnalyticsLineWriter.h"
#include "platform/analytics/AnalyticsText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A scratch folder of its own per test, removed afterwards.
class AnalyticsScratchFolder : public ::testing::Test {
protected:
    fs::path folder;

    void SetUp() override
    {
        // The process id and the test name keep runs in parallel out of each other's folders.
        // Process ids are reused, so the next step removes what an earlier run may have left.
        folder = fs::temp_directory_path() / ("kv_analytics_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The observer holds a bare pointer to this fixture, so TearDown has to take it off before
        // the object goes; a later report would otherwise write into freed memory.
        f::AppError::instance().setObserver(&AnalyticsScratchFolder::collect, this);
    }
    void TearDown() override
    {
        f::AppError::instance().setObserver(nullptr, nullptr);
        fs::remove_all(folder);
    }

    // Static because the observer is a plain function pointer; the fixture comes back through the
    // context.
    static void collect(int, const char* text, void* context)
    {
        static_cast<AnalyticsScratchFolder*>(context)->reports.push_back(text);
    }

    // A file that cannot be opened reads as an empty text, so tests that care whether a file
    // exists ask the file system instead.
    static std::string readWhole(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<std::string> reports;
};

// Stricter than jsoncpp's defaults: text after the value and repeated keys are both refused, so a
// line that merely starts well does not pass.
bool parsesAsJson(const std::string& line, Json::Value& value)
{
    Json::CharReaderBuilder builder;
    builder["failIfExtra"] = true;
    builder["rejectDupKeys"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(line.data(), line.data() + line.size(), &value, &errors);
}

TEST(AnalyticsText, HostileTextsStayValidJson)
{
    struct TextCase {
        std::string input;
        std::string decoded; // what a JSON reader gets back
    };
    // The explicit length keeps the text from ending at its embedded zero byte; 18 also takes in
    // the literal's terminator, so the input ends with a zero too. The literal is split after \x07
    // because the d of "del" would otherwise be read as part of the hex escape. In the last two
    // cases several bad bytes in a row become one replacement character, not one each.
    const TextCase cases[] = {
        {"plain", "plain"},
        {"quote \" and \\ slash", "quote \" and \\ slash"},
        {std::string("nul\0tab\tbell\x07"
                     "del\x7f",
                     18),
         std::string("nul\0tab\tbell\x07"
                     "del\x7f",
                     18)},
        {"line\nfeed", "line\nfeed"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"bad \xff byte", "bad \xef\xbf\xbd byte"},
        {"cut \xe2\x82", "cut \xef\xbf\xbd"}, // a character missing its last byte
        {"\xed\xa0\x80", "\xef\xbf\xbd"},     // an encoded surrogate half
    };
    for (const TextCase& c : cases) {
        std::string json;
        kv::appendAnalyticsJsonString(json, c.input);
        Json::Value value;
        // The array around the text makes it element 0 of a complete document.
        ASSERT_TRUE(parsesAsJson("[" + json + "]", value)) << json;
        EXPECT_EQ(value[0].asString(), c.decoded) << json;
    }
}

TEST(AnalyticsText, LongTextsAreCutAtACharacterBoundary)
{
    // 4095 ASCII bytes then a three-byte character: the character would
    // straddle the limit, so it goes whole.
    const std::string euroAtEdge = std::string(4095, 'a') + "\xe2\x82\xac" + "tail";
    // 4095 + 3 bytes would pass the limit of 4096. The cut ends the text there, so the one byte
    // left is not filled from the tail.
    EXPECT_EQ(kv::analyticsCleanText(euroAtEdge), std::string(4095, 'a'));
    const std::string exact = std::string(4093, 'a') + "\xe2\x82\xac" + "tail";
    // 4093 + 3 is exactly 4096, so the character stays and the tail goes.
    EXPECT_EQ(kv::analyticsCleanText(exact), std::string(4093, 'a') + "\xe2\x82\xac");
    EXPECT_EQ(kv::analyticsCleanText(std::string(100, 'b')).size(), 100u);
}

TEST(AnalyticsText, PricesReadWithADecimalPointOnly)
{
    // Reading skips leading blanks and stops at the first character that cannot continue the
    // number: "1,99" gives 1 and "  4.5 EUR" gives 4.5. Text with no number in front gives 0, and
    // so do "nan" and "inf", which strtod would accept.
    const std::pair<const char*, double> cases[] = {
        {"1.99", 1.99}, {"  4.5 EUR", 4.5}, {"+2", 2.0},  {"1e2", 100.0}, {"", 0.0},
        {"EUR 4", 0.0}, {"1,99", 1.0},      {"nan", 0.0}, {"inf", 0.0},   {"-0.5", -0.5},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_DOUBLE_EQ(kv::analyticsParsePrice(text), value) << text;
    }
}

TEST(AnalyticsJsonLines, LinesKeepFieldAndPairOrder)
{
    kv::AnalyticsRecord record;
    record.service = kv::AnalyticsService::FirstClient;
    record.kind = "custom_event";
    record.fields = {{"name", std::string("Match \"found\"")},
                     {"attributes", kv::AnalyticsDictionary{{"Zeta", "1"}, {"Alpha", "\x01"}}},
                     {"score", nullptr},
                     {"success", true},
                     {"price", 1.5},
                     {"count", int64_t(-3)}};
    // The clock here is the largest 32-bit unsigned value, which must not come out negative.
    // Attributes are written as an array of pairs, so Zeta stays ahead of Alpha, an order a JSON
    // object does not promise.
    const std::string line = kv::AnalyticsJsonLinesSink::formatLine(7, 4294967295u, record);
    EXPECT_EQ(line, "{\"seq\":7,\"clock\":4294967295,\"kind\":\"custom_event\",\"payload\":{\"name\":\"Match "
                    "\\\"found\\\"\",\"attributes\":[[\"Zeta\",\"1\"],[\"Alpha\",\"\\u0001\"]],\"score\":null,"
                    "\"success\":true,\"price\":1.5,\"count\":-3}}");
    Json::Value value;
    EXPECT_TRUE(parsesAsJson(line, value));
}

TEST_F(AnalyticsScratchFolder, SinkWritesOneFilePerServiceOnlyWhenFlushed)
{
    kv::AnalyticsJsonLinesSink sink;
    sink.openFolder(folder.string());
    kv::AnalyticsRecord crash{kv::AnalyticsService::CrashReporter, "breadcrumb", {{"line", std::string("x")}}};
    kv::AnalyticsRecord event{kv::AnalyticsService::FirstClient, "custom_event", {{"name", std::string("y")}}};
    // The three deliveries alternate between two services to show that they share one sequence:
    // the crash file gets 1 and 3, the event file 2.
    sink.deliver(crash, 10);
    sink.deliver(event, 11);
    sink.deliver(crash, 12);
    EXPECT_FALSE(fs::exists(folder / "crash_reporter.jsonl")) << "no write per event";
    sink.flush();
    const std::string crashText = readWhole(folder / "crash_reporter.jsonl");
    const std::string eventText = readWhole(folder / "analytics_first.jsonl");
    EXPECT_EQ(crashText, "{\"seq\":1,\"clock\":10,\"kind\":\"breadcrumb\",\"payload\":{\"line\":\"x\"}}\n"
                         "{\"seq\":3,\"clock\":12,\"kind\":\"breadcrumb\",\"payload\":{\"line\":\"x\"}}\n");
    EXPECT_EQ(eventText, "{\"seq\":2,\"clock\":11,\"kind\":\"custom_event\",\"payload\":{\"name\":\"y\"}}\n");
    // A service that received no record gets no file, not even an empty one.
    EXPECT_FALSE(fs::exists(folder / "attribution.jsonl"));
}

TEST_F(AnalyticsScratchFolder, WriterRotatesKeepingOneOldFile)
{
    const fs::path path = folder / "events.jsonl";
    kv::AnalyticsFileWriter writer(path.string(), 64);
    const std::string line(40, 'a'); // 41 bytes a line
    for (char c : {'1', '2', '3'}) {
        writer.writeLine(line + c);
        writer.flush();
    }
    EXPECT_EQ(readWhole(path), line + "3\n");
    EXPECT_EQ(readWhole(folder / "events.jsonl.1"), line + "2\n");
    EXPECT_FALSE(fs::exists(folder / "events.jsonl.2"));
    EXPECT_TRUE(reports.empty());
}

TEST_F(AnalyticsScratchFolder, UnwritableFolderIsReportedOnceAndNeverStopsTheGame)
{
    // The parent folder is left out on purpose: opening the file fails on each of the five
    // flushes, yet a single report may result.
    kv::AnalyticsFileWriter writer((folder / "missing" / "events.jsonl").string());
    for (int frame = 0; frame < 5; ++frame) {
        writer.writeLine("{\"frame\":" + std::to_string(frame) + "}");
        writer.flush();
    }
    EXPECT_TRUE(writer.hasFailed());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("missing/events.jsonl"), std::string::npos) << reports[0];
    // Memory stays bounded while the file is gone.
    const std::string big(kv::AnalyticsFileWriter::kMaxBufferBytes / 4, 'x');
    // Sixteen lines of a quarter of the limit come to four times what the buffer may hold, and
    // nothing is flushed in between, so some have to be dropped.
    for (int i = 0; i < 16; ++i) {
        writer.writeLine(big);
    }
    EXPECT_GT(writer.getDroppedLines(), 0u);
    // The folder appears: the lines still buffered reach the file.
    fs::create_directories(folder / "missing");
    writer.writeLine("{\"late\":1}");
    // The flush tries the path again, so the writer recovers without being rebuilt, and the newest
    // line is among those kept. Recovering adds no report.
    writer.flush();
    const std::string text = readWhole(folder / "missing" / "events.jsonl");
    EXPECT_NE(text.find("{\"late\":1}\n"), std::string::npos);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(AnalyticsScratchFolder, AFullDiskIsReportedOnceAndDropsOnlyWhatDidNotFit)
{
    // On Linux this device opens normally but fails each write as if the disk were full; elsewhere
    // the test has nothing to run against.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // Each frame brings more than 64 bytes, so a regular file would be due for rotation.
    kv::AnalyticsFileWriter writer("/dev/full", 64);
    for (int frame = 0; frame < 4; ++frame) {
        writer.writeLine(std::string(40, 'a'));
        writer.writeLine(std::string(40, 'b'));
        writer.flush();
    }
    EXPECT_TRUE(writer.hasFailed());
    // Four frames of two lines: lines whose write failed are counted as dropped and not kept for
    // the next flush.
    EXPECT_EQ(writer.getDroppedLines(), 8u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("/dev/full: write failed"), std::string::npos) << reports[0];
    EXPECT_TRUE(fs::exists("/dev/full")) << "a device is never rotated away";
}

TEST(AnalyticsCountry, LocaleTerritories)
{
    // The territory is the part after the underscore, without encoding or modifier, in capitals:
    // "fr_ca" gives CA. It has to be exactly two letters, so "en_USA" and the digit and quote of
    // the last case give nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "US"},
        {"de_AT@euro", "AT"},
        {"fr_ca", "CA"},
        {"C.UTF-8", ""},
        {"C", ""},
        {"POSIX", ""},
        {"", ""},
        {"de", ""},
        {"en_USA", ""},
        {"x_1\"", ""},
    };
    for (const auto& [locale, territory] : cases) {
        EXPECT_EQ(kv::analyticsLocaleTerritory(locale), territory) << locale;
    }
}

TEST_F(AnalyticsScratchFolder, CountryNamesComeFromTheIsoTable)
{
    std::string error;
    EXPECT_EQ(kv::analyticsCountryName("GB", kv::kAnalyticsIsoCountryTable, error), "United Kingdom");
    EXPECT_EQ(error, "");
    EXPECT_EQ(kv::analyticsCountryName("TW", kv::kAnalyticsIsoCountryTable, error), "Taiwan");
    EXPECT_EQ(kv::analyticsCountryName("", kv::kAnalyticsIsoCountryTable, error), "Unknown");
    // An unlisted code is an ordinary answer, not a failure: the name is "Unknown" and the error
    // stays empty, unlike with the damaged tables below.
    EXPECT_EQ(kv::analyticsCountryName("QQ", kv::kAnalyticsIsoCountryTable, error), "Unknown");
    EXPECT_EQ(error, "");

    // Its list nested 1000 arrays deep: one level past jsoncpp's own limit.
    const std::string deepTable = "{\"3166-1\": " + std::string(1000, '[') + std::string(1000, ']') + "}";
    // The last entry points into deepTable, which therefore has to stay alive and unchanged while
    // the loop runs.
    const std::pair<const char*, const char*> damaged[] = {
        {"truncated.json", "{\"3166-1\": [{\"alpha_2\": \"GB\", \"na"},
        {"wrong.json", "[1, 2, 3]"},
        {"nolist.json", "{\"3166-2\": []}"},
        // jsoncpp throws past its nesting limit: refused like the rest.
        {"deep.json", deepTable.c_str()},
    };
    for (const auto& [name, content] : damaged) {
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before the lookup reads it.
        std::ofstream(folder / name) << content;
        EXPECT_EQ(kv::analyticsCountryName("GB", (folder / name).string(), error), "Unknown") << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    EXPECT_EQ(kv::analyticsCountryName("GB", (folder / "absent.json").string(), error), "Unknown");
    EXPECT_NE(error.find("absent.json"), std::string::npos);
}

} // namespace
