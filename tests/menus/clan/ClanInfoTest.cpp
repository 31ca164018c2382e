// The clan information popup: what it shows for the viewer's clan and role,
// joining and requesting, the member rows, the chest bar, the profile panel
// under back, and where typed text goes.
#include "menus/MenuLogicFixture.h"

#include <string>
#include <vector>

#include "engine/ui/UIDefs.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/util/LogicLong.h"
#include "logic/commands/LogicCommand.h"
#include "foundation/text/String.h"
#include "logic/commands/home/LogicSendAllianceMailCommand.h"
#include "menus/clan/StateMenuClanInfo.h"
#include "online/services/Alliance.h"
#include "online/services/ClientServices.h"
#include "online/social/ClanData.h"
#include "online/social/ClanStream.h"
#include "protocol/session/Session.h"
#include "protocol/wire/clan/JoinAllianceMessage.h"
#include "protocol/wire/clan/RequestJoinAllianceMessage.h"
#include "protocol/wire/clan/LeaveAllianceMessage.h"
#include "screens/main/MainNodes.h"
#include "screens/social/SocialNodes.h"

namespace {

using kv::StateMenuClanInfo;

// Feeds clan records into the popup and checks the resulting node tree, together with the messages
// and commands its buttons send. Clan data goes in through the same take calls for header, members
// and chest, while replaced senders write outgoing traffic into lists on the fixture. A test sets
// the viewer's clan and role first, opens the popup, sends the data, then presses buttons and
// steps frames so that fades can finish. The clan data, the two senders and the session state are
// reached through free or static calls, so SetUp prepares them and TearDown puts them back for the
// next test.
constexpr int32_t kOwnClan = 77;

class ClanInfo : public menutest::MenuLogicTest<StateMenuClanInfo> {
protected:
    // The packs are opened once for the whole suite instead of once per test; TearDownTestSuite
    // closes them again.
    static void SetUpTestSuite() { uitest::openMenuPacksWithDefs(); }
    static void TearDownTestSuite() { uitest::closeMenuPacksWithDefs(); }
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        // The lambda captures this fixture, so TearDown must replace the sender before the fixture
        // is destroyed. The same holds for the command sender below.
        th::setMessageSender([this](std::unique_ptr<QuillonMessage> message) { messages.push_back(message->getMessageType()); });
        kv::clearClanData();
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        th::setCommandSender([this](LogicCommand& command, const char*) {
            commands.push_back(command.getCommandType());
            // Mail is kept as "first|second". A null text is written as "(none)", so a missing
            // second text can be told from an empty one, which leaves nothing after the bar.
            if (auto* mail = dynamic_cast<LogicSendAllianceMailCommand*>(&command)) {
                const String* text = mail->getMailText();
                const String* second = mail->getSecondText();
                mails.push_back(std::string(text != nullptr ? text->c_str() : "(none)") + "|" +
                                (second != nullptr ? second->c_str() : "(none)"));
            }
            return 0;
        });
    }
    void TearDown() override
    {
        th::setCommandSender(nullptr);
        th::setMessageSender(nullptr);
        Zenthar::setState(Zenthar::RUN_STATE_NONE);
        kv::clearClanData();
        MenuLogicTest::TearDown();
    }
    LogicClientAvatar& avatar() { return *clientHome()->getAvatar(); }
    void memberOf(int32_t clanLow, int32_t role)
    {
        // The high word is 0 throughout these tests, so the low word alone decides whether two
        // clan ids match. The new LogicLong is handed to the avatar and not deleted here.
        avatar().setAllianceId(new LogicLong(0, clanLow));
        avatar().setAllianceRole(role);
    }
    int64_t ownClanId() const { return kv::socialnodes::clanId(); }
    // A clan's data as the server sends them: header, members, chest.
    void receive(int32_t clanLow, bool open, int32_t announced, int32_t sent, bool chest = true)
    {
        th::Alliance::ClanHeaderRecord header;
        header.idHigh = 0;
        header.idLow = clanLow;
        header.name = "Keepers";
        header.badge = 7;
        // Type 1 is an open clan, where the join button sends the join at once; type 2 is a closed
        // one, where it leads to the request popup.
        header.clanType = open ? 1 : 2;
        // The header carries the announced count, while the description record and the loop below
        // use the sent count. Different values imitate a member list that arrives short.
        header.memberCount = announced;
        header.score = 12345;
        th::Alliance::DescriptionRecord details{"About", sent};
        // The viewer's clan is read at this moment, so a test must call memberOf or clear the
        // alliance id before it calls receive.
        kv::takeClanHeader(header, &details, ownClanId());
        for (int32_t i = 0; i < sent; ++i) {
            th::Alliance::MemberRecord member;
            member.idHigh = 0;
            member.idLow = 500 + i;
            // The name stays in a local until takeClanMember returns, because the record is given
            // just the c_str pointer.
            const std::string name = "Member " + std::to_string(i);
            member.name = name.c_str();
            member.values[0] = 1;
            // Members go out already in order: values[2] falls by 10 while values[3] counts up
            // from 1, giving 1000 and 1, then 990 and 2, then 980 and 3.
            member.values[2] = 1000 - i * 10;
            member.values[3] = i + 1;
            kv::takeClanMember(member);
        }
        // Passing false holds the chest back, which lets a test look at the popup between the last
        // member and the chest.
        if (chest) {
            th::Alliance::ChestRecord record;
            record.present = 1;
            record.state = 1;
            record.points = 0;
            kv::takeClanChest(record);
        }
    }
    std::string text(const char* name, const char* under = nullptr) const
    {
        // Several popups use the same child names, such as DATA and OK, so the search can be
        // limited to one subtree. Without a name in under it starts at the root of the whole
        // popup.
        f::UINode* parent = under != nullptr ? node(under) : state->root();
        return kv::mainnodes::textOf(parent != nullptr ? parent->findChild(name, true) : nullptr);
    }
    static int32_t frameOf(const f::UINode* node)
    {
        // A null node also fails the cast, so a missing child and a child that isn't a sprite both
        // give -1, which matches none of the frames expected below.
        const auto* sprite = dynamic_cast<const f::UINodeItemSprite*>(node);
        return sprite != nullptr ? sprite->frame : -1;
    }
    // Expected words are fetched by index from the loaded texts, so the checks don't depend on the
    // wording itself.
    static std::string textAt(int32_t index) { return kv::socialnodes::textByIndex(index); }
    float visibility(const char* name) const { return anims.getVisibility(node(name)); }

