#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "logic/client/ClientBattleView.h"
#include "logic/client/ClientPlatform.h"
#include "logic/home/listeners/LogicHubScreen.h"

namespace kv {

// The client logic's platform in the application: local notifications of
// the platform, the wall clock, the frame clock the application samples,
// lost-connection reports to analytics, toasts and tooltips. Toasts go to
// the toast queue; the tooltip bubble is not built yet. What they are asked
// to show is also kept (the last few) for tests.
class AppClientPlatform : public ClientPlatform {
public:
    static constexpr size_t KeptToasts = 16;
    struct Toast {
        int32_t style;
        int32_t textIndex;  // -1: a text of its own
        uint32_t colour;
        float fade;
        std::string text;
    };

    void cancelAllNotifications() override;
    void scheduleNotification(const String& text, int32_t delaySeconds) override;
    void scheduleNotification(const String& title, const String& text, int32_t delaySeconds) override;
    int64_t getUnixSeconds() const override;
    float getSecondsSinceClockSample() const override;
    void reportConnectionLost(bool atLogin) override;
    void showToast(int32_t style, int32_t textIndex, uint32_t colour, float fade) override;
    // The shop's offer schedule: days until the next offer of any kind, and
    // that offer's kind (3 starter pack, 2 offer chest, 7 offer pack; -1 none).
    int32_t getSpecialOfferDays() const override;
    int32_t getSpecialOffer() const override;

    // A toast with its own text.
    void showTextToast(const std::string& text, int32_t style, uint32_t colour, float yOffset = 0,
                       float seconds = 2, float fade = 0.3f);
    // The explanation bubble of a node, by its name.
    void showTooltip(const std::string& node);
    // The lag icon, asked for every frame the connection lags; reported to
    // analytics when it was not already up. It goes down after a frame
    // without a request.
    void showLagIcon(bool inBattle, bool keepAliveLate, bool pingLate);
    bool lagIconShown() const { return m_lagIcon; }
    int32_t lagIconsRaised() const { return m_lagIconsRaised; }

    // Once per frame, from the application's update.
    void sampleClock();
    const std::deque<Toast>& toasts() const { return m_toasts; }
    const std::deque<std::string>& tooltips() const { return m_tooltips; }

private:
    uint32_t m_sampleMilliseconds = 0;
    bool m_sampled = false;
    std::deque<Toast> m_toasts;
    std::deque<std::string> m_tooltips;
    bool m_lagIcon = false;
    bool m_lagAskedThisFrame = false;
    int32_t m_lagIconsRaised = 0;
};

// The battle events' view: forwarded to the battle screen while it is up
// (it sets itself as the target), dropped otherwise.
class AppBattleView : public ClientBattleView {
public:
    void setTarget(ClientBattleView* target) { m_target = target; }
    ClientBattleView* target() const { return m_target; }

    void showBattleEmoji(int32_t player, int32_t emoji) override;
    void updateLaunchPreview(int32_t player, int32_t unit, int32_t level, int32_t tick, const int32_t aim[4],
                             int32_t flag) override;
    void removeLaunchPreview(int32_t player, int32_t unit) override;

private:
    ClientBattleView* m_target = nullptr;
};

// What the home's change listener asks of the hub screens: the refresh word
// (raised through the application services into the web profile's flags,
// the one word the hub and every screen read) and the popup word, the
// resource bar and the home-changed marks. The hub state takes them when it
// updates; reward and chest presentations wait for the screens that show
// them and are counted.
class AppHubScreen : public LogicHubScreen {
public:
    void addRefresh(uint32_t firstMask, uint32_t secondMask) override;
    void refreshResourceBar() override { m_resourceBar = true; }
    // Deck changes and new cards: the deck's figures and the counters.
    static constexpr uint32_t HomeChangedBits = 0x9;
    // A shop purchase also refreshes the social timeline's card requests.
    static constexpr int32_t TimelineCardRequests = 0x8;
    void markHomeChanged() override;
    void onShopPurchase() override;
    // A collected progress chest's marker flies off the road.
    void animateProgressPath(int32_t index) override;
    // The chest reward menu takes the opened chest and its rewards.
    void startChestPresentation(int32_t reason, int32_t chestType, int32_t boost) override;
    void showReward(const LogicRewardBundle* bundle) override;
    void showChallengeReward(int32_t, int32_t) override { ++m_presentations; }
    // Cards a clan mate sent: the hub's toast.
    void showSpellsReceived(const String& donorName, int32_t dataId, int32_t count, int32_t rarity) override;

    // The refresh word (the web profile's flags).
    void raiseFirst(uint32_t bits);
    // Read-and-clear of the whole refresh word.
    uint32_t takeFirstRefresh();
    // Whether any of bits was raised in the refresh word; clears them.
    bool takeFirstBits(uint32_t bits);
    // The popup word: read-and-clear, read, clear some bits.
    uint32_t takeSecondRefresh();
    uint32_t secondWord() const { return m_second; }
    void clearSecond(uint32_t bits) { m_second &= ~bits; }
    bool takeResourceBarRefresh();
    bool takeHomeChanged();
    int32_t presentations() const { return m_presentations; }

private:
    uint32_t m_second = 0;
    bool m_resourceBar = false;
    bool m_homeChanged = false;
    int32_t m_presentations = 0;
};

// The application's instances.
AppClientPlatform& appClientPlatform();
AppBattleView& appBattleView();
AppHubScreen& appHubScreen();

}  // namespace kv
