// The account-already-bound popup (60): the bound-account answer fills it
// (situation by the account's class), loading the other account switches,
// stores and reconnects only for a whole account, and declining reopens it
// offering the bind.
#include "menus/MenuLogicFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UIWidgets.h"
#include "foundation/localisation/Localization.h"
#include "menus/account/StateMenuAccountAlreadyBound.h"
#include "menus/hub/StateMain.h"
#include "online/services/Binding.h"
#include "online/services/ClientServices.h"
#include "online/web/WebProfile.h"
#include "protocol/session/Session.h"
#include "protocol/wire/account/AccountSwitchedMessage.h"

namespace {

using kv::StateMenuAccountAlreadyBound;

// Drives the popup from the social answer to its effects. Each test feeds a bound account record
// through the registered social callback, which sets the popup's static situation, platform and
// held account before any popup is open; opening it then shows the texts, and pressing a button
// acts on that data. The results are read in three places: the messages caught in a list, the
// store and reconnect entries of the recorded service calls, and the hub's bit in the web
// profile's flags. Because the popup's data is static, it outlasts each opening, and a test sends
// a new answer before relying on it.
class AccountAlreadyBound : public menutest::MenuLogicTest<StateMenuAccountAlreadyBound> {
protected:
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        // The lambda takes ownership of each message, so a test can inspect it after the press. It
        // captures this fixture, which is why TearDown has to remove the sender before the fixture
        // goes.
        th::setMessageSender([this](std::unique_ptr<QuillonMessage> message) { sent.push_back(std::move(message)); });
        kv::registerSocialCallbacks();
    }
    void TearDown() override
    {
        // Each message gets its destruct() call here, while the list still owns it; the memory
        // itself is freed later with the unique_ptrs.
        for (auto& message : sent)
            message->destruct();
        kv::unregisterSocialCallbacks();
        th::setMessageSender(nullptr);
        Zenthar::setState(Zenthar::RUN_STATE_NONE);
        MenuLogicTest::TearDown();
    }
    // The server's answer for a Facebook login bound to account (high, low).
    void boundElsewhere(int32_t high, int32_t low, const char* token, int32_t code = 5)
    {
        // The record lives only until this helper returns, so whatever the popup shows later has
        // to be taken during the callback.
        th::Binding::BoundAccountRecord record;
        record.accountHigh = high;
        record.accountLow = low;
        record.passToken = token;
        record.firstDisplayText = "Bo";
        record.displayNumber = 3100;
        record.secondDisplayText = "Keepers";
        kv::onSocialData(code, &record, nullptr);
    }
    std::string text(const char* name)
    {
        // The text area is tried first, then the plain label. A node of neither type gives an
        // empty string, so a comparison with a real text fails instead of crashing.
        if (auto* area = dynamic_cast<f::UINodeItemTextArea*>(node(name)))
            return area->text;
        auto* label = dynamic_cast<f::UINodeItemText*>(node(name));
        return label != nullptr ? label->text : std::string();
    }
    void openSettled()
    {
        open();
        // A failed ASSERT leaves only this helper, not the test that called it. The wait gives up
        // after framesUntil's default limit.
        ASSERT_TRUE(framesUntil([] { return !f::StateMachine::isTransitioning(); }));
    }
    std::vector<std::string> accountCalls() const
    {
        std::vector<std::string> calls;
        // rfind with position 0 is a prefix test, so other recorded calls, such as sounds, don't
        // disturb the exact comparisons in the tests.
        for (const std::string& call : services.calls)
            if (call.rfind("store", 0) == 0 || call.rfind("reconnect", 0) == 0)
                calls.push_back(call);
        return calls;
    }

    std::vector<std::unique_ptr<QuillonMessage>> sent;
};

TEST_F(AccountAlreadyBound, TextsFillThePlaceholdersByProvider)
{
    // Class 1 (load): the name, the number (0 below 1) and the clan; class 3
    // and the refused switch (bind): the provider's own texts.
    const kv::AlreadyBoundTexts load = kv::alreadyBoundTexts(1, 1, "Bo", 0, "");
    EXPECT_EQ(load.header, kv::Localization::getTextByIndex(719).c_str());
    EXPECT_NE(load.message.find("Bo"), std::string::npos) << load.message;
    EXPECT_NE(load.message.find(" 0 "), std::string::npos) << load.message;
    EXPECT_EQ(load.message.find("<"), std::string::npos) << load.message;
    EXPECT_EQ(load.message.find("[C2]"), std::string::npos) << "no clan, no clan text: " << load.message;
    EXPECT_EQ(load.button, kv::Localization::getTextByIndex(763).c_str());
    const kv::AlreadyBoundTexts clan = kv::alreadyBoundTexts(2, 1, "Bo", 3100, "Keepers");
    EXPECT_EQ(clan.header, kv::Localization::getTextByIndex(720).c_str());
    EXPECT_NE(clan.message.find("3100"), std::string::npos) << clan.message;
    EXPECT_NE(clan.message.find(std::string(", ") + kv::Localization::getTextByIndex(718).c_str() + " [C2]Keepers[C1]"),
              std::string::npos)
        << clan.message;
    // Even an empty name has to replace its placeholder.
    EXPECT_EQ(kv::alreadyBoundTexts(3, 1, "", 5, "").message.find("<name>"), std::string::npos);
    for (int32_t situation : {2, 3}) {
        for (int32_t platform : {1, 2, 3}) {
            const kv::AlreadyBoundTexts bind = kv::alreadyBoundTexts(platform, situation, "Bo", 1, "");
            // The bind texts lie in pairs per platform: platform 1 uses 724 and 725, platform 3
            // uses 728 and 729.
            EXPECT_EQ(bind.header, kv::Localization::getTextByIndex(722 + 2 * platform).c_str());
            EXPECT_EQ(bind.message, kv::Localization::getTextByIndex(723 + 2 * platform).c_str());
            EXPECT_EQ(bind.button, kv::Localization::getTextByIndex(545).c_str());
        }
    }
}

