/*
 * Connects the client logic's platform, battle-view and hub interfaces to the running application,
 * through one shared instance of each class. Toasts, notifications, analytics reports and menu
 * calls go out at once, while hub refreshes gather as bits and flags until a reader takes and
 * clears them. The platform object relies on sampleClock running once per frame, since both the
 * elapsed time and the life of the lag icon are measured from it.
 */
#include "app/platform/AppClientSeams.h"

#include "menus/chest/StateMenuChestReward.h"
#include "menus/hub/StateMain.h"
#include "online/social/ClanStream.h"
#include "online/web/WebProfile.h"
#include "screens/progress/UINodeItemProgress.h"

#include "app/core/AppServices.h"
#include "foundation/system/Time.h"
#include "foundation/text/String.h"
#include "platform/analytics/Analytics.h"
#include "visual/world/VisualListener.h"
#include "platform/notifications/LocalNotification.h"
#include "foundation/localisation/Localization.h"
#include "screens/ToastQueue.h"
#include "screens/shop/ScreenShop.h"

namespace kv {

void AppClientPlatform::cancelAllNotifications() { f::LocalNotification::cancelAll(); }

void AppClientPlatform::scheduleNotification(const String& text, int32_t delaySeconds)
{
    f::LocalNotification::schedule(text.c_str(), delaySeconds);
}

void AppClientPlatform::scheduleNotification(const String& title, const String& text, int32_t delaySeconds)
{
    f::LocalNotification::scheduleWithTitle(title.c_str(), text.c_str(), delaySeconds);
}

int64_t AppClientPlatform::getUnixSeconds() const { return appServices().wallSeconds(); }

// Gives 0 until the first sampleClock, as there is no start reading yet. Across the wrap, a sample
// at 0xFFFFFFF0 and a reading of 0x10 differ by 0x20, so 0.032 seconds.
float AppClientPlatform::getSecondsSinceClockSample() const
{
    if (!m_sampled) {
        return 0.0f;
    }
    // Differences of the 32-bit reading stay right across its wrap.
    return static_cast<float>(f::Time::getMilliseconds() - m_sampleMilliseconds) / 1000.0f;
}

void AppClientPlatform::reportConnectionLost(bool atLogin) { Analytics::logLostConnection(atLogin ? 1 : 0); }

namespace {

// Tooltips share the toast limit of 16, so a seventeenth entry pushes out the first. Testing for
// equality is enough because the deques grow only here, one entry at a time.
template <class T>
void keepLast(std::deque<T>& kept, T value)
{
    if (kept.size() == AppClientPlatform::KeptToasts) {
        kept.pop_front();
    }
    kept.push_back(std::move(value));
}

// Red sits in the top byte and alpha in the lowest: 0xFF800040 gives red 1, green about 0.5, blue
// 0 and alpha about 0.25.
f::Color unpackColour(uint32_t rgba)
{
    return {float((rgba >> 24) & 0xFF) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
            float((rgba >> 8) & 0xFF) / 255.0f, float(rgba & 0xFF) / 255.0f};
}

}  // namespace

// No schedule gives 0, the same as an offer due today; getSpecialOffer tells the two apart with
// its -1.
int32_t AppClientPlatform::getSpecialOfferDays() const
{
    ScreenShop::Schedule schedule;
    return ScreenShop::getSpecialOfferSchedule(schedule) ? schedule.any : 0;
}

// Finds the kind by comparing each day with the nearest one, the starter pack winning a tie. With
// any 2, starter 5 and chest 2 the result is 2; with all three at 2 it is 3.
int32_t AppClientPlatform::getSpecialOffer() const
{
    ScreenShop::Schedule schedule;
    if (!ScreenShop::getSpecialOfferSchedule(schedule) || schedule.any < 0) {
        return -1;
    }
    if (schedule.starter == schedule.any) {
        return 3;
    }
    return schedule.chest == schedule.any ? 2 : 7;
}

void AppClientPlatform::showToast(int32_t style, int32_t textIndex, uint32_t colour, float fade)
{
    keepLast(m_toasts, Toast{style, textIndex, colour, fade, std::string()});
    ToastQueue::show(style, Localization::getTextByIndex(textIndex).c_str(), {}, -1, unpackColour(colour), 0, 0, 2,
                     fade);
}

void AppClientPlatform::showTextToast(const std::string& text, int32_t style, uint32_t colour, float yOffset,
                                      float seconds, float fade)
{
    keepLast(m_toasts, Toast{style, -1, colour, fade, text});
    ToastQueue::show(style, text, {}, -1, unpackColour(colour), 0, yOffset, seconds, fade);
}

void AppClientPlatform::showTooltip(const std::string& node) { keepLast(m_tooltips, node); }

void AppClientPlatform::showLagIcon(bool inBattle, bool keepAliveLate, bool pingLate)
{
    m_lagAskedThisFrame = true;
    // The toast queue draws the icon and reports it by its own gap rule;
    // without one (a headless run) the seam reports each new lag.
    const bool drawn = ToastQueue::active();
    ToastQueue::showLagIcon(inBattle, keepAliveLate, pingLate);
    if (m_lagIcon) {
        return;
    }
    m_lagIcon = true;
    ++m_lagIconsRaised;
    if (!drawn) {
        Analytics::logLagIcon(inBattle, keepAliveLate, pingLate);
    }
}

// The icon's state is settled from the request mark before the mark is cleared for the coming
// frame. A request raises the icon, the next sample keeps it, and a second sample with no request
// in between lowers it, so a later request counts as a new lag.
void AppClientPlatform::sampleClock()
{
    m_sampleMilliseconds = f::Time::getMilliseconds();
    m_sampled = true;
    // The frame before asked for no lag icon: the connection caught up.
    m_lagIcon = m_lagIcon && m_lagAskedThisFrame;
    m_lagAskedThisFrame = false;
}

// The emoji panel is told even when no battle target is set. The kv:: prefix picks the free
// function; the bare name would find this method and recurse without end.
void AppBattleView::showBattleEmoji(int32_t player, int32_t emoji)
{
    if (m_target != nullptr) {
        m_target->showBattleEmoji(player, emoji);
    }
    // Another player's emoji: the emoji panel on top shows it.
    kv::showBattleEmoji(player, emoji);
}

void AppBattleView::updateLaunchPreview(int32_t player, int32_t unit, int32_t level, int32_t tick, const int32_t aim[4],
                                        int32_t flag)
{
    if (m_target != nullptr) {
        m_target->updateLaunchPreview(player, unit, level, tick, aim, flag);
    }
}

void AppBattleView::removeLaunchPreview(int32_t player, int32_t unit)
{
    if (m_target != nullptr) {
        m_target->removeLaunchPreview(player, unit);
    }
}

// The first word is raised through the application services, while the second gathers in m_second
// until it is taken or cleared.
void AppHubScreen::addRefresh(uint32_t firstMask, uint32_t secondMask)
{
    if (firstMask != 0) {
        appServices().raiseHubRefresh(firstMask);
    }
    m_second |= secondMask;
}

void AppHubScreen::raiseFirst(uint32_t bits)
{
    webProfile().flags = static_cast<int32_t>(static_cast<uint32_t>(webProfile().flags) | bits);
}

uint32_t AppHubScreen::takeFirstRefresh()
{
    const auto bits = static_cast<uint32_t>(webProfile().flags);
    webProfile().flags = 0;
    return bits;
}

// Clears only the asked bits and leaves the rest for other readers. With the word at 0x9, asking
// for 0x8 returns true and leaves 0x1; asking again returns false.
bool AppHubScreen::takeFirstBits(uint32_t bits)
{
    const auto word = static_cast<uint32_t>(webProfile().flags);
    webProfile().flags = static_cast<int32_t>(word & ~bits);
    return (word & bits) != 0;
}

// With no hub state alive the toast is dropped, not held for later.
void AppHubScreen::showSpellsReceived(const String& donorName, int32_t dataId, int32_t count, int32_t rarity)
{
    if (StateMain* hub = StateMain::instance()) {
        hub->showCardsToast(donorName.c_str(), dataId, count, rarity);
    }
}

uint32_t AppHubScreen::takeSecondRefresh()
{
    const uint32_t bits = m_second;
    m_second = 0;
    return bits;
}

bool AppHubScreen::takeResourceBarRefresh()
{
    const bool on = m_resourceBar;
    m_resourceBar = false;
    return on;
}

// Leaves two separate marks, the flag and the refresh bits; taking one does not clear the other.
void AppHubScreen::markHomeChanged()
{
    m_homeChanged = true;
    addRefresh(HomeChangedBits, 0);
}

void AppHubScreen::onShopPurchase()
{
    LogicHubScreen::onShopPurchase();
    socialRefreshFlags() |= TimelineCardRequests;
}

void AppHubScreen::animateProgressPath(int32_t index)
{
    StateMain* hub = StateMain::instance();
    // The hub is tested first because the road is asked of it; without either, the animation is
    // skipped.
    if (hub != nullptr && hub->road() != nullptr) {
        hub->road()->renderer().markerFlyOff(index);
    }
}

bool AppHubScreen::takeHomeChanged()
{
    const bool on = m_homeChanged;
    m_homeChanged = false;
    return on;
}

// Built on the first call and the same object from then on, as are the other two instances below.
AppClientPlatform& appClientPlatform()
{
    static AppClientPlatform platform;
    return platform;
}

AppBattleView& appBattleView()
{
    static AppBattleView view;
    return view;
}

// Counts each call, so a chest that passes through here and showReward adds two.
void AppHubScreen::startChestPresentation(int32_t reason, int32_t chestType, int32_t boost)
{
    ++m_presentations;
    StateMenuChestReward::prepare(reason, chestType, boost);
}

void AppHubScreen::showReward(const LogicRewardBundle* bundle)
{
    ++m_presentations;
    StateMenuChestReward::setRewards(bundle);
}

AppHubScreen& appHubScreen()
{
    static AppHubScreen hub;
    return hub;
}

}  // namespace kv
