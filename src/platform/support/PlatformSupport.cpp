/*
 * Keeps one process-wide record of support state and turns it into the configurations and flow
 * trees handed to the installed client. Requests go out through the client, and its answers come
 * back through the delegate into the on... functions, which store them for the game to read.
 * Metadata, tags and contact mode are copied or shared into a configuration when it is built, so
 * they must be set first. The usual order is setClient, supportInstallDelegate,
 * supportCheckConversation, supportBuildForm, then supportShowForm.
 */
#include "platform/support/PlatformSupport.h"

#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "platform/sink/PlatformLog.h"

#include <algorithm>
#include <map>
#include <memory>

namespace f {

int32_t PlatformSupport::supportUnreadCount = 0;
// Raised by onUnreadCount even when the new count equals the old one, so it means "an answer came
// in", not "the number differs".
bool PlatformSupport::supportUnreadChanged = false;

namespace {

struct SupportBridgeState {
    // Borrowed, not owned: whoever called setClient must keep the client alive or set null before
    // destroying it.
    SupportClient* client = nullptr;
    bool sessionActive = false;
    bool conversationActive = false;
    int contactMode = 0;
    // Replaced as a whole and not edited in place, because built configurations point to the same
    // map.
    std::shared_ptr<std::map<std::string, std::string>> metadata;
    std::vector<std::string> globalTags;
    PlatformSupport::SupportForm form;
    // Tells "never built" from "built": builtFlows and supportShowForm hand out null until this is
    // set.
    bool built = false;
    std::vector<SupportClientFlow> flows;
};

// Created on first use, so it works even when called during static initialisation. Access takes no
// lock; it relies on the delegate's callbacks arriving on the main thread.
SupportBridgeState& supportBridgeState() {
    static SupportBridgeState state;
    return state;
}

// The text is looked up and copied at the time of the call, so a built form keeps its wording
// until the next supportBuildForm.
std::string supportText(int index) { return kv::Localization::getTextByIndex(index).c_str(); }

// The client's delegate: every answer goes to the bridge's state.
class SupportBridgeDelegate : public SupportClientDelegate {
public:
    // All three kinds of count end in the same field; the one that arrives last wins.
    void didReceiveNotificationCount(int count) override { PlatformSupport::onUnreadCount(count); }
    void didReceiveInAppNotificationCount(int count) override { PlatformSupport::onUnreadCount(count); }
    void didReceiveUnreadMessagesCount(int count) override { PlatformSupport::onUnreadCount(count); }
    void sessionBegan() override { PlatformSupport::onSessionBegan(); }
    void sessionEnded() override { PlatformSupport::onSessionEnded(); }
    void conversationActive(bool active) override { PlatformSupport::onConversationActive(active); }
};

// publishId must not be null, since it is assigned to a std::string; kinds without an id pass "".
PlatformSupport::SupportFlow supportEntry(int textIndex, int kind, const char* publishId,
                                          std::vector<std::string> tags = {}) {
    PlatformSupport::SupportFlow flow;
    flow.displayText = supportText(textIndex);
    flow.kind = kind;
    flow.publishId = publishId;
    // Empty tags are skipped.
    tags.erase(std::remove(tags.begin(), tags.end(), std::string()), tags.end());
    flow.tags = std::move(tags);
    return flow;
}

}  // namespace

void PlatformSupport::setClient(SupportClient* client) { supportBridgeState().client = client; }

SupportClient* PlatformSupport::client() { return supportBridgeState().client; }

// Works on the client set at this moment. After setClient installs a different one, call this
// again, or its answers do not reach the bridge.
void PlatformSupport::supportInstallDelegate() {
    if (SupportClient* c = client())
        c->setDelegate(std::make_unique<SupportBridgeDelegate>());
}

void PlatformSupport::supportRequestUnreadCount() {
    if (SupportClient* c = client())
        c->requestUnreadCount(true);
}

void PlatformSupport::supportCheckConversation() {
    if (SupportClient* c = client())
        c->checkConversationActive();
}

// Drops only the bridge's own reference to the map, so configurations built earlier keep their
// metadata. Contact mode and user id are untouched.
void PlatformSupport::supportClearMetadata() {
    SupportBridgeState& state = supportBridgeState();
    state.metadata.reset();
    state.globalTags.clear();
}

void PlatformSupport::supportAddMetadata(const std::string& key, const std::string& value) {
    SupportBridgeState& state = supportBridgeState();
    // Configurations already built share the old dictionary; keep it intact.
    auto fresh = state.metadata ? std::make_shared<std::map<std::string, std::string>>(*state.metadata)
                                : std::make_shared<std::map<std::string, std::string>>();
    (*fresh)[key] = value;
    // Example: a flow built with {a} still sees {a} after b is added here, while the next
    // configuration sees {a, b}.
    state.metadata = std::move(fresh);
}

void PlatformSupport::supportSetTags(const std::vector<std::string>& tags) { supportBridgeState().globalTags = tags; }

// Handed straight on and not stored, so an id given while no client is set is lost.
void PlatformSupport::supportSetUserId(const std::string& id) {
    if (SupportClient* c = client())
        c->setUserId(id);
}

// The unsigned parameter covers negative values too: 3 stays 3, 4 becomes 0, and -1 arrives as
// 4294967295 and also becomes 0.
void PlatformSupport::supportSetFormMode(uint32_t mode) { supportBridgeState().contactMode = mode < 4 ? int(mode) : 0; }

SupportConfig PlatformSupport::supportBuildConfig(const std::vector<std::string>& entryTags) {
    const SupportBridgeState& state = supportBridgeState();
    SupportConfig config;
    config.fullPrivacy = false;
    config.contactMode = state.contactMode;
    config.askConversationResolution = true;
    config.showSearchOnNewConversation = true;
    config.tags = state.globalTags;
    // Global tags come first, then the entry's tags not yet in the list: global {"vip", "bug"}
    // with entry {"bug", "pay"} gives {"vip", "bug", "pay"}.
    for (const std::string& tag : entryTags)
        if (std::find(config.tags.begin(), config.tags.end(), tag) == config.tags.end())
            config.tags.push_back(tag);
    config.metadata = state.metadata;
    return config;
}

// Calls itself for the children of nested forms. The output is reset first so a reused flow
// carries nothing over; after false it may still hold kind and text, and the caller must discard
// it.
bool PlatformSupport::supportBuildFlow(const SupportFlow& entry, SupportClientFlow& flow) {
    flow = SupportClientFlow();
    flow.kind = entry.kind;
    flow.displayText = entry.displayText;
    switch (entry.kind) {
    case SupportFlow::FaqList:
    case SupportFlow::Conversation:
        flow.config = supportBuildConfig(entry.tags);
        return true;
    case SupportFlow::FaqSection:
    case SupportFlow::SingleFaq:
        flow.publishId = entry.publishId;
        flow.config = supportBuildConfig(entry.tags);
        return true;
    case SupportFlow::NestedForm:
        if (entry.children.empty())
            return false;
        // A child that cannot be converted is left out without failing its parent.
        for (const SupportFlow& child : entry.children) {
            SupportClientFlow converted;
            if (supportBuildFlow(child, converted))
                flow.children.push_back(std::move(converted));
        }
        return true;
    default:
        return false;
    }
}

void PlatformSupport::supportBuildForm() {
    SupportBridgeState& state = supportBridgeState();
    SupportForm& form = state.form;
    form.flows.clear();
    form.title = supportText(1192);
    // The answer to a check made just before may not be in yet: the
    // previous answer holds then.
    if (state.conversationActive)
        form.addFlow(supportEntry(1176, SupportFlow::Conversation, ""));
    form.addFlow(supportEntry(1191, SupportFlow::FaqSection, "1"));
    form.addFlow(supportEntry(1179, SupportFlow::SingleFaq, "78", {"lost account", "can't play"}));
    // addChildFlow attaches to the last top-level entry, so children must directly follow their
    // parent. If the entry for section "6" were added before the child below, that child would
    // land under the section, where supportBuildFlow ignores children.
    form.addFlow(supportEntry(1177, SupportFlow::NestedForm, ""));
    form.addChildFlow(supportEntry(1178, SupportFlow::SingleFaq, "65", {"billing", "can't pay"}));
    form.addFlow(supportEntry(1180, SupportFlow::FaqSection, "6"));
    form.addFlow(supportEntry(1181, SupportFlow::NestedForm, ""));
    form.addChildFlow(supportEntry(1182, SupportFlow::FaqSection, "2"));
    form.addChildFlow(supportEntry(1183, SupportFlow::FaqSection, "12"));
    form.addChildFlow(supportEntry(1184, SupportFlow::FaqSection, "13"));
    form.addChildFlow(supportEntry(1185, SupportFlow::FaqSection, "15"));
    form.addChildFlow(supportEntry(1186, SupportFlow::FaqSection, "14"));
    form.addFlow(supportEntry(1190, SupportFlow::Conversation, "", {"report name"}));
    form.addFlow(supportEntry(1189, SupportFlow::FaqList, ""));
    form.addFlow(supportEntry(1187, SupportFlow::Conversation, "", {"bug"}));
    form.addFlow(supportEntry(1188, SupportFlow::Conversation, "", {"feedback"}));

    std::vector<SupportClientFlow> flows;
    for (const SupportFlow& entry : form.flows) {
        SupportClientFlow flow;
        if (supportBuildFlow(entry, flow))
            flows.push_back(std::move(flow));
    }
    // Replaces the elements of the list that builtFlows points to; references to single flows from
    // an earlier build become invalid.
    state.flows = std::move(flows);
    state.built = true;
}

// Shows the last built form and does not rebuild it. The configuration passed here is fresh, but
// each flow keeps the tags, metadata and contact mode from its build.
void PlatformSupport::supportShowForm() {
    const SupportBridgeState& state = supportBridgeState();
    if (SupportClient* c = client())
        c->showForm(state.form.title, state.built ? &state.flows : nullptr, supportBuildConfig({}));
}

void PlatformSupport::supportShowConversation() {
    if (SupportClient* c = client())
        c->showConversation(supportBuildConfig({}));
}

void PlatformSupport::supportShowFaq(const std::string& publishId) {
    if (SupportClient* c = client())
        c->showFaq(publishId, supportBuildConfig({}));
}

bool PlatformSupport::isSupportSessionActive() { return supportBridgeState().sessionActive; }

const PlatformSupport::SupportForm& PlatformSupport::form() { return supportBridgeState().form; }

const std::vector<SupportClientFlow>* PlatformSupport::builtFlows() {
    const SupportBridgeState& state = supportBridgeState();
    return state.built ? &state.flows : nullptr;
}

bool PlatformSupport::isConversationActive() { return supportBridgeState().conversationActive; }

int PlatformSupport::contactMode() { return supportBridgeState().contactMode; }

// The state is overwritten by a new one, so the client pointer has to be saved across the
// assignment. The client's delegate is not touched and can still report afterwards.
void PlatformSupport::reset() {
    SupportBridgeState& state = supportBridgeState();
    SupportClient* keep = state.client;
    state = SupportBridgeState();
    state.client = keep;
    supportUnreadCount = 0;
    supportUnreadChanged = false;
}

void PlatformSupport::onUnreadCount(int count) {
    supportUnreadCount = count;
    supportUnreadChanged = true;
}

void PlatformSupport::onSessionBegan() { supportBridgeState().sessionActive = true; }

void PlatformSupport::onSessionEnded() {
    // Lowered before the request below, so an answer that comes back sees the session as over.
    supportBridgeState().sessionActive = false;
    if (SupportClient* c = client())
        c->requestUnreadCount(true);
    PlatformLog::system("Support session ended");
}

// Only stores the answer; the conversation entry appears or goes at the next supportBuildForm.
void PlatformSupport::onConversationActive(bool active) { supportBridgeState().conversationActive = active; }

}  // namespace f
