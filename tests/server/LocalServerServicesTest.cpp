// The local server's friendly battle: a challenge posted from the home is
// echoed into the clan stream and taken by the built-in AI, going on to a
// battle as a found match does. Its name changes: refused, taken, or set
// by a server command that the saved account keeps.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/String.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "logic/commands/home/LogicChallengeCommand.h"
#include "logic/commands/home/LogicSendAllianceMailCommand.h"
#include "logic/commands/home/LogicShareReplayCommand.h"
#include "codec/ByteStream.h"
#include "server/AccountStore.h"
#include "server/LocalServer.h"
#include "server/PeerServices.h"
#include "protocol/wire/avatarstream/AllianceMailAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/clan/AllianceDataMessage.h"
#include "protocol/wire/clan/AllianceJoinOkMessage.h"
#include "server/PeerReplays.h"
#include "server/GamePeer.h"
#include "protocol/wire/clan/AskForAllianceDataMessage.h"
#include "protocol/wire/clan/JoinAllianceMessage.h"
#include "protocol/wire/replay/AskForTVContentMessage.h"
#include "protocol/wire/replay/QuorlTVContentMessage.h"
#include "protocol/wire/clanstream/AllianceStreamMessage.h"
#include "protocol/wire/clanstream/ChatToAllianceStreamMessage.h"
#include "protocol/wire/clanstream/AllianceStreamEntryMessage.h"
#include "protocol/wire/clanstream/ChallengeStreamEntry.h"
#include "protocol/wire/clanstream/AllianceStreamEntryRemovedMessage.h"
#include "protocol/wire/matchmaking/CancelChallengeMessage.h"
#include "protocol/wire/clanstream/ReplayStreamEntry.h"
#include "protocol/wire/matchmaking/MatchmakeInfoMessage.h"
#include "protocol/wire/session/SectorStateMessage.h"
#include "protocol/wire/session/AvailableServerCommandMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "protocol/wire/session/StopHomeLogicMessage.h"
#include "protocol/wire/social/AvatarNameChangeFailedMessage.h"
#include "protocol/wire/social/ChangeAvatarNameMessage.h"
#include "protocol/wire/account/BindFacebookAccountMessage.h"
#include "protocol/wire/avatarstream/AdminMessageAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AllianceKickOutStreamEntry.h"
#include "protocol/wire/avatarstream/AllianceMailAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AskForAvatarStreamMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/replay/InboxCountMessage.h"
#include "protocol/wire/replay/InboxListMessage.h"
#include "protocol/wire/replay/InboxOpenedMessage.h"
#include "protocol/wire/account/FacebookAccountAlreadyBoundMessage.h"
#include "protocol/wire/account/FacebookAccountBoundMessage.h"
#include "protocol/wire/account/LogicDeviceLinkConfirmYesMessage.h"
#include "protocol/wire/account/LogicDeviceLinkDoneMessage.h"
#include "protocol/wire/account/LogicDeviceLinkEnterCodeMessage.h"
#include "protocol/wire/account/LogicDeviceLinkErrorMessage.h"
#include "protocol/wire/account/LogicDeviceLinkResponseMessage.h"
#include "protocol/wire/session/LoginFailedMessage.h"
#include "server/LoopbackHttpServer.h"
#include <json/json.h>
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/commands/server/LogicChangeAvatarNameCommand.h"
#include "support/HeadlessDataFixture.h"
#include "support/SoakDriver.h"
#include "support/StaticDataFixture.h"

namespace {

// Generous: the sample clan's stream replays a recording, slow under the sanitizers.
constexpr std::chrono::seconds kServicesServerWait(120);

class LocalServerServicesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { headlessdata::load(); }
    static void TearDownTestSuite() { headlessdata::release(); }
    void SetUp() override
    {
        ASSERT_TRUE(statictest::loadSample());
        char pattern[] = "/tmp/kv_local_services_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // One home command in an end turn.
    template <class Command>
    static bool sendCommand(soak_test::SoakClient& client, Command& home)
    {
        ByteStream encoded(64);
        home.encode(encoded);
        auto command = std::make_unique<LogicEncodedCommand>();
        command->setType(Command::TYPE);
        command->setPayload(encoded.getByteArray(), encoded.getOffset());
        WireCommandList commands;
        commands.add(std::move(command));
        EndClientTurnMessage turn;
        turn.setTick(5);
        turn.setCommands(std::move(commands));
        return client.send(turn);
    }
    // The clan stream entry the server posted next (null: none came).
    static std::unique_ptr<AllianceStreamEntryMessage> nextPosted(soak_test::SoakClient& client)
    {
        std::vector<uint8_t> payload;
        if (!client.readFrameOfType(AllianceStreamEntryMessage::MESSAGE_TYPE, &payload, kServicesServerWait))
            return nullptr;
        auto posted = std::make_unique<AllianceStreamEntryMessage>();
        auto* bytes = new uint8_t[payload.size() + 1];
        std::copy(payload.begin(), payload.end(), bytes);
        if (posted->decodePayload(0, bytes, static_cast<int32_t>(payload.size())) != MessageDecodeResult::Ok)
            return nullptr;
        return posted;
    }

    // A server for the friendly battles: no matchmaking partner would come
    // in time, short battles.
    LocalServer::Options challengeOptions(const std::string& data, int32_t challengeWait) const
    {
        LocalServer::Options options;
        options.dataFolder = data;
        options.accelerated = true;
        options.opponentWaitMilliseconds = 60000;
        options.challengeWaitMilliseconds = challengeWait;
        options.battleTicks = 60;
        options.log = [](const std::string&) {};
        return options;
    }
    // A new account logged in posts a friendly battle "Anyone?" from its home.
    static void logInAndPostChallenge(soak_test::SoakClient& client)
    {
        LoginMessage login;
        std::vector<uint8_t> payload;
        ASSERT_TRUE(client.send(login));
        ASSERT_TRUE(client.readFrameOfType(soak_test::kSoakLoginOk, &payload, kServicesServerWait));
        LogicChallengeCommand challenge;
        challenge.setMessage(String("Anyone?"));
        challenge.setFirstFlag(true);
        ASSERT_TRUE(sendCommand(client, challenge));
    }

    TransportSettings settings;
    std::string folder;
};

TEST_F(LocalServerServicesTest, APostedFriendlyBattleIsEchoedToTheClanAndEnteredLikeAFoundMatch)
{
    LocalServer server(challengeOptions(folder, 0), settings);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    soak_test::SoakClient client(settings);
    ASSERT_TRUE(client.connect(server.getPort()));
    ASSERT_NO_FATAL_FAILURE(logInAndPostChallenge(client));
    std::vector<uint8_t> payload;

    std::unique_ptr<AllianceStreamEntryMessage> posted = nextPosted(client);
    ASSERT_NE(posted, nullptr);
    ASSERT_NE(posted->getEntry(), nullptr);
    EXPECT_EQ(posted->getEntry()->getStreamEntryType(), ChallengeStreamEntry::ENTRY_TYPE);
    // The stream shows the player's own message.
    const auto* entry = dynamic_cast<const ChallengeStreamEntry*>(posted->getEntry());
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->getMessage(), nullptr);
    EXPECT_STREQ(entry->getMessage()->c_str(), "Anyone?");
    posted->destruct();

