/*
 * Drives the static support bridge through a fake client and checks both directions: what the
 * bridge hands to the client, and how the client's delegate answers change the shared state. Tags,
 * metadata, form mode and the active conversation are stored first. Building the form copies them
 * into a list of flows, and showing passes that list on, so a later change reaches the form only
 * through another build. The last test swaps in the desktop client, whose answers come through
 * deferred calls, and reads the records it leaves in a file.
 */
#include "../BridgeTestSupport.h"

#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "platform/shell/ShellHooks.h"

namespace {

using Support = f::PlatformSupport;

// A support client that keeps what it was handed.
class RecordingSupportClient : public f::SupportClient {
public:
    // Owned by the client. Tests call it directly to play the answers a real client would send
    // back.
    std::unique_ptr<f::SupportClientDelegate> delegate;
    std::vector<std::string> calls;
    bool formHadFlows = false;
    std::vector<f::SupportClientFlow> shownFlows;
    f::SupportConfig lastConfig;

    void setDelegate(std::unique_ptr<f::SupportClientDelegate> d) override { delegate = std::move(d); }
    void requestUnreadCount(bool notify) override { calls.push_back(notify ? "unread true" : "unread false"); }
    void checkConversationActive() override { calls.push_back("check"); }
    void setUserId(const std::string& id) override { calls.push_back("user " + id); }
    void showForm(const std::string&, const std::vector<f::SupportClientFlow>* flows,
                  const f::SupportConfig& config) override {
        calls.push_back("form");
        // A null list and an empty one both leave shownFlows empty, so this flag is what tells
        // them apart.
        formHadFlows = flows != nullptr;
        shownFlows = flows ? *flows : std::vector<f::SupportClientFlow>{};
        lastConfig = config;
    }
    void showConversation(const f::SupportConfig& config) override {
        calls.push_back("conversation");
        lastConfig = config;
    }
    void showFaq(const std::string& id, const f::SupportConfig& config) override {
        calls.push_back("faq " + id);
        lastConfig = config;
    }
};

// Kind and publish id of each flow, children in brackets.
std::string supportFlowShape(const std::vector<f::SupportClientFlow>& flows) {
    std::string out;
    for (const f::SupportClientFlow& flow : flows) {
        out += out.empty() ? "" : " ";
        out += std::to_string(flow.kind);
        if (!flow.publishId.empty())
            out += ":" + flow.publishId;
        // Kind 4 holds other flows, so it recurses: a form with one child of kind 3 and id 65
        // gives "4[3:65]", and one without children gives "4[]".
        if (flow.kind == 4)
            out += "[" + supportFlowShape(flow.children) + "]";
    }
    return out;
}

class SupportBridgeTest : public kvbridgetest::BridgeEnvironment {
protected:
    RecordingSupportClient client;
    void SetUp() override {
        kvbridgetest::BridgeEnvironment::SetUp();
        // The client has to be set before the delegate is installed, because the delegate goes to
        // the current client and the tests reach it through client.delegate.
        f::PlatformSupport::setClient(&client);
        Support::supportInstallDelegate();
    }
};

TEST_F(SupportBridgeTest, FormStartsWithAConversationOnlyWhenOneIsActive) {
    Support::supportBuildForm();
    // Nine top-level entries; a bracketed form counts as one of them.
    const std::string withoutConversation = "2:1 3:78 4[3:65] 2:6 4[2:2 2:12 2:13 2:15 2:14] 1 0 1 1";
    EXPECT_EQ(supportFlowShape(*Support::builtFlows()), withoutConversation);
    EXPECT_EQ(Support::form().flows.front().displayText, kv::Localization::getTextByIndex(1191).c_str());

    // The answer only changes stored state. The form has to be built again before the extra kind 1
    // entry appears in front and moves the others up by one.
    client.delegate->conversationActive(true);
    Support::supportBuildForm();
    EXPECT_EQ(supportFlowShape(*Support::builtFlows()), "1 " + withoutConversation);
    EXPECT_EQ(Support::form().flows.front().displayText, kv::Localization::getTextByIndex(1176).c_str());
    EXPECT_EQ(Support::form().title, kv::Localization::getTextByIndex(1192).c_str());
}

TEST_F(SupportBridgeTest, EntryTagsFollowTheGlobalTagsWithoutRepeats) {
    // Tags, metadata and mode must be in place before the build, which copies them into each
    // flow's config.
    Support::supportSetTags({"vip", "can't play"});
    Support::supportAddMetadata("level", "12");
    Support::supportSetFormMode(2);
    Support::supportBuildForm();
    const std::vector<f::SupportClientFlow>& flows = *Support::builtFlows();
    ASSERT_GE(flows.size(), 4u);
    // Index 1 is the "3:78" entry only while no conversation is active; an active one would push
    // it to index 2.
    const f::SupportClientFlow& lostAccount = flows[1];
    EXPECT_EQ(lostAccount.publishId, "78");
    EXPECT_EQ(lostAccount.config.tags, (std::vector<std::string>{"vip", "can't play", "lost account"}));
    EXPECT_EQ(lostAccount.config.contactMode, 2);
    ASSERT_TRUE(lostAccount.config.metadata);
    EXPECT_EQ(lostAccount.config.metadata->at("level"), "12");
    // The child of a nested form gets the global tags too, first and in their own order, followed
    // by its own.
    EXPECT_EQ(flows[2].children.at(0).config.tags,
              (std::vector<std::string>{"vip", "can't play", "billing", "can't pay"}));
    EXPECT_EQ(flows.back().config.tags, (std::vector<std::string>{"vip", "can't play", "feedback"}));

    // Clearing drops tags and metadata; twice is harmless. Built flows keep
    // what they were built with.
    Support::supportClearMetadata();
    Support::supportClearMetadata();
    Support::supportShowConversation();
    EXPECT_TRUE(client.lastConfig.tags.empty());
    EXPECT_FALSE(client.lastConfig.metadata);
    // The reference points into the built list, so the form must not be built again before this
    // check.
    EXPECT_EQ(lostAccount.config.metadata->at("level"), "12");
}

TEST_F(SupportBridgeTest, FormModeOutsideZeroToThreeStoresZero) {
    const struct {
        uint32_t mode;
        int stored;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& c : cases) {
        // Starting from 1 shows that the 0 expected for modes 0, 4 and 0xFFFFFFFF was written by
        // the call and not left over from the case before.
        Support::supportSetFormMode(1);
        Support::supportSetFormMode(c.mode);
        EXPECT_EQ(Support::contactMode(), c.stored) << c.mode;
    }
}

TEST_F(SupportBridgeTest, NestedFormsWithoutUsableChildren) {
    Support::SupportFlow nested;
    nested.kind = Support::SupportFlow::NestedForm;
    f::SupportClientFlow flow;
    // A nested form with an empty child list is refused outright.
    EXPECT_FALSE(Support::supportBuildFlow(nested, flow));
    Support::SupportFlow odd;
    odd.kind = 9;
    nested.children = {odd, odd};
    // Two children of unknown kind 9 are both dropped, yet the build succeeds with no children
    // left. What decides is whether the input list was empty, not how many children survive.
    ASSERT_TRUE(Support::supportBuildFlow(nested, flow));
    EXPECT_EQ(flow.kind, 4);
    EXPECT_TRUE(flow.children.empty());
    EXPECT_FALSE(Support::supportBuildFlow(odd, flow));
}

TEST_F(SupportBridgeTest, ShowingBeforeAnyBuildHandsNoFlows) {
    Support::supportShowForm();
    // Before the first build the client gets a null list, not an empty one.
    EXPECT_FALSE(client.formHadFlows);
    Support::supportBuildForm();
    Support::supportShowForm();
    EXPECT_TRUE(client.formHadFlows);
    EXPECT_EQ(client.shownFlows.size(), 9u);
    Support::supportShowFaq("65");
    EXPECT_EQ(client.calls.back(), "faq 65");
}

TEST_F(SupportBridgeTest, DelegateAnswersSetTheSharedState) {
    client.delegate->didReceiveUnreadMessagesCount(3);
    EXPECT_EQ(Support::supportUnreadCount, 3);
    EXPECT_TRUE(Support::supportUnreadChanged);
    client.delegate->sessionBegan();
    EXPECT_TRUE(Support::isSupportSessionActive());
    // A hooks object made on the spot sees the open session, so the answer comes from the bridge's
    // shared state and not from the object.
    EXPECT_TRUE(f::ShellHooks().isSupportOpen());
    // Cleared so that the next check sees only what the end of the session causes: a new unread
    // request with notify set.
    client.calls.clear();
    client.delegate->sessionEnded();
    EXPECT_FALSE(Support::isSupportSessionActive());
    EXPECT_EQ(client.calls, std::vector<std::string>{"unread true"});
    // The shell's default hooks reach the bridge.
    f::ShellHooks defaults;
    client.calls.clear();
    defaults.supportRequestUnreadCount();
    defaults.supportCheckConversation();
    EXPECT_EQ(client.calls, (std::vector<std::string>{"unread true", "check"}));
}

TEST_F(SupportBridgeTest, DesktopStandInAnswersLaterAndRecordsEveryShow) {
    f::DesktopSupport desktop({4, true});
    f::PlatformSupport::setClient(&desktop);
    // SetUp gave the delegate to the recording client, so the new client needs its own before it
    // can answer.
    Support::supportInstallDelegate();
    Support::supportRequestUnreadCount();
    Support::supportCheckConversation();
    // Both requests have been made, but the count stays 0 until the deferred answers are pumped.
    EXPECT_EQ(Support::supportUnreadCount, 0);
    pump();
    EXPECT_EQ(Support::supportUnreadCount, 4);
    EXPECT_TRUE(Support::isConversationActive());

    Support::supportSetTags({"vip"});
    Support::supportAddMetadata("level", "12");
    Support::supportBuildForm();
    Support::supportShowForm();
    // One run delivers the start of the session and the pump below delivers its end, so the open
    // state can be seen only between the two.
    f::DeferredCalls::run();
    EXPECT_TRUE(Support::isSupportSessionActive());
    pump();
    EXPECT_FALSE(Support::isSupportSessionActive());

    const std::vector<Json::Value> records = sinkRecords("support.jsonl");
    ASSERT_EQ(records.size(), 2u);
    const Json::Value& shown = records[1];
    EXPECT_EQ(shown["event"].asString(), "show-form");
    // Ten and not nine, because the pumped answer made a conversation active before the build. The
    // nested form with child 65 therefore sits at index 3 instead of 2.
    ASSERT_EQ(shown["flows"].size(), 10u);
    EXPECT_EQ(shown["flows"][0]["kind"].asInt(), 1);
    EXPECT_EQ(shown["flows"][3]["children"][0]["publishId"].asString(), "65");
    // One global tag, "vip", takes index 0 and "billing" index 1, which leaves "can't pay" at 2.
    EXPECT_EQ(shown["flows"][3]["children"][0]["config"]["tags"][2].asString(), "can't pay");
    EXPECT_EQ(shown["config"]["metadata"]["level"].asString(), "12");
    EXPECT_EQ(shown["config"]["tags"][0].asString(), "vip");
}

}  // namespace
