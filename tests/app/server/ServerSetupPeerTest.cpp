#include "protocol/session/SessionTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "app/server/ServerHooks.h"
#include "app/server/VersionInfo.h"
#include "protocol/transport/RawMessage.h"

namespace {

class PeerHookTarget : public kv::ServerHookTarget {
public:
    int32_t clientState() override { return state; }
    void setClientState(int32_t s) override { state = s; }
    void onRawMessage(std::unique_ptr<RawMessage> message) override
    {
        rawTypes.push_back(message->getType());
        rawBytes.assign(message->getPayload(), message->getPayload() + message->getLength());
    }
    int32_t state = 0;
    std::vector<int32_t> rawTypes;
    std::vector<uint8_t> rawBytes;
};

class ServerSetupPeerTest : public session_test::SessionFixture {
protected:
    void TearDown() override
    {
        kv::ServerHooks::uninstall();
        SessionFixture::TearDown();
    }
    PeerHookTarget target;
};

TEST_F(ServerSetupPeerTest, LoginSendsOurVersionsAndTheHomeReachesTheGame)
{
    PeerLoginReply reply;
    reply.valueA = 4;
    reply.valueB = 57;
    reply.then.push_back(PeerOutgoing{24101, 0, {1, 2, 3, 4}});
    script.push(reply);

    kv::ServerHooks::install(&target, 2);
    const kv::ClientVersionInfo sent = kv::readVersionInfo(2);
    initAndLogIn(initData());
    ASSERT_TRUE(pumpUntil([&] { return !target.rawTypes.empty(); }));

    ASSERT_TRUE(script.waitForLogins(1));
    const PeerLogin login = script.logins().at(0);
    EXPECT_EQ(login.majorVersion, sent.versions.major);
    EXPECT_EQ(login.contentVersion, sent.versions.content);
    EXPECT_EQ(login.buildVersion, sent.versions.build);
    EXPECT_EQ(login.contentHash, sent.contentHash);

    EXPECT_EQ(target.rawTypes, (std::vector<int32_t>{24101}));
    EXPECT_EQ(target.rawBytes, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(kv::ServerHooks::serverDataVersionFirst(), 4);
    EXPECT_EQ(kv::ServerHooks::serverDataVersion(), 57);
}

TEST_F(ServerSetupPeerTest, RefusedLoginsSetTheClientState)
{
    struct Case {
        int32_t error;
        int32_t state;
    };
    // Refusal codes the session maps to connection codes, and the game's states for them.
    const Case cases[] = {{8, 6}, {10, 8}};
    for (const Case& c : cases) {
        PeerLoginReply reply;
        reply.kind = PeerLoginReply::Kind::Failed;
        reply.errorCode = c.error;
        script.push(reply);
        target.state = 1;
        kv::ServerHooks::install(&target, 2);
        Zenthar::init(initData());
        EXPECT_TRUE(pumpUntil([&] { return target.state != 1; })) << c.error;
        EXPECT_EQ(target.state, c.state) << c.error;
        Zenthar::stop(Zenthar::STOP_FULL);
    }
}

}  // namespace

#include "app/core/MainApp.h"
#include "app/flow/FlowStates.h"
#include "app/server/SessionAppServices.h"
#include "engine/gfx/GfxState.h"
#include "foundation/system/File.h"
#include "platform/shell/AppInterface.h"
#include "protocol/session/MessageManager.h"

#include <filesystem>

namespace {

// The application object's frame drives the session: the server update runs
// from MainApp::update, the monitor watches it, and deinit tears it down.
TEST_F(ServerSetupPeerTest, TheApplicationFrameDrivesTheSession)
{
    char pattern[] = "/tmp/kv_spine_peer_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    f::File::setUserDirectories(pattern, pattern);
    f::setScreenSize(1334, 750, 1.0f);
    f::frameDeltaTime = 1.0f / 60.0f;
    kv::SessionAppServices services(&target);
    kv::setAppServices(&services);
    // Recording states: the login's own notice gate would hold the frame.
    kv::setFlowStatesEnabled(false);
    kv::MainApp app(2);
    app.init();

    PeerLoginReply reply;
    reply.then.push_back(PeerOutgoing{24101, 0, {9}});
    script.push(reply);
    kv::SessionAppServices::setupServerConnection(&target, 2);
    Zenthar::init(initData());
    EXPECT_TRUE(services.hasServerConnection());
    // Only the application's frames move the session from here on.
    const bool home = transport_test::eventually([&] {
        app.update();
        app.render();
        return !target.rawTypes.empty();
    });
    EXPECT_TRUE(home);
    EXPECT_EQ(services.serverConnectionState(), Zenthar::ServerConnection::STATE_LOGGED_IN);
    EXPECT_GT(services.monitor().frames(), 0);

    app.deinit();
    kv::setFlowStatesEnabled(true);
    EXPECT_FALSE(services.hasServerConnection()) << "deinit tears the session down";
    EXPECT_FALSE(Zenthar::getCallbacks().logicTick);
    kv::setAppServices(nullptr);
    f::File::setUserDirectories(nullptr, nullptr);
    std::filesystem::remove_all(pattern);
}

}  // namespace

#include "app/server/ClientLogicHookTarget.h"
#include "logic/client/ClientLogic.h"
#include "protocol/client/ClientMessageDecoder.h"
#include "protocol/wire/factory/LogicGameMessageFactory.h"
#include "protocol/wire/factory/MessageTypeTable.h"
#include "support/RecordingServerMessageDispatcher.h"
#include "support/StaticDataFixture.h"

namespace {

// Over the client logic: received game messages reach its dispatcher, the
// client state is the logic's, and with neither home nor battle the ticks do
// nothing and the checksum is 0.
TEST_F(ServerSetupPeerTest, ClientLogicTargetDispatchesTheServersMessages)
{
    ASSERT_TRUE(statictest::loadSample());
    LogicGameMessageFactory factory;
    RecordingServerMessageDispatcher dispatcher;
    kv::ClientMessageDecoder decoder{&factory, &dispatcher};
    kv::ClientLogic logic{kv::ClientServices{.messaging = &decoder}};
    kv::ClientLogicHookTarget logicTarget(logic);
    kv::ServerHooks::install(&logicTarget, 2);
    initAndLogIn(initData());

    std::unique_ptr<QuillonMessage> result(MessageTypeTable::findCreatable(20225)->create());
    peerSends(*result);
    result->destruct();
    ASSERT_TRUE(pumpUntil([&] { return !dispatcher.messages.empty(); }));
    EXPECT_EQ(dispatcher.types(), (std::vector<int32_t>{20225}));
    EXPECT_EQ(logicTarget.messagesDispatched(), 1);

    logic.setClientState(1);
    EXPECT_EQ(logicTarget.clientState(), 1);
    const Zenthar::SessionCallbacks& cb = Zenthar::getCallbacks();
    cb.logicTick();
    EXPECT_EQ(cb.checksum(), 0);
    // A refused login code reaches the logic's state through the hooks.
    cb.sessionEvent(2, 8, 0);
    EXPECT_EQ(logic.getClientState(), 8);
}

}  // namespace

#include "app/server/AppClientFlow.h"
#include "app/platform/AppClientSeams.h"
#include "app/server/AppServerDispatcher.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/listeners/LogicGameHomeChangeListener.h"
#include "protocol/session/ClientSessionAdapter.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "support/ScriptedHomeMessage.h"
#include "support/app/RecordingAppServices.h"

namespace {

// Login, then the server's own home: the client logic runs it (client state
// 1), the session runs, every hub screen is asked to refresh; a second home
// replaces the first.
TEST_F(ServerSetupPeerTest, OwnHomeFromTheServerBecomesTheClientsHome)
{
    ASSERT_TRUE(statictest::loadSample());
    apptest::RecordingAppServices services;
    LogicGameMessageFactory factory;
    Zenthar::ClientSessionAdapter session;
    kv::AppClientFlow flow;
    kv::AppServerDispatcher dispatcher;
    kv::ClientMessageDecoder decoder{&factory, &dispatcher};
    kv::ClientLogic logic{kv::ClientServices{.session = &session, .appFlow = &flow, .messaging = &decoder}};
    dispatcher.setLogic(&logic);
    kv::ClientLogicHookTarget hookTarget(logic);
    kv::ServerHooks::install(&hookTarget, 2);
    // The hub seam is process-wide: an earlier test of this shard may have left bits.
    kv::appHubScreen().takeSecondRefresh();
    kv::appHubScreen().takeResourceBarRefresh();
    initAndLogIn(initData());

    for (int round = 1; round <= 2; ++round) {
        OwnHomeDataMessage message;
        ASSERT_TRUE(hometest::scriptHomeMessage(message));
        peerSends(message);
        ASSERT_TRUE(pumpUntil([&] { return dispatcher.homesInstalled() == round; })) << round;
        EXPECT_EQ(logic.getClientState(), 1);
        ASSERT_NE(logic.getHome(), nullptr);
        EXPECT_EQ(logic.getHome()->getAvatar(), dispatcher.avatar());
        EXPECT_EQ(services.refreshBits, 0xF800CEu);
        // The home's changes reach the hub seam; the scripted deck has six
        // of its eight cards.
        EXPECT_NE(dynamic_cast<LogicGameHomeChangeListener*>(logic.getHome()->getChangeListener()), nullptr);
        EXPECT_EQ(kv::appHubScreen().takeSecondRefresh(), 3u);
        EXPECT_TRUE(kv::appHubScreen().takeResourceBarRefresh());
        EXPECT_EQ(session.getState(), 2);
        services.refreshBits = 0;
    }
    EXPECT_EQ(dispatcher.messagesDropped(), 0);
}

}  // namespace
