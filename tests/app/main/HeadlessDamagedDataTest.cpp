// The main job run on damaged copies of the built packs: every fault is
// named (file and reason), the run exits non-zero and never says "done", and
// no entry inflates past the ceiling. The language cases, the game's too,
// are StartupDamagedData's.
#include "support/DamagedPacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using packtest::Bytes;
using damaged::readFile;
using damaged::writeFile;
using damaged::RunResult;
using damaged::Sandbox;

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class HeadlessDamagedData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so a tree without packs gives
        // skipped tests rather than failed ones.
        if (!fs::exists(fs::path(KV_BUILD_DATA_DIR) / "live.bin")) {
            GTEST_SKIP() << "the packs are not built";
        }
    }
};

// Far below a whole inflated bomb, far above what a refused one costs (the
// sanitizer build included).
constexpr long kRssLimitKiB = 512 * 1024;

// The control for the fault cases: with nothing damaged, "done" appears and "reported:" does not,
// so their opposite expectations below do tell a damaged run from a whole one.
TEST_F(HeadlessDamagedData, IntactPacksRunToDone)
{
    Sandbox box;
    const RunResult run = box.run();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "\ndone\n")) << run.output;
    EXPECT_FALSE(contains(run.output, "reported:")) << run.output;
}

TEST_F(HeadlessDamagedData, EachFaultIsNamedAndFailsTheRun)
{
    struct Case {
        const char* what;
        std::function<void(const Sandbox&)> damage;
        std::vector<const char*> named; // each must appear in the output
        // Root ignores permission bits, so the unreadable case asks for this when the test itself
        // runs as root; as an ordinary user the removed permissions are enough.
        bool asNobody;
    };
    const uint32_t settingsHash = f::murmurHash2("/logic/settings.json");
    const std::vector<Case> cases = {
        {"cut",
         [](const Sandbox& box) {
             // The whole pack is read before the same path is written. Half of it remains, so the
             // expected complaint is the checksum, whereas the emptied pack below has not even a
             // header.
             const Bytes pack = readFile(box.bundle() / "live.bin");
             writeFile(box.bundle() / "live.bin", Bytes(pack.begin(), pack.begin() + static_cast<long>(pack.size() / 2)));
         },
         {"live.bin: bad checksum"}, false},
        {"emptied", [](const Sandbox& box) { writeFile(box.bundle() / "data.bin", Bytes()); },
         {"data.bin: truncated header"}, false},
        {"directory",
         [](const Sandbox& box) {
             // The file has to go first, because a directory cannot be created at a path a file
             // still holds. The path then exists without being a file.
             fs::remove(box.bundle() / "audio.bin");
             fs::create_directories(box.bundle() / "audio.bin");
         },
         {"audio.bin: not a file"}, false},
        {"unreadable", [](const Sandbox& box) { fs::permissions(box.bundle() / "live.bin", fs::perms::none); },
         {"live.bin: permission denied"}, geteuid() == 0},
        {"bad checksum",
         [](const Sandbox& box) {
             Bytes pack = readFile(box.bundle() / "data.bin");
             // One bit of the last byte changes and the size stays the same, so neither a short
             // file nor a cut header can explain the refusal.
             pack.back() ^= 0x20;
             writeFile(box.bundle() / "data.bin", pack);
         },
         {"data.bin: bad checksum"}, false},
        {"broken settings JSON",
         [settingsHash](const Sandbox& box) {
             // Repacking, unlike the raw writes above, is meant to get the damage past the pack's
             // own checks: the expected message names the entry and its JSON, not the pack's
             // checksum.
             box.repack("live.bin", [settingsHash](uint32_t hash, Bytes& bytes, int32_t&) {
                 if (hash == settingsHash) {
                     // Half of a JSON document lacks its closing brackets, so it cannot parse.
                     bytes.resize(bytes.size() / 2);
                 }
             });
         },
         {"/logic/settings.json: not valid JSON"}, false},
        {"inflation bomb", [](const Sandbox& box) { box.plantBomb("live.bin", "/logic/settings.json", 1024, 1u << 30); },
         {"/logic/settings.json: larger than the inflation ceiling"}, false},
        {"inflation bomb announcing less than the ceiling",
         [](const Sandbox& box) { box.plantBomb("live.bin", "/logic/settings.json", 1024, 48u << 20); },
         {"/logic/settings.json: damaged"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        c.damage(box);
        const RunResult run = box.run(c.asNobody);
        // Exactly 1 is wanted, so a run that ends with another non-zero code fails the case too.
        EXPECT_EQ(run.exitCode, 1) << run.output;
        for (const char* part : c.named) {
            EXPECT_TRUE(contains(run.output, part)) << "missing \"" << part << "\" in:\n" << run.output;
        }
        EXPECT_TRUE(contains(run.output, "reported:")) << run.output;
        // Searched without the newlines used for the intact run, which is stricter: the word may
        // not appear anywhere in the output.
        EXPECT_FALSE(contains(run.output, "done")) << run.output;
        // A reading of 0 would pass the upper limit below without having measured anything.
        EXPECT_GT(run.maxRssKiB, 0) << "the probe measured the run";
        // The limit is 524288 KiB, or 512 MiB, half of the 1u << 30 bytes given for the larger
        // bomb, so inflating that one whole would exceed it.
        EXPECT_LT(run.maxRssKiB, kRssLimitKiB);
    }
}

// A damaged Documents copy is reported, and the run goes on whole with the
// bundle copy.
TEST_F(HeadlessDamagedData, DamagedDocumentsCopyFallsBackToTheBundle)
{
    Sandbox box;
    Bytes pack = readFile(box.bundle() / "live.bin");
    // Only the copy written to Documents is changed; the bundle's live.bin stays intact for the
    // run to fall back on. That is why the same checksum fault ends in exit code 0 here and in 1
    // when the bundle itself is damaged.
    pack[pack.size() / 2] ^= 0x55;
    writeFile(box.documents() / "live.bin", pack);
    const RunResult run = box.run();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "Documents copy refused, using the bundle copy: live.bin: bad checksum"))
        << run.output;
    EXPECT_TRUE(contains(run.output, "\ndone\n")) << run.output;
}

} // namespace
