/*
 * Passes server messages, stream entries and rankings to ClientServiceHandlers and checks what
 * comes out at the callbacks of Alliance, LeaderBoard and Avatar. Data calls become lines of text
 * in journal, and direct calls are kept as a code with two numbers, so a whole exchange can be
 * compared at once, order included. The callbacks capture the fixture, so they are set in SetUp
 * and cleared in TearDown.
 */
#include <string>
#include <vector>

#include "foundation/util/LogicLong.h"
#include "logic/alliance/AllianceMemberEntry.h"
#include "online/services/Alliance.h"
#include "online/services/Avatar.h"
#include "online/services/ClientServiceHandlers.h"
#include "online/services/LeaderBoard.h"
#include "protocol/wire/avatarstream/DonationReceivedStreamEntry.h"
#include "protocol/wire/clan/AllianceDataMessage.h"
#include "protocol/wire/clan/AllianceListMessage.h"
#include "protocol/wire/clanstream/ChatStreamEntry.h"
#include "protocol/wire/clanstream/CoOpenStreamEntry.h"
#include "protocol/wire/clanstream/DonateStreamEntry.h"
#include "protocol/wire/clanstream/ChallengeDoneStreamEntry.h"
#include "protocol/wire/clanstream/ReplayStreamEntry.h"
#include "protocol/wire/matchmaking/FriendlyChallengeFailedMessage.h"
#include "protocol/wire/ranking/AvatarRankingEntry.h"
#include "protocol/wire/ranking/AvatarRankingListMessage.h"
#include "protocol/wire/ranking/CountryRankingListMessage.h"
#include "ServicesTestSupport.h"

