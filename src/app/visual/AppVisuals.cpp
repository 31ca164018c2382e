#include "app/visual/AppVisuals.h"

#include "app/fight/StateProtoFootball.h"
#include "app/flow/StateGamePreMatch.h"
#include "app/platform/AppClientSeams.h"
#include "app/results/StateGameResults.h"
#include "app/visual/PreMatchFlagCloth.h"
#include "foundation/localisation/Localization.h"
#include "screens/ScreenServices.h"
#include "screens/ToastQueue.h"
#include "screens/battle/Emojis.h"
#include "screens/bars/ResourceFlyIn.h"
#include <cstdlib>
#include "audio/AudioMusic.h"
#include "battle/ai/AiPlayer.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/client/ClientAppFlow.h"
#include "logic/client/ClientLogic.h"
#include "logic/commands/server/LogicAddBattleRewardsCommand.h"
#include "logic/home/LogicGameHome.h"
#include "menus/hub/StateMain.h"
#include "online/services/MatchMake.h"
#include "platform/analytics/Analytics.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UINode.h"
#include "engine/ui/state/StateMachine.h"
#include "visual/aim/AimBattleView.h"
#include "visual/aim/GlAimPainter.h"
#include "visual/aim/CardTimer.h"
#include "visual/aim/LaunchPreviews.h"
#include "visual/aim/SlingController.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/render/TrailRenderer.h"
#include "visual/render/WorldRender.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"
#include "visual/resources/WorldMaterials.h"
#include "visual/shaders/GameShaders.h"
#include "visual/world/AimHooks.h"
#include "visual/world/BattleStarts.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/Rewards.h"

#include <memory>

