/*
 * Stands in when there is no real platform: requests do nothing and queries return fixed values,
 * so a subclass overrides just what it supports.
 */
#include "logic/client/ClientPlatform.h"

namespace kv {

ClientPlatform::~ClientPlatform() = default;

void ClientPlatform::cancelAllNotifications() {}
void ClientPlatform::scheduleNotification(const String&, int32_t) {}
void ClientPlatform::scheduleNotification(const String&, const String&, int32_t) {}
int64_t ClientPlatform::getUnixSeconds() const { return 0; }
float ClientPlatform::getSecondsSinceClockSample() const { return 0.0f; }
void ClientPlatform::reportConnectionLost(bool) {}
void ClientPlatform::reportSpecialOffer(int32_t, int32_t) {}
void ClientPlatform::showToast(int32_t, int32_t, uint32_t, float) {}
int32_t ClientPlatform::getSpecialOfferDays() const { return 0; }
// The id is -1 and not 0, so a caller cannot test for zero here.
int32_t ClientPlatform::getSpecialOffer() const { return -1; }

} // namespace kv
