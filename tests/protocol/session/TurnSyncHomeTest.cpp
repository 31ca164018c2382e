/*
 * Drives the session's turn clock by hand in realtime mode 1, with no battle published. Frame time
 * passed to update becomes ticks, commands added in between run on a tick, and finished turns
 * leave as EndClientTurnMessage frames, which the tests decode and compare with the stamps and the
 * game's state. Other cases cover refused commands, refused sends, avatar callbacks and swapping
 * the listener that the ticks drive. Run state, callbacks and listener are global, so each test
 * relies on the fixture to set them up and put them back.
 */
#include "protocol/session/TurnSyncTestSupport.h"

#include "logic/commands/LogicCommandManager.h"
#include "logic/commands/home/LogicStartMatchmakeCommand.h"
#include "logic/commands/server/LogicChangeAvatarNameCommand.h"
#include "codec/ByteStream.h"
#include "protocol/session/CommandSendRequest.h"
#include "protocol/session/CommandSubmission.h"

namespace {

using turn_test::TurnSyncFixture;

// The fixture's command callback records this type and reports success without touching the
// battle, so a run shows up only in executed.
constexpr int32_t kHomeCommand = 500;

// Stays in the mode 1 that SetUp selects, as it doesn't call enterBattle.
class TurnSyncHomeTest : public TurnSyncFixture {};

TEST_F(TurnSyncHomeTest, FirstUpdateRunsOneTickAndACommandRunsAndIsSentAtOnce)
{
    // One millisecond is far less than a tick's 0.05 s, yet the first update runs a tick at once.
    sync.update(0.001f);
    EXPECT_EQ(game().getTick(), 1);
    EXPECT_TRUE(sent.empty());

    sync.update(0.05f);
    sync.update(0.01f); // accumulator 0.01 - 0.049: no tick
    // Read after the time has been used up, so the tick that follows can only come from the
    // command.
    const int32_t before = game().getTick();
    ASSERT_EQ(Zenthar::addCommand(turn_test::makeCommand(kHomeCommand).release()), 0);
    // No time passes here: the waiting command alone forces a tick and the end turn that carries
    // it.
    sync.update(0.0f);
    EXPECT_EQ(game().getTick(), before + 1);
    ASSERT_EQ(sent.size(), 1u);
    auto endTurn = turn_test::decodeSent<EndClientTurnMessage>(sent[0]);
    // The end turn names the tick count after the command ran, while the command's own stamps
    // below name the tick it ran in, one lower.
    EXPECT_EQ(endTurn->getTick(), before + 1);
    EXPECT_EQ(endTurn->getChecksum(), battle.getChecksum());
    WireCommandList commands = turn_test::endTurnCommands(sent[0]);
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.get(0)->getType(), kHomeCommand);
    EXPECT_EQ(commands.get(0)->getGivenTick(), before);
    EXPECT_EQ(commands.get(0)->getExecuteTick(), before);
    // The fixture stores type * 10 + flags, so 500 run with flags 3 gives 5003; a single entry
    // proves that it ran once.
    EXPECT_EQ(executed, (std::vector<int32_t>{kHomeCommand * 10 + 3}));
}

TEST_F(TurnSyncHomeTest, EndTurnsComeEveryTwoHundredTicksAndCatchUpRunsEveryTick)
{
    // 230 steps of 0.05 s come to about 230 ticks, past the end turn at 200 and well short of the
    // next at 400, so rounding can't change the count.
    for (int32_t i = 0; i < 230; ++i)
        sync.update(0.05f);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(turn_test::decodeSent<EndClientTurnMessage>(sent[0])->getTick(), 200);

    const int32_t before = game().getTick();
    // 30 s at 0.05 s a tick is 600 ticks in one update. They span three intervals of 200, but only
    // one end turn goes out, for the last tick.
    sync.update(30.0f);
    EXPECT_EQ(game().getTick(), before + 600);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(turn_test::decodeSent<EndClientTurnMessage>(sent[1])->getTick(), before + 600);
}

