/*
 * Plays the social side of a game server for its test clients: a world of clans generated from a
 * seed, one hand-written sample clan, rankings, an inbox, store purchases and friend challenges.
 * The constructor fills the clan list and then registers the message handlers, which read that
 * list without a lock, so it must not change afterwards. A typical handler decodes its frame,
 * copies out what it needs, calls destruct() on the message, updates shared state and answers on
 * the same connection. State that changes while serving sits largely behind m_mutex, which is not
 * recursive: helpers such as sampleRole take it themselves, and sends and callbacks run after it
 * is released. What the server knows about a real player comes through optional callbacks, tested
 * before use.
 */
#include "server/PeerServices.h"

#include "server/PeerFrameDecode.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "foundation/data/csv/CsvRow.h"
#include "foundation/data/csv/CsvSheet.h"
#include "foundation/data/csv/CsvTable.h"
#include "foundation/text/String.h"
#include "foundation/text/StringFunctions.h"
#include "foundation/util/LogicLong.h"
#include "logic/alliance/AllianceMemberEntry.h"
#include "protocol/wire/account/BindFacebookAccountMessage.h"
#include "protocol/wire/account/FacebookAccountAlreadyBoundMessage.h"
#include "protocol/wire/account/FacebookAccountBoundMessage.h"
#include "protocol/wire/billing/AppleBillingProcessedByServerMessage.h"
#include "protocol/wire/billing/AppleBillingRequestMessage.h"
#include "protocol/wire/billing/BillingRequestFailedMessage.h"
#include "codec/ByteStream.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "logic/commands/server/LogicDiamondsAddedCommand.h"
#include "logic/commands/server/LogicShopItemPurchaseCommand.h"
#include "logic/commands/server/LogicJoinAllianceCommand.h"
#include "logic/chests/LogicClanChest.h"
#include "protocol/wire/clan/DonateAllianceUnitMessage.h"
#include "protocol/wire/clan/RespondToAllianceJoinRequestMessage.h"
#include "protocol/wire/clanstream/DonateStreamEntry.h"
#include "protocol/wire/clanstream/ChallengeDoneStreamEntry.h"
#include "protocol/wire/clanstream/ReplayStreamEntry.h"
#include "protocol/wire/avatarstream/AdminMessageAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AskForAvatarStreamMessage.h"
#include "protocol/wire/avatarstream/AllianceKickOutStreamEntry.h"
#include "protocol/wire/avatarstream/AllianceMailAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/avatarstream/DonationReceivedStreamEntry.h"
#include "server/PeerReplays.h"
#include "protocol/wire/clanstream/JoinRequestAllianceStreamEntry.h"
#include "protocol/wire/clan/AllianceCrownChestRefreshMessage.h"
#include "protocol/wire/clan/AllianceDataMessage.h"
#include "protocol/wire/clan/AllianceJoinFailedMessage.h"
#include "protocol/wire/clan/AllianceJoinOkMessage.h"
#include "protocol/wire/clan/JoinAllianceMessage.h"
#include "protocol/wire/clanstream/AllianceEventStreamEntry.h"
#include "protocol/wire/clanstream/AllianceStreamMessage.h"
#include "protocol/wire/session/AvailableServerCommandMessage.h"
#include "protocol/wire/clan/AllianceListMessage.h"
#include "protocol/wire/clan/AskForAllianceDataMessage.h"
#include "protocol/wire/clan/SearchAlliancesMessage.h"
#include "protocol/wire/clanstream/AllianceStreamEntryMessage.h"
#include "protocol/wire/clanstream/AllianceStreamEntryRemovedMessage.h"
#include "protocol/wire/clanstream/ChallengeStreamEntry.h"
#include "protocol/wire/clanstream/ChatStreamEntry.h"
#include "protocol/wire/clanstream/ChatToAllianceStreamMessage.h"
#include "protocol/wire/ranking/AskForAvatarRankingListMessage.h"
#include "protocol/wire/ranking/AvatarRankingEntry.h"
#include "protocol/wire/ranking/AvatarRankingListMessage.h"
#include "protocol/wire/ranking/AllianceRankingEntry.h"
#include "protocol/wire/ranking/AllianceLocalRankingListMessage.h"
#include "protocol/wire/ranking/AllianceRankingListMessage.h"
#include "protocol/wire/ranking/AskForAllianceRankingListMessage.h"
#include "protocol/wire/ranking/AskForAvatarLocalRankingListMessage.h"
#include "protocol/wire/ranking/AvatarLocalRankingListMessage.h"
#include "protocol/wire/replay/InboxCountMessage.h"
#include "protocol/wire/replay/InboxListEntry.h"
#include "protocol/wire/replay/InboxListMessage.h"
#include "protocol/wire/replay/InboxOpenedMessage.h"
#include "protocol/wire/social/AskForPlayingFacebookFriendsMessage.h"
#include "protocol/wire/social/FriendListEntry.h"
#include "protocol/wire/social/FriendListMessage.h"
#include "server/PeerConnection.h"
#include "server/PeerFrame.h"
#include "server/PeerMessages.h"
#include "server/PeerProfiles.h"
#include "protocol/wire/home/VisitHomeMessage.h"
#include "protocol/wire/clan/ChangeAllianceMemberRoleMessage.h"
#include "protocol/wire/clan/ChangeAllianceMemberRoleOkMessage.h"
#include "logic/alliance/AllianceRoles.h"
#include "protocol/wire/home/VisitedHomeDataMessage.h"
#include "foundation/data/tables/LogicRegionData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/commands/server/LogicLeaveAllianceCommand.h"
#include "protocol/wire/clan/AllianceJoinRequestOkMessage.h"
#include "protocol/wire/clan/AskForJoinableAlliancesListMessage.h"
#include "protocol/wire/clan/JoinableAllianceListMessage.h"
#include "protocol/wire/clan/AllianceLeaveOkMessage.h"
#include "protocol/wire/clan/LeaveAllianceMessage.h"
#include "protocol/wire/clan/RequestJoinAllianceMessage.h"
#include "server/GamePeer.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "protocol/wire/clan/AllianceCreateFailedMessage.h"
#include "protocol/wire/clan/AllianceFullEntryUpdateMessage.h"
#include "protocol/wire/clan/AllianceOnlineStatusUpdatedMessage.h"
#include "protocol/wire/clan/ChangeAllianceSettingsMessage.h"
#include "protocol/wire/clan/CreateAllianceMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "server/PeerFriendlyChallenges.h"
#include "protocol/wire/avatarstream/FriendlyChallengeAvatarStreamEntry.h"
#include "protocol/wire/matchmaking/AcceptFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/CancelFriendlyChallengeDoneMessage.h"
#include "protocol/wire/matchmaking/CancelFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/FriendlyChallengeAcceptedMessage.h"

namespace {

// A small deterministic generator (the same world on every platform).
struct PeerServiceRandom {
    // Must not be zero: shifts and exclusive ors of zero give zero, so the generator would return
    // zero for good. The PeerServices constructor replaces a zero seed for this reason.
    uint32_t state;
    // One xorshift step on 32 bits; a state that is not zero never becomes zero. From state 1 the
    // three lines give 8193, 8193 and 270369. Changing a shift or their order changes the whole
    // generated world for a given seed.
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Uses up one draw and gives 0 to bound - 1, so 270369 with a bound of 8 gives 1. The bound
    // must be positive: zero would divide by zero, and a negative one turns into a huge unsigned
    // number.
    int32_t below(int32_t bound) { return static_cast<int32_t>(next() % static_cast<uint32_t>(bound)); }
};

// The low half of the account id; the high half is zero wherever these members are sent. Other
// code picks members by their position in the table below (entry 1 asks for cards, entry 2 shares
// a replay), so reordering it changes who does what.
struct SampleMember {
    int32_t idLow;
    const char* name;
    int32_t role;
};
// Roles: 1 member, 2 leader, 3 elder, 4 co-leader.
constexpr SampleMember kSampleMembers[] = {
    {99901, "Ada Leader", 2}, {99902, "Bo Member", 1}, {99903, "Cy Elder", 3}, {99904, "Di Coleader", 4}};
// The player's role in the sample clan's member list and on echoed chat lines, and the one role
// changes are judged by when no saved role is known.
constexpr int32_t SAMPLE_PLAYER_ROLE = 4;
// How many plain members fill the clan up: its full size less the player and the four named
// members, so the size less five. sampleMember and sendSampleClan both rely on this count, which
// keeps the ids they accept and list the same.
constexpr int32_t kSampleFillers =
    PeerServices::SAMPLE_CLAN_MEMBERS - 1 - static_cast<int32_t>(std::size(kSampleMembers));
// The number of cards the request asks for, not a limit that the donation handler checks.
constexpr int32_t SAMPLE_REQUESTED_CARDS = 10;

// The stranger's join request, pending (state 1) or decided by a member.
std::unique_ptr<JoinRequestAllianceStreamEntry> sampleJoinRequest(int32_t state, const std::string& decider)
{
    // Built anew at each call with the same entry id, so the pending request in the stream and the
    // later decision refer to one entry. The stream passes state 1; the answer handler passes 3
    // for accepted and 2 for refused.
    auto join = std::make_unique<JoinRequestAllianceStreamEntry>();
    join->setEntryId(LogicLong(0, PeerServices::SAMPLE_JOIN_REQUEST_ID));
    join->setSenderAvatarId(LogicLong(0, 99990));
    join->setSenderName(std::make_unique<String>("Stranger Dee"));
    join->setState(state);
    join->setMessage(std::make_unique<String>("Please let me in!"));
    // A pending request has no decider, so the second text is left unset instead of being set to
    // an empty string.
    if (!decider.empty())
        join->setSecondText(std::make_unique<String>(decider.c_str()));
    return join;
}

// The second member's card request, without donations.
std::unique_ptr<DonateStreamEntry> sampleCardRequest()
{
    // The request keeps no memory of donations: each caller gets a bare one, and the donation
    // handler adds the donor's cards before sending it. The fixed entry id ties that update to the
    // request in the stream.
    const SampleMember& asker = kSampleMembers[1];
    auto request = std::make_unique<DonateStreamEntry>();
    request->setEntryId(LogicLong(0, PeerServices::SAMPLE_CARD_REQUEST_ID));
    request->setSenderAvatarId(LogicLong(0, asker.idLow));
    request->setSenderName(std::make_unique<String>(asker.name));
    request->setSenderValueB(asker.role);
    request->setRequestValue(SAMPLE_REQUESTED_CARDS);
    request->getRequestedCards().add(PeerServices::SAMPLE_REQUESTED_CARD);
    return request;
}

// The player's cards are the recording's: a replay deals its hands from them.
std::string sampleLogPlayer(int32_t idLow, const std::string& name, const std::string& clan, int32_t stars,
                            int32_t level, const int32_t deck[8])
{
    // The JSON is joined by hand and nothing is escaped, so the name and clan must hold no quotes
    // or backslashes; the callers pass constants. The level goes in as the recording's header
    // holds it, one below the shown level, because the replay has to start its players there.
    return "{\"home_hi\":0,\"home_lo\":" + std::to_string(idLow) + ",\"name\":\"" + name + "\",\"alliance\":\"" +
           clan + "\",\"stars\":" + std::to_string(stars) + ",\"lvl\":" + std::to_string(level) +
           ",\"score\":1200,\"score_p\":0,\"spells\":" + PeerReplays::logSpells(deck) + "}";
}

// A battle log of two players: a clan member (left) against the rival.
std::string sampleBattleLog(const SampleMember& member, const PeerReplay& replay)
{
    // Player 0 is the member and takes team 0's crowns, player 1 is the rival and takes team 1's.
    // The recording itself is of random players; the log merely puts names on them, so the same
    // replay can be listed under different members.
    return "{\"pcount\":2,\"tournament\":false,\"player0\":" +
           sampleLogPlayer(member.idLow, member.name, PeerServices::SAMPLE_CLAN_NAME, replay.crowns[0],
                           replay.levels[0], replay.decks[0]) +
           ",\"player1\":" +
           sampleLogPlayer(99980, PeerServices::SAMPLE_RIVAL_NAME, PeerServices::SAMPLE_RIVAL_CLAN, replay.crowns[1],
                           replay.levels[1], replay.decks[1]) +
           "}";
}

// Two clan members (players 0 and 2, one team) against two rivals.
std::string sampleTeamBattleLog(const SampleMember& member, const SampleMember& partner, const PeerReplay& replay)
{
    // Crowns are counted per team but levels and decks per player. With crowns of {2, 1}, players
    // 0 and 2 both show 2 stars and players 1 and 3 both show 1, while levels and cards use the
    // indexes 0 to 3. Swapping a deck index would deal the replay the wrong hands.
    return "{\"pcount\":4,\"tournament\":false,\"player0\":" +
           sampleLogPlayer(member.idLow, member.name, PeerServices::SAMPLE_CLAN_NAME, replay.crowns[0],
                           replay.levels[0], replay.decks[0]) +
           ",\"player1\":" +
           sampleLogPlayer(99980, PeerServices::SAMPLE_RIVAL_NAME, PeerServices::SAMPLE_RIVAL_CLAN, replay.crowns[1],
                           replay.levels[1], replay.decks[1]) +
           ",\"player2\":" +
           sampleLogPlayer(partner.idLow, partner.name, PeerServices::SAMPLE_CLAN_NAME, replay.crowns[0],
                           replay.levels[2], replay.decks[2]) +
           ",\"player3\":" +
           sampleLogPlayer(99981, PeerServices::SAMPLE_RIVAL_PARTNER_NAME, PeerServices::SAMPLE_RIVAL_CLAN,
                           replay.crowns[1], replay.levels[3], replay.decks[3]) +
           "}";
}

// A chest with a fixed time left, in state 1. A caller that wants another state sets it on the
// result, as the generated clans do for their completed chests.
std::unique_ptr<LogicClanChest> sampleChest(int32_t points)
{
    auto chest = std::make_unique<LogicClanChest>();
    chest->setState(1);
    chest->setTl(PeerServices::SAMPLE_CHEST_SECONDS);
    chest->setPoints(points);
    chest->setId(1);
    return chest;
}

// The constructor draws an index with below(8), so the list and that bound must change together; a
// shorter list would be read past its end. Adding words also changes the names a given seed
// produces.
const char* const kPeerClanWords[] = {"Kings", "Dragons", "Wolves", "Knights", "Giants", "Archers", "Goblins", "Wizards"};

// Builds a fresh command at each call. A join needs two: one is sent as the server command and the
// other is moved into the join answer, which takes ownership. Created is false here; createClan
// turns it on for a founder.
std::unique_ptr<LogicJoinAllianceCommand> peerJoinCommand(const PeerClan& clan)
{
    auto command = std::make_unique<LogicJoinAllianceCommand>();
    command->setAllianceId(new LogicLong(0, clan.idLow));
    command->setAllianceName(new String(clan.name.c_str()));
    command->setAllianceBadge(clan.badge);
    command->setCreated(false);
    return command;
}

// Looks for the text as plain bytes anywhere in the data, without parsing it. The billing handler
// uses this to find quoted ids in a receipt.
bool containsText(const std::vector<uint8_t>& bytes, const std::string& text)
{
    // An empty text counts as not found, since find() would otherwise report it at position 0 of
    // any data.
    if (text.empty() || bytes.size() < text.size())
        return false;
    // Built from the byte range, not from a C string, so zero bytes inside the data do not end the
    // search early.
    const std::string haystack(bytes.begin(), bytes.end());
    return haystack.find(text) != std::string::npos;
}

// Turns a generated or adjusted set of values into a member entry. The role is taken as given, so
// callers that know the real role must replace the generated one before calling.
std::unique_ptr<AllianceMemberEntry> peerMember(int32_t idLow, const std::string& name,
                                                const PeerServices::MemberValues& values)
{
    auto member = std::make_unique<AllianceMemberEntry>();
    LogicLong id(0, idLow);
    member->setAccountId(&id);
    String text(name.c_str());
    member->setText1(&text);
    // The entry takes its numbers by slot, 1 to 7, so the pairing of slot and value here is the
    // part to get right: a swapped pair still compiles.
    member->setValue(1, values.role);
    member->setValue(2, values.donations);
    member->setValue(3, values.trophies);
    member->setValue(4, values.rank);
    member->setValue(5, values.previousRank);
    member->setValue(6, values.gears);
    member->setValue(7, values.gearsTimer);
    member->setFlag2(values.online);
    return member;
}

} // namespace

