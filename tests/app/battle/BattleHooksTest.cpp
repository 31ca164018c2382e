#include <gtest/gtest.h>

#include "support/HeadlessDataFixture.h"
#include "support/StaticDataFixture.h"

#include <vector>

#include "app/battle/AppBattleWorld.h"
#include "app/server/ClientLogicHookTarget.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/client/ClientLogic.h"
#include "codec/ByteStream.h"
#include "server/PeerMatch.h"

namespace {

// The state-decode and battle-command hooks over the client logic, with a
// battle of the application's match started from the peer's start record.
class BattleHooksTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        headlessdata::load();
        ASSERT_TRUE(statictest::loadSample());
    }
    static void TearDownTestSuite() { headlessdata::release(); }
    void TearDown() override { world.stop(logic); }

    int32_t decode(const std::vector<uint8_t>& bytes)
    {
        return hooks.decodeState(bytes.data(), static_cast<int32_t>(bytes.size()), 1);
    }

    const std::vector<uint8_t> record = PeerMatch::setUpRecord(7);
    kv::AppBattleWorld world;
    kv::ClientLogic logic;
    kv::ClientLogicHookTarget hooks{logic};
};

TEST_F(BattleHooksTest, StatesGoIntoTheBattleOnlyWhenWholeAndWanted)
{
    // No battle and no way to resume one: refused.
    logic.setClientState(kv::ClientLogic::STATE_HOME);
    EXPECT_EQ(decode(record), -1);

    world.start(logic);
    ASSERT_EQ(logic.getClientState(), kv::ClientLogic::STATE_BATTLE);
    EXPECT_EQ(kv::battleRunner().currentMatch(), world.match());
    const std::vector<uint8_t> cut(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(record.size() / 2));
    const std::vector<uint8_t> garbage(40, 0xFF);
    struct Case {
        const char* what;
        const std::vector<uint8_t>* bytes;
        int32_t read;
    };
    const Case cases[] = {
        {"cut in half", &cut, -1},
        {"garbage", &garbage, -1},
        {"whole", &record, static_cast<int32_t>(record.size())},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(*c.bytes), c.read) << c.what;
    }
    EXPECT_EQ(hooks.decodeState(nullptr, 10, 1), -1);
    EXPECT_EQ(hooks.decodeState(record.data(), 0, 1), -1);

    // A match that is over takes nothing more, but the state counts as read.
    world.match()->state = kv::Match::FINISHED;
    EXPECT_EQ(decode(garbage), static_cast<int32_t>(garbage.size()));
}

TEST_F(BattleHooksTest, AResumedBattleIsStartedByTheResumeHook)
{
    logic.setClientState(kv::ClientLogic::STATE_HOME);
    int32_t resumes = 0;
    hooks.setResumeHook([&] {
        ++resumes;
        return world.start(logic) != nullptr;
    });
    EXPECT_EQ(decode(record), static_cast<int32_t>(record.size()));
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(logic.getClientState(), kv::ClientLogic::STATE_BATTLE);
    // A hook that cannot start one refuses the state.
    logic.destroyBattle();
    logic.setClientState(kv::ClientLogic::STATE_HOME);
    hooks.setResumeHook([] { return false; });
    EXPECT_EQ(decode(record), -1);
}

TEST_F(BattleHooksTest, BattleCommandsRunOrShowTheirPreview)
{
    world.start(logic);
    ASSERT_EQ(decode(record), static_cast<int32_t>(record.size()));
    const kv::Match& match = *world.match();
    const int32_t card = match.players[0].deck.hand[0];
    const std::vector<uint8_t> spell = PeerMatch::spellPayload(PeerMatch::LOCAL_ACCOUNT, card, 3, 4);
    const uint8_t junk[2] = {0xFF, 0xFF};
    struct Case {
        const char* what;
        int32_t type;
        const uint8_t* payload;
        int32_t length;
        int32_t result;
    };
    const Case cases[] = {
        {"not a battle command", 525, spell.data(), static_cast<int32_t>(spell.size()), 1},
        {"no such battle command", 7, spell.data(), static_cast<int32_t>(spell.size()), 1},
        {"type 0", 0, spell.data(), static_cast<int32_t>(spell.size()), 1},
        {"payload cut", 1, spell.data(), 2, 1},
        {"payload junk", 1, junk, 2, 1},
        {"no payload", 1, nullptr, 0, 1},
    };
    const uint32_t untouched = world.match()->getChecksum();
    for (const Case& c : cases) {
        EXPECT_EQ(hooks.executeCommand(c.type, c.payload, c.length, 40, 2), c.result) << c.what;
    }
    EXPECT_EQ(world.match()->getChecksum(), untouched);

    // Ahead of its tick a card play is only announced (the battle world
    // shows it: FightCardCommandPeerTest); its execution reaches the battle.
    EXPECT_EQ(hooks.executeCommand(1, spell.data(), static_cast<int32_t>(spell.size()), 40, 0), 0);
    EXPECT_EQ(world.match()->getChecksum(), untouched);
    // The card's cost comes off the player's mana.
    const auto manaAfter = [&](bool withSpell) {
        world.start(logic);
        EXPECT_EQ(decode(record), static_cast<int32_t>(record.size()));
        for (int32_t tick = 0; tick < 240; ++tick) {
            if (withSpell && tick == 60) {
                EXPECT_EQ(hooks.executeCommand(1, spell.data(), static_cast<int32_t>(spell.size()), tick, 2), 0);
            }
            hooks.tickBattle();
        }
        return world.match()->players[0].mana;
    };
    const int32_t without = manaAfter(false);
    EXPECT_EQ(manaAfter(false), without);
    EXPECT_LT(manaAfter(true), without);
}

// A server whose built-in AI plays a side sends it along in the battle's
// state: it thinks here as it does there, so the two battles stay one past
// its first card.
TEST_F(BattleHooksTest, TheOpponentAStateBringsThinksHereAsOnTheServer)
{
    PeerMatch server;
    ASSERT_GT(server.restore(record.data(), static_cast<int32_t>(record.size())), 0);
    server.letComputerPlaySide(1);
    ByteStream state(256);
    server.getBattle()->writeState(state, nullptr);
    const std::vector<uint8_t> bytes(state.getByteArray(), state.getByteArray() + state.getOffset());
    world.start(logic);
    ASSERT_EQ(decode(bytes), static_cast<int32_t>(bytes.size()));
    int32_t paid = 0;
    for (int32_t tick = 0; tick < 900; ++tick) {
        const int32_t manaBefore = server.getMana(1);
        server.tick();
        hooks.tickBattle();
        paid += server.getMana(1) < manaBefore ? 1 : 0;
        ASSERT_EQ(hooks.battleChecksum(), server.getChecksum()) << "tick " << tick;
    }
    EXPECT_GT(paid, 0) << "the AI played no card";
}

}  // namespace
