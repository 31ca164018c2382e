// Friendly challenges between two players of the local server: a direct
// challenge reaches the other player at home as an avatar stream entry,
// the acceptance tells both and starts the battle between them (not the
// built-in AI), which wins or loses nothing; a decline or a withdrawal
// reaches the other side; each failure reason comes from the situation
// that causes it (or from a seeded Facebook friend); a friendly battle
// posted in the clan is taken by a clan mate.
#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/LogicLong.h"
#include "server/LocalServer.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/avatarstream/FriendlyChallengeAvatarStreamEntry.h"
#include "server/PeerFriendlyChallenges.h"
#include "server/PeerServices.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryRemovedMessage.h"
#include "logic/chests/LogicClanChest.h"
#include "protocol/wire/clan/AllianceCrownChestRefreshMessage.h"
#include "protocol/wire/clan/AllianceJoinOkMessage.h"
#include "protocol/wire/home/BattleResultMessage.h"
#include "protocol/wire/session/HomeLogicStoppedMessage.h"
#include "protocol/wire/clan/JoinAllianceMessage.h"
#include "protocol/wire/clanstream/AllianceStreamEntryMessage.h"
#include "protocol/wire/clanstream/ChallengeStreamEntry.h"
#include "protocol/wire/matchmaking/AcceptChallengeMessage.h"
#include "protocol/wire/matchmaking/AcceptFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/CancelFriendlyChallengeDoneMessage.h"
#include "protocol/wire/matchmaking/CancelFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/DeclineFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/NotFriendFriendlyChallengeMessage.h"
#include "protocol/wire/social/AskForPlayingFacebookFriendsMessage.h"
#include "protocol/wire/matchmaking/FriendlyChallengeAcceptedMessage.h"
#include "protocol/wire/matchmaking/FriendlyChallengeFailedMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "protocol/wire/session/SectorStateMessage.h"
#include "protocol/wire/session/StopHomeLogicMessage.h"
#include "support/DirectChallenge.h"
#include "support/HeadlessDataFixture.h"
#include "support/SoakDriver.h"
#include "support/StaticDataFixture.h"