// The draws happen in a fixed order: name word, badge, member count, then one score draw per
// member. Because later clans continue from the same state, adding, removing or moving a draw
// changes everything after it for that seed.
PeerServices::PeerServices(GamePeer& peer, uint32_t seed)
{
    // Any constant other than zero would do as the replacement; it only has to be fixed, so that
    // seed 0 also gives the same world each time.
    PeerServiceRandom random{seed == 0 ? 0x9e3779b9u : seed};
    m_clans.reserve(CLAN_COUNT);
    for (int32_t i = 0; i < CLAN_COUNT; ++i) {
        PeerClan clan;
        // Other ids are derived from this one: idLow * 100 + m for members and idLow * 10 + i for
        // the stream sent on joining. Clan 1003 thus has members from 100300 and stream entries
        // from 10030.
        clan.idLow = 1000 + i;
        // The index at the end keeps names unique when the same word is drawn twice, as in "Wolves
        // 3" and "Wolves 9".
        clan.name = std::string(kPeerClanWords[random.below(8)]) + " " + std::to_string(i);
        // Badges are 0-23 (the draw keeps the world's sequence).
        clan.badge = random.below(50) % 24;
        // From 1 to 50. There must be at least one member because the join handler takes the first
        // one as the sender of the welcome stream; staying below 100 keeps the derived member ids
        // of neighbouring clans apart.
        const int32_t memberCount = 1 + random.below(50);
        for (int32_t m = 0; m < memberCount; ++m) {
            clan.members.push_back("Player " + std::to_string(i) + "-" + std::to_string(m));
            // Each member adds 100 to 4099, so the score grows with the size of the clan and is
            // never zero.
            clan.score += 100 + random.below(4000);
        }
        // Type 1 is open and type 2 is closed and takes requests. Clans 0 and 1 are open, clan 2
        // is closed, and the pattern repeats by threes.
        clan.type = i % 3 == 2 ? 2 : 1;
        // Cycles through 0, 400, 800, 1200 and 1600.
        clan.requiredScore = (i % 5) * 400;
        // Just a running number that may exceed the number of regions; regionCode wraps it into
        // range when it is read.
        clan.regionIndex = i;
        clan.donations = clan.score / 10;
        m_clans.push_back(std::move(clan));
    }
    // Has to come last: the handlers it registers walk m_clans without locking.
    install(peer);
}

// Builds the clan stream entry for a player's open challenge and returns its bytes without sending
// them, so the caller chooses who gets it. The entry id is made from the account, which gives an
// account one challenge entry at a time; the taken and removed forms name the same id.
std::vector<uint8_t> PeerServices::challengePostedPayload(int32_t accountLow, const std::string& text,
                                                          int32_t* version, const std::string& senderName)
{
    auto entry = std::make_unique<ChallengeStreamEntry>();
    entry->setEntryId(LogicLong(0, CLAN_CHALLENGE_ENTRY_BASE + accountLow));
    entry->setSenderAvatarId(LogicLong(0, accountLow));
    entry->setSenderName(std::make_unique<String>(senderName.c_str()));
    entry->setMessage(std::make_unique<String>(text.c_str()));
    AllianceStreamEntryMessage message;
    message.setEntry(std::move(entry));
    // The version is optional: a caller that does not need it passes null.
    if (version != nullptr)
        *version = message.getMessageVersion();
    return PeerMessages::payloadOf(message);
}

// The same entry as the posted one, under the same id, with the taker's name and id added. The
// text and sender are passed again because nothing about the posted challenge is kept here.
std::vector<uint8_t> PeerServices::challengeTakenPayload(int32_t accountLow, const std::string& text,
                                                         int32_t takerLow, int32_t* version,
                                                         const std::string& takerName, const std::string& senderName)
{
    auto entry = std::make_unique<ChallengeStreamEntry>();
    entry->setEntryId(LogicLong(0, CLAN_CHALLENGE_ENTRY_BASE + accountLow));
    entry->setSenderAvatarId(LogicLong(0, accountLow));
    entry->setSenderName(std::make_unique<String>(senderName.c_str()));
    entry->setMessage(std::make_unique<String>(text.c_str()));
    entry->setSecondText(std::make_unique<String>(takerName.c_str()));
    entry->setOpponentId(LogicLong(0, takerLow));
    AllianceStreamEntryMessage message;
    message.setEntry(std::move(entry));
    if (version != nullptr)
        *version = message.getMessageVersion();
    return PeerMessages::payloadOf(message);
}

// Names the entry to drop by the id the posted form gave it, so the account is all that is needed.
// The message type is handed back as well, because this is not the message that posted the
// challenge.
std::vector<uint8_t> PeerServices::challengeRemovedPayload(int32_t accountLow, int32_t* type, int32_t* version)
{
    AllianceStreamEntryRemovedMessage removed;
    removed.setEntryId(LogicLong(0, CLAN_CHALLENGE_ENTRY_BASE + accountLow));
    if (type != nullptr)
        *type = AllianceStreamEntryRemovedMessage::MESSAGE_TYPE;
    if (version != nullptr)
        *version = removed.getMessageVersion();
    return PeerMessages::payloadOf(removed);
}

// One entry per line of SAMPLE_DONATIONS, which pairs a donor's id with a card count. All
// donations are of the card passed in.
std::vector<uint8_t> PeerServices::donationsPayload(int32_t card, int32_t* version)
{
    AvatarStreamMessage stream;
    // Raised before each use, so the entries are numbered from 80001. The ids repeat on the next
    // call.
    int32_t entryId = 80000;
    for (const auto& donation : SAMPLE_DONATIONS) {
        std::string name;
        int32_t role = 0;
        // The result is not checked: a donor id that is no sample member would give an entry with
        // an empty sender name. Donors in the table should therefore be sample members.
        sampleMember(donation[0], name, role);
        auto entry = std::make_unique<DonationReceivedStreamEntry>();
        entry->setEntryId(LogicLong(0, ++entryId));
        entry->setSenderAvatarId(LogicLong(0, donation[0]));
        entry->setSenderName(std::make_unique<String>(name.c_str()));
        entry->setNewFlag(true);
        entry->setSecondFlag(true);
        entry->setSpellDataId(card);
        entry->setCardCount(donation[1]);
        stream.getEntries().add(std::move(entry));
    }
    if (version != nullptr)
        *version = stream.getMessageVersion();
    return PeerMessages::payloadOf(stream);
}

// The three inbox notices, built from constants and the account's id alone, so asking again brings
// the same entries with the same ids.
std::vector<uint8_t> PeerServices::inboxPayload(int32_t accountLow, int32_t* version)
{
    std::string leader;
    int32_t role = 0;
    sampleMember(SAMPLE_DONATIONS[0][0], leader, role);
    // Ten ids are set aside per account, of which three are used. Account 12345 gives 345 * 10, so
    // its entries are INBOX_ENTRY_BASE + 3450, + 3451 and + 3452.
    const int32_t base = INBOX_ENTRY_BASE + (accountLow % 1000) * 10;
    auto kick = std::make_unique<AllianceKickOutStreamEntry>();
    kick->setMessage(std::make_unique<String>("Please make room for an active player."));
    kick->setAllianceId(LogicLong(0, SAMPLE_CLAN_ID));
    kick->setAllianceName(std::make_unique<String>(SAMPLE_CLAN_NAME));
    kick->setAllianceBadge(SAMPLE_CLAN_BADGE);
    auto mail = std::make_unique<AllianceMailAvatarStreamEntry>();
    mail->setMessage(std::make_unique<String>("Clan war this weekend: donate your spare cards!"));
    mail->setAllianceId(LogicLong(0, SAMPLE_CLAN_ID));
    mail->setAllianceName(std::make_unique<String>(SAMPLE_CLAN_NAME));
    mail->setAllianceBadge(SAMPLE_CLAN_BADGE);
    // The client drops entries without a sender, so the system message has one.
    auto admin = std::make_unique<AdminMessageAvatarStreamEntry>();
    admin->setTitle(std::make_unique<String>("Maintenance is over: thanks for waiting."));
    // The order matters: position i takes the age INBOX_AGES[i] and the id base + i in the loop
    // below. Adding a notice means extending the ages, this array and the loop's bound together,
    // and staying within the ten ids.
    std::unique_ptr<AvatarStreamEntry> entries[3] = {std::move(kick), std::move(mail), std::move(admin)};
    AvatarStreamMessage stream;
    stream.getEntries().makeEmpty();
    for (int32_t i = 0; i < 3; ++i) {
        entries[i]->setEntryId(LogicLong(0, base + i));
        // The leader who gave the first sample donation stands as the sender of all three, which
        // also meets the rule that an entry must have a sender.
        entries[i]->setSenderAvatarId(LogicLong(0, SAMPLE_DONATIONS[0][0]));
        entries[i]->setSenderName(std::make_unique<String>(leader.c_str()));
        entries[i]->setAgeSeconds(INBOX_AGES[i]);
        entries[i]->setNewFlag(true);
        stream.getEntries().add(std::move(entries[i]));
    }
    if (version != nullptr)
        *version = stream.getMessageVersion();
    return PeerMessages::payloadOf(stream);
}

