// The client services against the loopback test peer: real session, real
// dispatch, the peer's generated world.
#include <algorithm>
#include <utility>
#include <vector>

#include "logic/avatar/LogicClientAvatar.h"
#include "logic/commands/LogicCommandFactory.h"
#include "logic/commands/server/LogicJoinAllianceCommand.h"
#include "online/services/Alliance.h"
#include "online/services/BillingManager.h"
#include "online/services/Avatar.h"
#include "online/services/AvatarListener.h"
#include "online/services/Binding.h"
#include "online/social/AvatarReceivers.h"
#include "online/web/Inbox.h"
#include "online/web/WebProfile.h"
#include "protocol/session/RealtimeCb.h"
#include "online/social/SocialData.h"
#include "online/services/ClientServiceHandlers.h"
#include "online/services/LeaderBoard.h"
#include "online/social/ClanStream.h"
#include "codec/ByteStream.h"
#include "protocol/session/SessionTestSupport.h"
#include "protocol/wire/ranking/RankingEntry.h"
#include "server/PeerServices.h"
#include "logic/chests/LogicClanChest.h"
#include "support/HeadlessDataFixture.h"
#include "logic/commands/server/LogicShopItemPurchaseCommand.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "protocol/wire/clan/AllianceCrownChestRefreshMessage.h"

namespace {

// A store that completes every purchase at once and records finishes.
class InstantBillingBridge : public NullBillingBridge {
public:
    void setListener(IBillingListener* to) override { listener = to; }
    // Completes the purchase before returning, by calling the listener from inside buy. The
    // listener therefore has to be set first, and code that calls buy must be ready for the
    // completion to arrive during that call.
    void buy(const String& productId) override
    {
        // The counter is raised while the receipt is built, and the call below reads it again
        // without raising it, so the receipt and the completion name the same transaction. The
        // first purchase is TX-1 in both.
        const std::string receipt = std::string("{\"format\": 1, \"transactions\": [{\"id\": \"TX-") +
                                    std::to_string(++count) + "\", \"product\": \"" + productId.c_str() + "\"}]}";
        listener->onPurchaseCompleted(String(("TX-" + std::to_string(count)).c_str()), productId,
                                      reinterpret_cast<const uint8_t*>(receipt.data()),
                                      static_cast<int>(receipt.size()), false);
    }
    // Being finished is the last step of a purchase, so the tests read this list to learn when the
    // client has let go of a transaction.
    void finishTransaction(const String& id) override { finished->push_back(id.c_str()); }
    bool canMakePayments() const override { return true; }

    IBillingListener* listener = nullptr;
    // Points to the fixture's vector, because the bridge itself is owned by the billing object and
    // the tests cannot reach into it.
    std::vector<std::string>* finished = nullptr;
    int32_t count = 0;
};

// Keeps the home's server commands decoded, as the home would run them.
class ServerCommandKeeper : public session_test::RecordingTurnSync {
public:
    // Decodes its own copy of the command from the payload bytes and then passes the original on
    // to the base class. The decoding has to come first, since the move gives the command away. A
    // null command, or a type the factory does not know, is still passed on but leaves nothing in
    // commands.
    int32_t addServerCommand(WireCommand command) override
    {
        if (command != nullptr) {
            std::unique_ptr<LogicCommand> decoded(LogicCommandFactory::createCommand(command->getType()));
            if (decoded != nullptr) {
                ByteStream stream(command->getPayload(), command->getPayloadLength());
                decoded->decode(stream);
                commands.push_back(std::move(decoded));
            }
        }
        return RecordingTurnSync::addServerCommand(std::move(command));
    }
    // Decoded commands in order of arrival. The keeper owns them, so pointers taken from here end
    // with a pop_back.
    std::vector<std::unique_ptr<LogicCommand>> commands;
};

class ServicesPeerTest : public session_test::SessionFixture {
protected:
    // The sample's tables: the billing packages and the shop's sections.
    static void SetUpTestSuite()
    {
        // The data has to be loaded before the static tables are built from it. Both happen once
        // for the whole suite, since the tests just read them.
        headlessdata::load();
        ASSERT_TRUE(LogicStaticData::load()) << LogicStaticData::getLoadError();
    }
    // Puts the services, the billing manager and the clan callbacks in place before logging in, so
    // that nothing the peer sends during login finds them missing.
    void SetUp() override
    {
        SessionFixture::SetUp();
        Zenthar::SessionServices services;
        services.keyStore = &keyStore;
        services.identity = &identity;
        services.clock = &clock;
        services.log = &log;
        services.turnSync = &commandKeeper;
        services.serviceHandlers = &clientHandlers;
        Zenthar::setServices(services);
        setBillingManager(&billing);
        kv::clearClanData();
        // Sends clan data and direct codes to the game's own clan store. Tests that want to watch
        // the raw records replace these callbacks, and they forward to the same two functions when
        // they need the store filled as well.
        th::Alliance::setCallbacks(kv::onClanStreamData, [](int32_t code, int32_t a, int32_t b) {
            kv::onClanStreamDirect(code, a, b);
        });
        initAndLogIn(initData());
        // Requests are dropped until the home runs, and the tests load no real home, so the state
        // is set by hand.
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING); // the home data arrived
    }
    // The callbacks are global and often capture a test's local variables by reference, so they
    // are cleared here before another test can trigger them. The billing manager is taken out for
    // the same reason: it is a member of this fixture.
    void TearDown() override
    {
        th::Alliance::clearCallbacks();
        th::LeaderBoard::clearCallbacks();
        kv::clearClanData();
        setBillingManager(nullptr);
        SessionFixture::TearDown();
    }

