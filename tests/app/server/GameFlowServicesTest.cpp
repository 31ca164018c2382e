// The flow services the game installs: every entry the flow states use for
// the player's sounds, toasts, tooltips, vibration, links, prompts, reports
// and the home's deck and trophies reaches something real.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/fight/FightSound.h"
#include "app/platform/AppClientSeams.h"
#include "app/server/GameFlowServices.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "platform/services/Platform.h"
#include "platform/sink/JsonLinesSink.h"
#include "support/RecordingAnalyticsSink.h"
#include "support/app/ResultsHomeRig.h"

namespace {

// Stands in for the platform's backend so that no browser opens: openUrl() keeps each address in
// order, and the table's openNoticePage row compares that list.
class RecordingBackend : public f::PlatformBackend {
public:
    std::vector<std::string> opened;
    bool openUrl(const char* url) override
    {
        opened.emplace_back(url);
        // True tells the caller that the address was opened, so the services see a success.
        return true;
    }
    void setScreenSaverEnabled(bool) override {}
};

// Hooks the test's recorders into process-wide places (platform backend, analytics sink, sound
// recorder, bundle directory) and gives the services a rig home with known numbers. SetUp() and
// TearDown() must stay paired: a hook added to one needs its undoing in the other, or later tests
// in the process inherit it.
class GameFlowServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kv_gameflow_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        // The folder is new for each test, so a count of lines in a sink's file starts from zero.
        f::JsonLinesSink::setFolder(m_folder);
        f::Platform::reset();
        f::Platform::setBackend(&backend);
        kv::Analytics::setSink(&analytics);
        kv::setFightSoundRecorder(&sounds);
        // The packs are named without a folder, so the bundle directory is set before they are
        // opened, and the texts load last because they come from the live pack's slot. A failed
        // ASSERT here skips the test's body, but TearDown() still runs.
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", f::ResourcePack::SlotData), 0);
        ASSERT_EQ(f::ResourcePack::open("live.bin", f::ResourcePack::SlotLive), 0);
        ASSERT_TRUE(kv::Localization::load("/gen/lang/en.bin", "/gen/lang/en.bin", f::ResourcePack::SlotLive));
        ASSERT_TRUE(home.loaded);
        // Set before any row runs: the trophies and battleCount rows expect exactly these two
        // numbers back.
        home.avatar->setScore(1234);
        home.avatar->setBattleCount(9);
        services.attachClientLogic(&home.logic);
    }
    void TearDown() override
    {
        // The recorder, sink and backend are this fixture's own members, which die right after
        // TearDown(), so the global pointers to them are cleared first.
        kv::setFightSoundRecorder(nullptr);
        kv::Analytics::setSink(nullptr);
        f::Platform::setBackend(nullptr);
        f::Platform::reset();
        kv::Localization::clear();
        f::ResourcePack::close(f::ResourcePack::SlotLive);
        f::ResourcePack::close(f::ResourcePack::SlotData);
        f::File::setBundleDirectory(nullptr);
        f::JsonLinesSink::setFolder("");
        std::filesystem::remove_all(m_folder);
    }
    // Counts one record per line. A file that was never written can't be opened, so the loop ends
    // at once and the result is 0.
    size_t sinkLines(const char* name) const
    {
        std::ifstream in(m_folder + "/" + name);
        size_t lines = 0;
        for (std::string line; std::getline(in, line);) {
            ++lines;
        }
        return lines;
    }

    // Members are destroyed in reverse order, so the services go before the home whose logic they
    // were attached to. Keep them declared last.
    std::string m_folder;
    RecordingBackend backend;
    kvtest::RecordingAnalyticsSink analytics;
    std::vector<kv::FightSoundCall> sounds;
    resultstest::ResultsHomeRig home;
    kv::GameFlowServices services;
};

