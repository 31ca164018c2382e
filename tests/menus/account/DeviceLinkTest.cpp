// The device menu (22) and its response popup (23): what the typed code
// becomes on the wire, the answers' checks, the popup's messages and the
// stored account, the two hidden entries, and the guards while a request is
// pending or no session runs.
#include "menus/MenuLogicFixture.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UIWidgets.h"
#include "menus/account/StateMenuDevice.h"
#include "online/services/ActivityLog.h"
#include "online/services/ClientServices.h"
#include "protocol/session/Session.h"
#include "protocol/wire/account/LogicDeviceLinkConfirmYesMessage.h"
#include "protocol/wire/account/LogicDeviceLinkEnterCodeMessage.h"
#include "protocol/wire/replay/AskForBattleReplayStreamMessage.h"

namespace {

using kv::StateMenuDevice;
using kv::StateMenuDeviceResponse;

class DeviceLink : public menutest::MenuLogicTest<StateMenuDevice> {
protected:
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        response = new StateMenuDeviceResponse();
        f::StateMachine::registerState(StateMenuDeviceResponse::Id, response);
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        th::setMessageSender([this](std::unique_ptr<QuillonMessage> message) { sent.push_back(std::move(message)); });
        kv::viewedAccountId() = kv::ViewedAccount{};
        open();
    }
    void TearDown() override
    {
        for (auto& message : sent)
            message->destruct();
        th::setMessageSender(nullptr);
        Zenthar::setState(Zenthar::RUN_STATE_NONE);
        kv::viewedAccountId() = kv::ViewedAccount{};
        MenuLogicTest::TearDown();
    }
    // The field's text as the keyboard leaves it, then OK.
    void typeAndOk(const std::string& text)
    {
        state->onTextEdited(text, StateMenuDevice::CodeField);
        press("BUTTON_OK");
    }
    template <class T>
    T* sentAs(size_t index)
    {
        if (index >= sent.size() || sent[index]->getMessageType() != T::MESSAGE_TYPE)
            return nullptr;
        return static_cast<T*>(sent[index].get());
    }
    // Frames until the response popup is up (or not).
    bool responseOpen()
    {
        return framesUntil([] {
            return f::StateMachine::topStateId() == StateMenuDeviceResponse::Id && !f::StateMachine::isTransitioning();
        });
    }
    // The response's OK, then frames until the device menu is back on top.
    bool responseClosed()
    {
        response->onOk(nullptr, f::UIFunctorBase::Up, nullptr);
        return framesUntil([] {
            return f::StateMachine::topStateId() == StateMenuDevice::Id && !f::StateMachine::isTransitioning();
        });
    }

    StateMenuDeviceResponse* response = nullptr;
    std::vector<std::unique_ptr<QuillonMessage>> sent;
};

TEST(DeviceLinkCodes, NormalisedCodesAndReplayEntries)
{
    EXPECT_EQ(StateMenuDevice::normaliseCode(" AbCd EFgh\tjk 23 "), "abcdefghjk23");
    EXPECT_EQ(StateMenuDevice::normaliseCode("   "), "");
    struct Case {
        const char* typed;
        bool replay;
        int32_t high, low;
    } cases[] = {
        {"KR-12-345", true, 12, 345},
        {"KR 12_345", false, 0, 0},          // the prefix's dash is needed
        {"KR_0:7", true, 0, 7},               // "_" and ":" count as "-"
        {"KR-1 2-3 4", true, 12, 34},         // blanks go first
        {"KR-KR-5-6", true, 5, 6},            // every prefix is dropped
        {"KR-1-2-3", false, 0, 0},            // three parts
        {"KR-1", false, 0, 0},                // one part
        {"KR-1-x2", false, 0, 0},             // not a number
        {"KR-1--2", true, 1, 2},              // empty parts dropped
        {"KR-1-2147483648", false, 0, 0},     // overflow
        {"KR-+1-2", false, 0, 0},             // signs are not digits
        {"kr-1-2", false, 0, 0},              // the prefix as typed
        {"K", false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t high = -1, low = -1;
        EXPECT_EQ(StateMenuDevice::parseReplayEntry(c.typed, high, low), c.replay) << c.typed;
        if (c.replay) {
            EXPECT_EQ(high, c.high) << c.typed;
            EXPECT_EQ(low, c.low) << c.typed;
        }
    }
}

// Capitals and blanks go before the code leaves; while it is out, the
// buttons and an outside tap do nothing.
TEST_F(DeviceLink, TheCodeGoesOutNormalisedAndThePendingRequestHoldsTheMenu)
{
    typeAndOk("ABCD efgh JK23");
    ASSERT_EQ(sent.size(), 1u);
    auto* enter = sentAs<LogicDeviceLinkEnterCodeMessage>(0);
    ASSERT_NE(enter, nullptr);
    EXPECT_STREQ(enter->getLinkCode().c_str(), "abcdefghjk23");
    EXPECT_EQ(state->requestState(), StateMenuDevice::CodeSent);
    EXPECT_TRUE(shown("LOADING"));

    press("BUTTON_OK");
    press("LINK_CODE");
    state->touchDown(0, 5, 5, 1.0f);
    state->touchUp(0, 5, 5);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(state->keyboard(), nullptr);
    EXPECT_FALSE(state->closing());
}

// The server names the code it knows (lower case): the typed capitals still
// match, and the confirmation echoes the answer. Another code is error -1.
TEST_F(DeviceLink, AnswersAreCheckedAgainstTheCodeThatWasSent)
{
    typeAndOk("ABCD EFGH JK23");
    state->onDeviceLinkResponseMessageReceived(0, 0, 2, "abcdefghjk23", "nonce");
    ASSERT_EQ(sent.size(), 2u);
    auto* confirm = sentAs<LogicDeviceLinkConfirmYesMessage>(1);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->getAccountId().lowerInt, 2);
    EXPECT_STREQ(confirm->getLinkCode().c_str(), "abcdefghjk23");
    EXPECT_STREQ(confirm->getPassToken().c_str(), "nonce");
    EXPECT_EQ(state->requestState(), StateMenuDevice::Confirmed);
}

