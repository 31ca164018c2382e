// The battle half of the client logic: the battle logic it creates, the card
// play that goes out through the session and reaches its player, and the
// battle events exchanged with the other players, whose values are checked
// before anything is shown.
#include "support/logic/BattleStateFixture.h"
#include "support/logic/ClientLogicFixture.h"

#include "battle/match/Match.h"
#include "logic/LogicBattleEvent.h"
#include "logic/battle/KorvaneNativeLogic.h"
#include "logic/battle/LogicGameBattle.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using clienttest::ClientLogicTest;

// Gives each test a client with a two-player battle in which the session is account 8. The events
// are then checked from both ends: what the client hands on, and what the screen shows on
// receiving it.
class ClientBattleTest : public ClientLogicTest {
protected:
    // A server battle of accounts 7 and 8, read from its sector state; the
    // session plays as account 8 (player 1) and sends records straight out.
    LogicGameBattle* startBattle()
    {
        kv::ClientLogic::BattleSettings settings;
        settings.mode = 2;
        settings.seed = 4242;
        LogicGameBattle* battle = logic.createBattle(settings);
        battletest::BattleSetUp setUp;
        setUp.players[0].account = 7;
        setUp.players[0].marker = 1;
        setUp.players[1].account = 8;
        const std::vector<uint8_t> bytes = battletest::encodeSetUp(setUp);
        ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
        // The accounts come from this state, so sending and receiving by account works only after
        // it has been read. A read error here would make the later checks meaningless.
        battle->readState(stream, true);
        EXPECT_FALSE(stream.hasReadError());
        // Account 8 is the second entry of the setup, which is why the expected texts below name
        // player 1.
        session.accountId = 8;
        session.manager = nullptr;
        return battle;
    }

    // Parameters are set by index from 0, so the event has as many values as the list. The account
    // matters only where the event goes through `onBattleEventReceived`; `applyBattleEvent` is
    // given the player directly.
    static LogicBattleEvent makeEvent(int32_t type, std::vector<int32_t> params, int32_t account = 8)
    {
        LogicBattleEvent event(LogicLong(0, account));
        event.setType(type);
        for (size_t i = 0; i < params.size(); ++i) {
            event.setParam(static_cast<int32_t>(i), params[i]);
        }
        return event;
    }

    battletest::RecordingNativeScope m_native;
};

TEST_F(ClientBattleTest, CreateBattleForServerAndOfflineBattles)
{
    struct Case {
        int32_t mode;
        int32_t playerCount;
        int32_t seed;
        int32_t clientState;
    };
    // All four ask for seed 99. Modes 2 and 3 keep it and leave the client at home; modes 0 and 1
    // start with seed 0 and move the client straight into the battle state.
    const Case cases[] = {
        {2, 2, 99, kv::ClientLogic::STATE_HOME},
        {3, 4, 99, kv::ClientLogic::STATE_HOME},
        {0, 2, 0, kv::ClientLogic::STATE_BATTLE},
        {1, 2, 0, kv::ClientLogic::STATE_BATTLE},
    };
    for (const Case& c : cases) {
        // Reset on each pass, because modes 0 and 1 leave the client in the battle state and each
        // created battle leaves the session in state 2.
        logic.setClientState(kv::ClientLogic::STATE_HOME);
        session.state = 1;
        kv::ClientLogic::BattleSettings settings;
        settings.mode = c.mode;
        settings.seed = 99;
        settings.playerCount = c.playerCount;
        // The battle of the pass before is still there at this point, so this also covers creating
        // a battle over an existing one; all three getters must then give the new one.
        LogicGameBattle* battle = logic.createBattle(settings);
        ASSERT_NE(battle, nullptr);
        EXPECT_EQ(logic.getBattle(), battle);
        EXPECT_EQ(logic.getPublishedBattle(), battle);
        EXPECT_EQ(logic.getGameBattle(), battle);
        EXPECT_EQ(battle->getSeed(), c.seed) << c.mode;
        EXPECT_EQ(battle->getPlayerCount(), c.playerCount);
        EXPECT_NE(battle->getBattleLog(), nullptr);
        EXPECT_EQ(logic.getClientState(), c.clientState) << c.mode;
        EXPECT_EQ(session.state, 2);
    }
    // Both the client's own pointer and the published one must be cleared, or a reader would be
    // left with a destroyed battle.
    logic.destroyBattle();
    EXPECT_EQ(logic.getGameBattle(), nullptr);
    EXPECT_EQ(logic.getPublishedBattle(), nullptr);
}

