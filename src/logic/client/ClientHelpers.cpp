/*
 * Turns timestamps and account ids into display text, compares a value with an average and passes
 * client modes on to the client logic. The time texts form a chain: formatTimeAgo() looks up the
 * three formats, formatElapsedSince() subtracts the timestamp and the clock offset, and
 * formatElapsedSeconds() picks the format. The clock offset and the language-reload mark are
 * process-wide, so they carry over from one screen to the next.
 */
#include "logic/client/ClientHelpers.h"

#include "foundation/localisation/Localization.h"
#include "foundation/system/Time.h"
#include "foundation/text/SafeFormat.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/client/ClientLogic.h"

namespace kv {

namespace ClientHelpers {

static_assert(ClientModeStopped == ClientLogic::STATE_LOGIN_STOPPED && ClientModeAccount == ClientLogic::STATE_LOGIN_REFUSED &&
                  ClientModeNewContent == ClientLogic::STATE_NEW_CONTENT && ClientModeUpdate == ClientLogic::STATE_MAINTENANCE,
              "the client modes are the client logic's states");

namespace {

int32_t g_serverClockOffset = 0;
bool g_languageReload = false;

}  // namespace

void setServerClockOffset(int32_t seconds) { g_serverClockOffset = seconds; }
int32_t serverClockOffset() { return g_serverClockOffset; }

std::string formatTimeAgo(int32_t timestamp)
{
    const String& days = Localization::getTextByIndex(TimeAgoDaysText);
    const String& hours = Localization::getTextByIndex(TimeAgoHoursText);
    const String& minutes = Localization::getTextByIndex(TimeAgoMinutesText);
    return formatElapsedSince(timestamp, days.c_str(), hours.c_str(), minutes.c_str());
}

std::string formatElapsedSince(int32_t timestamp, const char* daysFormat, const char* hoursFormat,
                               const char* minutesFormat)
{
    // The offset is local minus server time, so taking it off puts the local clock on server time:
    // local 1000, offset 100 and timestamp 600 give 300 seconds. The 64-bit type keeps the
    // subtraction from overflowing.
    const int64_t elapsed = static_cast<int64_t>(f::Time::getSeconds(0)) - timestamp - g_serverClockOffset;
    return formatElapsedSeconds(elapsed, daysFormat, hoursFormat, minutesFormat);
}

std::string formatElapsedSeconds(int64_t elapsed, const char* daysFormat, const char* hoursFormat,
                                 const char* minutesFormat)
{
    if (elapsed < 0) {
        elapsed = 0;
    }
    // Days are tested first because hours wraps at 24: 86400 seconds give hours 0 and would
    // otherwise print as minutes. 90000 seconds give 1 day 1 hour, 7500 give 2 hours 5 minutes,
    // and 59 give 0 minutes.
    const int32_t hours = static_cast<int32_t>((elapsed / 3600) % 24);
    const int32_t minutes = static_cast<int32_t>((elapsed / 60) % 60);
    String text;
    if (elapsed >= 86400) {
        const int32_t days = static_cast<int32_t>(elapsed / 86400 > 0x7FFFFFFF ? 0x7FFFFFFF : elapsed / 86400);
        text = f::SafeFormat::format(daysFormat, {days, hours});
    } else if (hours > 0) {
        text = f::SafeFormat::format(hoursFormat, {hours, minutes});
    } else {
        text = f::SafeFormat::format(minutesFormat, {minutes});
    }
    return std::string(text.c_str());
}

std::string formatIdPair(int32_t low, int32_t high)
{
    return std::to_string(high) + "-" + std::to_string(low);
}

int64_t toInt64(int32_t low, int32_t high) { return LogicLong::toInt64(high, low); }

// Strictly under three quarters: against an average of 100, 74 passes and 75 does not. A negative
// value or an average below 1 does not pass.
bool isWellBelowAverage(int32_t value, int32_t average)
{
    return value >= 0 && average >= 1 && 0.75f * static_cast<float>(average) > static_cast<float>(value);
}

// Strictly over 1.75 times: against an average of 100, 176 passes and 175 does not. The floor of
// 125 keeps small values out, such as 100 against an average of 10.
bool isWellAboveAverage(int32_t value, int32_t average)
{
    return value >= 125 && average >= 1 && 1.75f * static_cast<float>(average) < static_cast<float>(value);
}

void setClientModeFive(ClientLogic& logic) { logic.setClientState(ClientModeStopped); }
void setClientModeEight(ClientLogic& logic) { logic.setClientState(ClientModeUpdate); }
void setClientModeForEvent(ClientLogic& logic, int32_t code)
{
    logic.setClientState(code == 6 ? ClientModeNewContent : ClientModeAccount);
}

void markLanguageReload() { g_languageReload = true; }

bool takeLanguageReload()
{
    const bool marked = g_languageReload;
    g_languageReload = false;
    return marked;
}

bool isLanguageReloadMarked() { return g_languageReload; }

}  // namespace ClientHelpers

}  // namespace kv
