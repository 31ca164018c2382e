/*
 * Keeps the free chest, the crown chest and the chest slots on screen in step with the home's
 * chest data, and turns taps on them into commands, confirm dialogs or tooltips. load finds the
 * nodes and clears the widgets, so setWidget has to follow it; enter then readies the animations
 * and release drops it all again. update works at two speeds: the refresh methods read the home at
 * intervals and leave their findings in m_freeState, the two fills, the shines and m_arrivalSlot,
 * and the animate methods move the display on from these each frame. The nodes and widgets are
 * borrowed, while the shine texture is held from the cache until release.
 */
#include "screens/main/ChestManager.h"

#include "engine/gfx/GfxCache.h"
#include "engine/ui/UIWidgets.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UIText.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/BonusMultiplier.h"
#include "foundation/text/SafeFormat.h"
#include "foundation/text/String.h"
#include "foundation/text/TimeSpan.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "logic/time/LogicTimer.h"
#include "online/web/WebProfile.h"
#include "platform/services/Platform.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"
#include "visual/menu/UINodeItemChest.h"

namespace kv {

namespace {

constexpr int32_t kSoundFreeReady = 13;
constexpr int32_t kSoundCrownReady = 19;
constexpr int32_t kSoundCollect = 15;
constexpr int32_t kSoundOpen = 138;
constexpr int32_t kSoundInfo = 73;
constexpr int32_t kTextEmptySlot = 577;
constexpr int32_t kTextOpen = 587;
constexpr int32_t kTextFreeChest = 908;
constexpr int32_t kTextArena = 913;
constexpr int32_t kTextFreeSpeedUp = 1120;
constexpr int32_t kTextMultiplier = 1691;
constexpr int32_t kTextFreeBoosted = 1730;
constexpr int32_t kTextNextTier = 1847;
constexpr int32_t kTextCrownChest = 1856;
constexpr int32_t kFreePanelStep = 30;

// The sound for a slot's chest turning ready, by chest type. Types without a case of their own, 5
// and 6 among them, fall to 24.
int32_t readySound(int32_t chestType)
{
    switch (chestType) {
        case 0:
        case 1: return 13;
        case 2: return 19;
        case 3: return 29;
        case 4: return 19;
        case 7: return 7;
        default: return 24;
    }
}

std::string text(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

// Gives 0 without a home or a progress record. That is below kFreePanelStep, so the free chest
// shows no content and takes no tap until the progress is known.
int32_t currentStep(const LogicGameHome* home)
{
    const LogicTutorialProgress* record = home != nullptr ? home->getTutorialProgress() : nullptr;
    return record != nullptr ? record->getCurrentStep() : 0;
}

// The free panel's visibility follows this step, while its content and its taps follow
// currentStep, so the two can differ for a while.
int32_t nextStep(const LogicGameHome* home)
{
    const LogicTutorialProgress* record = home != nullptr ? home->getTutorialProgress() : nullptr;
    return record != nullptr ? record->getChosenNextStep() : 0;
}

// Seconds a timer shows: whole seconds rounded up, at least 1 while it runs.
int32_t shownSeconds(const LogicTimer& timer)
{
    const int32_t ticks = timer.getRemainingTicks();
    if (ticks <= 0) {
        return 0;
    }
    // A second has 20 ticks: 40 ticks show as 2, 41 as 3, and a single tick still as 1, so a
    // running timer does not read 0.
    return std::max(1, ticks / 20 + (ticks % 20 != 0 ? 1 : 0));
}

std::string timeText(int32_t seconds) { return formatTimeSpan(std::max(0, seconds), true).c_str(); }

void playSound(int32_t index) { screenServices().playSound(index, 1.0f); }

}  // namespace

ChestManager& chestManager()
{
    // Built on the first call and then shared by all callers. It outlives the pages it serves,
    // which is why load and release reset its node pointers.
    static ChestManager manager;
    return manager;
}

ChestManager::ChestManager() = default;
ChestManager::~ChestManager() = default;

// Asked for anew on each use instead of being kept, so a changed home is picked up. Callers must
// handle null.
LogicGameHome* ChestManager::home()
{
    ClientLogic* logic = screenServices().clientLogic();
    return logic != nullptr ? logic->getHome() : nullptr;
}

// A spring curve from 0 that swings around 0.5 and settles there, the progress of a resting locked
// chest. At t = 0.15 it overshoots to about 0.68, at 0.3 it dips to about 0.44. The two exact
// cases pin the ends, as the formula at t = 1 would still be slightly above 0.5.
float ChestManager::elastic(float t)
{
    if (t == 0.0f) {
        return 0.0f;
    }
    if (t == 1.0f) {
        return 0.5f;
    }
    constexpr float kTwoPi = 6.28318531f;
    return 0.5f + 0.5f * std::pow(2.0f, -10.0f * t) * std::sin((t - 0.075f) * kTwoPi / 0.3f);
}

// Shows the largest unit alone and drops the rest: 5400 gives "1h", 90 gives "1min", 59 gives
// "59s". Negative input counts as 0.
std::string ChestManager::unlockDurationText(int32_t seconds)
{
    seconds = std::max(0, seconds);
    if (seconds > 3599) {
        return std::to_string(seconds / 3600) + "h";
    }
    if (seconds > 59) {
        return std::to_string(seconds / 60) + "min";
    }
    return std::to_string(seconds) + "s";
}

std::string ChestManager::gemCostText(const LogicChest& chest)
{
    const int32_t cost = LogicStaticData::getChestSkipCost(&chest);
    // A cost of zero or less is shown as a text instead of a number.
    if (cost <= 0) {
        return text(kTextFreeSpeedUp);
    }
    return std::to_string(cost);
}

std::string ChestManager::multiplierText(int32_t percent)
{
    // The translation is a format: checked, never trusted.
    const String factor = formatBonusMultiplier(percent);
    return f::SafeFormat::format(Localization::getTextByIndex(kTextMultiplier).c_str(), {factor}).c_str();
}

void ChestManager::load(f::UINode* slotContainer, f::UINode* crownPanel, f::UINode* freePanel)
{
    m_slotContainer = slotContainer;
    m_crownPanel = crownPanel;
    m_freePanel = freePanel;
    // Widgets from an earlier page must not survive, so setWidget calls made before load are lost.
    for (UINodeItemChest*& widget : m_widgets) {
        widget = nullptr;
    }
    for (int32_t i = 0; i < SlotCount; ++i) {
        const std::string digit = std::to_string(i);
        Slot& slot = m_slots[i];
        slot = Slot();
        // For slot 2 the panel is CHEST2_NODE and the button CHEST2. The digit at the end of the
        // button's name is what onTap reads to find the slot again.
        slot.panel = mainnodes::find(slotContainer, ("CHEST" + digit + "_NODE").c_str());
        slot.button = mainnodes::find(slotContainer, ("CHEST" + digit).c_str());
        mainnodes::bind(slot.button, this, &ChestManager::onTap);
        slot.level = mainnodes::find(slot.panel, "INFO_LEVEL");
        slot.timer = mainnodes::find(slot.panel, "INFO_TIMER");
        slot.time = mainnodes::find(slot.panel, "INFO_TIME");
        // Nothing counts as seen after a load; enter or refreshSlots marks the chests that are to
        // appear without an arrival animation.
        m_seen[i] = false;
    }
    m_arrivalSlot = -1;
    mainnodes::bind(freePanel != nullptr ? freePanel->findDirectChild("CHESTFREE") : nullptr, this,
                    &ChestManager::onTap);
    mainnodes::bind(crownPanel != nullptr ? crownPanel->findDirectChild("CHESTCROWN") : nullptr, this,
                    &ChestManager::onTap);
    // This order is relied on elsewhere: shine 0 is the free chest, 1 the crown chest and 2 + i
    // slot i.
    f::UINode* shinePanels[6] = {freePanel, crownPanel, m_slots[0].panel, m_slots[1].panel, m_slots[2].panel,
                                 m_slots[3].panel};
    for (int32_t i = 0; i < 6; ++i) {
        m_shines[i] = Shine();
        m_shines[i].background = mainnodes::find(shinePanels[i], "TIMERBG");
    }
    m_freeReadyAnnounced = false;
    m_freeState = 0;
}

void ChestManager::release()
{
    for (Shine& shine : m_shines) {
        // The grids hold a plain pointer to the shine texture, so it is taken from them before the
        // texture goes back to the cache below. The other order would leave them pointing at a
        // released texture. A missing background fails the cast and is skipped.
        if (auto* grid = dynamic_cast<f::UINodeItem9Grid*>(shine.background)) {
            grid->flags &= ~mainnodes::TimerShine;
            grid->shineTexture = nullptr;
        }
        shine = Shine();
    }
    if (m_shineTexture != nullptr) {
        f::GfxCache::releaseTexture(m_shineTexture);
        m_shineTexture = nullptr;
    }
    for (UINodeItemChest*& widget : m_widgets) {
        widget = nullptr;
    }
    for (Slot& slot : m_slots) {
        slot = Slot();
    }
    m_slotContainer = m_crownPanel = m_freePanel = nullptr;
}

// An index out of range is ignored. Passing null detaches a widget, and its progress updates then
// do nothing.
void ChestManager::setWidget(int32_t index, UINodeItemChest* widget)
{
    if (index >= 0 && index < WidgetCount) {
        m_widgets[index] = widget;
    }
}

// Does nothing without a widget, so panels can be refreshed before the widgets are set. For the
// slots the callers pass -1 for empty, 0.5 for locked, 0.5 to 1 while unlocking and 1 when ready.
void ChestManager::setWidgetProgress(int32_t index, bool active, float value)
{
    if (UINodeItemChest* chest = widget(index)) {
        chest->setProgress(active, value);
    }
}

void ChestManager::enter(bool firstEntry)
{
    // Acquired once and kept over later entries, so the single release in release() balances it.
    if (m_shineTexture == nullptr) {
        m_shineTexture = f::GfxCache::acquireTexture(ShineTexture, 2, false, true);
    }
    LogicGameHome* game = home();
    if (game == nullptr) {
        return;
    }
    const LogicClientHome* chests = game->getClientHome();
    // Time passed outside the hub is not in elapsed, so the next refreshFreeChest has to take the
    // fill's start from the timer again.
    m_firstFill.restart = true;
    m_secondFill.restart = true;
    for (Slot& slot : m_slots) {
        // Chests ready before the hub was entered make no sound.
        slot.readyAnnounced = true;
    }
    m_arrivalSlot = -1;
    for (int32_t i = 0; i < SlotCount; ++i) {
        const bool held = chests->getChestSlot(i) != nullptr;
        if (firstEntry) {
            // On the first entry the chests already held are taken as seen and do not bounce in.
            m_seen[i] = m_seen[i] || held;
        } else if (held && !m_seen[i]) {
            // With several new chests the last slot wins here. Once its animation is over,
            // refreshSlotPanels picks the next unseen locked one: with 1 and 3 new, 3 arrives
            // first, then 1.
            m_arrivalSlot = i;
        }
    }
}

void ChestManager::refreshPanels()
{
    refreshFreeChest();
    refreshCrownChest();
    refreshSlotPanels();
}

void ChestManager::update(float dt)
{
    m_refreshAccumulator += dt;
    WebProfile& profile = webProfile();
    // A refresh runs at each interval, or at once when the profile's flag asks for it. The flag is
    // cleared before the work so that one request causes one refresh.
    if (m_refreshAccumulator >= RefreshSeconds || (static_cast<uint32_t>(profile.flags) & ChestPanelsFlag) != 0) {
        profile.flags = static_cast<int32_t>(static_cast<uint32_t>(profile.flags) & ~ChestPanelsFlag);
        m_refreshAccumulator = 0.0f;
        refreshFreeChest();
        refreshCrownChest();
        refreshSlotPanels();
        if (LogicGameHome* game = home(); game != nullptr && m_freePanel != nullptr) {
            mainnodes::show(m_freePanel, nextStep(game) >= kFreePanelStep);
        }
    }
    // These run every frame, and after the refresh, so that they act on the state just read.
    updateTimerShine(dt);
    animateFreeChests(dt);
    animateArrival(dt);
}

bool ChestManager::canOfferRewardedVideo() const
{
    ClientLogic* logic = screenServices().clientLogic();
    LogicGameHome* game = logic != nullptr ? logic->getHome() : nullptr;
    if (game == nullptr) {
        return false;
    }
    // The offer needs a finished tutorial, a loaded ad and fewer than two boosted free chests. Ad
    // readiness can change at any time, so the answer is not stored.
    return logic->isTutorialComplete() && f::Platform::isAdReady("rewardedVideo") &&
           game->getClientHome()->getFreeChestsBoosted() < 2;
}

void ChestManager::refreshFreeChest()
{
    LogicGameHome* game = home();
    if (game == nullptr || m_freePanel == nullptr) {
        return;
    }
    f::UINode* time = m_freePanel->findChild("TIME", false);
    f::UINode* badge = mainnodes::find(m_freePanel, "ENHANCE_MUL_F0");
    f::UINode* open = mainnodes::find(m_freePanel, "INFO_OPEN_FREE");
    mainnodes::bind(open, this, &ChestManager::onTap);
    f::UINode* timeNode = mainnodes::find(m_freePanel, "TIMENODE");
    f::UINode* doubled = mainnodes::find(m_freePanel, "DOUBLEREWARDS");
    // Hidden first, so that the early return below leaves a panel without content; the states
    // further down show only what they need.
    mainnodes::show(open, false);
    mainnodes::show(doubled, false);
    mainnodes::show(timeNode, false);
    if (currentStep(game) < kFreePanelStep) {
        return;
    }
    const LogicClientHome* chests = game->getClientHome();
    // State 0 counts down to the first chest, 1 has one ready while the second fills, 2 has both
    // full. The clamp maps other values onto these, since animateFreeChests handles no others.
    m_freeState = std::clamp(chests->getFreeChestState(), 0, 2);
    const LogicTimer& timer = chests->getFreeChestTimer();
    const int32_t remaining = shownSeconds(timer);
    const float total = static_cast<float>(std::max(0, timer.getTotalSeconds()));
    m_firstFill.total = m_secondFill.total = total;
    if (m_freeState != 0) {
        // The start is taken once per countdown, not on each refresh. animateFreeChests adds frame
        // time to elapsed in between, so the bar glides instead of jumping at every refresh. A
        // start of 0 means that none has been taken yet.
        if (m_freeState == 1 && (m_secondFill.start == 0.0f || m_secondFill.restart)) {
            m_secondFill.start = static_cast<float>(remaining);
            m_secondFill.restart = false;
            m_secondFill.elapsed = 0.0f;
        }
        mainnodes::show(open, true);
    } else {
        if (m_firstFill.start == 0.0f || m_firstFill.restart) {
            m_firstFill.start = static_cast<float>(remaining);
            m_firstFill.restart = false;
            m_firstFill.elapsed = 0.0f;
        }
        mainnodes::setText(time, timeText(remaining));
        mainnodes::show(timeNode, true);
        mainnodes::show(doubled, canOfferRewardedVideo());
    }
    m_shines[0].visible = m_freeState == 0;
    mainnodes::show(badge, false);
    const LogicChest* free = chests->getFreeChest();
    // Counts boosts still to come and a boost on the present chest. The badge needs only to know
    // whether there is one; its text is the same for any count.
    const int32_t count = std::max(0, chests->getFreeChestsBoosted()) + (free != nullptr && free->getBoost() > 0 ? 1 : 0);
    if (count > 0) {
        mainnodes::setText(badge, multiplierText(100));
        mainnodes::show(badge, true);
    }
}

void ChestManager::animateFreeChests(float dt)
{
    // Hidden here and shown again at the end if the offer holds, so the hint follows ad readiness
    // each frame and not only at refreshes.
    if (m_freePanel != nullptr) {
        mainnodes::show(m_freePanel->findChild("DOUBLEREWARDS", false), false);
    }
    // The part of a fill still to run, as a fraction of the whole.
    const auto filled = [](const Fill& fill) {
        // Without a total the bar counts as full, which also keeps the division below from
        // dividing by zero.
        if (fill.total <= 0.0f) {
            return 1.0f;
        }
        // With start 90, elapsed 30 and total 240, 60 seconds are left and the result is 1 -
        // 60/240 = 0.75. The upper limit is kept at 0 or more because std::clamp needs its bounds
        // in order.
        return 1.0f - std::clamp(fill.start - fill.elapsed, 0.0f, std::max(0.0f, fill.start)) / fill.total;
    };
    if (m_freeState == 2) {
        // Zeroed starts make the next countdown read the timer afresh.
        m_firstFill.start = m_firstFill.elapsed = 0.0f;
        m_secondFill.start = m_secondFill.elapsed = 0.0f;
        // Set without a sound, so falling back from two ready chests to one is not announced as a
        // new chest.
        m_freeReadyAnnounced = true;
        setWidgetProgress(FreeWidget, false, 1.0f);
        setWidgetProgress(SecondFreeWidget, false, 1.0f);
    } else if (m_freeState == 0 && m_firstFill.start != 0.0f) {
        // Counting towards the first chest arms the ready sound again. Clearing the second fill's
        // start below makes state 1 take a new one.
        m_freeReadyAnnounced = false;
        m_firstFill.elapsed += dt;
        setWidgetProgress(FreeWidget, true, std::clamp(filled(m_firstFill), 0.0f, 1.0f));
        setWidgetProgress(SecondFreeWidget, false, -1.0f);
        m_secondFill.start = 0.0f;
    } else if (m_freeState == 1 && m_secondFill.start != 0.0f) {
        m_secondFill.elapsed += dt;
        setWidgetProgress(SecondFreeWidget, true, std::clamp(filled(m_secondFill), 0.0f, 1.0f));
        setWidgetProgress(FreeWidget, false, 1.0f);
        // Plays once on reaching state 1; only a return to state 0 arms it again.
        if (!m_freeReadyAnnounced) {
            playSound(kSoundFreeReady);
        }
        m_freeReadyAnnounced = true;
        m_firstFill.start = 0.0f;
    }
    if (m_freeState == 0 && m_freePanel != nullptr && canOfferRewardedVideo()) {
        mainnodes::show(m_freePanel->findChild("DOUBLEREWARDS", false), true);
    }
}

void ChestManager::refreshCrownChest()
{
    LogicGameHome* game = home();
    if (game == nullptr || m_crownPanel == nullptr) {
        return;
    }
    f::UINode* timeNode = mainnodes::find(m_crownPanel, "TIMENODE");
    f::UINode* countNode = mainnodes::find(m_crownPanel, "COUNTNODE");
    f::UINode* open = mainnodes::find(m_crownPanel, "INFO_OPEN_CROWN");
    mainnodes::bind(open, this, &ChestManager::onTap);
    f::UINode* time = mainnodes::find(m_crownPanel, "TIME");
    f::UINode* count = mainnodes::find(m_crownPanel, "COUNT");
    mainnodes::show(timeNode, false);
    mainnodes::show(countNode, false);
    mainnodes::show(open, false);
    m_shines[1].visible = false;

    const LogicClientHome* chests = game->getClientHome();
    ScreenServices& services = screenServices();
    float shownValue = services.shownCrowns();
    // Written as a negated test so that NaN, like a negative value, falls back to the home's own
    // count.
    if (!(shownValue >= 0.0f)) {
        shownValue = static_cast<float>(chests->getStarCount());
    }
    // A home past the chest's count still shows a full counter.
    const int32_t shown = static_cast<int32_t>(std::lround(std::clamp(shownValue, 0.0f, float(CrownsForChest))));
    const int32_t flying = services.crownsInFlight();
    // A chest already granted stays hidden while crowns are still flying and the counter is not
    // full, so the counter can finish before the chest opens up.
    if (!chests->hasStarChest() || (flying != 0 && shown < CrownsForChest)) {
        m_crownReadyAnnounced = false;
        const int32_t remaining = chests->isStarCooldown() ? std::max(0, chests->getStarTimerSeconds()) : 0;
        if (remaining <= 0) {
            mainnodes::setText(count, f::SafeFormat::format("%d/%d", {shown, CrownsForChest}).c_str());
            // The counter pulses only when it rises above a value shown before. m_crownsKnown
            // keeps the very first refresh from pulsing.
            if (m_crownsKnown && shown > m_lastCrowns && countNode != nullptr) {
                countNode->startScaleAnimation(2, 13, 0, 0.1f, 0.5f, 1.15f, 1.0f, 0.0f);
            }
            m_lastCrowns = shown;
            m_crownsKnown = true;
            setWidgetProgress(CrownWidget, true, 1.0f);
            mainnodes::show(countNode, true);
        } else {
            mainnodes::setText(time, timeText(remaining));
            mainnodes::show(timeNode, true);
            m_shines[1].visible = true;
            const int32_t cooldown = LogicStaticData::getChestUnlockSeconds(3, 0, 0);
            // The constant stands in when the data gives no cooldown, since the next line divides
            // by this value. With 1000 seconds in all and 250 left, the progress is 0.75.
            const float whole = static_cast<float>(cooldown > 0 ? cooldown : CrownCooldownSeconds);
            setWidgetProgress(CrownWidget, true, std::clamp((whole - float(remaining)) / whole, 0.0f, 1.0f));
        }
    } else {
        mainnodes::show(open, true);
        // Refreshes repeat while the chest waits, so the flag limits the sound to the first of
        // them. The other branch clears it.
        if (!m_crownReadyAnnounced) {
            playSound(kSoundCrownReady);
        }
        m_crownReadyAnnounced = true;
        setWidgetProgress(CrownWidget, false, 1.0f);
    }
}

void ChestManager::refreshSlotPanels()
{
    LogicGameHome* game = home();
    if (game == nullptr || m_slotContainer == nullptr) {
        return;
    }
    // Shines 2 to 5 belong to the slots. All go off here and only an unlocking chest turns its own
    // on again.
    for (int32_t i = 2; i < 6; ++i) {
        m_shines[i].visible = false;
    }
    const LogicClientHome* chests = game->getClientHome();
    int32_t unlocking = -1;
    f::UINode* hatches[SlotCount] = {};
    for (int32_t i = 0; i < SlotCount; ++i) {
        Slot& slot = m_slots[i];
        f::UINode* panel = slot.panel;
        if (panel == nullptr) {
            continue;
        }
        const std::string digit = std::to_string(i);
        f::UINode* hatch = mainnodes::find(panel, ("INFO_HATCH" + digit).c_str());
        f::UINode* gem = mainnodes::find(panel, ("GEM_HATCH" + digit).c_str());
        f::UINode* gemValue = mainnodes::find(gem, "GEM_VALUE");
        f::UINode* open = mainnodes::find(panel, ("INFO_OPEN" + digit).c_str());
        f::UINode* openText = mainnodes::find(open, "TXT");
        f::UINode* multiplier = mainnodes::find(panel, ("ENHANCE_MULTIP" + digit).c_str());
        f::UINode* timeNode = mainnodes::find(panel, "TIMENODE");
        hatches[i] = hatch;
        for (f::UINode* tapped : {hatch, gem, open}) {
            mainnodes::bind(tapped, this, &ChestManager::onTap);
        }
        // Each slot starts from a blank panel, and the branches below show just the nodes of their
        // state. Nodes from the previous state would otherwise stay visible.
        for (f::UINode* node : {hatch, gem, open, multiplier, timeNode, slot.level, slot.timer, slot.time}) {
            mainnodes::show(node, false);
        }
        f::UINode* empty = slot.button != nullptr ? slot.button->findChild("EMPTYEGG", false) : nullptr;
        const LogicChest* chest = chests->getChestSlot(i);
        if (chest == nullptr) {
            setWidgetProgress(FirstSlotWidget + i, false, -1.0f);
            mainnodes::show(empty, true);
            continue;
        }
        mainnodes::show(empty, false);
        if (UINodeItemChest* w = widget(FirstSlotWidget + i)) {
            w->setChestType(chest->getType());
        }
        if (chest->getBoost() >= 1) {
            mainnodes::setText(multiplier, multiplierText(chest->getBoost()));
            mainnodes::show(multiplier, true);
        }
        mainnodes::setText(openText, text(chest->hasNextTier() ? kTextNextTier : kTextOpen));
        if (chest->isUnlocked()) {
            // The flag was cleared while the chest was locked or unlocking, so the sound marks the
            // change to ready. enter sets it to keep older chests silent.
            if (!slot.readyAnnounced) {
                playSound(readySound(chest->getType()));
                slot.readyAnnounced = true;
            }
            setWidgetProgress(FirstSlotWidget + i, false, 1.0f);
            mainnodes::show(open, true);
        } else if (chest->isUnlocking()) {
            mainnodes::show(multiplier, false);
            slot.readyAnnounced = false;
            m_shines[2 + i].visible = true;
            const int32_t remaining = std::max(0, chest->getRemainingUnlockSeconds());
            const LogicTimer* timer = chest->getUnlockTimer();
            const int32_t total = timer != nullptr ? timer->getTotalSeconds() : 0;
            // A missing or zero total counts as done, which avoids a division by zero.
            const float done =
                total > 0 ? 1.0f - std::clamp(static_cast<float>(remaining) / static_cast<float>(total), 0.0f, 1.0f)
                          : 1.0f;
            mainnodes::setText(panel->findChild("TIME", true), timeText(remaining));
            // Unlocking uses the upper half of the range, as a locked chest rests at 0.5. With 900
            // of 3600 seconds left, done is 0.75 and the progress 0.875.
            setWidgetProgress(FirstSlotWidget + i, true, 0.5f + 0.5f * done);
            mainnodes::show(timeNode, true);
            mainnodes::setText(gemValue, gemCostText(*chest));
            mainnodes::show(gem, true);
            unlocking = i;
        } else {
            slot.readyAnnounced = false;
            // Levels are stored from 0 and shown from 1, so 3 reads as 4; type 0 always shows 1.
            // The sum is made in 64 bits so that the largest level cannot overflow.
            const int64_t level = chest->getType() == 0 ? 1 : int64_t{chest->getLevel()} + 1;
            mainnodes::setText(slot.level, text(kTextArena) + " " + std::to_string(level));
            mainnodes::setText(slot.time, unlockDurationText(chest->getUnlockSeconds()));
            for (f::UINode* node : {slot.level, slot.timer, slot.time, hatch}) {
                mainnodes::show(node, true);
            }
            // A seen chest rests at 0.5. An unseen one is left to animateArrival, one slot at a
            // time, and others wait for a refresh after the current arrival ends.
            if (m_seen[i]) {
                setWidgetProgress(FirstSlotWidget + i, false, 0.5f);
            } else if (m_arrivalSlot < 0) {
                m_arrivalSlot = i;
            }
        }
    }
    // A locked chest offers its unlock hint only while nothing unlocks.
    if (unlocking >= 0) {
        // A second pass is needed because the unlocking slot may come after slots whose hint was
        // already shown.
        for (int32_t j = 0; j < SlotCount; ++j) {
            if (j != unlocking) {
                mainnodes::show(hatches[j], false);
            }
        }
    }
}

void ChestManager::animateArrival(float dt)
{
    if (m_arrivalSlot < 0 || m_arrivalSlot >= SlotCount) {
        return;
    }
    Slot& slot = m_slots[m_arrivalSlot];
    // After two seconds the arrival is over: the chest is marked seen, put exactly at rest, and
    // m_arrivalSlot is freed for the next one. The timer is reset for the slot's next chest.
    if (slot.arrivalTimer > 2.0f) {
        slot.arrivalTimer = 0.0f;
        m_seen[m_arrivalSlot] = true;
        setWidgetProgress(FirstSlotWidget + m_arrivalSlot, false, 0.5f);
        m_arrivalSlot = -1;
        return;
    }
    slot.arrivalTimer += dt;
    // t reaches 1 when the timer equals the delay, and elastic is at its resting value there.
    const float t = (slot.arrivalTimer - slot.arrivalDelay) / slot.arrivalDuration + 1.0f;
    setWidgetProgress(FirstSlotWidget + m_arrivalSlot, false, elastic(t));
}

// Accepts what the slots hold now as seen and drops a running arrival, so present chests do not
// bounce in. Empty slots get -1 at once; the panels' texts wait for the next refreshSlotPanels.
void ChestManager::refreshSlots()
{
    LogicGameHome* game = home();
    if (game == nullptr) {
        return;
    }
    for (int32_t i = 0; i < SlotCount; ++i) {
        m_slots[i].arrivalTimer = 0.0f;
        m_seen[i] = game->getClientHome()->getChestSlot(i) != nullptr;
        if (!m_seen[i]) {
            setWidgetProgress(FirstSlotWidget + i, false, -1.0f);
        }
    }
    m_arrivalSlot = -1;
}

// Without a home the slots count as not full.
bool ChestManager::areSlotsFull() const
{
    LogicGameHome* game = home();
    if (game == nullptr) {
        return false;
    }
    int32_t held = 0;
    for (int32_t i = 0; i < SlotCount; ++i) {
        held += game->getClientHome()->getChestSlot(i) != nullptr ? 1 : 0;
    }
    return held > 3;
}

void ChestManager::updateTimerShine(float dt)
{
    for (Shine& shine : m_shines) {
        if (shine.background == nullptr) {
            continue;
        }
        if (!shine.visible) {
            // Only the flag goes; the phase is kept, so the shine later resumes where it stopped.
            shine.background->flags &= ~mainnodes::TimerShine;
            continue;
        }
        shine.background->flags |= mainnodes::TimerShine;
        // The phase grows by 0.5 a second, so one sweep takes two seconds. The wrap comes before
        // the step, so the offset can pass 1 for a frame.
        if (shine.phase >= 1.0f) {
            shine.phase = 0.0f;
        }
        shine.phase += 0.5f * dt;
        if (auto* grid = dynamic_cast<f::UINodeItem9Grid*>(shine.background)) {
            // Set on every pass because load finds the backgrounds before enter has acquired the
            // texture.
            grid->shineTexture = m_shineTexture;
            grid->shineOffset = shine.phase;
        }
    }
}

void ChestManager::onTap(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || sender == nullptr) {
        return;
    }
    const std::string name = sender->getName();
    if (name == "CHESTFREE" || name == "INFO_OPEN_FREE") {
        onFreeTap();
    } else if (name == "CHESTCROWN" || name == "INFO_OPEN_CROWN") {
        onCrownTap();
    } else if (!name.empty()) {
        // CHEST2, INFO_HATCH2, GEM_HATCH2 and INFO_OPEN2 all end in the slot's digit. A name
        // ending in another character gives a number out of range and is ignored.
        const int32_t slot = name.back() - '0';
        if (slot >= 0 && slot < SlotCount) {
            onSlotTap(slot);
        }
    }
}

// Decides by the chest's state in a fixed order: empty, unlocked, opened early, unlocking, then
// locked. Only an unlocked chest without a next tier is collected straight away; the other cases
// open a dialog, show a tooltip or do nothing.
void ChestManager::onSlotTap(int32_t slotIndex)
{
    ClientLogic* logic = screenServices().clientLogic();
    LogicGameHome* game = logic != nullptr ? logic->getHome() : nullptr;
    if (game == nullptr) {
        return;
    }
    ScreenServices& services = screenServices();
    const LogicClientHome* chests = game->getClientHome();
    const LogicChest* chest = chests->getChestSlot(slotIndex);
    if (chest == nullptr) {
        TooltipRequest tip;
        tip.at = m_slots[slotIndex].button;
        tip.text = text(kTextEmptySlot);
        tip.side = 2;
        tip.offset[1] = 5.0f;
        services.showTooltip(tip);
        playSound(kSoundInfo);
        return;
    }
    ChestConfirmRequest request;
    request.level = chest->getLevel();
    request.tier = chest->getBoost();
    request.unlocked = chest->isUnlocked();
    request.kind = chest->getDataId();
    request.slot = slotIndex;
    bool anotherUnlocking = false;
    for (int32_t i = 0; i < SlotCount; ++i) {
        const LogicChest* other = chests->getChestSlot(i);
        // The tapped slot is left out, so this tells whether a different chest is unlocking.
        anotherUnlocking = anotherUnlocking || (i != slotIndex && other != nullptr && other->isUnlocking());
    }
    if (chest->isUnlocked()) {
        if (chest->hasNextTier()) {
            request.mode = 101;
            services.openChestConfirm(request);
        } else {
            playSound(kSoundCollect);
            logic->sendCollectBattleChestCommand(chest->getId());
            // Lets the next chest in this slot play its arrival.
            m_seen[slotIndex] = false;
        }
    } else if (chest->isOpenedEarly()) {
        return;
    } else if (chest->isUnlocking()) {
        request.mode = 100;
        services.openChestConfirm(request);
    } else if (!anotherUnlocking) {
        if (chest->canStartUnlocking()) {
            request.mode = 101;
            services.openChestConfirm(request);
        }
    } else {
        // Another chest is unlocking, so this one cannot simply start; the dialog's mode then
        // depends on whether it has a next tier.
        request.mode = chest->hasNextTier() ? 101 : 100;
        services.openChestConfirm(request);
    }
}

void ChestManager::onCrownTap()
{
    ClientLogic* logic = screenServices().clientLogic();
    LogicGameHome* game = logic != nullptr ? logic->getHome() : nullptr;
    if (game == nullptr) {
        return;
    }
    // A waiting chest is collected at once. Otherwise the tap opens a dialog about it, with arena
    // 0 if there is no avatar.
    if (game->getClientHome()->hasStarChest()) {
        logic->collectMultiWinChest();
        playSound(kSoundOpen);
        return;
    }
    ChestConfirmRequest request;
    request.mode = 102;
    request.values[0] = 3;
    request.values[1] = 2;
    request.values[2] = game->getAvatar() != nullptr ? game->getAvatar()->getArena() : 0;
    request.values[3] = 0;
    request.text = f::Ui::parseRichText(text(kTextCrownChest));
    screenServices().openChestConfirm(request);
}

// Tries three things in order: collect a ready chest, offer the video boost, and failing both
// explain the chest in a tooltip. The step check mirrors refreshFreeChest, so a panel without
// content does not react.
void ChestManager::onFreeTap()
{
    ClientLogic* logic = screenServices().clientLogic();
    LogicGameHome* game = logic != nullptr ? logic->getHome() : nullptr;
    if (game == nullptr || currentStep(game) < kFreePanelStep) {
        return;
    }
    ScreenServices& services = screenServices();
    const LogicClientHome* chests = game->getClientHome();
    if (chests->hasFreeChest()) {
        logic->collectFreeChest();
        playSound(kSoundOpen);
        return;
    }
    if (canOfferRewardedVideo()) {
        services.openFreeChestBoost();
        return;
    }
    TooltipRequest tip;
    tip.at = m_freePanel != nullptr ? m_freePanel->findDirectChild("CHESTFREE") : nullptr;
    std::string body = text(kTextFreeChest);
    // The extra sentence appears only while boosted chests are still to come.
    if (chests->getFreeChestsBoosted() > 0) {
        body += text(kTextFreeBoosted);
    }
    tip.text = f::Ui::parseRichText(body);
    tip.side = 1;
    tip.offset[0] = 15.0f;
    tip.offset[1] = -60.0f;
    services.showTooltip(tip);
    playSound(kSoundInfo);
}

}  // namespace kv