namespace {

constexpr std::chrono::seconds kFriendlyServerWait(120);

class LocalServerFriendlyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { headlessdata::load(); }
    static void TearDownTestSuite() { headlessdata::release(); }
    void SetUp() override
    {
        ASSERT_TRUE(statictest::loadSample());
        char pattern[] = "/tmp/kv_local_friendly_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        LocalServer::Options options;
        options.dataFolder = folder;
        options.accelerated = true;
        options.newPlayersPastTutorial = true;
        options.battleTicks = 60;
        options.log = [](const std::string&) {};
        configure(options);
        server = std::make_unique<LocalServer>(options, settings);
        std::string error;
        ASSERT_TRUE(server->start(error)) << error;
    }
    void TearDown() override
    {
        server.reset();
        std::filesystem::remove_all(folder);
    }
    // A new account logged in, at home: its low id (0: refused).
    int32_t logIn(soak_test::SoakClient& client)
    {
        LoginMessage login;
        std::vector<uint8_t> payload;
        if (!client.connect(server->getPort()) || !client.send(login) ||
            !client.readFrameOfType(soak_test::kSoakLoginOk, &payload, kFriendlyServerWait))
            return 0;
        LoginOkMessage ok;
        const int32_t id = soak_test::decodeSoakPayload(ok, payload) ? ok.getAccountId().lowerInt : 0;
        ok.destruct();
        return client.readFrameOfType(OwnHomeDataMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait) ? id : 0;
    }
    static bool challenge(soak_test::SoakClient& client, int32_t targetLow, const char* text)
    {
        return soak_test::sendDirectChallenge(client, targetLow, text);
    }
    virtual void configure(LocalServer::Options&) {}
    static bool accept(soak_test::SoakClient& client, const LogicLong& challenger, const LogicLong& entry)
    {
        return answer<AcceptFriendlyChallengeMessage>(client, challenger, entry);
    }
    template <class Answer>
    static bool answer(soak_test::SoakClient& client, const LogicLong& challenger, const LogicLong& entry)
    {
        Answer message;
        message.setChallengerId(challenger);
        message.setChallengeEntryId(entry);
        return client.send(message);
    }
    // The next friendly challenge reaching the client: its challenger and
    // entry id (-1, -1 when none came).
    static std::pair<LogicLong, LogicLong> nextChallenge(soak_test::SoakClient& client)
    {
        std::pair<LogicLong, LogicLong> ids{LogicLong(-1, -1), LogicLong(-1, -1)};
        std::vector<uint8_t> payload;
        AvatarStreamMessage stream;
        if (client.readFrameOfType(AvatarStreamMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait) &&
            soak_test::decodeSoakPayload(stream, payload) && stream.getEntries().size() == 1) {
            const auto* entry = dynamic_cast<const FriendlyChallengeAvatarStreamEntry*>(stream.getEntries().get(0));
            if (entry != nullptr && entry->getSenderAvatarId().has_value())
                ids = {*entry->getSenderAvatarId(), entry->getEntryId()};
        }
        stream.destruct();
        return ids;
    }
    // The reason of the next failure the client is told (-2: none came) and
    // the second id it names.
    static int32_t nextFailure(soak_test::SoakClient& client, int32_t* secondLow = nullptr)
    {
        std::vector<uint8_t> payload;
        if (!client.readFrameOfType(FriendlyChallengeFailedMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait))
            return -2;
        FriendlyChallengeFailedMessage failed;
        int32_t reason = -2;
        if (soak_test::decodeSoakPayload(failed, payload)) {
            reason = failed.getReason();
            if (secondLow != nullptr)
                *secondLow = failed.getSecondId().has_value() ? failed.getSecondId()->lowerInt : -1;
        }
        failed.destruct();
        return reason;
    }
    // The entry id the client's avatar stream next loses (-1: none).
    static int32_t nextRemoval(soak_test::SoakClient& client)
    {
        std::vector<uint8_t> payload;
        AvatarStreamEntryRemovedMessage removed;
        const int32_t id = client.readFrameOfType(AvatarStreamEntryRemovedMessage::MESSAGE_TYPE, &payload,
                                                  kFriendlyServerWait) &&
                                   soak_test::decodeSoakPayload(removed, payload)
                               ? removed.getEntryId().lowerInt
                               : -1;
        removed.destruct();
        return id;
    }
    static bool askFacebookFriends(soak_test::SoakClient& client, std::initializer_list<const char*> ids)
    {
        AskForPlayingFacebookFriendsMessage ask;
        ask.getFriendIds().makeEmpty();
        for (const char* id : ids)
            ask.getFriendIds().add(std::make_unique<String>(id));
        return client.send(ask);
    }
    static bool joinSampleClan(soak_test::SoakClient& client)
    {
        JoinAllianceMessage join;
        join.setAllianceId(LogicLong(0, PeerServices::SAMPLE_CLAN_ID));
        std::vector<uint8_t> payload;
        return client.send(join) &&
               client.readFrameOfType(AllianceJoinOkMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait);
    }
    // The next friendly battle entry of the clan stream (other entries are
    // passed over); null when none came.
    static std::unique_ptr<AllianceStreamEntryMessage> nextClanChallenge(soak_test::SoakClient& client)
    {
        std::vector<uint8_t> payload;
        while (client.readFrameOfType(AllianceStreamEntryMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait)) {
            auto posted = std::make_unique<AllianceStreamEntryMessage>();
            if (soak_test::decodeSoakPayload(*posted, payload) &&
                dynamic_cast<const ChallengeStreamEntry*>(posted->getEntry()) != nullptr)
                return posted;
            posted->destruct();
        }
        return nullptr;
    }

