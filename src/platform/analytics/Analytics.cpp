/*
 * Turns game events into records of a service, a kind and named fields, and hands them to one
 * installed sink, stamped with the installed query's clock. Each record goes through emitRecord,
 * which drops it when no sink is set; nothing is held back for a later sink, so install one before
 * the first event that matters. The first client's game events ask isReportingEnabled first, while
 * breadcrumbs, content views, keys, errors, user ids, attribution and social records do not.
 * Settings and the country derived from them share one lazily built object.
 */
#include "platform/analytics/Analytics.h"

#include "foundation/system/AppError.h"
#include "platform/analytics/AnalyticsCountry.h"
#include "platform/analytics/AnalyticsState.h"
#include "platform/analytics/AnalyticsText.h"

#include <charconv>
#include <execinfo.h>
#include <cstdlib>

namespace kv {
namespace {

// The installed sink and query: plain pointers, never destroyed, so a sink
// or query ending after the settings below still unplugs itself safely.
AnalyticsSink* g_installedSink = nullptr;
const AnalyticsQuery* g_installedQuery = nullptr;

// Holds the settings together with the country worked out from them, so that replacing one resets
// the other.
struct AnalyticsWiring {
    AnalyticsSettings settings;
    // Kept apart from the name because an empty country can be a finished result; testing the
    // string instead would repeat a lookup that found nothing.
    bool countryKnown = false;
    std::string country;
};

// Built on first call, so code running during static initialisation of another file still gets a
// constructed object.
AnalyticsWiring& analyticsWiring()
{
    static AnalyticsWiring wiring;
    return wiring;
}

// Breadcrumb sites: fixed numbers instead of source lines, so records
// compare across edits of this file.
enum AnalyticsBreadcrumbSite {
    kSiteCustomEvent = 1,
    kSiteActivateState = 2,
    kSiteScreenShown = 3,
    kSiteAssert = 4,
};

// The fields arrive by value and are moved into the record, so callers can pass a braced list. The
// time is read here, at delivery, and not when the caller began.
void emitRecord(AnalyticsService service, const char* kind, std::vector<AnalyticsField> fields)
{
    if (g_installedSink == nullptr) {
        return;
    }
    AnalyticsRecord record;
    record.service = service;
    record.kind = kind;
    record.fields = std::move(fields);
    g_installedSink->deliver(record, analyticsQuery().nowMilliseconds());
}

void writeBreadcrumb(const char* signature, int site, const std::string& text)
{
    if (g_installedSink == nullptr) {
        return;
    }
    std::string line = signature;
    line += " line ";
    line += analyticsDecimal(site);
    line += " $ ";
    line += text;
    emitRecord(AnalyticsService::CrashReporter, "breadcrumb", {{"line", std::move(line)}});
}

// Captures at most 48 frames, this function's own included, one symbol per line without a trailing
// newline. Gives empty text when the symbol array cannot be allocated.
std::string callStackText()
{
    void* frames[48];
    const int count = backtrace(frames, 48);
    char** symbols = backtrace_symbols(frames, count);
    std::string text;
    if (symbols == nullptr) {
        return text;
    }
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            text.push_back('\n');
        }
        text += symbols[i];
    }
    // The array and its strings are one allocation, so a single free releases both; the strings
    // must not be freed one by one, nor read after this.
    std::free(symbols);
    return text;
}

// Building a std::string from a null pointer is undefined, so C string arguments pass through here
// first.
const char* textOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

AnalyticsSharedValues& analyticsValues()
{
    static AnalyticsSharedValues values;
    return values;
}

// Falls back to a default-constructed query when none is installed, so callers need no null check.
// The reference points at the installed object itself: use it at once, since its owner may unplug
// and destroy it.
const AnalyticsQuery& analyticsQuery()
{
    static const AnalyticsQuery nullQuery;
    const AnalyticsQuery* query = g_installedQuery;
    return query != nullptr ? *query : nullQuery;
}

