/*
 * Splits a number of seconds into days, hours, minutes and seconds and joins the chosen units with
 * spaces. formatTimeSpan decides which units appear; each one goes through appendPart, which adds
 * the separator, and unitPart, which words it.
 */
#include "foundation/text/TimeSpan.h"

#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"

#include <cstring>
#include <string>

namespace {

// A unit's form in the loaded language ("%d days", "%d j"); the plain
// "%i" + unit form when the table has none.
std::string unitPart(int32_t value, const char* textId, const char* unit)
{
    const char* format = kv::Localization::getText(textId);
    // Getting the same pointer back counts as a missing entry, so pointers are compared here, not
    // characters.
    const char* at = format != textId ? std::strstr(format, "%d") : nullptr;
    if (at == nullptr) {
        return std::to_string(value) + unit;
    }
    // The number is spliced in place of "%d" rather than printed through the format, so other
    // percent signs stay literal.
    return std::string(format, at) + std::to_string(value) + (at + 2);
}

void appendPart(String& text, int32_t value, const char* textId, const char* unit)
{
    const std::string part = unitPart(value, textId, unit);
    if (!text.isEmpty()) {
        text += String(" ");
    }
    text += String(part.c_str());
}

} // namespace

String formatTimeSpan(int32_t seconds, bool compact)
{
    int32_t days = seconds / 86400;
    int32_t hours = (seconds / 3600) % 24;
    int32_t minutes = (seconds / 60) % 60;
    int32_t secs = seconds % 60;
    // Under a day (either sign) no day count is shown.
    bool isShort = seconds >= -86399 && seconds <= 86399;

    String text;
    if (!isShort) {
        const bool one = seconds <= 172799;
        appendPart(text, days, one ? "TID_TIMESPAN_DAY" : "TID_TIMESPAN_DAYS", one ? "day" : "days");
    }
    if (hours != 0) {
        appendPart(text, hours, "TID_TIMESPAN_HOURS", "h");
    }
    if (minutes != 0 && (!compact || isShort)) {
        appendPart(text, minutes, "TID_TIMESPAN_MINUTES", "min");
    }
    // Compact 125 gives "2min 5sec", while compact 3725 drops the 5 seconds.
    if (compact ? (isShort && hours == 0) : secs != 0) {
        appendPart(text, secs, "TID_TIMESPAN_SECONDS", "sec");
    }
    // Reached only for 0 in full mode, which then shows its zero seconds.
    if (text.isEmpty()) {
        appendPart(text, secs, "TID_TIMESPAN_SECONDS", "sec");
    }
    return text;
}