TEST_F(TurnSyncHomeTest, StampsAndRefusalsOfAddedCommands)
{
    // At tick 0 a client command is stamped 1, a server command keeps 0.
    ASSERT_EQ(Zenthar::addCommand(turn_test::makeCommand(kHomeCommand).release()), 0);
    ASSERT_EQ(Zenthar::addCommand(turn_test::makeCommand(201).release()), 0);
    // A reference, so the count further down sees the same live queue after the refusals.
    LogicCommandManager& manager = game().getCommandManager();
    ASSERT_EQ(manager.getCommandCount(), 2);
    EXPECT_EQ(manager.getCommand(0)->getGivenTick(), 1);
    EXPECT_EQ(manager.getCommand(1)->getGivenTick(), 0);

    Zenthar::setState(Zenthar::RUN_STATE_INITIALISED);
    EXPECT_EQ(Zenthar::addCommand(turn_test::makeCommand(kHomeCommand).release()), Zenthar::COMMAND_NOT_RUNNING);
    EXPECT_EQ(log.count("addCommand: Game not running -> ignoring command!"), 1);
    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    // The state is running again by now, so being out of sync is the only reason left for this
    // refusal.
    game().setOutOfSync(true);
    EXPECT_EQ(Zenthar::addCommand(turn_test::makeCommand(kHomeCommand).release()),
              Zenthar::COMMAND_FULL_UPDATE_PENDING);
    // Still the two accepted commands: neither refused one was queued.
    EXPECT_EQ(manager.getCommandCount(), 2);

    // Without a connection nothing can be reserved, and nothing is pending.
    CommandSendRequest request;
    request.type = kHomeCommand;
    EXPECT_EQ(Zenthar::reserveCommand(&request), Zenthar::COMMAND_NOT_CONNECTED);
    // The failed reservation leaves nothing behind for a payload to be attached to.
    EXPECT_EQ(Zenthar::attachCommandPayload(&request), Zenthar::COMMAND_NONE_PENDING);
}

TEST_F(TurnSyncHomeTest, RefusedEndTurnKeepsItsCommandsAndIsTriedAgain)
{
    // Uses up the first update's free tick before the command is added.
    sync.update(0.05f);
    ASSERT_EQ(Zenthar::addCommand(turn_test::makeCommand(kHomeCommand).release()), 0);
    refuseSends = true;
    // A connection that stays refused is told once, not every update.
    for (int i = 0; i < 5; ++i)
        sync.update(0.0f);
    EXPECT_TRUE(sent.empty());
    // The command has already run, but it stays in storage until an end turn carrying it is
    // accepted.
    EXPECT_EQ(sync.getCommandStorage()->getCount(), 1);
    EXPECT_EQ(log.count("End turn not queued"), 1);
    refuseSends = false;
    sync.update(0.0f); // no new tick, no new command: the retry alone
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(turn_test::endTurnCommands(sent[0]).size(), 1);
    EXPECT_EQ(sync.getCommandStorage()->getCount(), 0);
    sync.update(0.0f);
    // Still one frame: with the storage empty and no new tick, the retry doesn't repeat itself.
    EXPECT_EQ(sent.size(), 1u);
    // A new refusal after a sent turn is told again.
    sync.update(0.05f);
    ASSERT_EQ(Zenthar::addCommand(turn_test::makeCommand(kHomeCommand).release()), 0);
    refuseSends = true;
    sync.update(0.0f);
    sync.update(0.0f);
    // Two refused updates add only one line to the earlier one, because the turn sent in between
    // re-armed the message.
    EXPECT_EQ(log.count("End turn not queued"), 2);
}

TEST_F(TurnSyncHomeTest, ServerCommandsChangeTheAvatarThroughTheGamesCallbacks)
{
    // The name change reaches the game as a record; the avatar stays as is.
    std::string name;
    // Starts at a value the rename doesn't use, so a callback that never ran fails the check
    // below.
    int32_t changes = -1;
    Zenthar::setAvatarDataCallback([&](int32_t kind, const void* record, const void*) {
        // The kind must be checked before the untyped record is cast. A failed ASSERT here leaves
        // only the lambda, not the test.
        ASSERT_EQ(kind, 1);
        const auto* named = static_cast<const Zenthar::AvatarNameRecord*>(record);
        name = named->name;
        changes = named->changeCount;
    });
    LogicChangeAvatarNameCommand rename;
    rename.setName(String("Rook"));
    rename.setNameChangeState(2);
    rename.setNameSetByUser(true);
    ByteStream payload(16);
    rename.encode(payload);
    // The stream already holds the encoded bytes, so the command can be torn down before they are
    // wrapped.
    rename.destruct();
    auto command = std::make_unique<LogicEncodedCommand>();
    // 201 is the type that makes the payload be read as a name change.
    command->setType(201);
    command->setPayload(payload.getByteArray(), payload.getLength());
    ASSERT_EQ(Zenthar::addCommand(command.release()), 0);
    sync.update(0.05f);
    EXPECT_EQ(name, "Rook");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(sync.getCommandStorage()->getCount(), 0); // sent with the end turn
    ASSERT_EQ(sent.size(), 1u);
}

} // namespace

