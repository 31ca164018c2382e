#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace f {

// The local-notification service; one process-wide instance behind the
// LocalNotification functions, which do nothing until create() ran.
class ILocalNotification {
public:
    virtual ~ILocalNotification() = default;
    virtual void registerForNotifications() = 0;
    virtual void reserved() = 0;
    virtual void cancelAll() = 0;
    virtual void scheduleWithTitle(const std::string& title, const std::string& body, int32_t delay) = 0;
    virtual void schedule(const std::string& body, int32_t delay) = 0;
};

// The desktop stand-in: every call goes to the "notifications.jsonl" sink, and
// the scheduled notifications are kept in "notifications.json" under the data
// home, so they outlive the process as the phone's do. Registering also
// delivers this install's push token (32 bytes, made once and kept in
// "push_token" under the data home) to the application delegate.
class LocalNotificationDesktop : public ILocalNotification {
public:
    struct Scheduled {
        std::string title;  // empty: none
        std::string body;
        int64_t fireTime = 0;  // Unix seconds
    };

    void registerForNotifications() override;
    void reserved() override {}
    void cancelAll() override;
    void scheduleWithTitle(const std::string& title, const std::string& body, int32_t delay) override;
    void schedule(const std::string& body, int32_t delay) override;

    // The kept notifications; a missing file is an empty list, an unreadable
    // one too (reported on the log, then replaced by the next change).
    static std::vector<Scheduled> loadScheduled(bool* damaged = nullptr);
    // The kept file's text read into list; false (list empty) when it is not
    // a list of {title?, body, fireTime} records.
    static bool parseScheduled(std::string_view text, std::vector<Scheduled>& list);
    static int badgeNumber();

private:
    void add(const Scheduled& entry);
};

class LocalNotification {
public:
    static void create();
    static void cancelAll();
    static void scheduleWithTitle(const std::string& title, const std::string& body, int32_t delay);
    static void schedule(const std::string& body, int32_t delay);

    static ILocalNotification* instance();
    // Tests install their own (ownership passes); null removes the instance.
    static void setInstance(ILocalNotification* instance);
};

// The push token of this install, made on first use; empty when the data home
// cannot be written.
std::vector<uint8_t> installPushToken();

}  // namespace f
