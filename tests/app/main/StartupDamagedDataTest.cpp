// The start-up rule of both programs, the game (korvane, headless) and the
// headless job (kv_headless), on damaged copies of the built packs made by
// tests/support/DamagedPacks.h: every refused file and resource is named
// with its reason; a damaged pack the game cannot run without stops it
// (non-zero exit, nothing written to the saves); a refused language pack
// gives way to a whole language, with a line saying so; a damaged
// Documents copy gives way to the bundle's; inflation stays bounded.
#include "support/DamagedPacks.h"
#include "support/gfx/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using damaged::Sandbox;
using packtest::Bytes;

constexpr const char* kEnglish = "/gen/lang/en.bin";
constexpr const char* kFrench = "/gen/lang/fr.bin";

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string korvaneBinary()
{
    return (fs::path(KV_HEADLESS_PATH).parent_path() / "korvane").string();
}

// Peak memory allowed for a run: 256 MB, the bound for a damaged
// pack, in a plain build. Under AddressSanitizer the game's own intact run
// already passes that (shadow memory, quarantine, Mesa's JIT), so the
// bound there is the intact run's peak plus what no refused resource may
// cost: far less than one inflated ceiling (64 MiB).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
constexpr long kPeakLimitKiB = 256 * 1000;
constexpr long kSanitizedSlackKiB = 48 * 1024;

struct Case {
    const char* what;
    std::function<void(const Sandbox&)> damage;
    int exitCode;                   // both programs
    std::vector<std::string> named; // each must appear in both outputs
};

// A language pack resource cut, re-counted or re-sized in place.
std::function<void(const Sandbox&)> editLanguage(const char* file, const char* name,
                                                 std::function<void(Bytes&)> edit)
{
    return [=](const Sandbox& box) { box.editResource(file, name, [&](Bytes& bytes, int32_t&) { edit(bytes); }); };
}

// One byte flipped inside the stored bytes of en.bin kept as kind
// (stored, zlib or chunked), the pack's checksum made right again. In the
// stored form the flip hits the second record's length (any text byte
// would read as another text: only the records' framing tells).
std::function<void(const Sandbox&)> flipLanguageByte(int32_t kind)
{
    return [kind](const Sandbox& box) {
        box.editResource("data.bin", kEnglish, [kind](Bytes&, int32_t& storedAs) { storedAs = kind; });
        box.editStoredBytes("data.bin", kEnglish, [kind](uint8_t* bytes, uint32_t length) {
            if (kind == f::ResourcePackWriter::KindStored) {
                // version, count, then {hash, length, bytes}: record 1's length
                // follows record 0's text and its hash.
                const uint32_t firstLength = uint32_t(bytes[12]) | (uint32_t(bytes[13]) << 8);
                ASSERT_LT(18 + firstLength, length);
                bytes[18 + firstLength] ^= 0x01;
            } else {
                bytes[length / 2] ^= 0x5A;
            }
        });
    };
}