    // Taken at once: the home stops and the battle's state follows.
    ASSERT_TRUE(client.readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kServicesServerWait));
    HomeLogicStoppedMessage stopped;
    ASSERT_TRUE(client.send(stopped));
    ASSERT_TRUE(client.readFrameOfType(SectorStateMessage::MESSAGE_TYPE, &payload, kServicesServerWait));
    ASSERT_FALSE(payload.empty());
    EXPECT_EQ(payload[0], 0); // a fresh battle, not a rejoin
    ASSERT_TRUE(server.waitForBattleReports(1, kServicesServerWait));
    EXPECT_TRUE(server.battleReports().at(0).againstComputer);
}


// With a challenge wait the posted friendly battle stands open in the stream:
// withdrawn, its entry leaves the stream; left standing, the AI takes it
// (the entry names its opponent) and the battle follows.
TEST_F(LocalServerServicesTest, APostedFriendlyBattleStandsOpenUntilWithdrawnOrTakenByTheAI)
{
    for (const bool withdraw : {true, false}) {
        SCOPED_TRACE(withdraw ? "withdrawn" : "taken");
        // Withdrawn: a wait long enough that only the withdrawal can end it.
        LocalServer server(challengeOptions(folder + (withdraw ? "/withdrawn" : "/taken"), withdraw ? 600000 : 1),
                           settings);
        std::string error;
        ASSERT_TRUE(server.start(error)) << error;
        soak_test::SoakClient client(settings);
        ASSERT_TRUE(client.connect(server.getPort()));
        ASSERT_NO_FATAL_FAILURE(logInAndPostChallenge(client));
        std::vector<uint8_t> payload;
        std::unique_ptr<AllianceStreamEntryMessage> posted = nextPosted(client);
        ASSERT_NE(posted, nullptr);
        const auto* open = dynamic_cast<const ChallengeStreamEntry*>(posted->getEntry());
        ASSERT_NE(open, nullptr);
        EXPECT_FALSE(open->getOpponentId().has_value());
        const LogicLong entryId = open->getEntryId();
        posted->destruct();
        if (withdraw) {
            CancelChallengeMessage cancel;
            ASSERT_TRUE(client.send(cancel));
            ASSERT_TRUE(client.readFrameOfType(AllianceStreamEntryRemovedMessage::MESSAGE_TYPE, &payload,
                                               kServicesServerWait));
            AllianceStreamEntryRemovedMessage removed;
            auto* bytes = new uint8_t[payload.size() + 1];
            std::copy(payload.begin(), payload.end(), bytes);
            ASSERT_EQ(removed.decodePayload(0, bytes, static_cast<int32_t>(payload.size())), MessageDecodeResult::Ok);
            EXPECT_EQ(removed.getEntryId().lowerInt, entryId.lowerInt);
            EXPECT_EQ(server.battlesRunning(), 0);
            EXPECT_TRUE(server.battleReports().empty());
            continue;
        }
        std::unique_ptr<AllianceStreamEntryMessage> taken = nextPosted(client);
        ASSERT_NE(taken, nullptr);
        const auto* closed = dynamic_cast<const ChallengeStreamEntry*>(taken->getEntry());
        ASSERT_NE(closed, nullptr);
        EXPECT_EQ(closed->getEntryId().lowerInt, entryId.lowerInt);
        ASSERT_TRUE(closed->getOpponentId().has_value());
        EXPECT_EQ(closed->getOpponentId()->lowerInt, LocalServer::COMPUTER_ACCOUNT);
        ASSERT_NE(closed->getSecondText(), nullptr);
        EXPECT_STREQ(closed->getSecondText()->c_str(), PeerServices::CHALLENGE_TAKER_NAME);
        taken->destruct();
        ASSERT_TRUE(client.readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kServicesServerWait));
    }
}

// A shared replay comes back as the player's replay entry of the clan
// stream, with its replay id and message.
TEST_F(LocalServerServicesTest, ASharedReplayIsPostedToTheClanStream)
{
    LocalServer::Options options;
    options.dataFolder = folder;
    options.accelerated = true;
    options.log = [](const std::string&) {};
    LocalServer server(options, settings);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    soak_test::SoakClient client(settings);
    ASSERT_TRUE(client.connect(server.getPort()));
    LoginMessage login;
    std::vector<uint8_t> payload;
    ASSERT_TRUE(client.send(login));
    ASSERT_TRUE(client.readFrameOfType(soak_test::kSoakLoginOk, &payload, kServicesServerWait));

    LogicShareReplayCommand share;
    share.setReplayId(new LogicLong(0, 42));
    share.setMessage(new String("Look at this!"));
    const bool sent = sendCommand(client, share);
    share.destruct();
    ASSERT_TRUE(sent);

    std::unique_ptr<AllianceStreamEntryMessage> posted = nextPosted(client);
    ASSERT_NE(posted, nullptr);
    const auto* entry = dynamic_cast<const ReplayStreamEntry*>(posted->getEntry());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getReplayId().lowerInt, 42);
    ASSERT_NE(entry->getMessage(), nullptr);
    EXPECT_STREQ(entry->getMessage()->c_str(), "Look at this!");
    posted->destruct();
}

