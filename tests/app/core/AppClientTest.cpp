#include "support/app/SampleSessionFixture.h"

#include "support/ScriptedHomeMessage.h"
#include "support/app/RecordingAppServices.h"

#include <algorithm>
#include <memory>

#include "app/battle/AppBattleWorld.h"
#include "app/core/AppClient.h"
#include "app/core/AppOnline.h"
#include "app/platform/AppClientSeams.h"
#include "app/server/DeviceToken.h"
#include "platform/null/NullShell.h"
#include "platform/shell/AppDelegate.h"
#include "server/PeerFrame.h"
#include "protocol/wire/account/SetDeviceTokenMessage.h"
#include "app/fight/StateProtoFootball.h"
#include "app/states/StateRegistry.h"
#include "engine/ui/state/StateI.h"
#include "engine/ui/state/StateMachine.h"
#include "platform/analytics/Analytics.h"
#include "support/RecordingAnalyticsSink.h"
#include "app/save/LocalSave.h"
#include "foundation/localisation/Localization.h"
#include "online/services/ActivityLog.h"
#include "online/services/BillingManager.h"
#include "online/services/BillingProvider.h"
#include "online/services/Binding.h"
#include "online/social/LoginProviders.h"
#include "online/social/SocialData.h"
#include "server/PeerReplays.h"
#include "server/PeerServices.h"
#include "app/server/AppServerDispatcher.h"
#include "app/server/ClientLogicHookTarget.h"
#include "battle/runner/BattleRunner.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "server/PeerMatch.h"

namespace {

class AppClientTest : public SampleSessionFixture {
protected:
    // The assembled client logged in to the peer with the given number of
    // scripted homes installed.
    void logInWithHomes(kv::AppClient& client, int32_t homes)
    {
        client.setupServerConnection(2);
        initAndLogIn(initData());
        for (int32_t i = 1; i <= homes; ++i) {
            OwnHomeDataMessage message;
            ASSERT_TRUE(hometest::scriptHomeMessage(message));
            peerSends(message);
            ASSERT_TRUE(pumpUntil([&] { return client.dispatcher().homesInstalled() == i; }));
        }
    }

