// The game's clan, avatar and leaderboard receivers: what each code reaches
// in the running game (through a recording host) and that every call still
// reaches the registered listener.
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/LogicLong.h"
#include "online/services/Alliance.h"
#include "online/services/Avatar.h"
#include "online/services/Binding.h"
#include "online/services/ClientServiceHandlers.h"
#include "online/services/LeaderBoard.h"
#include "online/social/AvatarReceivers.h"
#include "online/social/SocialData.h"
#include "online/social/SocialReceivers.h"
#include "online/web/AvatarStreamStores.h"
#include "online/web/WebProfile.h"
#include "protocol/wire/ranking/AllianceLocalRankingListMessage.h"
#include "protocol/wire/ranking/AllianceRankingListMessage.h"
#include "protocol/wire/ranking/AvatarRankingEntry.h"
#include "protocol/wire/social/AvatarOnlineStatusUpdated.h"
#include "protocol/wire/social/FriendListEntry.h"
#include "protocol/wire/social/FriendListMessage.h"
#include "ServicesTestSupport.h"

namespace {

// Stands in for the running game's screens. Each hook adds a line to calls, so the tests can check
// which hooks ran and in what order; isHubOnTop leaves no line, as it only answers a question.
class RecordingSocialHost : public kv::SocialGameHost {
public:
    bool isHubOnTop() override { return hubOnTop; }
    void clanMembersOnline(int32_t count) override { calls.push_back("online " + std::to_string(count)); }
    void clanFriendlyBattleEnded(int32_t code) override { calls.push_back("ended " + std::to_string(code)); }
    void refreshSocialScreen() override { calls.push_back("social screen"); }
    void showFriendOnline(const std::string& name) override { calls.push_back("friend online " + name); }
    void friendlyChallengeFailed(int32_t reason, int64_t first, int64_t second) override
    {
        calls.push_back("failed " + std::to_string(reason) + " " + std::to_string(first) + " " + std::to_string(second));
    }
    void friendlyChallengeRemoved(int64_t id) override { calls.push_back("removed " + std::to_string(id)); }
    void friendlyChallengeCancelled() override { calls.push_back("cancelled"); }

    // Tests change this to steer the receivers: with the hub on top, a clan online count also
    // refreshes the social screen.
    bool hubOnTop = true;
    std::vector<std::string> calls;
};

// One object listens to all three services, so their calls land in a single list in the order they
// came. The word in front keeps equal codes apart, as with "avatar data 5" and "avatar direct 5".
class RecordingListeners : public th::Alliance::Listener, public th::Avatar::Listener, public th::LeaderBoard::Listener {
public:
    // Just the code is kept. The record pointers are never read, so tests may pass null for them.
    void allianceDataReceived(int32_t code, const void*, const void*) override { add("clan data", code); }
    void allianceDirectCallback(int32_t code, int32_t, int32_t) override { add("clan direct", code); }
    void avatarDataReceived(int32_t code, const void*, const void*) override { add("avatar data", code); }
    void avatarDirectCallback(int32_t code, int32_t, int32_t) override { add("avatar direct", code); }
    void leaderBoardDataReceived(int32_t kind, const RankingEntry*, void*) override { add("board data", kind); }
    void leaderBoardDirectCallback(int32_t code, int32_t, int32_t) override { add("board direct", code); }
    void add(const char* what, int32_t code) { calls.push_back(std::string(what) + " " + std::to_string(code)); }
    std::vector<std::string> calls;
};

class GameReceiversTest : public services_test::ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        // Social data, lists and profile flags are static and outlive a test, so they are emptied
        // on both sides of each one.
        kv::SocialData::clear();
        kv::clearSocialLists();
        kv::webProfile().flags = 0;
        kv::setSocialGameHost(&host);
        kv::registerAllianceCallbacks();
        kv::registerAvatarCallbacks();
        kv::registerSocialCallbacks();
        kv::registerLeaderBoardCallbacks();
        // The leaderboard listener is left out on purpose: one test needs to see what is logged
        // without it before it sets the listener itself.
        th::Alliance::setListener(&listeners);
        th::Avatar::setListener(&listeners);
    }
    void TearDown() override
    {
        // Cleared by hand because a test may have pointed it at listeners, which is destroyed
        // together with the fixture.
        th::LeaderBoard::setListener(nullptr);
        kv::unregisterLeaderBoardCallbacks();
        kv::unregisterSocialCallbacks();
        kv::unregisterAvatarCallbacks();
        kv::unregisterAllianceCallbacks();
        // The host goes after the receivers that call it, so none of them is still registered when
        // it is taken away.
        kv::setSocialGameHost(nullptr);
        kv::SocialData::clear();
        kv::clearSocialLists();
        kv::webProfile().flags = 0;
        ServicesFixture::TearDown();
    }

    RecordingSocialHost host;
    RecordingListeners listeners;
    th::ClientServiceHandlers handlers;
};

