// The local server's friendly battle: a challenge posted from the home is
// echoed into the clan stream and taken by the built-in AI, going on to a
// battle as a found match does.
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
#include "protocol/wire/clanstream/AllianceStreamEntryMessage.h"
#include "protocol/wire/clanstream/ChallengeStreamEntry.h"
#include "protocol/wire/matchmaking/MatchmakeInfoMessage.h"
#include "protocol/wire/session/SectorStateMessage.h"
#include "protocol/wire/session/StopHomeLogicMessage.h"
#include "support/HeadlessDataFixture.h"
#include "support/SoakDriver.h"
#include "support/StaticDataFixture.h"

namespace {

constexpr std::chrono::seconds kServicesServerWait(30);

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

    TransportSettings settings;
    std::string folder;
};

TEST_F(LocalServerServicesTest, APostedFriendlyBattleIsEchoedToTheClanAndEnteredLikeAFoundMatch)
{
    LocalServer::Options options;
    options.dataFolder = folder;
    options.accelerated = true;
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

    LogicChallengeCommand challenge;
    challenge.setMessage(String("Anyone?"));
    challenge.setFirstFlag(true);
    ByteStream encoded(64);
    challenge.encode(encoded);
    auto command = std::make_unique<LogicEncodedCommand>();
    command->setType(LogicChallengeCommand::TYPE);
    command->setPayload(encoded.getByteArray(), encoded.getOffset());
    WireCommandList commands;
    commands.add(std::move(command));
    EndClientTurnMessage turn;
    turn.setTick(5);
    turn.setCommands(std::move(commands));
    ASSERT_TRUE(client.send(turn));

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
    HomeLogicStoppedMessage stopped;
    ASSERT_TRUE(client.send(stopped));
    ASSERT_TRUE(client.readFrameOfType(SectorStateMessage::MESSAGE_TYPE, &payload, kServicesServerWait));
    ASSERT_FALSE(payload.empty());
    EXPECT_EQ(payload[0], 0); // a fresh battle, not a rejoin
    ASSERT_TRUE(server.waitForBattleReports(1, kServicesServerWait));
    EXPECT_TRUE(server.battleReports().at(0).againstComputer);
}

} // namespace