std::vector<Case> startupCases()
{
    const char* refusedEn = "Language pack refused: /gen/lang/en.bin in pack 0";
    const char* toFrench = "Language fallback: using fr (/gen/lang/fr.bin) instead of en";
    auto cut = [](Bytes& bytes) { bytes.resize(bytes.size() / 2); };
    auto hugeCount = [](Bytes& bytes) { packtest::putU32(bytes, 4, 0x7fffffff); };
    // Record 0's length field (after version, count and its hash).
    auto longRecord = [](Bytes& bytes) { bytes[12] = 0xFF, bytes[13] = 0xFF; };
    auto version = [](Bytes& bytes) { packtest::putU32(bytes, 0, 99); };
    auto cutPack = [](const char* file) {
        return [file](const Sandbox& box) {
            const Bytes pack = damaged::readFile(box.bundle() / file);
            damaged::writeFile(box.bundle() / file, Bytes(pack.begin(), pack.begin() + long(pack.size() / 2)));
        };
    };
    return {
        {"intact", [](const Sandbox&) {}, 0, {}},
        {"language table cut short", editLanguage("data.bin", kEnglish, cut), 0,
         {refusedEn, "runs past the end", toFrench}},
        {"language record length 0xFFFF", editLanguage("data.bin", kEnglish, longRecord), 0,
         {refusedEn, "record 0 runs past the end", toFrench}},
        {"language huge record count", editLanguage("data.bin", kEnglish, hugeCount), 0,
         {refusedEn, "record count 2147483647 does not fit", toFrench}},
        {"flipped byte in a plain (stored) language entry", flipLanguageByte(f::ResourcePackWriter::KindStored), 0,
         {refusedEn, toFrench}},
        {"flipped byte in a compressed (zlib) language entry", flipLanguageByte(f::ResourcePackWriter::KindZlib), 0,
         {refusedEn, "damaged", toFrench}},
        {"flipped byte in a chunked language entry", flipLanguageByte(f::ResourcePackWriter::KindChunked), 0,
         {refusedEn, "damaged", toFrench}},
        {"language overlay of the wrong version", editLanguage("live.bin", kEnglish, version), 0,
         {"Language overlay ignored: /gen/lang/en.bin in pack 4: wrong version 99"}},
        {"inflation bomb in en.bin (1 GiB announcing 48 MiB)",
         [](const Sandbox& box) { box.plantBomb("data.bin", kEnglish, 1024, 48u << 20); }, 0,
         {refusedEn, "is above the language pack limit", toFrench}},
        {"inflation bomb in en.bin (1 GiB announcing 3 MiB)",
         [](const Sandbox& box) { box.plantBomb("data.bin", kEnglish, 1024, 3u << 20); }, 0,
         {refusedEn, "damaged", toFrench}},
        {"no language whole",
         [=](const Sandbox& box) {
             editLanguage("data.bin", kEnglish, cut)(box);
             editLanguage("data.bin", kFrench, hugeCount)(box);
         },
         1, {refusedEn, "Language pack refused: /gen/lang/fr.bin in pack 0", "no language pack is whole"}},
        {"data.bin cut at half", cutPack("data.bin"), 1, {"Pack refused: data.bin: "}},
        {"live.bin cut at half", cutPack("live.bin"), 1, {"Pack refused: live.bin: "}},
        {"damaged live.bin in Documents before intact bundle packs",
         [](const Sandbox& box) {
             Bytes pack = damaged::readFile(box.bundle() / "live.bin");
             pack[pack.size() / 2] ^= 0x55;
             damaged::writeFile(box.documents() / "live.bin", pack);
         },
         0, {"Documents copy refused, using the bundle copy: live.bin: bad checksum"}},
        {"2 GiB sparse data.bin with a valid start", [](const Sandbox& box) { box.makeSparse("data.bin", 2ull << 30); }, 1,
         {"Pack refused: data.bin: larger than the 1 GiB pack ceiling"}},
        {"sparse data.bin just under 2 GiB with a valid start",
         [](const Sandbox& box) { box.makeSparse("data.bin", (2ull << 30) - 1); }, 1,
         {"Pack refused: data.bin: larger than the 1 GiB pack ceiling"}},
        {"inflation bomb in the battle rules",
         [](const Sandbox& box) { box.plantBomb("live.bin", "/logic/settings.json", 1024, 1u << 30); }, 1,
         {"/logic/settings.json: larger than the inflation ceiling"}},
    };
}

struct Outcome {
    damaged::RunResult game;
    damaged::RunResult job;
    std::vector<std::string> gameSaves;
};

// The damage is made in this process (whose pack and file globals it uses)
// one case at a time; only the runs go in parallel.
struct Prepared {
    std::unique_ptr<Sandbox> game = std::make_unique<Sandbox>();
    std::unique_ptr<Sandbox> job = std::make_unique<Sandbox>();
};

Outcome runBoth(const Prepared& prepared)
{
    Outcome outcome;
    outcome.game = prepared.game->runProgram(korvaneBinary(), {"--headless", "--frames", "60", "--data", "@bundle"});
    outcome.gameSaves = prepared.game->documentsFiles();
    outcome.job = prepared.job->run();
    return outcome;
}

class StartupDamagedData : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(fs::path(KV_BUILD_DATA_DIR) / "live.bin") || !fs::exists(korvaneBinary()))
            GTEST_SKIP() << "the packs or korvane are not built";
    }
};

