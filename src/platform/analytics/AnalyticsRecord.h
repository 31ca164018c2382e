#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kv {

// The five reporting services every report fans out to.
enum class AnalyticsService : uint8_t {
    CrashReporter = 0, // user id, crash keys, breadcrumbs, non-fatal errors
    FirstClient,       // custom and typed events, content views
    SecondClient,      // user id and user properties
    Attribution,       // install attribution: customer id, launches, events, purchases
    SocialEvents,      // the social network's purchase amounts
};
constexpr int kAnalyticsServiceCount = 5;

// Attribute dictionary: ordered pairs; a repeated name keeps its first place.
using AnalyticsDictionary = std::vector<std::pair<std::string, std::string>>;

// One value of a record field; null stands for "not given" (a level end's score).
using AnalyticsValue = std::variant<std::nullptr_t, bool, int64_t, double, std::string, AnalyticsDictionary>;

struct AnalyticsField {
    const char* name;
    AnalyticsValue value;
};

// One call into one service: its kind ("custom_event", "breadcrumb", ...) and
// its arguments in order.
struct AnalyticsRecord {
    AnalyticsService service = AnalyticsService::CrashReporter;
    const char* kind = "";
    std::vector<AnalyticsField> fields;

    // The field of that name, or null.
    const AnalyticsValue* find(const char* name) const;
    // The text field of that name; empty when missing or not a text.
    std::string text(const char* name) const;
};

// Where the reports go. This base is the null sink: it drops every record.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink();
    // clock: the analytics clock (32-bit milliseconds) at the call.
    virtual void deliver(const AnalyticsRecord& record, uint32_t clock);
    // Hands buffered records on; called every frame and at exit.
    virtual void flush();
};

// The file-name stem of a service's record ("crash_reporter", ...).
const char* analyticsServiceName(AnalyticsService service);

} // namespace kv
