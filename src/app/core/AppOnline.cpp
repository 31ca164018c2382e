#include "app/core/AppOnline.h"

#include <sodium.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/flow/FlowServices.h"
#include "app/flow/StateGameLoading.h"
#include "app/flow/StateGameMatchMake.h"
#include "app/platform/AppClientSeams.h"
#include "app/save/LocalSave.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "online/web/DataDownloader.h"
#include "online/web/OnlineController.h"
#include "online/web/WebJson.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/session/Session.h"
#include "app/states/StateRegistry.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/system/File.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "menus/clan/StateMenuClanSearch.h"
#include "menus/misc/StateMenuProfile.h"
#include "online/services/LeaderBoard.h"
#include "online/social/SocialReceivers.h"
#include "online/web/Inbox.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/ZentharLoginData.h"

#include "online/services/ActivityLog.h"
#include "online/services/Avatar.h"
#include "protocol/session/SessionCallbacks.h"
#include "online/services/Alliance.h"
#include "screens/social/ScreenSocial.h"
#include "online/services/BillingManager.h"
#include "online/services/BillingProvider.h"
#include "online/services/Binding.h"
#include "online/services/ClientServiceHandlers.h"
#include "online/social/AvatarReceivers.h"
#include "online/social/ClanStream.h"
#include "online/social/LoginProviders.h"
#include "online/social/Providers.h"
#include "online/social/SocialData.h"
#include "online/web/AvatarStreamStores.h"
#include "menus/profile/StateMenuFriendlyChallenge.h"
#include "foundation/util/LogicLong.h"

