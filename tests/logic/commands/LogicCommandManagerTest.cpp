/*
 * Checks how the command manager queues, orders and runs encoded records. addCommand takes a
 * record with a sort tick, and executeCommands hands those that are due to the listener, judging
 * by the session's tick and the type of its level. Home records wait for their execute tick, while
 * battle records become due 30 ticks after the tick they were given. The recording listener writes
 * down each call as text and can be told to return an error, so the tests compare whole call
 * sequences. The last test uses the manager's default listener to decode and execute real
 * payloads.
 */
#include "support/logic/CommandTestSupport.h"

#include "logic/commands/LogicCommand.h"
#include "logic/commands/LogicCommandManager.h"
#include "logic/commands/server/LogicChangeAvatarScoreCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using commandtest::makeRecord;

namespace {

// The session starts with the home level, and a test switches to battle or to no level by changing
// session.level. The manager sees the change because it holds a pointer to the session.
class LogicCommandManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.level = &home;
        listener = new commandtest::RecordingCommandListener();
        manager.setListener(listener);
    }

    commandtest::AvatarLevel home{LogicRealtimeListener::LOGIC_TYPE_HOME};
    commandtest::AvatarLevel battle{LogicRealtimeListener::LOGIC_TYPE_BATTLE};
    // Declared before the manager, which is built with its address, and so destroyed after it.
    commandtest::TestCommandLevel session;
    LogicCommandManager manager{&session};
    commandtest::RecordingCommandListener* listener = nullptr; // owned by the manager
};

} // namespace

TEST_F(LogicCommandManagerTest, HomeRecordRunsAtItsTickWithTheUpdateFlagRaised)
{
    // A value other than 0 or 1 shows that the manager restores the old flag rather than just
    // clearing it.
    session.updateFlag = 7;
    manager.addCommand(makeRecord(500, 90, 100), 0);
    manager.addCommand(makeRecord(201, 90, -1), 0); // unscheduled: checked now, due at once
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"received 201 mode 1 given 90"}));
    listener->calls.clear();

    // One tick early: the unscheduled 201 runs and the 500 scheduled for tick 100 stays.
    session.tick = 99;
    manager.executeCommands();
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"received 201 mode 3 given 90", "executed 201 at 99"}));
    EXPECT_EQ(manager.getCommandCount(), 1);
    session.tick = 100;
    manager.executeCommands();
    EXPECT_EQ(listener->calls.back(), "executed 500 at 100");
    EXPECT_EQ(manager.getCommandCount(), 0);
    EXPECT_EQ(session.updateFlag, 7);
    // Each of the two runs raises the flag to 1 and puts back 7. The earlier mode 1 check did not
    // touch it.
    EXPECT_EQ(session.flagHistory, (std::vector<int32_t>{1, 7, 1, 7}));
}

// A failing record must not hold up the queue: 502 is reported with its code 13 and removed, and
// 503 runs in the same pass.
TEST_F(LogicCommandManagerTest, FailedHomeRecordIsHandedToTheListenerAndDropped)
{
    listener->results = {{502, 13}};
    manager.addCommand(makeRecord(502, 1, 1), 0);
    manager.addCommand(makeRecord(503, 1, 1), 0);
    session.tick = 5;
    manager.executeCommands();
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"received 502 mode 3 given 1", "failed 502 code 13 sort -1",
                                                         "received 503 mode 3 given 1", "executed 503 at 5"}));
    EXPECT_EQ(manager.getCommandCount(), 0);
}

TEST_F(LogicCommandManagerTest, RecordRefusedInTheLevelsStateDoesNotStallTheWalk)
{
    // No level: home commands are refused, others run.
    session.level = nullptr;
    manager.addCommand(makeRecord(510, 1, 1), 0);
    manager.addCommand(makeRecord(201, 1, 1), 0);
    session.tick = 2;
    manager.executeCommands();
    // 510 fails with -1 without a preceding "received", so the listener is not asked to run a
    // command that the current state forbids.
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"failed 510 code -1 sort -1", "received 201 mode 3 given 1",
                                                         "executed 201 at 2"}));
    EXPECT_EQ(manager.getCommandCount(), 0);
}

// In a battle both the home and the server types are refused. With no level the limit lies between
// 599, still refused, and 600.
TEST_F(LogicCommandManagerTest, CheckCommandStateByLevel)
{
    EXPECT_TRUE(manager.checkCommandState(500));
    EXPECT_TRUE(manager.checkCommandState(201));
    session.level = &battle;
    EXPECT_FALSE(manager.checkCommandState(500));
    EXPECT_FALSE(manager.checkCommandState(201));
    session.level = nullptr;
    EXPECT_FALSE(manager.checkCommandState(599));
    EXPECT_TRUE(manager.checkCommandState(600));
}

