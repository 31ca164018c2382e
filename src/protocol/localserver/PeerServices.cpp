/*
 * Answers client frames for a local test server: it builds a small world and registers handlers by
 * message type on the TestPeer. Typically a handler decodes the frame, copies the fields it needs,
 * destructs the request and sends its replies through PeerMessages. There are two kinds of clan:
 * those generated from the seed, held in m_clans, and one sample clan made of constants plus state
 * that changes at run time. That state is guarded by m_mutex, which is released before anything is
 * sent. Knowledge of player accounts comes from callbacks that may be unset.
 */
#include "protocol/localserver/PeerServices.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "foundation/data/csv/CsvRow.h"
#include "foundation/data/csv/CsvSheet.h"
#include "foundation/data/csv/CsvTable.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/alliance/AllianceMemberEntry.h"
#include "protocol/wire/account/BindFacebookAccountMessage.h"
#include "protocol/wire/account/FacebookAccountAlreadyBoundMessage.h"
#include "protocol/wire/account/FacebookAccountBoundMessage.h"
#include "protocol/wire/billing/AppleBillingProcessedByServerMessage.h"
#include "protocol/wire/billing/AppleBillingRequestMessage.h"
#include "protocol/wire/billing/BillingRequestFailedMessage.h"
#include "protocol/codec/ByteStream.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "logic/commands/server/LogicDiamondsAddedCommand.h"
#include "logic/commands/server/LogicJoinAllianceCommand.h"
#include "logic/chests/LogicClanChest.h"
#include "protocol/wire/clan/DonateAllianceUnitMessage.h"
#include "protocol/wire/clan/RespondToAllianceJoinRequestMessage.h"
#include "protocol/wire/clanstream/DonateStreamEntry.h"
#include "protocol/wire/clanstream/ChallengeDoneStreamEntry.h"
#include "protocol/wire/clanstream/ReplayStreamEntry.h"
#include "protocol/localserver/PeerReplays.h"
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
#include "protocol/wire/clanstream/ChallengeStreamEntry.h"
#include "protocol/wire/clanstream/ChatStreamEntry.h"
#include "protocol/wire/clanstream/ChatToAllianceStreamMessage.h"
#include "protocol/wire/ranking/AskForAvatarRankingListMessage.h"
#include "protocol/wire/ranking/AvatarRankingEntry.h"
#include "protocol/wire/ranking/AvatarRankingListMessage.h"
#include "protocol/wire/replay/InboxCountMessage.h"
#include "protocol/wire/replay/InboxListEntry.h"
#include "protocol/wire/replay/InboxListMessage.h"
#include "protocol/wire/replay/InboxOpenedMessage.h"
#include "protocol/wire/social/AskForPlayingFacebookFriendsMessage.h"
#include "protocol/wire/social/FriendListEntry.h"
#include "protocol/wire/social/FriendListMessage.h"
#include "protocol/localserver/PeerConnection.h"
#include "protocol/localserver/PeerFrame.h"
#include "protocol/localserver/PeerMessages.h"
#include "protocol/localserver/PeerProfiles.h"
#include "protocol/wire/home/VisitHomeMessage.h"
#include "protocol/wire/clan/ChangeAllianceMemberRoleMessage.h"
#include "protocol/wire/clan/ChangeAllianceMemberRoleOkMessage.h"
#include "logic/alliance/AllianceRoles.h"
#include "protocol/wire/home/VisitedHomeDataMessage.h"
#include "protocol/localserver/TestPeer.h"