    // Stands in for the home's turn sync, so the server commands that a test expects end up in its
    // list.
    ServerCommandKeeper commandKeeper;
    PeerServices world{peer, 7};
    th::ClientServiceHandlers clientHandlers;
    // Declared before billing so that it is destroyed after it: the bridge inside billing holds a
    // pointer to this vector.
    std::vector<std::string> finished;
    // The manager gets a factory instead of a finished store, and calls it when it needs one. The
    // bridge is linked to the finished list before it is moved into the billing object.
    BillingManager billing{[this] {
        auto bridge = std::make_unique<InstantBillingBridge>();
        bridge->finished = &finished;
        return std::make_unique<Billing>(std::move(bridge));
    }};
};

// Sends a search and a chat line through the real session and waits for the peer's answers to show
// up in the game's clan list and social messages.
TEST_F(ServicesPeerTest, SearchFillsTheClanListAndChatComesBackAsASocialMessage)
{
    th::Alliance::SearchRecord search;
    search.nameFilter = "Kings";
    th::Alliance::searchAlliances(search);
    // The expected count is worked out from the peer's own clans, so the test does not depend on
    // how many generated names hold the word. The check that it is above 0 matters: with none, the
    // wait below could end at once on an empty list.
    size_t expected = 0;
    for (const PeerClan& clan : world.clans())
        expected += clan.name.find("Kings") != std::string::npos ? 1 : 0;
    ASSERT_GT(expected, 0u);
    ASSERT_TRUE(pumpUntil([&] { return kv::clanList().size() == expected; }));
    for (const kv::ClanListEntry& clan : kv::clanList())
        EXPECT_NE(clan.name.find("Kings"), std::string::npos);

    th::Alliance::chat("hello clan");
    ASSERT_TRUE(pumpUntil([] { return !kv::socialMessages().empty(); }));
    EXPECT_EQ(kv::socialMessages()[0]->text, "hello clan");
    EXPECT_EQ(kv::socialMessages()[0]->senderName, "Peer player");
}

// Reads the clan data as raw records, one call for each member and one for the chest, instead of
// going through the clan store.
TEST_F(ServicesPeerTest, ClanDataArrivesWithMembersInOrder)
{
    const PeerClan& clan = world.clans()[3];
    std::vector<std::string> members;
    bool chest = false;
    th::Alliance::setCallbacks(
        [&](int32_t code, const void* record, const void*) {
            if (code == th::Alliance::DATA_MEMBER)
                members.push_back(static_cast<const th::Alliance::MemberRecord*>(record)->name);
            // The chest record is what the wait below ends on, so the members must have been
            // delivered by then. For a clan the player does not belong to, the player's own value
            // in the chest is -1.
            if (code == th::Alliance::DATA_CHEST)
                chest = static_cast<const th::Alliance::ChestRecord*>(record)->ownMemberValue == -1;
        },
        nullptr);
    th::Alliance::askForAllianceData(0, clan.idLow);
    ASSERT_TRUE(pumpUntil([&] { return chest; }));
    EXPECT_EQ(members, clan.members);
}