TEST_F(GameReceiversTest, ClanDirectCodesReachTheMatchmakingScreenAndTheListener)
{
    const auto& direct = Zenthar::getCallbacks().clanDirect;
    ASSERT_TRUE(direct) << "the session's clan slot is the game's receiver";
    direct(0, 5, 0);
    // The first count of 5 gives "social screen" and then "online 5". With the hub no longer on
    // top, the count of 6 gives "online 6" alone.
    host.hubOnTop = false;
    direct(0, 6, 0);
    // Codes 8 and 9 both reach the battle-ended hook, which is told the code itself and so can
    // tell them apart.
    direct(8, 0, 0);
    direct(9, 0, 0);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"social screen", "online 5", "online 6", "ended 8", "ended 9"}));
    EXPECT_EQ(listeners.calls,
              (std::vector<std::string>{"clan direct 0", "clan direct 0", "clan direct 8", "clan direct 9"}));
    EXPECT_TRUE(log.contains("Alliance Status: 5 Users Online"));

    // TearDown unregisters once more, so doing it twice has to be harmless.
    kv::unregisterAllianceCallbacks();
    EXPECT_EQ(th::Alliance::getListener(), nullptr) << "session teardown forgets the listener";
}

// Without a home no clan is the player's: a viewed clan's members never
// enter the social data.
TEST_F(GameReceiversTest, AnotherClansMembersStayOutOfTheSocialData)
{
    EXPECT_FALSE(kv::isInClan());
    EXPECT_EQ(kv::getClanId(), 0);
    EXPECT_EQ(kv::getClanRole(), -1);
    // Without a home getClanId gives 0, yet 0 must not count as the own clan; a plain comparison
    // of the two ids would say that it does.
    EXPECT_FALSE(kv::isOwnClan(0));
    // Source 0 is opened first, as if a list were being filled. The header of a foreign clan has
    // to close it again (-1), or the member that follows would end up in it.
    kv::SocialData::beginSource(0, 3);
    th::Alliance::ClanHeaderRecord header;
    header.idHigh = 0;
    header.idLow = 1001;
    header.memberCount = 1;
    kv::onAllianceData(th::Alliance::DATA_CLAN, &header, nullptr);
    EXPECT_EQ(kv::SocialData::currentSource(), -1);
    th::Alliance::MemberRecord member;
    member.idHigh = 0;
    member.idLow = 5;
    member.name = "Viewed";
    kv::onAllianceData(th::Alliance::DATA_MEMBER, &member, nullptr);
    EXPECT_TRUE(kv::SocialData::source(0).empty());
    // Keeping the member out of the social data does not keep it from the listener: both records
    // are still passed on, under codes 4 and 7.
    EXPECT_EQ(listeners.calls, (std::vector<std::string>{"clan data 4", "clan data 7"}));
}

TEST_F(GameReceiversTest, FriendlyChallengeOutcomesReachTheMenuHooks)
{
    // Each id comes as a high and a low half and reaches the host as one 64-bit number. With both
    // high halves 0 the numbers are simply the low ones, 9 and 100.
    th::Avatar::ChallengeFailedRecord failed;
    failed.reason = 2;
    failed.firstHigh = 0;
    failed.firstLow = 9;
    failed.secondHigh = 0;
    failed.secondLow = 100;
    kv::onAvatarData(th::Avatar::DATA_CHALLENGE_FAILED, &failed, nullptr);
    kv::onAvatarDirect(th::Avatar::DIRECT_CHALLENGE_CANCELLED, 0, 0);
    // Removing an unknown challenge tells nobody; a listed one is removed.
    th::Avatar::IdRecord unknown{0, 55};
    kv::onAvatarData(th::Avatar::DATA_ENTRY_REMOVED, &unknown, nullptr);
    kv::FriendlyChallengeList::announce(1);
    th::Avatar::StreamHeaderRecord entry;
    entry.idHigh = 0;
    entry.idLow = 100;
    entry.senderHigh = 0;
    entry.senderLow = 9;
    th::Avatar::ChallengeRecord challenge;
    kv::FriendlyChallengeList::addOrUpdate(&entry, &challenge);
    // The removal names the entry's own id, 100, and not the sender's 9.
    th::Avatar::IdRecord listed{0, 100};
    kv::onAvatarData(th::Avatar::DATA_ENTRY_REMOVED, &listed, nullptr);
    kv::onAvatarDirect(th::Avatar::DIRECT_AVATAR_LIST, 3, 0);

    EXPECT_EQ(host.calls, (std::vector<std::string>{"failed 2 9 100", "cancelled", "removed 100"}));
    EXPECT_TRUE(kv::FriendlyChallengeList::records().empty());
    EXPECT_TRUE(log.contains("Avatar Incoming List: 3"));
    // Data and direct calls are numbered separately, so 5 appears once for each. "avatar data 7"
    // appears twice because the listener also hears of the removal that the host was not told
    // about.
    EXPECT_EQ(listeners.calls, (std::vector<std::string>{"avatar data 5", "avatar direct 5", "avatar data 7",
                                                         "avatar data 7", "avatar direct 6"}));
}

