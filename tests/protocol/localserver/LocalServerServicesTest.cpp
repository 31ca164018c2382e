// The local server's friendly battle: a challenge posted from the home is
// echoed into the clan stream and taken by the built-in AI, going on to a
// battle as a found match does. Its name changes: refused, taken, or set
// by a server command that the saved account keeps.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/String.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "logic/commands/home/LogicChallengeCommand.h"
#include "protocol/codec/ByteStream.h"
#include "protocol/localserver/LocalServer.h"
#include "protocol/localserver/PeerServices.h"
#include "protocol/wire/clan/AllianceJoinOkMessage.h"
#include "protocol/wire/clan/JoinAllianceMessage.h"
#include "protocol/wire/clanstream/AllianceStreamMessage.h"
#include "protocol/wire/clanstream/ChatToAllianceStreamMessage.h"
#include "protocol/wire/clanstream/AllianceStreamEntryMessage.h"
#include "protocol/wire/clanstream/ChallengeStreamEntry.h"
#include "protocol/wire/matchmaking/MatchmakeInfoMessage.h"
#include "protocol/wire/session/SectorStateMessage.h"
#include "protocol/wire/session/AvailableServerCommandMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "protocol/wire/session/StopHomeLogicMessage.h"
#include "protocol/wire/social/AvatarNameChangeFailedMessage.h"
#include "protocol/wire/social/ChangeAvatarNameMessage.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/commands/server/LogicChangeAvatarNameCommand.h"
#include "support/HeadlessDataFixture.h"
#include "support/SoakDriver.h"
#include "support/StaticDataFixture.h"

namespace {

// One limit for every wait on the server, handed to each frame read and to waitForBattleReports. A
// test that makes several reads can take this long for each one in turn before it fails.
constexpr std::chrono::seconds kServicesServerWait(30);

// Gives each test its own save folder, while the headless data is loaded once for the suite. The
// folder belongs to the fixture and not to a server, so a test can run one LocalServer after
// another on the same saves.
class LocalServerServicesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { headlessdata::load(); }
    static void TearDownTestSuite() { headlessdata::release(); }
    void SetUp() override
    {
        ASSERT_TRUE(statictest::loadSample());
        // mkdtemp writes the folder's real name over the trailing X characters, so the pattern has
        // to be a writable array and not a pointer to a literal. It is copied to folder only once
        // the call has succeeded.
        char pattern[] = "/tmp/kv_local_services_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    // Runs once the test body's locals, the servers among them, are destroyed, and also when an
    // ASSERT has ended the body early, so the saves go after their users do.
    void TearDown() override { std::filesystem::remove_all(folder); }

    TransportSettings settings;
    std::string folder;
};

TEST_F(LocalServerServicesTest, APostedFriendlyBattleIsEchoedToTheClanAndEnteredLikeAFoundMatch)
{
    LocalServer::Options options;
    options.dataFolder = folder;
    options.accelerated = true;
    // 60000 ms is twice the 30 s that each read below is given.
    options.opponentWaitMilliseconds = 60000; // no matchmaking partner would come in time
    options.battleTicks = 60;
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

    // The challenge travels in two layers: it is encoded by itself first, then its type and bytes
    // are put into a LogicEncodedCommand, which the turn carries like one taken from a real home.
    LogicChallengeCommand challenge;
    challenge.setMessage(String("Anyone?"));
    challenge.setFirstFlag(true);
    ByteStream encoded(64);
    challenge.encode(encoded);
    auto command = std::make_unique<LogicEncodedCommand>();
    command->setType(LogicChallengeCommand::TYPE);
    // After encoding, the stream's offset is the number of bytes written, so just the command's
    // own bytes are passed on and not the whole buffer.
    command->setPayload(encoded.getByteArray(), encoded.getOffset());
    WireCommandList commands;
    commands.add(std::move(command));
    EndClientTurnMessage turn;
    turn.setTick(5);
    turn.setCommands(std::move(commands));
    ASSERT_TRUE(client.send(turn));

    // The home data that follows a login has not been read by this test, so this read has to pass
    // over it to reach the clan's entry.
    ASSERT_TRUE(client.readFrameOfType(AllianceStreamEntryMessage::MESSAGE_TYPE, &payload, kServicesServerWait));
    AllianceStreamEntryMessage posted;
    auto* bytes = new uint8_t[payload.size() + 1];
    std::copy(payload.begin(), payload.end(), bytes);
    ASSERT_EQ(posted.decodePayload(0, bytes, static_cast<int32_t>(payload.size())), MessageDecodeResult::Ok);
    ASSERT_NE(posted.getEntry(), nullptr);
    EXPECT_EQ(posted.getEntry()->getStreamEntryType(), ChallengeStreamEntry::ENTRY_TYPE);
    posted.destruct();

    // Taken at once: the home stops and the battle's state follows.
    ASSERT_TRUE(client.readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kServicesServerWait));
    // The client answers the stop before it waits for the battle's state; the reply belongs
    // between these two reads.
    HomeLogicStoppedMessage stopped;
    ASSERT_TRUE(client.send(stopped));
    ASSERT_TRUE(client.readFrameOfType(SectorStateMessage::MESSAGE_TYPE, &payload, kServicesServerWait));
    ASSERT_FALSE(payload.empty());
    EXPECT_EQ(payload[0], 0); // a fresh battle, not a rejoin
    // battleReports().at(0) needs a report to be there, so the wait is an ASSERT: without it at()
    // would throw on an empty list. The againstComputer flag then shows who took the challenge.
    ASSERT_TRUE(server.waitForBattleReports(1, kServicesServerWait));
    EXPECT_TRUE(server.battleReports().at(0).againstComputer);
}