// Counts the ranking entries up to the last one and checks that the codes came with them: 6 with
// the seconds left on the ranking's timer, then 0 for the list's kind with its number of entries.
TEST_F(ServicesPeerTest, GlobalRankingReachesTheLastCallback)
{
    std::vector<int32_t> ranks;
    std::vector<std::pair<int32_t, int32_t>> codes;
    th::LeaderBoard::setCallbacks([&](int32_t, const RankingEntry* entry, void*) { ranks.push_back(entry->getRank()); },
                                  [&](int32_t code, int32_t a, int32_t) { codes.emplace_back(code, a); });
    th::LeaderBoard::request(0, 0, 0, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return ranks.size() == static_cast<size_t>(PeerServices::RANKED_PLAYERS); }));
    EXPECT_EQ(codes, (std::vector<std::pair<int32_t, int32_t>>{{6, PeerServices::RANKING_TIMER_SECONDS},
                                                               {0, PeerServices::RANKED_PLAYERS}}));
    EXPECT_EQ(ranks.front(), 1);
    EXPECT_EQ(ranks.back(), PeerServices::RANKED_PLAYERS);
}

// The local players and the clan lists: the clans by score, the region's a
// part of them with the sample clan, every entry with its badge and members.
TEST_F(ServicesPeerTest, LocalAndClanRankingsComeInTheirKindsOrderedByScore)
{
    // A copy of the values needed from an entry, taken inside the callback so that nothing depends
    // on the entry living on after it.
    struct Row {
        int32_t kind;
        int32_t rank;
        int32_t score;
        int64_t id;
    };
    std::vector<Row> rows;
    std::vector<std::pair<int32_t, int32_t>> codes;
    th::LeaderBoard::setCallbacks(
        [&](int32_t kind, const RankingEntry* entry, void*) {
            rows.push_back({kind, entry->getRank(), entry->getScore(), entry->getEntryId().lowerInt});
        },
        [&](int32_t code, int32_t a, int32_t) { codes.emplace_back(code, a); });
    // The kind asked for and the kind reported back are numbered differently: request 3 answers as
    // 1, 8 as 3 and 9 as 4. The full clan list has one entry more than CLAN_COUNT because the
    // sample clan is added to the generated ones.
    const struct {
        int32_t request;
        int32_t kind;
        size_t count;
    } cases[] = {{3, 1, static_cast<size_t>(PeerServices::LOCAL_RANKED_PLAYERS)},
                 {8, 3, static_cast<size_t>(PeerServices::CLAN_COUNT) + 1},
                 {9, 4, static_cast<size_t>(PeerServices::LOCAL_RANKED_CLANS)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // Rows and codes are filled by callbacks shared by the three requests, so both are emptied
        // before the next one; the wait compares the exact size and would never end with old rows
        // left in.
        rows.clear();
        codes.clear();
        th::LeaderBoard::request(c.request, PeerServices::SAMPLE_CLAN_ID, -1, "");
        ASSERT_TRUE(pumpUntil([&] { return rows.size() == c.count; }));
        EXPECT_EQ(codes, (std::vector<std::pair<int32_t, int32_t>>{{c.kind, static_cast<int32_t>(c.count)}}));
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].kind, c.kind);
            // Ranks count from 1 without gaps, so the entry at index i has rank i + 1. Scores may
            // not rise from one row to the next, but equal scores are allowed.
            EXPECT_EQ(rows[i].rank, static_cast<int32_t>(i) + 1);
            if (i > 0) {
                EXPECT_LE(rows[i].score, rows[i - 1].score);
            }
        }
        if (c.kind == 4) {
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                    [](const Row& row) { return row.id == PeerServices::SAMPLE_CLAN_ID; }));
        }
    }
}

