/*
 * Supplies the default bodies of the flow hooks, which forward to global services, the battle
 * runner, the battle screen or the attached client logic. Callers reach them through
 * flowServices(), so a call lands on an override when a derived set is installed. Hooks that use
 * the client logic or the battle screen test for null first, then do nothing or give a neutral
 * answer. Replay bytes sit apart from this, in one buffer shared by the whole process.
 */
#include "app/flow/FlowServices.h"

#include "app/core/AppServices.h"
#include "app/fight/StateProtoFootball.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "foundation/resources/ResourcePack.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "online/services/MatchMake.h"
#include "online/social/LoginProviders.h"
#include "online/web/DataDownloader.h"
#include "online/web/Inbox.h"
#include "protocol/session/CommandSubmission.h"
#include "visual/world/BattleWorld.h"

namespace kv {

namespace {

FlowServices g_defaultFlowServices;
// Never null: it starts at the default set and the setter turns null into that set, so
// flowServices() dereferences it unchecked. An installed set is borrowed and must stay alive until
// it is replaced.
FlowServices* g_flowServices = &g_defaultFlowServices;
std::vector<uint8_t> g_replayBytes;

const LogicClientAvatar* flowAvatarOf(const ClientLogic* logic)
{
    if (logic == nullptr || logic->getHome() == nullptr) {
        return nullptr;
    }
    return logic->getHome()->getAvatar();
}

}  // namespace

FlowServices& flowServices() { return *g_flowServices; }
void setFlowServices(FlowServices* services)
{
    g_flowServices = services != nullptr ? services : &g_defaultFlowServices;
}

void FlowServices::teardownServerConnection(int32_t mode) { appServices().teardownServerConnection(mode); }

int32_t FlowServices::clientState() { return m_logic != nullptr ? m_logic->getClientState() : 0; }

void FlowServices::setClientState(int32_t state)
{
    if (m_logic != nullptr) {
        m_logic->setClientState(state);
    }
}

bool FlowServices::serverConnected() { return appServices().hasServerConnection(); }
void FlowServices::dropConnection() { appServices().dropServerConnection(); }

void FlowServices::handleConnectionLost()
{
    if (m_logic != nullptr) {
        m_logic->handleConnectionLost();
    }
}

void FlowServices::clearInboxRewardRecord() { Inbox::clearRewardRecord(); }
void FlowServices::closeContentPack() { f::ResourcePack::close(DataDownloader::kPackSlot); }
void FlowServices::loginAllPending() { LoginProviders::loginAllPending(); }
void FlowServices::planLocalNotifications() { appServices().scheduleLocalNotifications(); }

bool FlowServices::hasHome() { return m_logic != nullptr && m_logic->getHome() != nullptr; }

bool FlowServices::avatarNameEmpty()
{
    const LogicClientAvatar* avatar = flowAvatarOf(m_logic);
    // A missing avatar also gives false, so false alone does not prove that a name exists.
    return avatar != nullptr && avatar->getName().isEmpty();
}

bool FlowServices::tutorialComplete() { return m_logic == nullptr || m_logic->isTutorialComplete(); }

void FlowServices::startMatchmaking(int32_t modeId) { th::MatchMake::startMatchmaking(modeId); }
void FlowServices::cancelMatchmaking() { th::MatchMake::cancelMatchmaking(); }
void FlowServices::stopHomeLogic() { th::MatchMake::stopHomeLogic(); }
void FlowServices::goHomeAfterMatchmaking() { th::MatchMake::abandonMatch(); }
void FlowServices::sendGoHome() { Zenthar::sendGoHome(); }

void FlowServices::resetBattleVisuals()
{
    // The runner owns no match until the battle's own start gives it one.
    battleRunner().stop();
    battleRunner().start(nullptr);
}

void FlowServices::createBattle()
{
    if (m_logic != nullptr) {
        ClientLogic::BattleSettings settings;
        settings.mode = 2;
        // Takes whatever the runner holds at this moment, which can be null, as battleInfo()
        // allows for; the runner therefore needs its match before this call.
        settings.match = battleRunner().currentMatch();
        m_logic->createBattle(settings);
    }
}

Match* FlowServices::currentMatch() { return battleRunner().currentMatch(); }
// Returns a copied snapshot, so a later tick needs a new call. Without a match the initial values
// stay, for example tick 0 with playerCount 2, which is why present has to be tested first.
FlowServices::BattleInfo FlowServices::battleInfo()
{
    BattleInfo info;
    if (const Match* match = currentMatch()) {
        info.present = true;
        info.tick = match->tick;
        info.aiProfile = match->getAiProfile();
        info.mode = match->mode;
        info.playerCount = match->settings.playerCount;
        info.objective = match->challengeType;
    }
    return info;
}

void FlowServices::updateBattle(float dt) { battleRunner().update(dt); }

// Nothing happens while the headless runner runs the battle: the visual
// world then has no match.
void FlowServices::updateBattleEffects(float dt) { kv::updateBattleEffects(dt); }

void FlowServices::onBattleStarted()
{
    // Without a screen the reveal is dropped, not kept for later.
    if (StateProtoFootball* screen = battleScreen()) {
        screen->onBattleStarted(true);
    }
}

void FlowServices::showEventIntro(int32_t objective, int32_t kind, int32_t tick, int32_t duration)
{
    if (StateProtoFootball* screen = battleScreen()) {
        // Any non-zero kind becomes true, so 1 and 3 reach the screen alike.
        screen->showEventIntro(objective, kind != 0, tick, duration);
    }
}

void ReplayDataStore::take(std::vector<uint8_t> bytes) { g_replayBytes = std::move(bytes); }
// Refers to the shared buffer itself: a later take() or clear() changes what the caller sees and
// invalidates pointers into it.
const std::vector<uint8_t>& ReplayDataStore::data() { return g_replayBytes; }
size_t ReplayDataStore::length() { return g_replayBytes.size(); }
// Swapping with an empty temporary frees the memory when the temporary dies; vector::clear() would
// keep the capacity.
void ReplayDataStore::clear() { std::vector<uint8_t>().swap(g_replayBytes); }

}  // namespace kv
