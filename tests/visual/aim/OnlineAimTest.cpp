// Aiming online against the in-process local server: two players matched
// together, one aims through the real sling and client logic, the server
// relays the throttled aim previews, and the other player's client turns
// them into that player's band and ghost.

#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/client/ClientLogic.h"
#include "codec/ByteStream.h"
#include "server/LocalServer.h"
#include "server/PeerMatch.h"
#include "protocol/wire/session/BattleEventMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "protocol/wire/session/SendBattleEventMessage.h"
#include "protocol/wire/session/StopHomeLogicMessage.h"
#include "support/ModeBattle.h"
#include "support/SoakDriver.h"
#include "support/StaticDataFixture.h"
#include "support/logic/ClientLogicTestSupport.h"
#include "visual/aim/AimBattleView.h"
#include "visual/aim/AimHooks.h"
#include "visual/aim/LaunchPreviews.h"
#include "visual/aim/SlingController.h"
#include "visual/world/BattleViewState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

constexpr std::chrono::seconds kOnlineAimWait(30);

template <class Message>
bool onlineAimDecode(Message& message, const std::vector<uint8_t>& payload)
{
    auto* bytes = new uint8_t[payload.size() + 1];
    std::copy(payload.begin(), payload.end(), bytes);
    return message.decodePayload(0, bytes, static_cast<int32_t>(payload.size())) == MessageDecodeResult::Ok;
}

// Logs in as a new account: its id, 0 when refused.
int32_t onlineAimLogIn(soak_test::SoakClient& client)
{
    LoginMessage login;
    login.setAccountId(LogicLong(0, 0));
    std::vector<uint8_t> payload;
    int32_t type = 0;
    if (!client.send(login) || !client.readAnyFrame(&type, &payload, kOnlineAimWait) ||
        type != LoginOkMessage::MESSAGE_TYPE) {
        return 0;
    }
    LoginOkMessage ok;
    const int32_t id = onlineAimDecode(ok, payload) ? ok.getAccountId().lowerInt : 0;
    ok.destruct();
    return client.readFrameOfType(OwnHomeDataMessage::MESSAGE_TYPE, &payload, kOnlineAimWait) ? id : 0;
}

// The game's flow as far as battle events go: each leaves on the connection.
struct OnlineAimFlow : clienttest::RecordingClientAppFlow {
    void sendBattleEvent(const LogicBattleEvent& event, bool headerFlag) override
    {
        RecordingClientAppFlow::sendBattleEvent(event, headerFlag);
        SendBattleEventMessage message;
        message.getBattleEvent() = event;
        sent = sent && connection->send(message);
    }
    soak_test::SoakClient* connection = nullptr;
    bool sent = true;
};

struct OnlineAimRecorder : kv::AimPainter {
    void drawBand(int32_t player, const kv::SlingPose& pose, float, int32_t, int32_t texture, float) override
    {
        bands.push_back({player, texture, pose.pouch[0]});
    }
    void drawUnit(int32_t side, int32_t unitType, const float position[3], const float*, float) override
    {
        units.push_back({side, unitType, position[0]});
    }
    struct Drawn {
        int32_t who, what;
        float x;
    };
    std::vector<Drawn> bands;
    std::vector<Drawn> units;
};

class OnlineAim : public battletest::ModeBattle {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(statictest::loadSample());
        char pattern[] = "/tmp/kv_online_aim_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        kv::setAimPainter(nullptr);
        kv::setAimPreviewSink(nullptr);
        kv::clearLaunchPreviews();
        kv::battleViewState() = kv::BattleViewState();
        LogicStaticTables::unload();
        std::filesystem::remove_all(m_folder);
        ModeBattle::TearDown();
    }
    std::string m_folder;
};