// A player of the name tests: its account and the name its home data gave.
struct NamedLogin {
    int32_t idLow = 0;
    std::string token;
    std::string name;
    int32_t prestige = -1;
};

bool logInForName(soak_test::SoakClient& client, NamedLogin& account)
{
    LoginMessage login;
    if (account.idLow > 0) {
        login.setAccountId(LogicLong(0, account.idLow));
        login.setPassToken(std::make_unique<String>(account.token.c_str()));
    }
    std::vector<uint8_t> payload;
    if (!client.send(login) || !client.readFrameOfType(soak_test::kSoakLoginOk, &payload, kServicesServerWait))
        return false;
    LoginOkMessage ok;
    if (soak_test::decodeSoakPayload(ok, payload)) {
        account.idLow = ok.getAccountId().lowerInt;
        if (ok.getPassToken() != nullptr)
            account.token = ok.getPassToken()->c_str();
    }
    ok.destruct();
    OwnHomeDataMessage home;
    const bool read = client.readFrameOfType(OwnHomeDataMessage::MESSAGE_TYPE, &payload, kServicesServerWait) &&
                      soak_test::decodeSoakPayload(home, payload) && home.getAvatar() != nullptr;
    if (read) {
        account.name = home.getAvatar()->getName().c_str();
        account.prestige = home.getAvatar()->getPrestige();
    }
    home.destruct();
    return read;
}

// The inbox entries the avatar stream asked for brings: (type, age, id) of
// each, empty when none came.
std::vector<std::array<int32_t, 3>> loginInbox(soak_test::SoakClient& client)
{
    std::vector<std::array<int32_t, 3>> entries;
    std::vector<uint8_t> payload;
    AskForAvatarStreamMessage ask;
    if (!client.send(ask) || !client.readFrameOfType(AvatarStreamMessage::MESSAGE_TYPE, &payload, kServicesServerWait))
        return entries;
    AvatarStreamMessage stream;
    if (soak_test::decodeSoakPayload(stream, payload)) {
        for (int32_t i = 0; i < stream.getEntries().size(); ++i) {
            const AvatarStreamEntry* entry = stream.getEntries().get(i);
            // The client drops entries without a sender.
            if (entry->getSenderAvatarId() && entry->getSenderName() != nullptr)
                entries.push_back({entry->getAvatarStreamEntryType(), entry->getAgeSeconds(),
                                   entry->getEntryId().lowerInt});
        }
    }
    stream.destruct();
    return entries;
}

// Every login lists the player's inbox: a kick-out, a clan mail and a system
// message at their set ages; the next login lists the same entries again (the
// client keeps one of each), and another player gets entries of its own.
TEST_F(LocalServerServicesTest, ALoginListsTheInboxOfAKickOutAMailAndASystemMessage)
{
    LocalServer::Options options;
    options.dataFolder = folder;
    options.accelerated = true;
    options.log = [](const std::string&) {};
    LocalServer server(options, settings);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    NamedLogin player;
    std::vector<std::array<int32_t, 3>> first;
    {
        soak_test::SoakClient client(settings);
        ASSERT_TRUE(client.connect(server.getPort()));
        ASSERT_TRUE(logInForName(client, player));
        first = loginInbox(client);
    }
    ASSERT_EQ(first.size(), 3u);
    const int32_t types[3] = {AllianceKickOutStreamEntry::ENTRY_TYPE, AllianceMailAvatarStreamEntry::ENTRY_TYPE,
                              AdminMessageAvatarStreamEntry::ENTRY_TYPE};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(first[i][0], types[i]) << i;
        EXPECT_EQ(first[i][1], PeerServices::INBOX_AGES[i]) << i;
    }
    EXPECT_GT(first[0][1], first[1][1]) << "the newest last";
    EXPECT_GT(first[1][1], first[2][1]) << "the newest last";
    EXPECT_NE(first[0][2], first[1][2]);
    EXPECT_NE(first[1][2], first[2][2]);
    soak_test::SoakClient again(settings);
    ASSERT_TRUE(again.connect(server.getPort()));
    ASSERT_TRUE(logInForName(again, player));
    EXPECT_EQ(loginInbox(again), first);
    NamedLogin other;
    soak_test::SoakClient second(settings);
    ASSERT_TRUE(second.connect(server.getPort()));
    ASSERT_TRUE(logInForName(second, other));
    ASSERT_NE(other.idLow, player.idLow);
    const std::vector<std::array<int32_t, 3>> theirs = loginInbox(second);
    ASSERT_EQ(theirs.size(), 3u);
    EXPECT_NE(theirs[0][2], first[0][2]);
}

// A season the server was told has ended: each login's home is followed by
// the season's result as a server command, which the saved home ran once:
// the prestige gained counts once however often the player logs in.
TEST_F(LocalServerServicesTest, AnEndedSeasonReachesEveryLoginAndCountsOnce)
{
    LocalServer::Options options;
    options.dataFolder = folder;
    options.accelerated = true;
    options.endedSeason = {3, 4500, 2, 120};
    options.log = [](const std::string&) {};
    LocalServer server(options, settings);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    NamedLogin player;
    std::vector<int32_t> prestige;
    for (int login = 0; login < 3; ++login) {
        soak_test::SoakClient client(settings);
        ASSERT_TRUE(client.connect(server.getPort()));
        ASSERT_TRUE(logInForName(client, player)) << login;
        prestige.push_back(player.prestige);
        std::vector<uint8_t> payload;
        EXPECT_TRUE(client.readFrameOfType(AvailableServerCommandMessage::MESSAGE_TYPE, &payload, kServicesServerWait))
            << "the season's result after the home, login " << login;
    }
    EXPECT_EQ(prestige, (std::vector<int32_t>{0, 120, 120}));
}

// The server's unread count read after the inbox was asked for (-1: none came).
int32_t inboxCount(soak_test::SoakClient& client)
{
    std::vector<uint8_t> payload;
    if (!client.readFrameOfType(InboxCountMessage::MESSAGE_TYPE, &payload, kServicesServerWait))
        return -1;
    InboxCountMessage count;
    const int32_t value = soak_test::decodeSoakPayload(count, payload) ? count.getCount() : -1;
    count.destruct();
    return value;
}

