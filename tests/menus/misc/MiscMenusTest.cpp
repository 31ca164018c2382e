// The error screen's support entry and the name entry.
#include "menus/misc/StateMenuProfile.h"
#include "menus/misc/StateWait.h"
#include "menus/misc/Support.h"

#include "menus/MenuTestSupport.h"
#include "platform/support/PlatformSupport.h"

namespace {

// Drives the support entry and the name entry against fakes. A recording client is installed in
// the global PlatformSupport, so after kv::openSupport its list tells which support screen was
// asked for and in what order. The name entry runs as a registered state on top of state 0 in the
// shared StateMachine, and its outcome is read from its phase, the toasts and the recorded service
// calls. Both halves work on global state, which the fixtures put in place before each test.
class RecordingSupport : public f::SupportClient {
public:
    std::vector<std::string> shown;
    void setDelegate(std::unique_ptr<f::SupportClientDelegate>) override {}
    void requestUnreadCount(bool) override {}
    void checkConversationActive() override {}
    void setUserId(const std::string&) override {}
    void showForm(const std::string&, const std::vector<f::SupportClientFlow>*, const f::SupportConfig&) override
    {
        shown.push_back("form");
    }
    void showConversation(const f::SupportConfig&) override { shown.push_back("conversation"); }
    void showFaq(const std::string& id, const f::SupportConfig&) override { shown.push_back("faq " + id); }
};

class SupportEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        f::PlatformSupport::reset();
        f::PlatformSupport::setClient(&client);
        // The opened flag outlives a test. It starts false so that finding it true later proves
        // that openSupport raised it.
        kv::supportOpened() = false;
    }
    void TearDown() override
    {
        // The client is a member of the fixture, and the platform holds its address. It is
        // detached here because the pointer would dangle once the fixture is destroyed.
        f::PlatformSupport::setClient(nullptr);
        f::PlatformSupport::reset();
        f::PlatformSupport::supportUnreadCount = 0;
    }
    RecordingSupport client;
};

TEST_F(SupportEntry, HelpOpensTheConversationWithARepliesWaitingElseTheForm)
{
    // Two waiting replies send the first call to the conversation, and that call also zeroes the
    // count. The second call therefore finds 0 and opens the form.
    f::PlatformSupport::supportUnreadCount = 2;
    kv::openSupport("", nullptr);
    EXPECT_EQ(f::PlatformSupport::supportUnreadCount, 0);
    EXPECT_TRUE(kv::supportOpened());
    kv::openSupport("", nullptr);
    EXPECT_EQ(client.shown, (std::vector<std::string>{"conversation", "form"}));
    EXPECT_EQ(f::PlatformSupport::contactMode(), 0);
}

TEST_F(SupportEntry, OnlyTheOneSectionLetsThePlayerWriteToSupport)
{
    const struct {
        const char* id;
        int mode;
    } cases[] = {{kv::SupportContactSection, 0}, {"87", 3}, {"8", 3}, {"841", 3}};
    for (const auto& c : cases) {
        kv::openSupport(c.id, nullptr);
        EXPECT_EQ(f::PlatformSupport::contactMode(), c.mode) << c.id;
        // The list keeps growing through the loop, so only its last entry belongs to the current
        // id.
        EXPECT_EQ(client.shown.back(), std::string("faq ") + c.id);
    }
}

class NameEntry : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        profile = new kv::StateMenuProfile();
        f::StateMachine::registerState(kv::StateMenuProfile::Id, profile);
        registerOthers({kv::StateMenuProfile::Id});
        f::StateMachine::pushInitial(0);
        f::StateMachine::push(kv::StateMenuProfile::Id, 1);
        // Opening the entry may already have called the services. Clearing here leaves each test
        // with its own calls alone.
        services.calls.clear();
    }
    kv::StateMenuProfile* profile = nullptr;
};

TEST_F(NameEntry, AShortNameNeverReachesTheServer)
{
    EXPECT_EQ(kv::StateMenuProfile::listener(), profile);
    // Two letters are refused locally: the keyboard phase returns with one toast and no request.
    // The five letters of the next name pass, so the shortest accepted length lies between three
    // and five.
    profile->onTextEntered("ab", kv::StateMenuProfile::NameField);
    EXPECT_EQ(profile->phase(), kv::StateMenuProfile::OpenKeyboard);
    ASSERT_EQ(services.toasts.size(), 1u);
    EXPECT_EQ(services.toasts[0].text, kv::Localization::getTextByIndex(kv::StateMenuProfile::TooShortText).c_str());
    EXPECT_FALSE(services.called("change name ab"));
    profile->onTextEntered("Korva", kv::StateMenuProfile::NameField);
    EXPECT_EQ(profile->phase(), kv::StateMenuProfile::Waiting);
    EXPECT_TRUE(services.called("change name Korva"));
    EXPECT_TRUE(services.called("clan refresh"));
}

TEST_F(NameEntry, OnlyTheServersConfirmationCloses)
{
    profile->onBack();
    profile->touchDown(1, 5, 5, 1.0f);
    profile->touchUp(1, 5, 5);
    // Thirty frames give a wrongly requested pop time to take effect before the top state is
    // checked.
    frames(30);
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateMenuProfile::Id);
    // Both refusals lead back to the keyboard, but only reason 0 adds a toast. Reason 1 goes first
    // so that the empty toast list means something.
    profile->avatarDataReceived(kv::StateMenuProfile::NameRefused, 1);
    EXPECT_TRUE(services.toasts.empty()) << "a refusal of another reason has no toast";
    EXPECT_EQ(profile->phase(), kv::StateMenuProfile::OpenKeyboard);
    profile->avatarDataReceived(kv::StateMenuProfile::NameRefused, 0);
    ASSERT_EQ(services.toasts.size(), 1u);
    EXPECT_EQ(services.toasts[0].text, kv::Localization::getTextByIndex(1870).c_str());
    profile->avatarDataReceived(kv::StateMenuProfile::NameApplied, 0);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }, 60));
    EXPECT_EQ(profile->phase(), kv::StateMenuProfile::Closing);
    EXPECT_EQ(kv::StateMenuProfile::listener(), nullptr);
}

// An acceptance arriving while the entry still fades in closes it once the
// fade is over (a pop requested then would be dropped).
TEST_F(NameEntry, AnAcceptanceDuringItsOpeningClosesItAfterwards)
{
    f::StateMachine::pop();
    f::StateMachine::requestPush(kv::StateMenuProfile::Id, 1);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateMenuProfile::Id; }, 60));
    // Guards the premise: with the fade already over, the acceptance would close the entry
    // directly and the test would not cover the deferred close.
    ASSERT_TRUE(f::StateMachine::isTransitioning());
    profile->avatarDataReceived(kv::StateMenuProfile::NameApplied, 0);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }, 120));
}

TEST_F(NameEntry, TheErrorScreenNamesTheMissingPack)
{
    // The screen is built without being registered or pushed, so setMode alone has to supply the
    // nodes and the HELP listener. The sentence itself is checked through missingPackText, not
    // through the node.
    kv::StateWait wait;
    wait.setMode(1);
    auto* text = wait.rootNode()->findChild("TEXT", false);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(wait.rootNode()->findChild("HELP", false)->getListener(), nullptr);
    EXPECT_EQ(kv::missingPackText("PVRTC.bin"), "Download the PVRTC.bin textures");
}

}  // namespace