// Builds the clan stream entry for a replay a player shares. Account 5 sharing replay 7002 gets
// the id 70000 + 5000 + 858 = 75858, as 7002 & 0x3ff is 858; sharing it again gives the same id.
std::vector<uint8_t> PeerServices::replaySharedPayload(int32_t accountLow, int32_t replayLow, const std::string& text,
                                                       int32_t* version)
{
    auto entry = std::make_unique<ReplayStreamEntry>();
    // One shared replay entry per player and replay.
    entry->setEntryId(LogicLong(0, 70000 + (accountLow % 1000) * 1000 + (replayLow & 0x3ff)));
    entry->setSenderAvatarId(LogicLong(0, accountLow));
    entry->setSenderName(std::make_unique<String>("You"));
    entry->setReplayId(LogicLong(0, replayLow));
    entry->setMessage(std::make_unique<String>(text.c_str()));
    AllianceStreamEntryMessage message;
    message.setEntry(std::move(entry));
    if (version != nullptr)
        *version = message.getMessageVersion();
    return PeerMessages::payloadOf(message);
}

// Adds the product or replaces its amount. It locks m_mutex itself, so it must not be called with
// that lock held.
void PeerServices::addKnownProduct(const std::string& productId, int32_t diamonds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_products[productId] = diamonds;
}

// Reads the store's table and sorts its rows by kind. Gem packs go to m_products with their
// diamonds; starter and offer packs go to m_packProducts with their kind, since what they contain
// depends on the player's current offer. The returned count covers gem packs alone, so 0 does not
// prove that no packs were read.
int32_t PeerServices::loadProducts()
{
    // The billing handler depends on these values: it uses 0 for "not a pack" and compares with 1
    // for a starter pack, so renumbering them here means changing it as well.
    constexpr int32_t kGemPackKind = 0;
    constexpr int32_t kStarterPackKind = 1;
    constexpr int32_t kOfferPackKind = 2;
    std::unique_ptr<kv::CsvTable> table(kv::CsvTable::load("/logic/csv/billing_packages.csv", 4));
    const kv::CsvSheet* sheet = table != nullptr ? table->getSheet() : nullptr;
    if (sheet == nullptr)
        return 0;
    const int32_t name = sheet->findColumn("Name");
    const int32_t diamonds = sheet->findColumn("Diamonds");
    const int32_t kind = sheet->findColumn("Shop");
    // A negative index means the column is missing. Nothing is stored in that case, instead of
    // registering products with wrong amounts.
    if (name < 0 || diamonds < 0 || kind < 0)
        return 0;
    int32_t added = 0;
    for (int32_t i = 0; i < sheet->getRowCount(); ++i) {
        const kv::CsvRow* row = sheet->getRow(i);
        if (row == nullptr || row->getString(name).empty())
            continue;
        if (row->getInt(kind) == kStarterPackKind || row->getInt(kind) == kOfferPackKind) {
            // Locked just for this one insertion. The gem pack path below calls addKnownProduct,
            // which takes the same mutex, so a lock around the whole loop would deadlock.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_packProducts[row->getString(name)] = row->getInt(kind);
            continue;
        }
        // Rows of any other kind are skipped, so a purchase of one is refused as an unknown
        // product.
        if (row->getInt(kind) != kGemPackKind)
            continue;
        addKnownProduct(row->getString(name), row->getInt(diamonds));
        ++added;
    }
    return added;
}

// Returns a copy made under the lock, so the caller can walk it while handlers go on working.
std::map<std::string, int32_t> PeerServices::knownProducts()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_products;
}

std::vector<std::string> PeerServices::processedTransactions()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::vector<std::string>(m_processed.begin(), m_processed.end());
}

// The member's role as it stands now, or 0 for somebody outside the clan, which covers unknown and
// kicked ids alike. Member 99902 starts with role 1; after a change to 3 this returns 3, and after
// a kick 0, even though the changed role is still stored.
int32_t PeerServices::sampleRole(int32_t idLow)
{
    std::string name;
    int32_t role = 0;
    if (!sampleMember(idLow, name, role))
        return 0;
    // Taken after the lookup, which reads constants only. Callers must not hold m_mutex
    // themselves.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_sampleKicked.count(idLow) != 0)
        return 0;
    // A changed role wins over the one in the sample table.
    const auto changed = m_sampleRoles.find(idLow);
    return changed != m_sampleRoles.end() ? changed->second : role;
}

// Kicks on behalf of a player: the member must be in the clan and the actor's role must be allowed
// to manage theirs. Sample members have a zero high id, so any other high half counts as unknown.
bool PeerServices::kickSampleMember(int32_t actorRole, int32_t memberHigh, int32_t memberLow)
{
    const int32_t role = memberHigh == 0 ? sampleRole(memberLow) : 0;
    if (role <= 0 || !AllianceRoles::mayManage(actorRole, role))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The role check above released its lock, so two kicks of one member can both get this far;
    // insert reports true to the first alone, and the other caller gets false.
    return m_sampleKicked.insert(memberLow).second;
}

// Tells who a sample member is by the fixed data, ignoring kicks and role changes; sampleRole adds
// those. On false the name and role keep what the caller put in them. It takes no lock.
bool PeerServices::sampleMember(int32_t idLow, std::string& name, int32_t& role)
{
    for (const SampleMember& member : kSampleMembers) {
        if (member.idLow == idLow) {
            name = member.name;
            role = member.role;
            return true;
        }
    }
    // The plain members have consecutive ids from SAMPLE_FILLER_FIRST_ID, with the end excluded.
    // The first is "Keeper 1".
    if (idLow >= SAMPLE_FILLER_FIRST_ID && idLow < SAMPLE_FILLER_FIRST_ID + kSampleFillers) {
        name = "Keeper " + std::to_string(idLow - SAMPLE_FILLER_FIRST_ID + 1);
        role = AllianceRoles::Member;
        return true;
    }
    return false;
}

bool PeerServices::lookUpPlayer(PeerConnection& link, int32_t& idLow, std::string& name)
{
    return m_playerLookup && m_playerLookup(link, idLow, name);
}

// Answers with the sample clan as this player sees it: the sample members who were not kicked, the
// player's real clan mates, and the player last. The first call on a connection also leads to the
// clan stream.
void PeerServices::sendSampleClan(PeerConnection& link)
{
    int32_t playerLow = 1;
    std::string playerName = "Peer player";
    lookUpPlayer(link, playerLow, playerName);
    AllianceDataMessage reply;
    AllianceHeaderEntry& header = reply.getEntry().getHeader();
    header.setAllianceId(LogicLong(0, SAMPLE_CLAN_ID));
    header.setName(std::make_unique<String>(SAMPLE_CLAN_NAME));
    const ClanSettings settings = sampleSettings();
    header.setBadge(settings.badge);
    header.setScore(SAMPLE_CLAN_SCORE);
    // Copied out so that the filter below runs without the lock. It calls sampleRole, which takes
    // the same mutex and would deadlock otherwise.
    std::set<int32_t> kicked;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        kicked = m_sampleKicked;
    }
    std::vector<std::pair<int32_t, std::string>> mates;
    if (m_clanMatesLookup)
        mates = m_clanMatesLookup(link);
    // The named members first, then the plain ones; kicked ones are gone.
    std::vector<int32_t> memberIds;
    for (const SampleMember& sample : kSampleMembers)
        memberIds.push_back(sample.idLow);
    for (int32_t i = 0; i < kSampleFillers; ++i)
        memberIds.push_back(SAMPLE_FILLER_FIRST_ID + i);
    memberIds.erase(std::remove_if(memberIds.begin(), memberIds.end(),
                                   [&](int32_t id) { return kicked.count(id) != 0 || sampleRole(id) == 0; }),
                    memberIds.end());
    // The one added is the player. The total has to be known before the entries are made, because
    // generatedMember uses it for the donation numbers and the header must agree with the list.
    const int32_t count = static_cast<int32_t>(memberIds.size() + mates.size()) + 1;
    header.setMemberCount(count);
    header.setAllianceType(settings.type);
    header.setRequiredScore(settings.requiredScore);
    // A tenth of the score, the same ratio the generated clans have.
    header.setDonations(SAMPLE_CLAN_SCORE / 10);
    header.setLocation(settings.location);
    reply.getEntry().setDescription(std::make_unique<String>(settings.description.c_str()));
    // Runs on through sample members, clan mates and the player, so the ranks go from 1 to the
    // member count without gaps or repeats.
    int32_t position = 0;
    for (const int32_t id : memberIds) {
        std::string name;
        int32_t role = 0;
        sampleMember(id, name, role);
        MemberValues values = generatedMember(position++, count);
        // generatedMember gives roles by position, which would make the fourth named member an
        // elder; the real role replaces it.
        values.role = sampleRole(id);
        reply.getEntry().getMembers().add(peerMember(id, name, values));
    }
    for (const auto& mate : mates) {
        MemberValues values = generatedMember(position++, count);
        // Clan mates are shown as plain members who are online, whatever role their position would
        // give.
        values.role = AllianceRoles::Member;
        values.online = true;
        reply.getEntry().getMembers().add(peerMember(mate.first, mate.second, values));
    }
    // The position is not advanced any more: the player is the last entry, with rank equal to the
    // count.
    MemberValues ownValues = generatedMember(position, count);
    ownValues.role = SAMPLE_PLAYER_ROLE;
    ownValues.online = true;
    reply.getEntry().getMembers().add(peerMember(playerLow, playerName, ownValues));
    int32_t points = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied under the lock, so that building and sending the chest happens outside it.
        points = m_sampleChestPoints;
    }
    reply.getEntry().setClanChest(sampleChest(points));
    PeerMessages::send(link, reply);

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The connection is marked before the stream is sent. A second request that arrives while
        // the replays are still being played thus gets the clan data again but does not queue
        // another stream.
        if (!m_sampleStreamSent.insert(link.getIndex()).second)
            return;
    }
    // The stream's replays are played the first time: it follows once they
    // are, the frames after this one answered meanwhile.
    if (m_replays != nullptr) {
        // The connection is passed back as an argument and not captured, because it may be gone by
        // the time the battles are played. The callback does hold this object, which must
        // therefore outlive the wait.
        m_replays->whenReady(link.getIndex(), [this](PeerConnection& later) { sendSampleStream(later); });
        return;
    }
    // Without a replay source the stream goes out at once, lacking its replay entries.
    sendSampleStream(link);
}

