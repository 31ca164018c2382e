// The friendly challenge popup: the send limit, a send without a session, a
// friend's challenge arriving while the player types, the failures and their
// notices, the default message and the answers to a received challenge.
#include "menus/MenuLogicFixture.h"

#include "foundation/util/LogicLong.h"

#include <memory>
#include <string>
#include <vector>

#include "logic/commands/LogicCommand.h"
#include "logic/commands/home/LogicChallengeCommand.h"
#include "menus/hub/StateMain.h"
#include "menus/profile/StateMenuFriendlyChallenge.h"
#include "online/services/ClientServices.h"
#include "online/web/WebProfile.h"
#include "protocol/session/Session.h"
#include "protocol/wire/matchmaking/AcceptFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/CancelFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/DeclineFriendlyChallengeMessage.h"
#include "screens/main/MainNodes.h"
#include "screens/social/SocialNodes.h"

namespace {

using kv::StateMenuFriendlyChallenge;

// Runs the popup against captured senders and a clock set by hand. What the popup sends lands in
// the fixture's counter and lists, while server events come in through the static onChallenge
// functions; the tests then compare the popup's state, its panels, the toasts and the hub's flags.
// A challenge to write or to answer has to be handed over, by prepare or onChallengeReceived,
// before the popup is opened, because with nothing to show it leaves again. Ids travel as a high
// and a low half, and both must match.
int64_t g_now = 0;
// The time is in milliseconds: the send limit of a minute ends at 60000 past the first send.
int64_t testClock() { return g_now; }

class FriendlyChallenge : public menutest::MenuLogicTest<StateMenuFriendlyChallenge> {
protected:
    void SetUp() override
    {
        g_now = 1000000;
        // The clock is replaced before the base set-up, so whatever that creates already reads the
        // test's time.
        StateMenuFriendlyChallenge::setClock(testClock);
        MenuLogicTest::SetUp();
        // Sending needs a running session, so this is the normal case; the test without a session
        // takes it away again.
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        // Only challenge commands are counted. The target is noted as high-low, for example
        // "3-42", or as "none" when the command carries no id, so a lost or swapped id shows up in
        // the comparison.
        th::setCommandSender([this](LogicCommand& command, const char*) {
            if (auto* challenge = dynamic_cast<LogicChallengeCommand*>(&command)) {
                ++challenges;
                const LogicLong* id = challenge->getTargetId();
                targets.push_back(id != nullptr ? std::to_string(id->getHigherInt()) + "-" +
                                                      std::to_string(id->getLowerInt())
                                                : "none");
            }
            return 0;
        });
        // The lambda owns the message, which is freed when it returns, so the ids are copied into
        // text here. An acceptance notes the challenge first and the challenger second, as in
        // "accept 4-5005 2-77"; messages of other kinds are passed over.
        th::setMessageSender([this](std::unique_ptr<QuillonMessage> message) {
            if (auto* accept = dynamic_cast<AcceptFriendlyChallengeMessage*>(message.get())) {
                answers.push_back("accept " + std::to_string(accept->getChallengeEntryId().higherInt) + "-" +
                                  std::to_string(accept->getChallengeEntryId().lowerInt) + " " +
                                  std::to_string(accept->getChallengerId().higherInt) + "-" +
                                  std::to_string(accept->getChallengerId().lowerInt));
            } else if (dynamic_cast<DeclineFriendlyChallengeMessage*>(message.get()) != nullptr) {
                answers.push_back("decline");
            } else if (dynamic_cast<CancelFriendlyChallengeMessage*>(message.get()) != nullptr) {
                answers.push_back("cancel");
            }
        });
    }
    void TearDown() override
    {
        // Both senders capture this fixture and are held globally. They must go before it is
        // destroyed, or a later send would reach a dead object.
        th::setMessageSender(nullptr);
        th::setCommandSender(nullptr);
        Zenthar::setState(Zenthar::RUN_STATE_NONE);
        StateMenuFriendlyChallenge::setClock(nullptr);
        // The profile's flags are global too and would carry over into the next test.
        kv::webProfile().flags = 0;
        MenuLogicTest::TearDown();
    }
    void openRequest()
    {
        // Ids whose halves differ: a swap shows.
        StateMenuFriendlyChallenge::prepare(3, 42, 1, "Bo", true);
        open();
    }
    // The four halves all differ, so an answer that mixes up the challenge with its challenger, or
    // high with low, cannot pass.
    static StateMenuFriendlyChallenge::Challenge friendChallenge()
    {
        StateMenuFriendlyChallenge::Challenge challenge;
        challenge.challengerHigh = 2;
        challenge.challengerLow = 77;
        challenge.challengeHigh = 4;
        challenge.challengeLow = 5005;
        challenge.name = "Cy";
        challenge.message = "Fight me";
        return challenge;
    }
    void openReceived()
    {
        StateMenuFriendlyChallenge::onChallengeReceived(friendChallenge());
        open();
    }
    std::string messageText() const { return kv::mainnodes::textOf(node("BASE_REQUEST")->findChild("MESSAGE_TXT", true)); }
    static std::string textAt(int32_t index) { return kv::socialnodes::textByIndex(index); }
    // Searches one panel only, so a name is never matched in the other. The panel must exist, as
    // it is used unchecked.
    void pressIn(const char* base, const char* name)
    {
        f::UINode* found = node(base)->findChild(name, true);
        ASSERT_NE(found, nullptr);
        found->getListener()->invoke(found, f::UIFunctorBase::Up, nullptr);
    }

