/*
 * Queues the gains of six reward kinds, launches them as flights toward the resource bar and keeps
 * the values the bar shows. add puts a gain in its kind's queue, update launches one queue a frame
 * through the free spawnResourceFlight, and a launch that fails goes straight to addToShown.
 * Losses skip the queue. Experience that comes with level-ups is parked apart and applied by
 * update once the queues are empty, nothing flies and the counters' request bit is clear. bind has
 * to run before the first flight, or the targets are still zero.
 */
#include "screens/bars/ResourceFlyIn.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UINode.h"
#include "online/web/WebProfile.h"
#include "screens/bars/HubFlights.h"
#include "screens/shop/ScreenShop.h"
#include "screens/social/ScreenSocial.h"
#include "visual/world/Rewards.h"

namespace kv {

namespace {

// Bits in the web profile's flags. addToShown raises this one after a change, and update holds a
// level-up back while it is still set.
constexpr int32_t kCountersChanged = 0x8;
constexpr int32_t kLevelUp = 0x10;
// Trophies, crowns and clan crowns wait before they fly.
constexpr float kKindDelay[ResourceFlyIn::KindCount] = {0.0f, 0.0f, 0.0f, 0.1f, 0.8f, 0.8f};

ResourceFlyIn g_builtIn;
ResourceFlyIn* g_flyIn = &g_builtIn;
FlightStartHook g_flightStart = nullptr;

void raiseHub(int32_t bits) { webProfile().flags |= bits; }

// A null node leaves out untouched, so a target whose icon is not found keeps its previous
// position.
void copyPosition(const f::UINode* node, float out[3])
{
    if (node == nullptr) {
        return;
    }
    const f::Vector3 p = node->getWorldPosition();
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

}  // namespace

int32_t saturateCount(double value)
{
    // The negated test also catches NaN, which fails every comparison; the self-comparison then
    // turns it into 0. Both limits are tested before the cast because casting an out-of-range
    // double is undefined. 3e9 gives 2147483647, and 2.9 is cut to 2.
    if (!(value > std::numeric_limits<int32_t>::min())) {
        return value != value ? 0 : std::numeric_limits<int32_t>::min();
    }
    return value >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                          : static_cast<int32_t>(value);
}

// A double holds the sum of two 32-bit counts exactly, so nothing overflows before the clamp:
// 2147483647 + 1 stays 2147483647.
int32_t addCounts(int32_t a, int32_t b) { return saturateCount(static_cast<double>(a) + static_cast<double>(b)); }

ResourceFlyIn& resourceFlyIn() { return *g_flyIn; }
// Only the pointer is kept: the installed object must outlive its use here, or be replaced with
// null first.
void setResourceFlyIn(ResourceFlyIn* flyIn) { g_flyIn = flyIn != nullptr ? flyIn : &g_builtIn; }
void setFlightStartHook(FlightStartHook hook) { g_flightStart = hook; }

void ResourceFlyIn::refreshShop() { ScreenShop::onShopChanged(); }

void ResourceFlyIn::refreshClanChest()
{
    if (ScreenSocial* social = ScreenSocial::instance())
        social->flagClanChestRefresh();
}

float ResourceFlyIn::shown(int32_t kind) const
{
    switch (kind) {
        case 0: return shownDiamonds;
        case 1: return shownGold;
        case 2: return static_cast<float>(shownExperience);
        case 3: return m_trophies;
        case 4: return static_cast<float>(shownHomeCounter);
        case 5: return m_clanCrowns;
        default: return 0.0f;
    }
}

// Writes the value without raising kCountersChanged; addToShown is the way in that also asks the
// bar to move. Kinds 2 and 4 are stored as whole counts, so a fraction is cut off.
void ResourceFlyIn::setShown(int32_t kind, float value)
{
    switch (kind) {
        case 0: shownDiamonds = value; break;
        case 1: shownGold = value; break;
        case 2: shownExperience = saturateCount(value); break;
        case 3: m_trophies = value; break;
        case 4: shownHomeCounter = saturateCount(value); break;
        case 5: m_clanCrowns = value; break;
        default: break;
    }
}

void ResourceFlyIn::addToShown(int32_t kind, int32_t amount)
{
    if (!validKind(kind)) {
        return;
    }
    if (kind == 2 || kind == 4) {
        setShown(kind, static_cast<float>(addCounts(saturateCount(shown(kind)), amount)));
    } else {
        setShown(kind, shown(kind) + static_cast<float>(amount));
    }
    raiseHub(kCountersChanged);
}

void ResourceFlyIn::bind(f::UINode* barRoot, f::UINode* mainPage, f::UINode* socialPage)
{
    m_mainPage = mainPage;
    if (barRoot != nullptr) {
        // The order must match the reward kinds 0 to 3, since the index is used as the kind.
        static const char* const kIcons[4] = {"ICON_GEM", "ICON_COIN", "ICON_XP", "ICON_TROPHY"};
        for (int32_t kind = 0; kind < 4; ++kind) {
            copyPosition(barRoot->findChild(kIcons[kind], false), m_targets[kind]);
        }
    }
    if (mainPage != nullptr && mainPage->getParent() != nullptr) {
        copyPosition(mainPage->getParent()->findChild("ICON_GEARS", true), m_targets[4]);
    }
    if (socialPage != nullptr) {
        // Where the gears are while the clan tab shows.
        if (const f::UINode* gears = socialPage->findChild("CLAN_GEARS", false)) {
            copyPosition(gears, m_targets[5]);
            m_targets[5][0] = xWhilePageShows(*gears, *socialPage);
        }
    }
}

void ResourceFlyIn::unbind() { m_mainPage = nullptr; }

float xWhilePageShows(const f::UINode& node, const f::UINode& page)
{
    // Takes the node's offset from its page and adds half the screen. With a 1024 wide screen, a
    // page at 1536 and a node at 1600, the result is 64 + 512 = 576, however far the strip has
    // scrolled.
    return node.getWorldPosition().x - page.getWorldPosition().x + 0.5f * f::g_screenMetrics.uiWidth;
}

void ResourceFlyIn::targetOf(int32_t kind, float out[3])
{
    if (!validKind(kind)) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    // The crowns' icon moves with the main page, so its position is read again on each call; after
    // unbind the last one read is used.
    if (kind == 4 && m_mainPage != nullptr && m_mainPage->getParent() != nullptr) {
        copyPosition(m_mainPage->getParent()->findChild("ICON_GEARS", true), m_targets[4]);
    }
    std::copy(m_targets[kind], m_targets[kind] + 3, out);
}

void ResourceFlyIn::add(int32_t kind, int32_t amount, const float source[3])
{
    if (!validKind(kind)) {
        return;
    }
    if (amount < 0) {
        addToShown(kind, amount);
        return;
    }
    m_pending[kind] = addCounts(m_pending[kind], amount);
    // A new gain restarts its kind's wait, so crowns arriving in quick succession gather into one
    // launch 0.8 after the last of them.
    if (kKindDelay[kind] > 0.0f) {
        m_delay[kind] = kKindDelay[kind];
    }
    // One start point serves all kinds: a new source also moves the start of gains still queued,
    // and null keeps the last one.
    if (source != nullptr) {
        std::copy(source, source + 3, m_source);
    }
}

void ResourceFlyIn::addTrophies(int32_t amount, bool animate)
{
    if (amount == 0) {
        return;
    }
    // A gain on a shown value of 0 without animate is taken as the starting value: 1200 appears at
    // once. With 1200 shown, a further 30 is queued and flies from the screen's centre. Losses
    // apply at once in either case.
    if ((m_trophies != 0.0f || animate) && amount >= 0) {
        setSourceToCentre();
        m_pending[3] = addCounts(m_pending[3], amount);
        m_delay[3] = kKindDelay[3];
        return;
    }
    m_trophies += static_cast<float>(amount);
    raiseHub(kCountersChanged);
}

void ResourceFlyIn::addLevels(int32_t points, int32_t levels)
{
    pendingExperience = addCounts(pendingExperience, points);
    pendingLevels = addCounts(pendingLevels, levels);
}

void ResourceFlyIn::setSourceToCentre()
{
    m_source[0] = f::g_screenMetrics.uiWidth * 0.5f;
    m_source[1] = f::g_screenMetrics.uiHeight * 0.5f;
    m_source[2] = 0.0f;
}

void ResourceFlyIn::update(float dt)
{
    for (int32_t kind = 0; kind < KindCount; ++kind) {
        if (m_pending[kind] <= 0) {
            continue;
        }
        // A waiting kind ends the frame's work, so higher kinds neither launch nor count down
        // meanwhile: crowns start their 0.8 only after waiting trophies have gone.
        if (m_delay[kind] > 0.0f) {
            m_delay[kind] -= dt;
            return;
        }
        const int32_t amount = m_pending[kind];
        // Emptied before the launch, so the amount is counted either as waiting or as flying and
        // cannot launch twice.
        m_pending[kind] = 0;
        if (!kv::spawnResourceFlight(kind, amount, m_source, FlightSpread)) {
            addToShown(kind, amount);
        }
        return;
    }
    // Reached only when no kind has a gain queued. Experience and level change in the same step,
    // so the bar does not see one without the other.
    if (pendingLevels != 0 && !hasFlyingRewards() && (webProfile().flags & kCountersChanged) == 0) {
        shownExperience = addCounts(shownExperience, pendingExperience);
        shownLevelIndex = addCounts(shownLevelIndex, pendingLevels);
        raiseHub(kLevelUp);
        pendingExperience = 0;
        pendingLevels = 0;
    }
}

int32_t ResourceFlyIn::pendingTotal(int32_t kind) const
{
    return validKind(kind) ? addCounts(addCounts(m_pending[kind], m_held[kind]), countRewardsInFlight(kind)) : 0;
}

void ResourceFlyIn::reset()
{
    // Assigns only the base part, the shown values shared with the avatar listener. The flight
    // targets are left as they are, until the next bind.
    static_cast<th::AvatarEffects&>(*this) = th::AvatarEffects();
    m_trophies = m_clanCrowns = 0.0f;
    std::fill(std::begin(m_pending), std::end(m_pending), 0);
    std::fill(std::begin(m_held), std::end(m_held), 0);
    std::fill(std::begin(m_delay), std::end(m_delay), 0.0f);
    std::fill(std::begin(m_source), std::end(m_source), 0.0f);
    m_mainPage = nullptr;
}

void ResourceFlyIn::flyIn(int32_t kind, int32_t amount) { add(kind, amount, nullptr); }
void ResourceFlyIn::centreFlyInOrigin() { setSourceToCentre(); }
bool ResourceFlyIn::spawnResourceFlight(int32_t kind, int32_t amount, float spread)
{
    return kv::spawnResourceFlight(kind, amount, m_source, spread);
}

void ResourceFlyIn::holdPopupQueue(bool hold) { screenServices().holdGemPopupQueue(hold); }
void ResourceFlyIn::enqueuePopup(int32_t kind, int32_t amount)
{
    // Held before it is queued, so pendingTotal already includes the amount when the popup service
    // receives it.
    holdForPopup(kind, amount);
    screenServices().enqueueGemPopup(kind, amount);
}

void ResourceFlyIn::holdForPopup(int32_t kind, int32_t amount)
{
    if (validKind(kind) && amount > 0) {
        m_held[kind] = addCounts(m_held[kind], amount);
    }
}

void ResourceFlyIn::releaseFromPopup(int32_t kind, int32_t amount)
{
    if (validKind(kind) && amount > 0) {
        // Releasing more than is held stops at 0: 50 out of 30 leaves 0. The test for a positive
        // amount also keeps the negation in range.
        m_held[kind] = std::max(0, addCounts(m_held[kind], -amount));
    }
}

bool spawnResourceFlight(int32_t kind, int32_t amount, const float source[3], float spread)
{
    // Without the particle side nothing would count the tokens on arrival.
    if (kind < 0 || kind >= ResourceFlyIn::KindCount || amount <= 0 ||
        &rewardFlightSink() != &particleRewardFlight()) {
        return false;
    }
    float target[3];
    resourceFlyIn().targetOf(kind, target);
    // Runs before the spawn, so the bar is asked into view even if the spawn then reports failure.
    if (g_flightStart != nullptr) {
        g_flightStart();
    }
    // While hub flights are active, both ends go through the same conversion; converting one alone
    // would mix two coordinate spaces.
    if (activeHubFlights() != nullptr && activeHubFlights()->active()) {
        float from[3];
        float to[3];
        HubFlights::toFlightSpace(source, from);
        HubFlights::toFlightSpace(target, to);
        return spawnFlyingReward(from, to, kind, amount, spread) == 1;
    }
    return spawnFlyingReward(source, target, kind, amount, spread) == 1;
}

}  // namespace kv