// Follows three joins: a generated clan, the sample clan and an id that belongs to no clan. A
// successful join shows itself as a server command for the home, a refused one as a direct code.
TEST_F(ServicesPeerTest, JoiningGivesTheHomeTheJoinCommandAndTheStreamAsSocialMessages)
{
    const PeerClan& clan = world.clans()[5];
    std::vector<int32_t> directs;
    // Keeps the codes for the checks below and still forwards them, so the clan store behaves as
    // it does in the game.
    th::Alliance::setCallbacks(kv::onClanStreamData, [&](int32_t code, int32_t a, int32_t b) {
        directs.push_back(code);
        kv::onClanStreamDirect(code, a, b);
    });
    th::Alliance::joinAlliance(0, clan.idLow, 0, "");
    ASSERT_TRUE(pumpUntil([] { return kv::socialMessages().size() == PeerServices::JOIN_STREAM_ENTRIES; }));
    ASSERT_EQ(commandKeeper.commands.size(), 1u);
    const auto* join = dynamic_cast<const LogicJoinAllianceCommand*>(commandKeeper.commands[0].get());
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->getAllianceId()->lowerInt, clan.idLow);
    EXPECT_STREQ(join->getAllianceName()->c_str(), clan.name.c_str());
    EXPECT_EQ(join->getAllianceBadge(), clan.badge);
    // Run by the home, the command goes through the session's avatar
    // modifier (avatar code 2) to the game's clan-joined receiver.
    kv::registerAvatarCallbacks();
    // The flags are global, so they are cleared first; the clan-changed bit found after the
    // execute can then come from this command alone.
    kv::webProfile().flags = 0;
    Zenthar::RealtimeCb home;
    EXPECT_EQ(commandKeeper.commands[0]->execute(&home, 3), 0);
    EXPECT_NE(kv::webProfile().flags & kv::WebProfile::FlagClanChanged, 0);
    kv::unregisterAvatarCallbacks();
    EXPECT_EQ(kv::socialMessages()[0]->text, "Welcome to the clan");
    EXPECT_EQ(kv::socialMessages()[0]->senderName, clan.members.front());
    EXPECT_EQ(kv::socialMessages()[2]->text, "Good luck");
    // Code 3 reports a failed join. The first join succeeded, so it must not be the first code
    // seen; other codes are allowed.
    EXPECT_TRUE(directs.empty() || directs.front() != 3);

    // The sample clan takes anyone: its join command, then its data and stream.
    th::Alliance::joinAlliance(0, PeerServices::SAMPLE_CLAN_ID, 0, "");
    ASSERT_TRUE(pumpUntil([&] { return commandKeeper.commands.size() == 2; }));
    const auto* sample = dynamic_cast<const LogicJoinAllianceCommand*>(commandKeeper.commands[1].get());
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->getAllianceId()->lowerInt, PeerServices::SAMPLE_CLAN_ID);
    EXPECT_STREQ(sample->getAllianceName()->c_str(), PeerServices::SAMPLE_CLAN_NAME);
    ASSERT_TRUE(pumpUntil([] { return kv::findSocialMessage(PeerServices::SAMPLE_JOIN_REQUEST_ID) != nullptr; }));
    // Drops the sample clan's command again, so that one is left, and the check at the end can
    // tell that the refused join added none.
    commandKeeper.commands.pop_back();

    // An unknown clan is refused: the join-failed code, no command.
    th::Alliance::joinAlliance(0, 99, 0, "");
    ASSERT_TRUE(pumpUntil([&] { return !directs.empty() && directs.back() == 3; }));
    EXPECT_EQ(commandKeeper.commands.size(), 1u);
}