    int challenges = 0;
    std::vector<std::string> targets;
    std::vector<std::string> answers;
};

TEST_F(FriendlyChallenge, ASecondSendWithinAMinuteTellsTheSecondsLeft)
{
    openRequest();
    EXPECT_EQ(messageText(), textAt(751));
    press("SEND");
    EXPECT_EQ(challenges, 1);
    EXPECT_EQ(targets, std::vector<std::string>{"3-42"});
    EXPECT_EQ(state->popupState(), StateMenuFriendlyChallenge::Sent);
    EXPECT_TRUE(shown("CANCEL"));
    EXPECT_FALSE(shown("SEND"));
    // The seconds left are rounded up: after 59600 ms, 400 ms remain and the text says 1, and even
    // at 59999 it never says 0. SEND is already hidden here and is still pressed, so the limit has
    // to hold in the handler and not just through the button's visibility.
    const struct {
        int64_t elapsed;
        const char* seconds;
    } cases[] = {{1000, "59"}, {59600, "1"}, {59999, "1"}};
    for (const auto& c : cases) {
        services.toasts.clear();
        g_now = 1000000 + c.elapsed;
        press("SEND");
        EXPECT_EQ(challenges, 1) << c.elapsed;
        ASSERT_EQ(services.toasts.size(), 1u) << c.elapsed;
        std::string expected = kv::socialnodes::replaced(textAt(860), "<min>", "1");
        EXPECT_EQ(services.toasts[0].text, kv::socialnodes::replaced(expected, "<sec>", c.seconds));
    }
    // At exactly 60000 ms the send goes through. The three refused presses in between must not
    // have restarted the minute, or this one would be refused as well.
    g_now = 1000000 + 60000;
    press("SEND");
    EXPECT_EQ(challenges, 2);
}

TEST_F(FriendlyChallenge, WithoutASessionASendTellsSoAndKeepsComposing)
{
    // Taken away before the popup opens: composing works without a session, and only the send asks
    // for one.
    Zenthar::setState(Zenthar::RUN_STATE_NONE);
    openRequest();
    press("SEND");
    EXPECT_EQ(challenges, 0);
    EXPECT_EQ(state->popupState(), StateMenuFriendlyChallenge::Composing);
    EXPECT_TRUE(shown("SEND"));
    ASSERT_EQ(services.toasts.size(), 1u);
    // No minute's wait for a challenge that never left.
    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    // The clock has not moved since the failed send, so this passes only if that send left the
    // limit untouched.
    press("SEND");
    EXPECT_EQ(challenges, 1);
}

TEST_F(FriendlyChallenge, AChallengeArrivingWhileTypingShowsTheReceivedOneAtOnce)
{
    // Raised first so that the check further down can see the arriving challenge lower it, once
    // the open popup has taken it over.
    kv::hubflags::raise(StateMenuFriendlyChallenge::ChallengeWaiting);
    openRequest();
    EXPECT_NE(kv::hubflags::refresh() & StateMenuFriendlyChallenge::PopupUp, 0u);
    // The popup is already open with the request panel. The arrival swaps the panels within this
    // call, with no frame run in between.
    StateMenuFriendlyChallenge::onChallengeReceived(friendChallenge());
    EXPECT_FALSE(state->keyboardOpen());
    EXPECT_EQ(state->popupState(), StateMenuFriendlyChallenge::Received);
    EXPECT_FALSE(shown("BASE_REQUEST"));
    EXPECT_TRUE(shown("BASE_RECEIVED"));
    EXPECT_EQ(kv::mainnodes::textOf(node("FRIEND_NAME")), "Cy");
    EXPECT_EQ(kv::hubflags::refresh() & StateMenuFriendlyChallenge::ChallengeWaiting, 0u);
    EXPECT_NE(kv::hubflags::refresh() & StateMenuFriendlyChallenge::PopupUp, 0u);
    pressIn("BASE_RECEIVED", "ACCEPT");
    EXPECT_EQ(answers, std::vector<std::string>{"accept 4-5005 2-77"});
    // The flag drops with the answer itself, while the popup is still closing; the state becomes
    // Idle only after it has left the stack.
    EXPECT_EQ(kv::hubflags::refresh() & StateMenuFriendlyChallenge::PopupUp, 0u);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }));
    EXPECT_EQ(state->popupState(), StateMenuFriendlyChallenge::Idle);
}

