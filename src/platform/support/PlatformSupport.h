#pragma once

#include "platform/support/SupportClient.h"

#include <cstdint>
#include <string>
#include <vector>

namespace f {

// The customer-support bridge: the support state the game reads, the
// metadata and tags of every contact, the help form and the ways of showing
// it, over the installed support client (none: calls that need it do
// nothing).
class PlatformSupport {
public:
    // One entry of the help form.
    struct SupportFlow {
        enum Kind { FaqList = 0, Conversation = 1, FaqSection = 2, SingleFaq = 3, NestedForm = 4 };
        std::string displayText;
        int kind = FaqList;
        std::string publishId;
        std::vector<std::string> tags;
        std::vector<SupportFlow> children;
    };
    struct SupportForm {
        std::string title;
        std::vector<SupportFlow> flows;
        void addFlow(SupportFlow flow) { flows.push_back(std::move(flow)); }
        // To the last top-level entry; nothing when there is none.
        void addChildFlow(SupportFlow flow) {
            if (!flows.empty())
                flows.back().children.push_back(std::move(flow));
        }
    };

    // Shared with the resource bar, the options menu and the save file.
    static int32_t supportUnreadCount;
    static bool supportUnreadChanged;

    // The client the bridge talks to; the caller keeps ownership. Null for none.
    static void setClient(SupportClient* client);
    static SupportClient* client();

    static void supportInstallDelegate();
    static void supportRequestUnreadCount();
    static void supportCheckConversation();
    static void supportClearMetadata();
    static void supportAddMetadata(const std::string& key, const std::string& value);
    static void supportSetTags(const std::vector<std::string>& tags);
    static void supportSetUserId(const std::string& id);
    // Modes 0-3; anything else stores 0.
    static void supportSetFormMode(uint32_t mode);
    static void supportBuildForm();
    static void supportShowForm();
    static void supportShowConversation();
    static void supportShowFaq(const std::string& publishId);
    static bool isSupportSessionActive();

    // One entry as a client flow; false when it gives none.
    static bool supportBuildFlow(const SupportFlow& entry, SupportClientFlow& flow);
    static SupportConfig supportBuildConfig(const std::vector<std::string>& entryTags);

    // Read access for the menus and tests.
    static const SupportForm& form();
    // Null before the first build.
    static const std::vector<SupportClientFlow>* builtFlows();
    static bool isConversationActive();
    static int contactMode();
    // Back to the start state (tests); the client stays.
    static void reset();

    // The delegate's callbacks land here.
    static void onUnreadCount(int count);
    static void onSessionBegan();
    static void onSessionEnded();
    static void onConversationActive(bool active);
};

}  // namespace f
