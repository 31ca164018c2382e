#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace f {

// The settings every support contact carries.
struct SupportConfig {
    bool fullPrivacy = false;
    int contactMode = 0;
    bool askConversationResolution = true;
    bool showSearchOnNewConversation = true;
    std::vector<std::string> tags;
    // Null when no metadata was added since the last clear.
    std::shared_ptr<const std::map<std::string, std::string>> metadata;
};

// One flow of the support client: kinds 0 FAQ list, 1 conversation, 2 FAQ
// section, 3 single FAQ, 4 nested form (children only).
struct SupportClientFlow {
    int kind = 0;
    std::string displayText;
    std::string publishId;
    SupportConfig config;
    std::vector<SupportClientFlow> children;
};

// How the support client reports back.
class SupportClientDelegate {
public:
    virtual ~SupportClientDelegate() = default;
    virtual void didReceiveNotificationCount(int count) = 0;
    virtual void didReceiveInAppNotificationCount(int count) = 0;
    virtual void didReceiveUnreadMessagesCount(int count) = 0;
    virtual void sessionBegan() = 0;
    virtual void sessionEnded() = 0;
    virtual void conversationActive(bool active) = 0;
};

// The hosted customer-support client. Answers arrive later on the main
// thread through the delegate.
class SupportClient {
public:
    virtual ~SupportClient() = default;
    // The client keeps the delegate.
    virtual void setDelegate(std::unique_ptr<SupportClientDelegate> delegate) = 0;
    virtual void requestUnreadCount(bool notify) = 0;
    virtual void checkConversationActive() = 0;
    virtual void setUserId(const std::string& id) = 0;
    // flows is null when no form was built.
    virtual void showForm(const std::string& title, const std::vector<SupportClientFlow>* flows,
                          const SupportConfig& config) = 0;
    virtual void showConversation(const SupportConfig& config) = 0;
    virtual void showFaq(const std::string& publishId, const SupportConfig& config) = 0;
};

struct DesktopSupportSettings {
    int unreadCount = 0;
    bool conversationActive = false;
};

// The desktop stand-in: counts and the conversation answer come from the
// settings; a shown screen begins a session that ends at the next pump. Every
// call is noted in "support.jsonl" (shows with the form tree, metadata and
// tags).
class DesktopSupport : public SupportClient {
public:
    explicit DesktopSupport(DesktopSupportSettings settings = {});
    ~DesktopSupport() override;
    void setDelegate(std::unique_ptr<SupportClientDelegate> delegate) override;
    void requestUnreadCount(bool notify) override;
    void checkConversationActive() override;
    void setUserId(const std::string& id) override;
    void showForm(const std::string& title, const std::vector<SupportClientFlow>* flows,
                  const SupportConfig& config) override;
    void showConversation(const SupportConfig& config) override;
    void showFaq(const std::string& publishId, const SupportConfig& config) override;

    DesktopSupportSettings& settings() { return m_settings; }

private:
    void runSession();
    template <typename Call>
    void later(Call call);

    DesktopSupportSettings m_settings;
    std::unique_ptr<SupportClientDelegate> m_delegate;
    std::shared_ptr<bool> m_alive;
};

}  // namespace f