TEST_F(ClientBattleTest, CreatedBattleDrivesTheSetUpsMatch)
{
    // The game's own native logic, bound to the match handed over.
    Zenthar::NativeLogic::setFactory(nullptr);
    kv::Match match;
    kv::ClientLogic::BattleSettings settings;
    settings.mode = 2;
    settings.match = &match;
    LogicGameBattle* battle = logic.createBattle(settings);
    // The cast gives null for any other native logic, so the assert below also proves which class
    // was created.
    const auto* native = dynamic_cast<kv::KorvaneNativeLogic*>(battle->getNativeLogic());
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->getHolder().match, &match);
    logic.destroyBattle();
    // `match` is a local of this test, so the static pointer to it has to be cleared before it
    // goes out of scope, and the battle using it is destroyed first.
    kv::KorvaneNativeLogic::setCurrentMatch(nullptr);
}

TEST_F(ClientBattleTest, CardPlayGoesOutAtOnceAndReachesItsPlayer)
{
    LogicGameBattle* battle = startBattle();
    ASSERT_EQ(logic.sendDoSpellCommand(12, 150, -30, 0, 120), 0);
    ASSERT_EQ(session.sent.size(), 1u);
    const LogicEncodedCommand& record = *session.sent[0];
    EXPECT_EQ(record.getType(), 1);
    // Decoded from the recorded payload and not taken from the sender, so the check covers the
    // wire form as well.
    std::unique_ptr<LogicCommand> command(
        kv::ClientLogic::decodeCommand(record.getType(), record.getPayload(), record.getPayloadLength()));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->getExecutorAccountId().toInt64(), 8);
    // Executed as the server relays it: the match hears player 1 with the
    // deck's level.
    EXPECT_EQ(command->execute(battle, LogicCommand::MODE_EXECUTE), 0);
    const auto spells = battletest::recorder(*battle).writesTo(LogicGameBattle::CHANNEL_SPELL);
    ASSERT_EQ(spells.size(), 1u);
    // Player 1 and card 12 come first, then the level, here -1; 150, -30, 0 and 120 are the values
    // sent, in the same order.
    EXPECT_EQ(spells[0]->ints, (std::vector<int32_t>{1, 12, -1, 150, -30, 0, 120}));
    command->destruct();

    // A refused submission sends nothing.
    session.connected = false;
    // The reason comes back to the caller, and the count of sent records stays at the one from
    // before.
    EXPECT_EQ(logic.sendDoSpellCommand(12, 0, 0, 0, 0), kv::ClientSession::SEND_NO_CONNECTION);
    EXPECT_EQ(session.sent.size(), 1u);
}

TEST_F(ClientBattleTest, EmojiAndAimReachTheOtherPlayersScreen)
{
    startBattle();
    logic.sendEmojiBattleEvent(4);
    // Tick first, then the card, then four more values; the preview text below shows them in a
    // different order, with card 12 ahead of tick 300.
    const int32_t aim[6] = {300, 12, 1, -2, 3, 4};
    logic.sendAimBattleEvent(aim);
    // Both events go to the app flow and not into the session's list of commands. They differ in
    // the header flag, set for the emoji and clear for the aim.
    ASSERT_EQ(appFlow.battleEvents.size(), 2u);
    const auto& emoji = appFlow.battleEvents[0];
    EXPECT_TRUE(emoji.headerFlag);
    EXPECT_EQ(emoji.event.getType(), kv::ClientLogic::EVENT_TYPE_EMOJI);
    EXPECT_EQ(emoji.event.getId().toInt64(), 8);
    EXPECT_EQ(emoji.event.getParams().size(), 1);
    EXPECT_FALSE(appFlow.battleEvents[1].headerFlag);
    EXPECT_EQ(appFlow.battleEvents[1].event.getParams().size(), 6);

    // Through the wire form to the other device, where the sender is player 1.
    for (const auto& sent : appFlow.battleEvents) {
        ByteStream out(64);
        sent.event.encode(&out);
        ByteStream in(out.getByteArray(), out.getOffset());
        // Starts empty, so the account and all values must come from the bytes; the account is
        // then looked up in the battle and gives player 1.
        LogicBattleEvent received;
        received.decode(&in);
        ASSERT_FALSE(in.hasReadError());
        EXPECT_EQ(logic.onBattleEventReceived(received), kv::ClientLogic::EVENT_APPLIED);
    }
    EXPECT_EQ(battleView.shown, (std::vector<std::string>{"emoji 1 4", "preview 1 12 0 300 1 -2 3 4 0"}));

    // From an account not in the battle, or with no battle, nothing shows.
    EXPECT_EQ(logic.onBattleEventReceived(makeEvent(3, {4}, 99)), kv::ClientLogic::EVENT_IGNORED);
    logic.destroyBattle();
    EXPECT_EQ(logic.onBattleEventReceived(makeEvent(3, {4})), kv::ClientLogic::EVENT_IGNORED);
    EXPECT_EQ(battleView.shown.size(), 2u);
}

