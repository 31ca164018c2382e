// The hub's challenges and replays tabs in the korvane program, driven by
// scripts against its local server: the server opens the sample challenge at
// login; a run one loss from its end plays a challenge battle against the
// server's built-in AI (game type 2), the loss stamps the third mark, play
// then opens the buy-tries popup whose confirm spends the gems; ten wins
// offer the claim; below level 4 the tab is locked. The replays tab lists
// the server's TV and the player's battle log.
#include "app/main/KorvaneScriptFixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/main/KorvaneProcess.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "server/AccountStore.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

// What the server saved of account 0-1's challenge (gems -1: no save).
struct SavedRun {
    int32_t gems = -1;
    int32_t wins = -1;
    int32_t losses = -1;
    int32_t runs = -1;
    bool claimed = false;
    int32_t start = 0;
    int32_t end = 0;
};

SavedRun savedRun(const std::string& folder)
{
    SavedRun out;
    AccountStore store(folder);
    AccountStore::Record record;
    const AccountStore::LoadResult loaded = store.load(0, 1, record);
    if (loaded != AccountStore::LoadResult::Loaded && loaded != AccountStore::LoadResult::LoadedPrevious)
        return out;
    OwnHomeDataMessage message;
    auto* bytes = new uint8_t[record.home.size() + 1];  // the message owns them
    std::memcpy(bytes, record.home.data(), record.home.size());
    if (message.decodePayload(0, bytes, static_cast<int32_t>(record.home.size())) == MessageDecodeResult::Ok) {
        OwnHomeDataMessage::OwnedHome home = message.takeHome();
        std::unique_ptr<LogicClientAvatar> avatar = message.takeAvatar();
        if (home != nullptr && avatar != nullptr) {
            const LogicSurvivalProgress* run = home->getSurvivalProgress();
            out.gems = avatar->getDiamonds();
            out.wins = run->getWins();
            out.losses = run->getLosses();
            out.runs = run->getRuns();
            out.claimed = run->isChestCollected();
            out.start = run->getEventStart();
            out.end = run->getEventEnd();
        }
    }
    message.destruct();
    return out;
}

class KorvaneChallenges : public kvtest::KorvaneScriptFixture {
protected:
    Run run(const std::string& fixture, const std::string& script, const std::vector<std::string>& extra,
            const std::vector<std::pair<std::string, int>>& shots)
    {
        std::vector<std::string> specs;
        for (const auto& shot : shots)
            specs.push_back(frameShot(shot.first, shot.second));
        return runScript(fixture, script, extra, specs, 6);
    }
    void expectGolden(const std::string& name) { KorvaneScriptFixture::expectGolden("challenges", name); }
};

// Five wins and two losses: play starts a challenge search (game type 2),
// the built-in AI takes the seat and the battle, ended even, is lost; back
// on the tab the third mark is stamped, play opens the buy-tries popup and
// its confirm spends the mode's 10 gems on a new try.
TEST_F(KorvaneChallenges, ALostBattleStampsALossAndGemsBuyNewTries)
{
    const Run result = run("challenge_run", std::string(KV_TEST_DATA_DIR) + "/scripts/challenges.txt",
                           {"--battle-ticks", "300", "--opponent-wait", "0"},
                           {{"ch_tab", 1920}, {"ch_loss", 4200}, {"ch_tries", 4440}, {"ch_bought", 4680}});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const char* line : {"server: battle 0: 0-1 against the built-in AI", "battle: draw, 0-0 crowns",
                             "state: kv::StateGameResults (28)", "state: kv::StateMenuPopupBuyChallengeTries (56)"})
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    EXPECT_EQ(result.output.find("failed ("), std::string::npos) << result.output;
    const SavedRun saved = savedRun(m_home + "/korvane/server");
    EXPECT_EQ(saved.gems, 40);
    EXPECT_EQ(saved.wins, 5);
    EXPECT_EQ(saved.losses, 0);
    EXPECT_EQ(saved.runs, 2);
    EXPECT_LT(saved.start, saved.end);
    for (const char* name : {"ch_tab", "ch_loss", "ch_tries", "ch_bought"})
        expectGolden(name);
}

// Ten wins: the tab offers the claim, whose command the server runs (the
// chest is collected), and the chest opens in the chest reward.
TEST_F(KorvaneChallenges, TenWinsClaimTheChest)
{
    const Run won = run("challenge_won", std::string(KV_TEST_DATA_DIR) + "/scripts/challenges_claim.txt", {},
                        {{"ch_claim", 1920}, {"ch_claimed", 2280}});
    ASSERT_EQ(won.exitCode, 0) << won.output;
    EXPECT_EQ(won.output.find("failed ("), std::string::npos) << won.output;
    const SavedRun saved = savedRun(m_home + "/korvane/server");
    EXPECT_TRUE(saved.claimed);
    EXPECT_EQ(saved.wins, 10);
    EXPECT_NE(won.output.find("state: kv::StateMenuChestReward (5)"), std::string::npos) << won.output;
    expectGolden("ch_claim");
    expectGolden("ch_claimed");
}

TEST_F(KorvaneChallenges, BelowLevelFourTheTabIsLocked)
{
    const Run locked = run("challenge_locked", std::string(KV_TEST_DATA_DIR) + "/scripts/challenges_locked.txt", {},
                           {{"ch_locked", 1920}});
    ASSERT_EQ(locked.exitCode, 0) << locked.output;
    expectGolden("ch_locked");
}

// The replays tab reaches the local server's TV and battle log: its
// recorded battles are listed on each tab.
TEST_F(KorvaneChallenges, TheReplaysTabListsTheServersTvAndBattleLog)
{
    const Run result = run("challenge_run", std::string(KV_TEST_DATA_DIR) + "/scripts/replays.txt", {},
                           {{"tv_list", 3660}, {"battle_log", 3900}});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    expectGolden("tv_list");
    expectGolden("battle_log");
}

}  // namespace