// A row per entry: what the flow asks, and where a player (or the record of
// the run) sees it. An entry left at the empty default fails its row.
TEST_F(GameFlowServicesTest, EveryEntryTheFlowUsesReachesTheGame)
{
    kv::AppClientPlatform& platform = kv::appClientPlatform();
    // The lambdas capture this test's locals by reference, which holds because they run in the
    // loop below, inside the same scope.
    struct Row {
        const char* entry;
        std::function<void()> call;
        std::function<bool()> seen;
    };
    // The platform object is shared by the process and may hold entries from earlier tests, so the
    // rows look for growth past these counts as well as for the right last entry.
    const size_t toasts = platform.toasts().size();
    const size_t tooltips = platform.tooltips().size();
    // Rows with an empty call test a getter, whose answer is itself what is seen. The rig's eight
    // cards give 10 + 20 + ... + 80 = 360, the number both combinedTrophies and deckScore expect.
    const Row rows[] = {
        {"playSound", [&] { services.playSound(174); },
         [&] { return !sounds.empty() && sounds.back().index == 174; }},
        {"showToast", [&] { services.showToast("Opponent left", 1); },
         [&] {
             return platform.toasts().size() > toasts && platform.toasts().back().text == "Opponent left" &&
                    platform.toasts().back().style == 1;
         }},
        {"showTooltip", [&] { services.showTooltip("SQUAD_TROPHIES", nullptr); },
         [&] { return platform.tooltips().size() > tooltips && platform.tooltips().back() == "SQUAD_TROPHIES"; }},
        {"vibrate", [&] { services.vibrate(); }, [&] { return sinkLines("haptics.jsonl") == 1; }},
        {"openNoticePage", [&] { services.openNoticePage(); },
         [&] {
             // Exactly one address: a second opening fails the row too.
             return backend.opened.size() == 1 &&
                    backend.opened[0] == kv::Localization::getTextByIndex(1838).c_str();
         }},
        {"offerUpdatePrompt", [&] { services.offerUpdatePrompt("New", "Get it", "Update"); },
         [&] { return f::Platform::isAlertShown() && f::Platform::alertTitle() == "New"; }},
        {"reportActiveState", [&] { services.reportActiveState("MatchMake"); },
         [&] { return !analytics.entries.empty(); }},
        {"reportEvent", [&] { services.reportEvent("Matchmake started", "1v1 6 6"); },
         [&] { return !analytics.customEvents().empty(); }},
        {"reportPushNotificationsEnabled", [&] { services.reportPushNotificationsEnabled(); },
         [&] { return !analytics.entries.empty(); }},
        {"trophies", [] {}, [&] { return services.trophies() == 1234; }},
        {"combinedTrophies", [] {},
         [&] { return services.combinedTrophies() == 10 + 20 + 30 + 40 + 50 + 60 + 70 + 80; }},
        {"deckCards", [] {},
         [&] { return services.deckCards() == std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}; }},
        {"deckScore", [] {}, [&] { return services.deckScore() == 360; }},
        {"battleCount", [] {}, [&] { return services.battleCount() == 9; }},
        {"tutorialBattleCount", [] {}, [&] { return services.tutorialBattleCount() >= 0; }},
    };
    for (const Row& row : rows) {
        // Several rows only ask that some analytics entry exists, so without this an earlier row's
        // report would let a later silent one pass.
        analytics.clear();
        row.call();
        // EXPECT lets the remaining rows run after a failure, and the entry's name tells which one
        // failed.
        EXPECT_TRUE(row.seen()) << row.entry;
    }
}