TEST_F(ClientBattleTest, HostileBattleEventsAreRefusedWithAReason)
{
    startBattle();
    struct Case {
        int32_t player;
        int32_t type;
        std::vector<int32_t> params;
        int32_t code;
        const char* shown; // what the screen shows, "" for nothing
    };
    using CL = kv::ClientLogic;
    // Type 3 takes an emoji from 0 to 18. Type 2 takes a tick and a card: tick 0 with just these
    // two removes the preview, while another tick needs all six values, so {300, 12, 1} is short.
    // Player -1 is ignored, but 2 and -2 are errors, as the battle has players 0 and 1. The
    // extreme integers check that the range tests hold without overflow.
    const Case cases[] = {
        {0, 3, {18}, CL::EVENT_APPLIED, "emoji 0 18"},
        {1, 2, {0, 12}, CL::EVENT_APPLIED, "remove 1 12"},
        {-1, 3, {4}, CL::EVENT_IGNORED, ""},
        {0, 9, {1, 2}, CL::EVENT_IGNORED, ""},
        {2, 3, {4}, CL::EVENT_BAD_PLAYER, ""},
        {-2, 3, {4}, CL::EVENT_BAD_PLAYER, ""},
        {INT_MIN, 3, {4}, CL::EVENT_BAD_PLAYER, ""},
        {1, 3, {}, CL::EVENT_MISSING_VALUES, ""},
        {1, 3, {19}, CL::EVENT_BAD_EMOJI, ""},
        {1, 3, {-1}, CL::EVENT_BAD_EMOJI, ""},
        {1, 3, {INT_MAX}, CL::EVENT_BAD_EMOJI, ""},
        {1, 2, {300, 12, 1}, CL::EVENT_MISSING_VALUES, ""},
        {1, 2, {300}, CL::EVENT_MISSING_VALUES, ""},
        {1, 2, {300, -1, 0, 0, 0, 0}, CL::EVENT_BAD_CARD, ""},
        {1, 2, {0, INT_MAX}, CL::EVENT_BAD_CARD, ""},
        {1, 2, {-5, 12, 0, 0, 0, 0}, CL::EVENT_BAD_TICK, ""},
        {1, 2, {INT_MIN, 12, 0, 0, 0, 0}, CL::EVENT_BAD_TICK, ""},
        // At most a minute past the battle's tick (0 here).
        {1, 2, {3600, 12, 0, 0, 0, 0}, CL::EVENT_APPLIED, "preview 1 12 0 3600 0 0 0 0 0"},
        {1, 2, {3601, 12, 0, 0, 0, 0}, CL::EVENT_BAD_TICK, ""},
        {1, 2, {INT_MAX, 12, 0, 0, 0, 0}, CL::EVENT_BAD_TICK, ""},
    };
    for (const Case& c : cases) {
        // The screen's list grows with each event, so it is emptied to keep a text from an earlier
        // case out of this comparison.
        battleView.shown.clear();
        EXPECT_EQ(logic.applyBattleEvent(c.player, makeEvent(c.type, c.params)), c.code) << c.player << " " << c.type;
        const std::vector<std::string> expected =
            std::string(c.shown).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown};
        // Checked along with the code, so a refusal that still drew something would fail.
        EXPECT_EQ(battleView.shown, expected) << c.player << " " << c.type;
    }
}

} // namespace
