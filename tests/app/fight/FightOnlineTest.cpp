// The battle screen in an online battle against the in-process peer: the
// lift goes out as a spell command the peer reads back, and the peer's
// result ends the battle on the screen.
#include "support/app/SampleSessionFixture.h"


#include <cstring>
#include <memory>
#include <vector>

#include "app/fight/FightSling.h"
#include "app/fight/FightSound.h"
#include "app/fight/StateProtoFootball.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "logic/battle/KorvaneNativeLogic.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/client/ClientLogic.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "logic/commands/battle/LogicDoSpellCommand.h"
#include "logic/commands/home/LogicStartMatchmakeCommand.h"
#include "codec/ByteStream.h"
#include "protocol/session/ClientSessionAdapter.h"
#include "protocol/session/CommandSubmission.h"
#include "protocol/session/RealtimeCb.h"
#include "protocol/session/GameMode.h"
#include "protocol/session/SessionTurnSync.h"
#include "protocol/wire/session/SectorCommandMessage.h"
#include "server/BattleScript.h"
#include "server/PeerMatch.h"

namespace {

// Plays an online battle through the real client session, with a scripted peer at the other end.
// Session callbacks feed ticks, checksums, restored states and spell commands into a PeerMatch,
// and the screen works on the kv::Match inside that battle's native logic. A swipe goes from the
// screen through the sling and client logic to the session, and is read back from the frames the
// peer received. The battle has to exist before its match can be fetched, and script and client
// then advance turn by turn. This first helper builds the command that asks for the battle.
std::unique_ptr<LogicEncodedCommand> fightMatchmakeRecord()
{
    auto record = std::make_unique<LogicEncodedCommand>();
    record->setType(BattleScript::MATCHMAKE_COMMAND_TYPE);
    LogicStartMatchmakeCommand command;
    command.setMode(1);
    ByteStream payload(8);
    command.encode(payload);
    record->setPayload(payload.getByteArray(), payload.getLength());
    return record;
}

// Points the session's callbacks and the fight hooks at its own members, so a test can follow a
// command or a sound without a device. The base class brings the peer, the clock and the pumping.
class FightOnlineFixture : public SampleSessionFixture {
protected:
    void SetUp() override
    {
        SampleSessionFixture::SetUp();
        f::setScreenSize(1334, 750, 1.0f);
        Zenthar::setLogicTickCallback([this] { match.tick(); });
        Zenthar::setChecksumCallback([this] { return match.getChecksum(); });
        Zenthar::setRestoreStateCallback([this](const uint8_t* bytes, int32_t count, int32_t) {
            // A negative count means the restore failed. Only after a good one is the battle
            // handed to the session, since that is the one holding the restored state.
            const int32_t read = match.restore(bytes, count);
            if (read >= 0)
                Zenthar::setBattle(match.getBattle());
            return read;
        });
        Zenthar::setServerCommandCallback([this](const Zenthar::ServerCommandRecord& command, int32_t flags) {
            // Only spell commands reach the match; other types are answered with 0 and change
            // nothing.
            return command.type == PeerMatch::SPELL_COMMAND_TYPE
                       ? match.executeCommand(command.type, command.payload, command.length, flags)
                       : 0;
        });
        Zenthar::setMatchmakingDirectCallback([](int32_t code, int32_t, int32_t) {
            // Code 2 leaves home mode: the realtime mode drops to 0 and the peer is told that the
            // home logic has stopped. The test later waits for mode 2.
            if (code == 2) {
                Zenthar::setRealtimeMode(0);
                Zenthar::sendHomeLogicStopped();
            }
        });
        Zenthar::setRawMessageCallback([this](std::unique_ptr<RawMessage> raw) { rawTypes.push_back(raw->getType()); });
        kv::setFightSling(&sling);
        kv::setFightSoundRecorder(&sounds);
        kv::setFightClientLogic(&logic);
    }
    void TearDown() override
    {
        // The hooks hold pointers to fixture members, so they are cleared before those members are
        // destroyed. The base teardown runs last because the session is still used here.
        kv::setFightClientLogic(nullptr);
        kv::setFightSoundRecorder(nullptr);
        kv::setFightSling(nullptr);
        kv::battleRunner().stop();
        Zenthar::setBattle(nullptr);
        Zenthar::setRealtimeMode(1);
        SampleSessionFixture::TearDown();
    }
    Zenthar::TurnSync* installedTurnSync() override { return &sync; }
    Zenthar::GameMode& game() { return *sync.getGameMode(); }

    // The peer's battle and the client's run in step to turn * 15.
    void advanceTurn(int32_t turn)
    {
        // The peer moves first and the client may then run up to its new limit. Turn 1 puts the
        // script at tick 15 and the limit at 44; turn 2 gives 30 and 59.
        script.advanceTo(turn * 15);
        ASSERT_TRUE(pumpUntil([&] { return game().getMaxTick() == turn * 15 + 29; })) << turn;
        clock.now += 240;
        Zenthar::update(Zenthar::UPDATE_TURN, 0.24f);
    }

