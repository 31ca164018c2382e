#include "app/core/AppOnline.h"

#include "menus/misc/StateMenuProfile.h"
#include "online/services/ActivityLog.h"
#include "online/services/Avatar.h"
#include "protocol/session/SessionCallbacks.h"
#include "online/services/Alliance.h"
#include "online/services/BillingManager.h"
#include "online/services/BillingProvider.h"
#include "online/services/Binding.h"
#include "online/services/ClientServiceHandlers.h"
#include "online/social/AvatarReceivers.h"
#include "online/social/ClanStream.h"
#include "online/social/LoginProviders.h"
#include "online/social/SocialData.h"
#include "online/web/AvatarStreamStores.h"

namespace kv {

struct AppOnline::Parts {
    th::ClientServiceHandlers handlers;
    // The store is made at the first login, over the installed store service.
    BillingManager billing;
    th::Binding::BindingLoginServices binding;
};

AppOnline::AppOnline() : m_parts(std::make_unique<Parts>()) {}

AppOnline::~AppOnline() { unregister(); }

Zenthar::ServiceHandlers& AppOnline::serviceHandlers() { return m_parts->handlers; }
BillingManager& AppOnline::billing() { return m_parts->billing; }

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
    // Clan, replay lists, avatar, social; matchmaking has its own listener.
    th::Alliance::setCallbacks(onClanStreamData, onClanStreamDirect);
    th::ActivityLog::registerReplayListReceivers();
    th::Avatar::setCallbacks(onAppAvatarData, onAvatarDirect);
    registerSocialCallbacks();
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
        th::Alliance::clearCallbacks();
        th::ActivityLog::setReplayListCallbacks(nullptr, nullptr);
        th::ActivityLog::clearLists();
        clearSessionStores();
        unregisterAvatarCallbacks();
        unregisterSocialCallbacks();
        if (getBillingManager() == &m_parts->billing) {
            m_parts->billing.stopStore();
            setBillingManager(nullptr);
        }
        m_registered = false;
    }
}

}  // namespace kv
