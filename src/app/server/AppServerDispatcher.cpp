#include "app/server/AppServerDispatcher.h"
#include "screens/replays/ScreenReplays.h"

#include "app/server/AppAvatarEffects.h"

#include <algorithm>

#include "app/core/AppServices.h"
#include "app/platform/AppClientSeams.h"
#include "app/save/LocalSave.h"
#include "app/server/DeviceToken.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/client/ClientSession.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/listeners/LogicGameHomeChangeListener.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "online/services/AvatarListener.h"
#include "online/social/VisitedProfile.h"
#include "screens/bars/ResourceFlyIn.h"
#include "screens/main/ChestManager.h"

#include <climits>
#include "online/services/MatchMake.h"
#include "platform/analytics/Analytics.h"
#include "protocol/session/MessageManager.h"
#include "protocol/session/RealtimeCb.h"
#include "protocol/session/Session.h"
#include "protocol/wire/home/VisitedHomeDataMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"

namespace kv {

namespace {

constexpr int32_t kSessionRunning = 2;
// The fly-in's kind of the trophy counter.
constexpr int32_t kTrophyKind = 3;

bool isResubmittableTutorialStep(int32_t step) { return step == 0 || step == 100 || step == 105 || step == 110; }

}  // namespace

AppServerDispatcher::AppServerDispatcher(ClientLogic* logic)
    : m_logic(logic), m_hub(&appHubScreen()), m_appEffects(std::make_unique<AppAvatarEffects>(*this)),
      m_effects(m_appEffects.get())
{
}

AppServerDispatcher::~AppServerDispatcher() = default;

void AppServerDispatcher::dispatchServerMessage(QuillonMessage& message)
{
    if (m_logic == nullptr) {
        ++m_dropped;
        return;
    }
    switch (message.getMessageType()) {
        case OwnHomeDataType:
            installOwnHome(message);
            break;
        case BattleResultType:
            ++m_resultCount;
            if (m_results != nullptr) {
                m_results->onBattleResult(message);
            }
            // The battle is over for the server too: the battle channel
            // closes and the next home is asked for (a note only when the
            // session does not run).
            th::MatchMake::returnHome();
            break;
        case VisitedHomeDataType:
            // For the profile panel; the message keeps (and frees) its records.
            receiveVisitedHome(static_cast<VisitedHomeDataMessage&>(message));
            break;
        default:
            ++m_dropped;
            break;
    }
}

void AppServerDispatcher::installOwnHome(QuillonMessage& message)
{
    auto* data = dynamic_cast<OwnHomeDataMessage*>(&message);
    if (data == nullptr || data->getHome() == nullptr || data->getAvatar() == nullptr) {
        ++m_dropped;
        return;
    }
    OwnHomeDataMessage::OwnedHome home = data->takeHome();
    std::unique_ptr<LogicClientAvatar> avatar = data->takeAvatar();
    home->setAvatar(avatar.get());
    // Owned by the home from here.
    home->setChangeListener(new LogicGameHomeChangeListener(home.get(), m_hub));
    const LogicLong* account = avatar->getAccountId();
    Analytics::setUser(avatar->getName().c_str(), account->getLowerInt(), account->getHigherInt());
    // The commands the session runs (the player's and the server's) act on
    // this home and its avatar from here; the modifier's changes reach the
    // avatar's listener, owned by the avatar: the client's effects of them.
    if (Zenthar::RealtimeCb* realtime = Zenthar::getRealtimeCb()) {
        realtime->setAvatar(avatar.get());
        realtime->setRealtimeListener(home.get());
    }
    avatar->setChangeListener(new th::AvatarListener(m_effects));
    const bool firstHome = m_logic->getHome() == nullptr;
    // Releases the previous home (a running battle stays), then the avatar
    // it referred to may go.
    m_logic->enterHome(home.release());
    m_avatar = std::move(avatar);
    m_logic->getSession().setState(kSessionRunning);
    // The battle's end set the session's realtime mode to 0; until it is the
    // home's again the home's commands (the next matchmaking) never leave.
    Zenthar::setRealtimeMode(Zenthar::MessageManager::REALTIME_HOME);
    if (m_hub != nullptr) {
        m_hub->addRefresh(HomeRefreshBits, HomeSecondRefreshBits);
        m_hub->refreshResourceBar();
    } else {
        appServices().raiseHubRefresh(HomeRefreshBits);
    }
    ++m_homes;
    // The TV highlight is filled again from the new home's seen replays.
    ScreenReplays::markHighlightChanged();
    // A battle's reward record carries no arena change: a new home whose best
    // arena is above every earlier one tells the player (the hub's show).
    const int32_t arena =
        LogicStaticData::getArenaForScore(std::max(m_avatar->getScore(), m_avatar->getMaxScore()));
    if (m_highestArenaSeen >= 0 && arena > m_highestArenaSeen && m_avatar->getChangeListener() != nullptr) {
        m_avatar->getChangeListener()->arenaChanged(m_highestArenaSeen, arena);
    }
    m_highestArenaSeen = std::max(m_highestArenaSeen, arena);
    // Trophies the bar neither shows nor has on their way fly in (a battle's
    // results queue theirs first: never twice).
    ResourceFlyIn& fly = resourceFlyIn();
    const int64_t behind =
        int64_t(m_avatar->getScore()) - int64_t(fly.shown(kTrophyKind)) - fly.pendingTotal(kTrophyKind);
    if (behind > 0) {
        fly.addTrophies(static_cast<int32_t>(std::min<int64_t>(behind, INT32_MAX)), false);
    }

    // A tutorial step completed here that the server never confirmed goes
    // out again.
    LocalData& saved = localData();
    const int32_t homeStep = m_logic->getHome()->getTutorialProgress()->getCurrentStep();
    if (saved.pendingTutorialStep != 0 && saved.pendingTutorialStep != homeStep &&
        isResubmittableTutorialStep(homeStep)) {
        m_logic->completeTutorialStep(saved.pendingTutorialStep);
    }
    saved.pendingTutorialStep = 0;
    if (firstHome) {
        // The login's first home sets up the hub's chest slots and panels.
        chestManager().refreshSlots();
        chestManager().refreshPanels();
        // The shell's push token goes with it: one try a login, a refused
        // one waits for the next.
        sendPendingDeviceToken(true);
    }
}

}  // namespace kv
