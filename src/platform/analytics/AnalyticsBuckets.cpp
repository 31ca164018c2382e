/*
 * Maps raw numbers to the range texts used as event attributes, and reads player values from the
 * installed query to label them the same way. Integer division finds the lower edge of a range and
 * bucketRange joins it to the upper one. The player getters answer "-1" when the data they need is
 * absent, the text some buckets also give for negative input.
 */
#include "platform/analytics/Analytics.h"
#include "platform/analytics/AnalyticsState.h"

namespace kv {
namespace {

std::string bucketRange(int64_t low, int64_t high, const char* separator)
{
    return analyticsDecimal(low) + separator + analyticsDecimal(high);
}

} // namespace

// Exactly 100 has a label of its own, so the next range starts at 101; from 200 on the steps are
// regular and 250 gives 200-299.
std::string Analytics::bucketHundreds(int32_t v)
{
    if (v < 0) {
        return "-1";
    }
    if (v <= 99) {
        return "0-99";
    }
    if (v == 100) {
        return "100";
    }
    if (v <= 199) {
        return "101-199";
    }
    // 64 bits because the upper edge can pass the int32_t limit: 2147483647 gives
    // 2147483600-2147483699.
    const int64_t low = v / 100 * 100;
    return bucketRange(low, low + 99, "-");
}

// Steps widen from 2 to 5 to 10: 7 gives 6-8, 12 gives 10-15 and 65 gives 60-70. Neighbouring
// labels share an edge, and a value on it belongs to the upper range, so 10 gives 10-15.
std::string Analytics::bucketDuration(int32_t v)
{
    if (v < 0) {
        return "-1";
    }
    if (v < 10) {
        const int64_t low = v / 2 * 2;
        return bucketRange(low, low + 2, "-");
    }
    if (v < 60) {
        const int64_t low = v / 5 * 5;
        return bucketRange(low, low + 5, "-");
    }
    const int64_t low = v / 10 * 10;
    return bucketRange(low, low + 10, "-");
}

// Division truncates toward zero, so -59 to 59 all become 0 and give 0-2; -60 is the first value
// to give -1.
std::string Analytics::bucketDurationMinutes(int32_t seconds)
{
    return bucketDuration(seconds / 60);
}

std::string Analytics::bucketMilliseconds(int32_t v)
{
    if (v < 0) {
        return "-1";
    }
    if (v < 1000) {
        if (v < 100) {
            return "0-99";
        }
        const int64_t low = v / 100 * 100;
        return bucketRange(low, low + 99, "-");
    }
    if (v < 2000) {
        return v < 1500 ? "1000-1499" : "1500-1999";
    }
    const int64_t low = v / 1000 * 1000;
    return bucketRange(low, low + 999, "-");
}

// Negative values also fall into the first label, unlike in bucketMilliseconds.
std::string Analytics::bucketThousands(int32_t v)
{
    if (v <= 5999) {
        return "0-5999";
    }
    const int64_t low = v / 1000 * 1000;
    return bucketRange(low, low + 999, "-");
}

// Negative values count away from zero: -45 truncates to -30 and gives "-30 - -59", while -10
// truncates to 0 and gives "0 - 29".
std::string Analytics::bucketThirties(int32_t v)
{
    const int64_t low = v / 30 * 30;
    return bucketRange(low, low >= 0 ? low + 29 : low - 29, " - ");
}

std::string Analytics::bucketTens(int32_t v)
{
    const int64_t low = v / 10 * 10;
    return bucketRange(low, low >= 0 ? low + 10 : low - 10, " - ");
}

std::string Analytics::dataSizeBucket(int32_t bytes)
{
    // Single precision on purpose: the labels follow the float quotient.
    const float k = static_cast<float>(bytes) * (1.0f / 1024.0f);
    struct DataSizeRow {
        float limit;
        const char* label;
    };
    static const DataSizeRow kRows[] = {
        {10.0f, "0-10"},     {50.0f, "11-50"},    {100.0f, "51-100"},  {150.0f, "101-150"}, {200.0f, "151-200"},
        {300.0f, "201-300"}, {400.0f, "301-400"}, {500.0f, "401-500"}, {600.0f, "501-600"},
    };
    if (k < 0.0f) {
        return "-1";
    }
    // The first limit not exceeded wins, so the rows must ascend. 10241 bytes is just over 10 and
    // already gives 11-50.
    for (const DataSizeRow& row : kRows) {
        if (k <= row.limit) {
            return row.label;
        }
    }
    return "601-";
}

std::string Analytics::getTotalTrophiesBucket()
{
    const AnalyticsQuery& query = analyticsQuery();
    if (!query.hasHome() || !query.hasAvatar()) {
        return "-1";
    }
    return bucketHundreds(query.avatarScore());
}

std::string Analytics::getDeckTrophiesBucket()
{
    const AnalyticsQuery& query = analyticsQuery();
    if (!query.hasHome() || !query.hasDeck()) {
        return "-1";
    }
    return bucketHundreds(query.deckScore());
}

std::string Analytics::getPlayerLevelText()
{
    const AnalyticsQuery& query = analyticsQuery();
    if (!query.hasHome() || !query.hasAvatar()) {
        return "-1";
    }
    return analyticsDecimal(query.avatarExpLevel());
}

std::string Analytics::getOpponentName()
{
    const int32_t local = analyticsQuery().localPlayerIndex();
    if (local != 0 && local != 1) {
        return "Unknown";
    }
    return analyticsQuery().matchPlayerName((local + 1) % 2);
}

} // namespace kv