TEST_F(AccountAlreadyBound, TheAnswerFillsThePopupAndRaisesTheHubsBit)
{
    // The code picks the platform: 5, 6 and 7 give Facebook, Game Center and Google. The account
    // picks the situation: 0x40000000 set in either the high or the low half turns loading into
    // binding.
    struct Case {
        int32_t high, low, code;
        int32_t situation, platform;
    } cases[] = {
        {0, 2, 5, StateMenuAccountAlreadyBound::LoadOther, StateMenuAccountAlreadyBound::Facebook},
        {0, 2, 6, StateMenuAccountAlreadyBound::LoadOther, StateMenuAccountAlreadyBound::GameCenter},
        {0x40000000, 2, 7, StateMenuAccountAlreadyBound::Bind, StateMenuAccountAlreadyBound::Google},
        {0, 0x40000002, 5, StateMenuAccountAlreadyBound::Bind, StateMenuAccountAlreadyBound::Facebook},
    };
    for (const Case& c : cases) {
        // Cleared for each case, otherwise the bit raised by the previous answer would satisfy the
        // check.
        kv::webProfile().flags = 0;
        boundElsewhere(c.high, c.low, "token", c.code);
        EXPECT_EQ(StateMenuAccountAlreadyBound::situation(), c.situation) << c.high << " " << c.low;
        EXPECT_EQ(StateMenuAccountAlreadyBound::platform(), c.platform) << c.code;
        EXPECT_NE(kv::webProfile().flags & kv::hubflags::AlreadyBound, 0u);
    }
    // A missing token stays empty: nothing would log in with a stand-in.
    boundElsewhere(0, 2, nullptr);
    EXPECT_FALSE(StateMenuAccountAlreadyBound::holdsAccount());
}

TEST_F(AccountAlreadyBound, LoadingTheOtherAccountSwitchesStoresAndReconnects)
{
    boundElsewhere(0, 2, "0123456789abcdef0123456789abcdef");
    openSettled();
    EXPECT_EQ(text("HEADER"), kv::Localization::getTextByIndex(719).c_str());
    EXPECT_NE(text("MESSAGE").find("Bo"), std::string::npos);
    press("BUTTON_ACCEPT");
    // This and the type check are ASSERTs because the lines below index the list and cast without
    // a check of their own.
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0]->getMessageType(), AccountSwitchedMessage::MESSAGE_TYPE);
    EXPECT_EQ(static_cast<AccountSwitchedMessage&>(*sent[0]).getAccountId().lowerInt, 2);
    // The comparison includes the order: the account is stored before the reconnect. The recorded
    // 32 is the length of the token given above.
    EXPECT_EQ(accountCalls(), (std::vector<std::string>{"store account 0-2 token 32", "reconnect switching"}));
    EXPECT_FALSE(StateMenuAccountAlreadyBound::holdsAccount()) << "the fields are reset";
    EXPECT_TRUE(state->closing());
}

TEST_F(AccountAlreadyBound, AnInvalidAccountOnlyCloses)
{
    struct Case {
        int32_t high, low;
        const char* token;
        // Each case spoils one thing only: the high id, the low id, the token or the connection.
        bool connection;
    } cases[] = {{-1, 2, "token", true}, {0, -1, "token", true}, {0, 2, "", true}, {0, 2, "token", false}};
    for (const Case& c : cases) {
        services.calls.clear();
        services.connectionExists = c.connection;
        boundElsewhere(c.high, c.low, c.token);
        openSettled();
        press("BUTTON_ACCEPT");
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(accountCalls().empty());
        EXPECT_TRUE(state->closing());
        // The popup must have left the stack before the next case opens it again.
        ASSERT_TRUE(framesUntil([] { return f::StateMachine::findInStack(StateMenuAccountAlreadyBound::Id) < 0; }));
    }
}

// Declining the other account reopens the popup (the hub's bit) offering the
// bind; accepting that for Google sends nothing from here.
TEST_F(AccountAlreadyBound, DecliningOffersTheBind)
{
    boundElsewhere(0, 2, "token", 7);
    openSettled();
    // The answer has already raised the bit, so it is cleared here to show that the cancel button
    // raises it again.
    kv::webProfile().flags = 0;
    press("BUTTON_CANCEL");
    EXPECT_EQ(StateMenuAccountAlreadyBound::situation(), StateMenuAccountAlreadyBound::BindAfterDecline);
    EXPECT_EQ(StateMenuAccountAlreadyBound::platform(), StateMenuAccountAlreadyBound::Google);
    EXPECT_FALSE(StateMenuAccountAlreadyBound::holdsAccount());
    EXPECT_NE(kv::webProfile().flags & kv::hubflags::AlreadyBound, 0u);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::findInStack(StateMenuAccountAlreadyBound::Id) < 0; }));

    // The test opens the popup itself, in place of the hub reacting to its bit. Header 728 is 722
    // + 2 * 3, the bind text for Google.
    openSettled();
    EXPECT_EQ(text("HEADER"), kv::Localization::getTextByIndex(728).c_str());
    EXPECT_EQ(text("TEXT"), kv::Localization::getTextByIndex(545).c_str());
    press("BUTTON_ACCEPT");
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(accountCalls().empty());
    EXPECT_TRUE(state->closing());
}

}  // namespace