namespace kv {

namespace {

AppWorldSinks g_appVisualsSinks;
ControllerFightSling g_appVisualsSling;
AimBattleView g_appVisualsAimView;
bool g_appVisualsInstalled = false;
// Units each side spawned since the battle started (scripts ask for them).
int32_t g_appVisualsSpawned[2] = {0, 0};
// Made at the first battle: its sling models need the catalogue loaded.
std::unique_ptr<GlAimPainter> g_appVisualsPainter;

// The world's aim moments carried to the sling and the launch previews.
class AppVisualsAimHooks : public BattleAimHooks {
public:
    void start() override
    {
        if (g_appVisualsPainter == nullptr) {
            g_appVisualsPainter = std::make_unique<GlAimPainter>();
            g_appVisualsPainter->setUnitPreviews(true);
            setAimPainter(g_appVisualsPainter.get());
        }
        slingController().onBattleStart();
        kv::resetLaunchPreviews();
        g_appVisualsSpawned[0] = g_appVisualsSpawned[1] = 0;
    }
    void stop() override
    {
        slingController().onBattleStop();
        clearLaunchPreviews();
    }
    void onBattleReady(int32_t playerCount, int32_t localPlayerIndex) override
    {
        slingController().setBandDepths(playerCount, localPlayerIndex);
    }
    void resetLaunchPreviews() override { kv::resetLaunchPreviews(); }
    void updateLaunchPreview(int32_t player, int32_t unitType, int32_t cardSlot, int32_t tick,
                             const AimWindow& window) override
    {
        slingAimHooks().updateLaunchPreview(player, unitType, cardSlot, tick, window);
    }
    void removeLaunchPreview(int32_t player, int32_t unitType) override { kv::removeLaunchPreview(player, unitType); }
    // The built-in opponent's launches and the units that take them over.
    void scheduleLaunchPreview(int32_t tick, int32_t player, int32_t unitType, int32_t level,
                               const int32_t window[4]) override
    {
        slingAimHooks().scheduleLaunchPreview(tick, player, unitType, level, window);
    }
    // Called for every unit the battle spawns.
    void applyPreviewTo(int32_t side, int32_t unitType, GameObject* unit) override
    {
        if (side == 0 || side == 1) {
            ++g_appVisualsSpawned[side];
        }
        slingAimHooks().applyPreviewTo(side, unitType, unit);
    }
};
AppVisualsAimHooks g_appVisualsAimHooks;

// The other players' aims and emojis, to the running battle's client logic
// (which checks them and shows them through the aim view).
void appVisualsBattleEvent(const LogicBattleEvent& event)
{
    if (ClientLogic* logic = fightClientLogic()) {
        logic->onBattleEventReceived(event);
    }
}

// The sling's throttled aim previews leave through the running battle's
// client logic (the connection drops them when there is none).
class AppVisualsAimSink : public AimPreviewSink {
public:
    void sendAim(const int32_t values[6]) override
    {
        if (ClientLogic* logic = fightClientLogic()) {
            logic->sendAimBattleEvent(values);
        }
    }
};
AppVisualsAimSink g_appVisualsAimSink;

// The sling's notes go to the toast queue: the card's cost as a label at the
// sling's world point (its argument is the label's icon) and the short
// battle notes, such as the card that cannot be paid for.
class AppVisualsAimToasts : public AimToasts {
public:
    void showAtPoint(float x, float y, const char* text, int32_t style, int32_t argument) override
    {
        ToastQueue::showAtWorld(style, text != nullptr ? text : "", f::Vector3{x, y, 0.0f}, argument);
    }
    void showTimed(const char* text, int32_t style, const float colour[4], float seconds, float fade) override
    {
        ToastQueue::show(style, text != nullptr ? text : "", {}, -1, f::Color{colour[0], colour[1], colour[2], colour[3]},
                         0.0f, 0.0f, seconds, fade);
    }
};
AppVisualsAimToasts g_appVisualsAimToasts;

// The partner's aimed card in two-against-two battles, shown by the battle
// screen while it is the top state.
class AppVisualsPartnerAim : public PartnerAimListener {
public:
    void setTeammateAimCard(int32_t unitType) override
    {
        StateProtoFootball* screen = kv::battleScreen();
        if (screen != nullptr && f::StateMachine::topStateId() == ClientAppFlow::STATE_BATTLE) {
            screen->setTeammateAimCard(unitType);
        }
    }
};
AppVisualsPartnerAim g_appVisualsPartnerAim;

// The direct battle starts (training, preset, replay, resumed) in the
// game: the state stack, the menu music and the running client logic's
// battle over the runner's match.
class AppVisualsStartHooks : public BattleStartHooks {
public:
    int32_t topState() const override { return f::StateMachine::topStateId(); }
    void pushState(int32_t id, int32_t flag) override { f::StateMachine::push(id, flag); }
    void popStates(int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i) {
            f::StateMachine::pop();
        }
    }
    void popUntil(int32_t id) override { f::StateMachine::popUntil(id, 0); }
    void unloadHubBackground() override
    {
        if (StateMain* hub = StateMain::instance()) {
            hub->unloadBgWorld();
        }
    }
    void stopMenuMusic() override { AudioMusic::stopMusic(); }
    void createBattleLogic() override
    {
        ClientLogic* logic = fightClientLogic();
        Match* match = getBattleMatch();
        if (logic == nullptr || match == nullptr) {
            return;
        }
        ClientLogic::BattleSettings settings;
        settings.mode = match->mode;
        settings.seed = match->settings.seedOverride;
        settings.playerCount = match->settings.playerCount;
        settings.match = match;
        logic->createBattle(settings);
    }
    void destroyBattleLogic() override
    {
        if (ClientLogic* logic = fightClientLogic()) {
            logic->destroyBattle();
        }
    }
    void toast(const std::string& text) override
    {
        ToastRequest toast;
        toast.text = text;
        screenServices().showToast(toast);
    }
};
AppVisualsStartHooks g_appVisualsStartHooks;

GameObject* appVisualsUnit(int32_t unitType)
{
    return unitType >= 0 && unitType < PrototypeCatalogue::UNIT_SLOTS ? prototypeCatalogue().unitPrototype(unitType)
                                                                        : nullptr;
}

}  // namespace

void ControllerFightSling::copyWindow()
{
    const AimWindow& window = slingController().fixedDrag();
    m_dragFixed[0] = window.anchorX;
    m_dragFixed[1] = window.anchorY;
    m_dragFixed[2] = window.dragX;
    m_dragFixed[3] = window.dragY;
    m_active = slingController().isActive();
}