    std::vector<int32_t> commands;
    // Each clan mail sent: its text and its second text.
    std::vector<std::string> mails;
    std::vector<int32_t> messages;
};

// Walks roles 1 to 4 in the viewer's own clan. The join button turns into leave for each of them,
// but only roles 2 and 4 get the edit and mail buttons.
TEST_F(ClanInfo, TheOwnClanShowsLeaveAndOnlyLeadersSeeEditAndMail)
{
    const struct {
        int32_t role;
        bool officer;
    } roles[] = {{1, false}, {2, true}, {3, false}, {4, true}};
    for (const auto& c : roles) {
        memberOf(kOwnClan, c.role);
        open();
        receive(kOwnClan, true, 2, 2);
        ASSERT_TRUE(state->filled());
        EXPECT_EQ(text("TEXT", "BUTTON_JOIN"), textAt(554));
        EXPECT_EQ(frameOf(node("BUTTON_JOIN")->findChild("ICON", true)), 87);
        EXPECT_EQ(shown("BUTTON_EDIT"), c.officer) << "role " << c.role;
        EXPECT_EQ(shown("BUTTON_MSG"), c.officer) << "role " << c.role;
        EXPECT_EQ(text("NAME", "HEADER"), "Keepers");
        EXPECT_EQ(text("PLAYERS", "HEADER"), "2 / 50");
        EXPECT_EQ(text("TYPE", "HEADER"), textAt(548));
        // The popup is removed before the next role, so that each round opens it anew with the
        // role just set.
        f::StateMachine::pop();
    }
}

