/*
 * Runs the avatar commands of the server against a level that holds an avatar but no home, and
 * checks the result code, the avatar's new state and what its listener was told. Each test sets up
 * the avatar, fills a command and executes it in mode 3, which applies the change; mode 1 appears
 * in the table of result codes as a check without effect. The fixture loads the static data before
 * each test and unloads it afterwards. The recording listener writes every report as one line of
 * text, so a single comparison covers both the content and the order of the reports.
 */
#include "support/RecordingAvatarChangeListener.h"
#include "support/StaticDataFixture.h"
#include "support/logic/CommandTestSupport.h"

#include "logic/commands/LogicCommandFactory.h"
#include "logic/commands/server/LogicChangeAllianceRoleCommand.h"
#include "logic/commands/server/LogicChangeAvatarNameCommand.h"
#include "logic/commands/server/LogicChangeAvatarScoreCommand.h"
#include "logic/commands/server/LogicDiamondsAddedCommand.h"
#include "logic/commands/server/LogicDonateAllianceUnitCommand.h"
#include "logic/commands/server/LogicJoinAllianceCommand.h"
#include "logic/commands/server/LogicLeaveAllianceCommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class AvatarServerCommands : public ::testing::Test {
protected:
    // A failed load ends SetUp at once; gtest then skips the test body but still runs TearDown, so
    // the unload has to cope with that case too.
    void SetUp() override
    {
        ASSERT_TRUE(statictest::loadSample());
        listener = new RecordingAvatarChangeListener();
        level.avatar.setChangeListener(listener);
    }
    void TearDown() override { LogicStaticData::unload(); }

    // Encodes the whole avatar, so one comparison of two results covers every field that the
    // encoding writes. A change in a field that is not encoded would go unnoticed.
    std::vector<uint8_t> avatarBytes()
    {
        ByteStream stream(64);
        level.avatar.encode(stream);
        return commandtest::bytesOf(stream);
    }

    commandtest::AvatarLevel level;
    RecordingAvatarChangeListener* listener = nullptr; // owned by the avatar
};

} // namespace

TEST_F(AvatarServerCommands, ResultCodesInOrderLeaveTheAvatarUntouched)
{
    // One row describes the level, the command and the code it must return. make is a function and
    // not a finished command, so that a command is built only when its row runs and can be freed
    // right after it.
    struct Case {
        const char* name;
        std::function<LogicCommand*()> make;
        int32_t logicType;
        bool avatar, modifier;
        int32_t mode, expected;
    };
    // Builds a name command with the given text. The rows capture this lambda by reference, which
    // works because both live until the end of the test.
    auto named = [](const char* text) {
        auto* command = new LogicChangeAvatarNameCommand();
        command->setName(String(text));
        return command;
    };
    // The rows fix the order of the refusals as well as their codes. With an empty name and no
    // modifier, 201 answers 1, while a good name with no modifier answers 2, so the name is looked
    // at first. Code 0 does not prove a change: a donation without an avatar and a negative score
    // both return it.
    const Case cases[] = {
        {"201 empty name before the modifier", [&] { return named(""); }, 1, true, false, 3, 1},
        {"201 no modifier", [&] { return named("x"); }, 1, true, false, 3, 2},
        {"201 check only", [&] { return named("x"); }, 1, true, true, 1, 0},
        {"202 no modifier", [] { return new LogicDiamondsAddedCommand(); }, 1, true, false, 3, 1},
        {"202 check only", [] {
             // The command is filled with a real gift of 50, so that it would alter the avatar if
             // mode 1 applied it.
             auto* c = new LogicDiamondsAddedCommand();
             c->setFree(true);
             c->setAmount(50);
             return c;
         }, 1, true, true, 1, 0},
        {"203 no avatar", [] { return new LogicDonateAllianceUnitCommand(); }, 1, false, true, 3, 0},
        {"204 negative score", [] { return new LogicChangeAvatarScoreCommand(); }, 1, true, true, 3, 0},
        {"205 not a home", [] { return new LogicLeaveAllianceCommand(); }, 2, true, true, 3, 1},
        {"205 no modifier", [] { return new LogicLeaveAllianceCommand(); }, 1, true, false, 3, 2},
        {"206 no modifier", [] { return new LogicJoinAllianceCommand(); }, 1, true, false, 3, 1},
        {"207 no avatar", [] { return new LogicChangeAllianceRoleCommand(); }, 1, false, true, 3, 1},
        {"208 no home", [] { return LogicCommandFactory::createCommand(208); }, 1, true, true, 3, 1},
    };
    // A score that differs from zero makes a wrong write by the score command visible in the
    // bytes.
    level.avatar.setScore(77);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The level is shared by the rows, so all three switches are set again each time;
        // otherwise a row would inherit the state of the one before.
        level.setLogicType(c.logicType);
        level.hasAvatar = c.avatar;
        level.hasModifier = c.modifier;
        // Taken after the switches are set, so a difference can only come from the command.
        const std::vector<uint8_t> before = avatarBytes();
        std::unique_ptr<LogicCommand> command(c.make());
        EXPECT_EQ(command->execute(&level, c.mode), c.expected);
        EXPECT_EQ(avatarBytes(), before);
        command->execute(nullptr, c.mode); // a missing level never crashes
    }
}

