/*
 * Calls the client's request functions for clans, rankings, matchmaking, account binding, name
 * changes and device links, and checks what each call would put on the wire. No server answers
 * here: the fixture collects outgoing messages in sent, command types in commandTypes and log text
 * in log, and the tests read those back. Entries pile up in call order, so an index given to
 * sentAs stands for the position of the call, and loops clear the records before each case. The
 * run state set on Zenthar decides whether a guarded request goes out or is dropped with a log
 * line. The leaderboard countdown is tested apart from this, without the fixture, by stepping its
 * ticks.
 */
#include <functional>
#include <optional>

#include "online/services/Alliance.h"
#include "online/services/Avatar.h"
#include "online/services/Binding.h"
#include "online/services/LeaderBoard.h"
#include "online/services/MatchMake.h"
#include "protocol/wire/account/BindFacebookAccountMessage.h"
#include "protocol/wire/account/BindGamecenterAccountMessage.h"
#include "protocol/wire/account/LogicDeviceLinkConfirmYesMessage.h"
#include "protocol/wire/clan/AskForAllianceDataMessage.h"
#include "protocol/wire/clan/JoinAllianceMessage.h"
#include "protocol/wire/clan/RequestJoinAllianceMessage.h"
#include "protocol/wire/clan/SearchAlliancesMessage.h"
#include "protocol/wire/clanstream/ChatToAllianceStreamMessage.h"
#include "protocol/wire/matchmaking/CancelMatchmakeMessage.h"
#include "protocol/wire/ranking/AskForAllianceRankingListMessage.h"
#include "protocol/wire/ranking/AskForAvatarArenaRankingListMessage.h"
#include "protocol/wire/ranking/AskForAvatarLocalRankingListMessage.h"
#include "protocol/wire/ranking/AskForAvatarRankingListMessage.h"
#include "protocol/wire/ranking/AskForCountryRankingListMessage.h"
#include "protocol/wire/social/AskForLastAvatarTournamentResultsMessage.h"
#include "protocol/wire/social/AskForPlayingFacebookFriendsMessage.h"
#include "protocol/wire/social/AskForPlayingGamecenterFriendsMessage.h"
#include "protocol/wire/social/ChangeAvatarNameMessage.h"
#include "ServicesTestSupport.h"

namespace {

using services_test::DirectCall;

class ServiceRequestGuardTest : public services_test::ServicesFixture {};

// One row of the guard test: a request wrapped in a closure, so that the same call can be made
// twice, once in each run state.
struct GuardedRequestCase {
    const char* name;
    std::function<void()> request;
    int32_t messageType; // 0: a command
};

// Makes every request in the table first in the initialised state, where it must leave nothing but
// a log line, and then in the running state, where exactly one message or command must appear. The
// dropped call is not queued: if it were, the second half would find two entries instead of one.
TEST_F(ServiceRequestGuardTest, RequestsAreDroppedUntilTheHomeRunsThenSent)
{
    const GuardedRequestCase cases[] = {
        {"search", [] { th::Alliance::searchAlliances(th::Alliance::SearchRecord()); }, SearchAlliancesMessage::MESSAGE_TYPE},
        {"clan data", [] { th::Alliance::askForAllianceData(0, 7); }, AskForAllianceDataMessage::MESSAGE_TYPE},
        {"chat", [] { th::Alliance::chat("hello"); }, ChatToAllianceStreamMessage::MESSAGE_TYPE},
        {"ranking", [] { th::LeaderBoard::request(0, 0, 0, ""); }, AskForAvatarRankingListMessage::MESSAGE_TYPE},
        {"matchmaking", [] { th::MatchMake::startMatchmaking(3); }, 0},
        {"bind facebook", [] { th::Binding::bindFacebook(false, "fb", "token"); },
         BindFacebookAccountMessage::MESSAGE_TYPE},
        {"facebook friends", [] { th::Binding::askForPlayingFacebookFriends(0, nullptr); },
         AskForPlayingFacebookFriendsMessage::MESSAGE_TYPE},
        {"name change", [] { th::Avatar::changeName("Ilse"); }, ChangeAvatarNameMessage::MESSAGE_TYPE},
    };
    for (const GuardedRequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The three records are shared by all rows, so they are emptied here; otherwise the size
        // checks below would count what earlier rows sent, and an old log line could satisfy the
        // text check.
        sent.clear();
        commandTypes.clear();
        log.lines.clear();
        Zenthar::setState(Zenthar::RUN_STATE_INITIALISED);
        c.request();
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(commandTypes.empty());
        // The services do not spell this log line alike, so either capitalisation is accepted.
        EXPECT_TRUE(log.contains("not running") || log.contains("Not running"));

        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        c.request();
        // Matchmaking leaves as a command through the home and not as a message, so its row is
        // looked up in commandTypes; the other rows are looked up in sent.
        if (c.messageType == 0) {
            ASSERT_EQ(commandTypes.size(), 1u);
            EXPECT_EQ(commandTypes[0], 525);
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0]->getMessageType(), c.messageType);
        }
    }
}

