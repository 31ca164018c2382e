#include "foundation/text/TimeSpan.h"

#include "foundation/text/String.h"

namespace {

void appendPart(String& text, int32_t value, const char* unit)
{
    text += String::format(text.isEmpty() ? "%i%s" : " %i%s", value, unit);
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
        appendPart(text, days, seconds <= 172799 ? "day" : "days");
    }
    if (hours != 0) {
        appendPart(text, hours, "h");
    }
    if (minutes != 0 && (!compact || isShort)) {
        appendPart(text, minutes, "min");
    }
    if (compact ? (isShort && hours == 0) : secs != 0) {
        appendPart(text, secs, "sec");
    }
    if (text.isEmpty()) {
        appendPart(text, secs, "sec");
    }
    return text;
}
