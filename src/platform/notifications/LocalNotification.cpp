/*
 * Keeps a list of scheduled notifications on disk and logs the calls that change it. The static
 * LocalNotification functions forward to one process-wide instance. In the desktop instance both
 * schedule calls build an entry and pass it to add(), which reads the whole list, appends to it
 * and writes it back, then records the event in the sink. No copy of the list stays in memory, so
 * the file is the only state between calls. Registration reads or makes the install's token and
 * hands the outcome to the current application delegate, if there is one.
 */
#include "platform/notifications/LocalNotification.h"
#include "foundation/resources/JsonDocument.h"

#include "foundation/system/File.h"
#include "foundation/system/Time.h"
#include "platform/device/SystemVersion.h"
#include "platform/shell/AppDelegate.h"
#include "platform/sink/JsonLinesSink.h"

#include <json/json.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <random>

namespace f {

namespace {

constexpr const char* kScheduledFile = "notifications.json";
constexpr const char* kPushTokenFile = "push_token";

// Built on first use, so it does not depend on the order in which static objects of other source
// files are constructed.
const JsonLinesSink& notificationSink() {
    static const JsonLinesSink sink("notifications.jsonl");
    return sink;
}

// Returns the owning pointer by reference, so create() and setInstance() can replace what it
// holds.
std::unique_ptr<ILocalNotification>& notificationInstance() {
    static std::unique_ptr<ILocalNotification> instance;
    return instance;
}

int g_notificationBadgeNumber = 0;

// Far more than any planner schedules: a bigger file is not ours.
constexpr int kMaxNotificationDocument = 1 << 20;

// False when the file is missing; tooLarge when it is there but refused.
bool readNotificationDocument(const char* name, std::string& bytes, bool* tooLarge = nullptr) {
    File file;
    if (!file.open(name, File::ModeRead, File::LocationDocuments))
        return false;
    // The size is checked before the buffer is allocated, so an oversized file is never read into
    // memory. The result is still true because the file exists. A caller that passes no tooLarge
    // sees only empty bytes, which installPushToken() rejects by their length.
    if (file.getSize() > kMaxNotificationDocument) {
        if (tooLarge)
            *tooLarge = true;
        bytes.clear();
        return true;
    }
    bytes.resize(size_t(file.getSize() > 0 ? file.getSize() : 0));
    const int got = bytes.empty() ? 0 : file.read(bytes.data(), int(bytes.size()));
    file.close();
    // A short read trims the buffer to the bytes that arrived, and a failed one leaves it empty,
    // so no zero padding reaches the parser or the token check.
    bytes.resize(size_t(got > 0 ? got : 0));
    return true;
}

// Replaces the whole file with the given list; an empty list is written as an empty array, and the
// file stays. A failed write is only logged, so callers carry on and still write their sink
// record.
void storeScheduledNotifications(const std::vector<LocalNotificationDesktop::Scheduled>& list) {
    Json::Value root(Json::arrayValue);
    for (const auto& entry : list) {
        Json::Value item;
        if (!entry.title.empty())
            item["title"] = entry.title;
        item["body"] = entry.body;
        // Stored as a 64-bit number, which parseScheduled() checks with isInt64(), so times past
        // 2038 survive the round trip.
        item["fireTime"] = Json::Int64(entry.fireTime);
        root.append(item);
    }
    const std::string text = toJsonLine(root) + "\n";
    if (const int error = File::writeWholeFile(kScheduledFile, File::LocationDocuments, text.data(), text.size()))
        std::fprintf(stderr, "Could not keep the scheduled notifications (error %d)\n", error);
}

}  // namespace

bool LocalNotificationDesktop::parseScheduled(std::string_view text, std::vector<Scheduled>& list) {
    list.clear();
    Json::Value root;
    if (!f::readJsonDocument(text.data(), text.size(), root) || !root.isArray())
        return false;
    for (const Json::Value& item : root) {
        // isObject() comes first because isMember() may only be asked of an object or null. One
        // bad record rejects the whole list, including the entries already read: two good records
        // followed by one without a body give false and an empty list.
        if (!item.isObject() || !item.isMember("body") || !item["body"].isString() || !item.isMember("fireTime") ||
            !item["fireTime"].isInt64() || (item.isMember("title") && !item["title"].isString())) {
            list.clear();
            return false;
        }
        list.push_back({item.get("title", "").asString(), item["body"].asString(), item["fireTime"].asInt64()});
    }
    return true;
}

std::vector<LocalNotificationDesktop::Scheduled> LocalNotificationDesktop::loadScheduled(bool* damaged) {
    std::vector<Scheduled> list;
    if (damaged)
        *damaged = false;
    std::string bytes;
    bool tooLarge = false;
    // A missing file is the normal first run, so it returns here without a log line and with
    // damaged left false.
    if (!readNotificationDocument(kScheduledFile, bytes, &tooLarge))
        return list;
    if (tooLarge || !parseScheduled(bytes, list)) {
        std::fprintf(stderr, "The kept notifications file is damaged; starting with none\n");
        list.clear();
        if (damaged)
            *damaged = true;
    }
    return list;
}

int LocalNotificationDesktop::badgeNumber() { return g_notificationBadgeNumber; }

// The record is written and the token made even when no delegate is set; only the callback is
// skipped then.
void LocalNotificationDesktop::registerForNotifications() {
    Json::Value record;
    record["event"] = "register";
    record["options"] = 7;
    notificationSink().write(record);
    const std::vector<uint8_t> token = installPushToken();
    AppDelegate* delegate = AppDelegate::current();
    if (!delegate)
        return;
    if (token.empty())
        delegate->didFailToRegisterForRemoteNotifications("no writable data home for the push token");
    else
        delegate->didRegisterForRemoteNotifications(token.data(), token.size());
}

void LocalNotificationDesktop::cancelAll() {
    g_notificationBadgeNumber = 1;
    g_notificationBadgeNumber = 0;
    storeScheduledNotifications({});
    Json::Value record;
    record["event"] = "cancel-all";
    notificationSink().write(record);
}

// When the kept file is damaged, loadScheduled() gives an empty list, so the write below replaces
// that file with this entry alone. Equal entries are not merged: scheduling the same text twice
// keeps two.
void LocalNotificationDesktop::add(const Scheduled& entry) {
    std::vector<Scheduled> list = loadScheduled();
    list.push_back(entry);
    storeScheduledNotifications(list);
    Json::Value record;
    record["event"] = "schedule";
    if (!entry.title.empty())
        record["title"] = entry.title;
    record["body"] = entry.body;
    record["fireTime"] = Json::Int64(entry.fireTime);
    notificationSink().write(record);
}

void LocalNotificationDesktop::scheduleWithTitle(const std::string& title, const std::string& body, int32_t delay) {
    Scheduled entry;
    // Widened to 64 bits before the delay is added, so the sum cannot overflow 32 bits. With a
    // clock reading of 1000, a delay of 60 gives 1060.
    entry.fireTime = int64_t(Time::getSeconds(0)) + delay;
    // Systems before titled notifications show one text: title, blank, body.
    if (compareVersions(systemVersion(), "8.2") < 0) {
        // The title stays empty here, so it is left out of both the kept file and the sink record:
        // title "A" and body "B" are kept as the body "A B".
        entry.body = title + " " + body;
    } else {
        entry.title = title;
        entry.body = body;
    }
    add(entry);
}

void LocalNotificationDesktop::schedule(const std::string& body, int32_t delay) {
    Scheduled entry;
    entry.body = body;
    entry.fireTime = int64_t(Time::getSeconds(0)) + delay;
    add(entry);
}

void LocalNotification::create() {
    // Installed before registering, so a delegate callback that uses the LocalNotification
    // functions already reaches the new instance. A second call destroys the previous instance and
    // registers again.
    notificationInstance() = std::make_unique<LocalNotificationDesktop>();
    notificationInstance()->registerForNotifications();
}

void LocalNotification::cancelAll() {
    if (ILocalNotification* instance = notificationInstance().get())
        instance->cancelAll();
}

void LocalNotification::scheduleWithTitle(const std::string& title, const std::string& body, int32_t delay) {
    if (ILocalNotification* instance = notificationInstance().get())
        instance->scheduleWithTitle(title, body, delay);
}

void LocalNotification::schedule(const std::string& body, int32_t delay) {
    if (ILocalNotification* instance = notificationInstance().get())
        instance->schedule(body, delay);
}

ILocalNotification* LocalNotification::instance() { return notificationInstance().get(); }

// The old instance is deleted, so pointers from instance() go stale. The argument must come from
// new and must not be the instance already held, which reset() would delete and then keep.
void LocalNotification::setInstance(ILocalNotification* instance) { notificationInstance().reset(instance); }

std::vector<uint8_t> installPushToken() {
    std::string bytes;
    // Only a file of exactly 32 bytes counts as a token; any other length leads to a new one that
    // overwrites it.
    if (readNotificationDocument(kPushTokenFile, bytes) && bytes.size() == 32)
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    std::vector<uint8_t> token(32);
    std::random_device source;
    for (uint8_t& b : token)
        b = uint8_t(source() & 0xff);
    // A token that could not be kept would differ on the next run, so none is returned, and
    // registerForNotifications() reports the failure to the delegate.
    if (File::writeWholeFile(kPushTokenFile, File::LocationDocuments, token.data(), token.size()) != 0)
        return {};
    return token;
}

}  // namespace f