// Covers three viewers in turn: a member of clan 5 looking at clan 77, someone without a clan at
// an open clan, and the same person at a closed one.
TEST_F(ClanInfo, JoinFitsTheViewerAndTheClanType)
{
    // In another clan: no join at all.
    memberOf(5, 1);
    open();
    receive(kOwnClan, true, 1, 1);
    EXPECT_FALSE(shown("BUTTON_JOIN"));
    f::StateMachine::pop();

    // No clan: an open clan joins at once and the popup closes.
    avatar().setAllianceId(nullptr);
    open();
    receive(kOwnClan, true, 1, 1);
    EXPECT_EQ(text("TEXT", "BUTTON_JOIN"), textAt(555));
    EXPECT_EQ(frameOf(node("BUTTON_JOIN")->findChild("ICON", true)), 88);
    // Cleared after opening, so the exact comparison below counts just what the press sends.
    messages.clear();
    press("BUTTON_JOIN");
    EXPECT_EQ(messages, (std::vector<int32_t>{JoinAllianceMessage::MESSAGE_TYPE}));
    // The pop may still be running or already done at this point, so either one counts as closing.
    EXPECT_TRUE(f::StateMachine::isTransitioning() || f::StateMachine::topStateId() != StateMenuClanInfo::Id);
    // Lets the closing finish before the popup is opened again for the closed clan.
    frames(60);

    // A closed clan: the request popup, sent with its untouched text.
    open();
    receive(kOwnClan + 1, false, 1, 1);
    EXPECT_EQ(text("TYPE", "HEADER"), textAt(933));
    messages.clear();
    press("BUTTON_JOIN");
    frames(30);
    EXPECT_GT(visibility("POP_JOIN"), 0.9f);
    EXPECT_LT(visibility("BASE"), 0.1f);
    // The first press merely swaps the base panel for the request popup. Nothing may go out until
    // OK is pressed.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(text("DATA", "POP_JOIN"), textAt(915));
    press("OK");
    EXPECT_EQ(messages, (std::vector<int32_t>{RequestJoinAllianceMessage::MESSAGE_TYPE}));
}

// The same BUTTON_JOIN that joins elsewhere opens POP_LEAVE in the own clan, and the leave message
// goes out when that popup's OK is pressed.
TEST_F(ClanInfo, LeavingTheOwnClanGoesThroughItsConfirmation)
{
    memberOf(kOwnClan, 1);
    open();
    receive(kOwnClan, true, 1, 1);
    press("BUTTON_JOIN");
    frames(30);
    EXPECT_GT(visibility("POP_LEAVE"), 0.9f);
    messages.clear();
    // The OK is looked up inside POP_LEAVE and its listener called with Up, since the bare name
    // wouldn't say which popup's OK is meant.
    f::UINode* ok = node("POP_LEAVE")->findChild("OK", true);
    ok->getListener()->invoke(ok, f::UIFunctorBase::Up, nullptr);
    EXPECT_EQ(messages, (std::vector<int32_t>{LeaveAllianceMessage::MESSAGE_TYPE}));
}

// With 3 announced and 3 sent, the last member completes the clan. With 5 announced and 3 sent, or
// with none at all, the popup stays unfilled until the chest record arrives.
TEST_F(ClanInfo, AClanFillsOnItsChestWhenFewerMembersCameThanAnnounced)
{
    const struct {
        int32_t announced;
        int32_t sent;
    } cases[] = {{0, 0}, {5, 3}, {3, 3}};
    for (const auto& c : cases) {
        open();
        receive(kOwnClan, true, c.announced, c.sent, false);
        EXPECT_EQ(state->filled(), c.sent > 0 && c.announced == c.sent) << c.announced << " " << c.sent;
        // A default chest record with no values set is enough, as its arrival marks the end of the
        // data.
        th::Alliance::ChestRecord chest;
        kv::takeClanChest(chest);
        EXPECT_TRUE(state->filled());
        EXPECT_TRUE(shown("HEADER"));
        // The list has one row per member received, not per member announced: 5 announced and 3
        // sent give 3 rows.
        EXPECT_EQ(static_cast<f::UINodeItemList*>(node("MEMBERLIST"))->itemCount, c.sent);
        f::StateMachine::pop();
    }
}

