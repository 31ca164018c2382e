/*
 * Stands in for a support client on the desktop: it shows nothing, writes what it was asked to
 * show as JSON records to "support.jsonl", and answers its delegate from the settings. Records are
 * written at once, inside the call, while delegate calls are posted through DeferredCalls and so
 * arrive afterwards. The show methods share one path: build a record, write it, then play a short
 * session of began and ended. Posted calls hold a weak reference to m_alive, which ties them to
 * the object's lifetime.
 */
#include "platform/support/SupportClient.h"

#include "platform/sink/JsonLinesSink.h"
#include "platform/store/DeferredCalls.h"

#include <json/json.h>

namespace f {

namespace {

const JsonLinesSink& supportSink() {
    static const JsonLinesSink sink("support.jsonl");
    return sink;
}

Json::Value supportConfigJson(const SupportConfig& config) {
    Json::Value out(Json::objectValue);
    out["fullPrivacy"] = config.fullPrivacy;
    out["contactMode"] = config.contactMode;
    out["askResolution"] = config.askConversationResolution;
    out["searchOnNewConversation"] = config.showSearchOnNewConversation;
    // Assigned as an array first, so that a config without tags is written as [] and not as null.
    Json::Value& tags = out["tags"] = Json::Value(Json::arrayValue);
    for (const std::string& tag : config.tags)
        tags.append(tag);
    // Absent metadata becomes null, while present but empty metadata becomes {}, so the record
    // keeps the two apart.
    if (config.metadata) {
        Json::Value& metadata = out["metadata"] = Json::Value(Json::objectValue);
        for (const auto& [key, value] : *config.metadata)
            metadata[key] = value;
    } else {
        out["metadata"] = Json::Value();
    }
    return out;
}

// Recurses through nested flows. Kind 4 returns early with only its children, so it has neither
// publishId nor config: a kind 4 flow holding one kind 2 flow gives kind, text and a children
// array whose single entry has kind, text, publishId and config.
Json::Value supportFlowJson(const SupportClientFlow& flow) {
    Json::Value out(Json::objectValue);
    out["kind"] = flow.kind;
    out["text"] = flow.displayText;
    if (flow.kind == 4) {
        Json::Value& children = out["children"] = Json::Value(Json::arrayValue);
        for (const SupportClientFlow& child : flow.children)
            children.append(supportFlowJson(child));
        return out;
    }
    if (flow.kind == 2 || flow.kind == 3)
        out["publishId"] = flow.publishId;
    out["config"] = supportConfigJson(flow.config);
    return out;
}

}  // namespace

DesktopSupport::DesktopSupport(DesktopSupportSettings settings)
    : m_settings(settings), m_alive(std::make_shared<bool>(true)) {}

DesktopSupport::~DesktopSupport() = default;

// The delegate is looked up when the posted call runs, not when it is queued: one set in between
// gets the answer, and with none the answer is dropped. The alive test must come first, since
// reading m_delegate through a destroyed object would be invalid.
template <typename Call>
void DesktopSupport::later(Call call) {
    std::weak_ptr<bool> alive = m_alive;
    DeferredCalls::post([this, alive, call] {
        if (!alive.expired() && m_delegate)
            call(*m_delegate);
    });
}

void DesktopSupport::setDelegate(std::unique_ptr<SupportClientDelegate> delegate) {
    // Takes ownership and destroys the previous delegate; answers already queued go to the new
    // one.
    m_delegate = std::move(delegate);
    Json::Value record(Json::objectValue);
    record["event"] = "install";
    supportSink().write(record);
}

void DesktopSupport::requestUnreadCount(bool notify) {
    (void)notify;
    // Copied now, so the answer carries the value from the time of the request.
    const int count = m_settings.unreadCount;
    later([count](SupportClientDelegate& d) { d.didReceiveUnreadMessagesCount(count); });
}

void DesktopSupport::checkConversationActive() {
    const bool active = m_settings.conversationActive;
    later([active](SupportClientDelegate& d) { d.conversationActive(active); });
}

void DesktopSupport::setUserId(const std::string& id) {
    Json::Value record(Json::objectValue);
    record["event"] = "user-id";
    record["id"] = id;
    supportSink().write(record);
}

void DesktopSupport::runSession() {
    later([](SupportClientDelegate& d) { d.sessionBegan(); });
    // Nobody reads the stand-in's screen: the session ends one pump later.
    std::weak_ptr<bool> alive = m_alive;
    DeferredCalls::post([this, alive] {
        // The end is queued only once this call runs, which keeps it behind sessionBegan. The
        // alive test is needed here too, because later() itself reads m_alive.
        if (!alive.expired())
            later([](SupportClientDelegate& d) { d.sessionEnded(); });
    });
}

void DesktopSupport::showForm(const std::string& title, const std::vector<SupportClientFlow>* flows,
                              const SupportConfig& config) {
    Json::Value record(Json::objectValue);
    record["event"] = "show-form";
    record["title"] = title;
    // A null pointer is recorded as null and an empty list as [].
    if (flows) {
        Json::Value& list = record["flows"] = Json::Value(Json::arrayValue);
        for (const SupportClientFlow& flow : *flows)
            list.append(supportFlowJson(flow));
    } else {
        record["flows"] = Json::Value();
    }
    record["config"] = supportConfigJson(config);
    supportSink().write(record);
    runSession();
}

void DesktopSupport::showConversation(const SupportConfig& config) {
    Json::Value record(Json::objectValue);
    record["event"] = "show-conversation";
    record["config"] = supportConfigJson(config);
    supportSink().write(record);
    runSession();
}

void DesktopSupport::showFaq(const std::string& publishId, const SupportConfig& config) {
    Json::Value record(Json::objectValue);
    record["event"] = "show-faq";
    record["publishId"] = publishId;
    record["config"] = supportConfigJson(config);
    supportSink().write(record);
    runSession();
}

}  // namespace f