// The local server's sample clan: its data with the chest, the stream sent
// once with the first data, a join request answered and a card request
// donated to, and the chest filling with a member's crowns.
TEST_F(ServicesPeerTest, TheSampleClanAnswersItsDataStreamJoinRequestAndDonations)
{
    th::Alliance::ChestRecord chest;
    std::vector<std::string> members;
    int cardRecords = 0;
    th::Alliance::setCallbacks(
        [&](int32_t code, const void* record, const void* second) {
            // A card request is counted each time its record comes in, so the first delivery makes
            // 1 and the update after a donation makes 2. A wait for 2 is then a wait for the
            // server's answer.
            cardRecords += code == th::Alliance::DATA_CARD_REQUEST ? 1 : 0;
            if (code == th::Alliance::DATA_CHEST)
                chest = *static_cast<const th::Alliance::ChestRecord*>(record);
            if (code == th::Alliance::DATA_MEMBER)
                members.push_back(static_cast<const th::Alliance::MemberRecord*>(record)->name);
            kv::onClanStreamData(code, record, second);
        },
        [](int32_t code, int32_t a, int32_t b) { kv::onClanStreamDirect(code, a, b); });
    th::Alliance::askForAllianceData(0, PeerServices::SAMPLE_CLAN_ID);
    // The sample stream holds five entries. They come after the data, so once they are in, the
    // chest and the member list can be checked as well.
    ASSERT_TRUE(pumpUntil([] { return kv::socialMessages().size() == 5; }));
    EXPECT_EQ(chest.present, 1);
    EXPECT_EQ(chest.state, 1);
    EXPECT_EQ(chest.points, PeerServices::SAMPLE_CHEST_POINTS);
    EXPECT_EQ(chest.timeLeft, PeerServices::SAMPLE_CHEST_SECONDS);
    EXPECT_EQ(members.size(), static_cast<size_t>(PeerServices::SAMPLE_CLAN_MEMBERS));
    // Both pointers are kept over the updates that follow. The store changes an entry in place
    // when it comes again, and the later checks depend on that.
    const kv::SocialMessage* request = kv::findSocialMessage(PeerServices::SAMPLE_JOIN_REQUEST_ID);
    const kv::SocialMessage* cards = kv::findSocialMessage(PeerServices::SAMPLE_CARD_REQUEST_ID);
    ASSERT_NE(request, nullptr);
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(request->kind, kv::SocialMessage::KIND_JOIN_REQUEST);
    EXPECT_EQ(cards->kind, kv::SocialMessage::KIND_REQUEST_SPELL);

    // The stream comes once a connection; the data every time.
    members.clear();
    // Waiting for the members to come a second time gives a repeated stream the chance to arrive
    // as well; the count of 5 shows that it did not.
    th::Alliance::askForAllianceData(0, PeerServices::SAMPLE_CLAN_ID);
    ASSERT_TRUE(pumpUntil([&] { return members.size() == static_cast<size_t>(PeerServices::SAMPLE_CLAN_MEMBERS); }));
    EXPECT_EQ(kv::socialMessages().size(), 5u);

    th::Alliance::respondToJoinRequest(0, PeerServices::SAMPLE_JOIN_REQUEST_ID, 1);
    // The answer adds a sixth entry to the stream and also changes the request itself, which is
    // read below through the pointer taken earlier.
    ASSERT_TRUE(pumpUntil([] { return kv::socialMessages().size() == 6; }));
    const auto* answered = static_cast<const kv::SocialMessageJoinRequest*>(request);
    EXPECT_EQ(answered->requestState, 3);
    EXPECT_EQ(answered->responseText, "Peer player");

    th::Alliance::donate(0, PeerServices::SAMPLE_CARD_REQUEST_ID, PeerServices::SAMPLE_REQUESTED_CARD);
    // The request comes back updated (its capacity is the rules').
    ASSERT_TRUE(pumpUntil([&] { return cardRecords == 2; }));
    // The updated request sits at the same address as before, so it replaced the contents of the
    // old entry and was not added as a new one.
    EXPECT_EQ(kv::findSocialMessage(PeerServices::SAMPLE_CARD_REQUEST_ID), cards);

    // The crowns add up from one refresh to the next: 2 gives 2, then 3 more gives 5. The chest's
    // points are the starting points plus that sum, and the chest value is the sum alone.
    for (const int32_t crowns : {2, 3}) {
        int32_t type = 0;
        int32_t version = 0;
        // The refresh is built by the world and decoded here directly, without passing through the
        // session, so there is nothing to pump for.
        std::vector<uint8_t> payload = world.sampleChestRefresh(1, crowns, &type, &version);
        EXPECT_EQ(type, AllianceCrownChestRefreshMessage::MESSAGE_TYPE);
        AllianceCrownChestRefreshMessage refresh;
        auto* bytes = new uint8_t[payload.size() + 1];
        std::copy(payload.begin(), payload.end(), bytes);
        ASSERT_EQ(refresh.decodePayload(version, bytes, static_cast<int32_t>(payload.size())), MessageDecodeResult::Ok);
        ASSERT_NE(refresh.getChest(), nullptr);
        EXPECT_EQ(refresh.getChest()->getPoints(), PeerServices::SAMPLE_CHEST_POINTS + (crowns == 2 ? 2 : 5));
        EXPECT_EQ(refresh.getChestValue(), crowns == 2 ? 2 : 5);
        refresh.destruct();
    }
}