TEST_F(ClanInfo, MemberRowsShowRankMovesRolesAndTheViewersOwnRow)
{
    // The move is the distance between the two ranks: from 5 to 3 is up by 2, from 1 to 4 is down
    // by 3. A previous rank of 0 means there is none to compare with, so it shows no move. The
    // expected TOP123 frame is 278 minus the rank for ranks 1 to 3, so rank 3 gives 275, and rank
    // 4 hides the node.
    const struct {
        int32_t rank;
        int32_t previous;
        bool up, down;
        std::string moved;
        int32_t arrow;
        float arrowY;
        int32_t top;  // -1: hidden
    } rows[] = {{3, 5, true, false, "2", 416, 13.0f, 275},
                {1, 0, false, false, "", 399, 0.0f, 277},
                {2, 2, false, false, "", 399, 0.0f, 276},
                {4, 1, false, true, "3", 408, -13.0f, -1}};
    open();
    // One template node is refilled for each case. The order of the cases therefore also checks
    // that a row without a move hides the arrow left by the row before it.
    f::UINode* row = state->memberTemplate();
    ASSERT_NE(row, nullptr);
    for (const auto& c : rows) {
        kv::ClanMemberData member;
        member.rank = c.rank;
        member.previousRank = c.previous;
        member.role = 2;
        member.name = "Ann";
        state->fillMemberRow(member, false);
        EXPECT_EQ(kv::mainnodes::shown(row->findChild("POS_DIFF_UP", true)), c.up);
        EXPECT_EQ(kv::mainnodes::shown(row->findChild("POS_DIFF_DOWN", true)), c.down);
        if (!c.moved.empty()) {
            EXPECT_EQ(kv::mainnodes::textOf(row->findChild(c.up ? "POS_DIFF_UP" : "POS_DIFF_DOWN", true)), c.moved);
        }
        const f::UINode* arrow = row->findChild("POS_PREV_ICON", true);
        EXPECT_EQ(frameOf(arrow), c.arrow);
        EXPECT_FLOAT_EQ(arrow->y, c.arrowY);
        EXPECT_EQ(kv::mainnodes::shown(row->findChild("TOP123", true)), c.top >= 0);
        if (c.top >= 0) {
            EXPECT_EQ(frameOf(row->findChild("TOP123", true)), c.top);
        }
        EXPECT_EQ(kv::mainnodes::textOf(row->findChild("POSITION", true)), std::to_string(c.rank) + ".");
        EXPECT_EQ(frameOf(row->findChild("MEMBER_ICON", true)), 356);
    }
    // The viewer's own row stands out wherever it is.
    const LogicLong* own = avatar().getAvatarId();
    ASSERT_NE(own, nullptr);
    th::Alliance::ClanHeaderRecord header;
    header.idHigh = 0;
    header.idLow = 9;
    header.memberCount = 3;
    kv::takeClanHeader(header, nullptr, 0);
    for (int32_t i = 0; i < 3; ++i) {
        th::Alliance::MemberRecord member;
        // The third member gets both words of the viewer's own id; the first two get 800 and 801.
        member.idHigh = i == 2 ? own->higherInt : 0;
        member.idLow = i == 2 ? own->lowerInt : 800 + i;
        member.values[2] = 100 - i;
        kv::takeClanMember(member);
    }
    const float colour[4] = {1, 1, 1, 1};
    const char* grids[] = {"AchievementBG:0", "AchievementBG:1", "AchievementBG:2"};
    // Each draw goes through the shared template, so the grid must be checked before the next row
    // is drawn. Rows 0 and 1 belong to others and use the first two grids, while row 2 is the
    // viewer's and uses the third.
    for (int32_t i = 0; i < 3; ++i) {
        state->drawItem(i, f::Vector3{0, 0, 0}, f::Size2{100, 60}, colour, false, 1.0f);
        EXPECT_TRUE(kv::socialnodes::hasGrid(row, grids[i])) << i;
    }
}

// Calls the static chestView directly, without opening the popup. Points are built from the end of
// the first level range, so the cases follow the loaded table.
TEST_F(ClanInfo, TheChestBarHoldsAtThreeQuartersAndAFlatRangeIsFull)
{
    int32_t first = 0;
    int32_t before = 0;
    LogicStaticData::getClanChestLevelRange(0, &before, &first);
    ASSERT_GT(first, 0);
    const struct {
        int32_t state;
        int32_t points;
        float progress;
        int32_t label;
    } cases[] = {{1, first * 8 / 10, 0.75f, 0}, {2, first / 2, 0.5f, 0}, {1, first, 1.0f, 1},
                 {0, first * 8 / 10, 0.0f, 0},   {3, first, 0.0f, 0}};
    for (const auto& c : cases) {
        const StateMenuClanInfo::ChestView view = StateMenuClanInfo::chestView(c.state, c.points);
        EXPECT_NEAR(view.progress, c.progress, 1e-4f) << c.state << " " << c.points;
        EXPECT_EQ(view.levelNumber, c.label) << c.state << " " << c.points;
    }
}