namespace kv {

// The running game as the social receivers reach it: the flow's home, the
// state stack, the matchmaking screen and the flow's toasts.
class AppOnlineSocialHost : public SocialGameHost {
public:
    LogicHome* currentHome() override
    {
        ClientLogic* logic = flowServices().clientLogic();
        return logic != nullptr ? logic->getHome() : nullptr;
    }
    bool isHubOnTop() override { return f::StateMachine::topStateId() == StateIdMain; }
    void showToast(int32_t style, int32_t, float, const std::string& text) override
    {
        flowServices().showToast(text, style);
    }
    void clanMembersOnline(int32_t count) override { StateGameMatchMake::setMembersOnline(count); }
    void clanFriendlyBattleEnded(int32_t code) override { StateGameMatchMake::leaveForClanNotice(code); }
    void showFriendOnline(const std::string& name) override { flowServices().showToast(name, 0); }
    // The friendly challenge popup hears its friends' challenges and the
    // server's answers to its own.
    void friendlyChallengeReceived(int64_t challengerId, int64_t challengeId, const std::string& name, int32_t value,
                                   const std::string& message) override
    {
        StateMenuFriendlyChallenge::Challenge challenge;
        challenge.challengerHigh = LogicLong::getHigherInt(challengerId);
        challenge.challengerLow = LogicLong::getLowerInt(challengerId);
        challenge.challengeHigh = LogicLong::getHigherInt(challengeId);
        challenge.challengeLow = LogicLong::getLowerInt(challengeId);
        challenge.name = name;
        challenge.value = value;
        challenge.message = message;
        StateMenuFriendlyChallenge::onChallengeReceived(challenge);
    }
    void friendlyChallengeFailed(int32_t reason, int64_t firstId, int64_t secondId) override
    {
        StateMenuFriendlyChallenge::onChallengeFailed(reason, LogicLong::getHigherInt(firstId),
                                                      LogicLong::getLowerInt(firstId), LogicLong::getHigherInt(secondId),
                                                      LogicLong::getLowerInt(secondId));
    }
    void friendlyChallengeRemoved(int64_t entryId) override
    {
        StateMenuFriendlyChallenge::onChallengeRemoved(LogicLong::getHigherInt(entryId), LogicLong::getLowerInt(entryId));
    }
    void friendlyChallengeCancelled() override { StateMenuFriendlyChallenge::onChallengeDone(); }
    void friendlyChallengeAccepted() override { StateMenuFriendlyChallenge::onChallengeDone(); }
};

// The clan store's needs in the running game: the hub on top, its toasts
// through the toast queue.
class AppClanStreamHost : public ClanStreamHost {
public:
    bool isHubOnTop() override { return f::StateMachine::topStateId() == StateIdMain; }
    void showToast(int32_t style, int32_t, float seconds, const std::string& text) override
    {
        appClientPlatform().showTextToast(text, style, kWhite, 0, seconds);
    }
    // An open clan search closes wherever it stands on the stack.
    void clanMembershipChanged(bool joined) override
    {
        if (f::StateMachine::findInStack(StateMenuClanSearch::Id) < 0) {
            return;
        }
        if (auto* search = dynamic_cast<StateMenuClanSearch*>(f::StateMachine::getState(StateMenuClanSearch::Id))) {
            if (joined) {
                search->onClanJoined();
            } else {
                search->onClanLeft();
            }
        }
    }

private:
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
};

// The web services' needs: the save file, the own avatar's clan, toasts.
class AppWebHooks : public Online::AppHooks {
public:
    void writeLocalSave() override { saveLocalData(); }
    bool ownAvatarHasClan() override
    {
        ClientLogic* logic = flowServices().clientLogic();
        LogicGameHome* home = logic != nullptr ? logic->getHome() : nullptr;
        const LogicClientAvatar* avatar = home != nullptr ? home->getAvatar() : nullptr;
        // The server sends no id for a player without a clan.
        return avatar != nullptr && avatar->getAllianceId() != nullptr;
    }
    void showToast(const std::string& text) override { flowServices().showToast(text, 0); }
    // The save file is rewritten when one of its values changes.
    void publishSocialMaximum(int32_t score) override
    {
        if (localData().onlineValue != score) {
            localData().onlineValue = score;
            saveLocalData();
        }
    }
    // The session's account and its pass token: what the game server also
    // checks, so the web side answers only the account that asks.
    void writeAuth(std::string& json) override
    {
        const Zenthar::ServerConnection* connection = Zenthar::getServerConnection();
        if (connection == nullptr) {
            return;
        }
        const Zenthar::StoredAccount& account = connection->getAccountSlot(connection->getAccountSlotIndex());
        if (!account.present) {
            return;
        }
        const std::string id = std::to_string(account.idHigh) + "-" + std::to_string(account.idLow);
        Online::jsonString(json, "Account", id.c_str(), true);
        Online::jsonString(json, "Pass", account.passToken.c_str(), false);
    }
};

// The clan tab hears the clan chest records and the online count.
class AppClanGlue : public th::Alliance::Listener {
public:
    void allianceDataReceived(int32_t code, const void* record, const void*) override
    {
        ScreenSocial* social = ScreenSocial::instance();
        if (social == nullptr || record == nullptr) {
            return;
        }
        const auto& chest = *static_cast<const th::Alliance::ChestRecord*>(record);
        if (code == th::Alliance::DATA_CHEST) {
            social->onOwnClanChest(chest);
        } else if (code == th::Alliance::DATA_CROWN_CHEST) {
            social->onClanChestRefresh(chest);
        }
    }
    void allianceDirectCallback(int32_t code, int32_t a, int32_t) override
    {
        if (ScreenSocial* social = ScreenSocial::instance(); social != nullptr && code == 0) {
            social->onClanOnlineCount(a);
        }
    }
};

struct AppOnline::Parts {
    th::ClientServiceHandlers handlers;
    // The store is made at the first login, over the installed store service.
    BillingManager billing;
    th::Binding::BindingLoginServices binding;
    AppOnlineSocialHost socialHost;
    AppClanStreamHost clanHost;
    AppWebHooks webHooks;
    AppClanGlue clanGlue;
};

AppOnline::AppOnline() : m_parts(std::make_unique<Parts>())
{
    // A new game starts with no unread inbox counts.
    Inbox::resetCounters();
}

AppOnline::~AppOnline() { unregister(); }

Zenthar::ServiceHandlers& AppOnline::serviceHandlers() { return m_parts->handlers; }
BillingManager& AppOnline::billing() { return m_parts->billing; }

void AppOnline::installLoginProviders()
{
    LoginProviderFactories factories;
    factories.gameCenter = [] {
        auto standIn = std::make_unique<GameCenterStandIn>();
        const std::string playerFile = f::File::getDocumentsDirectory() + "/gamecenter.json";
        // No file is no player; a file that does not read is said once.
        if (!standIn->loadPlayerFile(playerFile) && std::filesystem::exists(playerFile)) {
            std::fprintf(stderr, "%s: not read (not a JSON object, or over 1 MiB): no Game Center player\n",
                         playerFile.c_str());
        }
        std::vector<uint8_t> publicKey(crypto_sign_PUBLICKEYBYTES);
        std::vector<uint8_t> secretKey(crypto_sign_SECRETKEYBYTES);
        if (sodium_init() >= 0 && crypto_sign_keypair(publicKey.data(), secretKey.data()) == 0) {
            standIn->setSigningKey(secretKey);
        }
        sodium_memzero(secretKey.data(), secretKey.size());
        return std::unique_ptr<GameCenterBridge>(std::move(standIn));
    };
    setLoginProviderFactories(factories);
}

void AppOnline::clearSessionStores()
{
    // The next login's streams arrive whole again: nothing of this one may
    // stay to be counted twice.
    clearClanData();
    clearSocialLists();
    SocialData::clear();
}

namespace {

// The avatar service's answers, the name change's first to the name entry
// while it listens: a refusal (a name check without a name) or the server's
// command that set the name.
void onAppAvatarData(int32_t code, const void* record, const void* second)
{
    if (StateMenuProfile* profile = StateMenuProfile::listener(); profile != nullptr && record != nullptr) {
        if (code == th::Avatar::DATA_NAME_CHECK) {
            const auto* check = static_cast<const th::Avatar::NameCheckRecord*>(record);
            if (check->name == nullptr && check->valid == 0) {
                profile->avatarDataReceived(StateMenuProfile::NameRefused, check->errorCode);
            }
        } else if (code == StateMenuProfile::NameApplied) {
            const auto* named = static_cast<const Zenthar::AvatarNameRecord*>(record);
            if (named->name != nullptr && named->nameSet) {
                profile->avatarDataReceived(StateMenuProfile::NameApplied, 0);
            }
        }
    }
    onAvatarData(code, record, second);
}

}  // namespace

void AppOnline::registerReceivers()
{
    // Clan, replay data, replay lists, avatar, social, leaderboard;
    // matchmaking has its own listener.
    setSocialGameHost(&m_parts->socialHost);
    setClanStreamHost(&m_parts->clanHost);
    Online::setAppHooks(&m_parts->webHooks);
    registerAllianceCallbacks();
    th::Alliance::setListener(&m_parts->clanGlue);
    // A fetched recording waits for the loading state's replay start; a
    // failed fetch sends the player home.
    th::ActivityLog::registerReplayPlayback(
        [](const std::vector<uint8_t>& recording) { ReplayDataStore::take(recording); },
        [] {
            if (StateGameLoading::mode() == 2)
                StateGameLoading::failReplay();
        });
    th::ActivityLog::registerReplayListReceivers();
    th::Avatar::setCallbacks(onAppAvatarData, onAvatarDirect);
    registerSocialCallbacks();
    registerDeviceLinkCallbacks();
    registerLeaderBoardCallbacks();
    // The login reply names the social accounts the server has bound and
    // the content server's address (the story files come from there).
    Zenthar::setLoginDataCallback([](int32_t kind, const ZentharLoginData* data, const ZentharLoginRefusal*) {
        if (kind == 0 && data != nullptr) {
            LoginProviders::setBoundIds(data->facebookId.c_str(), data->gamecenterId.c_str());
            if (data->contentUrl.has_value())
                contentBaseUrl() = data->contentUrl->c_str();
        }
    });
    setBillingManager(&m_parts->billing);
    m_registered = true;
}

void AppOnline::sessionStarted()
{
    if (!m_registered) {
        registerReceivers();
    }
    // The product table of the content pack; the manager asks the store for
    // them at the login.
    installBillingProvider();
    setLoginServices(&m_parts->binding);
    m_started = true;
}

void AppOnline::unregister()
{
    if (m_started) {
        releaseBillingProvider();
        if (&loginServices() == &m_parts->binding) {
            setLoginServices(nullptr);
        }
        m_started = false;
    }
    if (m_registered) {
        unregisterLeaderBoardCallbacks();
        Zenthar::setLoginDataCallback(nullptr);
        // The content server was named by this session's login.
        contentBaseUrl().clear();
        unregisterAllianceCallbacks();
        th::ActivityLog::setReplayCallbacks(nullptr, nullptr);
        th::ActivityLog::setReplayListCallbacks(nullptr, nullptr);
        // The replays screen's listeners go with the session that fed them.
        th::ActivityLog::setListener(0, nullptr);
        th::ActivityLog::setListener(1, nullptr);
        th::ActivityLog::clearLists();
        clearSessionStores();
        unregisterAvatarCallbacks();
        unregisterSocialCallbacks();
        unregisterDeviceLinkCallbacks();
        if (getBillingManager() == &m_parts->billing) {
            m_parts->billing.stopStore();
            setBillingManager(nullptr);
        }
        if (&socialGameHost() == &m_parts->socialHost) {
            setSocialGameHost(nullptr);
        }
        setClanStreamHost(nullptr);
        if (&Online::appHooks() == &m_parts->webHooks) {
            Online::setAppHooks(nullptr);
        }
        m_registered = false;
    }
}

}  // namespace kv