// Asks about four Facebook ids and expects two friends back: fb-2 and fb-5 match ranked players,
// while the stranger and the id with a far too high number are left out without an error.
TEST_F(ServicesPeerTest, FacebookFriendsWhoPlayFillTheirSocialSource)
{
    th::Binding::BindingLoginServices binding;
    kv::setLoginServices(&binding);
    kv::SocialData::clear();
    kv::registerSocialCallbacks();
    kv::loginServices().askFacebookFriends({"fb-2", "stranger", "fb-5", "fb-100000"});
    // The server numbers friend lists by kind and the game stores them by source, so the kind is
    // translated before the list is looked up.
    const int32_t source = kv::socialSourceOfFriendListKind(PeerServices::FACEBOOK_FRIEND_LIST_KIND);
    ASSERT_TRUE(pumpUntil([&] { return kv::SocialData::source(source).size() == 2; }));
    EXPECT_EQ(kv::SocialData::source(source)[0].name, "Ranked 2");
    EXPECT_EQ(kv::SocialData::source(source)[1].name, "Ranked 5");
    kv::unregisterSocialCallbacks();
    kv::SocialData::clear();
    // The binding is a local object, so the global pointer to it is reset before the test returns.
    kv::setLoginServices(nullptr);
}

// Opens the inbox and waits until the unread count is known, which tells that the answer has been
// handled; the list can be read from then on.
TEST_F(ServicesPeerTest, OpeningTheInboxListsItsItemsNumberedFromZero)
{
    kv::Inbox::clear();
    kv::registerAvatarCallbacks();
    th::Avatar::inboxOpened();
    ASSERT_TRUE(pumpUntil([] { return kv::Inbox::isUnreadCountKnown(); }));
    const auto& messages = kv::Inbox::messages();
    ASSERT_EQ(messages.size(), 2u);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(messages[i]->kind, 2);
        // The local id is the item's position in the list, so the two items are 0 and 1.
        EXPECT_EQ(messages[i]->localId, i);
        EXPECT_EQ(messages[i]->text, PeerServices::INBOX_ITEMS[i][0]);
        EXPECT_EQ(messages[i]->extra, PeerServices::INBOX_ITEMS[i][1]);
    }
    // Opening the inbox counts as reading it: two items are listed, yet none is unread.
    EXPECT_EQ(kv::Inbox::unreadCount(), 0);
    kv::unregisterAvatarCallbacks();
    kv::Inbox::clear();
}

// Checks the order of a purchase: the store completes it, the server processes it and gives the
// gems, and just then is the transaction finished at the store.
TEST_F(ServicesPeerTest, PurchaseIsFinishedOnlyAfterTheServerProcessedIt)
{
    world.addKnownProduct("gems_small", 80);
    ASSERT_TRUE(billing.hasStore()); // made at login
    billing.buyProduct(String("gems_small"));
    // The store has already completed the purchase inside buyProduct, but the server has not been
    // heard yet, so the list must still be empty here.
    EXPECT_TRUE(finished.empty());
    ASSERT_TRUE(pumpUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finished, (std::vector<std::string>{"TX-1"}));
    // The gems came by the server command, before the purchase was confirmed.
    ASSERT_EQ(commandKeeper.commands.size(), 1u);
    EXPECT_EQ(commandKeeper.commands[0]->getCommandType(), 202);
    // Runs the kept command on an avatar of the test's own, to see what it gives: the 80 gems go
    // to the total and also to the count of purchased ones.
    LogicClientAvatar avatar;
    Zenthar::RealtimeCb home;
    home.setAvatar(&avatar);
    EXPECT_EQ(commandKeeper.commands[0]->execute(&home, 3), 0);
    EXPECT_EQ(avatar.getDiamonds(), 80);
    EXPECT_EQ(avatar.getDiamondsPurchased(), 80);
    // Detaches the avatar before the two local objects are destroyed.
    home.setAvatar(nullptr);
    EXPECT_EQ(world.processedTransactions(), (std::vector<std::string>{"TX-1"}));

    billing.buyProduct(String("unknown_pack")); // refused with finish: finished, not processed
    ASSERT_TRUE(pumpUntil([&] { return finished.size() == 2; }));
    EXPECT_EQ(world.processedTransactions().size(), 1u);
    // The refused product adds no command, so the one from the first purchase is still alone, and
    // the manager is free for another purchase.
    EXPECT_EQ(commandKeeper.commands.size(), 1u);
    EXPECT_FALSE(billing.isPurchaseInProgress());
}

} // namespace