namespace {

// A small deterministic generator (the same world on every platform).
struct PeerServiceRandom {
    // Must not be 0: the shifts and exclusive ors in next() turn 0 into 0 again, so the generator
    // would stand still.
    uint32_t state;
    uint32_t next()
    {
        // One xorshift step on unsigned 32-bit values, where overflow simply drops the high bits.
        // From state 1 the three lines give 8193, 8193 and 270369. Changing a shift or the order
        // changes the generated clans.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Gives 0 to bound - 1, so bound must be positive; 0 would divide by zero. With 270369 from
    // next(), below(8) is 1. The modulo is taken unsigned because large states would be negative
    // as int32_t.
    int32_t below(int32_t bound) { return static_cast<int32_t>(next() % static_cast<uint32_t>(bound)); }
};

struct SampleMember {
    int32_t idLow;
    const char* name;
    int32_t role;
};
// Roles: 1 member, 2 leader, 3 elder, 4 co-leader.
constexpr SampleMember kSampleMembers[] = {
    {99901, "Ada Leader", 2}, {99902, "Bo Member", 1}, {99903, "Cy Elder", 3}, {99904, "Di Coleader", 4}};
constexpr int32_t SAMPLE_PLAYER_ROLE = 4;
constexpr int32_t SAMPLE_REQUESTED_CARDS = 10;

// The stranger's join request, pending (state 1) or decided by a member.
std::unique_ptr<JoinRequestAllianceStreamEntry> sampleJoinRequest(int32_t state, const std::string& decider)
{
    // The pending request and the later decision share this entry id, so both messages speak of
    // one stream entry. The response handler passes state 3 for accepted and 2 for refused.
    auto join = std::make_unique<JoinRequestAllianceStreamEntry>();
    join->setEntryId(LogicLong(0, PeerServices::SAMPLE_JOIN_REQUEST_ID));
    join->setSenderAvatarId(LogicLong(0, 99990));
    join->setSenderName(std::make_unique<String>("Stranger Dee"));
    join->setState(state);
    join->setMessage(std::make_unique<String>("Please let me in!"));
    if (!decider.empty())
        join->setSecondText(std::make_unique<String>(decider.c_str()));
    return join;
}

// The second member's card request, without donations.
std::unique_ptr<DonateStreamEntry> sampleCardRequest()
{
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

// A battle log of two players: a clan member (left) against the rival.
std::string sampleBattleLog(const SampleMember& member, const PeerReplay& replay)
{
    // Builds one player's JSON object. Names and clans are pasted in without escaping, so a quote
    // or backslash in one would break the log. For Cy Elder with 2 crowns the object holds home_lo
    // 99903 and stars 2.
    const auto player = [](int32_t idLow, const std::string& name, const std::string& clan, int32_t stars,
                           int32_t level) {
        return "{\"home_hi\":0,\"home_lo\":" + std::to_string(idLow) + ",\"name\":\"" + name +
               "\",\"alliance\":\"" + clan + "\",\"stars\":" + std::to_string(stars) +
               ",\"lvl\":" + std::to_string(level) + ",\"score\":1200,\"score_p\":0}";
    };
    // Index 0 of crowns and levels belongs to player0, the clan member, and index 1 to the rival.
    // Swapping one without the other would credit the rival's crowns to the member.
    return "{\"pcount\":2,\"tournament\":false,\"player0\":" +
           player(member.idLow, member.name, PeerServices::SAMPLE_CLAN_NAME, replay.crowns[0], replay.levels[0]) +
           ",\"player1\":" +
           player(99980, PeerServices::SAMPLE_RIVAL_NAME, PeerServices::SAMPLE_RIVAL_CLAN, replay.crowns[1],
                  replay.levels[1]) + "}";
}

std::unique_ptr<LogicClanChest> sampleChest(int32_t points)
{
    auto chest = std::make_unique<LogicClanChest>();
    chest->setState(1);
    chest->setTl(PeerServices::SAMPLE_CHEST_SECONDS);
    chest->setPoints(points);
    chest->setId(1);
    return chest;
}

// The constructor draws from this list with below(8), so that bound must change with the list; a
// larger one would read past the end.
const char* const kPeerClanWords[] = {"Kings", "Dragons", "Wolves", "Knights", "Giants", "Archers", "Goblins", "Wizards"};

// Copies the frame's payload into a new[] buffer and hands that to decodePayload, leaving the
// frame unchanged; the buffer is not freed here. An empty payload goes in as a null pointer with
// length 0. Callers that get false return without sending an answer.
template <class Message>
bool decodeClientFrame(const PeerFrame& frame, Message& message)
{
    const int32_t length = static_cast<int32_t>(frame.payload.size());
    uint8_t* bytes = nullptr;
    if (length > 0) {
        bytes = new uint8_t[static_cast<size_t>(length)];
        std::memcpy(bytes, frame.payload.data(), static_cast<size_t>(length));
    }
    return message.decodePayload(frame.version, bytes, length) == MessageDecodeResult::Ok;
}

// Makes a new command on each call, since a join needs two: one sent as a server command and one
// moved into the AllianceJoinOkMessage. Created is false because the player joins a clan that
// already exists.
std::unique_ptr<LogicJoinAllianceCommand> peerJoinCommand(const PeerClan& clan)
{
    auto command = std::make_unique<LogicJoinAllianceCommand>();
    command->setAllianceId(new LogicLong(0, clan.idLow));
    command->setAllianceName(new String(clan.name.c_str()));
    command->setAllianceBadge(clan.badge);
    command->setCreated(false);
    return command;
}

// Searches the raw bytes without parsing them. The string is built from iterators rather than from
// a C string, so zero bytes in the data do not cut the search short. An empty text counts as not
// found, although find would report a match at 0.
bool containsText(const std::vector<uint8_t>& bytes, const std::string& text)
{
    if (text.empty() || bytes.size() < text.size())
        return false;
    const std::string haystack(bytes.begin(), bytes.end());
    return haystack.find(text) != std::string::npos;
}

} // namespace

PeerServices::PeerServices(TestPeer& peer, uint32_t seed)
{
    // A zero seed is replaced, because xorshift started at 0 yields only zeros and the clans would
    // share one word, badge and size.
    PeerServiceRandom random{seed == 0 ? 0x9e3779b9u : seed};
    m_clans.reserve(CLAN_COUNT);
    for (int32_t i = 0; i < CLAN_COUNT; ++i) {
        PeerClan clan;
        clan.idLow = 1000 + i;
        // The order of draws fixes the world: word, badge, member count, then one score draw per
        // member. A new draw in between would shift what follows. With seed 1 the first draw picks
        // index 1, so the first clan is Dragons 0. The number at the end keeps the names distinct.
        clan.name = std::string(kPeerClanWords[random.below(8)]) + " " + std::to_string(i);
        clan.badge = random.below(50);
        // Gives 1 to 50 members, so a clan is never empty; the join handler relies on this when it
        // calls front() on the member list.
        const int32_t memberCount = 1 + random.below(50);
        for (int32_t m = 0; m < memberCount; ++m) {
            clan.members.push_back("Player " + std::to_string(i) + "-" + std::to_string(m));
            clan.score += 100 + random.below(4000);
        }
        m_clans.push_back(std::move(clan));
    }
    // Comes last because the handlers read m_clans without a lock, so the list must be complete
    // before one can run. They capture this, so the object must outlive the peer's use of them.
    install(peer);
}

// Builds the stream entry message for a posted challenge and returns its payload. The entry id is
// 60000 plus the account, so account 7 gets 60007, and a second challenge from it has the same id.
std::vector<uint8_t> PeerServices::challengePostedPayload(int32_t accountLow, const std::string& text,
                                                          int32_t* version)
{
    auto entry = std::make_unique<ChallengeStreamEntry>();
    entry->setEntryId(LogicLong(0, 60000 + accountLow));
    entry->setSenderAvatarId(LogicLong(0, accountLow));
    entry->setSenderName(std::make_unique<String>("You"));
    entry->setMessage(std::make_unique<String>(text.c_str()));
    AllianceStreamEntryMessage message;
    message.setEntry(std::move(entry));
    // The version is read here because payloadOf destructs the message.
    if (version != nullptr)
        *version = message.getMessageVersion();
    return PeerMessages::payloadOf(message);
}

void PeerServices::addKnownProduct(const std::string& productId, int32_t diamonds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_products[productId] = diamonds;
}

// Adds the rows whose Shop value is 0 and whose name is not empty. A missing table or column gives
// 0. The result counts accepted rows, so a name listed twice counts twice, though m_products holds
// it once with the later amount.
int32_t PeerServices::loadProducts()
{
    constexpr int32_t kGemPackKind = 0;
    std::unique_ptr<kv::CsvTable> table(kv::CsvTable::load("/logic/csv/billing_packages.csv", 4));
    const kv::CsvSheet* sheet = table != nullptr ? table->getSheet() : nullptr;
    if (sheet == nullptr)
        return 0;
    const int32_t name = sheet->findColumn("Name");
    const int32_t diamonds = sheet->findColumn("Diamonds");
    const int32_t kind = sheet->findColumn("Shop");
    if (name < 0 || diamonds < 0 || kind < 0)
        return 0;
    int32_t added = 0;
    for (int32_t i = 0; i < sheet->getRowCount(); ++i) {
        const kv::CsvRow* row = sheet->getRow(i);
        if (row == nullptr || row->getString(name).empty() || row->getInt(kind) != kGemPackKind)
            continue;
        addKnownProduct(row->getString(name), row->getInt(diamonds));
        ++added;
    }
    return added;
}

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

// Gives the member's present role: a change stored in m_sampleRoles wins over the table. Member
// 99902 starts with 1 and gives 3 after being made elder. Ids outside the sample clan give 0. It
// locks m_mutex, which is not recursive, so callers must not hold it.
int32_t PeerServices::sampleRole(int32_t idLow)
{
    std::string name;
    int32_t role = 0;
    if (!sampleMember(idLow, name, role))
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto changed = m_sampleRoles.find(idLow);
    return changed != m_sampleRoles.end() ? changed->second : role;
}

// Reports the table's starting role, not a changed one, and needs no lock since the table is
// constant. On false, name and role keep the caller's values.
bool PeerServices::sampleMember(int32_t idLow, std::string& name, int32_t& role)
{
    for (const SampleMember& member : kSampleMembers) {
        if (member.idLow == idLow) {
            name = member.name;
            role = member.role;
            return true;
        }
    }
    return false;
}

// With no lookup set it returns false and leaves idLow and name alone, so callers put in fallbacks
// first, such as 1 and Peer player. Only the Facebook handler looks at the result.
bool PeerServices::lookUpPlayer(PeerConnection& link, int32_t& idLow, std::string& name)
{
    return m_playerLookup && m_playerLookup(link, idLow, name);
}

// Sends the clan's data on each call but its stream only once per link index, so asking for the
// clan again does not repeat the entries. The player is added as one more member after the four
// samples.
void PeerServices::sendSampleClan(PeerConnection& link)
{
    int32_t playerLow = 1;
    std::string playerName = "Peer player";
    lookUpPlayer(link, playerLow, playerName);
    AllianceDataMessage reply;
    AllianceHeaderEntry& header = reply.getEntry().getHeader();
    header.setAllianceId(LogicLong(0, SAMPLE_CLAN_ID));
    header.setName(std::make_unique<String>(SAMPLE_CLAN_NAME));
    header.setBadge(SAMPLE_CLAN_BADGE);
    header.setScore(SAMPLE_CLAN_SCORE);
    header.setMemberCount(static_cast<int32_t>(std::size(kSampleMembers)) + 1);
    reply.getEntry().setDescription(std::make_unique<String>("The local server's sample clan"));
    for (const SampleMember& sample : kSampleMembers) {
        auto member = std::make_unique<AllianceMemberEntry>();
        LogicLong id(0, sample.idLow);
        member->setAccountId(&id);
        String name(sample.name);
        member->setText1(&name);
        reply.getEntry().getMembers().add(std::move(member));
    }
    auto own = std::make_unique<AllianceMemberEntry>();
    LogicLong ownId(0, playerLow);
    own->setAccountId(&ownId);
    String ownName(playerName.c_str());
    own->setText1(&ownName);
    reply.getEntry().getMembers().add(std::move(own));
    int32_t points = 0;
    {
        // Copies the points and lets go of the lock before sending, so a slow connection does not
        // hold up handlers that need m_mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        points = m_sampleChestPoints;
    }
    reply.getEntry().setClanChest(sampleChest(points));
    PeerMessages::send(link, reply);

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // insert tells whether the index is new. Testing and marking in one step under the lock
        // means that two requests on one link cannot both go on to send the stream.
        if (!m_sampleStreamSent.insert(link.getIndex()).second)
            return;
    }
    AllianceStreamMessage stream;
    // Oldest first, as the stream lists them.
    const auto chat = [&stream](int32_t entry, const SampleMember& from, const char* text, int32_t age) {
        auto line = std::make_unique<ChatStreamEntry>();
        line->setEntryId(LogicLong(0, entry));
        line->setSenderAvatarId(LogicLong(0, from.idLow));
        line->setSenderName(std::make_unique<String>(from.name));
        line->setSenderValueB(from.role);
        line->setAgeSeconds(age);
        line->setMessage(std::make_unique<String>(text));
        stream.getEntries().add(std::move(line));
    };
    chat(99940, kSampleMembers[0], "Welcome back! The chest is filling up.", 3600);
    chat(99941, kSampleMembers[2], "Anyone up for a friendly battle later?", 1800);
    // A shared replay, then a friendly battle's result with its replay.
    if (m_replays != nullptr && !m_replays->replays().empty()) {
        // The shortest recording: a clan mate watching it waits the least.
        const std::vector<PeerReplay>& recorded = m_replays->replays();
        // The dereference relies on the empty check above, since min_element returns end for an
        // empty list. Of equally short recordings the first is taken: with ticks of 900, 600 and
        // 600 it is the second recording.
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
    std::unique_ptr<DonateStreamEntry> request = sampleCardRequest();
    request->setAgeSeconds(900);
    stream.getEntries().add(std::move(request));
    std::unique_ptr<JoinRequestAllianceStreamEntry> join = sampleJoinRequest(1, std::string());
    join->setAgeSeconds(300);
    stream.getEntries().add(std::move(join));
    chat(99942, kSampleMembers[3], "Good luck in your battles!", 60);
    PeerMessages::send(link, stream);
}

// Adds the crowns to the clan's chest and to the account's own share, then returns the refresh
// payload. Negative crowns count as 0, so they cannot lower a total. Starting from nothing, if
// account 1 adds 3 and account 2 adds 2, the second refresh carries 5 points and an own value of
// 2.
std::vector<uint8_t> PeerServices::sampleChestRefresh(int32_t accountLow, int32_t crowns, int32_t* type,
                                                      int32_t* version)
{
    int32_t points = 0;
    int32_t own = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sampleChestPoints += std::max(crowns, 0);
        // operator[] starts an unseen account at 0, and the compound assignment yields the new
        // total, which goes into own. Both totals change under one lock, so the refresh shows a
        // matching pair.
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

// Joins the player in a fixed order: saved account, server command, join confirmation, then clan
// data. A link that already got the stream is not sent it again.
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
    // The counter is raised before use and shared with the other join path and the billing
    // handler, so their commands get different ids.
    PeerMessages::sendServerCommand(link, *command, ++m_serverCommandIds);
    AllianceJoinOkMessage ok;
    ok.setCommand(peerJoinCommand(sample));
    PeerMessages::send(link, ok);
    sendSampleClan(link);
}

void PeerServices::installSampleClan(TestPeer& peer)
{
    // Handles the player's decision on the stranger's request; other entry ids are ignored. A
    // refusal sends only the updated entry, while an acceptance also sends a join event.
    peer.onType(RespondToAllianceJoinRequestMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        RespondToAllianceJoinRequestMessage respond;
        if (!decodeClientFrame(frame, respond))
            return;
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
        update.setEntry(sampleJoinRequest(accepted ? 3 : 2, playerName));
        PeerMessages::send(link, update);
        if (!accepted)
            return;
        auto event = std::make_unique<AllianceEventStreamEntry>();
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
    // Handles a card given to the sample request; another entry or card is ignored. The reply is
    // rebuilt from the empty request and lists this player's donations, so the third one sends
    // three.
    peer.onType(DonateAllianceUnitMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        DonateAllianceUnitMessage donate;
        if (!decodeClientFrame(frame, donate))
            return;
        const LogicLong id = donate.getStreamEntryId();
        const int32_t card = donate.getSpellDataId();
        donate.destruct();
        if (id.lowerInt != SAMPLE_CARD_REQUEST_ID || card != SAMPLE_REQUESTED_CARD)
            return;
        int32_t playerLow = 1;
        std::string playerName;
        lookUpPlayer(link, playerLow, playerName);
        std::unique_ptr<DonateStreamEntry> request = sampleCardRequest();
        int32_t donated = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Counts by player id, not by link, so the count goes on when the same player connects
            // again. A first donation starts from 0 and gives 1.
            donated = ++m_sampleDonations[playerLow];
        }
        for (int32_t i = 0; i < donated; ++i)
            request->addDonation(LogicLong(0, playerLow), card);
        AllianceStreamEntryMessage update;
        update.setEntry(std::move(request));
        PeerMessages::send(link, update);
    });
}

void PeerServices::install(TestPeer& peer)
{
    installSampleClan(peer);
    peer.onType(VisitHomeMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        VisitHomeMessage visit;
        if (!decodeClientFrame(frame, visit))
            return;
        // A request without an id becomes (-1, -1). Whether a profile exists is up to fill; when
        // it returns false, no answer is sent.
        const LogicLong wanted = visit.getAvatarId().value_or(LogicLong(-1, -1));
        visit.destruct();
        int32_t ownLow = 0;
        std::string ownName;
        lookUpPlayer(link, ownLow, ownName);
        VisitedHomeDataMessage reply;
        if (PeerProfiles::fill(wanted.higherInt, wanted.lowerInt, ownLow, ownName, sampleRole(wanted.lowerInt), reply))
            PeerMessages::send(link, reply);
    });
    // Role changes in the sample clan, checked here whatever the client
    // showed: the player (a co-leader there) may manage only the roles
    // below; a refused change gets no answer.
    peer.onType(ChangeAllianceMemberRoleMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        ChangeAllianceMemberRoleMessage change;
        if (!decodeClientFrame(frame, change))
            return;
        const LogicLong member = change.getMemberId();
        const int32_t role = change.getRole();
        change.destruct();
        const int32_t current = sampleRole(member.lowerInt);
        // Both the present and the wanted role must be manageable by the player: the first check
        // keeps a higher member from being changed, the second keeps a lower one from being raised
        // too far. An id outside the sample clan has current 0 and stops here.
        if (member.higherInt != 0 || current <= 0 || role < AllianceRoles::Member || role > AllianceRoles::CoLeader ||
            !AllianceRoles::mayManage(SAMPLE_PLAYER_ROLE, current) ||
            !AllianceRoles::mayManage(SAMPLE_PLAYER_ROLE, role))
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sampleRoles[member.lowerInt] = role;
        }
        ChangeAllianceMemberRoleOkMessage ok;
        ok.setMemberId(member);
        ok.setRole(role);
        PeerMessages::send(link, ok);
    });
    // Lists generated clans whose name contains the filter, with upper and lower case distinct. A
    // missing or empty filter matches them all. The list stops at MAX_SEARCH_RESULTS and is sent
    // even when empty. The sample clan is not in m_clans, so a search does not find it.
    peer.onType(SearchAlliancesMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        SearchAlliancesMessage search;
        if (!decodeClientFrame(frame, search))
            return;
        const std::string filter = search.getNameFilter() != nullptr ? search.getNameFilter()->c_str() : "";
        AllianceListMessage reply;
        int32_t found = 0;
        for (const PeerClan& clan : m_clans) {
            if (found >= MAX_SEARCH_RESULTS)
                break;
            if (!filter.empty() && clan.name.find(filter) == std::string::npos)
                continue;
            auto header = std::make_unique<AllianceHeaderEntry>();
            header->setAllianceId(LogicLong(0, clan.idLow));
            header->setName(std::make_unique<String>(clan.name.c_str()));
            header->setBadge(clan.badge);
            header->setMemberCount(static_cast<int32_t>(clan.members.size()));
            header->setScore(clan.score);
            reply.getEntries().add(std::move(header));
            ++found;
        }
        search.destruct();
        PeerMessages::send(link, reply);
    });
    // The sample clan has its own path, since its data depends on the player and on run-time
    // state. Data for a generated clan is built from m_clans, and an unknown id gets no answer.
    peer.onType(AskForAllianceDataMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        AskForAllianceDataMessage ask;
        if (!decodeClientFrame(frame, ask))
            return;
        const int32_t wanted = ask.getAllianceId().lowerInt;
        ask.destruct();
        if (wanted == SAMPLE_CLAN_ID) {
            sendSampleClan(link);
            return;
        }
        for (const PeerClan& clan : m_clans) {
            if (clan.idLow != wanted)
                continue;
            AllianceDataMessage reply;
            AllianceHeaderEntry& header = reply.getEntry().getHeader();
            header.setAllianceId(LogicLong(0, clan.idLow));
            header.setName(std::make_unique<String>(clan.name.c_str()));
            header.setMemberCount(static_cast<int32_t>(clan.members.size()));
            reply.getEntry().setDescription(std::make_unique<String>("A clan of the test peer"));
            for (size_t m = 0; m < clan.members.size(); ++m) {
                auto member = std::make_unique<AllianceMemberEntry>();
                // Member ids are the clan id times 100 plus the place in the list: place 7 in clan
                // 1003 is 100307. With at most 50 members per clan the ranges do not meet.
                LogicLong id(0, clan.idLow * 100 + static_cast<int32_t>(m));
                member->setAccountId(&id);
                String name(clan.members[m].c_str());
                member->setText1(&name);
                reply.getEntry().getMembers().add(std::move(member));
            }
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
        // Runs to the end without a break; clan ids are distinct, so at most one matches.
        for (const PeerClan& clan : m_clans)
            found = clan.idLow == wanted ? &clan : found;
        if (found == nullptr) {
            AllianceJoinFailedMessage failed;
            failed.setReason(JOIN_FAILED_UNKNOWN_CLAN);
            PeerMessages::send(link, failed);
            return;
        }
        // The home learns of the clan by the server command; the stream follows.
        std::unique_ptr<LogicJoinAllianceCommand> command = peerJoinCommand(*found);
        PeerMessages::sendServerCommand(link, *command, ++m_serverCommandIds);
        AllianceJoinOkMessage ok;
        ok.setCommand(peerJoinCommand(*found));
        PeerMessages::send(link, ok);
        AllianceStreamMessage stream;
        for (size_t i = 0; i < JOIN_STREAM_ENTRIES; ++i) {
            // Ten ids are set aside per clan: clan 1003 uses 10030, 10031 and so on, so more than
            // ten entries would run into the next clan's ids.
            const LogicLong entryId(0, found->idLow * 10 + static_cast<int32_t>(i));
            // This is the id of the member at place 0, whose name front() returns, so sender id
            // and name agree.
            const LogicLong sender(0, found->idLow * 100);
            const String senderName(found->members.front().c_str());
            if (i == 1) {
                auto event = std::make_unique<AllianceEventStreamEntry>();
                event->setEntryId(entryId);
                event->setSenderAvatarId(sender);
                event->setSenderName(std::make_unique<String>(senderName));
                event->setEventKind(JOIN_EVENT_KIND);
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
    peer.onType(ChatToAllianceStreamMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        ChatToAllianceStreamMessage chat;
        if (!decodeClientFrame(frame, chat))
            return;
        // The line comes back as the player's own: their id and name.
        int32_t playerLow = 1;
        std::string playerName = "Peer player";
        lookUpPlayer(link, playerLow, playerName);
        auto entry = std::make_unique<ChatStreamEntry>();
        // The counter gives each line its own block of 16 ids, and the connection picks the place
        // in it: counter 2 on connection 5 gives 5000 + 32 + 5 = 5037. fetch_add is atomic, so two
        // handlers at once get different blocks.
        entry->setEntryId(LogicLong(0, 5000 + static_cast<int32_t>(m_chatLines.fetch_add(1)) * 16 + frame.connection % 16));
        entry->setSenderAvatarId(LogicLong(0, playerLow));
        entry->setSenderName(std::make_unique<String>(playerName.c_str()));
        entry->setSenderValueB(SAMPLE_PLAYER_ROLE);
        // The text is taken out of the request, so this must come before destruct().
        entry->setMessage(chat.takeMessage());
        chat.destruct();
        AllianceStreamEntryMessage echo;
        echo.setEntry(std::move(entry));
        PeerMessages::send(link, echo);
    });
    // The request's contents are not read, as the list is the same for each client. Rank 3 has id
    // 9003 and score 7970, so scores fall as rank numbers rise.
    peer.onType(AskForAvatarRankingListMessage::MESSAGE_TYPE, [](PeerConnection& link, const PeerFrame&) {
        AvatarRankingListMessage reply;
        reply.setTimerSeconds(RANKING_TIMER_SECONDS);
        for (int32_t rank = 1; rank <= RANKED_PLAYERS; ++rank) {
            auto entry = std::make_unique<AvatarRankingEntry>();
            entry->setEntryId(LogicLong(0, 9000 + rank));
            entry->setName(std::make_unique<String>(("Ranked " + std::to_string(rank)).c_str()));
            entry->setRank(rank);
            entry->setScore(8000 - rank * 10);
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
        int32_t owner = 0;
        if (known && !facebookId.empty()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto found = m_facebookOwners.find(facebookId);
            // Here 0 means no owner. If account 7 holds the id and account 9 asks, owner stays 7
            // and the bind is not made; with force the map gets 9 and owner becomes 0, which leads
            // to the bound answer.
            owner = found != m_facebookOwners.end() ? found->second : 0;
            // A forced bind takes the id over.
            if (owner == 0 || owner == idLow || force) {
                m_facebookOwners[facebookId] = idLow;
                owner = 0;
            }
        }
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
    // Turns ids of the form fb-N, with N from 1 to RANKED_PLAYERS, into friends: fb-1 becomes
    // Ranked 1 with id 9001, the same as in the ranking. Null ids, other forms and numbers out of
    // range are skipped, so the list may be empty.
    peer.onType(AskForPlayingFacebookFriendsMessage::MESSAGE_TYPE, [](PeerConnection& link, const PeerFrame& frame) {
        AskForPlayingFacebookFriendsMessage ask;
        if (!decodeClientFrame(frame, ask))
            return;
        FriendListMessage reply;
        reply.setListKind(FACEBOOK_FRIEND_LIST_KIND);
        reply.getEntries().makeEmpty();
        for (int32_t i = 0; i < ask.getFriendIds().size(); ++i) {
            const String* id = ask.getFriendIds().get(i);
            int32_t rank = 0;
            // sscanf returns 1 only when the prefix matches and a number follows; text after the
            // number is not looked at.
            if (id == nullptr || std::sscanf(id->c_str(), "fb-%d", &rank) != 1 || rank < 1 || rank > RANKED_PLAYERS)
                continue;
            auto entry = std::make_unique<FriendListEntry>();
            entry->setAvatarId(LogicLong(0, 9000 + rank));
            entry->setSecondId(LogicLong(0, 9000 + rank));
            entry->setName(std::make_unique<String>(("Ranked " + std::to_string(rank)).c_str()));
            entry->setFacebookId(std::make_unique<String>(id->c_str()));
            reply.getEntries().add(std::move(entry));
        }
        // Destructed only after the loop, because id points into the request's list.
        ask.destruct();
        PeerMessages::send(link, reply);
    });
    // Sends the fixed inbox items first and a count of 0 after them, without reading the request's
    // contents.
    peer.onType(InboxOpenedMessage::MESSAGE_TYPE, [](PeerConnection& link, const PeerFrame&) {
        InboxListMessage list;
        list.getEntries().makeEmpty();
        for (const auto& item : INBOX_ITEMS) {
            auto entry = std::make_unique<InboxListEntry>();
            entry->setText3(std::make_unique<String>(item[0]));
            entry->setText2(std::make_unique<String>(item[1]));
            list.getEntries().add(std::move(entry));
        }
        PeerMessages::send(link, list);
        InboxCountMessage count;
        count.setCount(0);
        PeerMessages::send(link, count);
    });
    peer.onType(AppleBillingRequestMessage::MESSAGE_TYPE, [this](PeerConnection& link, const PeerFrame& frame) {
        AppleBillingRequestMessage request;
        if (!decodeClientFrame(frame, request))
            return;
        const std::string transaction = request.getTransactionId().c_str();
        const std::string product = request.getProductId().c_str();
        // A missing receipt becomes empty bytes, in which containsText finds nothing, so the
        // purchase is refused.
        const std::vector<uint8_t> receipt = request.getReceipt().value_or(std::vector<uint8_t>());
        request.destruct();
        bool valid = false;
        int32_t amount = 0;
        {
            // Checking and recording happen under one lock; otherwise two requests with the same
            // transaction could both find it new and both be paid.
            std::lock_guard<std::mutex> lock(m_mutex);
            // The store's receipt lists the queued transactions as JSON; the
            // purchase must be in it, for a known product, and not seen before.
            const auto known = m_products.find(product);
            amount = known != m_products.end() ? known->second : 0;
            // The quotes are part of the search, so transaction 100 is not found in a receipt that
            // lists only 1000.
            valid = known != m_products.end() && containsText(receipt, "\"" + transaction + "\"") &&
                    containsText(receipt, "\"" + product + "\"") && m_processed.count(transaction) == 0;
            if (valid)
                m_processed.insert(transaction);
        }
        if (valid) {
            // The gems arrive by the server command before the purchase is
            // confirmed, so a confirmed purchase never lacks them.
            LogicDiamondsAddedCommand diamonds;
            diamonds.setFree(false);
            diamonds.setAmount(amount);
            if (m_accountCommand)
                m_accountCommand(link, diamonds);
            PeerMessages::sendServerCommand(link, diamonds, ++m_serverCommandIds);
            AppleBillingProcessedByServerMessage processed;
            processed.setTransactionId(String(transaction.c_str()));
            PeerMessages::send(link, processed);
            return;
        }
        // One answer serves for an unknown product, a receipt without the ids and a transaction
        // already processed; the error code does not tell them apart.
        BillingRequestFailedMessage refused;
        refused.setTransactionId(String(transaction.c_str()));
        refused.setErrorCode(2);
        refused.setFinishFlag(1);
        PeerMessages::send(link, refused);
    });
}

// Returns the account bound to the id, or 0 when there is none. After a forced bind it gives the
// new account.
int32_t PeerServices::facebookOwner(const std::string& facebookId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_facebookOwners.find(facebookId);
    return found != m_facebookOwners.end() ? found->second : 0;
}