namespace {

// A game logic of its own: counts its ticks.
class CountingHome : public LogicRealtimeListener {
public:
    void tick() override { ++ticks; }
    // This listener offers no modifier; the test needs only its tick count.
    LogicAvatarModifier* getAvatarModifier() override { return nullptr; }
    int32_t ticks = 0;
};

TEST_F(TurnSyncHomeTest, RealtimeCbAndTheDrivenListenerLiveWithTheTurnClock)
{
    CountingHome home;
    Zenthar::RealtimeCb* callback = Zenthar::getRealtimeCb();
    ASSERT_NE(callback, nullptr);
    EXPECT_EQ(Zenthar::getRealtimeListener(), callback);
    // The game links its home to the callback; the turns still drive the callback.
    callback->setRealtimeListener(&home);
    EXPECT_EQ(callback->getRealtimeListener(), &home);
    sync.update(0.05f);
    // The callback's tick reaches the fixture's logic tick callback, which advances the battle;
    // the linked home isn't ticked.
    EXPECT_EQ(battle.getTicks(), 1);
    EXPECT_EQ(home.ticks, 0);

    // Installed as the driven listener it ticks instead; none stops the turns.
    Zenthar::setRealtimeListener(&home);
    EXPECT_EQ(Zenthar::getRealtimeListener(), &home);
    sync.update(0.05f);
    EXPECT_EQ(home.ticks, 1);
    Zenthar::setRealtimeListener(nullptr);
    const int32_t tick = game().getTick();
    // Half a second would be worth ten ticks, but without a listener the tick count stands still.
    sync.update(0.5f);
    EXPECT_EQ(game().getTick(), tick);
    Zenthar::setRealtimeListener(callback);
    sync.update(0.05f);
    // Exactly one more than before: home took the tick in between, and the half second without a
    // listener isn't caught up.
    EXPECT_EQ(battle.getTicks(), 2);
    EXPECT_EQ(Zenthar::getRealtimeCb(), callback);

    // Without a turn clock there is neither, and nothing is set.
    sync.onSessionStop();
    EXPECT_EQ(Zenthar::getRealtimeCb(), nullptr);
    Zenthar::setRealtimeListener(&home);
    // The setter logs the error and drops the listener, so the getter below still gives null.
    EXPECT_EQ(log.count("ERROR: GameMode not inited"), 1);
    EXPECT_EQ(Zenthar::getRealtimeListener(), nullptr);
}

} // namespace

namespace {

TEST_F(TurnSyncHomeTest, CommandRequestsTravelWithTheNextEndTurnOrAreRefusedWhole)
{
    sync.update(0.05f);
    LogicStartMatchmakeCommand command;
    command.setMode(3);
    ASSERT_EQ(Zenthar::sendCommandRequest(command), 0);
    // The request waits in the same queue as added commands until a tick runs it.
    ASSERT_EQ(game().getCommandManager().getCommandCount(), 1);
    sync.update(0.0f);
    ASSERT_EQ(sent.size(), 1u);
    WireCommandList commands = turn_test::endTurnCommands(sent[0]);
    ASSERT_EQ(commands.size(), 1);
    // Refers into commands, which must outlive it.
    const LogicEncodedCommand& record = *commands.get(0);
    EXPECT_EQ(record.getType(), LogicStartMatchmakeCommand::TYPE);
    LogicStartMatchmakeCommand decoded;
    ByteStream payload(record.getPayload(), record.getPayloadLength());
    // Decoding the payload back shows that the mode survived the trip, not just the command type.
    ASSERT_TRUE(decoded.decodeChecked(payload));
    EXPECT_EQ(decoded.getMode(), 3);

    struct Refusal {
        int32_t runState;
        bool outOfSync;
        const char* prefix;
        int32_t code;
        const char* text;
    };
    // Each row leaves one reason to refuse: not running in the first, out of sync in the second. A
    // null prefix logs the bare text.
    const Refusal refusals[] = {
        {Zenthar::RUN_STATE_INITIALISED, false, nullptr, 2, "CommandSend: Realtime Rejected (2)"},
        {Zenthar::RUN_STATE_RUNNING, true, "reqSendFriendlyBattleToFriend ", 3,
         "reqSendFriendlyBattleToFriend CommandSend: Realtime Rejected (3)"},
    };
    for (const Refusal& refusal : refusals) {
        Zenthar::setState(refusal.runState);
        game().setOutOfSync(refusal.outOfSync);
        EXPECT_EQ(Zenthar::sendCommandRequest(command, refusal.prefix), refusal.code);
        // The log isn't cleared between rows; the code in the text keeps their lines apart, so
        // each counts once.
        EXPECT_EQ(log.count(refusal.text), 1) << refusal.text;
        // The accepted command left the queue when it ran, and a refused one never enters it.
        EXPECT_EQ(game().getCommandManager().getCommandCount(), 0);
    }
}

} // namespace