namespace {

// The sample's starter pack (the arena's), as a home's current offer.
constexpr int32_t kStarterPackItem = 1024;

// A pack product buys the player's current offer as the server keeps it,
// and only an offer of the product's kind; anything else is refused with
// nothing given.
TEST_F(ServicesPeerTest, APackPurchaseBuysTheServersCurrentOfferOfItsKind)
{
    // Loads the peer's product list, which says what kind each product is; the refusal of the
    // second row rests on that kind.
    ASSERT_GT(world.loadProducts(), 0);
    ASSERT_TRUE(LogicStaticData::isStarterPackItem(kStarterPackItem));
    struct Case {
        const char* product;
        int32_t offer;  // -1: the player has none
        bool bought;
    };
    // The first row has the right product but no offer to buy, the second an offer of another
    // kind, the third a match. The third also shows that the two refusals before it did not block
    // a later purchase.
    const Case cases[] = {{"starter_pack", -1, false},
                          {"special_offer", kStarterPackItem, false},
                          {"starter_pack", kStarterPackItem, true}};
    size_t done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " " + std::to_string(c.offer));
        // Stands in for the server's record of the player's current offer. The result tells
        // whether there is one, so the -1 written to id does not count when false is returned.
        world.setOfferLookup([&c](PeerConnection&, int32_t& id) {
            id = c.offer;
            return c.offer >= 0;
        });
        // Sizes are noted before the purchase because both lists keep growing over the rows; a
        // refusal has to leave them as they were.
        const size_t processed = world.processedTransactions().size();
        const size_t commands = commandKeeper.commands.size();
        billing.buyProduct(String(c.product));
        // The transaction is finished in the refused cases too, so this wait works for all three
        // rows and does not tell by itself whether anything was bought.
        ASSERT_TRUE(pumpUntil([&] { return finished.size() == done + 1; }));
        ++done;
        EXPECT_EQ(world.processedTransactions().size(), processed + (c.bought ? 1u : 0u));
        ASSERT_EQ(commandKeeper.commands.size(), commands + (c.bought ? 1u : 0u));
        if (c.bought) {
            // The client sends no item id with the purchase, so the starter pack's id in this
            // command comes from the offer lookup.
            auto* bought = dynamic_cast<LogicShopItemPurchaseCommand*>(commandKeeper.commands.back().get());
            ASSERT_NE(bought, nullptr);
            EXPECT_EQ(bought->getShopItemId(), kStarterPackItem);
        }
    }
}

} // namespace