// Builds the sample clan's whole stream for one connection. It normally runs once the replays are
// ready; called earlier, replays() and teamReplays() would play the battles here and hold the
// caller for that time. The ages fall from 5400 to 60 seconds in the order of adding, and a new
// entry has to fit into that order.
void PeerServices::sendSampleStream(PeerConnection& link)
{
    AllianceStreamMessage stream;
    // Oldest first, as the stream lists them.
    const auto chat = [&stream](int32_t entry, const SampleMember& from, const char* text, int32_t age) {
        // Captures the stream by reference, so the lines land where they are called, between the
        // other entries. The call's position and its age must agree.
        auto line = std::make_unique<ChatStreamEntry>();
        line->setEntryId(LogicLong(0, entry));
        line->setSenderAvatarId(LogicLong(0, from.idLow));
        line->setSenderName(std::make_unique<String>(from.name));
        line->setSenderValueB(from.role);
        line->setAgeSeconds(age);
        line->setMessage(std::make_unique<String>(text));
        stream.getEntries().add(std::move(line));
    };
    // The oldest: a two-against-two battle a member shared.
    if (m_replays != nullptr && !m_replays->teamReplays().empty()) {
        const PeerReplay& replay = m_replays->teamReplays().front();
        // The client's own versions go on the entry, because the client decides by them whether it
        // can watch the recording.
        const PeerReplays::Versions versions = m_replays->clientVersions(link.getIndex());
        const SampleMember& sharer = kSampleMembers[3];
        auto shared = std::make_unique<ReplayStreamEntry>();
        shared->setEntryId(LogicLong(0, SAMPLE_TEAM_REPLAY_ENTRY_ID));
        shared->setSenderAvatarId(LogicLong(0, sharer.idLow));
        shared->setSenderName(std::make_unique<String>(sharer.name));
        shared->setSenderValueB(sharer.role);
        shared->setAgeSeconds(5400);
        shared->setReplayId(LogicLong(0, replay.replayLow));
        shared->setMessage(std::make_unique<String>("Our two against two!"));
        // The sharer is player 0 and the second sample member is the partner, player 2; the two
        // rivals are fixed.
        shared->setBattleLog(String(sampleTeamBattleLog(sharer, kSampleMembers[1], replay).c_str()));
        shared->setValueD(versions.major);
        shared->setValueE(versions.build);
        shared->setValueF(versions.content);
        shared->setValueG(321);
        shared->setValueH(2);
        // The replay's id and its key travel together in the entry; both must come from the same
        // recording.
        shared->setValueI(replay.replayKey);
        stream.getEntries().add(std::move(shared));
    }
    chat(99940, kSampleMembers[0], "Welcome back! The chest is filling up.", 3600);
    chat(99941, kSampleMembers[2], "Anyone up for a friendly battle later?", 1800);
    // A shared replay, then a friendly battle's result with its replay.
    if (m_replays != nullptr && !m_replays->replays().empty()) {
        // The shortest recording: a clan mate watching it waits the least.
        const std::vector<PeerReplay>& recorded = m_replays->replays();
        // Needs a list that is not empty, which the test above ensures. Of two equally short
        // recordings the first is taken.
        const PeerReplay& replay = *std::min_element(
            recorded.begin(), recorded.end(), [](const PeerReplay& a, const PeerReplay& b) { return a.ticks < b.ticks; });
        const PeerReplays::Versions versions = m_replays->clientVersions(link.getIndex());
        const SampleMember& sharer = kSampleMembers[2];
        auto shared = std::make_unique<ReplayStreamEntry>();
        shared->setEntryId(LogicLong(0, SAMPLE_REPLAY_ENTRY_ID));
        shared->setSenderAvatarId(LogicLong(0, sharer.idLow));
        shared->setSenderName(std::make_unique<String>(sharer.name));
        shared->setSenderValueB(sharer.role);
        shared->setAgeSeconds(1500);
        shared->setReplayId(LogicLong(0, replay.replayLow));
        shared->setMessage(std::make_unique<String>("Watch this one!"));
        shared->setBattleLog(String(sampleBattleLog(sharer, replay).c_str()));
        shared->setValueD(versions.major);
        shared->setValueE(versions.build);
        shared->setValueF(versions.content);
        shared->setValueG(1234);
        shared->setValueH(5);
        shared->setValueI(replay.replayKey);
        stream.getEntries().add(std::move(shared));
        // The friendly battle's result uses the recording shared just above: same replay id and
        // key, but with another member named as player 0. Both entries lead to one replay.
        const SampleMember& fighter = kSampleMembers[0];
        auto result = std::make_unique<ChallengeDoneStreamEntry>();
        result->setEntryId(LogicLong(0, SAMPLE_RESULT_ENTRY_ID));
        result->setSenderAvatarId(LogicLong(0, fighter.idLow));
        result->setSenderName(std::make_unique<String>(fighter.name));
        result->setSenderValueB(fighter.role);
        result->setAgeSeconds(1200);
        result->setBattleLog(std::make_unique<String>(sampleBattleLog(fighter, replay).c_str()));
        result->setValueW(versions.major);
        result->setValueX(versions.build);
        result->setValueY(versions.content);
        result->setValueZ(42);
        result->setHasReplay(true);
        result->setReplayId(LogicLong(0, replay.replayLow));
        result->setReplayValue(replay.replayKey);
        stream.getEntries().add(std::move(result));
    }
    // In the opening stream the request shows no donations, and an update follows when the player
    // donates.
    std::unique_ptr<DonateStreamEntry> request = sampleCardRequest();
    request->setAgeSeconds(900);
    stream.getEntries().add(std::move(request));
    // State 1 with an empty name: nobody has decided yet. The answer handler later sends the same
    // entry with its decision.
    std::unique_ptr<JoinRequestAllianceStreamEntry> join = sampleJoinRequest(1, std::string());
    join->setAgeSeconds(300);
    stream.getEntries().add(std::move(join));
    chat(99942, kSampleMembers[3], "Good luck in your battles!", 60);
    PeerMessages::send(link, stream);
}

// Adds the crowns of a finished battle to the clan chest and returns the refresh as bytes, for the
// caller to send. If the chest holds 10 and the account has 3, then 2 crowns give 12 points and an
// own share of 5. Calling it with 0 reports the current values.
std::vector<uint8_t> PeerServices::sampleChestRefresh(int32_t accountLow, int32_t crowns, int32_t* type,
                                                      int32_t* version)
{
    int32_t points = 0;
    int32_t own = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Negative crowns count as none, so the chest never loses points.
        m_sampleChestPoints += std::max(crowns, 0);
        // Adds to the account's share and reads the new value in one expression; an account seen
        // for the first time starts at 0. Both totals are read under one lock, so they belong to
        // the same moment.
        own = m_sampleCrowns[accountLow] += std::max(crowns, 0);
        points = m_sampleChestPoints;
    }
    AllianceCrownChestRefreshMessage refresh;
    refresh.setChest(sampleChest(points));
    refresh.setChestValue(own);
    if (type != nullptr)
        *type = AllianceCrownChestRefreshMessage::MESSAGE_TYPE;
    if (version != nullptr)
        *version = refresh.getMessageVersion();
    return PeerMessages::payloadOf(refresh);
}

// Joins the player to the sample clan. The order is: saved account, server command for the running
// game, confirmation, then the clan's data.
void PeerServices::joinSampleClan(PeerConnection& link)
{
    PeerClan sample;
    sample.idLow = SAMPLE_CLAN_ID;
    sample.name = SAMPLE_CLAN_NAME;
    sample.badge = SAMPLE_CLAN_BADGE;
    // The saved account keeps the clan, so the next home is in it.
    std::unique_ptr<LogicJoinAllianceCommand> command = peerJoinCommand(sample);
    if (m_accountCommand)
        m_accountCommand(link, *command);
    // The command ids come from one counter for all connections, raised before use, so the first
    // is one above the starting value.
    PeerMessages::sendServerCommand(link, *command, ++m_serverCommandIds);
    AllianceJoinOkMessage ok;
    // A second command is built because the message takes ownership of the one it is given, while
    // the first still belongs to this method.
    ok.setCommand(peerJoinCommand(sample));
    PeerMessages::send(link, ok);
    sendSampleClan(link);
}

// Registers the answers to the two stream entries that the player can act on: the stranger's join
// request and the card request.
void PeerServices::installSampleClan(GamePeer& peer)
{
    peer.onType(RespondToAllianceJoinRequestMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        RespondToAllianceJoinRequestMessage respond;
        // A frame that cannot be decoded is dropped without an answer; the other handlers that
        // decode do the same.
        if (!decodeClientFrame(frame, respond))
            return;
        // Both values are copied before destruct(), after which the message is no longer read. The
        // handlers here follow this order throughout.
        const LogicLong id = respond.getStreamEntryId();
        const bool accepted = respond.getAccept();
        respond.destruct();
        if (id.lowerInt != SAMPLE_JOIN_REQUEST_ID)
            return;
        int32_t playerLow = 1;
        std::string playerName = "Peer player";
        lookUpPlayer(link, playerLow, playerName);
        // The request shows who decided; an accepted stranger joins.
        AllianceStreamEntryMessage update;
        // State 3 is accepted and 2 is refused, with the player's name as the one who decided.
        // Refusing ends here; accepting goes on to add a join event.
        update.setEntry(sampleJoinRequest(accepted ? 3 : 2, playerName));
        PeerMessages::send(link, update);
        if (!accepted)
            return;
        auto event = std::make_unique<AllianceEventStreamEntry>();
        // An id of its own, 100 above the request's, so the event is a new stream entry and does
        // not take the request's place.
        event->setEntryId(LogicLong(0, SAMPLE_JOIN_REQUEST_ID + 100));
        event->setSenderAvatarId(LogicLong(0, playerLow));
        event->setSenderName(std::make_unique<String>(playerName.c_str()));
        event->setEventKind(JOIN_EVENT_KIND);
        event->setTargetAvatarId(LogicLong(0, 99990));
        event->setTargetName(std::make_unique<String>("Stranger Dee"));
        AllianceStreamEntryMessage joined;
        joined.setEntry(std::move(event));
        PeerMessages::send(link, joined);
    });
    peer.onType(DonateAllianceUnitMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        DonateAllianceUnitMessage donate;
        if (!decodeClientFrame(frame, donate))
            return;
        const LogicLong id = donate.getStreamEntryId();
        const int32_t card = donate.getSpellDataId();
        donate.destruct();
        // The entry and the card must both match the sample request. Anything else is logged, if a
        // log is set, and gets no answer.
        if (id.higherInt != 0 || id.lowerInt != SAMPLE_CARD_REQUEST_ID || card != SAMPLE_REQUESTED_CARD) {
            if (m_log)
                m_log("clan: a donation of card " + std::to_string(card) + " to stream entry " +
                      std::to_string(id.higherInt) + "-" + std::to_string(id.lowerInt) +
                      ", which no request of that card is: ignored");
            return;
        }
        int32_t playerLow = 1;
        std::string playerName;
        lookUpPlayer(link, playerLow, playerName);
        // The update is the full request, rebuilt with the donor's cards so far, and not just the
        // newest donation.
        std::unique_ptr<DonateStreamEntry> request = sampleCardRequest();
        int32_t donated = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Counted by player and not by connection, so the count goes on after a reconnect. The
            // new value is copied out under the lock for the loop below.
            donated = ++m_sampleDonations[playerLow];
        }
        // One donation is added per card given: at the third donation the entry lists three, all
        // from this player.
        for (int32_t i = 0; i < donated; ++i)
            request->addDonation(LogicLong(0, playerLow), card);
        AllianceStreamEntryMessage update;
        update.setEntry(std::move(request));
        PeerMessages::send(link, update);
    });
}