TEST_F(FriendlyChallenge, AFailureClosesOnlyThePanelOfTheIdsItNamesAndTellsWhy)
{
    // Each reason has a text of its own from 0 to 4. The unknown 7 and -1 share 864.
    const struct {
        int32_t reason;
        int32_t text;
    } notices[] = {{0, 863}, {1, 865}, {2, 868}, {3, 866}, {4, 867}, {7, 864}, {-1, 864}};
    for (const auto& notice : notices) {
        // Every one of the four failures below gives a toast, whether or not it closes the panel.
        // Starting from an empty list makes index 3 the toast of the one that does.
        services.toasts.clear();
        openReceived();
        // Another challenger whose low half only is below: nothing closes.
        StateMenuFriendlyChallenge::onChallengeFailed(notice.reason, 0, 78, -1, -1);
        EXPECT_EQ(state->popupState(), StateMenuFriendlyChallenge::Received);
        StateMenuFriendlyChallenge::onChallengeFailed(notice.reason, 0, 70, 0, 6000);
        EXPECT_EQ(state->popupState(), StateMenuFriendlyChallenge::Received);
        // The challenger's low half with another high half: nothing closes.
        StateMenuFriendlyChallenge::onChallengeFailed(notice.reason, 0, 77, -1, -1);
        EXPECT_EQ(state->popupState(), StateMenuFriendlyChallenge::Received);
        // Both halves of the challenger match at last, and that alone closes the panel; the
        // challenge's pair of -1 is no obstacle.
        StateMenuFriendlyChallenge::onChallengeFailed(notice.reason, 2, 77, -1, -1);
        EXPECT_EQ(state->popupState(), StateMenuFriendlyChallenge::ReceivedClosing);
        ASSERT_EQ(services.toasts.size(), 4u);
        EXPECT_EQ(services.toasts[3].text, textAt(notice.text)) << notice.reason;
        ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }));
    }
    // The request panel closes for its own target only.
    openRequest();
    // For the request panel the last pair counts, as it names the target. 3-43 differs in the low
    // half and 0-42 in the high half, so both leave the panel composing until 3-42 arrives.
    StateMenuFriendlyChallenge::onChallengeFailed(0, -1, -1, 3, 43);
    EXPECT_EQ(state->popupState(), StateMenuFriendlyChallenge::Composing);
    StateMenuFriendlyChallenge::onChallengeFailed(0, -1, -1, 0, 42);
    EXPECT_EQ(state->popupState(), StateMenuFriendlyChallenge::Composing);
    StateMenuFriendlyChallenge::onChallengeFailed(0, -1, -1, 3, 42);
    EXPECT_EQ(state->popupState(), StateMenuFriendlyChallenge::RequestClosing);
}