namespace {

// Notes the updates alone, as pairs of message id and kind; additions and general changes are
// ignored, so an entry here means that an existing message was announced again.
class RecordingClanListener : public kv::ClanListener {
public:
    void onSocialMessageAdded(kv::SocialMessage*, int32_t) override {}
    void onSocialMessageUpdated(kv::SocialMessage* message, int32_t kind) override
    {
        updated.emplace_back(message->messageId, kind);
    }
    void onSocialMessagesChanged(kv::SocialMessage*) override {}
    std::vector<std::pair<int64_t, int32_t>> updated;
};

// A donation the avatar reports announces every request of that card again
// (their counts and donate buttons change); one of a card nobody asked for
// announces nothing.
TEST_F(ServicesPeerTest, ADonationAnnouncesTheRequestsOfItsCardAgain)
{
    th::Alliance::askForAllianceData(0, PeerServices::SAMPLE_CLAN_ID);
    ASSERT_TRUE(pumpUntil([] { return kv::findSocialMessage(PeerServices::SAMPLE_CARD_REQUEST_ID) != nullptr; }));
    RecordingClanListener listener;
    // Set after the stream has arrived, so nothing from the first delivery is mixed into the
    // updates.
    kv::setClanListener(&listener);
    th::AvatarEffects effects;
    th::AvatarListener avatar(&effects);
    // The card that nobody asked for goes first, while the list is still empty; after the second
    // call an extra entry would be harder to place.
    avatar.spellDonated(PeerServices::SAMPLE_REQUESTED_CARD + 1, 1, nullptr);
    EXPECT_TRUE(listener.updated.empty());
    avatar.spellDonated(PeerServices::SAMPLE_REQUESTED_CARD, 1, nullptr);
    const std::vector<std::pair<int64_t, int32_t>> expected{
        {PeerServices::SAMPLE_CARD_REQUEST_ID, kv::SocialMessage::KIND_REQUEST_SPELL}};
    EXPECT_EQ(listener.updated, expected);
    // The listener lives on this test's stack, so it is taken out before the test ends.
    kv::setClanListener(nullptr);
}

}  // namespace

namespace {

// A donation to a request that asks for another card, or to an entry that
// is no request, is ignored by the server with one line each: nothing comes
// back and the request's count stays; the real donation still counts.
TEST_F(ServicesPeerTest, ADonationNoRequestAsksForIsIgnoredWithOneLine)
{
    std::vector<std::string> lines;
    // Collects the peer's own log, since a refused donation sends nothing back and leaves no other
    // sign that it was handled.
    world.setLog([&lines](const std::string& line) { lines.push_back(line); });
    int32_t cardRecords = 0;
    th::Alliance::setCallbacks(
        [&](int32_t code, const void* record, const void* second) {
            cardRecords += code == th::Alliance::DATA_CARD_REQUEST ? 1 : 0;
            kv::onClanStreamData(code, record, second);
        },
        [](int32_t code, int32_t a, int32_t b) { kv::onClanStreamDirect(code, a, b); });
    th::Alliance::askForAllianceData(0, PeerServices::SAMPLE_CLAN_ID);
    ASSERT_TRUE(pumpUntil([] { return kv::findSocialMessage(PeerServices::SAMPLE_CARD_REQUEST_ID) != nullptr; }));
    ASSERT_EQ(cardRecords, 1);
    // The first row names a real card request but the wrong card, the second the right card but an
    // entry that is a join request. Each breaks one condition and keeps the other.
    const struct {
        int32_t entry;
        int32_t card;
    } refused[] = {{PeerServices::SAMPLE_CARD_REQUEST_ID, PeerServices::SAMPLE_REQUESTED_CARD + 1},
                   {PeerServices::SAMPLE_JOIN_REQUEST_ID, PeerServices::SAMPLE_REQUESTED_CARD}};
    for (const auto& donation : refused)
        th::Alliance::donate(0, donation.entry, donation.card);
    // Waiting for both lines makes sure that the refused donations were handled before the real
    // one is sent, so the count below cannot mix them up.
    ASSERT_TRUE(pumpUntil([&] { return lines.size() == 2; }));
    for (const std::string& line : lines)
        EXPECT_NE(line.find("which no request of that card is: ignored"), std::string::npos) << line;
    th::Alliance::donate(0, PeerServices::SAMPLE_CARD_REQUEST_ID, PeerServices::SAMPLE_REQUESTED_CARD);
    ASSERT_TRUE(pumpUntil([&] { return cardRecords == 2; }));
    // Only the real donation counts: the request came back once, holding one.
    const auto* request = static_cast<const kv::SocialMessageRequestSpell*>(
        kv::findSocialMessage(PeerServices::SAMPLE_CARD_REQUEST_ID));
    ASSERT_NE(request, nullptr);
    // A refused donation that had been counted after all would make this 2 or more.
    EXPECT_EQ(request->ownDonationCount, 1);
    // The accepted donation writes no line, so the two refusals are still all there is.
    EXPECT_EQ(lines.size(), 2u);
}

} // namespace