// The matchmaking reports carry the game type's name, which may hold
// spaces, before their numbers.
TEST_F(GameFlowServicesTest, MatchmakingReportsReadTheirNumbersFromTheEnd)
{
    // Read from the end, 30 and 12 come off first and the rest is the name. Split at the first
    // space, the mode would be just "Survival".
    services.reportEvent("Matchmake cancelled", "Survival (PVP Challenge) 12 30");
    const std::vector<kvtest::SentAnalyticsEvent> events = analytics.customEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().name, "Matchmake cancelled");
    std::string mode;
    std::string waited;
    // Picks the two attributes by name, so their order and any others sent with them don't matter.
    for (const auto& [name, value] : events.front().attributes) {
        mode = name == "GameMode" ? value : mode;
        waited = name == "Waited time" ? value : waited;
    }
    EXPECT_EQ(mode, "Survival (PVP Challenge)");
    // The wait is sent as a bucket and not as raw seconds. The expected text comes from the same
    // function, so moving the bucket limits doesn't break this test.
    EXPECT_EQ(waited, kv::Analytics::bucketDuration(12));
}

}  // namespace

namespace {

// The battle start takes the handed-over players, no more than their count,
// with the fetched recording.
TEST(ReplayRecordOfTest, TheHandedOverPlayersUpToTheirCountComeWithTheRecording)
{
    kv::ReplayPlayback playback;
    playback.playerCount = 2;
    // Fills every place, also those past the count, so the size of 2 below has to come from
    // playerCount and not from places left blank.
    for (int32_t i = 0; i < kv::ReplayPlayback::MAX_PLAYERS; ++i) {
        playback.players[i].accountId = 100 + i;
        playback.players[i].name = "P" + std::to_string(i);
        playback.players[i].clanName = "C" + std::to_string(i);
        playback.players[i].level = 3 + i;
    }
    const std::vector<uint8_t> recording{1, 2, 3};
    const kv::ReplayRecord two = kv::replayRecordOf(playback, recording);
    // Fatal, because the lines below index the second player.
    ASSERT_EQ(two.players.size(), 2u);
    EXPECT_EQ(two.players[1].accountId, 101);
    EXPECT_EQ(two.players[1].name, "P1");
    EXPECT_EQ(two.players[1].clanName, "C1");
    EXPECT_EQ(two.players[1].level, 4);
    EXPECT_EQ(two.battleData, recording);
    // The players stay filled in; the count alone must empty the list.
    playback.playerCount = 0;
    // Nothing handed over: the start refuses the replay with its toast.
    EXPECT_TRUE(kv::replayRecordOf(playback, recording).players.empty());
}

// The cards each player played and the trophies the battle was played at
// (the log's score less its change) go to the start; a player whose log
// names no cards (a row of zeros) brings none.
TEST(ReplayRecordOfTest, ThePlayersComeWithTheirCardsAndTheirScoresBeforeTheBattle)
{
    kv::ReplayPlayback playback;
    playback.playerCount = 2;
    // 1230 after winning 30 means 1200 before; 1180 after losing 20 means 1180 - (-20) = 1200. The
    // opposite signs catch a change that is added or taken without its sign.
    playback.players[0].trophies = 1230;
    playback.players[0].trophyChange = 30;
    playback.players[0].scoreT = 900;
    playback.players[1].trophies = 1180;
    playback.players[1].trophyChange = -20;
    // The slot sits in the low 16 bits under a 3, so slot 5 holds 196613. Even slot 0 is nonzero,
    // and each value differs, so a card in the wrong place shows. The second player's row is left
    // untouched.
    for (int32_t slot = 0; slot < 8; ++slot)
        playback.decks[0][slot] = (3 << 16) | slot;
    const kv::ReplayRecord record = kv::replayRecordOf(playback, {});
    ASSERT_EQ(record.players.size(), 2u);
    EXPECT_EQ(record.players[0].extra, 1200);
    EXPECT_EQ(record.players[1].extra, 1200);
    EXPECT_EQ(record.players[0].secondScore, 900);
    for (int32_t slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(record.players[0].deck[slot], (3 << 16) | slot) << slot;
        // An empty slot is handed over as -1, not as the log's zero.
        EXPECT_EQ(record.players[1].deck[slot], -1) << slot;
    }
}

}  // namespace