// Registers the handlers, first those grouped in helper methods and then the rest. The lambdas
// capture this object, so it has to stay alive for as long as the peer delivers frames.
void PeerServices::install(GamePeer& peer)
{
    installSampleClan(peer);
    installClanManagement(peer);
    installRankings(peer);
    installClanForms(peer);
    installFriendlyChallenges(peer);
    peer.onType(VisitHomeMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        VisitHomeMessage visit;
        if (!decodeClientFrame(frame, visit))
            return;
        // A request without an id becomes -1, -1, which cannot be taken for the player's own
        // zero-high id.
        const LogicLong wanted = visit.getAvatarId().value_or(LogicLong(-1, -1));
        visit.destruct();
        // Zero stands for "player unknown". The test below checks for it, so that a visit to id 0
        // is not taken for the player's own home.
        int32_t ownLow = 0;
        std::string ownName;
        lookUpPlayer(link, ownLow, ownName);
        VisitedHomeDataMessage reply;
        // The player's own profile is what its home holds, never a sample.
        if (wanted.higherInt == 0 && wanted.lowerInt == ownLow && ownLow != 0) {
            // The player's own profile comes from the saved home or not at all: without a lookup,
            // or when it fails, no answer is sent.
            if (m_ownProfileLookup && m_ownProfileLookup(link, reply))
                PeerMessages::send(link, reply);
            return;
        }
        // The role passed on is 0 for a player outside the sample clan. When no profile can be
        // filled for the id, nothing is sent.
        if (PeerProfiles::fill(wanted.higherInt, wanted.lowerInt, ownLow, ownName, sampleRole(wanted.lowerInt), reply))
            PeerMessages::send(link, reply);
    });
    // Role changes in the sample clan, checked here whatever the client
    // showed: the player's own role there must manage both the member's
    // role and the new one; a refused change gets no answer.
    peer.onType(ChangeAllianceMemberRoleMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        ChangeAllianceMemberRoleMessage change;
        if (!decodeClientFrame(frame, change))
            return;
        const LogicLong member = change.getMemberId();
        const int32_t role = change.getRole();
        change.destruct();
        // Reads the role as it stands now, so a member who was kicked counts as absent (0) and is
        // refused below.
        const int32_t current = sampleRole(member.lowerInt);
        // A negative value means that no role is saved, or that there is no lookup; the sample
        // role then stands in. A saved role of 0 is kept as it is.
        const int32_t saved = m_roleLookup ? m_roleLookup(link) : -1;
        const int32_t actor = saved < 0 ? SAMPLE_PLAYER_ROLE : saved;
        if (member.higherInt != 0 || current <= 0 || role < AllianceRoles::Member || role > AllianceRoles::CoLeader ||
            !AllianceRoles::mayManage(actor, current) || !AllianceRoles::mayManage(actor, role)) {
            // A refusal is counted but not answered.
            ++m_roleChangesRefused;
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Stored beside the sample table and not in it; sampleRole reads this map first, so
            // later lists and checks see the new role.
            m_sampleRoles[member.lowerInt] = role;
        }
        ChangeAllianceMemberRoleOkMessage ok;
        ok.setMemberId(member);
        ok.setRole(role);
        PeerMessages::send(link, ok);
    });
    peer.onType(SearchAlliancesMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        SearchAlliancesMessage search;
        if (!decodeClientFrame(frame, search))
            return;
        // Copied as text, so the filter stays valid on its own; a missing filter becomes an empty
        // one, which lets all names through.
        const std::string filter = search.getNameFilter() != nullptr ? search.getNameFilter()->c_str() : "";
        // The options: a member range, a least score (value B), a region
        // and open clans only.
        const int32_t fewest = search.getMinimumMembers();
        // Zero or less means no upper limit, as the filter below tests it only when positive. A
        // region of 0 likewise means any region.
        const int32_t most = search.getMaximumMembers();
        const int32_t leastScore = search.getSearchValueB();
        const int32_t region = search.getLocation();
        const bool openOnly = search.getJoinableOnly();
        AllianceListMessage reply;
        int32_t found = 0;
        // The sample clan is found too, after the others.
        const ClanSettings settings = sampleSettings();
        // The generated clans are copied so that the sample clan can be added to the same list and
        // go through the same filter.
        std::vector<PeerClan> candidates;
        candidates.reserve(m_clans.size() + 1);
        PeerClan sample;
        sample.idLow = SAMPLE_CLAN_ID;
        sample.name = SAMPLE_CLAN_NAME;
        sample.badge = settings.badge;
        sample.score = SAMPLE_CLAN_SCORE;
        sample.type = settings.type;
        sample.requiredScore = settings.requiredScore;
        // The names stay empty: the filter and the list header use nothing but the number of
        // members.
        sample.members.resize(SAMPLE_CLAN_MEMBERS);
        // The settings hold a region code, while a PeerClan holds an index that regionCode turns
        // back into a code. This finds the index that leads to the wanted code.
        for (int32_t index = 0; index < LogicStaticTables::getRegionCount(); ++index) {
            if (regionCode(index) == settings.location) {
                sample.regionIndex = index;
                break;
            }
        }
        candidates.insert(candidates.end(), m_clans.begin(), m_clans.end());
        // Being last, the sample clan is left out when MAX_SEARCH_RESULTS others have matched
        // already.
        candidates.push_back(std::move(sample));
        for (const PeerClan& clan : candidates) {
            if (found >= MAX_SEARCH_RESULTS)
                break;
            // The filter may match anywhere in the name, and upper and lower case differ: "olv"
            // finds "Wolves 3", "wolves" does not.
            if (!filter.empty() && clan.name.find(filter) == std::string::npos)
                continue;
            const int32_t members = static_cast<int32_t>(clan.members.size());
            if (members < fewest || (most > 0 && members > most) || clan.score < leastScore ||
                (region != 0 && regionCode(clan.regionIndex) != region) || (openOnly && clan.type != 1))
                continue;
            reply.getEntries().add(listHeader(clan));
            ++found;
        }
        search.destruct();
        PeerMessages::send(link, reply);
    });
    // Looks in three places in turn: the sample clan, the clans founded by players, then the
    // generated ones. An id found in none of them gets no answer.
    peer.onType(AskForAllianceDataMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        AskForAllianceDataMessage ask;
        if (!decodeClientFrame(frame, ask))
            return;
        const int32_t wanted = ask.getAllianceId().lowerInt;
        ask.destruct();
        if (wanted == SAMPLE_CLAN_ID) {
            sendSampleClan(link);
            bool first = false;
            if (m_friendChallenges) {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Insertion succeeds once per connection, so opening the clan again does not bring
                // the challenge a second time.
                first = m_friendChallenged.insert(link.getIndex()).second;
            }
            // After the clan's data: the client knows the friend by then.
            if (first)
                sendFriendChallenge(link, CHALLENGING_FRIEND, FRIEND_CHALLENGE_TEXT);
            return;
        }
        if (sendFoundedClanById(link, wanted))
            return;
        for (const PeerClan& clan : m_clans) {
            if (clan.idLow != wanted)
                continue;
            AllianceDataMessage reply;
            AllianceHeaderEntry& header = reply.getEntry().getHeader();
            header.setAllianceId(LogicLong(0, clan.idLow));
            header.setName(std::make_unique<String>(clan.name.c_str()));
            header.setMemberCount(static_cast<int32_t>(clan.members.size()));
            header.setBadge(clan.badge);
            header.setScore(clan.score);
            header.setAllianceType(clan.type);
            header.setRequiredScore(clan.requiredScore);
            header.setDonations(clan.donations);
            header.setLocation(regionCode(clan.regionIndex));
            reply.getEntry().setDescription(std::make_unique<String>("A clan of the test peer"));
            const int32_t count = static_cast<int32_t>(clan.members.size());
            // The member ids follow from the clan's id and the position. For clan 1003 the first
            // member is 100300, the same id the join stream gives as its sender.
            for (int32_t m = 0; m < count; ++m)
                reply.getEntry().getMembers().add(
                    peerMember(clan.idLow * 100 + m, clan.members[static_cast<size_t>(m)], generatedMember(m, count)));
            // Chests running (1) and completed (2) in turn.
            std::unique_ptr<LogicClanChest> chest = sampleChest(clan.score % 97);
            // Even clan ids have a running chest and odd ones a completed one, so both forms turn
            // up when browsing.
            chest->setState(clan.idLow % 2 == 0 ? 1 : 2);
            reply.getEntry().setClanChest(std::move(chest));
            PeerMessages::send(link, reply);
            return;
        }
    });
    peer.onType(JoinAllianceMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        JoinAllianceMessage join;
        if (!decodeClientFrame(frame, join))
            return;
        const int32_t wanted = join.getAllianceId().lowerInt;
        join.destruct();
        if (wanted == SAMPLE_CLAN_ID) {
            joinSampleClan(link);
            return;
        }
        const PeerClan* found = nullptr;
        // Runs through the whole list and keeps the last match; the ids are unique, so there is at
        // most one. The pointer stays valid because m_clans does not change once the handlers are
        // installed.
        for (const PeerClan& clan : m_clans)
            found = clan.idLow == wanted ? &clan : found;
        if (found == nullptr) {
            AllianceJoinFailedMessage failed;
            failed.setReason(JOIN_FAILED_UNKNOWN_CLAN);
            PeerMessages::send(link, failed);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Remembered by connection. Leaving looks here for the clan to leave, and
            // storeClanSettings uses it to refuse changes from a player who is a plain member.
            m_joinedClan[link.getIndex()] = found->idLow;
        }
        // The home learns of the clan by the server command; the stream follows.
        std::unique_ptr<LogicJoinAllianceCommand> command = peerJoinCommand(*found);
        PeerMessages::sendServerCommand(link, *command, ++m_serverCommandIds);
        AllianceJoinOkMessage ok;
        ok.setCommand(peerJoinCommand(*found));
        PeerMessages::send(link, ok);
        AllianceStreamMessage stream;
        for (size_t i = 0; i < JOIN_STREAM_ENTRIES; ++i) {
            // Ten ids per clan, so JOIN_STREAM_ENTRIES must not go above ten or the entries would
            // run into the next clan's. Clan 1003 uses 10030, 10031 and so on.
            const LogicLong entryId(0, found->idLow * 10 + static_cast<int32_t>(i));
            const LogicLong sender(0, found->idLow * 100);
            // The constructor gives each clan at least one member, so front() has something to
            // return.
            const String senderName(found->members.front().c_str());
            // The second entry is the join event, between a welcome line before it and "Good luck"
            // lines after it.
            if (i == 1) {
                auto event = std::make_unique<AllianceEventStreamEntry>();
                event->setEntryId(entryId);
                event->setSenderAvatarId(sender);
                event->setSenderName(std::make_unique<String>(senderName));
                event->setEventKind(JOIN_EVENT_KIND);
                // The connection's number stands for the new member's id here; no player lookup is
                // made in this handler.
                event->setTargetAvatarId(LogicLong(0, frame.connection));
                event->setTargetName(std::make_unique<String>("New member"));
                stream.getEntries().add(std::move(event));
                continue;
            }
            auto chat = std::make_unique<ChatStreamEntry>();
            chat->setEntryId(entryId);
            chat->setSenderAvatarId(sender);
            chat->setSenderName(std::make_unique<String>(senderName));
            chat->setMessage(std::make_unique<String>(i == 0 ? "Welcome to the clan" : "Good luck"));
            stream.getEntries().add(std::move(chat));
        }
        PeerMessages::send(link, stream);
    });
    // Echoes a chat line to the connection that sent it, with a new id and the sender filled in.
    peer.onType(ChatToAllianceStreamMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        ChatToAllianceStreamMessage chat;
        if (!decodeClientFrame(frame, chat))
            return;
        // The line comes back as the player's own: their id and name.
        int32_t playerLow = 1;
        std::string playerName = "Peer player";
        lookUpPlayer(link, playerLow, playerName);
        auto entry = std::make_unique<ChatStreamEntry>();
        // fetch_add returns the count before this line, so ids stay distinct when connections chat
        // at the same time. The third line of the run, on connection 5, gets 5000 + 2 * 16 + 5 =
        // 5037.
        entry->setEntryId(LogicLong(0, 5000 + static_cast<int32_t>(m_chatLines.fetch_add(1)) * 16 + frame.connection % 16));
        entry->setSenderAvatarId(LogicLong(0, playerLow));
        entry->setSenderName(std::make_unique<String>(playerName.c_str()));
        entry->setSenderValueB(SAMPLE_PLAYER_ROLE);
        // Takes the text out of the message, so it has to come before destruct().
        entry->setMessage(chat.takeMessage());
        chat.destruct();
        AllianceStreamEntryMessage echo;
        echo.setEntry(std::move(entry));
        PeerMessages::send(link, echo);
    });
    // The list is computed from the rank, so it is the same at each request: rank 1 has id 9001
    // and score 7990, and each rank below has 10 less.
    peer.onType(AskForAvatarRankingListMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame&) {
        AvatarRankingListMessage reply;
        reply.setTimerSeconds(RANKING_TIMER_SECONDS);
        for (int32_t rank = 1; rank <= RANKED_PLAYERS; ++rank) {
            auto entry = std::make_unique<AvatarRankingEntry>();
            entry->setEntryId(LogicLong(0, 9000 + rank));
            entry->setName(std::make_unique<String>(("Ranked " + std::to_string(rank)).c_str()));
            entry->setRank(rank);
            entry->setScore(8000 - rank * 10);
            // Must follow setScore, because it derives another value from the entry's score.
            fillRankedPlayer(*entry, rank);
            reply.getEntries().add(std::move(entry));
        }
        PeerMessages::send(link, reply);
    });
    peer.onType(BindFacebookAccountMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        BindFacebookAccountMessage bind;
        if (!decodeClientFrame(frame, bind))
            return;
        const std::string facebookId = bind.getFacebookId() != nullptr ? bind.getFacebookId()->c_str() : "";
        const bool force = bind.getForce();
        bind.destruct();
        int32_t idLow = 0;
        std::string name;
        const bool known = lookUpPlayer(link, idLow, name);
        // After the block below, 0 means that no other account stands in the way; any other value
        // is the account holding the id without a forced takeover.
        int32_t owner = 0;
        bool changed = false;
        // The lookup and the change happen under one lock, so two players binding the same id at
        // once cannot both find it free.
        if (known && !facebookId.empty()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto found = m_facebookOwners.find(facebookId);
            owner = found != m_facebookOwners.end() ? found->second : 0;
            // A forced bind takes the id over.
            if (owner == 0 || owner == idLow || force) {
                // Say account 12 holds the id and 15 asks for it. Without force nothing changes
                // and the owner stays 12; with force the id moves to 15 and is saved. Binding
                // one's own id again leaves changed false, which avoids a needless save.
                changed = owner != idLow;
                m_facebookOwners[facebookId] = idLow;
                owner = 0;
            }
        }
        // Called after the lock is released, because saving takes m_mutex again.
        if (changed)
            saveFacebookOwners();
        BoundOwner bound;
        if (owner != 0 && m_boundOwnerLookup && m_boundOwnerLookup(owner, bound)) {
            FacebookAccountAlreadyBoundMessage answer;
            BoundAccountRecord& account = answer.getAccount();
            account.setAccountId(LogicLong(0, bound.idLow));
            account.setPassToken(std::make_unique<String>(bound.passToken.c_str()));
            account.setFirstDisplayText(std::make_unique<String>(bound.name.c_str()));
            account.setDisplayNumber(bound.score);
            account.setSecondDisplayText(std::make_unique<String>(bound.clanName.c_str()));
            account.setSocialId(std::make_unique<String>(facebookId.c_str()));
            PeerMessages::send(link, answer);
            return;
        }
        FacebookAccountBoundMessage answer;
        answer.setResult(FACEBOOK_BOUND);
        PeerMessages::send(link, answer);
    });
    // Turns the Facebook ids the client sends into friends from the ranking: "fb-7" becomes
    // "Ranked 7" with id 9007, the same player as in the ranking list. Ids of any other form, or
    // with a rank out of range, are left out.
    peer.onType(AskForPlayingFacebookFriendsMessage::MESSAGE_TYPE,
                [this](PeerConnection& link, const PeerFrame& frame) {
        AskForPlayingFacebookFriendsMessage ask;
        if (!decodeClientFrame(frame, ask))
            return;
        FriendListMessage reply;
        reply.setListKind(FACEBOOK_FRIEND_LIST_KIND);
        reply.getEntries().makeEmpty();
        // The recognised ranks in the order asked for, for the hook below.
        std::vector<int32_t> ranks;
        for (int32_t i = 0; i < ask.getFriendIds().size(); ++i) {
            const String* id = ask.getFriendIds().get(i);
            // "fb-<rank>", the whole id.
            const std::string_view text =
                id != nullptr ? std::string_view(id->c_str(), static_cast<size_t>(id->getByteLength())) : "";
            // In the test that follows, the prefix has to be checked first: substr(3) throws on a
            // text shorter than three characters, and the || keeps it from running then.
            int64_t number = 0;
            if (text.substr(0, 3) != "fb-" || !parseWholeDecimal(text.substr(3), 1, RANKED_PLAYERS, number))
                continue;
            const int32_t rank = static_cast<int32_t>(number);
            auto entry = std::make_unique<FriendListEntry>();
            entry->setAvatarId(LogicLong(0, 9000 + rank));
            entry->setSecondId(LogicLong(0, 9000 + rank));
            entry->setName(std::make_unique<String>(("Ranked " + std::to_string(rank)).c_str()));
            entry->setFacebookId(std::make_unique<String>(id->c_str()));
            reply.getEntries().add(std::move(entry));
            ranks.push_back(rank);
        }
        // Not earlier: the loop reads pointers to strings held by the message.
        ask.destruct();
        PeerMessages::send(link, reply);
        // Runs after the list is sent, so whatever the hook sends to this client arrives when the
        // friends are known to it.
        if (m_friendsAsked)
            m_friendsAsked(link, ranks);
    });
    // The avatar stream asked for: the player's inbox, then the count of the
    // notices its opening brings (none once it was opened this run).
    peer.onType(AskForAvatarStreamMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame&) {
        int32_t idLow = 0;
        std::string name;
        // Without a known player there is no inbox to build, so neither the stream nor the count
        // is sent.
        if (!lookUpPlayer(link, idLow, name))
            return;
        int32_t version = 0;
        std::vector<uint8_t> stream = inboxPayload(idLow, &version);
        // inboxPayload returns finished bytes, so they go out as a raw frame, with the version it
        // reported.
        link.sendFrame(AvatarStreamMessage::MESSAGE_TYPE, version, stream);
        InboxCountMessage count;
        count.setCount(m_inboxOpened.count(idLow) != 0 ? 0 : static_cast<int32_t>(std::size(INBOX_ITEMS)));
        PeerMessages::send(link, count);
    });
    peer.onType(InboxOpenedMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame&) {
        int32_t idLow = 0;
        std::string name;
        // Remembered by player and not by connection, so the count stays 0 after a reconnect. The
        // list itself is sent again at each opening.
        if (lookUpPlayer(link, idLow, name))
            m_inboxOpened.insert(idLow);
        InboxListMessage list;
        list.getEntries().makeEmpty();
        for (const auto& item : INBOX_ITEMS) {
            auto entry = std::make_unique<InboxListEntry>();
            // Each item is a pair: the first text goes to text 3 and the second to text 2.
            entry->setText3(std::make_unique<String>(item[0]));
            entry->setText2(std::make_unique<String>(item[1]));
            list.getEntries().add(std::move(entry));
        }
        PeerMessages::send(link, list);
        InboxCountMessage count;
        // Clears the count that the avatar stream's answer had set.
        count.setCount(0);
        PeerMessages::send(link, count);
    });
    // Checks a purchase, delivers it and then confirms it. Gem packs bring a fixed amount of
    // diamonds; starter and offer packs bring the player's current offer. Whatever fails a check
    // gets the refusal at the end.
    peer.onType(AppleBillingRequestMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        AppleBillingRequestMessage request;
        if (!decodeClientFrame(frame, request))
            return;
        const std::string transaction = request.getTransactionId().c_str();
        const std::string product = request.getProductId().c_str();
        // A missing receipt becomes an empty one, in which neither id can be found, so the
        // purchase is refused.
        const std::vector<uint8_t> receipt = request.getReceipt().value_or(std::vector<uint8_t>());
        request.destruct();
        bool valid = false;
        int32_t amount = 0;
        int32_t packKind = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The store's receipt lists the queued transactions as JSON; the
            // purchase must be in it, for a known product, and not seen before.
            const auto known = m_products.find(product);
            const auto pack = m_packProducts.find(product);
            // Kind 0 means that the product is no pack. A product found in both tables is handled
            // as a pack.
            amount = known != m_products.end() ? known->second : 0;
            packKind = pack != m_packProducts.end() ? pack->second : 0;
            // The quotes around the ids make the search match whole JSON strings: the id "gems_1"
            // is not found inside "gems_10".
            valid = (known != m_products.end() || packKind != 0) &&
                    containsText(receipt, "\"" + transaction + "\"") &&
                    containsText(receipt, "\"" + product + "\"") && m_processed.count(transaction) == 0;
        }
        // A pack buys the player's current offer as the server keeps it, and
        // only an offer of the product's kind.
        int32_t offer = -1;
        if (valid && packKind != 0) {
            // The kind of the product and the kind of the offer must agree: kind 1 needs a starter
            // pack item, the other pack kind a special offer item. Buying one kind can thus not
            // deliver the other.
            valid = m_offerLookup && m_offerLookup(link, offer) && offer >= 0 &&
                    (packKind == 1 ? LogicStaticData::isStarterPackItem(offer)
                                   : LogicStaticData::isSpecialOfferPackItem(offer));
        }
        if (valid) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The lock was released while the offer was looked up, so the same transaction may
            // have come in on another connection. insert accepts it once, and just the request
            // that added it delivers. Recording it this late also leaves a purchase with no
            // fitting offer open to a later try.
            valid = m_processed.insert(transaction).second;
        }
        if (valid) {
            // What was bought arrives by a server command before the purchase
            // is confirmed, so a confirmed purchase never lacks it.
            if (packKind != 0) {
                LogicShopItemPurchaseCommand bought;
                bought.setShopItemId(offer);
                // The saved account gets the same command as the running game, so both end up with
                // the purchase.
                if (m_accountCommand)
                    m_accountCommand(link, bought);
                PeerMessages::sendServerCommand(link, bought, ++m_serverCommandIds);
                // The pack's chest opens as a bought chest does.
                if (m_purchasedChest) {
                    const std::vector<uint8_t> claim = m_purchasedChest(link);
                    // An empty claim means that there is no chest to open.
                    if (!claim.empty())
                        link.sendFrame(AvailableServerCommandMessage::MESSAGE_TYPE, 0, claim);
                }
            } else {
                LogicDiamondsAddedCommand diamonds;
                // Marks the diamonds as bought and not as a gift.
                diamonds.setFree(false);
                diamonds.setAmount(amount);
                if (m_accountCommand)
                    m_accountCommand(link, diamonds);
                PeerMessages::sendServerCommand(link, diamonds, ++m_serverCommandIds);
            }
            AppleBillingProcessedByServerMessage processed;
            processed.setTransactionId(String(transaction.c_str()));
            PeerMessages::send(link, processed);
            return;
        }
        // The transaction id goes back with the refusal, so the client can tell which purchase it
        // belongs to.
        BillingRequestFailedMessage refused;
        refused.setTransactionId(String(transaction.c_str()));
        refused.setErrorCode(2);
        refused.setFinishFlag(1);
        PeerMessages::send(link, refused);
    });
}