void ControllerFightSling::selectCard(int32_t unitType, bool active)
{
    FightSling::selectCard(unitType, active);
    slingController().selectCard(appVisualsUnit(unitType), active ? 1 : 0);
    m_active = slingController().isActive();
}

void ControllerFightSling::beginAim(const float ground[3])
{
    FightSling::beginAim(ground);
    m_aimUnit = m_selectedUnit;
    slingController().beginAim(ground[0], ground[1]);
    copyWindow();
}

void ControllerFightSling::drag(const float ground[3], int32_t unitType)
{
    FightSling::drag(ground, unitType);
    if (unitType >= 0) {
        m_aimUnit = unitType;
    }
    slingController().drag(ground[0], ground[1], unitType);
    copyWindow();
}

void ControllerFightSling::endDrag(const float ground[3], int32_t unitType)
{
    FightSling::endDrag(ground, unitType);
    slingController().endDrag(ground[0], ground[1], unitType);
    copyWindow();
}

void ControllerFightSling::release(bool launched, int32_t tick)
{
    // Only an aim the controller accepted launches; its window is the one
    // the screen sent.
    FightSling::release(launched, tick);
    SlingController& sling = slingController();
    if (launched && sling.selectedUnit() == nullptr && m_aimUnit >= 0) {
        sling.selectCard(appVisualsUnit(m_aimUnit), sling.isActive() ? 1 : 0);
    }
    sling.release(launched, tick);
    m_aimUnit = -1;
    m_active = false;
}

void ControllerFightSling::sendPendingPreview(int32_t tick)
{
    FightSling::sendPendingPreview(tick);
    slingController().sendPendingPreview(tick);
}

void AppWorldSinks::battleScreen(ScreenEvent event, int32_t a, int32_t b)
{
    if (event == SCREEN_CAUGHT_UP) {
        // Every full state applied to the running battle is reported, with
        // the ticks it moved the battle; it came from the server.
        Analytics::logFullSync(a, b != 0);
    }
    StateProtoFootball* screen = kv::battleScreen();
    if (screen == nullptr) {
        return;
    }
    switch (event) {
        case SCREEN_BATTLE_READY:
            screen->onBattleReady();
            break;
        case SCREEN_BATTLE_ENDED:
            screen->onBattleEnded();
            break;
        case SCREEN_OVERTIME:
            screen->onOvertime();
            break;
        // The screen's own listener is the next link of the chain: the
        // battle tutorial's steps run from it.
        case SCREEN_CARD_SLOTS:
            screen->updateCardSlots(false);
            break;
        case SCREEN_TEAMMATE_CARDS:
            screen->updateTeammateCards();
            break;
        case SCREEN_DAMAGE:
            // The screen hears the scoring side and the damage only.
            screen->battleListener().onDamageScored(getBattleMatch() != nullptr ? getBattleMatch()->tick : 0, a, -1,
                                                    b, 0, 0, 0);
            break;
        case SCREEN_TUTORIAL:
            screen->battleListener().onTutorialEvent(a, b);
            break;
        case SCREEN_CAUGHT_UP:
            // A full state restored the battle: the hand shows what it holds now.
            screen->onBattleStarted(false);
            screen->updateCardSlots(true);
            break;
        default:
            break;
    }
}

void AppWorldSinks::toast(const Toast& toast)
{
    // The HUD panels' own labels are the battle screen's to draw.
    if (toast.panelSide >= 0) {
        return;
    }
    // "#N": text N of the language pack.
    const std::string text = !toast.text.empty() && toast.text[0] == '#'
                                 ? std::string(Localization::getTextByIndex(std::atoi(toast.text.c_str() + 1)).c_str())
                                 : toast.text;
    const f::Color colour{toast.colour[0], toast.colour[1], toast.colour[2], toast.colour[3]};
    ToastQueue::show(toast.style, text, {}, toast.icon, colour, toast.extra, 0, toast.seconds, toast.fade);
}

int32_t AppWorldSinks::floatingNumber(const FloatingNumber& number)
{
    const f::Color colour{number.colour[0], number.colour[1], number.colour[2], number.colour[3]};
    const f::Vector3 at{number.position[0], number.position[1], number.position[2]};
    return ToastQueue::showNumber(number.side, number.amount, number.bonus, number.reference, at, colour,
                                  number.previous);
}