// A player of the name tests: its account and the name its home data gave.
struct NamedLogin {
    // 0 means no account yet: logInForName then sends a login without id or token. The id it
    // stores makes a later call with the same struct return to that account, even on another
    // server run.
    int32_t idLow = 0;
    std::string token;
    std::string name;
};

// Logs in and fills the account from the two answers, read in the order they come: LoginOk for id
// and token, home data for the name. It returns false when the send fails, either frame is
// missing, or the home data does not decode or has no avatar. A LoginOk that does not decode
// leaves id and token as they were.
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
        // A reply may come without a token; the one already held is then kept.
        if (ok.getPassToken() != nullptr)
            account.token = ok.getPassToken()->c_str();
    }
    ok.destruct();
    OwnHomeDataMessage home;
    // The order of the conditions matters: the payload is decoded only if the frame came, and the
    // avatar is looked at only if decoding worked.
    const bool read = client.readFrameOfType(OwnHomeDataMessage::MESSAGE_TYPE, &payload, kServicesServerWait) &&
                      soak_test::decodeSoakPayload(home, payload) && home.getAvatar() != nullptr;
    // The name is copied into the account before destruct() ends the message it is read from.
    if (read)
        account.name = home.getAvatar()->getName().c_str();
    home.destruct();
    return read;
}

// Asks for a name and reads the answer: the refusal's reason, or -1 for the
// server command that sets the name (its type in *command).
int32_t askForName(soak_test::SoakClient& client, const char* name, int32_t* command)
{
    // Besides the answers named above, -2 means that none was had: the send failed, no frame came
    // in time, a refusal did not decode, or 100 frames passed without one. *command is written
    // only along with -1, and is 0 there if the message did not decode or held no command.
    ChangeAvatarNameMessage change;
    change.setName(std::make_unique<String>(name));
    change.setFlag(true);
    if (!client.send(change))
        return -2;
    // Frames of other types are skipped. The bound ends the search on a server that keeps sending
    // but never answers.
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
    // Listed with a capital letter and asked for below as "moderator", so the list has to match
    // whatever the letter case.
    options.refusedNames = {"Moderator"};
    options.log = [](const std::string&) {};
    // Both accounts are declared outside the block, so that their ids and tokens outlive the first
    // server and can be used on the second.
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
        // The table below keeps only the pointer from c_str(), so this string has to live as long
        // as the rows do.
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
        // The refusals run while the first player holds "Ilse" and the second has been given no
        // name by this test.
        for (const Case& c : refused) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(askForName(b, c.name, &command), c.reason);
        }
        // Its own name again, and a new one that frees the old.
        EXPECT_EQ(askForName(a, "Ilse", &command), -1);
        // The order carries the check: the first player has to move to "Tove" before the second
        // asks for "Ilse", which would otherwise be in use.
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
    // Uses the id and token from the first run, so the name in this home data can only have come
    // from the save.
    ASSERT_TRUE(logInForName(a, first));
    EXPECT_EQ(first.name, "Tove");
    int32_t command = 0;
    // The owner of "Ilse" has not logged in to this run, so the refusal shows that names are also
    // checked against accounts that are not connected.
    EXPECT_EQ(askForName(a, "ilse", &command), LocalServer::NAME_IN_USE);
}

// Joining the sample clan: the join answer, the clan's data and stream, and
// the saved account in the clan at the next login; the chat comes back as
// the player's own line.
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
        ASSERT_TRUE(client.readFrameOfType(AllianceStreamMessage::MESSAGE_TYPE, &payload, kServicesServerWait));

        ChatToAllianceStreamMessage chat;
        chat.setMessage(std::make_unique<String>("hello keepers"));
        ASSERT_TRUE(client.send(chat));
        ASSERT_TRUE(client.readFrameOfType(AllianceStreamEntryMessage::MESSAGE_TYPE, &payload, kServicesServerWait));
        AllianceStreamEntryMessage echo;
        ASSERT_TRUE(soak_test::decodeSoakPayload(echo, payload));
        ASSERT_NE(echo.getEntry(), nullptr);
        // The low half of the sender's id is compared with the id from the login, which ties the
        // line to this player and not to another clan member.
        EXPECT_EQ(echo.getEntry()->getSenderAvatarId().lowerInt, player.idLow);
        echo.destruct();
        // Stopped before the second server opens the same folder, so the two never run on it
        // together.
        server.stop();
    }
    LocalServer again(options, settings);
    std::string error;
    ASSERT_TRUE(again.start(error)) << error;
    soak_test::SoakClient client(settings);
    ASSERT_TRUE(client.connect(again.getPort()));
    // Logs in by hand because logInForName keeps only the name and destructs the home data, while
    // the checks below need the avatar's clan.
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
    // The clan id is a pointer and may be null, so it is checked before it is read.
    ASSERT_NE(home.getAvatar()->getAllianceId(), nullptr);
    EXPECT_EQ(home.getAvatar()->getAllianceId()->lowerInt, PeerServices::SAMPLE_CLAN_ID);
    EXPECT_STREQ(home.getAvatar()->getAllianceName().c_str(), PeerServices::SAMPLE_CLAN_NAME);
    home.destruct();
    again.stop();
}

} // namespace