// Binds without asking: an earlier owner of the id is replaced. The inner block ends the lock
// before saving, since saveFacebookOwners locks m_mutex itself.
void PeerServices::bindFacebookId(const std::string& facebookId, int32_t idLow)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_facebookOwners[facebookId] = idLow;
    }
    saveFacebookOwners();
}

// Replaces the bindings and the saver together, so a save never pairs the old map with the new
// saver. Nothing is written at this point; the first later change does that.
void PeerServices::setFacebookBindings(std::map<std::string, int32_t> bindings, FacebookBindingsSaver saver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_facebookOwners = std::move(bindings);
    m_facebookSaver = std::move(saver);
}

// Hands a copy of all bindings to the saver, if one is set. Callers must not hold m_mutex, and the
// saver must not bind an id through this object, as it would wait for the save lock held here.
void PeerServices::saveFacebookOwners()
{
    // Held from the copy to the end of the write. Without it a thread with an older copy could
    // write after one with a newer copy and lose the newest binding.
    std::lock_guard<std::mutex> order(m_facebookSaveMutex);
    std::map<std::string, int32_t> bindings;
    FacebookBindingsSaver saver;
    {
        // Held for the copying alone, so a slow write does not keep the message handlers waiting.
        std::lock_guard<std::mutex> lock(m_mutex);
        bindings = m_facebookOwners;
        saver = m_facebookSaver;
    }
    if (saver)
        saver(bindings);
}