TEST_F(StartupDamagedData, BothProgramsNameEachRefusalAndStopOnlyWithoutWholeData)
{
    const std::vector<Case> cases = startupCases();
    // The runs mostly wait (frames, the server's stop): eight at a time.
    constexpr size_t kAtOnce = 8;
    std::vector<Prepared> prepared(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].damage(*prepared[i].game);
        cases[i].damage(*prepared[i].job);
    }
    std::vector<Outcome> outcomes(cases.size());
    for (size_t first = 0; first < cases.size(); first += kAtOnce) {
        std::vector<std::future<Outcome>> running;
        for (size_t i = first; i < std::min(cases.size(), first + kAtOnce); ++i)
            running.push_back(std::async(std::launch::async, runBoth, std::cref(prepared[i])));
        for (size_t i = first; i < std::min(cases.size(), first + kAtOnce); ++i)
            outcomes[i] = running[i - first].get();
    }
    const long intactGamePeak = outcomes[0].game.maxRssKiB;
    const long intactJobPeak = outcomes[0].job.maxRssKiB;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Outcome& o = outcomes[i];
        SCOPED_TRACE(c.what);
        for (const auto& [program, run, intactPeak] :
             {std::tuple{"korvane", o.game, intactGamePeak}, std::tuple{"kv_headless", o.job, intactJobPeak}}) {
            SCOPED_TRACE(program);
            EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
            for (const std::string& part : c.named)
                EXPECT_TRUE(holds(run.output, part)) << "missing \"" << part << "\" in:\n" << run.output;
            EXPECT_GT(run.maxRssKiB, 0) << "the probe measured the run";
            EXPECT_LT(run.maxRssKiB, kSanitized ? intactPeak + kSanitizedSlackKiB : kPeakLimitKiB) << run.output;
        }
        // The peaks in the test's XML record (--gtest_output=xml).
        RecordProperty(std::string("peak KiB, korvane, ") + c.what, std::to_string(o.game.maxRssKiB));
        RecordProperty(std::string("peak KiB, kv_headless, ") + c.what, std::to_string(o.job.maxRssKiB));
        if (c.named.empty()) {
            EXPECT_FALSE(holds(o.game.output, "reported:")) << o.game.output;
            EXPECT_FALSE(holds(o.job.output, "reported:")) << o.job.output;
        }
        if (c.exitCode == 0) {
            EXPECT_TRUE(holds(o.game.output, "korvane: exit 0")) << o.game.output;
            EXPECT_TRUE(holds(o.job.output, "\ndone\n")) << o.job.output;
        } else {
            // Refused data is never used: no frame, no server, no save.
            EXPECT_TRUE(holds(o.game.output, "korvane: the game data does not load: ")) << o.game.output;
            EXPECT_TRUE(holds(o.game.output, "korvane: exit 1\n")) << o.game.output;
            EXPECT_FALSE(holds(o.game.output, "start-up to the first frame")) << o.game.output;
            EXPECT_FALSE(holds(o.game.output, "server: ")) << o.game.output;
            EXPECT_TRUE(o.gameSaves.empty()) << o.gameSaves.front();
        }
    }
}