TEST_F(FriendlyChallenge, AnEmptyConfirmationOverAnEmptyMessageRestoresTheDefault)
{
    openRequest();
    pressIn("BASE_REQUEST", "MESSAGE");
    // The default text gives way to the player's.
    EXPECT_EQ(messageText(), "");
    // Confirming nothing brings the default back both on the label and in the message to be sent.
    // It is not saved, or it would pass for the player's own text next time.
    state->onTextEntered("", StateMenuFriendlyChallenge::MessageField);
    EXPECT_EQ(messageText(), textAt(751));
    EXPECT_EQ(state->requestMessage(), textAt(751));
    EXPECT_TRUE(services.savedFriendlyText.empty());
    // A typed message is kept for the next challenge.
    state->onTextEdited("Best of three?", StateMenuFriendlyChallenge::MessageField);
    state->onTextEntered("Best of three?", StateMenuFriendlyChallenge::MessageField);
    EXPECT_EQ(services.savedFriendlyText, "Best of three?");
    // Prepared for another player, and the message is still the saved one, not the default.
    StateMenuFriendlyChallenge::prepare(0, 43, 1, "Di", false);
    EXPECT_EQ(state->requestMessage(), "Best of three?");
}

TEST_F(FriendlyChallenge, PushedWithNothingToShowThePopupLeaves)
{
    // The flag promises a challenge, but none was handed over. The popup has to leave by itself,
    // without anyone pressing a button.
    kv::hubflags::raise(StateMenuFriendlyChallenge::ChallengeWaiting);
    open();
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }));
    // A flag left up here would go on reporting a popup that is no longer there.
    EXPECT_EQ(kv::hubflags::refresh() & StateMenuFriendlyChallenge::PopupUp, 0u);
}

TEST_F(FriendlyChallenge, DeclineAndCancelAnswerTheServer)
{
    openReceived();
    pressIn("BASE_RECEIVED", "DECLINE");
    EXPECT_EQ(answers, std::vector<std::string>{"decline"});
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }));
    openRequest();
    pressIn("BASE_REQUEST", "CANCEL");
    // The one answer is the decline from the first half of the test.
    EXPECT_EQ(answers.size(), 1u) << "nothing sent yet, nothing to cancel";
    press("SEND");
    // The same button after a send does have something to withdraw, so now the server is told.
    pressIn("BASE_REQUEST", "CANCEL");
    EXPECT_EQ(answers.back(), "cancel");
    EXPECT_EQ(state->popupState(), StateMenuFriendlyChallenge::Cancelled);
    // The popup waits in Cancelled at this point, and it leaves after the challenge is reported
    // done.
    StateMenuFriendlyChallenge::onChallengeDone();
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }));
}

// A challenge its sender withdrew before the hub showed it leaves nothing
// to push; withdrawn while shown, its panel closes (another's removal does not).
TEST_F(FriendlyChallenge, AWithdrawnChallengeLeavesNothingToShow)
{
    // No popup is open in this half. The removal alone has to lower the waiting flag and forget
    // the challenge, or the hub would push an empty popup.
    kv::hubflags::raise(StateMenuFriendlyChallenge::ChallengeWaiting);
    StateMenuFriendlyChallenge::onChallengeReceived(friendChallenge());
    StateMenuFriendlyChallenge::onChallengeRemoved(4, 5005);
    EXPECT_EQ(kv::hubflags::refresh() & StateMenuFriendlyChallenge::ChallengeWaiting, 0u);
    EXPECT_EQ(state->popupState(), StateMenuFriendlyChallenge::Idle);

    openReceived();
    // The removal names the challenge, not the challenger. 4-5006 differs in the low half and
    // 0-5005 below in the high half, so the panel stays until 4-5005 is removed.
    StateMenuFriendlyChallenge::onChallengeRemoved(4, 5006);
    EXPECT_EQ(state->popupState(), StateMenuFriendlyChallenge::Received);
    StateMenuFriendlyChallenge::onChallengeRemoved(0, 5005);
    EXPECT_EQ(state->popupState(), StateMenuFriendlyChallenge::Received) << "the low half alone is another";
    StateMenuFriendlyChallenge::onChallengeRemoved(4, 5005);
    EXPECT_EQ(state->popupState(), StateMenuFriendlyChallenge::ReceivedClosing);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }));
}

}  // namespace