void AppWorldSinks::onStage(Stage stage, Match* match)
{
    LiveBattleWorldSinks::onStage(stage, match);
    if (stage == LEVEL_LOADED && match != nullptr) {
        copyBattlePlayers(*match);
    }
    if (stage == LEVEL_LOADED && f::StateMachine::topStateId() == StateGamePreMatch::Id) {
        if (auto* preMatch = dynamic_cast<StateGamePreMatch*>(f::StateMachine::topState())) {
            preMatch->setupFlags();
        }
    }
}

void AppWorldSinks::pushResults(const BattleResult* result)
{
    if (result != nullptr) {
        m_localResult = *result;
        m_hasLocalResult = true;
    }
    ++m_resultsPushed;
    // Over the battle screen, once (the world may report the end again after
    // a full state brought the finished battle back), with what the battle's
    // end knows of the rewards: its reveal starts from them.
    if (result == nullptr) {
        showResultsForBattle(battleRunner().currentMatch(), -1);
        return;
    }
    // A local battle's rewards ride on a reward record that is never
    // executed: its extra reward as the gold shown, the trophies gained
    // spread over the home's deck as the cards' changes.
    LogicAddBattleRewardsCommand data;
    data.setRewards(result->won ? 1 : 0, result->ownScore, false, -1, nullptr, result->extraReward, 0);
    const ClientLogic* logic = fightClientLogic();
    const LogicHome* home = logic != nullptr ? logic->getHome() : nullptr;
    if (home != nullptr && home->getSpellDeck() != nullptr) {
        data.distributeSpellScore(*home->getSpellDeck(), result->trophiesGained);
    }
    const int32_t chest = result->chestKind != 255 ? result->chestKind : -1;
    ResultsScores trophies;
    trophies.score = result->newTrophies;
    trophies.ownChange = result->trophiesGained;
    trophies.otherChange = result->opponentChangeSet ? result->opponentChange : 0;
    showResultsForBattle(battleRunner().currentMatch(), chest, &data, &trophies);
    if (result->trophiesGained > 0) {
        resourceFlyIn().addTrophies(result->trophiesGained, true);
    }
}

void AppWorldSinks::copyBattlePlayers(Match& match)
{
    // The battle's avatars name the players for the HUD, the banners and the
    // results; a replay's players were named by its start.
    const ClientLogic* logic = fightClientLogic();
    const auto* battle = logic != nullptr ? dynamic_cast<const LogicGameBattle*>(logic->getBattle()) : nullptr;
    if (battle == nullptr || match.mode == 3) {
        return;
    }
    // Against the built-in opponent its avatar is a copy of the player's:
    // the opponent keeps its profile's name.
    const int32_t own = battle->getLocalPlayer();
    const int32_t count = std::min(battle->getPlayerCount(), static_cast<int32_t>(Match::MAX_PLAYERS));
    for (int32_t i = 0; i < count; ++i) {
        if (match.mode == 2 && i != own) {
            if (const AiPlayer* ai = match.aiPlayers[i]) {
                MatchPlayer::DisplayRecord& display = match.players[i].display;
                display.name = ai->name;
                display.clanName = ai->clanName;
                display.values[0] = -1;
            }
            continue;
        }
        const LogicClientAvatar* avatar = battle->getPlayerAvatar(i);
        if (avatar == nullptr) {
            continue;
        }
        MatchPlayer::DisplayRecord& display = match.players[i].display;
        display.name = avatar->getName().c_str();
        const bool inClan = avatar->getAllianceId() != nullptr;
        display.clanName = inClan ? avatar->getAllianceName().c_str() : "";
        display.values[0] = inClan ? avatar->getAllianceBadge() : -1;
    }
}

bool AppWorldSinks::hasBattleLogic() const
{
    const ClientLogic* logic = fightClientLogic();
    return logic != nullptr && logic->getBattle() != nullptr;
}

int32_t AppWorldSinks::ownPlayerIndex() const
{
    const ClientLogic* logic = fightClientLogic();
    const auto* battle = logic != nullptr ? dynamic_cast<const LogicGameBattle*>(logic->getBattle()) : nullptr;
    return battle != nullptr ? battle->getLocalPlayer() : 0;
}

