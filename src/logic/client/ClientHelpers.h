#pragma once

#include <cstdint>
#include <string>

namespace kv {

class ClientLogic;

// Small helpers many screens share: "time ago" texts, id pairs, comparisons
// against an average, and the client-mode and language-reload setters.
namespace ClientHelpers {

// Language indices of the three "time ago" formats.
constexpr int32_t TimeAgoDaysText = 1790;
constexpr int32_t TimeAgoHoursText = 1791;
constexpr int32_t TimeAgoMinutesText = 1756;

// Seconds between the local clock and the server's (from the last web reply).
void setServerClockOffset(int32_t seconds);
int32_t serverClockOffset();

// The text of how long ago timestamp (server seconds) was, with the three
// language-pack formats.
std::string formatTimeAgo(int32_t timestamp);
std::string formatElapsedSince(int32_t timestamp, const char* daysFormat, const char* hoursFormat,
                               const char* minutesFormat);
// The same for a known elapsed time. A negative one (a timestamp in the
// future) counts as 0 instead of wrapping to a huge number. The formats are
// untrusted translations: a format that does not fit its numbers comes back
// as it stands.
std::string formatElapsedSeconds(int64_t elapsed, const char* daysFormat, const char* hoursFormat,
                                 const char* minutesFormat);

// "high-low" of an account id.
std::string formatIdPair(int32_t low, int32_t high);
// high * 2^32 + the low word taken unsigned (a negative low is not spread
// over the high word).
int64_t toInt64(int32_t low, int32_t high);

bool isWellBelowAverage(int32_t value, int32_t average);
bool isWellAboveAverage(int32_t value, int32_t average);

// Client modes set by the server's connection events (the client logic's
// states 5 to 8 under their older names).
constexpr int32_t ClientModeStopped = 5;       // login stopped
constexpr int32_t ClientModeAccount = 6;       // login refused
constexpr int32_t ClientModeNewContent = 7;    // new content to download
constexpr int32_t ClientModeUpdate = 8;        // maintenance
void setClientModeFive(ClientLogic& logic);
void setClientModeEight(ClientLogic& logic);
void setClientModeForEvent(ClientLogic& logic, int32_t code);

// A language change is about to drop the connection: return to the login
// state quietly. Read and cleared by the connection-lost handling.
void markLanguageReload();
bool takeLanguageReload();
bool isLanguageReloadMarked();

}  // namespace ClientHelpers

}  // namespace kv