// At tick 100 the newest given tick that may run is 100 - 30 = 70, so 71 has to wait until 101.
// The records are sorted 80, 81, 82, which means the walk goes past the waiting one to reach the
// late one behind it.
TEST_F(LogicCommandManagerTest, BattleRecordsRunThirtyTicksAfterTheyWereGiven)
{
    session.level = &battle;
    manager.addCommand(makeRecord(1, 70, -1), 80);
    manager.addCommand(makeRecord(2, 71, -1), 81);
    manager.addCommand(makeRecord(1, 10, -1), 82);
    // Discards whatever adding the records logged, leaving the calls made by executeCommands.
    listener->calls.clear();

    session.tick = 100;
    manager.executeCommands();
    // The late one runs as if given at 70; the one given at 71 waits.
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"received 1 mode 2 given 70", "received 1 mode 2 given 70"}));
    EXPECT_EQ(manager.getCommandCount(), 1);
    session.tick = 101;
    manager.executeCommands();
    EXPECT_EQ(listener->calls.back(), "received 2 mode 2 given 71");
    EXPECT_EQ(manager.getCommandCount(), 0);
    // Battle records reach the listener in mode 2 and are not reported as executed.
    EXPECT_TRUE(listener->executed.size() == 0);
}

// Given at 0 and run at 30, the record is due exactly. The sort tick of -2 tells a battle failure
// from a home failure, which leaves with -1.
TEST_F(LogicCommandManagerTest, FailedBattleRecordLeavesWithSortTickMinusTwo)
{
    session.level = &battle;
    listener->results = {{1, 4}};
    manager.addCommand(makeRecord(1, 0, -1), 5);
    session.tick = 30;
    manager.executeCommands();
    EXPECT_EQ(listener->calls.back(), "failed 1 code 4 sort -2");
    EXPECT_EQ(manager.getCommandCount(), 0);
}

// The second argument of addCommand is the sort tick. With 5, 3 and 3 the two equal ones move to
// the front in the order they were added, giving 200, 300, 100.
TEST_F(LogicCommandManagerTest, UnscheduledRecordsSortStablyBySortTick)
{
    session.level = &battle;
    manager.addCommand(makeRecord(1, 100, -1), 5);
    manager.addCommand(makeRecord(1, 200, -1), 3);
    manager.addCommand(makeRecord(1, 300, -1), 3);
    ASSERT_EQ(manager.getCommandCount(), 3);
    EXPECT_EQ(manager.getCommand(0)->getGivenTick(), 200);
    EXPECT_EQ(manager.getCommand(1)->getGivenTick(), 300);
    EXPECT_EQ(manager.getCommand(2)->getGivenTick(), 100);
    EXPECT_EQ(manager.getCommand(2)->getSortTick(), 5);
}

// Without a session the due record is neither run nor reported as failed; it stays in the queue.
TEST(LogicCommandManager, WithoutALevelNothingRuns)
{
    LogicCommandManager manager(nullptr);
    auto* listener = new commandtest::RecordingCommandListener();
    manager.setListener(listener);
    manager.addCommand(makeRecord(201, 1, 1), 0);
    manager.executeCommands();
    EXPECT_TRUE(listener->calls.empty());
    EXPECT_EQ(manager.getCommandCount(), 1);
}

// No listener is set here, so the manager's default one does the decoding and execution.
TEST(LogicCommandManager, DefaultListenerDecodesAndExecutesWithTheRecordsExecutor)
{
    commandtest::AvatarLevel home;
    commandtest::TestCommandLevel session;
    session.level = &home;
    LogicCommandManager manager(&session);

    LogicChangeAvatarScoreCommand command;
    command.setScore(1234);
    ByteStream payload(16);
    command.encode(payload);
    LogicEncodedCommand* record = makeRecord(204, 1, 1);
    record->setPayload(payload.getByteArray(), payload.getLength());
    manager.addCommand(record, 0);
    // Unknown types and payloads that do not decode fail and are dropped.
    manager.addCommand(makeRecord(299, 1, 1), 0);
    LogicEncodedCommand* cut = makeRecord(204, 1, 1);
    // Two bytes of the same valid payload make it too short to decode, while the type itself is
    // known.
    cut->setPayload(payload.getByteArray(), 2);
    manager.addCommand(cut, 0);
    session.tick = 1;
    manager.executeCommands();
    // The score comes from the first record. The other two fail without disturbing it, and the
    // queue still ends up empty.
    EXPECT_EQ(home.avatar.getScore(), 1234);
    EXPECT_EQ(manager.getCommandCount(), 0);

    // The default listener answers a null record with the error 1.
    EXPECT_EQ(manager.getListener()->commandReceived(nullptr, &home, 3), 1);
}