TEST_F(OnlineAim, PreviewsLeaveOncePer15TicksAndDriveTheOtherPlayersBandAndGhost)
{
    TransportSettings settings;
    LocalServer::Options options;
    options.dataFolder = m_folder;
    options.opponentWaitMilliseconds = 60000;
    LocalServer server(options, settings);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;

    // Two players ask for a battle at once and are matched with each other.
    soak_test::SoakClient a(settings);
    soak_test::SoakClient b(settings);
    ASSERT_TRUE(a.connect(server.getPort()));
    ASSERT_TRUE(b.connect(server.getPort()));
    const int32_t idA = onlineAimLogIn(a);
    const int32_t idB = onlineAimLogIn(b);
    ASSERT_NE(idA, 0);
    ASSERT_NE(idB, 0);
    std::vector<uint8_t> payload;
    for (soak_test::SoakClient* client : {&a, &b})
        ASSERT_TRUE(soak_test::askForAMatch(*client, 5));
    std::vector<uint8_t> stateOfB;
    for (soak_test::SoakClient* client : {&a, &b}) {
        ASSERT_TRUE(client->readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kOnlineAimWait));
        HomeLogicStoppedMessage stopped;
        ASSERT_TRUE(client->send(stopped));
        ASSERT_TRUE(client->readFrameOfType(SectorStateMessage::MESSAGE_TYPE, &stateOfB, kOnlineAimWait));
    }
    // B's battle, from the state record (tick, checksum, a marker and the
    // tick again before the battle's own state): who is who in it.
    ASSERT_FALSE(stateOfB.empty());
    ByteStream head(stateOfB.data() + 1, static_cast<int32_t>(stateOfB.size() - 1));
    for (int32_t i = 0; i < 4; ++i) {
        head.readVInt();
    }
    const int32_t skip = 1 + head.getOffset();
    PeerMatch seenByB;
    ASSERT_GE(seenByB.restore(stateOfB.data() + skip, static_cast<int32_t>(stateOfB.size()) - skip), 0);

    // Player A aims in its battle; its client logic claims B's account, which the server never passes on.
    ASSERT_EQ(prepare(2, 5), kv::Match::PREPARE_OK);
    kv::battleViewState().world = match.world;
    kv::battleViewState().localPlayerIndex = 0;
    playTo(match.countdownEndTick + 10);
    clienttest::RecordingClientSession sessionA;
    sessionA.accountId = idB;
    OnlineAimFlow flowA;
    flowA.connection = &a;
    kv::ClientServices servicesA;
    servicesA.session = &sessionA;
    servicesA.appFlow = &flowA;
    kv::ClientLogic logicA(servicesA);
    kv::ClientLogicAimSink sink(&logicA);
    kv::setAimPreviewSink(&sink);
    kv::SlingController sling;
    sling.onBattleStart();
    sling.selectCard(kv::prototypeCatalogue().unitPrototype(4), 1);
    float p[3];
    sling.getLaunchPoint(0, p);
    ASSERT_TRUE(sling.beginAim(p[0], p[1]));
    const int32_t first = match.tick;
    std::vector<kv::AimWindow> dragsSent;
    for (int32_t t = 0; t < 40; ++t) {
        for (int k = 0; k < 3; ++k) {
            sling.drag(p[0] - 0.1f * static_cast<float>(t) - 0.03f * k, p[1] - 0.05f * static_cast<float>(t), 4);
        }
        const size_t before = flowA.battleEvents.size();
        sling.sendPendingPreview(first + t);
        if (flowA.battleEvents.size() > before) {
            dragsSent.push_back(sling.fixedDrag());
            // A battle tick of the server's between sends (it relays a few a tick).
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    }
    ASSERT_TRUE(flowA.sent);
    // Three moves a tick for 40 ticks: three aims, each the drag as last left.
    ASSERT_EQ(flowA.battleEvents.size(), 3u);
    for (size_t i = 0; i < dragsSent.size(); ++i) {
        EXPECT_EQ(flowA.battleEvents[i].event.getParam(2), dragsSent[i].anchorX);
        EXPECT_EQ(flowA.battleEvents[i].event.getParam(4), dragsSent[i].dragX);
        EXPECT_EQ(flowA.battleEvents[i].event.getParam(5), dragsSent[i].dragY);
    }
    const kv::AimWindow last = dragsSent.back();

    // B receives each, under A's account, carrying what A sent: the last drag of its 15 ticks.
    kv::AimBattleView view;
    clienttest::RecordingClientSession sessionB;
    sessionB.accountId = idB;
    clienttest::RecordingClientAppFlow flowB;
    kv::ClientServices servicesB;
    servicesB.session = &sessionB;
    servicesB.appFlow = &flowB;
    servicesB.battleView = &view;
    kv::ClientLogic logicB(servicesB);
    const int32_t playerA = seenByB.getBattle()->findPlayer(LogicLong(0, idA));
    ASSERT_GE(playerA, 0);
    for (size_t i = 0; i < flowA.battleEvents.size(); ++i) {
        ASSERT_TRUE(b.readFrameOfType(BattleEventMessage::MESSAGE_TYPE, &payload, kOnlineAimWait)) << i;
        BattleEventMessage received;
        ASSERT_TRUE(onlineAimDecode(received, payload));
        const LogicBattleEvent& event = received.getBattleEvent();
        EXPECT_EQ(event.getId().lowerInt, idA);
        EXPECT_EQ(event.getType(), kv::ClientLogic::EVENT_TYPE_AIM);
        for (int32_t k = 0; k < 6; ++k) {
            EXPECT_EQ(event.getParam(k), flowA.battleEvents[i].event.getParam(k)) << i << " " << k;
        }
        EXPECT_EQ(logicB.applyBattleEvent(seenByB.getBattle()->findPlayer(event.getId()), event),
                  kv::ClientLogic::EVENT_APPLIED);
        received.destruct();
    }
    // Nothing more reaches B, and A is not echoed its own aims.
    EXPECT_FALSE(b.readFrameOfType(BattleEventMessage::MESSAGE_TYPE, &payload, std::chrono::milliseconds(300)));
    EXPECT_FALSE(a.readFrameOfType(BattleEventMessage::MESSAGE_TYPE, &payload, std::chrono::milliseconds(100)));
    // A flood of emojis in a moment: the server passes on only a few a tick.
    for (int i = 0; i < 30; ++i) {
        logicA.sendEmojiBattleEvent(1);
    }
    int32_t flooded = 0;
    while (b.readFrameOfType(BattleEventMessage::MESSAGE_TYPE, &payload, std::chrono::milliseconds(2000))) {
        ++flooded;
    }
    EXPECT_GE(flooded, 1);
    EXPECT_LE(flooded, 10);

    // On B's screen A's band follows the aim and the ghost waits in A's pouch.
    const kv::LaunchPreview* preview = kv::findLaunchPreview(playerA, 4);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->confirmed, 0);
    EXPECT_EQ(preview->aim[0], last.anchorX);
    OnlineAimRecorder recorder;
    kv::setAimPainter(&recorder);
    // The ghost glides from the pouch of the aim before to the last one.
    const int32_t glide = kv::BattleConfig::getUnit(4).m_castingTimeTicks + kv::LAUNCH_DROP_TICKS;
    for (int32_t i = 0; i <= glide; ++i) {
        recorder.units.clear();
        recorder.bands.clear();
        kv::drawLaunchPreviews();
    }
    EXPECT_TRUE(kv::launchPreviewDrivesBand(playerA));
    ASSERT_EQ(recorder.units.size(), 1u);
    EXPECT_EQ(recorder.units[0].who, playerA & 1);
    int32_t pouch[2];
    sling.computeLaunchPouch(playerA & 1, 4, last, pouch);
    EXPECT_NEAR(recorder.units[0].x, pouch[0] / 65536.0f, 1e-3f);
    bool band = false;
    for (const OnlineAimRecorder::Drawn& d : recorder.bands) {
        band = band || d.who == playerA;
    }
    EXPECT_TRUE(band);
    sling.onBattleStop();
    server.stop();
}

}  // namespace