// The stream comes with the count of the notices waiting; the inbox opened
// lists them and counts none, and so does every later ask of this player,
// while another player's notices still wait.
TEST_F(LocalServerServicesTest, OpeningTheInboxClearsTheCountTheStreamBrings)
{
    LocalServer::Options options;
    options.dataFolder = folder;
    options.accelerated = true;
    options.log = [](const std::string&) {};
    LocalServer server(options, settings);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    NamedLogin player;
    soak_test::SoakClient client(settings);
    ASSERT_TRUE(client.connect(server.getPort()));
    ASSERT_TRUE(logInForName(client, player));
    ASSERT_EQ(loginInbox(client).size(), 3u);
    const int32_t waiting = static_cast<int32_t>(std::size(PeerServices::INBOX_ITEMS));
    EXPECT_EQ(inboxCount(client), waiting);
    InboxOpenedMessage opened;
    ASSERT_TRUE(client.send(opened));
    std::vector<uint8_t> payload;
    ASSERT_TRUE(client.readFrameOfType(InboxListMessage::MESSAGE_TYPE, &payload, kServicesServerWait));
    InboxListMessage list;
    ASSERT_TRUE(soak_test::decodeSoakPayload(list, payload));
    EXPECT_EQ(list.getEntries().size(), waiting);
    list.destruct();
    EXPECT_EQ(inboxCount(client), 0);
    ASSERT_EQ(loginInbox(client).size(), 3u);
    EXPECT_EQ(inboxCount(client), 0) << "opened already";
    NamedLogin other;
    soak_test::SoakClient second(settings);
    ASSERT_TRUE(second.connect(server.getPort()));
    ASSERT_TRUE(logInForName(second, other));
    ASSERT_EQ(loginInbox(second).size(), 3u);
    EXPECT_EQ(inboxCount(second), waiting);
}

// Asks for a name and reads the answer: the refusal's reason, or -1 for the
// server command that sets the name (its type in *command).
int32_t askForName(soak_test::SoakClient& client, const char* name, int32_t* command)
{
    ChangeAvatarNameMessage change;
    change.setName(std::make_unique<String>(name));
    change.setFlag(true);
    if (!client.send(change))
        return -2;
    for (int frames = 0; frames < 100; ++frames) {
        int32_t type = 0;
        std::vector<uint8_t> payload;
        if (!client.readAnyFrame(&type, &payload, kServicesServerWait))
            return -2;
        if (type == AvatarNameChangeFailedMessage::MESSAGE_TYPE) {
            AvatarNameChangeFailedMessage failed;
            const int32_t reason = soak_test::decodeSoakPayload(failed, payload) ? failed.getErrorCode() : -2;
            failed.destruct();
            return reason;
        }
        if (type == AvailableServerCommandMessage::MESSAGE_TYPE) {
            AvailableServerCommandMessage available;
            *command = soak_test::decodeSoakPayload(available, payload) && available.getCommand() != nullptr
                           ? available.getCommand()->getType()
                           : 0;
            available.destruct();
            return -1;
        }
    }
    return -2;
}

TEST_F(LocalServerServicesTest, ANameIsRefusedTakenOrSetAndKeptWithTheAccount)
{
    LocalServer::Options options;
    options.dataFolder = folder;
    options.refusedNames = {"Moderator"};
    options.log = [](const std::string&) {};
    NamedLogin first;
    NamedLogin second;
    {
        LocalServer server(options, settings);
        std::string error;
        ASSERT_TRUE(server.start(error)) << error;
        soak_test::SoakClient a(settings);
        soak_test::SoakClient b(settings);
        ASSERT_TRUE(a.connect(server.getPort()));
        ASSERT_TRUE(logInForName(a, first));
        ASSERT_TRUE(b.connect(server.getPort()));
        ASSERT_TRUE(logInForName(b, second));

        int32_t command = 0;
        EXPECT_EQ(askForName(a, "Ilse", &command), -1);
        EXPECT_EQ(command, 201);
        const std::string tooLong(61, 'x');
        struct Case {
            const char* name;
            int32_t reason;
        };
        const Case refused[] = {
            {"ILSE", LocalServer::NAME_IN_USE},         // another account's, whatever the letter case
            {"moderator", LocalServer::NAME_REFUSED},   // on the refused list
            {"", LocalServer::NAME_REFUSED},
            {tooLong.c_str(), LocalServer::NAME_REFUSED}, // over the limit: no name at all
        };
        for (const Case& c : refused) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(askForName(b, c.name, &command), c.reason);
        }
        // Its own name again, and a new one that frees the old.
        EXPECT_EQ(askForName(a, "Ilse", &command), -1);
        EXPECT_EQ(askForName(a, "Tove", &command), -1);
        EXPECT_EQ(askForName(b, "Ilse", &command), -1);
        server.stop();
    }
    // A new run reads the names from the saves.
    LocalServer again(options, settings);
    std::string error;
    ASSERT_TRUE(again.start(error)) << error;
    soak_test::SoakClient a(settings);
    ASSERT_TRUE(a.connect(again.getPort()));
    ASSERT_TRUE(logInForName(a, first));
    EXPECT_EQ(first.name, "Tove");
    int32_t command = 0;
    EXPECT_EQ(askForName(a, "ilse", &command), LocalServer::NAME_IN_USE);
}