namespace {

using services_test::DirectCall;

// Records every clan, avatar and leaderboard callback as journal lines.
class ServiceHandlerFixture : public services_test::ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        th::Alliance::setCallbacks(
            [this](int32_t code, const void* record, const void* second) { onClanData(code, record, second); },
            [this](int32_t code, int32_t a, int32_t b) { direct.push_back({code, a, b}); });
        th::LeaderBoard::setCallbacks(
            [this](int32_t kind, const RankingEntry* entry, void*) {
                // A ranking entry may come without a name, which is written as nothing after the
                // kind.
                journal.push_back("rank " + std::to_string(kind) + " " + (entry->getName() ? entry->getName()->c_str() : ""));
            },
            [this](int32_t code, int32_t a, int32_t b) { direct.push_back({code, a, b}); });
        th::Avatar::setCallbacks(
            [this](int32_t code, const void* record, const void*) {
                // The code decides what the untyped record is, so the reason may be read for this
                // code alone.
                if (code == th::Avatar::DATA_CHALLENGE_FAILED)
                    failedReason = static_cast<const th::Avatar::ChallengeFailedRecord*>(record)->reason;
                journal.push_back("avatar " + std::to_string(code));
            },
            [this](int32_t code, int32_t a, int32_t b) { direct.push_back({code, a, b}); });
    }
    void TearDown() override
    {
        // The callbacks hold this fixture's address and must be gone before it is destroyed.
        th::Alliance::clearCallbacks();
        th::LeaderBoard::clearCallbacks();
        th::Avatar::clearCallbacks();
        ServicesFixture::TearDown();
    }

    // The code tells which types the two untyped pointers have, so each cast must match its case.
    // List entries, members and chests are read from the first record; chat, card requests,
    // replays and challenge results from the second.
    void onClanData(int32_t code, const void* record, const void* second)
    {
        using namespace th::Alliance;
        switch (code) {
        case DATA_LIST_ENTRY:
            journal.push_back(std::string("clan ") + static_cast<const ClanHeaderRecord*>(record)->name);
            break;
        case DATA_CLAN:
            // Needs both records: the name is in the first, the member count in the second.
            journal.push_back(std::string("header ") + static_cast<const ClanHeaderRecord*>(record)->name + " " +
                              std::to_string(static_cast<const DescriptionRecord*>(second)->memberCount));
            break;
        case DATA_MEMBER:
            journal.push_back(std::string("member ") + static_cast<const MemberRecord*>(record)->name);
            break;
        case DATA_CHEST: {
            const auto* chest = static_cast<const ChestRecord*>(record);
            journal.push_back("chest " + std::to_string(chest->present) + " " + std::to_string(chest->ownMemberValue));
            break;
        }
        case DATA_CHAT:
            journal.push_back(std::string("chat ") + static_cast<const ChatRecord*>(second)->text);
            break;
        case DATA_CARD_REQUEST: {
            const auto* card = static_cast<const CardRequestRecord*>(second);
            journal.push_back("card " + std::to_string(card->card) + " " + std::to_string(card->ownDonations));
            break;
        }
        case DATA_REPLAY: {
            const auto* shared = static_cast<const ReplayShareRecord*>(second);
            journal.push_back("replay " + std::to_string(shared->replayLow) + " " + shared->message + " " +
                              shared->battleLog + " v" + std::to_string(shared->versions[0]) + "." +
                              std::to_string(shared->versions[1]) + "." + std::to_string(shared->versions[2]) +
                              " views " + std::to_string(shared->views) + " shares " + std::to_string(shared->shares) +
                              " key " + std::to_string(shared->replayKey));
            break;
        }
        case DATA_CHALLENGE_RESULT: {
            const auto* result = static_cast<const ChallengeResultRecord*>(second);
            // The battle log can be null, and building a string from null is undefined, so a dash
            // stands in for it.
            journal.push_back("result " + std::string(result->battleLog ? result->battleLog : "-") + " replay " +
                              std::to_string(result->hasReplay) + " " + std::to_string(result->replayLow) + " key " +
                              std::to_string(result->replayKey) + " views " + std::to_string(result->views));
            break;
        }
        // A code without a case of its own still leaves a line, so an unexpected call breaks the
        // comparison instead of passing unseen.
        default:
            journal.push_back("clan data " + std::to_string(code));
        }
    }

    th::ClientServiceHandlers handlers;
    std::vector<std::string> journal;
    // Shared by three services whose codes overlap. Code 6 is the length of the clan stream from
    // Alliance but the ranking timer from LeaderBoard, so a code has to be read together with the
    // call that caused it.
    std::vector<DirectCall> direct;
    // Lies outside the reasons 0 to 4 and the -1 for unknown ones, so a callback that never came
    // is noticed.
    int32_t failedReason = -99;
};

std::unique_ptr<AllianceMemberEntry> makeServiceMember(int32_t low, const char* name, int32_t value14)
{
    auto member = std::make_unique<AllianceMemberEntry>();
    LogicLong id(0, low);
    member->setAccountId(&id);
    String text(name);
    member->setText1(&text);
    // For the logged-in account, value 14 comes back as the member value in the chest record.
    member->setValue(14, value14);
    return member;
}

TEST_F(ServiceHandlerFixture, ClanSearchAnnouncesThenReportsEveryHeader)
{
    AllianceListMessage message;
    for (const char* name : {"Kings", "Queens"}) {
        auto header = std::make_unique<AllianceHeaderEntry>();
        header->setName(std::make_unique<String>(name));
        // The message owns the header from here on.
        message.getEntries().add(std::move(header));
    }
    handlers.onServiceMessage(message);
    // One announcement for the whole list, with the number of headers, 2, as its first value.
    EXPECT_EQ(direct, (std::vector<DirectCall>{{2, 2, 1}}));
    EXPECT_EQ(journal, (std::vector<std::string>{"clan Kings", "clan Queens"}));
    message.destruct();
}