TEST_F(AvatarServerCommands, NameChangeSetsNameFlagAndState)
{
    // Changes three values through one command; the flag and the state are checked apart from the
    // name, since a command that copied only the text would still pass the first check.
    LogicChangeAvatarNameCommand command;
    command.setName(String("Quill"));
    command.setNameSetByUser(true);
    command.setNameChangeState(3);
    EXPECT_EQ(command.execute(&level, 3), 0);
    EXPECT_STREQ(level.avatar.getName().c_str(), "Quill");
    EXPECT_TRUE(level.avatar.isNameSetByUser());
    EXPECT_EQ(level.avatar.getNameChangeState(), 3);
}

// The balance runs 100, 50, 50, 70, 570: a free amount of -50, then 0, then 20, then a purchase of
// 500. Only the last step raises the purchased total.
TEST_F(AvatarServerCommands, DiamondsGoThroughTheFreeOrThePurchasePath)
{
    level.avatar.setDiamonds(100);
    level.avatar.setFreeDiamonds(100);
    LogicDiamondsAddedCommand command;
    command.setFree(true);
    command.setAmount(-50);
    EXPECT_EQ(command.execute(&level, 3), 0);
    EXPECT_EQ(level.avatar.getDiamonds(), 50);
    // A free amount of 0 succeeds but reports nothing, which is why four executions leave three
    // lines in the listener.
    command.setAmount(0);
    EXPECT_EQ(command.execute(&level, 3), 0);
    command.setAmount(20);
    EXPECT_EQ(command.execute(&level, 3), 0);
    command.setFree(false);
    command.setAmount(500);
    EXPECT_EQ(command.execute(&level, 3), 0);
    EXPECT_EQ(level.avatar.getDiamonds(), 570);
    EXPECT_EQ(level.avatar.getDiamondsPurchased(), 500);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"diamondsRemoved -50 36", "diamondsAdded 20 36",
                                                         "diamondsPurchased 5 13 500 0 -1"}));
}

// Founding takes 1000 gold or whatever is there if it is less: 1500 leaves 500, and 700 leaves 0
// and not -300. Joining an existing clan costs nothing and gives role 1 instead of 2.
TEST_F(AvatarServerCommands, FoundingAClanSpendsUpToItsCostAndMakesTheLeader)
{
    struct Case {
        bool created;
        int32_t gold, goldAfter, role;
    };
    for (const Case& c : {Case{true, 700, 0, 2}, Case{true, 1500, 500, 2}, Case{false, 700, 700, 1}}) {
        // The avatar keeps its gold and its clan between the rows, so the gold is set anew here,
        // while the clan data is overwritten by each join.
        level.avatar.setCommodityCount(0, LogicAvatar::GOLD, c.gold);
        LogicJoinAllianceCommand command;
        command.setAllianceId(new LogicLong(1, 2));
        command.setAllianceName(new String("Clan"));
        command.setAllianceBadge(9);
        command.setCreated(c.created);
        EXPECT_EQ(command.execute(&level, 3), 0);
        EXPECT_EQ(level.avatar.getGold(), c.goldAfter);
        EXPECT_EQ(level.avatar.getAllianceRole(), c.role);
        EXPECT_EQ(level.avatar.getAllianceBadge(), 9);
        EXPECT_STREQ(level.avatar.getAllianceName().c_str(), "Clan");
        // Stops the test before the next line reads through a null pointer.
        ASSERT_NE(level.avatar.getAllianceId(), nullptr);
        EXPECT_EQ(level.avatar.getAllianceId()->lowerInt, 2);
    }
}

// The foreign clan (low part 3) comes first in both loops and the own clan (2) second. For
// leaving, this order is needed: once the avatar has left, the foreign id would have no clan to be
// compared with.
TEST_F(AvatarServerCommands, RoleChangeAndLeavingActOnlyOnTheAvatarsOwnClan)
{
    level.avatar.setAllianceId(new LogicLong(1, 2));
    level.avatar.setAllianceRole(1);
    for (int32_t low : {3, 2}) {
        LogicChangeAllianceRoleCommand role;
        role.setAllianceId(new LogicLong(1, low));
        role.setRole(4);
        // A clan that does not match is no error: the command returns 0 and the role stays at 1.
        EXPECT_EQ(role.execute(&level, 3), 0);
        EXPECT_EQ(level.avatar.getAllianceRole(), low == 2 ? 4 : 1);
    }
    for (int32_t low : {3, 2}) {
        LogicLeaveAllianceCommand leave;
        leave.setAllianceId(new LogicLong(1, low));
        EXPECT_EQ(leave.execute(&level, 3), 0);
        EXPECT_EQ(level.avatar.isInAlliance(), low == 3);
    }
}

TEST_F(AvatarServerCommands, ScoreIsSetOnlyWhenNotNegative)
{
    LogicChangeAvatarScoreCommand command;
    command.setScore(4100);
    EXPECT_EQ(command.execute(&level, 3), 0);
    EXPECT_EQ(level.avatar.getScore(), 4100);
    // The score of 4100 set before must survive; a negative value is skipped, yet the command
    // still reports success.
    command.setScore(-1);
    EXPECT_EQ(command.execute(&level, 3), 0);
    EXPECT_EQ(level.avatar.getScore(), 4100);
}

// The report carries the card id 12 and then the high and low parts of the request id, 0 and 99,
// so the request can be identified from the report. The command itself returns 0 even though the
// donation failed.
TEST_F(AvatarServerCommands, DonationWithoutAHomeIsReportedAsFailed)
{
    LogicDonateAllianceUnitCommand command;
    command.setSpellDataId(12);
    command.setRequestId(new LogicLong(0, 99));
    EXPECT_EQ(command.execute(&level, 3), 0);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"spellDonationFailed 12 0 99"}));
}