// A friend coming online is announced by the name the friend list gave it
// when the status message carries none.
TEST_F(GameReceiversTest, AFriendComingOnlineIsAnnouncedByItsListedName)
{
    FriendListMessage list;
    list.setListKind(1);
    auto entry = std::make_unique<FriendListEntry>();
    entry->setAvatarId(LogicLong(0, 7));
    entry->setSecondId(LogicLong(0, 7));
    // The list is the only place where the name is given. The message is destructed before the
    // updates arrive, so the receivers must have kept a copy of the name under id 7.
    entry->setName(std::make_unique<String>("Mira"));
    list.getEntries().add(std::move(entry));
    handlers.onServiceMessage(list);
    list.destruct();

    // Two updates for the same friend, neither with a name, must lead to one announcement.
    for (int32_t status : {3, 2}) {
        AvatarOnlineStatusUpdated update;
        update.setAvatarId(LogicLong(0, 7));
        update.setStatus(status);
        handlers.onServiceMessage(update);
        update.destruct();
    }
    EXPECT_EQ(host.calls, (std::vector<std::string>{"friend online Mira"})) << "only the online state is announced";
}

TEST_F(GameReceiversTest, LeaderBoardCallsReachTheMenuOrAreLogged)
{
    // Sent twice with the same arguments: first without a listener, which gives the two log lines,
    // then with one. The entry pointer is null, so the receiver has to pass it on without reading
    // it.
    const auto send = [] {
        kv::onLeaderBoardDirect(6, 30, 0);
        kv::onLeaderBoardData(3, nullptr, nullptr);
    };
    send();
    EXPECT_TRUE(log.contains("LeaderBoardDirectCallback, BUT NOT HANDLED!!!"));
    EXPECT_TRUE(log.contains("LeaderBoardDataReceived, BUT NOT HANDLED!!!"));
    th::LeaderBoard::setListener(&listeners);
    send();
    EXPECT_EQ(listeners.calls, (std::vector<std::string>{"board direct 6", "board data 3"}));
}

// Here the receivers themselves are missing, not just the listener as in the test above, and the
// service logs a text of its own for each list.
TEST_F(GameReceiversTest, ClanListsWithoutReceiversLogTheirClanTexts)
{
    kv::unregisterLeaderBoardCallbacks();
    struct TextCase {
        int32_t messageType;
        const char* direct;
        const char* data;
    };
    const TextCase cases[] = {
        {AllianceRankingListMessage::MESSAGE_TYPE, ">> NO CB FUNC FOR LEADERBOARD DIRECT CLAN GLOBAL",
         ">> NO CB FUNC FOR LEADERBOARD RECEIVED CLAN GLOBAL"},
        {AllianceLocalRankingListMessage::MESSAGE_TYPE, ">> NO CB FUNC FOR LEADERBOARD DIRECT CLAN LOCAL",
         ">> NO CB FUNC FOR LEADERBOARD RECEIVED CLAN LOCAL"},
    };
    // An avatar entry serves for both clan lists, because the message type, not the class of the
    // entry, selects the text.
    AvatarRankingEntry entry;
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.direct);
        // The comparison below is against the whole log, so lines from SetUp or the previous case
        // must go first. Each call then has to add exactly one line.
        log.lines.clear();
        th::LeaderBoard::handleListCount(c.messageType, 1, 0);
        th::LeaderBoard::handleEntry(c.messageType, entry);
        EXPECT_EQ(log.lines, (std::vector<std::string>{c.direct, c.data}));
    }
}

} // namespace
