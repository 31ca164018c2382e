/*
 * Hands the shell's push token to the server and clears it from the shell only after a successful
 * send, so a refused token is tried again on a later call. A flag kept between calls limits
 * reporting to the first refusal in a row.
 */
#include "app/server/DeviceToken.h"

#include <vector>

#include "app/server/AppClientFlow.h"
#include "platform/analytics/Analytics.h"
#include "platform/shell/AppDelegate.h"
#include "protocol/wire/account/SetDeviceTokenMessage.h"

namespace kv {

namespace {

bool g_refusalReported = false;
int g_refusals = 0;

}  // namespace

bool sendPendingDeviceToken(bool homeRunning)
{
    const uint32_t length = f::AppDelegate::deviceTokenLength();
    if (!homeRunning || length == 0) {
        return false;
    }
    const uint8_t* token = f::AppDelegate::deviceToken();
    auto* message = new SetDeviceTokenMessage();
    message->setToken(std::vector<uint8_t>(token, token + length));
    if (sendMessageToServer(message)) {
        f::AppDelegate::consumeDeviceToken();
        // Rearms the report, so a refusal after this success is counted and logged again.
        g_refusalReported = false;
        return true;
    }
    if (!g_refusalReported) {
        g_refusalReported = true;
        ++g_refusals;
        Analytics::sendCustomEventAndLog("Device Token Refused");
    }
    return false;
}

int deviceTokenRefusals() { return g_refusals; }

}  // namespace kv