// Sends three binding requests in a row and reads them back by position: 0 for the Game Center
// friends, 1 for the Facebook friends, 2 for the Game Center binding.
TEST_F(ServiceRequestGuardTest, FriendIdsGoOutInOrderAndNoIdsAsAnEmptyList)
{
    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    const char* const ids[] = {"g1", "g2"};
    th::Binding::askForPlayingGamecenterFriends(2, ids);
    th::Binding::askForPlayingFacebookFriends(0, nullptr);
    const uint8_t stamp[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The same array serves twice with different lengths: as the signature it is cut to its first
    // 2 bytes, {1, 2}, and as the timestamp all 8 are taken. The salt is a null pointer with
    // length 0, which has to arrive as empty bytes.
    th::Binding::bindGameCenter(true, "player", "bundle", nullptr, 0, stamp, 2, stamp, 8, "https://key");
    ASSERT_EQ(sent.size(), 3u);
    const auto& gamecenter = static_cast<const AskForPlayingGamecenterFriendsMessage&>(*sent[0]);
    ASSERT_EQ(gamecenter.getFriendIds().size(), 2);
    EXPECT_STREQ(gamecenter.getFriendIds().get(1)->c_str(), "g2");
    const auto& facebook = static_cast<const AskForPlayingFacebookFriendsMessage&>(*sent[1]);
    // A count of 0 with a null pointer must still produce a list that is present and has no
    // entries, which differs on the wire object from a null list.
    EXPECT_FALSE(facebook.getFriendIds().isNull());
    EXPECT_EQ(facebook.getFriendIds().size(), 0);
    const auto& bind = static_cast<const BindGamecenterAccountMessage&>(*sent[2]);
    EXPECT_EQ(bind.getSalt(), WireBytes(std::vector<uint8_t>()));
    EXPECT_EQ(bind.getSignature(), WireBytes(std::vector<uint8_t>({1, 2})));
    EXPECT_EQ(bind.getTimestamp()->size(), 8u);
}

// No run state is set here, so the test relies on the fixture starting in one that lets requests
// through.
TEST_F(ServiceRequestGuardTest, NameChangeCarriesTheNameAndTheUserFlag)
{
    th::Avatar::changeName("Ilse");
    auto* change = sentAs<ChangeAvatarNameMessage>(0);
    ASSERT_NE(change, nullptr);
    ASSERT_NE(change->getName(), nullptr);
    EXPECT_STREQ(change->getName()->c_str(), "Ilse");
    EXPECT_TRUE(change->getFlag());
}

// A cancel made outside the running state still has to be answered, so the direct callback is
// called with {7, 0, 0} although nothing was sent.
TEST_F(ServiceRequestGuardTest, CancelWhileNotRunningAnswersCodeSevenAndSendsNothing)
{
    std::vector<DirectCall> calls;
    Zenthar::setMatchmakingDirectCallback([&](int32_t code, int32_t a, int32_t b) { calls.push_back({code, a, b}); });
    Zenthar::setState(Zenthar::RUN_STATE_INITIALISED);
    th::MatchMake::cancelMatchmaking();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(calls, (std::vector<DirectCall>{{7, 0, 0}}));

    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    th::MatchMake::cancelMatchmaking();
    EXPECT_NE(sentAs<CancelMatchmakeMessage>(0), nullptr);
    // The count is still 1 from the first cancel: once the request really goes out, no local
    // answer is given.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ServiceRequestGuardTest, RefusedCommandIsReportedAndNotRetried)
{
    // The fixture hands this value back as the result of the next command. Any retry would show up
    // as a second entry in commandTypes, and the log line must quote the same 3.
    commandResult = 3; // a full update is pending
    th::MatchMake::startMatchmaking(1);
    EXPECT_EQ(commandTypes.size(), 1u);
    EXPECT_TRUE(log.contains("CommandSend: Realtime Rejected (3)"));
    EXPECT_TRUE(sent.empty());
}

class LeaderBoardRequestTest : public services_test::ServicesFixture {};

// Walks kinds 0 to 12 and checks the message type and list kind that each one maps to. The list
// kind starts again at 1 within each message type: kinds 3, 4 and 5 become 1, 2 and 3 of the local
// list, and kinds 10 and 11 become 1 and 2 of the country list.
TEST_F(LeaderBoardRequestTest, EveryKindSendsItsListRequest)
{
    struct KindCase {
        int32_t kind;
        int32_t messageType;
        int32_t listKind; // -1: not a list-kind message
    };
    const KindCase cases[] = {
        {0, AskForAvatarRankingListMessage::MESSAGE_TYPE, 1},
        {1, AskForAvatarRankingListMessage::MESSAGE_TYPE, 2},
        {2, AskForAvatarRankingListMessage::MESSAGE_TYPE, 3},
        {3, AskForAvatarLocalRankingListMessage::MESSAGE_TYPE, 1},
        {4, AskForAvatarLocalRankingListMessage::MESSAGE_TYPE, 2},
        {5, AskForAvatarLocalRankingListMessage::MESSAGE_TYPE, 3},
        {6, AskForAvatarArenaRankingListMessage::MESSAGE_TYPE, 1},
        {7, AskForAvatarArenaRankingListMessage::MESSAGE_TYPE, 2},
        {8, AskForAllianceRankingListMessage::MESSAGE_TYPE, -1},
        {9, AskForAllianceRankingListMessage::MESSAGE_TYPE, -1},
        {10, AskForCountryRankingListMessage::MESSAGE_TYPE, 1},
        {11, AskForCountryRankingListMessage::MESSAGE_TYPE, 2},
        {12, AskForLastAvatarTournamentResultsMessage::MESSAGE_TYPE, -1},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        sent.clear();
        // The 54 is passed for every kind, but it is checked just for the arena list, which
        // carries it as its arena value.
        th::LeaderBoard::request(c.kind, 0, 54, "");
        ASSERT_EQ(sent.size(), 1u);
        QuillonMessage& message = *sent[0];
        ASSERT_EQ(message.getMessageType(), c.messageType);
        // These blocks rely on sentAs giving null when the message is of another type, so a row
        // runs the block that fits it. The type check above makes sure that a wrong message cannot
        // slip past all of them.
        if (auto* global = sentAs<AskForAvatarRankingListMessage>(0)) {
            EXPECT_EQ(global->getListKind(), c.listKind);
        }
        if (auto* local = sentAs<AskForAvatarLocalRankingListMessage>(0)) {
            EXPECT_EQ(local->getListKind(), c.listKind);
            EXPECT_EQ(local->getFilterText(), nullptr);
        }
        if (auto* arena = sentAs<AskForAvatarArenaRankingListMessage>(0)) {
            EXPECT_EQ(arena->getListKind(), c.listKind);
            EXPECT_EQ(arena->getArenaValue(), 54);
        }
        if (auto* country = sentAs<AskForCountryRankingListMessage>(0)) {
            EXPECT_EQ(country->getListKind(), c.listKind);
        }
        if (auto* clans = sentAs<AskForAllianceRankingListMessage>(0)) {
            // Kinds 8 and 9 share one message and differ in the local flag: 8 sends it unset, 9
            // sends it set.
            EXPECT_EQ(clans->getLocal(), c.kind == 9);
            EXPECT_FALSE(clans->getAllianceId().has_value()); // clan id 0 sends none
        }
    }
    sent.clear();
    // 13 and -1 lie just outside the valid range of 0 to 12 on either side, and neither may send
    // anything.
    th::LeaderBoard::request(13, 0, 0, "");
    th::LeaderBoard::request(-1, 0, 0, "");
    EXPECT_TRUE(sent.empty());
}

TEST_F(LeaderBoardRequestTest, LocalClanListCarriesTheClanIdAndLocalListTheFilter)
{
    // The 64-bit clan id is split into two words for the message: the upper half gives 5 and the
    // lower half 77. The null filter is harmless for this kind, which does not use it.
    th::LeaderBoard::request(9, (int64_t{5} << 32) | 77, 0, nullptr);
    th::LeaderBoard::request(3, 0, 0, "FI");
    auto* clans = sentAs<AskForAllianceRankingListMessage>(0);
    ASSERT_NE(clans, nullptr);
    ASSERT_TRUE(clans->getAllianceId().has_value());
    EXPECT_EQ(clans->getAllianceId()->higherInt, 5);
    EXPECT_EQ(clans->getAllianceId()->lowerInt, 77);
    auto* local = sentAs<AskForAvatarLocalRankingListMessage>(1);
    ASSERT_NE(local, nullptr);
    ASSERT_NE(local->getFilterText(), nullptr);
    EXPECT_STREQ(local->getFilterText()->c_str(), "FI");
}

// The countdown runs at 20 ticks a second, so 2 seconds take 40 ticks. Ticks 1 to 39 return false,
// the 40th returns true once, and the 41st is false again, so the end is reported a single time.
TEST(LeaderBoardCountdownTest, TwoSecondsEndOnTheFortiethTickOnly)
{
    kv::LeaderBoardTimer::start(2);
    EXPECT_EQ(kv::LeaderBoardTimer::getEndValue(), 1); // 2 + the listener's base of -1
    for (int32_t tick = 1; tick < 40; ++tick)
        ASSERT_FALSE(kv::LeaderBoardTimer::tick()) << tick;
    EXPECT_TRUE(kv::LeaderBoardTimer::tick());
    EXPECT_FALSE(kv::LeaderBoardTimer::tick());
    kv::LeaderBoardTimer::reset();
    // Reset brings the end value back to the base of -1, and ticking from there reports no end.
    EXPECT_EQ(kv::LeaderBoardTimer::getEndValue(), -1);
    EXPECT_FALSE(kv::LeaderBoardTimer::tick());
}

class ClanRequestTest : public services_test::ServicesFixture {};

// The text decides which message is used: an empty or null text joins directly, while any real
// text turns the call into a request to join that carries it.
TEST_F(ClanRequestTest, JoinWithoutTextJoinsAndWithTextAsks)
{
    th::Alliance::joinAlliance(1, 2, 9, "");
    th::Alliance::joinAlliance(1, 2, 9, nullptr);
    th::Alliance::joinAlliance(1, 2, 9, "let me in");
    auto* join = sentAs<JoinAllianceMessage>(0);
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->getAllianceId().lowerInt, 2);
    EXPECT_EQ(join->getJoinValue(), 9);
    EXPECT_NE(sentAs<JoinAllianceMessage>(1), nullptr);
    auto* ask = sentAs<RequestJoinAllianceMessage>(2);
    ASSERT_NE(ask, nullptr);
    ASSERT_NE(ask->getMessage(), nullptr);
    EXPECT_STREQ(ask->getMessage()->c_str(), "let me in");
}

// An empty name filter is sent as no filter at all, so the field is null instead of an empty
// string. The other search fields still go out, with the integer 1 in joinableOnly arriving as
// true.
TEST_F(ClanRequestTest, SearchWithEmptyFilterSendsNone)
{
    th::Alliance::SearchRecord record;
    record.nameFilter = "";
    record.minimumMembers = 10;
    record.joinableOnly = 1;
    th::Alliance::searchAlliances(record);
    record.nameFilter = "Kings";
    th::Alliance::searchAlliances(record);
    auto* plain = sentAs<SearchAlliancesMessage>(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getNameFilter(), nullptr);
    EXPECT_EQ(plain->getMinimumMembers(), 10);
    EXPECT_TRUE(plain->getJoinableOnly());
    auto* named = sentAs<SearchAlliancesMessage>(1);
    ASSERT_NE(named, nullptr);
    ASSERT_NE(named->getNameFilter(), nullptr);
    EXPECT_STREQ(named->getNameFilter()->c_str(), "Kings");
}

class DeviceLinkRequestTest : public services_test::ServicesFixture {};

// Goes through the argument checks that stop a device link confirmation before it is sent, then
// reads the fields of one that passes.
TEST_F(DeviceLinkRequestTest, ConfirmChecksIdWordsCodeAndToken)
{
    struct ConfirmCase {
        int32_t high;
        int32_t low;
        const char* code;
        const char* token;
        bool sent;
        const char* logText;
    };
    // Zero is a valid id word and -1 is not, so the first row goes out although both words are 0.
    // A missing token is logged with the same text as an empty code, which is why the last two
    // rows share theirs.
    const ConfirmCase cases[] = {
        {0, 0, "code", "token", true, nullptr},
        {-1, 0, "code", "token", false, "invalid accountIDHigh"},
        {0, -1, "code", "token", false, "invalid accountIDLow"},
        {0, 1, "", "token", false, "empty linkCode"},
        {0, 1, "code", nullptr, false, "empty linkCode"},
    };
    for (const ConfirmCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.high) + "/" + std::to_string(c.low));
        sent.clear();
        log.lines.clear();
        th::DeviceLink::confirm(c.high, c.low, c.code, c.token);
        EXPECT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (c.logText != nullptr) {
            EXPECT_TRUE(log.contains(c.logText));
        }
    }
    // This one lands at index 0, because the last row above cleared sent and then sent nothing
    // itself.
    th::DeviceLink::confirm(3, 4, "abc", "tok");
    auto* confirm = sentAs<LogicDeviceLinkConfirmYesMessage>(0);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->getAccountId().higherInt, 3);
    EXPECT_STREQ(confirm->getLinkCode().c_str(), "abc");
    EXPECT_STREQ(confirm->getPassToken().c_str(), "tok");
    // Whatever the device is called, the name in the message may take at most 255 bytes.
    EXPECT_LE(confirm->getDeviceName().getByteLength(), 255);
}

} // namespace