TEST_F(ServiceHandlerFixture, ClanDataReportsHeaderMembersInOrderAndTheOwnMembersChestValue)
{
    AllianceDataMessage own;
    own.getEntry().getHeader().setName(std::make_unique<String>("Kings"));
    own.getEntry().getMembers().add(makeServiceMember(7, "Ann", 3));
    own.getEntry().getMembers().add(makeServiceMember(42, "Me", 5)); // the logged-in account
    handlers.onServiceMessage(own);
    // The chest line comes last and has the 5 of account 42, not the 3 of the first member: the
    // own member is found by account id, not by position.
    EXPECT_EQ(journal, (std::vector<std::string>{"header Kings 2", "member Ann", "member Me", "chest 0 5"}));

    journal.clear();
    AllianceDataMessage foreign;
    foreign.getEntry().getHeader().setName(std::make_unique<String>("Others"));
    foreign.getEntry().getMembers().add(makeServiceMember(8, "Bo", 9));
    handlers.onServiceMessage(foreign);
    // The logged-in account is not in this clan, so the member value is -1 and Bo's 9 is not used.
    EXPECT_EQ(journal, (std::vector<std::string>{"header Others 1", "member Bo", "chest 0 -1"}));
    own.destruct();
    foreign.destruct();
}

TEST_F(ServiceHandlerFixture, StreamOfThreeWithAChestOpeningGivesTwoDataCalls)
{
    ChatStreamEntry chat;
    chat.setEntryId(LogicLong(0x40000000, 1));
    chat.setMessage(std::make_unique<String>("hi"));
    CoOpenStreamEntry chestOpening;
    DonateStreamEntry cards;
    // A donation under the logged-in account's id with the value -1. The entry is still reported
    // with 0 own donations; the -1 in its journal line is the card, which is never set here.
    cards.addDonation(LogicLong(0, 42), -1);
    // The dispatch's order: the count first, then every entry.
    handlers.onAllianceStreamCount(3);
    handlers.onAllianceStreamEntry(chat);
    handlers.onAllianceStreamEntry(chestOpening);
    handlers.onAllianceStreamEntry(cards);
    // The count stays 3 although two entries arrive as data: it is passed on before the entries
    // are seen, and the chest opening is then logged and dropped.
    EXPECT_EQ(direct, (std::vector<DirectCall>{{6, 3, 0}}));
    EXPECT_EQ(journal, (std::vector<std::string>{"chat hi", "card -1 0"}));
    EXPECT_TRUE(log.contains("Stream Not Handled, Type: 6"));
    chat.destruct();
    chestOpening.destruct();
    cards.destruct();
}

TEST_F(ServiceHandlerFixture, SharedReplaysAndChallengeResultsReachTheClanWithTheirReplays)
{
    ReplayStreamEntry shared;
    shared.setReplayId(LogicLong(0, 7001));
    shared.setMessage(std::make_unique<String>("watch"));
    shared.setBattleLog(String("{}"));
    shared.setValueD(1);
    shared.setValueE(2);
    shared.setValueF(3);
    shared.setValueG(40);
    shared.setValueH(5);
    shared.setValueI(101);
    ChallengeDoneStreamEntry withReplay;
    withReplay.setBattleLog(std::make_unique<String>("{\"pcount\":2}"));
    withReplay.setHasReplay(true);
    withReplay.setReplayId(LogicLong(0, 7002));
    withReplay.setReplayValue(102);
    withReplay.setValueZ(9);
    ChallengeDoneStreamEntry without;
    // The id is set but the replay flag is not, so 7003 must not come through.
    without.setReplayId(LogicLong(0, 7003));
    handlers.onAllianceStreamEntry(shared);
    handlers.onAllianceStreamEntry(withReplay);
    handlers.onAllianceStreamEntry(without);
    // A result without its replay names none (the ids stay -1).
    EXPECT_EQ(journal, (std::vector<std::string>{"replay 7001 watch {} v1.2.3 views 40 shares 5 key 101",
                                                 "result {\"pcount\":2} replay 1 7002 key 102 views 9",
                                                 "result - replay 0 -1 key 0 views 0"}));
    shared.destruct();
    withReplay.destruct();
    without.destruct();
}