    // Both sides leave their homes for the battle and get its state; the
    // server reports one friendly battle between players.
    void expectFriendlyBattleBetween(soak_test::SoakClient& one, soak_test::SoakClient& other)
    {
        std::vector<uint8_t> payload;
        for (soak_test::SoakClient* side : {&one, &other}) {
            ASSERT_TRUE(side->readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
            HomeLogicStoppedMessage stopped;
            ASSERT_TRUE(side->send(stopped));
        }
        for (soak_test::SoakClient* side : {&one, &other})
            ASSERT_TRUE(side->readFrameOfType(SectorStateMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
        ASSERT_TRUE(server->waitForBattleReports(1, kFriendlyServerWait));
        const LocalServer::BattleReport report = server->battleReports().at(0);
        EXPECT_FALSE(report.againstComputer);
        EXPECT_TRUE(report.friendly);
    }

    TransportSettings settings;
    std::string folder;
    std::unique_ptr<LocalServer> server;
};

TEST_F(LocalServerFriendlyTest, AnAcceptedChallengeBetweenTwoPlayersStartsTheirBattle)
{
    soak_test::SoakClient challenger(settings);
    soak_test::SoakClient challenged(settings);
    soak_test::SoakClient bystander(settings);
    const int32_t a = logIn(challenger);
    const int32_t b = logIn(challenged);
    const int32_t c = logIn(bystander);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_GT(c, 0);
    ASSERT_TRUE(challenge(challenger, b, "Best of one?"));

    std::vector<uint8_t> payload;
    ASSERT_TRUE(challenged.readFrameOfType(AvatarStreamMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
    AvatarStreamMessage stream;
    ASSERT_TRUE(soak_test::decodeSoakPayload(stream, payload));
    ASSERT_EQ(stream.getEntries().size(), 1);
    const auto* entry = dynamic_cast<const FriendlyChallengeAvatarStreamEntry*>(stream.getEntries().get(0));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->getSenderAvatarId().has_value());
    const LogicLong from = *entry->getSenderAvatarId();
    const LogicLong entryId = entry->getEntryId();
    EXPECT_EQ(from.lowerInt, a);
    ASSERT_NE(entry->getMessage(), nullptr);
    EXPECT_STREQ(entry->getMessage()->c_str(), "Best of one?");
    stream.destruct();

    // Someone else's acceptance takes nothing; the challenged player's does.
    ASSERT_TRUE(accept(bystander, from, entryId));
    ASSERT_TRUE(accept(challenged, from, entryId));
    for (soak_test::SoakClient* side : {&challenger, &challenged})
        ASSERT_TRUE(
            side->readFrameOfType(FriendlyChallengeAcceptedMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
    expectFriendlyBattleBetween(challenger, challenged);
    EXPECT_EQ(server->battleReports().size(), 1u);
}

TEST_F(LocalServerFriendlyTest, AChallengeToAPlayerNotHereFailsAsToAFriendOffline)
{
    soak_test::SoakClient challenger(settings);
    const int32_t a = logIn(challenger);
    ASSERT_GT(a, 0);
    ASSERT_TRUE(challenge(challenger, a + 50, "Anyone?"));
    std::vector<uint8_t> payload;
    ASSERT_TRUE(
        challenger.readFrameOfType(FriendlyChallengeFailedMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
    FriendlyChallengeFailedMessage failed;
    ASSERT_TRUE(soak_test::decodeSoakPayload(failed, payload));
    EXPECT_EQ(failed.getReason(), 0);
    ASSERT_TRUE(failed.getSecondId().has_value());
    EXPECT_EQ(failed.getSecondId()->lowerInt, a + 50);
    failed.destruct();
}

// A challenged player who leaves ends the challenge as the connection
// closes, not at its expiry a minute later: the challenger hears the friend
// is offline.
TEST_F(LocalServerFriendlyTest, AChallengedPlayerWhoLeavesEndsTheChallengeAtOnce)
{
    soak_test::SoakClient challenger(settings);
    soak_test::SoakClient challenged(settings);
    const int32_t a = logIn(challenger);
    const int32_t b = logIn(challenged);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_TRUE(challenge(challenger, b, "Still there?"));
    ASSERT_EQ(nextChallenge(challenged).first.lowerInt, a);
    challenged.close();
    EXPECT_EQ(nextFailure(challenger), peerfriendly::OFFLINE);
}

// The worker sleeps while nothing is due: no pass while no one is here,
// nor while a player sits at home, over a stretch that a worker waking on
// a clock would have passed through hundreds of times.
TEST_F(LocalServerFriendlyTest, AnIdleServerSleepsUntilSomethingIsDue)
{
    const auto passesOverAStretch = [this] {
        const int64_t before = server->workerPasses();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return server->workerPasses() - before;
    };
    EXPECT_LE(passesOverAStretch(), 1) << "no one here";
    soak_test::SoakClient player(settings);
    const int32_t own = logIn(player);
    ASSERT_GT(own, 0);
    // The login's last frame may still have its pass to come.
    passesOverAStretch();
    EXPECT_EQ(passesOverAStretch(), 0) << "a player at home";
}

// The challenged player's decline reaches the challenger as its failure
// (reason 3, naming the declining friend); the challenger's withdrawal
// reaches the challenged player as the entry's removal. Either way the
// challenge is over: the next one of the same challenger arrives anew.
TEST_F(LocalServerFriendlyTest, ADeclineOrAWithdrawalReachesTheOtherPlayer)
{
    soak_test::SoakClient challenger(settings);
    soak_test::SoakClient challenged(settings);
    const int32_t a = logIn(challenger);
    const int32_t b = logIn(challenged);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const int32_t entryLow = peerfriendly::PLAYER_CHALLENGE_ENTRY_BASE + a;
    for (const bool decline : {true, false}) {
        SCOPED_TRACE(decline ? "declined" : "withdrawn");
        ASSERT_TRUE(challenge(challenger, b, "Again?"));
        const auto [from, entry] = nextChallenge(challenged);
        ASSERT_EQ(from.lowerInt, a);
        ASSERT_EQ(entry.lowerInt, entryLow);
        if (decline) {
            ASSERT_TRUE(answer<DeclineFriendlyChallengeMessage>(challenged, from, entry));
            int32_t named = 0;
            EXPECT_EQ(nextFailure(challenger, &named), peerfriendly::DECLINED);
            EXPECT_EQ(named, b);
        } else {
            CancelFriendlyChallengeMessage cancel;
            ASSERT_TRUE(challenger.send(cancel));
            std::vector<uint8_t> payload;
            EXPECT_TRUE(challenger.readFrameOfType(CancelFriendlyChallengeDoneMessage::MESSAGE_TYPE, &payload,
                                                   kFriendlyServerWait));
        }
        EXPECT_EQ(nextRemoval(challenged), entryLow);
    }
    EXPECT_TRUE(server->battleReports().empty());
}

// Each reason a direct challenge fails for, from the situation behind it:
// the friend searching or in a battle (1), answered by another challenge
// already (4), not knowing the challenger (7), and the challenger's own
// second challenge while one is open (7).
TEST_F(LocalServerFriendlyTest, EachFailureComesFromItsSituation)
{
    soak_test::SoakClient challenger(settings);
    soak_test::SoakClient busy(settings);
    soak_test::SoakClient fighting(settings);
    soak_test::SoakClient stranger(settings);
    soak_test::SoakClient other(settings);
    const int32_t a = logIn(challenger);
    const int32_t b = logIn(busy);
    const int32_t c = logIn(fighting);
    const int32_t d = logIn(stranger);
    const int32_t e = logIn(other);
    for (const int32_t id : {a, b, c, d, e})
        ASSERT_GT(id, 0);
    // c posts a friendly battle in no clan: the AI takes it at once.
    ASSERT_TRUE(soak_test::sendClanChallenge(fighting, "Anyone?"));
    std::vector<uint8_t> payload;
    ASSERT_TRUE(fighting.readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
    // e challenges b first.
    ASSERT_TRUE(challenge(other, b, "Me first"));
    ASSERT_EQ(nextChallenge(busy).first.lowerInt, e);

    ASSERT_TRUE(challenge(challenger, c, "Now?"));
    EXPECT_EQ(nextFailure(challenger), peerfriendly::IN_BATTLE);
    ASSERT_TRUE(challenge(challenger, b, "Now?"));
    EXPECT_EQ(nextFailure(challenger), peerfriendly::BUSY);
    ASSERT_TRUE(challenge(challenger, d, "Who am I?"));
    const auto [from, entry] = nextChallenge(stranger);
    ASSERT_EQ(from.lowerInt, a);
    ASSERT_TRUE(challenge(challenger, b, "And you?"));
    EXPECT_EQ(nextFailure(challenger), peerfriendly::NOT_STARTED) << "one open challenge at a time";
    ASSERT_TRUE(answer<NotFriendFriendlyChallengeMessage>(stranger, from, entry));
    int32_t named = 0;
    EXPECT_EQ(nextFailure(challenger, &named), peerfriendly::NOT_STARTED);
    EXPECT_EQ(named, d);
    EXPECT_EQ(nextRemoval(stranger), entry.lowerInt);
}

// The seeded Facebook friends answer a challenge each in their way: the
// first accepts (the built-in AI plays in its place), the others fail it
// with their reason; one never answers (its expiry is below).
TEST_F(LocalServerFriendlyTest, TheSeededFacebookFriendsAnswerEachWithItsReason)
{
    soak_test::SoakClient challenger(settings);
    ASSERT_GT(logIn(challenger), 0);
    const struct {
        int32_t rank;
        int32_t reason;
    } failures[] = {{2, peerfriendly::DECLINED}, {3, peerfriendly::OFFLINE}, {4, peerfriendly::IN_BATTLE},
                    {6, peerfriendly::BUSY}, {7, peerfriendly::NOT_STARTED}, {8, peerfriendly::OFFLINE}};
    for (const auto& failure : failures) {
        const int32_t friendLow = peerfriendly::FACEBOOK_FRIEND_BASE + failure.rank;
        ASSERT_TRUE(challenge(challenger, friendLow, "Hi friend"));
        int32_t named = 0;
        EXPECT_EQ(nextFailure(challenger, &named), failure.reason) << "fb-" << failure.rank;
        EXPECT_EQ(named, friendLow);
    }
    ASSERT_TRUE(challenge(challenger, peerfriendly::FACEBOOK_FRIEND_BASE + 1, "Hi friend"));
    std::vector<uint8_t> payload;
    ASSERT_TRUE(
        challenger.readFrameOfType(FriendlyChallengeAcceptedMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
    ASSERT_TRUE(challenger.readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
    EXPECT_EQ(server->battlesRunning(), 1);
}

// A friendly battle posted in the clan reaches the clan mates here under
// the poster's name (the AI leaves it to them); a mate's acceptance names
// the taker to both and starts their battle, the poster's against the mate.
TEST_F(LocalServerFriendlyTest, AClanMateTakesAFriendlyBattlePostedInTheClan)
{
    soak_test::SoakClient poster(settings);
    soak_test::SoakClient mate(settings);
    const int32_t a = logIn(poster);
    const int32_t b = logIn(mate);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_TRUE(joinSampleClan(poster));
    ASSERT_TRUE(joinSampleClan(mate));
    ASSERT_TRUE(soak_test::sendClanChallenge(poster, "Clan duel?"));

    std::unique_ptr<AllianceStreamEntryMessage> posted = nextClanChallenge(mate);
    ASSERT_NE(posted, nullptr);
    const auto* open = static_cast<const ChallengeStreamEntry*>(posted->getEntry());
    EXPECT_EQ(open->getSenderAvatarId().lowerInt, a);
    ASSERT_NE(open->getSenderName(), nullptr);
    EXPECT_STREQ(open->getSenderName()->c_str(), ("Player " + std::to_string(a)).c_str());
    ASSERT_NE(open->getMessage(), nullptr);
    EXPECT_STREQ(open->getMessage()->c_str(), "Clan duel?");
    const LogicLong entryId = open->getEntryId();
    posted->destruct();

    AcceptChallengeMessage take;
    take.setChallengeEntryId(entryId);
    ASSERT_TRUE(mate.send(take));
    for (soak_test::SoakClient* side : {&poster, &mate}) {
        SCOPED_TRACE(side == &poster ? "poster" : "mate");
        std::unique_ptr<AllianceStreamEntryMessage> taken = nextClanChallenge(*side);
        // The poster sees its open entry first.
        if (side == &poster && taken != nullptr &&
            !static_cast<const ChallengeStreamEntry*>(taken->getEntry())->getOpponentId().has_value()) {
            taken->destruct();
            taken = nextClanChallenge(*side);
        }
        ASSERT_NE(taken, nullptr);
        const auto* closed = static_cast<const ChallengeStreamEntry*>(taken->getEntry());
        EXPECT_EQ(closed->getEntryId().lowerInt, entryId.lowerInt);
        ASSERT_TRUE(closed->getOpponentId().has_value());
        EXPECT_EQ(closed->getOpponentId()->lowerInt, b);
        taken->destruct();
    }
    expectFriendlyBattleBetween(poster, mate);
}

// Named in the player's friends list, fb-8 and fb-9 challenge the player;
// fb-8's challenge is accepted into a battle against the built-in AI in the
// friend's place, which ends fb-9's too.
TEST_F(LocalServerFriendlyTest, SeededFriendsChallengeThePlayerWhoAcceptsOne)
{
    soak_test::SoakClient player(settings);
    ASSERT_GT(logIn(player), 0);
    ASSERT_TRUE(askFacebookFriends(player, {"fb-8", "fb-9"}));
    const int32_t eight = peerfriendly::FACEBOOK_FRIEND_BASE + peerfriendly::CHALLENGING_RANK;
    const int32_t nine = peerfriendly::FACEBOOK_FRIEND_BASE + peerfriendly::WITHDRAWING_RANK;
    const auto [first, firstEntry] = nextChallenge(player);
    const auto second = nextChallenge(player);
    EXPECT_EQ(first.lowerInt, eight);
    EXPECT_EQ(second.first.lowerInt, nine);
    ASSERT_TRUE(accept(player, first, firstEntry));
    std::vector<uint8_t> payload;
    ASSERT_TRUE(
        player.readFrameOfType(FriendlyChallengeAcceptedMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
    ASSERT_TRUE(player.readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
    EXPECT_EQ(server->battlesRunning(), 1);
    EXPECT_EQ(server->services().friendlyAccepts(), 1);
}

// Challenges left unanswered run out: the challenger is told (reason 2),
// the challenged player's stream loses it; a seeded friend that lets its
// challenge run out does the same.
class LocalServerFriendlyExpiryTest : public LocalServerFriendlyTest {
protected:
    void configure(LocalServer::Options& options) override
    {
        options.friendlyExpiryMilliseconds = 50;
        options.seededWithdrawMilliseconds = 50;
    }
};

TEST_F(LocalServerFriendlyExpiryTest, AnUnansweredChallengeExpires)
{
    soak_test::SoakClient challenger(settings);
    soak_test::SoakClient challenged(settings);
    const int32_t a = logIn(challenger);
    const int32_t b = logIn(challenged);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_TRUE(challenge(challenger, b, "Quick?"));
    ASSERT_EQ(nextChallenge(challenged).first.lowerInt, a);
    int32_t named = 0;
    EXPECT_EQ(nextFailure(challenger, &named), peerfriendly::EXPIRED);
    EXPECT_EQ(named, b);
    EXPECT_EQ(nextRemoval(challenged), peerfriendly::PLAYER_CHALLENGE_ENTRY_BASE + a);

    ASSERT_TRUE(challenge(challenger, peerfriendly::FACEBOOK_FRIEND_BASE + 5, "Quick?"));
    EXPECT_EQ(nextFailure(challenger, &named), peerfriendly::EXPIRED);
    EXPECT_EQ(named, peerfriendly::FACEBOOK_FRIEND_BASE + 5);
}

// A seeded friend's challenge to the player is withdrawn in its time: the
// player's stream loses it.
TEST_F(LocalServerFriendlyExpiryTest, ASeededFriendWithdrawsItsChallenge)
{
    soak_test::SoakClient player(settings);
    ASSERT_GT(logIn(player), 0);
    ASSERT_TRUE(askFacebookFriends(player, {"fb-9"}));
    const auto [from, entry] = nextChallenge(player);
    EXPECT_EQ(from.lowerInt, peerfriendly::FACEBOOK_FRIEND_BASE + peerfriendly::WITHDRAWING_RANK);
    EXPECT_EQ(nextRemoval(player), entry.lowerInt);
}

// The sample clan's chest fills with its members' crowns from ladder
// battles only: a won friendly battle leaves it as it was (the clan mate
// leaves it and loses), the ladder win after it counts from nothing.
// Battles at the game's pace that only a leaving side ends.
class LocalServerClanChestTest : public LocalServerFriendlyTest {
protected:
    void configure(LocalServer::Options& options) override
    {
        options.accelerated = false;
        options.battleTicks = 0;
    }
};

TEST_F(LocalServerClanChestTest, AFriendlyWinLeavesTheClanChestALadderWinFillsIt)
{
    soak_test::SoakClient poster(settings);
    soak_test::SoakClient mate(settings);
    soak_test::SoakClient rival(settings);
    for (soak_test::SoakClient* client : {&poster, &mate, &rival})
        ASSERT_GT(logIn(*client), 0);
    ASSERT_TRUE(joinSampleClan(poster));
    ASSERT_TRUE(joinSampleClan(mate));
    const auto winAgainst = [&](soak_test::SoakClient& loser) {
        std::vector<uint8_t> payload;
        for (soak_test::SoakClient* side : {&poster, &loser}) {
            ASSERT_TRUE(side->readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
            HomeLogicStoppedMessage stopped;
            ASSERT_TRUE(side->send(stopped));
            ASSERT_TRUE(side->readFrameOfType(SectorStateMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
        }
        ASSERT_TRUE(loser.sendEmpty(14101));  // goes home: the battle is lost
        ASSERT_TRUE(poster.readFrameOfType(BattleResultMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
        BattleResultMessage result;
        ASSERT_TRUE(soak_test::decodeSoakPayload(result, payload));
        EXPECT_EQ(result.getValue9(), 1) << "the poster's crown";
        result.destruct();
    };

    ASSERT_TRUE(soak_test::sendClanChallenge(poster, "Clan duel?"));
    std::unique_ptr<AllianceStreamEntryMessage> posted = nextClanChallenge(mate);
    ASSERT_NE(posted, nullptr);
    AcceptChallengeMessage take;
    take.setChallengeEntryId(static_cast<const ChallengeStreamEntry*>(posted->getEntry())->getEntryId());
    posted->destruct();
    ASSERT_TRUE(mate.send(take));
    winAgainst(mate);
    ASSERT_TRUE(server->waitForBattleReports(1, kFriendlyServerWait));
    EXPECT_TRUE(server->battleReports().at(0).friendly);

    std::vector<uint8_t> payload;
    ASSERT_TRUE(poster.sendEmpty(14101));
    ASSERT_TRUE(poster.readFrameOfType(OwnHomeDataMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
    ASSERT_TRUE(soak_test::askForAMatch(poster, 100));
    ASSERT_TRUE(soak_test::askForAMatch(rival, 5));
    winAgainst(rival);
    ASSERT_TRUE(server->waitForBattleReports(2, kFriendlyServerWait));
    EXPECT_FALSE(server->battleReports().at(1).friendly);
    // The first refresh after the ladder result: the poster's crowns in the
    // chest are that one win's.
    ASSERT_TRUE(
        poster.readFrameOfType(AllianceCrownChestRefreshMessage::MESSAGE_TYPE, &payload, kFriendlyServerWait));
    AllianceCrownChestRefreshMessage refresh;
    ASSERT_TRUE(soak_test::decodeSoakPayload(refresh, payload));
    EXPECT_EQ(refresh.getChestValue(), 1);
    ASSERT_NE(refresh.getChest(), nullptr);
    EXPECT_EQ(refresh.getChest()->getPoints(), PeerServices::SAMPLE_CHEST_POINTS + 1);
    refresh.destruct();
}

}  // namespace