    apptest::RecordingAppServices services;
};

// The assembled client against the in-process peer: its hooks and versions
// go to the session, the server's home becomes the logic's, a matchmade
// battle gets the application's match, and the client leaves the session
// without hooks when it goes.
TEST_F(AppClientTest, AssembledClientTakesItsHomeAndBattle)
{
    auto client = std::make_unique<kv::AppClient>();
    logInWithHomes(*client, 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(client->logic().getClientState(), kv::ClientLogic::STATE_HOME);

    ASSERT_NE(client->startMatchmadeBattle(), nullptr);
    EXPECT_EQ(client->logic().getClientState(), kv::ClientLogic::STATE_BATTLE);
    EXPECT_EQ(kv::battleRunner().currentMatch(), client->battleWorld().match());
    const std::vector<uint8_t> record = PeerMatch::setUpRecord(3);
    const Zenthar::SessionCallbacks& cb = Zenthar::getCallbacks();
    ASSERT_TRUE(cb.restoreState);
    EXPECT_EQ(cb.restoreState(record.data(), static_cast<int32_t>(record.size()), 1),
              static_cast<int32_t>(record.size()));
    client->stopBattle();
    EXPECT_EQ(client->logic().getGameBattle(), nullptr);
    EXPECT_FALSE(kv::battleRunner().isRunning());

    // A battle the server resumes at login starts through the resume hook.
    client->logic().setClientState(kv::ClientLogic::STATE_HOME);
    EXPECT_EQ(cb.restoreState(record.data(), static_cast<int32_t>(record.size()), 1),
              static_cast<int32_t>(record.size()));
    EXPECT_NE(client->logic().getGameBattle(), nullptr);

    client.reset();
    EXPECT_FALSE(Zenthar::getCallbacks().restoreState);
    EXPECT_FALSE(Zenthar::getCallbacks().logicTick);
    EXPECT_FALSE(kv::battleRunner().isRunning());
}

// A battle the server resumes at login comes back over the hub: from the
// login the hub is pushed, then the battle screen; the login and the
// continued battle are reported.
TEST_F(AppClientTest, ABattleResumedAtLoginComesBackOverTheHubWithItsScreen)
{
    struct Blank : f::StateI {};
    f::StateMachine::init(64);
    for (int32_t id : {kv::StateIdMain, kv::StateIdLogin, kv::StateProtoFootball::Id}) {
        f::StateMachine::registerState(id, new Blank());
    }
    f::StateMachine::pushInitial(kv::StateIdLogin);
    kvtest::RecordingAnalyticsSink analytics;
    kv::Analytics::setSink(&analytics);

    auto client = std::make_unique<kv::AppClient>();
    logInWithHomes(*client, 1);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> record = PeerMatch::setUpRecord(3);
    const Zenthar::SessionCallbacks& cb = Zenthar::getCallbacks();
    const size_t loginsBefore = analytics.records(kv::AnalyticsService::FirstClient, "login").size();
    EXPECT_EQ(cb.restoreState(record.data(), static_cast<int32_t>(record.size()), 1),
              static_cast<int32_t>(record.size()));
    EXPECT_NE(client->logic().getGameBattle(), nullptr);
    ASSERT_EQ(f::StateMachine::stackCount(), 3);
    EXPECT_EQ(f::StateMachine::stackId(0), kv::StateIdLogin);
    EXPECT_EQ(f::StateMachine::stackId(1), kv::StateIdMain);
    EXPECT_EQ(f::StateMachine::stackId(2), kv::StateProtoFootball::Id);
    const std::vector<std::string> events = analytics.customEventNames();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Continue battle from startup"), 1);
    EXPECT_GT(analytics.records(kv::AnalyticsService::FirstClient, "login").size(), loginsBefore) << "the login";

    kv::Analytics::setSink(nullptr);
    client.reset();
    f::StateMachine::deleteAllStates();
}

// The push token the shell holds reaches the server with the login's first
// home and the shell forgets it; a token the connection refuses is reported
// once, kept, and not tried again until the next login.
TEST_F(AppClientTest, TheShellsPushTokenGoesWithTheFirstHomeAndARefusalIsReportedOnce)
{
    f::NullShell shell;
    std::vector<uint8_t> token(32);
    for (size_t i = 0; i < token.size(); ++i) {
        token[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    // No session: the connection refuses it.
    ASSERT_TRUE(shell.delegate.didRegisterForRemoteNotifications(token.data(), token.size()));
    const int refusals = kv::deviceTokenRefusals();
    EXPECT_FALSE(kv::sendPendingDeviceToken(true));
    EXPECT_FALSE(kv::sendPendingDeviceToken(true));
    EXPECT_EQ(kv::deviceTokenRefusals(), refusals + 1) << "reported once";
    EXPECT_EQ(f::AppDelegate::deviceTokenLength(), 32u) << "kept";
    EXPECT_FALSE(kv::sendPendingDeviceToken(false)) << "no home, nothing goes";

    // The client's platform may hand the shell this install's own token.
    auto client = std::make_unique<kv::AppClient>();
    const std::vector<uint8_t> held(f::AppDelegate::deviceToken(),
                                    f::AppDelegate::deviceToken() + f::AppDelegate::deviceTokenLength());
    ASSERT_FALSE(held.empty());
    logInWithHomes(*client, 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(f::AppDelegate::deviceTokenLength(), 0u) << "sent: the shell forgets it";
    std::vector<uint8_t> received;
    ASSERT_TRUE(pumpUntil([&] {
        for (const PeerFrame& frame : peer.frames()) {
            if (frame.type == SetDeviceTokenMessage::MESSAGE_TYPE) {
                SetDeviceTokenMessage decoded;
                auto* bytes = new uint8_t[frame.payload.size() + 1];
                std::copy(frame.payload.begin(), frame.payload.end(), bytes);
                if (decoded.decodePayload(frame.version, bytes, static_cast<int32_t>(frame.payload.size())) ==
                        MessageDecodeResult::Ok &&
                    decoded.getToken()) {
                    received = *decoded.getToken();
                }
                return true;
            }
        }
        return false;
    }));
    EXPECT_EQ(received, held);
    // A later home of the same login sends nothing more.
    const size_t framesBefore = peer.frames().size();
    OwnHomeDataMessage again;
    ASSERT_TRUE(hometest::scriptHomeMessage(again));
    peerSends(again);
    ASSERT_TRUE(pumpUntil([&] { return client->dispatcher().homesInstalled() == 2; })) << "a later home";
    for (size_t i = framesBefore; i < peer.frames().size(); ++i) {
        EXPECT_NE(peer.frames()[i].type, SetDeviceTokenMessage::MESSAGE_TYPE);
    }
    client.reset();
}

// The session's notices reach the client platform's toasts: the server's
// shutdown notice in red, the local server's offline mode in white.
TEST_F(AppClientTest, TheSessionsNoticesBecomeToasts)
{
    auto client = std::make_unique<kv::AppClient>();
    client->setupServerConnection(0);
    const Zenthar::SessionCallbacks& cb = Zenthar::getCallbacks();
    cb.sessionEvent(4, 0, 0);
    ASSERT_FALSE(kv::appClientPlatform().toasts().empty());
    const kv::AppClientPlatform::Toast shutdown = kv::appClientPlatform().toasts().back();
    EXPECT_EQ(shutdown.style, 1);
    EXPECT_EQ(shutdown.text, kv::Localization::getTextByIndex(593).c_str());
    EXPECT_NE(shutdown.colour, 0xFFFFFFFFu);
    cb.sessionEvent(2, 2, 0);
    const kv::AppClientPlatform::Toast offline = kv::appClientPlatform().toasts().back();
    EXPECT_EQ(offline.text, "Entering Debug OFFLINE Mode");
    EXPECT_EQ(offline.style, 0);
    EXPECT_EQ(offline.colour, 0xFFFFFFFFu);
    EXPECT_EQ(client->logic().getClientState(), kv::ClientLogic::STATE_OFFLINE);
    client.reset();
}

// The online services the client assembles, against the in-process peer's
// services: the session's feature messages reach the game's stores, the
// login providers' requests go out as binding messages, the content pack's
// products feed the store at login, and nothing stays installed once the
// client goes.
TEST_F(AppClientTest, OnlineServicesReachTheGameThroughTheSession)
{
    PeerServices world{peer, 7};
    PeerReplays replays{peer, 11, 1, 600};
    auto client = std::make_unique<kv::AppClient>();
    Zenthar::SessionServices sessionServices;
    sessionServices.keyStore = &keyStore;
    sessionServices.identity = &identity;
    sessionServices.clock = &clock;
    sessionServices.log = &log;
    sessionServices.turnSync = &turnSync;
    sessionServices.serviceHandlers = &client->online().serviceHandlers();
    Zenthar::setServices(sessionServices);
    kv::SocialData::clear();

    client->setupServerConnection(2);
    initAndLogIn(initData());
    kv::Localization::setCurrentLanguage(2);
    client->sessionStarted();
    kv::Localization::setCurrentLanguage(kv::Localization::NO_LANGUAGE);
    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    EXPECT_EQ(connection().getLanguage(), 2) << "the player's language goes to the server";

    // Billing: the client's manager, the package table's products, the store
    // made at the login the session's handlers reported.
    ASSERT_EQ(getBillingManager(), &client->online().billing());
    EXPECT_EQ(client->online().billing().getProvider(), &th::billingProvider());
    EXPECT_GT(th::billingProvider().getProductCount(), 0);
    EXPECT_TRUE(client->online().billing().hasStore());

    // Binding: the login providers' friend request, answered into a social source.
    kv::loginServices().askFacebookFriends({"fb-2", "stranger", "fb-5"});
    const int32_t source = kv::socialSourceOfFriendListKind(PeerServices::FACEBOOK_FRIEND_LIST_KIND);
    ASSERT_TRUE(pumpUntil([&] { return kv::SocialData::source(source).size() == 2; }));
    EXPECT_EQ(kv::SocialData::source(source)[0].name, "Ranked 2");

    // Replay lists: the TV fills list 1.
    th::ActivityLog::askForTvContent(0);
    ASSERT_TRUE(pumpUntil([] { return th::ActivityLog::isDone(1); }));
    ASSERT_EQ(th::ActivityLog::list(1).size(), 1u);
    EXPECT_EQ(th::ActivityLog::list(1)[0].replayLow, replays.replays()[0].replayLow);

    Zenthar::stop(Zenthar::STOP_FULL);
    Zenthar::setServices(Zenthar::SessionServices());
    client.reset();
    EXPECT_EQ(getBillingManager(), nullptr);
    EXPECT_EQ(th::billingProvider().getProductCount(), 0);
    EXPECT_TRUE(th::ActivityLog::list(1).empty());
    // The login providers' requests are no binding messages without a client.
    EXPECT_EQ(dynamic_cast<th::Binding::BindingLoginServices*>(&kv::loginServices()), nullptr);
    kv::SocialData::clear();
}

// A wipe of the local progress is taken by the next set-up only: the stored
// accounts are forgotten once and the saved tutorial step goes with them.
TEST(AppClientFreshAccount, TakenOnceWithThePendingTutorialStep)
{
    EXPECT_FALSE(kv::AppClient::takeFreshAccount());
    kv::localData().pendingTutorialStep = 105;
    EXPECT_FALSE(kv::AppClient::takeFreshAccount());
    EXPECT_EQ(kv::localData().pendingTutorialStep, 105) << "no request, nothing cleared";
    kv::AppClient::requestFreshAccount();
    EXPECT_TRUE(kv::AppClient::takeFreshAccount());
    EXPECT_EQ(kv::localData().pendingTutorialStep, 0);
    EXPECT_FALSE(kv::AppClient::takeFreshAccount());
}

}  // namespace