TEST_F(ServiceHandlerFixture, MissingClanCallbackDropsWithoutTouchingOtherFeatures)
{
    // Removes the clan callbacks alone; those of the leaderboard stay and must go on working.
    th::Alliance::clearCallbacks();
    ChatStreamEntry chat;
    handlers.onAllianceStreamEntry(chat);
    EXPECT_TRUE(log.contains(">> NO CB FUNC FOR ALLIANCE DATA"));
    handlers.onRankingListCount(CountryRankingListMessage::MESSAGE_TYPE, 0, 30);
    // The country ranking sends its timer first, code 6 with 30, then its list code 5 with the
    // count 0.
    EXPECT_EQ(direct, (std::vector<DirectCall>{{6, 30, 0}, {5, 0, 0}}));
    chat.destruct();
}

TEST_F(ServiceHandlerFixture, EmptyGlobalRankingGivesTimerAndZeroCountWithoutData)
{
    handlers.onRankingListCount(AvatarRankingListMessage::MESSAGE_TYPE, 0, 3600);
    // The same pair for the global ranking: the timer of 3600, then list code 0 with no entries.
    // An empty list is still announced.
    EXPECT_EQ(direct, (std::vector<DirectCall>{{6, 3600, 0}, {0, 0, 0}}));
    EXPECT_TRUE(journal.empty());

    AvatarRankingEntry entry;
    entry.setName(std::make_unique<String>("Top"));
    // The message type selects the kind, 0 here, which is also the code its count was sent under.
    handlers.onRankingEntry(AvatarRankingListMessage::MESSAGE_TYPE, entry);
    EXPECT_EQ(journal, (std::vector<std::string>{"rank 0 Top"}));
    entry.destruct();
}

TEST_F(ServiceHandlerFixture, ChallengeFailureReasonsOutsideTheKnownRangeArriveAsMinusOne)
{
    // Each pair is the reason on the wire and the one the game sees. Both ends of the range, 0 and
    // 4, pass unchanged; 5 just above it, 7 and -3 all become -1.
    const std::pair<int32_t, int32_t> reasons[] = {{0, 0}, {4, 4}, {5, -1}, {7, -1}, {-3, -1}};
    for (const auto& [wire, shown] : reasons) {
        FriendlyChallengeFailedMessage message;
        message.setReason(wire);
        handlers.onServiceMessage(message);
        EXPECT_EQ(failedReason, shown) << wire;
    }
}

TEST_F(ServiceHandlerFixture, AvatarStreamEntryWithoutSenderNeverReachesTheGame)
{
    // Has an entry id but no sender, so it is logged and dropped before a callback is made.
    DonationReceivedStreamEntry system;
    system.setEntryId(LogicLong(0, 1));
    handlers.onAvatarStreamEntry(system);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(log.contains("INVALID SENDER ID"));

    DonationReceivedStreamEntry donation;
    donation.setEntryId(LogicLong(0, 2));
    donation.setSenderAvatarId(LogicLong(0, 9));
    donation.setSpellDataId(26000001);
    donation.setCardCount(2);
    handlers.onAvatarStreamCount(7, 1);
    handlers.onAvatarStreamEntry(donation);
    handlers.onAvatarStreamComplete();
    // One line for two entries: the donation arrives under code 3 and the entry without a sender
    // left nothing.
    EXPECT_EQ(journal, (std::vector<std::string>{"avatar 3"}));
    // The count 1 arrives under code 2 and the completion under code 4. The 7 given with the count
    // is not passed on.
    EXPECT_EQ(direct, (std::vector<DirectCall>{{2, 1, 0}, {4, 0, 0}}));
    system.destruct();
    donation.destruct();
}

} // namespace
