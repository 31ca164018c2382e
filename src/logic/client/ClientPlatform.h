#pragma once

#include <cstdint>

class String;

namespace kv {

// What the client logic needs of the platform shell, the analytics and the
// screens: local notifications, the clocks, the lost-connection and offer
// reports, the toast queue and the shop's special-offer countdown. This base
// is the null platform: nothing scheduled or shown, the clocks at 0.
class ClientPlatform {
public:
    ClientPlatform() = default;
    virtual ~ClientPlatform();
    ClientPlatform(const ClientPlatform&) = delete;
    ClientPlatform& operator=(const ClientPlatform&) = delete;

    virtual void cancelAllNotifications();
    virtual void scheduleNotification(const String& text, int32_t delaySeconds);
    virtual void scheduleNotification(const String& title, const String& text, int32_t delaySeconds);

    // Unix seconds of the platform clock.
    virtual int64_t getUnixSeconds() const;
    // Seconds since the app clock was last sampled (every frame).
    virtual float getSecondsSinceClockSample() const;

    virtual void reportConnectionLost(bool atLogin);
    virtual void reportSpecialOffer(int32_t days, int32_t offer);

    virtual void showToast(int32_t style, int32_t textIndex, uint32_t colour, float extraValue);
    // Days until the next special offer (0 or less when none) and its id.
    virtual int32_t getSpecialOfferDays() const;
    virtual int32_t getSpecialOffer() const;
};

} // namespace kv