void AppWorldSinks::emojiBubble(int32_t player, int32_t emoji, const char* text, float seconds)
{
    Emojis* panel = Emojis::top();
    if (panel == nullptr) {
        return;
    }
    if (text == nullptr) {
        panel->showReceivedEmoji(player, emoji);
    } else {
        panel->showReceivedText(player, emoji >= 10 ? Emojis::emojiText(emoji) : std::string(text), seconds);
    }
}

bool AppWorldSinks::emojiPanelShown() const { return Emojis::top() != nullptr && !Emojis::isMuted(); }

bool AppWorldSinks::hasHome() const
{
    const ClientLogic* logic = fightClientLogic();
    return logic != nullptr && logic->getHome() != nullptr && logic->getHome()->getAvatar() != nullptr;
}

int32_t AppWorldSinks::homeTrophies() const
{
    return hasHome() ? fightClientLogic()->getHome()->getAvatar()->getScore() : 0;
}

bool AppWorldSinks::rewardCounterPixel(float out[2]) const
{
    const StateProtoFootball* screen = kv::battleScreen();
    const f::UINode* counter = screen != nullptr ? screen->node("EVENT") : nullptr;
    const float scale = f::g_screenMetrics.uiScale;
    if (counter == nullptr || !(scale > 0.0f)) {
        return false;
    }
    // UI units are pixels times the UI scale.
    const f::Vector3 at = counter->getWorldPosition();
    out[0] = at.x / scale;
    out[1] = at.y / scale;
    return true;
}

void installAppVisuals()
{
    if (g_appVisualsInstalled) {
        return;
    }
    // The model back end and the world materials; the application's start-up
    // makes the game shaders, shared meshes, white texture, unit resources
    // and card timer mesh in its own order.
    initModelGraphics();
    WorldMaterials::create(0);
    TrailRenderer::create();
    installVisualBattleRunner();
    setAimHooks(&g_appVisualsAimHooks);
    setBattleStartHooks(&g_appVisualsStartHooks);
    setBattleWorldSinks(&g_appVisualsSinks);
    setFightSling(&g_appVisualsSling);
    appBattleView().setTarget(&g_appVisualsAimView);
    th::MatchMake::setBattleEventReceiver(&appVisualsBattleEvent);
    setAimPreviewSink(&g_appVisualsAimSink);
    setAimToasts(&g_appVisualsAimToasts);
    setPartnerAimListener(&g_appVisualsPartnerAim);
    // Offline until the battle screen reads the session's round trip.
    setLaunchPreviewPing(0);
    setPreMatchClothFactory(makePreMatchFlagCloth);
    g_appVisualsInstalled = true;
}

void removeAppVisuals()
{
    if (!g_appVisualsInstalled) {
        return;
    }
    battleRunner().stop();
    setBattleRunner(nullptr);
    RendererFlagPreMatch::releaseCloths();
    setPreMatchClothFactory(nullptr);
    setBattleStartHooks(nullptr);
    setBattleWorldSinks(nullptr);
    setFightSling(nullptr);
    setRewardFlightSink(nullptr);
    if (appBattleView().target() == &g_appVisualsAimView) {
        appBattleView().setTarget(nullptr);
    }
    th::MatchMake::setBattleEventReceiver(nullptr);
    setAimPreviewSink(nullptr);
    setAimToasts(nullptr);
    setPartnerAimListener(nullptr);
    setAimHooks(nullptr);
    setAimPainter(nullptr);
    g_appVisualsPainter.reset();
    TrailRenderer::destroy();
    WorldMaterials::destroy();
    shutdownModelGraphics();
    g_appVisualsInstalled = false;
}

bool appVisualsInstalled() { return g_appVisualsInstalled; }
int32_t appSpawnedUnits(int32_t side) { return side == 0 || side == 1 ? g_appVisualsSpawned[side] : 0; }
AppWorldSinks& appWorldSinks() { return g_appVisualsSinks; }
ControllerFightSling& controllerFightSling() { return g_appVisualsSling; }

}  // namespace kv