// The sample clan's stream and the TV list hold replays the server plays the
// first time (seconds, far more under load): the connection answers its next
// frames meanwhile, and the stream or list follows. The keep-alive reply must
// come before it (which may take minutes in a sanitizer build: not waited for).
TEST_F(LocalServerServicesTest, AKeepAliveIsAnsweredWhileTheReplaysAreFirstPlayed)
{
    struct Case {
        const char* what;
        std::function<bool(soak_test::SoakClient&)> ask;
        int32_t heldType;
    };
    const Case cases[] = {
        {"the clan stream",
         [](soak_test::SoakClient& client) {
             JoinAllianceMessage join;
             join.setAllianceId(LogicLong(0, PeerServices::SAMPLE_CLAN_ID));
             return client.send(join);
         },
         AllianceStreamMessage::MESSAGE_TYPE},
        {"the TV list",
         [](soak_test::SoakClient& client) {
             AskForTVContentMessage ask;
             ask.setChannel(0);
             return client.send(ask);
         },
         QuorlTVContentMessage::MESSAGE_TYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalServer::Options options;
        options.dataFolder = folder;
        options.log = [](const std::string&) {};
        LocalServer server(options, settings);
        std::string error;
        ASSERT_TRUE(server.start(error)) << error;
        soak_test::SoakClient client(settings);
        ASSERT_TRUE(client.connect(server.getPort()));
        NamedLogin player;
        ASSERT_TRUE(logInForName(client, player));
        ASSERT_TRUE(c.ask(client));
        ASSERT_TRUE(client.sendEmpty(GamePeer::KEEP_ALIVE));
        std::vector<uint8_t> payload;
        for (;;) {
            int32_t type = 0;
            ASSERT_TRUE(client.readAnyFrame(&type, &payload, kServicesServerWait));
            ASSERT_NE(type, c.heldType) << "the replays held the keep-alive reply";
            if (type == GamePeer::KEEP_ALIVE_REPLY)
                break;
        }
        server.stop();
    }
}

// Joining the sample clan: the join answer, the clan's data, and the saved
// account in the clan at the next login; the chat comes back as the
// player's own line.
TEST_F(LocalServerServicesTest, TheSampleClanIsJoinedForGoodAndEchoesThePlayersChat)
{
    LocalServer::Options options;
    options.dataFolder = folder;
    options.log = [](const std::string&) {};
    NamedLogin player;
    {
        LocalServer server(options, settings);
        std::string error;
        ASSERT_TRUE(server.start(error)) << error;
        soak_test::SoakClient client(settings);
        ASSERT_TRUE(client.connect(server.getPort()));
        ASSERT_TRUE(logInForName(client, player));
        JoinAllianceMessage join;
        join.setAllianceId(LogicLong(0, PeerServices::SAMPLE_CLAN_ID));
        ASSERT_TRUE(client.send(join));
        std::vector<uint8_t> payload;
        ASSERT_TRUE(client.readFrameOfType(AllianceJoinOkMessage::MESSAGE_TYPE, &payload, kServicesServerWait));
        // The stream waits for the sample replays (minutes under the thread
        // checker); the clan's data comes at once.
        ASSERT_TRUE(client.readFrameOfType(AllianceDataMessage::MESSAGE_TYPE, &payload, kServicesServerWait));

        ChatToAllianceStreamMessage chat;
        chat.setMessage(std::make_unique<String>("hello keepers"));
        ASSERT_TRUE(client.send(chat));
        ASSERT_TRUE(client.readFrameOfType(AllianceStreamEntryMessage::MESSAGE_TYPE, &payload, kServicesServerWait));
        AllianceStreamEntryMessage echo;
        ASSERT_TRUE(soak_test::decodeSoakPayload(echo, payload));
        ASSERT_NE(echo.getEntry(), nullptr);
        EXPECT_EQ(echo.getEntry()->getSenderAvatarId().lowerInt, player.idLow);
        echo.destruct();
        server.stop();
    }
    LocalServer again(options, settings);
    std::string error;
    ASSERT_TRUE(again.start(error)) << error;
    soak_test::SoakClient client(settings);
    ASSERT_TRUE(client.connect(again.getPort()));
    LoginMessage login;
    login.setAccountId(LogicLong(0, player.idLow));
    login.setPassToken(std::make_unique<String>(player.token.c_str()));
    std::vector<uint8_t> payload;
    ASSERT_TRUE(client.send(login));
    ASSERT_TRUE(client.readFrameOfType(soak_test::kSoakLoginOk, &payload, kServicesServerWait));
    ASSERT_TRUE(client.readFrameOfType(OwnHomeDataMessage::MESSAGE_TYPE, &payload, kServicesServerWait));
    OwnHomeDataMessage home;
    ASSERT_TRUE(soak_test::decodeSoakPayload(home, payload));
    ASSERT_NE(home.getAvatar(), nullptr);
    ASSERT_NE(home.getAvatar()->getAllianceId(), nullptr);
    EXPECT_EQ(home.getAvatar()->getAllianceId()->lowerInt, PeerServices::SAMPLE_CLAN_ID);
    EXPECT_STREQ(home.getAvatar()->getAllianceName().c_str(), PeerServices::SAMPLE_CLAN_NAME);
    home.destruct();
    again.stop();
}

} // namespace

namespace {

// One device-link answer: the error's code, or -1 with the response's or
// the done message's fields.
struct LinkAnswer {
    int32_t type = 0;
    int32_t error = -1;
    int32_t result = -1;
    int32_t idHigh = -1, idLow = -1;
    std::string code;
    std::string token;
};

bool readLinkAnswer(soak_test::SoakClient& client, LinkAnswer& answer)
{
    for (int frames = 0; frames < 100; ++frames) {
        std::vector<uint8_t> payload;
        if (!client.readAnyFrame(&answer.type, &payload, kServicesServerWait))
            return false;
        if (answer.type == LogicDeviceLinkErrorMessage::MESSAGE_TYPE) {
            LogicDeviceLinkErrorMessage error;
            const bool ok = soak_test::decodeSoakPayload(error, payload);
            answer.error = error.getErrorCode();
            error.destruct();
            return ok;
        }
        if (answer.type == LogicDeviceLinkResponseMessage::MESSAGE_TYPE) {
            LogicDeviceLinkResponseMessage response;
            const bool ok = soak_test::decodeSoakPayload(response, payload);
            answer.result = response.getResult();
            answer.idHigh = response.getAccountId().higherInt;
            answer.idLow = response.getAccountId().lowerInt;
            answer.code = response.getLinkCode().c_str();
            answer.token = response.getPassToken().c_str();
            response.destruct();
            return ok;
        }
        if (answer.type == LogicDeviceLinkDoneMessage::MESSAGE_TYPE) {
            LogicDeviceLinkDoneMessage done;
            const bool ok = soak_test::decodeSoakPayload(done, payload);
            answer.idHigh = done.getAccountId().higherInt;
            answer.idLow = done.getAccountId().lowerInt;
            answer.token = done.getPassToken().c_str();
            done.destruct();
            return ok;
        }
    }
    return false;
}

LinkAnswer enterLinkCode(soak_test::SoakClient& client, const std::string& code)
{
    LogicDeviceLinkEnterCodeMessage enter;
    enter.setLinkCode(String(code.c_str()));
    LinkAnswer answer;
    if (!client.send(enter) || !readLinkAnswer(client, answer))
        answer.type = -1;
    return answer;
}

LinkAnswer confirmLink(soak_test::SoakClient& client, const LinkAnswer& response, const std::string& nonce)
{
    LogicDeviceLinkConfirmYesMessage confirm;
    confirm.setLinkCode(String(response.code.c_str()));
    confirm.setPassToken(String(nonce.c_str()));
    confirm.setDeviceName(String("test"));
    confirm.setAccountId(LogicLong(response.idHigh, response.idLow));
    LinkAnswer answer;
    if (!client.send(confirm) || !readLinkAnswer(client, answer))
        answer.type = -1;
    return answer;
}

// A login with an account and token: true when accepted.
bool logsIn(int32_t port, const TransportSettings& settings, int32_t idLow, const std::string& token)
{
    soak_test::SoakClient client(settings);
    if (!client.connect(port))
        return false;
    LoginMessage login;
    login.setAccountId(LogicLong(0, idLow));
    login.setPassToken(std::make_unique<String>(token.c_str()));
    int32_t type = 0;
    std::vector<uint8_t> payload;
    return client.send(login) && client.readAnyFrame(&type, &payload, kServicesServerWait) &&
           type == soak_test::kSoakLoginOk;
}

} // namespace