std::string analyticsDecimal(int64_t value)
{
    // The longest 64-bit value takes 19 digits and a sign, so 24 characters always suffice and the
    // error code needs no check. to_chars writes no terminator; the end comes from result.ptr.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

// Stores the pointer without taking ownership; null stops delivery. The previous sink is not
// flushed.
void Analytics::setSink(AnalyticsSink* sink)
{
    g_installedSink = sink;
}

// Clears the pointer only if it still names this sink. If A was replaced by B, a late unplug from
// A leaves B installed.
void Analytics::unplug(const AnalyticsSink* sink)
{
    if (g_installedSink == sink)
        g_installedSink = nullptr;
}

void Analytics::unplug(const AnalyticsQuery* query)
{
    if (g_installedQuery == query)
        g_installedQuery = nullptr;
}

void Analytics::setQuery(const AnalyticsQuery* query)
{
    g_installedQuery = query;
}

// Forgets the cached country because the locale or the table may have changed; the next
// getCountryName looks it up again.
void Analytics::configure(const AnalyticsSettings& settings)
{
    AnalyticsWiring& wiring = analyticsWiring();
    wiring.settings = settings;
    wiring.countryKnown = false;
    wiring.country.clear();
}

// Refers to the live settings, so a later configure changes what a kept reference shows.
const AnalyticsSettings& Analytics::getSettings()
{
    return analyticsWiring().settings;
}

void Analytics::flush()
{
    if (AnalyticsSink* sink = g_installedSink) {
        sink->flush();
    }
}

// Assigns over the shared object, so references already handed out stay valid and see the fresh
// values. Settings, sink and query are untouched.
void Analytics::resetState()
{
    analyticsValues() = AnalyticsSharedValues();
}

uint32_t Analytics::now()
{
    return analyticsQuery().nowMilliseconds();
}

// Copies texts up to the "attr_end" marker, which is not stored: {"a", "1", "attr_end", "b"} gives
// {"a", "1"}. Without a marker all texts are taken.
Analytics::AttributeList Analytics::makeAttributeList(std::initializer_list<std::string_view> texts)
{
    AttributeList list;
    list.reserve(texts.size());
    for (std::string_view text : texts) {
        if (text == "attr_end") {
            break;
        }
        list.emplace_back(text);
    }
    return list;
}

// Reads the list as name, value, name, value. An odd count yields an empty dictionary, since the
// pairing cannot be relied on; a pair with an empty half is skipped alone.
AnalyticsDictionary Analytics::makeAttributeDictionary(const AttributeList& list)
{
    AnalyticsDictionary dictionary;
    if (list.size() < 2 || list.size() % 2 != 0) {
        return dictionary;
    }
    dictionary.reserve(list.size() / 2);
    for (size_t i = 0; i + 1 < list.size(); i += 2) {
        const std::string& name = list[i];
        const std::string& value = list[i + 1];
        if (name.empty() || value.empty()) {
            continue;
        }
        // A repeated name keeps its first position but takes the last value: a=1, b=2, a=3 becomes
        // a=3, b=2.
        bool replaced = false;
        for (auto& pair : dictionary) {
            if (pair.first == name) {
                pair.second = value;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            dictionary.emplace_back(name, value);
        }
    }
    return dictionary;
}

void Analytics::sendCustomEventAndLog(const std::string& name)
{
    sendCustomEventAndLog(name, AttributeList());
}

void Analytics::sendCustomEventAndLog(const std::string& name, const AttributeList& attributes)
{
    // The breadcrumb goes out whatever the gate says, so a crash report shows
    // every event of the run.
    writeBreadcrumb("kv::Analytics::sendCustomEventAndLog(name, attributes)", kSiteCustomEvent, name);
    if (!isReportingEnabled()) {
        return;
    }
    emitRecord(AnalyticsService::FirstClient, "custom_event",
               {{"name", name}, {"attributes", makeAttributeDictionary(attributes)}});
}

void Analytics::sendLogin(const std::string& method, bool success, const AttributeList& attributes)
{
    if (isReportingEnabled()) {
        emitRecord(AnalyticsService::FirstClient, "login",
                   {{"method", method}, {"success", success}, {"attributes", makeAttributeDictionary(attributes)}});
    }
}

void Analytics::sendSignUp(const std::string& method, bool success, const AttributeList& attributes)
{
    if (isReportingEnabled()) {
        emitRecord(AnalyticsService::FirstClient, "sign_up",
                   {{"method", method}, {"success", success}, {"attributes", makeAttributeDictionary(attributes)}});
    }
}

void Analytics::sendLevelStart(const std::string& name)
{
    if (isReportingEnabled()) {
        emitRecord(AnalyticsService::FirstClient, "level_start",
                   {{"name", name}, {"attributes", AnalyticsDictionary()}});
    }
}

void Analytics::sendLevelEnd(const std::string& name, bool success, const AttributeList& attributes)
{
    if (isReportingEnabled()) {
        emitRecord(AnalyticsService::FirstClient, "level_end",
                   {{"name", name},
                    {"score", nullptr},
                    {"success", success},
                    {"attributes", makeAttributeDictionary(attributes)}});
    }
}

void Analytics::sendAddToCart(const std::string& price, const std::string& currency, const std::string& itemName,
                              const std::string& itemType, const std::string& itemId, const AttributeList& attributes)
{
    if (isReportingEnabled()) {
        emitRecord(AnalyticsService::FirstClient, "add_to_cart",
                   {{"price", analyticsParsePrice(price)},
                    {"currency", currency},
                    {"item_name", itemName},
                    {"item_type", itemType},
                    {"item_id", itemId},
                    {"attributes", makeAttributeDictionary(attributes)}});
    }
}

// Fills the five item values with the text "0", so the record has the same fields as a full one.
// The reporting gate is applied inside sendAddToCart.
void Analytics::sendAddToCartDefault(const AttributeList& attributes)
{
    sendAddToCart("0", "0", "0", "0", "0", attributes);
}

void Analytics::sendStartCheckout(const std::string& price, const std::string& currency,
                                  const AttributeList& attributes)
{
    if (isReportingEnabled()) {
        emitRecord(AnalyticsService::FirstClient, "start_checkout",
                   {{"price", analyticsParsePrice(price)},
                    {"currency", currency},
                    {"item_count", int64_t(1)},
                    {"attributes", makeAttributeDictionary(attributes)}});
    }
}

// Failed purchases are sent too, told apart by the success field.
void Analytics::sendPurchase(bool success, const std::string& price, const std::string& currency,
                             const std::string& itemName, const std::string& itemType, const std::string& itemId,
                             const AttributeList& attributes)
{
    if (isReportingEnabled()) {
        emitRecord(AnalyticsService::FirstClient, "purchase",
                   {{"success", success},
                    {"price", analyticsParsePrice(price)},
                    {"currency", currency},
                    {"item_name", itemName},
                    {"item_type", itemType},
                    {"item_id", itemId},
                    {"attributes", makeAttributeDictionary(attributes)}});
    }
}

// Skips the reporting gate, so state and screen views are emitted even while reporting is off.
void Analytics::logContentView(const std::string& name)
{
    emitRecord(AnalyticsService::FirstClient, "content_view", {{"name", name}});
}

void Analytics::logActivateState(const char* name)
{
    logActivateStateHelper(name);
}

// Sends the same text three ways: content view, crash reporter key, then breadcrumb. A name of
// "Menu" gives "State Menu"; null gives "State " with nothing after it.
void Analytics::logActivateStateHelper(const char* name)
{
    const std::string text = std::string("State ") + textOrEmpty(name);
    logContentView(text);
    emitRecord(AnalyticsService::CrashReporter, "key", {{"key", std::string("State")}, {"value", text}});
    writeBreadcrumb("kv::Analytics::logActivateStateHelper(name)", kSiteActivateState, text);
}

void Analytics::logScreenShown(const char* name)
{
    logScreenShownHelper(name);
}

void Analytics::logScreenShownHelper(const char* name)
{
    const std::string text = std::string("Screen ") + textOrEmpty(name);
    logContentView(text);
    emitRecord(AnalyticsService::CrashReporter, "key", {{"key", std::string("Screen")}, {"value", text}});
    writeBreadcrumb("kv::Analytics::logScreenShownHelper(name)", kSiteScreenShown, text);
}

void Analytics::logAssert(const char* message)
{
    logAssertHelper(message);
}

void Analytics::logAssertHelper(const char* message)
{
    // Checked up front because capturing the stack is costly and its text would be dropped without
    // a sink.
    if (g_installedSink == nullptr) {
        return;
    }
    const std::string text = textOrEmpty(message);
    const std::string stack = analyticsWiring().settings.captureCallStack ? callStackText() : std::string();
    // The stack travels only in this breadcrumb, sent ahead of the error record, which carries
    // just the message. With capture off, the text ends at the newline.
    writeBreadcrumb("kv::Analytics::logAssertHelper(message)", kSiteAssert, "Assert " + text + "\n" + stack);
    emitRecord(AnalyticsService::CrashReporter, "error",
               {{"domain", text}, {"code", int64_t(0)}, {"user_info", AnalyticsDictionary{{"Reason", text}}}});
}

void Analytics::setUser(const char* name, int32_t low, int32_t high)
{
    setUserId(name, low, high, true);
}

void Analytics::renameUser(const char* name, int32_t low, int32_t high)
{
    setUserId(name, low, high, false);
}

// Builds two ids from the halves. For "Ann", low 5 and high 2, the display id is "Ann[2.5]", high
// half first, and the id text is 2 * 2^32 + 5 = "8589934597".
void Analytics::setUserId(const char* name, int32_t low, int32_t high, bool isNewUser)
{
    std::string displayId = textOrEmpty(name);
    displayId += "[" + analyticsDecimal(high) + "." + analyticsDecimal(low) + "]";
    // A negative half marks an id the server has not assigned yet.
    std::string idText = "ID_NOT_SET_BY_SERVER";
    // With both halves non-negative the joined value fits a signed 64-bit integer; shifting as
    // unsigned keeps the high half from overflowing a 32-bit int.
    if (low >= 0 && high >= 0) {
        idText =
            analyticsDecimal(static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | static_cast<uint32_t>(low)));
    }
    setUserIdentifier(displayId, idText, isNewUser);
}

// A rename updates only the crash reporter's display id and ignores idText. A new user also goes
// to the second client and to attribution, where the customer id precedes the launch record.
void Analytics::setUserIdentifier(const std::string& displayId, const std::string& idText, bool isNewUser)
{
    emitRecord(AnalyticsService::CrashReporter, "user_identifier", {{"id", displayId}});
    if (isNewUser) {
        emitRecord(AnalyticsService::SecondClient, "user_id", {{"id", idText}});
        emitRecord(AnalyticsService::Attribution, "customer_user_id", {{"id", idText}});
        emitRecord(AnalyticsService::Attribution, "app_launch", {});
    }
}

// Packs three counts into one decimal: 3 lags, 2 lag disconnects and 1 out-of-sync disconnect give
// 3 + 2000 + 10000 = "12003". The digits separate cleanly while lags stay below 1000 and lag
// disconnects below 10.
void Analytics::setTutorialIssues(int32_t lags, int32_t lagDisconnects, int32_t outOfSyncDisconnects)
{
    // Wrapping 32-bit arithmetic, as the property has always been computed.
    const uint32_t value = static_cast<uint32_t>(lags) + static_cast<uint32_t>(lagDisconnects) * 1000u +
                           static_cast<uint32_t>(outOfSyncDisconnects) * 10000u;
    emitRecord(AnalyticsService::SecondClient, "user_property",
               {{"name", std::string("Issues In Tutorial")}, {"value", analyticsDecimal(static_cast<int32_t>(value))}});
}

void Analytics::setLaggedProperty(const std::string& value)
{
    emitRecord(AnalyticsService::SecondClient, "user_property", {{"name", std::string("Lagged")}, {"value", value}});
}

void Analytics::trackAttributionEvent(const std::string& name)
{
    if (!name.empty()) {
        emitRecord(AnalyticsService::Attribution, "event", {{"name", name}, {"values", AnalyticsDictionary()}});
    }
}

// Needs all four texts, otherwise nothing is sent. The price goes out as the given text, unlike
// the client purchase, which parses it.
void Analytics::trackAttributionPurchase(const std::string& itemId, const std::string& itemType,
                                         const std::string& price, const std::string& currency)
{
    if (itemId.empty() || itemType.empty() || price.empty() || currency.empty()) {
        return;
    }
    emitRecord(AnalyticsService::Attribution, "purchase",
               {{"content_id", itemId}, {"content_type", itemType}, {"revenue", price}, {"currency", currency}});
}

// The item id and type serve only as a condition here; the record carries amount and currency.
void Analytics::logSocialPurchase(const std::string& itemId, const std::string& itemType, const std::string& price,
                                  const std::string& currency)
{
    if (itemId.empty() || itemType.empty() || price.empty() || currency.empty()) {
        return;
    }
    emitRecord(AnalyticsService::SocialEvents, "purchase",
               {{"amount", analyticsParsePrice(price)}, {"currency", currency}});
}

// Looks the country up once per configure and caches it. A locale in the settings wins over the
// process locale.
std::string Analytics::getCountryName()
{
    AnalyticsWiring& wiring = analyticsWiring();
    if (!wiring.countryKnown) {
        // Set before the lookup, so a failed one is cached as well and its error is reported once,
        // not on every call.
        wiring.countryKnown = true;
        const std::string locale = wiring.settings.locale.empty() ? analyticsProcessLocale() : wiring.settings.locale;
        std::string error;
        wiring.country = analyticsCountryName(analyticsLocaleTerritory(locale), wiring.settings.countryTable, error);
        if (!error.empty()) {
            f::reportErrorDetail("Country names not read:", error.c_str());
        }
    }
    return wiring.country;
}

// Types 0 to 6 index the table, so 3 gives "3G"; anything outside, such as 9, gives "Unknown".
// Both the bounds and the fallback index depend on the table's length.
std::string Analytics::getConnectionName()
{
    static const char* const kConnectionNames[] = {"No Internet", "GPRS", "2G", "3G", "4G", "WIFI", "Unknown"};
    const int32_t type = analyticsQuery().connectionType();
    if (type < 0 || type > 6) {
        return kConnectionNames[6];
    }
    return kConnectionNames[type];
}

bool Analytics::arePushNotificationsEnabled()
{
    return analyticsQuery().arePushNotificationsEnabled();
}

// Decides whether client events go out. When the query cannot tell the environment, reporting is
// on; otherwise the accepted codes depend on the bundle id, and a bundle matching neither in-house
// id needs code 2.
bool Analytics::isReportingEnabled()
{
    int32_t code = 0;
    if (!analyticsQuery().getEnvironment(code)) {
        return true;
    }
    const AnalyticsSettings& settings = analyticsWiring().settings;
    // Tested before the other in-house id, so if both settings hold the same text, this stricter
    // rule applies and only code 4 reports.
    if (settings.bundleId == settings.inHouseTestBundleId) {
        return code == 4;
    }
    if (settings.bundleId == settings.inHouseBundleId) {
        return code == 1 || code == 5 || code == 6 || code == 7;
    }
    return code == 2;
}

} // namespace kv