int32_t PeerServices::facebookOwner(const std::string& facebookId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_facebookOwners.find(facebookId);
    // 0 means that the id is not bound, the same meaning the binding handler gives it.
    return found != m_facebookOwners.end() ? found->second : 0;
}

// Turns a clan's region index into the code that messages carry. With 5 regions, index 7 wraps
// round to region 2. Without region data the code is 0, which a search request uses for "any
// region".
int32_t PeerServices::regionCode(int32_t regionIndex)
{
    const int32_t count = LogicStaticTables::getRegionCount();
    const LogicRegionData* region = count > 0 ? LogicStaticTables::getRegion(regionIndex % count) : nullptr;
    return region != nullptr ? region->m_code : 0;
}

// Makes up a member's numbers from position m (0 is the leader) among n members. There is no
// randomness, so opening a clan again shows the same list. Trophies fall with the position, so the
// order of the list is also the ranking.
PeerServices::MemberValues PeerServices::generatedMember(int32_t m, int32_t n)
{
    MemberValues values;
    // A leader, then co-leaders, elders and members by rank.
    values.role = m == 0 ? AllianceRoles::Leader
                         : (m < 3 ? AllianceRoles::CoLeader : (m < 8 ? AllianceRoles::Elder : AllianceRoles::Member));
    // Position 0 has 4000 and position 49 has 1403, so trophies stay well above zero for a clan of
    // 50.
    values.trophies = 4000 - m * 53;
    // Wraps below 300: in a clan of 50, position 0 gets 350 % 300 = 50 and position 10 gets 280.
    values.donations = (n - m) * 7 % 300;
    values.rank = m + 1;
    // Position 1 (rank 2) was fourth and has risen, position 2 (rank 3) was second and has fallen;
    // positions 0 and 3 have no previous rank. The pattern repeats by fours.
    values.previousRank = m % 4 == 1 ? m + 3 : (m % 4 == 2 ? m : 0);
    values.gears = (m * 13) % 40;
    // Every fifth position has a timer running: position 4 gets 3600 + 240 = 3840, the others 0.
    values.gearsTimer = m % 5 == 4 ? 3600 + m * 60 : 0;
    values.online = m % 3 == 0;
    return values;
}

// The short form of a clan for search results and the list of joinable clans. The member count is
// the size of the names list, so a clan built for listing needs that list sized even when the
// names are empty.
std::unique_ptr<AllianceHeaderEntry> PeerServices::listHeader(const PeerClan& clan)
{
    auto header = std::make_unique<AllianceHeaderEntry>();
    header->setAllianceId(LogicLong(0, clan.idLow));
    header->setName(std::make_unique<String>(clan.name.c_str()));
    header->setBadge(clan.badge);
    header->setMemberCount(static_cast<int32_t>(clan.members.size()));
    header->setScore(clan.score);
    header->setAllianceType(clan.type);
    header->setRequiredScore(clan.requiredScore);
    header->setLocation(regionCode(clan.regionIndex));
    return header;
}

// Removes a member without any check of roles. Unknown ids are ignored, so the kicked set holds
// sample members only; kicking somebody twice changes nothing.
void PeerServices::kickSampleMember(int32_t idLow)
{
    std::string name;
    int32_t role = 0;
    if (!sampleMember(idLow, name, role))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sampleKicked.insert(idLow);
}

void PeerServices::installClanManagement(GamePeer& peer)
{
    // Leaving: the saved account and the game leave the clan the player
    // joined this run (a fixture account stands in the sample clan).
    peer.onType(LeaveAllianceMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame&) {
        // The fallback for a connection that has not joined a generated clan.
        int32_t clanLow = SAMPLE_CLAN_ID;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto joined = m_joinedClan.find(link.getIndex());
            if (joined != m_joinedClan.end())
                clanLow = joined->second;
            // Forgotten after leaving: a second leave, or a change of settings, then refers to the
            // sample clan again. Erasing a connection that has no entry does nothing.
            m_joinedClan.erase(link.getIndex());
        }
        auto command = std::make_unique<LogicLeaveAllianceCommand>();
        command->setAllianceId(new LogicLong(0, clanLow));
        if (m_accountCommand)
            m_accountCommand(link, *command);
        PeerMessages::sendServerCommand(link, *command, ++m_serverCommandIds);
        AllianceLeaveOkMessage ok;
        // The confirmation takes ownership of its command, so it gets one of its own with the same
        // clan id.
        auto carried = std::make_unique<LogicLeaveAllianceCommand>();
        carried->setAllianceId(new LogicLong(0, clanLow));
        ok.setCommand(std::move(carried));
        PeerMessages::send(link, ok);
    });
    // The clans a player may join at once: the open ones with room.
    peer.onType(AskForJoinableAlliancesListMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame&) {
        JoinableAllianceListMessage reply;
        int32_t listed = 0;
        for (const PeerClan& clan : m_clans) {
            if (listed >= MAX_SEARCH_RESULTS)
                break;
            // 50 is also the largest size the constructor makes. Open clans of that size count as
            // full and are not offered.
            if (clan.type != 1 || clan.members.size() >= 50)
                continue;
            reply.getEntries().add(listHeader(clan));
            ++listed;
        }
        PeerMessages::send(link, reply);
    });
    // A closed clan takes requests; nobody answers them in this world.
    peer.onType(RequestJoinAllianceMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        RequestJoinAllianceMessage request;
        if (!decodeClientFrame(frame, request))
            return;
        const int32_t wanted = request.getAllianceId().lowerInt;
        request.destruct();
        bool known = false;
        for (const PeerClan& clan : m_clans)
            known = known || clan.idLow == wanted;
        // The request itself is not stored: a known clan is confirmed and that ends it.
        if (!known) {
            AllianceJoinFailedMessage failed;
            failed.setReason(JOIN_FAILED_UNKNOWN_CLAN);
            PeerMessages::send(link, failed);
            return;
        }
        AllianceJoinRequestOkMessage ok;
        PeerMessages::send(link, ok);
    });
}

// Adds the details shared by both player rankings. The previous rank lies two above to two below
// the present one and never under 1: rank 2 was 2 + 4 - 2 = 4, rank 3 was 3 + 1 - 2 = 2. The
// entry's score must be set before the call.
void PeerServices::fillRankedPlayer(AvatarRankingEntry& entry, int32_t rank) const
{
    // Movement since the last season's list: some up, some down, every
    // ninth new (no previous rank).
    entry.setPreviousRank(rank % 9 == 0 ? 0 : std::max(1, rank + (rank * 7) % 5 - 2));
    // Up to 120 above the present score: rank 3 with 7970 gets 8090, while rank 4 gets just its
    // score.
    entry.setValueD(entry.getScore() + 40 * (rank % 4));
    // Every fourth rank has no clan. The test for an empty list also guards the division by its
    // size below.
    if (rank % 4 != 0 && !m_clans.empty()) {
        // Picked by rank, so a player keeps the same clan from one request to the next.
        const PeerClan& clan = m_clans[static_cast<size_t>(rank) % m_clans.size()];
        entry.setHasClan(true);
        entry.setClanId(LogicLong(0, clan.idLow));
        entry.setClanName(std::make_unique<String>(clan.name.c_str()));
        entry.setClanBadge(clan.badge);
    }
}

// The clans by score, highest first, with the sample clan among them. The local list takes every
// second generated clan and is cut to LOCAL_RANKED_CLANS entries; the global one takes them all.
std::vector<PeerClan> PeerServices::rankedClans(bool local) const
{
    std::vector<PeerClan> ranked;
    for (size_t i = 0; i < m_clans.size(); ++i) {
        if (!local || i % 2 == 0)
            ranked.push_back(m_clans[i]);
    }
    const auto byScore = [](const PeerClan& a, const PeerClan& b) { return a.score > b.score; };
    // This sort has to come before the cut below, so that the clans dropped are those with the
    // lowest scores. Equal scores keep their generated order.
    std::stable_sort(ranked.begin(), ranked.end(), byScore);
    // The region always holds the sample clan, so its members find it.
    if (local && ranked.size() >= static_cast<size_t>(LOCAL_RANKED_CLANS))
        ranked.resize(static_cast<size_t>(LOCAL_RANKED_CLANS) - 1);
    // Added after the cut, which left one place for it: with a limit of 10, nine others stay and
    // this makes ten. However low its score, it cannot be cut.
    PeerClan sample;
    sample.idLow = SAMPLE_CLAN_ID;
    sample.name = SAMPLE_CLAN_NAME;
    sample.badge = SAMPLE_CLAN_BADGE;
    sample.score = SAMPLE_CLAN_SCORE;
    sample.members.resize(SAMPLE_CLAN_MEMBERS);
    ranked.push_back(sample);
    // Moves the sample clan to its place by score. Since it was added last and the sort is stable,
    // it stands after others with an equal score.
    std::stable_sort(ranked.begin(), ranked.end(), byScore);
    return ranked;
}

void PeerServices::installRankings(GamePeer& peer)
{
    peer.onType(AskForAvatarLocalRankingListMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame&) {
        AvatarLocalRankingListMessage reply;
        for (int32_t rank = 1; rank <= LOCAL_RANKED_PLAYERS; ++rank) {
            auto entry = std::make_unique<AvatarRankingEntry>();
            entry->setEntryId(LogicLong(0, 9500 + rank));
            entry->setName(std::make_unique<String>(("Local " + std::to_string(rank)).c_str()));
            entry->setRank(rank);
            // Rank 1 has 4980 and each rank below has 20 less. It is set before fillRankedPlayer,
            // which reads it.
            entry->setScore(5000 - rank * 20);
            fillRankedPlayer(*entry, rank);
            reply.getEntries().add(std::move(entry));
        }
        PeerMessages::send(link, reply);
    });
    peer.onType(AskForAllianceRankingListMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        AskForAllianceRankingListMessage ask;
        if (!decodeClientFrame(frame, ask))
            return;
        const bool local = ask.getLocal();
        ask.destruct();
        const std::vector<PeerClan> ranked = rankedClans(local);
        // The global and local answers are different message types with the same entries. One of
        // the two is filled and sent, and the other stays empty.
        AllianceRankingListMessage global;
        AllianceLocalRankingListMessage region;
        for (size_t i = 0; i < ranked.size(); ++i) {
            const PeerClan& clan = ranked[i];
            // The rank is the position in the sorted list, so clans with equal scores still get
            // different ranks.
            const int32_t rank = static_cast<int32_t>(i) + 1;
            auto entry = std::make_unique<AllianceRankingEntry>();
            entry->setEntryId(LogicLong(0, clan.idLow));
            entry->setName(std::make_unique<String>(clan.name.c_str()));
            entry->setRank(rank);
            // Every seventh clan is new, with no previous rank. Otherwise the shift is -2 to 2 and
            // the result never under 1: rank 1 was 1 + 3 - 2 = 2.
            entry->setPreviousRank(rank % 7 == 0 ? 0 : std::max(1, rank + (rank * 3) % 5 - 2));
            entry->setScore(clan.score);
            entry->setBadge(clan.badge);
            entry->setMemberCount(static_cast<int32_t>(clan.members.size()));
            (local ? region.getEntries() : global.getEntries()).add(std::move(entry));
        }
        if (local)
            PeerMessages::send(link, region);
        else
            PeerMessages::send(link, global);
    });
}

// Copies made under the lock, so a later change of settings does not show in the result.
std::vector<PeerServices::FoundedClan> PeerServices::foundedClans()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<FoundedClan> clans;
    for (const auto& entry : m_foundedClans)
        clans.push_back(entry.second);
    return clans;
}