// A server on the test's folder with two new players logged in, A (first)
// on client a and B (second) on client b.
class LocalServerTwoPlayers : public LocalServerServicesTest {
protected:
    virtual void configure(LocalServer::Options&) {}
    void SetUp() override
    {
        LocalServerServicesTest::SetUp();
        LocalServer::Options options;
        options.dataFolder = folder;
        options.log = [](const std::string&) {};
        configure(options);
        server = std::make_unique<LocalServer>(options, settings);
        std::string error;
        ASSERT_TRUE(server->start(error)) << error;
        ASSERT_TRUE(a.connect(server->getPort()));
        ASSERT_TRUE(logInForName(a, first));
        ASSERT_TRUE(b.connect(server->getPort()));
        ASSERT_TRUE(logInForName(b, second));
    }
    void TearDown() override
    {
        if (server)
            server->stop();
        LocalServerServicesTest::TearDown();
    }

    std::unique_ptr<LocalServer> server;
    soak_test::SoakClient a{settings};
    soak_test::SoakClient b{settings};
    NamedLogin first;
    NamedLogin second;
};

// A code issued for B moves B to the device of A: the answer names B, the
// confirmation must bring back the response's nonce, and the account
// arrives with a new token (the old one no longer logs in). Wrong, own and
// used codes are refused.
TEST_F(LocalServerTwoPlayers, ALinkCodeMovesItsAccountToTheDeviceThatEntersIt)
{

    const std::string code = server->issueLinkCode(0, second.idLow);
    ASSERT_EQ(code.size(), static_cast<size_t>(AccountStore::LINK_CODE_LENGTH));
    EXPECT_EQ(enterLinkCode(a, "zzzzzzzzzzzz").error, LocalServer::LINK_WRONG_CODE);
    EXPECT_EQ(enterLinkCode(b, code).error, LocalServer::LINK_OWN_ACCOUNT);

    const LinkAnswer response = enterLinkCode(a, code);
    ASSERT_EQ(response.type, LogicDeviceLinkResponseMessage::MESSAGE_TYPE);
    EXPECT_EQ(response.result, 0);
    EXPECT_EQ(response.code, code);
    EXPECT_EQ(response.idLow, second.idLow);
    EXPECT_NE(response.token, second.token) << "a nonce, not the account's token";
    // A confirmation without the nonce ends the attempt.
    EXPECT_EQ(confirmLink(a, response, "forged").error, LocalServer::LINK_WRONG_CODE);
    EXPECT_EQ(confirmLink(a, response, response.token).error, LocalServer::LINK_WRONG_CODE);

    const LinkAnswer again = enterLinkCode(a, code);
    ASSERT_EQ(again.type, LogicDeviceLinkResponseMessage::MESSAGE_TYPE);
    const LinkAnswer done = confirmLink(a, again, again.token);
    ASSERT_EQ(done.type, LogicDeviceLinkDoneMessage::MESSAGE_TYPE);
    EXPECT_EQ(done.idLow, second.idLow);
    EXPECT_EQ(done.token.size(), 32u);
    EXPECT_NE(done.token, second.token);

    EXPECT_TRUE(logsIn(server->getPort(), settings, second.idLow, done.token));
    EXPECT_FALSE(logsIn(server->getPort(), settings, second.idLow, second.token));
    EXPECT_EQ(enterLinkCode(a, code).error, LocalServer::LINK_WRONG_CODE) << "a code is used once";
}

