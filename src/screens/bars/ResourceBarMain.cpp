/*
 * Keeps the hub's top resource bar and its side buttons in step with the player's values. load
 * binds the nodes, hooks the bar into the reward flights and must run before the rest has anything
 * to work on; unload undoes the hooks. The displayed amounts live in the shared resourceFlyIn():
 * updateCounters lowers or snaps them and draws them, while landing tokens raise them through
 * arrive. update is the per-frame step for screen size and badges; it consumes the flags collected
 * in barRequests() and does not touch the counters. setMode slides the two bases and the side bar
 * in or out per tab.
 */
#include "screens/bars/ResourceBarMain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "battle/common/BattleStats.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "online/web/WebProfile.h"
#include "platform/analytics/Analytics.h"
#include "platform/device/DeviceProfile.h"
#include "platform/support/PlatformSupport.h"
#include "engine/ui/UIText.h"
#include "screens/ScreenServices.h"
#include "screens/ToolTip.h"
#include "screens/bars/BarNodes.h"
#include "screens/bars/ResourceFlyIn.h"
#include "screens/shop/ScreenShop.h"
#include "visual/world/Rewards.h"

namespace kv {

namespace {

using bars::setHidden;
using bars::setText;
using bars::pulse;

// Two bits of the web profile's flags. update clears whichever is set and recounts the achievement
// badge for it.
constexpr int32_t kAchievementsRebuild = 0x8000;
constexpr int32_t kAchievementsClaimable = 0x10000;
// State ids that onClick hands to pushState.
constexpr int32_t kOptionsId = 20;
constexpr int32_t kAchievementsId = 57;
constexpr int32_t kLeaderboardId = 51;
constexpr int32_t kNewsId = 50;
constexpr int32_t kStoryId = 3;
constexpr int32_t kInboxId = 27;
constexpr int32_t kPlayerInfoId = 13;
// The counters' explanations and their sound.
constexpr int32_t kGoldTip = 570;
constexpr int32_t kGemTip = 572;
constexpr int32_t kTrophyTip = 573;
constexpr int32_t kExperienceTip = 574;
constexpr int32_t kTrophyTipMore = 1853;
constexpr int32_t kTooltipSound = 73;
// The tutorial's next step must be past this value: at 29 the side buttons are still hidden, at 30
// they show.
constexpr int32_t kSideButtonsFromStep = 29;

// The flight callbacks are plain functions without an object, so they reach the bar through this
// pointer. The latest successful load owns it; a bar clears it only while it still points to
// itself.
ResourceBarMain* g_flightBar = nullptr;


// Called as reward tokens land. The amount is added to the shown value even when no bar is
// registered; the counts in flight are then checked for kinds 0 to 3. Kind 4 is not among them, so
// it does not hold the bar in flight mode.
void arrive(int32_t kind, int32_t amount)
{
    resourceFlyIn().addToShown(kind, amount);
    // The last gem, gold, experience or trophy token down: the bar leaves its
    // flight mode for the tab's own.
    if (g_flightBar != nullptr && countRewardsInFlight(0) == 0 && countRewardsInFlight(1) == 0 &&
        countRewardsInFlight(2) == 0 && countRewardsInFlight(3) == 0) {
        g_flightBar->setModeForCurrentTab();
    }
}
// Runs at a flight's start and brings the counters into view; arrive takes the bar back to the
// tab's own mode.
void flightStarted()
{
    if (g_flightBar != nullptr) {
        g_flightBar->showForFlight();
    }
}

}  // namespace

// One shared instance, created on the first call. Other code raises flags in it and update lowers
// them once handled.
BarRequests& barRequests()
{
    static BarRequests requests;
    return requests;
}

ResourceBarMain::ResourceBarMain() = default;

// Covers a bar destroyed without unload: the pointer and the start hook are dropped so that no
// callback reaches a dead object. arrive itself copes with a null bar.
ResourceBarMain::~ResourceBarMain()
{
    if (g_flightBar == this) {
        g_flightBar = nullptr;
        setFlightStartHook(nullptr);
    }
}

// Searches the bar first and then the side bar, so a name present in both gives the bar's node.
// Null when neither has it, or before load.
f::UINode* ResourceBarMain::node(const char* name) const
{
    f::UINode* found = m_root != nullptr ? m_root->findChild(name, false) : nullptr;
    if (found == nullptr && m_side != nullptr) {
        found = m_side->findChild(name, false);
    }
    return found;
}

// Needs m_side to be set, which load checks before its first call. A missing button simply gets no
// listener.
void ResourceBarMain::bindSide(SideButton& side, const char* button, const char* badge, const char* number)
{
    side.button = m_side->findChild(button, true);
    side.badge = m_side->findChild(badge, true);
    side.number = m_side->findChild(number, true);
    if (side.button != nullptr) {
        side.button->setListener(new f::UIFunctor<ResourceBarMain>(this, &ResourceBarMain::onClick));
    }
}

// Returns early when the bar or the side bar is missing, and then no flight hook is registered.
// The safe-area inset is applied to the nodes' current x, so loading twice on the same nodes would
// shift them twice.
void ResourceBarMain::load(f::UINode* barRoot, f::UINode* sideBar, f::UINode* mainPage, f::UINode* socialPage)
{
    m_root = barRoot;
    m_side = sideBar;
    m_mainPage = mainPage;
    m_socialPage = socialPage;
    if (m_root == nullptr || m_side == nullptr) {
        return;
    }
    m_base1 = m_root->findChild("BASE_1", true);
    m_base2 = m_root->findChild("BASE_2", true);
    // The larger of the two insets serves both sides, so the layout moves inwards evenly: with 40
    // left and 0 right, both sides move by 40.
    const float inset = std::max(f::DeviceProfile::safeAreaLeft, f::DeviceProfile::safeAreaRight);
    m_side->x -= inset;
    if (f::UINode* second = m_root->findChild("RESOURCEBAR_2", false)) {
        second->x -= inset;
    }
    // Finds a node and routes its taps to onClick, which tells the nodes apart by name. Some
    // callers keep the returned node, others need just the listener.
    const auto tappable = [this](const char* name) {
        f::UINode* found = m_root->findChild(name, true);
        if (found != nullptr) {
            found->setListener(new f::UIFunctor<ResourceBarMain>(this, &ResourceBarMain::onClick));
        }
        return found;
    };
    m_trophies = tappable("TROPHIES");
    m_coins = tappable("COINS");
    m_gems = tappable("GEMS");
    m_xp = tappable("XP");
    m_xpBar = tappable("XPBAR");
    m_level = tappable("LEVEL");
    // The order gold, gems, trophies, experience must match the now arrays in updateCounters and
    // raiseShownBest. It differs from the flight kinds, where 0 is gems and 1 is gold.
    m_pulse[0] = m_root->findChild("COINS_NODE", true);
    m_pulse[1] = m_root->findChild("GEMS_NODE", true);
    m_pulse[2] = m_root->findChild("TOTALTROPHYNODE", true);
    m_pulse[3] = m_root->findChild("XP_NODE", true);
    if (m_xpBar != nullptr) {
        // The full width and resting x have to be taken before updateCounters first resizes the
        // bar, because each later size is worked out from them.
        m_xpFullWidth = m_xpBar->w;
        m_xpX = m_xpBar->x;
    }
    bindSide(m_options, "OPTIONS_NODE", "OPT_NOTIFICATI", "OPT_NUMBER");
    setBadge(false);
    bindSide(m_achievements, "ACH_NODE", "ACH_NOTIFICATI", "ACH_NUMBER");
    if (f::UINode* leaderboard = m_side->findChild("LEADB_NODE", true)) {
        leaderboard->setListener(new f::UIFunctor<ResourceBarMain>(this, &ResourceBarMain::onClick));
    }
    bindSide(m_news, "NEWS_NODE", "NEWS_NOTIFICATI", "NEWS_NUMBER");
    bindSide(m_story, "STORY_NODE", "STORY_NOTIFICA", "STORY_NUMBER");
    bindSide(m_inbox, "INBOX_NODE", "INBOX_NOTIFICAT", "INBOX_NUMBER");
    refreshAchievementBadge();
    // These three start without a badge and wait for their refresh; the options and achievement
    // badges were already worked out above.
    setHidden(m_news.badge, true);
    setHidden(m_story.badge, true);
    setHidden(m_inbox.badge, true);
    tappable("BUT_SHOP_GOLD");
    tappable("BUT_SHOP_GEMS");
    f::UINode* levelNode = tappable("LEVEL_NODE");
    // These move right by the same inset that moved the side bar left.
    for (f::UINode* moved : {levelNode, m_pulse[3], m_root->findChild("TROPHYNODE", false)}) {
        if (moved != nullptr) {
            moved->x += inset;
        }
    }
    ResourceFlyIn& fly = resourceFlyIn();
    fly.bind(m_root, mainPage, socialPage);
    // The avatar listener's level-up corrections read the same table.
    fly.neededExperience.assign(static_cast<size_t>(MaxLevel), 0);
    // Levels count from 1 and the table from 0, so entry 0 holds what level 1 needs.
    for (int32_t index = 0; index < MaxLevel; ++index) {
        fly.neededExperience[static_cast<size_t>(index)] = LogicStaticData::getExpLevelNeededExp(index + 1);
    }
    particleRewardFlight().setArrival(&arrive);
    g_flightBar = this;
    setFlightStartHook(&flightStarted);
    // A negative size can't equal a real one, so fitScreen does its full work here and treats it
    // as the first pass.
    m_screenW = m_screenH = -1.0f;
    fitScreen();
}

// Cheap to call each frame: it returns at once unless the screen size differs from the last one
// handled.
void ResourceBarMain::fitScreen()
{
    const float w = f::g_screenMetrics.uiWidth;
    const float h = f::g_screenMetrics.uiHeight;
    if (m_root == nullptr || (w == m_screenW && h == m_screenH)) {
        return;
    }
    // Has to be read before m_screenW is overwritten below.
    const bool first = m_screenW < 0.0f;
    m_screenW = w;
    m_screenH = h;
    // The bar spans the screen whatever the layout says.
    for (f::UINode* wide : {m_root, m_base1, m_base2}) {
        if (wide != nullptr && (wide->flags & f::UINode::RelativeWidth) == 0) {
            wide->w = w;
        }
    }
    // The slides' hidden places follow the screen (it may get its size after
    // the hub loaded); each part keeps its side.
    if (f::UIAnimList* list = screenServices().animList()) {
        const std::pair<f::UINode*, int32_t> parts[] = {{m_base1, f::UIAnimList::SlideTop},
                                                        {m_base2, f::UIAnimList::SlideTop},
                                                        {m_side, f::UIAnimList::SlideRight}};
        for (const auto& part : parts) {
            if (part.first == nullptr) {
                continue;
            }
            // The state is read before the part is removed, since adding it again needs to know
            // it. On the first pass the parts start hidden until setMode plays them in; on a later
            // resize a visible part stays visible.
            const bool hidden = first || list->getDirection(part.first) == 1;
            list->remove(part.first, true);
            list->add(part.first, part.second, hidden, 0.0f);
        }
    }
    resourceFlyIn().bind(m_root, m_mainPage, m_socialPage);
}

void ResourceBarMain::unload()
{
    // The animation list refers to these nodes, so they are taken out of it before the pointers
    // are cleared below.
    if (f::UIAnimList* list = screenServices().animList()) {
        for (f::UINode* part : {m_base1, m_base2, m_side}) {
            if (part != nullptr) {
                list->remove(part, false);
            }
        }
    }
    resourceFlyIn().unbind();
    // Another bar may have loaded since and taken over the hooks; in that case they are left
    // alone.
    if (g_flightBar == this) {
        g_flightBar = nullptr;
        setFlightStartHook(nullptr);
        particleRewardFlight().setArrival(nullptr);
    }
    m_root = m_base1 = m_base2 = m_side = m_xpBar = nullptr;
    m_trophies = m_coins = m_gems = m_xp = m_level = nullptr;
    std::fill(std::begin(m_pulse), std::end(m_pulse), nullptr);
    m_options = m_story = m_achievements = m_news = m_inbox = SideButton{};
    // Makes the next updateCounters record its values without pulsing against those of the
    // previous load.
    m_lastSet = false;
    m_mainPage = m_socialPage = nullptr;
}


// Eases downwards only, as after spending. When the target is higher, shown stays put and the
// result is false, because gains are added by the tokens as they land.
bool ResourceBarMain::approach(float& shown, float target)
{
    if (!(shown > target)) {
        return false;
    }
    return approachEitherWay(shown, target);
}

// Covers 3% of the remaining gap per call, so the speed follows the call rate: from 200 to 100 the
// first step gives 197. Once a step would be under 0.01, a gap below about a third, the value
// snaps to the target and the result is false.
bool ResourceBarMain::approachEitherWay(float& shown, float target)
{
    const float step = (target - shown) * 0.03f;
    if (std::fabs(step) < 0.01f) {
        shown = target;
        return false;
    }
    shown += step;
    return true;
}

// Does nothing for null or for a node that is not a text item.
void ResourceBarMain::setTextInt(f::UINode* textNode, int32_t value)
{
    auto* text = dynamic_cast<f::UINodeItemText*>(textNode);
    if (text == nullptr) {
        return;
    }
    // The longest value, -2147483648, takes 11 characters and the terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    text->setText(digits);
    text->invalidateCache();
}

// 99 gives "99" and 100 gives "99+".
std::string ResourceBarMain::badgeText(int32_t count) { return count >= 100 ? "99+" : std::to_string(count); }

// The filled share of the experience bar, kept within 0 to 1: 150 points of 200 give 0.75. Levels
// outside 1 to MaxLevel - 1 give a full bar, which includes the top level.
float ResourceBarMain::experienceFraction(float points, int32_t level, int32_t needed)
{
    // A table entry of 0 would divide by zero: nothing is left to gain.
    if (level < 1 || level >= MaxLevel || needed <= 0) {
        return 1.0f;
    }
    return std::clamp(points / static_cast<float>(needed), 0.0f, 1.0f);
}

// Returns how many of gold, gems and trophies are still easing down, and 0 without player values.
// With animate false it snaps everything. The animated path leaves the shown experience and level
// as they are and just redraws them.
int32_t ResourceBarMain::updateCounters(bool animate)
{
    const BarValues values = screenServices().barValues();
    if (!values.present) {
        return 0;
    }
    ResourceFlyIn& fly = resourceFlyIn();
    int32_t moving = 0;
    if (animate) {
        // The first number is the fly-in's kind: 1 gold, 0 gems, 3 trophies.
        const struct {
            int32_t kind;
            int32_t target;
        } counters[] = {{1, values.gold}, {0, values.gems}, {3, values.trophies}};
        for (const auto& c : counters) {
            float shown = fly.shown(c.kind);
            if (approach(shown, static_cast<float>(c.target))) {
                ++moving;
            }
            // Stored even when approach returned false, since its final snap changes the value and
            // reports no movement.
            fly.setShown(c.kind, shown);
        }
    } else {
        // A gain still waiting for its flight stays out of the snapped value,
        // as the crowns' does: it shows when it lands.
        const auto snapped = [&fly](int32_t value, int32_t kind) {
            // A value of 500 with 120 pending shows 380. If more is pending than owned, the result
            // stops at 0.
            const int32_t pending = fly.pendingTotal(kind);
            return static_cast<float>(pending > 0 ? std::max(addCounts(value, -pending), 0) : value);
        };
        fly.setShown(1, snapped(values.gold, 1));
        fly.setShown(0, snapped(values.gems, 0));
        fly.setShown(3, snapped(values.trophies, 3));
        fly.shownExperience = values.expPoints;
        // Kept from 0 here; the drawing below adds the 1 back.
        fly.shownLevelIndex = values.expLevel - 1;
        // Both crownsResource and the pending crowns come off: 10 crowns with 3 and 2 give 5.
        const int32_t crowns = values.crowns - addCounts(values.crownsResource, fly.pendingTotal(4));
        fly.shownHomeCounter = std::max(crowns, 0);
    }
    const int32_t level = addCounts(fly.shownLevelIndex, 1);
    setText(m_trophies, formatGroupedNumber(saturateCount(fly.shown(3))));
    setText(m_coins, formatGroupedNumber(saturateCount(fly.shown(1))));
    setText(m_gems, formatGroupedNumber(saturateCount(fly.shown(0))));
    std::string xp = formatGroupedNumber(std::max(fly.shownExperience, 0));
    // Below the top level this reads as points over points needed; at MaxLevel the points stand
    // alone.
    if (level >= 1 && level < MaxLevel) {
        xp += "/";
        xp += formatGroupedNumber(LogicStaticData::getExpLevelNeededExp(level));
    }
    setText(m_xp, xp);
    setText(m_level, std::to_string(level));
    if (m_xpBar != nullptr) {
        const float f = experienceFraction(static_cast<float>(fly.shownExperience), level,
                                           LogicStaticData::getExpLevelNeededExp(level));
        m_xpBar->w = m_xpFullWidth * f;
        // Shifts the centre so that the left edge stays fixed while the bar shrinks. With full
        // width 200, x 100 and f 0.5, the width is 100 and x is 50, so the left edge remains at 0.
        m_xpBar->x = (f * 0.5f - 0.5f) * m_xpFullWidth + m_xpX;
    }
    const float now[4] = {fly.shown(1), fly.shown(0), fly.shown(3), static_cast<float>(fly.shownExperience)};
    for (int32_t i = 0; i < 4; ++i) {
        // Pulses when the whole number has grown: 10.2 to 10.9 does nothing, 10.9 to 11.0 pulses.
        // Falling values, snapped updates and the first reading do not.
        if (animate && m_lastSet && std::floor(now[i]) > std::floor(m_lastShown[i])) {
            pulse(m_pulse[i]);
        }
        m_lastShown[i] = now[i];
    }
    m_lastSet = true;
    return moving;
}

// Lifts the remembered values to those now shown without drawing, so the next updateCounters does
// not pulse for that rise. A higher remembered value is kept: with 50 remembered and 40 shown, it
// stays 50.
void ResourceBarMain::raiseShownBest()
{
    const ResourceFlyIn& fly = resourceFlyIn();
    const float now[4] = {fly.shown(1), fly.shown(0), fly.shown(3), static_cast<float>(fly.shownExperience)};
    for (int32_t i = 0; i < 4; ++i) {
        m_lastShown[i] = m_lastSet ? std::max(m_lastShown[i], now[i]) : now[i];
    }
    m_lastSet = true;
}

// Direction 0 means shown or sliding in. Just a repeated show is dropped; a hide is passed on each
// time.
void ResourceBarMain::playPart(f::UINode* part, bool show, float delay)
{
    f::UIAnimList* list = screenServices().animList();
    // A part already showing keeps going (every flight start asks again;
    // a restart would wait its delay anew).
    if (list != nullptr && part != nullptr && !(show && list->getDirection(part) == 0)) {
        list->play(part, show, delay);
    }
}

// The mode is a tab index in the navigation bar's order. Mode 2, the main tab, shows all three
// parts and mode 5 none; a value outside 0 to 5 leaves the parts as they are.
void ResourceBarMain::setMode(int32_t mode)
{
    // Per tab: first base, second base, side bar shown.
    static const bool kShown[6][3] = {{false, true, false}, {true, true, false}, {true, true, true},
                                      {true, false, false}, {false, true, false}, {false, false, false}};
    if (mode < 0 || mode > 5) {
        return;
    }
    f::UINode* parts[3] = {m_base1, m_base2, m_side};
    for (int32_t i = 0; i < 3; ++i) {
        const bool show = kShown[mode][i];
        // Shown parts wait a beat; the challenges tab slides its base in at once.
        playPart(parts[i], show, show ? (mode == 4 ? 0.0f : -1.0f) : 0.0f);
    }
}

void ResourceBarMain::setModeForCurrentTab() { setMode(screenServices().currentTab()); }
// Both bases are shown whichever tab is open, so the counters are there for the tokens to land on.
// The side bar joins them on the main tab alone.
void ResourceBarMain::showForFlight() { setMode(screenServices().currentTab() == 2 ? 2 : 1); }

// The text is set before the badge is revealed. The pulse goes to the whole button, not to the
// badge.
void ResourceBarMain::showBadge(SideButton& side, const std::string& text, bool withPulse)
{
    setText(side.number, text);
    setHidden(side.badge, false);
    if (withPulse) {
        pulse(side.button);
    }
}

// Shows the unread support count on the options button; hide wins over any count.
void ResourceBarMain::setBadge(bool hide)
{
    if (m_options.button != nullptr) {
        m_options.button->flags &= ~static_cast<uint32_t>(f::UINode::AnimatedScale);
    }
    const int32_t count = f::PlatformSupport::supportUnreadCount;
    if (count > 0 && !hide) {
        showBadge(m_options, badgeText(count), true);
    } else {
        setHidden(m_options.badge, true);
    }
}

// The local count is capped at 100 before the server's is added, which is enough for badgeText:
// 250 local and 3 from the server make 103, shown as "99+", while 4 and 3 show "7".
void ResourceBarMain::refreshInboxBadge(bool hide)
{
    if (m_inbox.button != nullptr) {
        m_inbox.button->flags &= ~static_cast<uint32_t>(f::UINode::AnimatedScale);
    }
    const BarRequests& requests = barRequests();
    const int32_t count = addCounts(std::min(requests.inboxLocal, 100), requests.inboxServer);
    if (count > 0 && !hide) {
        showBadge(m_inbox, badgeText(count), true);
    } else {
        setHidden(m_inbox.badge, true);
    }
}

// Without entries the whole button goes, not just its badge. With entries but nothing unread, the
// button stays and the badge remains hidden.
void ResourceBarMain::refreshStoryBadge()
{
    if (m_story.button == nullptr) {
        return;
    }
    m_story.button->flags &= ~static_cast<uint32_t>(f::UINode::AnimatedScale);
    setHidden(m_story.badge, true);
    const BarValues values = screenServices().barValues();
    if (values.storyEntries <= 0) {
        setHidden(m_story.button, true);
        return;
    }
    setHidden(m_story.button, false);
    if (values.storyUnread >= 1) {
        showBadge(m_story, std::to_string(values.storyUnread), true);
    }
}

// With opening true the badge is hidden whatever the counts say. Otherwise an unknown count (-1)
// on either side shows the "!" text without a pulse, and a known difference shows its number:
// latest 7 and seen 5 give "2".
void ResourceBarMain::refreshNewsBadge(bool opening)
{
    if (m_news.button != nullptr) {
        m_news.button->flags &= ~static_cast<uint32_t>(f::UINode::AnimatedScale);
    }
    if (opening) {
        setHidden(m_news.badge, true);
        return;
    }
    ScreenServices& services = screenServices();
    // A latest count of -2 resets the seen count to -1 and saves it, so the code below takes the
    // unknown branch.
    if (services.newsCountLatest() == -2) {
        services.setNewsCountSeen(-1);
        services.saveLocalData();
    }
    const int32_t latest = services.newsCountLatest();
    const int32_t seen = services.newsCountSeen();
    const std::string unknown = Localization::getText("!");
    if (latest == -1 || seen == -1) {
        barRequests().newsReloadPending = true;
        showBadge(m_news, unknown, false);
    } else if (seen < latest) {
        barRequests().newsReloadPending = true;
        // Subtracted in 64 bits, so a very low seen count cannot overflow the difference.
        showBadge(m_news, std::to_string(static_cast<int64_t>(latest) - seen), true);
    } else {
        setHidden(m_news.badge, true);
        setText(m_news.number, unknown);
    }
}

// The count is shown in full, without the "99+" limit of the inbox and options badges.
void ResourceBarMain::refreshAchievementBadge()
{
    if (m_achievements.button != nullptr) {
        m_achievements.button->flags &= ~static_cast<uint32_t>(f::UINode::AnimatedScale);
    }
    const int32_t count = screenServices().barValues().achievementsClaimable;
    if (count > 0) {
        showBadge(m_achievements, std::to_string(count), true);
    } else {
        setHidden(m_achievements.badge, true);
    }
}

// Each request flag is lowered after its refresh, so several requests made between two frames cost
// one refresh.
void ResourceBarMain::update(float)
{
    fitScreen();
    // Both tests use this copy, while the bits are cleared in the profile itself.
    const int32_t flags = webProfile().flags;
    if ((flags & kAchievementsRebuild) != 0) {
        webProfile().flags &= ~kAchievementsRebuild;
        refreshAchievementBadge();
    }
    if ((flags & kAchievementsClaimable) != 0) {
        webProfile().flags &= ~kAchievementsClaimable;
        refreshAchievementBadge();
    }
    BarRequests& requests = barRequests();
    if (requests.news) {
        refreshNewsBadge(false);
        requests.news = false;
    }
    if (requests.story) {
        refreshStoryBadge();
        requests.story = false;
    }
    if (f::PlatformSupport::supportUnreadChanged) {
        setBadge(false);
        // The save file keeps the count for the next start.
        screenServices().setSupportUnread(f::PlatformSupport::supportUnreadCount);
        f::PlatformSupport::supportUnreadChanged = false;
    }
    // A new count from the server replaces the shown one (the inbox's close
    // clears the shown one until the server sends another).
    if (const int32_t serverUnread = screenServices().inboxServerUnread(); serverUnread != m_serverUnreadSeen) {
        m_serverUnreadSeen = serverUnread;
        requests.inboxServer = serverUnread;
        requests.inbox = true;
    }
    if (requests.inbox) {
        refreshInboxBadge(false);
        requests.inbox = false;
    }
    const BarValues values = screenServices().barValues();
    // Without player values the buttons are shown.
    const bool sideShown = !values.present || values.tutorialNextStep > kSideButtonsFromStep;
    if (m_side != nullptr) {
        // Set again each frame, so a step gained in the tutorial takes effect without a request.
        // The options button is not in the list and stays untouched.
        for (const char* name : {"ACH_NODE", "LEADB_NODE", "NEWS_NODE", "INBOX_NODE"}) {
            setHidden(m_side->findChild(name, false), !sideShown);
        }
    }
    // The story button also needs a story to open (its refresh hides it
    // without one; showing it every frame would undo that).
    setHidden(m_story.button, !sideShown || values.storyEntries <= 0);
}

// A counter's explanation below it: trophies, gold, gems or experience.
void ResourceBarMain::showCounterTooltip(f::UINode* sender)
{
    ToolTipParams params;
    params.side = 4;
    params.offset[0] = 0.0f;
    params.offset[1] = 30.0f;
    if (sender == m_trophies) {
        // This tip joins two texts with a blank line, so it is passed as parsed text and not by a
        // single id as the others are.
        const std::string text = std::string(Localization::getTextByIndex(kTrophyTip).c_str()) + "\n\n" +
                                 Localization::getTextByIndex(kTrophyTipMore).c_str();
        ToolTipManager::show(m_trophies, f::Ui::parseRichText(text), params);
    } else if (sender == m_coins) {
        ToolTipManager::showTextId(m_coins, kGoldTip, params);
    } else if (sender == m_gems) {
        params.offset[0] = -20.0f;
        params.boxShift[0] = -100.0f;
        ToolTipManager::showTextId(m_gems, kGemTip, params);
    } else {
        // Taps on the experience text, its bar and the level all end here, and the tip is anchored
        // to the experience text for each.
        params.boxShift[0] = 100.0f;
        ToolTipManager::showTextId(m_xp, kExperienceTip, params);
    }
    screenServices().playSound(kTooltipSound, 1.0f);
}

// The shared listener for all nodes wired in load; it reacts to the release of a tap. Names are
// compared exactly, so renaming a node means changing both load and this chain.
void ResourceBarMain::onClick(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || sender == nullptr) {
        return;
    }
    ScreenServices& services = screenServices();
    const char* name = sender->getName();
    const auto is = [name](const char* other) { return std::strcmp(name, other) == 0; };
    if (is("OPTIONS_NODE")) {
        services.pushState(kOptionsId, 1);
    } else if (is("ACH_NODE")) {
        services.playSound(bars::ClickSound, 1.0f);
        services.pushState(kAchievementsId, 1);
    } else if (is("LEADB_NODE")) {
        services.playSound(bars::ClickSound, 1.0f);
        services.pushState(kLeaderboardId, 1);
    } else if (is("NEWS_NODE")) {
        services.playSound(bars::ClickSound, 1.0f);
        // The local data is saved only when the seen count really changes.
        if (services.newsCountSeen() != services.newsCountLatest()) {
            services.setNewsCountSeen(services.newsCountLatest());
            services.saveLocalData();
        }
        refreshNewsBadge(true);
        barRequests().newsOpenedAutomatically = false;
        services.pushState(kNewsId, 1);
    } else if (is("STORY_NODE")) {
        // A tap does nothing when there is no story to open.
        if (services.barValues().storyEntries >= 1) {
            services.playSound(bars::ClickSound, 1.0f);
            services.pushState(kStoryId, 0);
        }
    } else if (is("INBOX_NODE")) {
        services.playSound(bars::ClickSound, 1.0f);
        // The server is told only if its part of the shown count is not zero; local entries alone
        // send nothing.
        if (barRequests().inboxServer != 0) {
            services.sendInboxOpened();
        }
        services.pushState(kInboxId, 1);
    } else if (is("LEVEL_NODE")) {
        services.pushState(kPlayerInfoId, 1);
    } else if (is("TROPHIES") || is("COINS") || is("GEMS") || is("XP") || is("XPBAR") || is("LEVEL")) {
        showCounterTooltip(sender);
    } else if (is("BUT_SHOP_GOLD") || is("BUT_SHOP_GEMS")) {
        // The shop tab is selected first, then the shop is asked to scroll. If there is no shop
        // instance, the tab still changes and just the scroll is skipped.
        services.selectTab(0);
        if (ScreenShop* shop = ScreenShop::instance()) {
            if (is("BUT_SHOP_GEMS")) {
                shop->scrollToGems();
            } else {
                shop->scrollToGold();
            }
        }
        if (is("BUT_SHOP_GEMS")) {
            // Also kept as the reason of the next purchase report.
            Analytics::logAddToCart("Gems planned to buy (Resource Bar)");
        }
    }
}

}  // namespace kv