// The first back must use itself up on the profile panel: the popup stays on top and no transition
// starts. The second one closes the popup.
TEST_F(ClanInfo, BackClosesTheProfileFirstThenThePopup)
{
    open();
    receive(kOwnClan, true, 2, 2);
    state->onMemberSelected(nullptr, 1, nullptr);
    EXPECT_TRUE(state->profileOpen());
    state->onBack();
    EXPECT_FALSE(state->profileOpen());
    EXPECT_EQ(f::StateMachine::topStateId(), StateMenuClanInfo::Id);
    EXPECT_FALSE(f::StateMachine::isTransitioning());
    state->onBack();
    frames(60);
    EXPECT_NE(f::StateMachine::topStateId(), StateMenuClanInfo::Id);
}

// A kicked member leaves the list and the header's count at once, before
// the server's removal arrives; an id not in the list changes neither.
TEST_F(ClanInfo, AKickTakesTheMemberFromTheListAndTheHeaderCount)
{
    memberOf(kOwnClan, 2);
    open();
    receive(kOwnClan, true, 3, 3);
    ASSERT_EQ(text("PLAYERS", "HEADER"), "3 / 50");
    // Opens the profile of the member about to be kicked, so the check below can show that the
    // kick closes it too.
    state->onMemberSelected(nullptr, 1, nullptr);
    state->onMemberKicked(kv::shownClanData().members[1]->id);
    EXPECT_FALSE(state->profileOpen());
    EXPECT_EQ(kv::shownClanData().members.size(), 2u);
    EXPECT_EQ(text("PLAYERS", "HEADER"), "2 / 50");
    // The members sent have ids from 500 to 502, so this id matches none of them.
    state->onMemberKicked(12345);
    EXPECT_EQ(kv::shownClanData().members.size(), 2u);
    EXPECT_EQ(text("PLAYERS", "HEADER"), "2 / 50");
}

// Presses the mail button twice, first while the timer still runs and then after it has been set
// to zero.
TEST_F(ClanInfo, MailWaitsForItsTimerAndTypedTextGoesToTheOpenPopup)
{
    memberOf(kOwnClan, 2);
    open();
    receive(kOwnClan, true, 1, 1);
    clientHome()->restartMailTimer(600, 0);
    // A refused press shows a toast and opens neither the keyboard nor the mail popup.
    press("BUTTON_MSG");
    ASSERT_EQ(services.toasts.size(), 1u);
    EXPECT_EQ(services.toasts.front().text, textAt(984));
    EXPECT_FALSE(state->keyboardOpen());
    EXPECT_LT(visibility("POP_CLAN_MESSAG"), 0.1f);

    clientHome()->restartMailTimer(0, 0);
    press("BUTTON_MSG");
    frames(30);
    EXPECT_GT(visibility("POP_CLAN_MESSAG"), 0.9f);
    // Words typed for the mail land in the mail, never in the join request.
    state->onTextEdited("Battle at eight", 1);
    EXPECT_EQ(text("DATA", "POP_CLAN_MESSAG"), "Battle at eight");
    EXPECT_EQ(text("DATA", "POP_JOIN"), textAt(915));
    f::UINode* ok = node("POP_CLAN_MESSAG")->findChild("OK", true);
    ok->getListener()->invoke(ok, f::UIFunctorBase::Up, nullptr);
    // The list isn't cleared between the two presses, so a single entry also shows that the
    // refused press sent nothing.
    EXPECT_EQ(commands.size(), 1u);
    EXPECT_EQ(mails, std::vector<std::string>{"Battle at eight|"}) << "the mail's words and an empty second text";
}

}  // namespace

namespace {

// The opener asks for the data in the frame it asks for the push; a local
// answer lands before the fade-in ends and must still show.
TEST_F(ClanInfo, DataArrivingDuringTheFadeInStay)
{
    receive(kOwnClan, true, 1, 1);
    // Called by hand to stand for the moment the push is asked for, ahead of the real opening
    // below.
    state->willEnter(0);
    EXPECT_FALSE(state->filled()) << "an earlier clan is cleared when the push is asked for";
    // This clan has another id and two members instead of one, so the row count below tells the
    // new data from the old.
    receive(kOwnClan + 1, true, 2, 2);
    open();
    EXPECT_TRUE(state->filled());
    EXPECT_TRUE(shown("HEADER"));
    EXPECT_EQ(static_cast<f::UINodeItemList*>(node("MEMBERLIST"))->itemCount, 2);
    EXPECT_FALSE(shown("PLAYER_INFO")) << "the profile panel waits for a member";
}

}  // namespace