TEST_F(LocalServerServicesTest, LinkCodesExpireAndStayTheOwners)
{
    AccountStore store(folder);
    const std::string first = store.issueLinkCode(0, 5, 1000);
    const std::string second = store.issueLinkCode(0, 6, 1100);
    ASSERT_FALSE(first.empty());
    struct Case {
        std::string code;
        int64_t now;
        bool found;
        int32_t low;
    } cases[] = {
        {first, 1000, true, 5},
        {first, 1000 + AccountStore::LINK_CODE_SECONDS - 1, true, 5},
        {first, 1000 + AccountStore::LINK_CODE_SECONDS, false, 0},
        {second, 1100 + AccountStore::LINK_CODE_SECONDS - 1, true, 6},
        {"", 1000, false, 0},
        {std::string(12, 'a'), 1000, false, 0},
    };
    for (const auto& c : cases) {
        int32_t high = -1, low = -1;
        EXPECT_EQ(store.findLinkCode(c.code, c.now, high, low), c.found) << c.code << " at " << c.now;
        if (c.found) {
            EXPECT_EQ(low, c.low);
        }
    }
    // A new code of the same account replaces its old one.
    const std::string replaced = store.issueLinkCode(0, 5, 1200);
    int32_t high = -1, low = -1;
    EXPECT_FALSE(store.findLinkCode(first, 1200, high, low));
    EXPECT_TRUE(store.findLinkCode(replaced, 1200, high, low));
    EXPECT_TRUE(store.findLinkCode(second, 1200, high, low));
    struct stat info {};
    ASSERT_EQ(::stat((folder + "/linkcodes").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "codes open accounts";
}

namespace {

// Binds a Facebook id: the answer's type, and the account an already-bound
// answer names (its low word, token and name).
int32_t bindFacebook(soak_test::SoakClient& client, const char* facebookId, bool force, NamedLogin* named)
{
    BindFacebookAccountMessage bind;
    bind.setFacebookId(std::make_unique<String>(facebookId));
    bind.setAccessToken(std::make_unique<String>("access"));
    bind.setForce(force);
    if (!client.send(bind))
        return -1;
    for (int frames = 0; frames < 100; ++frames) {
        int32_t type = 0;
        std::vector<uint8_t> payload;
        if (!client.readAnyFrame(&type, &payload, kServicesServerWait))
            return -1;
        if (type == FacebookAccountAlreadyBoundMessage::MESSAGE_TYPE) {
            FacebookAccountAlreadyBoundMessage bound;
            if (soak_test::decodeSoakPayload(bound, payload) && named != nullptr) {
                const BoundAccountRecord& account = bound.getAccount();
                named->idLow = account.getAccountId() ? account.getAccountId()->lowerInt : -1;
                named->token = account.getPassToken() != nullptr ? account.getPassToken()->c_str() : "";
                named->name = account.getFirstDisplayText() != nullptr ? account.getFirstDisplayText()->c_str() : "";
            }
            bound.destruct();
            return type;
        }
        if (type == FacebookAccountBoundMessage::MESSAGE_TYPE)
            return type;
    }
    return -1;
}

} // namespace

// A Facebook id already bound to another account: the answer names that
// account with a token that logs in as it (its own token works until then);
// a forced bind takes the id over.
TEST_F(LocalServerTwoPlayers, AFacebookIdOfAnotherAccountIsAnsweredWithThatAccount)
{

    EXPECT_EQ(bindFacebook(b, "fb-77", false, nullptr), FacebookAccountBoundMessage::MESSAGE_TYPE);
    EXPECT_EQ(bindFacebook(b, "fb-77", false, nullptr), FacebookAccountBoundMessage::MESSAGE_TYPE) << "its own";
    NamedLogin offered;
    ASSERT_EQ(bindFacebook(a, "fb-77", false, &offered), FacebookAccountAlreadyBoundMessage::MESSAGE_TYPE);
    EXPECT_EQ(offered.idLow, second.idLow);
    EXPECT_EQ(offered.name, second.name);
    EXPECT_EQ(offered.token.size(), 32u);
    EXPECT_NE(offered.token, second.token);
    EXPECT_EQ(server->services().facebookOwner("fb-77"), second.idLow) << "an answer moves nothing";

    EXPECT_TRUE(logsIn(server->getPort(), settings, second.idLow, second.token)) << "until the offer is taken";
    EXPECT_TRUE(logsIn(server->getPort(), settings, second.idLow, offered.token));
    EXPECT_FALSE(logsIn(server->getPort(), settings, second.idLow, second.token));

    EXPECT_EQ(bindFacebook(a, "fb-77", true, nullptr), FacebookAccountBoundMessage::MESSAGE_TYPE);
    EXPECT_EQ(server->services().facebookOwner("fb-77"), first.idLow);
}

namespace {

constexpr const char* kClanMailText = "Clan war at eight, bring your best deck";

struct ReceivedMail {
    std::string text, senderName, clanName;
    int32_t senderLow = 0, clanLow = 0;
};

// Frames until the clan data the client asked for: the clan mails (by their
// text) that came before it.
std::vector<ReceivedMail> mailsBeforeClanData(soak_test::SoakClient& client)
{
    std::vector<ReceivedMail> mails;
    AskForAllianceDataMessage ask;
    ask.setAllianceId(LogicLong(0, PeerServices::SAMPLE_CLAN_ID));
    if (!client.send(ask))
        return mails;
    int32_t type = 0;
    std::vector<uint8_t> payload;
    while (client.readAnyFrame(&type, &payload, kServicesServerWait) && type != AllianceDataMessage::MESSAGE_TYPE) {
        AvatarStreamMessage stream;
        if (type != AvatarStreamMessage::MESSAGE_TYPE || !soak_test::decodeSoakPayload(stream, payload))
            continue;
        for (int32_t i = 0; i < stream.getEntries().size(); ++i) {
            const auto* mail = dynamic_cast<const AllianceMailAvatarStreamEntry*>(stream.getEntries().get(i));
            if (mail == nullptr || mail->getMessage() == nullptr || std::string(mail->getMessage()->c_str()) != kClanMailText)
                continue;
            ReceivedMail got;
            got.text = mail->getMessage()->c_str();
            got.senderName = mail->getSenderName() != nullptr ? mail->getSenderName()->c_str() : "";
            got.clanName = mail->getAllianceName() != nullptr ? mail->getAllianceName()->c_str() : "";
            got.senderLow = mail->getSenderAvatarId() ? mail->getSenderAvatarId()->lowerInt : 0;
            got.clanLow = mail->getAllianceId().lowerInt;
            mails.push_back(got);
        }
        stream.destruct();
    }
    return mails;
}

bool joinSampleClan(soak_test::SoakClient& client)
{
    JoinAllianceMessage join;
    join.setAllianceId(LogicLong(0, PeerServices::SAMPLE_CLAN_ID));
    std::vector<uint8_t> payload;
    // The clan's data follows the answer at once: read past it. The stream
    // comes once the sample replays are played (minutes under the thread
    // checker); readers skip it.
    return client.send(join) &&
           client.readFrameOfType(AllianceJoinOkMessage::MESSAGE_TYPE, &payload, kServicesServerWait) &&
           client.readFrameOfType(AllianceDataMessage::MESSAGE_TYPE, &payload, kServicesServerWait);
}

}  // namespace

// A clan mail reaches the inbox of every member online, its sender's too,
// naming the sender and the clan; a player outside the clan gets none.
TEST_F(LocalServerTwoPlayers, AClanMailReachesTheInboxOfEveryMemberOnline)
{
    soak_test::SoakClient outsider(settings);
    NamedLogin third;
    ASSERT_TRUE(outsider.connect(server->getPort()));
    ASSERT_TRUE(logInForName(outsider, third));
    ASSERT_TRUE(joinSampleClan(a));
    ASSERT_TRUE(joinSampleClan(b));

    LogicSendAllianceMailCommand mail;
    mail.setMailText(new String(kClanMailText));
    mail.setSecondText(new String(""));
    ASSERT_TRUE(sendCommand(a, mail));
    mail.destruct();

    for (auto* member : {&a, &b}) {
        const std::vector<ReceivedMail> got = mailsBeforeClanData(*member);
        ASSERT_EQ(got.size(), 1u) << (member == &a ? "sender" : "member");
        EXPECT_EQ(got[0].senderLow, first.idLow);
        EXPECT_EQ(got[0].senderName, first.name);
        EXPECT_EQ(got[0].clanLow, PeerServices::SAMPLE_CLAN_ID);
        EXPECT_EQ(got[0].clanName, PeerServices::SAMPLE_CLAN_NAME);
    }
    EXPECT_TRUE(mailsBeforeClanData(outsider).empty());
}

namespace {

// The web side's user check, as the game posts it when a login provider
// connects: answered only for an account whose pass token matches, and a
// conflict only for a Facebook id bound to another account.
class LocalServerWebUser : public LocalServerTwoPlayers {
protected:
    // The web side comes with a content pack.
    void configure(LocalServer::Options& options) override
    {
        options.contentPackPath = std::string(KV_BUILD_DATA_DIR) + "/live.bin";
    }
    Json::Value post(const std::string& body)
    {
        const std::string url = server->getContentUrl();
        httplib::Client client(url.substr(0, url.find('/', 7)));
        const httplib::Result result = client.Post("/api/user/", body, "application/json");
        Json::Value reply;
        if (result && result->status == 200)
            Json::Reader().parse(result->body, reply);
        return reply;
    }
    static std::string body(const NamedLogin& account, const std::string& token, const std::string& facebookId)
    {
        return R"({"Auth0":{"Account":"0-)" + std::to_string(account.idLow) + R"(","Pass":")" + token +
               R"("},"Auth1":{"FbId":")" + facebookId + R"(","AccessToken":"t"},"Provider":0,})";
    }
    // The same body with a NUL and more after the account's name.
    static std::string nulAfterAccount(std::string text)
    {
        return text.insert(text.find(R"(","Pass")"), "\\u0000x");
    }
    Json::Value resolve(const NamedLogin& account, const std::string& token, const std::string& userId)
    {
        const std::string url = server->getContentUrl();
        httplib::Client client(url.substr(0, url.find('/', 7)));
        const std::string text = R"({"Auth0":{"Account":"0-)" + std::to_string(account.idLow) + R"(","Pass":")" +
                                 token + R"("},"Auth1":{"DeviceId":"","UserId":")" + userId + R"("},"Provider":0})";
        const httplib::Result result = client.Post("/api/user/?resolve=1", text, "application/json");
        Json::Value reply;
        if (result && result->status == 200)
            Json::Reader().parse(result->body, reply);
        return reply;
    }
};