TEST_F(DeviceLink, ErrorsPickTheirMessages)
{
    struct Case {
        int32_t result;
        const char* code;
        int32_t title, message;
    } cases[] = {
        {0, "otherotherot", 689, 690}, // a code mismatch is -1
        {1, "abcdefghjk23", 689, 690},
        {4, "abcdefghjk23", 691, 692},
    };
    for (const Case& c : cases) {
        typeAndOk("abcdefghjk23");
        state->onDeviceLinkResponseMessageReceived(c.result, 0, 2, c.code, "nonce");
        ASSERT_TRUE(responseOpen()) << c.result;
        EXPECT_EQ(response->titleText(), c.title) << c.result;
        EXPECT_EQ(response->messageText(), c.message) << c.result;
        EXPECT_EQ(state->requestState(), StateMenuDevice::Idle);
        EXPECT_FALSE(shown("LOADING"));
        ASSERT_TRUE(responseClosed());
    }
    EXPECT_EQ(sent.size(), 3u) << "no confirmation for a refused answer";
    state->onDeviceLinkErrorMessageReceived(0);
    ASSERT_TRUE(responseOpen());
    EXPECT_EQ(response->titleText(), 691);
    for (const std::string& call : services.calls)
        EXPECT_TRUE(call.rfind("store", 0) != 0 && call.rfind("reconnect", 0) != 0) << call;
}

// The account arrives: the popup's OK stores it for the current
// environment and reconnects as it; a token-less or id-less one (or one
// without a connection) only shows 693/694.
TEST_F(DeviceLink, TheLinkedAccountIsStoredOnlyWhole)
{
    struct Case {
        int32_t high, low;
        const char* token;
        bool connection;
        bool stored;
    } cases[] = {
        {0, 2, "0123456789abcdef0123456789abcdef", true, true},
        {-1, 2, "0123456789abcdef0123456789abcdef", true, false},
        {0, -2, "0123456789abcdef0123456789abcdef", true, false},
        {0, 2, "", true, false},
        {0, 2, "0123456789abcdef0123456789abcdef", false, false},
    };
    for (const Case& c : cases) {
        services.calls.clear();
        services.connectionExists = c.connection;
        typeAndOk("abcdefghjk23");
        state->onDeviceLinkDoneMessageReceived(c.high, c.low, c.token);
        ASSERT_TRUE(responseOpen());
        EXPECT_EQ(response->titleText(), c.stored ? 695 : 693);
        EXPECT_EQ(response->messageText(), c.stored ? 696 : 694);
        EXPECT_EQ(state->fieldText(), "");
        ASSERT_TRUE(responseClosed());
        const std::vector<std::string> expected =
            c.stored ? std::vector<std::string>{"store account 0-2 token 32", "reconnect switching"}
                     : std::vector<std::string>{};
        std::vector<std::string> calls;
        for (const std::string& call : services.calls)
            if (call.rfind("store", 0) == 0 || call.rfind("reconnect", 0) == 0)
                calls.push_back(call);
        EXPECT_EQ(calls, expected) << c.high << " " << c.low << " " << c.token;
    }
}

// Without a session the code cannot go out: the menu stays idle and says so
// instead of turning its spinner for good.
TEST_F(DeviceLink, ACodeThatCannotGoOutShowsTheWrongCodeMessage)
{
    Zenthar::setState(Zenthar::RUN_STATE_NONE);
    typeAndOk("abcdefghjk23");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(state->requestState(), StateMenuDevice::Idle);
    EXPECT_FALSE(shown("LOADING"));
    ASSERT_TRUE(responseOpen());
    EXPECT_EQ(response->titleText(), 689);
}

// The wipe is the player's own way to start over on this device: every
// build takes it, compared exactly as typed.
TEST_F(DeviceLink, TheWipeEntryIsExactInEveryBuild)
{
    std::string lower = StateMenuDevice::WipeCode;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    typeAndOk(lower);
    EXPECT_EQ(sent.size(), 1u) << "another case is a link code";
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "wipe"), 0);
    state->onDeviceLinkErrorMessageReceived(1);
    ASSERT_TRUE(responseOpen());
    ASSERT_TRUE(responseClosed());

    typeAndOk(StateMenuDevice::WipeCode);
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "wipe"), 1);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::findInStack(StateMenuDevice::Id) < 0; }));
}

TEST_F(DeviceLink, AReplayEntryAsksForThatAccountsReplays)
{
    typeAndOk("KR-7-1234");
    ASSERT_EQ(sent.size(), 1u);
    auto* ask = sentAs<AskForBattleReplayStreamMessage>(0);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->getAvatarId().higherInt, 7);
    EXPECT_EQ(ask->getAvatarId().lowerInt, 1234);
    EXPECT_EQ(kv::viewedAccountId().high, 7);
    EXPECT_EQ(kv::viewedAccountId().low, 1234);
    EXPECT_TRUE(state->closing());
}

TEST_F(DeviceLink, AnOutsideTapClosesOnlyWhenIdle)
{
    state->touchDown(0, 5, 5, 1.0f);
    state->touchUp(0, 5, 5);
    EXPECT_TRUE(state->closing());
}

}  // namespace
