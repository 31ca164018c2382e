// Battle content whose values leave their columns' ranges, or a battle level
// whose model is missing, is refused when both programs start: each names
// the file and the reason, and no battle is played on it.
#include "support/DamagedPacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using packtest::Bytes;

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The first occurrence of from in the entry's text, replaced by to.
void replaceText(Bytes& bytes, const std::string& from, const std::string& to)
{
    // The edit is made on a string copy and written back whole, so the replacement may differ in
    // length: "1020," becoming "-5," shortens the entry by two characters.
    std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find(from);
    // A text that is no longer in the entry fails the test here instead of letting undamaged
    // content through unnoticed. The assertion returns from this helper only, with the bytes left
    // as they were.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    bytes.assign(text.begin(), text.end());
}

TEST(HeadlessContentRanges, ValuesOutOfRangeAndAMissingLevelModelAreRefusedAtStart)
{
    // korvane is looked for in the folder that holds kv_headless.
    const fs::path korvane = fs::path(KV_HEADLESS_PATH).parent_path() / "korvane";
    if (!fs::exists(fs::path(KV_BUILD_DATA_DIR) / "live.bin") || !fs::exists(korvane))
        GTEST_SKIP() << "the packs or korvane are not built";
    const uint32_t settings = f::murmurHash2("/logic/settings.json");
    const uint32_t backdrop = f::murmurHash2("/world/3d/level/backdrop.res");
    struct Case {
        const char* what;
        const char* pack;
        uint32_t entry;
        std::string from;
        std::string to;  // empty: the entry emptied
        // One expected text serves both programs, so their messages must agree on the file, the
        // field and the reason.
        const char* named;
    };
    const Case cases[] = {
        {"a unit of negative health", "live.bin", settings, "\"Health\": 1020,", "\"Health\": -5,",
         "/logic/settings.json: Units[0] (TID_UNIT_PEBBLER) Levels/Health -5 is not above 0"},
        {"a unit launched at no speed", "live.bin", settings, "\"MaxVelocity\": 14.0,", "\"MaxVelocity\": 0,",
         "/logic/settings.json: Units[0] (TID_UNIT_PEBBLER) Sling/MaxVelocity 0 is below 3"},
        {"towers of no health", "live.bin", settings, "\"TowerHealth\": 600,", "\"TowerHealth\": 0,",
         "/logic/settings.json: Player/Game/TowerHealth 0 is not above 0"},
        {"the level's backdrop without its model", "data.bin", backdrop, "", "",
         "/world/3d/level/backdrop.res: the model of level/backdrop is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sandbox for each case keeps one case's damage out of the next.
        damaged::Sandbox box;
        box.repack(c.pack, [&](uint32_t hash, Bytes& bytes, int32_t&) {
            if (hash != c.entry)
                return;
            // An empty from needs its own branch: find would match it at position 0 and replace
            // nothing with nothing, leaving the entry intact.
            if (c.from.empty())
                bytes.clear();
            else
                replaceText(bytes, c.from, c.to);
        });
        const damaged::RunResult job = box.run();
        EXPECT_NE(job.exitCode, 0) << job.output;
        EXPECT_TRUE(holds(job.output, c.named)) << job.output;
        // The newlines on both sides match "done" only as a line of its own, not inside another
        // message.
        EXPECT_FALSE(holds(job.output, "\ndone\n")) << job.output;
        EXPECT_FALSE(holds(job.output, "battle: winner")) << job.output;
        const damaged::RunResult game =
            box.runProgram(korvane.string(), {"--headless", "--frames", "60", "--data", "@bundle"});
        EXPECT_TRUE(holds(game.output, "korvane: the game data does not load: ")) << game.output;
        EXPECT_TRUE(holds(game.output, c.named)) << game.output;
        // korvane's exit is checked through the line it prints, which fixes the code at 1, while
        // kv_headless may end with any non-zero code.
        EXPECT_TRUE(holds(game.output, "korvane: exit 1\n")) << game.output;
    }
}

}  // namespace