TEST_F(LocalServerWebUser, AConflictIsToldOnlyToTheAccountThatProvesItself)
{
    server->services().bindFacebookId("fb-77", second.idLow);
    struct Case {
        const char* name;
        std::string body;
        int status;
        int code;
    };
    const Case cases[] = {
        {"another's id", body(first, first.token, "fb-77"), 0, 3},
        {"its own id", body(second, second.token, "fb-77"), 0, 0},
        {"an id no one holds", body(first, first.token, "fb-1"), 0, 0},
        {"a wrong token", body(first, second.token, "fb-77"), 1, 1},
        {"another's account named", body(second, first.token, "fb-1"), 1, 1},
        {"no authentication", R"({"Auth1":{"FbId":"fb-77"},"Provider":0})", 1, 1},
        {"not JSON", "{\"Auth0\":", 1, 1},
        {"its account name running on past a NUL", nulAfterAccount(body(first, first.token, "fb-1")), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json::Value reply = post(c.body);
        ASSERT_TRUE(reply.isObject());
        EXPECT_EQ(reply["Status"].asInt(), c.status);
        EXPECT_EQ(reply["Code"].asInt(), c.code);
        if (c.code == 3) {
            EXPECT_EQ(reply["Data"]["ID"].asString(), "0-" + std::to_string(second.idLow));
            EXPECT_EQ(reply["Data"]["N"].asString(), second.name);
        }
    }
}

// A resolve moves only the id the account's own check was told of, from the
// account that check named, and only with the account's proof; the move is
// kept beside the accounts, so a server started later knows it.
TEST_F(LocalServerWebUser, AResolveTakesOverOnlyTheIdItsCheckFoundAndTheBindingIsKept)
{
    const std::string owner = "0-" + std::to_string(second.idLow);
    server->services().bindFacebookId("fb-77", second.idLow);
    EXPECT_EQ(resolve(first, first.token, owner)["Status"].asInt(), 1) << "no conflict told yet";
    ASSERT_EQ(post(body(first, first.token, "fb-77"))["Code"].asInt(), 3);
    struct Case {
        const char* name;
        std::string token;
        std::string userId;
    };
    const Case refused[] = {
        {"a wrong token", second.token, owner},
        {"another account named", first.token, "0-999"},
        {"itself named", first.token, "0-" + std::to_string(first.idLow)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolve(first, c.token, c.userId)["Status"].asInt(), 1);
        EXPECT_EQ(server->services().facebookOwner("fb-77"), second.idLow);
    }
    const Json::Value moved = resolve(first, first.token, owner);
    EXPECT_EQ(moved["Status"].asInt(), 0);
    EXPECT_EQ(moved["Code"].asInt(), 0);
    EXPECT_EQ(server->services().facebookOwner("fb-77"), first.idLow);
    EXPECT_EQ(resolve(first, first.token, owner)["Status"].asInt(), 1) << "told once, resolved once";

    server->stop();
    LocalServer::Options options;
    options.dataFolder = folder;
    options.log = [](const std::string&) {};
    LocalServer later(options, settings);
    std::string error;
    ASSERT_TRUE(later.start(error)) << error;
    EXPECT_EQ(later.services().facebookOwner("fb-77"), first.idLow);
    EXPECT_EQ(later.services().facebookOwner("fb-1"), 0);
    later.stop();
}

} // namespace