// A resource damaged inside a pack whose checksum was made right again: the
// pack's first entry (the main font's metrics, compressed) with eight bytes
// flipped, or the metrics inflating whole but no metrics file. The game's
// start-up reads what its first screens draw with, names the resource and
// why, and stops before any frame or save; the headless job draws nothing
// and runs. A damaged resource the first screens do not need is named when
// it is read, and the game runs.
TEST_F(StartupDamagedData, TheFirstScreensResourcesAreReadWholeBeforeTheGameStarts)
{
    constexpr const char* kFont = "/gen/font/default_efigs.fm";
    constexpr const char* kModel = "/world/3d/prop/crate.res";
    const auto flipEight = [](uint8_t* bytes, uint32_t length) {
        ASSERT_GT(length, 16u);
        for (uint32_t i = 0; i < 8; ++i)
            bytes[length / 2 + i] ^= 0xFF;
    };
    struct FirstScreenCase {
        const char* what;
        std::function<void(const Sandbox&)> damage;
        int gameExit;
        std::string named;
    };
    const FirstScreenCase cases[] = {
        {"eight bytes flipped in data.bin's first entry",
         [&](const Sandbox& box) { box.editStoredBytes("data.bin", kFont, flipEight); }, 1,
         std::string("reported: Resource refused: ") + kFont + " in data.bin: damaged"},
        {"font metrics that inflate but do not decode",
         [&](const Sandbox& box) {
             box.editResource("data.bin", kFont, [](Bytes& bytes, int32_t&) { bytes[0] = 7; });
         },
         1, std::string("reported: Resource refused: ") + kFont + " in data.bin: not a font metrics file"},
        {"eight bytes flipped in a model the first screens do not draw",
         [&](const Sandbox& box) { box.editStoredBytes("data.bin", kModel, flipEight); }, 0,
         std::string("reported: Resource refused: ") + kModel + " in data.bin: damaged"},
    };
    {
        // The pack's first entry is the font's metrics, stored compressed.
        Sandbox box;
        f::File::setBundleDirectory(box.bundle().c_str());
        f::ResourcePack pack;
        ASSERT_EQ(pack.open("data.bin"), 0);
        EXPECT_EQ(pack.getEntry(0)->nameHash, f::murmurHash2(kFont));
        EXPECT_EQ(pack.getEntry(0)->kind, f::ResourcePack::KindZlib);
        pack.close();
        f::File::setBundleDirectory(nullptr);
    }
    for (const FirstScreenCase& c : cases) {
        SCOPED_TRACE(c.what);
        Prepared prepared;
        c.damage(*prepared.game);
        c.damage(*prepared.job);
        const Outcome o = runBoth(prepared);
        EXPECT_EQ(o.game.exitCode, c.gameExit) << o.game.output;
        EXPECT_TRUE(holds(o.game.output, c.named)) << o.game.output;
        if (c.gameExit != 0) {
            EXPECT_TRUE(holds(o.game.output, "korvane: the game data does not load: ")) << o.game.output;
            EXPECT_FALSE(holds(o.game.output, "start-up to the first frame")) << o.game.output;
            EXPECT_TRUE(o.gameSaves.empty()) << o.gameSaves.front();
        }
        EXPECT_EQ(o.job.exitCode, 0) << o.job.output;
        EXPECT_TRUE(holds(o.job.output, "\ndone\n")) << o.job.output;
    }
}

// In a window the refusal is shown, not only printed: the fatal error
// screen with every refused file and reason (a golden), drawn until the
// window closes (here after 40 frames), then a non-zero exit; nothing was
// written to the saves.
TEST_F(StartupDamagedData, AWindowShowsTheFatalErrorScreenUntilClosed)
{
    if (std::system("command -v xvfb-run >/dev/null") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    Sandbox box;
    const Bytes pack = damaged::readFile(box.bundle() / "data.bin");
    damaged::writeFile(box.bundle() / "data.bin", Bytes(pack.begin(), pack.begin() + long(pack.size() / 2)));
    const std::string shots = (box.root() / "shots").string();
    fs::create_directories(shots);
    // The X and Mesa driver libraries keep a few allocations to the end.
    const damaged::RunResult run = box.runProgram(
        "/usr/bin/xvfb-run",
        {"-a", "-s", "-screen 0 1024x768x24", korvaneBinary(), "--data", "@bundle", "--width", "320", "--height", "180",
         "--frames", "40", "--screenshot-at", "fatal:frame:30", "--screenshot-dir", shots},
        false, {"ASAN_OPTIONS=detect_leaks=0", "DBUS_SESSION_BUS_ADDRESS=disabled:"});
    // The program's own status: xvfb-run's may also say that its clean-up failed.
    EXPECT_TRUE(holds(run.output, "korvane: exit 1\n")) << run.output;
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_TRUE(holds(run.output, "reported: Pack refused: data.bin: bad checksum")) << run.output;
    EXPECT_FALSE(holds(run.output, "running headless")) << run.output;
    EXPECT_FALSE(holds(run.output, "server: ")) << run.output;
    EXPECT_TRUE(box.documentsFiles().empty()) << box.documentsFiles().front();
    f::ImageBuffer image;
    ASSERT_TRUE(kvtest::readRgbaPng(shots + "/fatal.png", image)) << run.output;
    EXPECT_TRUE(kvtest::matchesGolden(image, "app/main/golden/fatal_error.png", kvtest::GoldenTolerance{8, 0.01}));
}

} // namespace