// A founded clan has its leader as its sole member, hence the fixed count of 1. Callers pass a
// copy of their own and not the stored clan, so no lock is needed while sending.
void PeerServices::sendFoundedClan(PeerConnection& link, const FoundedClan& clan)
{
    AllianceDataMessage reply;
    AllianceHeaderEntry& header = reply.getEntry().getHeader();
    header.setAllianceId(LogicLong(0, clan.idLow));
    header.setName(std::make_unique<String>(clan.name.c_str()));
    header.setBadge(clan.badge);
    header.setAllianceType(clan.clanType);
    header.setRequiredScore(clan.requiredScore);
    header.setLocation(clan.location);
    header.setMemberCount(1);
    reply.getEntry().setDescription(std::make_unique<String>(clan.description.c_str()));
    auto leader = std::make_unique<AllianceMemberEntry>();
    LogicLong leaderId(0, clan.leaderLow);
    leader->setAccountId(&leaderId);
    String leaderName(clan.leaderName.c_str());
    leader->setText1(&leaderName);
    reply.getEntry().getMembers().add(std::move(leader));
    PeerMessages::send(link, reply);
}

// False means that the id is no founded clan, and the caller goes on to look among the generated
// ones.
bool PeerServices::sendFoundedClanById(PeerConnection& link, int32_t idLow)
{
    FoundedClan clan;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_foundedClans.find(idLow);
        if (found == m_foundedClans.end())
            return false;
        // Copied so that the lock is released before the message is sent.
        clan = found->second;
    }
    sendFoundedClan(link, clan);
    return true;
}

// Founds a clan, or answers why not. The clan comes in by value because the leader and the id are
// filled in here, and the completed copy is what gets stored and sent.
void PeerServices::createClan(PeerConnection& link, FoundedClan clan)
{
    int32_t gold = 0;
    // True when both the player and their gold are known; without a gold lookup no clan can be
    // founded.
    const bool known = lookUpPlayer(link, clan.leaderLow, clan.leaderName) && m_goldLookup && m_goldLookup(link, gold);
    int32_t refused = 0;
    {
        // One lock covers the check of the name and the insertion, so two players cannot found
        // clans of the same name at the same moment.
        std::lock_guard<std::mutex> lock(m_mutex);
        bool taken = clan.name == SAMPLE_CLAN_NAME;
        for (const PeerClan& other : m_clans)
            taken = taken || other.name == clan.name;
        for (const auto& entry : m_foundedClans)
            taken = taken || entry.second.name == clan.name;
        // Tested first, so a taken name is reported as such even when the gold is also short.
        // Names must be exactly equal to clash.
        if (taken) {
            refused = CLAN_NAME_TAKEN;
        } else if (!known || clan.name.size() < 3 || gold < LogicStaticData::getAllianceCreateCost()) {
            // The player or gold is unknown, the name has fewer than three bytes, or the gold does
            // not cover the cost.
            refused = CLAN_NOT_CREATED;
        } else {
            // Counting on from the map's size gives unique ids because founded clans are not
            // removed again. Code that erased one would need another way to number them.
            clan.idLow = FIRST_FOUNDED_CLAN_ID + static_cast<int32_t>(m_foundedClans.size());
            m_foundedClans[clan.idLow] = clan;
        }
    }
    if (refused != 0) {
        AllianceCreateFailedMessage failed;
        failed.setReason(refused);
        PeerMessages::send(link, failed);
        return;
    }
    // Holds just the fields that peerJoinCommand reads.
    PeerClan joined;
    joined.idLow = clan.idLow;
    joined.name = clan.name;
    joined.badge = clan.badge;
    // The founder leads it and pays for it, on the saved account as well.
    std::unique_ptr<LogicJoinAllianceCommand> command = peerJoinCommand(joined);
    // Marks the join as a founding, which is what tells it apart from joining a clan that exists.
    command->setCreated(true);
    if (m_accountCommand)
        m_accountCommand(link, *command);
    PeerMessages::sendServerCommand(link, *command, ++m_serverCommandIds);
    sendFoundedClan(link, clan);
    AllianceOnlineStatusUpdatedMessage online;
    online.setOnlineCount(1);
    PeerMessages::send(link, online);
}

void PeerServices::installClanForms(GamePeer& peer)
{
    peer.onType(CreateAllianceMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        CreateAllianceMessage create;
        if (!decodeClientFrame(frame, create))
            return;
        FoundedClan clan;
        // A missing name becomes empty, and createClan then refuses it as too short.
        clan.name = create.getName() != nullptr ? create.getName()->c_str() : "";
        clan.description = create.getDescription() != nullptr ? create.getDescription()->c_str() : "";
        clan.badge = create.getBadge();
        clan.clanType = create.getAllianceType();
        clan.requiredScore = create.getRequiredScore();
        clan.location = create.getLocation();
        create.destruct();
        createClan(link, std::move(clan));
    });
    peer.onType(ChangeAllianceSettingsMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        ChangeAllianceSettingsMessage change;
        if (!decodeClientFrame(frame, change))
            return;
        AllianceFullEntryUpdateMessage update;
        update.setDescription(String(change.getDescription() != nullptr ? change.getDescription()->c_str() : ""));
        update.setBadge(change.getBadge());
        update.setAllianceType(change.getAllianceType());
        update.setRequiredScore(change.getRequiredScore());
        update.setLocation(change.getLocation());
        change.destruct();
        // Read back from the update, because the request has been destructed by now. This also
        // keeps what is stored equal to what is announced.
        ClanSettings settings;
        settings.description = update.getDescription().c_str();
        settings.badge = update.getBadge();
        settings.type = update.getAllianceType();
        settings.requiredScore = update.getRequiredScore();
        settings.location = update.getLocation();
        // Members hear the change only when the server kept it.
        if (storeClanSettings(link, settings))
            PeerMessages::send(link, update);
    });
}

// The sample clan's settings: those a player saved in this run, otherwise the defaults with the
// first region. Returned as a copy, so that callers read them without the lock.
PeerServices::ClanSettings PeerServices::sampleSettings()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_sampleSettings)
            return *m_sampleSettings;
    }
    ClanSettings settings;
    settings.location = regionCode(0);
    return settings;
}

// Works out which clan the player may change. One they founded comes first, then the sample clan,
// unless they joined a generated clan on this connection. False means that nothing was stored, and
// the caller then announces nothing.
bool PeerServices::storeClanSettings(PeerConnection& link, const ClanSettings& settings)
{
    // Stays 0 for an unknown player, so that no founder is matched by accident as long as no clan
    // is led by id 0.
    int32_t playerLow = 0;
    std::string playerName;
    lookUpPlayer(link, playerLow, playerName);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_foundedClans) {
        FoundedClan& clan = entry.second;
        // The first clan this player leads, in the map's order, takes the change.
        if (clan.leaderLow != playerLow)
            continue;
        clan.description = settings.description;
        clan.badge = settings.badge;
        clan.clanType = settings.type;
        clan.requiredScore = settings.requiredScore;
        clan.location = settings.location;
        return true;
    }
    // A player who joined a generated clan this run is a plain member there;
    // otherwise the player stands in the sample clan as its co-leader.
    if (m_joinedClan.count(link.getIndex()) != 0)
        return false;
    // Replaces the settings for all connections, and searches and clan data use them from then on.
    m_sampleSettings = std::make_unique<ClanSettings>(settings);
    return true;
}

namespace {

// Leaves exactly one challenge entry in the stream. Shared by the version that sends and the one
// that returns bytes, so both look the same to the client.
void fillFriendChallenge(AvatarStreamMessage& stream, int32_t entryLow, int32_t challengerLow, const std::string& name,
                         const std::string& message)
{
    auto challenge = std::make_unique<FriendlyChallengeAvatarStreamEntry>();
    challenge->setEntryId(LogicLong(0, entryLow));
    challenge->setSenderAvatarId(LogicLong(0, challengerLow));
    challenge->setSenderName(std::make_unique<String>(name.c_str()));
    challenge->setMessage(std::make_unique<String>(message.c_str()));
    stream.getEntries().makeEmpty();
    stream.getEntries().add(std::move(challenge));
}

}  // namespace

// Sends a sample member's challenge to one connection; an id that is no sample member gives false
// and sends nothing. The accept handler recognises the challenge by this entry id, the base plus
// the friend's id, so both places must use the same sum.
bool PeerServices::sendFriendChallenge(PeerConnection& link, int32_t friendLow, const std::string& message)
{
    std::string name;
    int32_t role = 0;
    if (!sampleMember(friendLow, name, role))
        return false;
    AvatarStreamMessage stream;
    fillFriendChallenge(stream, FRIEND_CHALLENGE_ENTRY_BASE + friendLow, friendLow, name, message);
    return PeerMessages::send(link, stream);
}

// The same challenge as bytes, with the entry id and the challenger chosen by the caller. The type
// and version pointers are written without a test, so neither may be null, unlike in the other
// payload methods.
std::vector<uint8_t> PeerServices::friendChallengePayload(int32_t entryLow, int32_t challengerLow,
                                                          const std::string& name, const std::string& message,
                                                          int32_t* type, int32_t* version)
{
    AvatarStreamMessage stream;
    fillFriendChallenge(stream, entryLow, challengerLow, name, message);
    *type = AvatarStreamMessage::MESSAGE_TYPE;
    *version = stream.getMessageVersion();
    return PeerMessages::payloadOf(stream);
}

void PeerServices::installFriendlyChallenges(GamePeer& peer)
{
    peer.onType(AcceptFriendlyChallengeMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        AcceptFriendlyChallengeMessage accept;
        if (!decodeClientFrame(frame, accept))
            return;
        const LogicLong challenger = accept.getChallengerId();
        const LogicLong entry = accept.getChallengeEntryId();
        accept.destruct();
        std::string name;
        int32_t role = 0;
        // A challenger who is neither a sample member nor one of the ranked Facebook friends is
        // taken for a real player and passed on to the callback with the entry id. Without a
        // callback the frame is dropped.
        if (challenger.higherInt == 0 && !sampleMember(challenger.lowerInt, name, role) &&
            peerfriendly::facebookRank(challenger.lowerInt, RANKED_PLAYERS) == 0) {
            // Another player's challenge: the server's players decide.
            if (m_playerChallengeAccept)
                m_playerChallengeAccept(link, challenger, entry);
            return;
        }
        // A seeded friend's open challenge.
        if (challenger.higherInt != 0 || entry.lowerInt != FRIEND_CHALLENGE_ENTRY_BASE + challenger.lowerInt)
            return;
        // Reached when the entry id is the base plus the challenger's own id, so an acceptance
        // that names some other entry is not counted.
        ++m_friendlyAccepts;
        FriendlyChallengeAcceptedMessage accepted;
        // Both ids go back as they came in. The battle is started after this answer, by the
        // callback below.
        accepted.setFirstId(challenger);
        accepted.setSecondId(entry);
        PeerMessages::send(link, accepted);
        // The friend is not a player here: the built-in AI plays the friend.
        if (m_friendlyAccept)
            m_friendlyAccept(link);
    });
    // Confirms at once without reading the frame; nothing about an open challenge is changed here.
    peer.onType(CancelFriendlyChallengeMessage::MESSAGE_TYPE, [](PeerConnection& link, const PeerFrame&) {
        CancelFriendlyChallengeDoneMessage done;
        PeerMessages::send(link, done);
    });
}

// A clan mail as bytes, marked as new. The caller supplies the entry id and must keep it distinct
// from the recipient's other entries. The clan's id uses both halves, since the mail may come from
// a clan outside this generated world.
std::vector<uint8_t> PeerServices::clanMailPayload(const PeerClanMail& mail, int32_t entryLow, int32_t* version)
{
    auto entry = std::make_unique<AllianceMailAvatarStreamEntry>();
    entry->setEntryId(LogicLong(0, entryLow));
    // The client drops entries without a sender.
    entry->setSenderAvatarId(LogicLong(0, mail.senderLow));
    entry->setSenderName(std::make_unique<String>(mail.senderName.c_str()));
    entry->setNewFlag(true);
    entry->setMessage(std::make_unique<String>(mail.text.c_str()));
    entry->setAllianceId(LogicLong(mail.clanHigh, mail.clanLow));
    entry->setAllianceName(std::make_unique<String>(mail.clanName.c_str()));
    entry->setAllianceBadge(mail.badge);
    AvatarStreamMessage stream;
    stream.getEntries().makeEmpty();
    stream.getEntries().add(std::move(entry));
    if (version != nullptr)
        *version = stream.getMessageVersion();
    return PeerMessages::payloadOf(stream);
}