    // The spell commands the peer received, as the client logic reads them.
    std::vector<std::vector<int32_t>> receivedSpells()
    {
        std::vector<std::vector<int32_t>> spells;
        for (const PeerFrame& frame : peer.frames()) {
            if (frame.type != SectorCommandMessage::MESSAGE_TYPE)
                continue;
            SectorCommandMessage message;
            // The extra byte keeps the array from having zero length when a frame has no payload,
            // and the copy is skipped in that case.
            auto* bytes = new uint8_t[frame.payload.size() + 1];
            if (!frame.payload.empty())
                std::memcpy(bytes, frame.payload.data(), frame.payload.size());
            if (message.decodePayload(frame.version, bytes, static_cast<int32_t>(frame.payload.size())) ==
                MessageDecodeResult::Ok) {
                WireCommand record = message.takeCommand();
                if (record && record->getType() == LogicDoSpellCommand::TYPE) {
                    // The record carries only a type and raw bytes, so the client's own decoder
                    // rebuilds the command from them. A null result or another command class adds
                    // nothing to the list.
                    std::unique_ptr<LogicCommand> command(
                        kv::ClientLogic::decodeCommand(record->getType(), record->getPayload(), record->getPayloadLength()));
                    if (auto* spell = dynamic_cast<LogicDoSpellCommand*>(command.get())) {
                        // The values are copied out because the command is destructed just below.
                        spells.emplace_back(spell->getValues(), spell->getValues() + LogicDoSpellCommand::VALUE_COUNT);
                    }
                    if (command != nullptr)
                        command->destruct();
                }
            }
            message.destruct();
        }
        return spells;
    }

    Zenthar::SessionTurnSync sync;
    PeerMatch match;
    BattleScript script{peer, BattleScript::Options{}};
    std::vector<int32_t> rawTypes;
    Zenthar::ClientSessionAdapter session;
    // Takes the address of session, which therefore has to be declared above it.
    kv::ClientLogic logic{kv::ClientServices{.session = &session}};
    kv::FightSling sling;
    std::vector<kv::FightSoundCall> sounds;
};

TEST_F(FightOnlineFixture, TheLiftGoesOutAsASpellCommandAndThePeersResultEndsTheBattle)
{
    initAndLogIn(initData());
    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    for (int32_t i = 0; i < 3; ++i)
        Zenthar::update(Zenthar::UPDATE_TURN, 0.05f);
    // The raw pointer is given up to the session here, and 0 is the result expected for an
    // accepted command.
    ASSERT_EQ(Zenthar::addCommand(fightMatchmakeRecord().release()), 0);
    Zenthar::update(Zenthar::UPDATE_TURN, 0.0f);
    // A limit of 29 is turn 0 by the rule in advanceTurn (0 * 15 + 29), so the loop below can
    // begin with turn 1.
    ASSERT_TRUE(pumpUntil([&] {
        return Zenthar::getRealtimeMode() == 2 && Zenthar::getBattle() != nullptr && game().getMaxTick() == 29;
    }));
    auto* native = dynamic_cast<kv::KorvaneNativeLogic*>(match.getBattle()->getNativeLogic());
    ASSERT_NE(native, nullptr);
    kv::Match* m = native->getHolder().match;
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->mode, 0) << "an online battle";

    kv::battleRunner().start(m);
    kv::StateProtoFootball screen;
    screen.load();
    screen.enter(false);
    screen.onBattleStarted(false);
    const float dt = 1.0f / 60.0f;
    // Past the first 240 ticks, with the mana for the first card.
    int32_t turn = 1;
    // At 15 ticks a turn the script reaches tick 255 on turn 17, and a lack of mana can keep the
    // loop going longer. The cap of 60 turns, tick 900, ends it if the mana never comes.
    for (; turn <= 60 && (m->tick < 250 || m->players[0].mana < kv::MatchPlayer::unitManaCost(m->players[0].deck.hand[0]));
         ++turn) {
        advanceTurn(turn);
        screen.update(dt);
    }
    ASSERT_EQ(m->state, kv::Match::RUNNING);
    // Read before the swipe, because playing the card can change the hand.
    const int32_t card = m->players[0].deck.hand[0];
    screen.selectCardSlot(0);
    screen.touchDown(1, 400, 400, 1.0f);
    screen.touchMove(1, 360, 420, -40, 20, 1.0f);
    screen.touchUp(1, 320, 440);
    // A match at position 0 means that the last sling call starts with this text.
    ASSERT_EQ(sling.calls().back().rfind("release 1 ", 0), 0u) << sling.calls().back();
    // This update gives the session a turn in which to send the command; pumping then waits for it
    // to reach the peer.
    Zenthar::update(Zenthar::UPDATE_TURN, 0.016f);
    std::vector<std::vector<int32_t>> spells;
    ASSERT_TRUE(pumpUntil([&] {
        spells = receivedSpells();
        return !spells.empty();
    }));
    ASSERT_EQ(spells.size(), 1u);
    // The four aim values are compared with the fixed-point drag the sling kept, so a change on
    // the way to the peer would show.
    EXPECT_EQ(spells[0], (std::vector<int32_t>{card, -1, sling.m_dragFixed[0], sling.m_dragFixed[1],
                                               sling.m_dragFixed[2], sling.m_dragFixed[3]}));

    // The peer's result: the match holds it (state 6) until it finishes (5).
    script.sendBattleResult(3, 1);
    // The raw message only signals that the result has arrived. The test itself then sets it on
    // the match, at the current tick.
    ASSERT_TRUE(pumpUntil([&] { return !rawTypes.empty(); }));
    m->setServerResult(m->tick);
    // Drops the sounds of the battle so far, so the count below covers only its ending.
    sounds.clear();
    // The screen gets at most five frames to finish the match, and stops as soon as it has.
    for (int i = 0; i < 5 && m->state != kv::Match::FINISHED; ++i) {
        screen.update(dt);
    }
    EXPECT_EQ(m->state, kv::Match::FINISHED);
    int32_t ends = 0;
    for (const kv::FightSoundCall& s : sounds) {
        // Sounds with other indices may play as well; only index 34 has to occur exactly once.
        ends += s.index == 34 ? 1 : 0;
    }
    EXPECT_EQ(ends, 1);
    screen.exit(true);
    screen.unload();
}

}  // namespace
