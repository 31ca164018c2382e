// The kick confirmation: the header with the member's name, the reasons and
// the typed message, and what a confirm, a cancel, an outside tap and a
// refused command do (only a submitted kick tells the profile panel).
#include "menus/MenuLogicFixture.h"

#include <string>
#include <vector>

#include "foundation/util/LogicLong.h"
#include "logic/commands/LogicCommand.h"
#include "logic/commands/home/LogicKickAllianceMemberCommand.h"
#include "online/services/ClientServices.h"
#include "menus/clan/StateMenuClanConfirmKick.h"
#include "protocol/session/Session.h"
#include "screens/main/MainNodes.h"
#include "screens/profile/PlayerUI.h"
#include "screens/social/SocialNodes.h"

namespace {

using kv::StateMenuClanConfirmKick;

class ClanConfirmKick : public menutest::MenuLogicTest<StateMenuClanConfirmKick>, public kv::PlayerUI::Listener {
protected:
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        // Returning 0 accepts the command and 3 refuses it. The refusal comes before the push_back
        // calls, so a refused kick leaves both lists empty. A "?" marks a command of another type
        // or one without a message.
        th::setCommandSender([this](LogicCommand& command, const char*) {
            if (refuse) {
                return 3;
            }
            auto* kick = dynamic_cast<LogicKickAllianceMemberCommand*>(&command);
            kicks.push_back(kick != nullptr && kick->getMessage() != nullptr ? kick->getMessage()->c_str() : "?");
            const LogicLong* member = kick != nullptr ? kick->getMemberId() : nullptr;
            // The low half goes through uint32_t so that a negative value cannot sign-extend over
            // the high half. Halves 5 and 7 give 21474836487, which is kMember.
            kickedIds.push_back(member != nullptr ? (static_cast<int64_t>(member->getHigherInt()) << 32) |
                                                        static_cast<uint32_t>(member->getLowerInt())
                                                  : -1);
            return 0;
        });
        panel.load(nullptr, this);
    }
    void TearDown() override
    {
        // The sender captures this fixture, and the dialog's target is static and points at its
        // panel. Both are cleared here because they would otherwise outlive the objects they refer
        // to.
        th::setCommandSender(nullptr);
        Zenthar::setState(Zenthar::RUN_STATE_NONE);
        StateMenuClanConfirmKick::setTarget(nullptr, "", 0);
        MenuLogicTest::TearDown();
    }
    void onMemberKicked(int64_t playerId) override { told.push_back(playerId); }
    void onKickRefused(int64_t, int32_t) override {}
    std::string text(const char* name) const { return kv::mainnodes::textOf(node(name)); }
    static std::string textAt(int32_t index) { return kv::socialnodes::textByIndex(index); }

    kv::PlayerUI panel;
    bool refuse = false;
    std::vector<std::string> kicks;
    // The member ids the kicks named; the test member's halves differ, so a
    // swap shows.
    std::vector<int64_t> kickedIds;
    static constexpr int64_t kMember = (int64_t{5} << 32) | 7;
    std::vector<int64_t> told;
};

TEST_F(ClanConfirmKick, TheHeaderNamesTheMemberOncePerPlaceholder)
{
    StateMenuClanConfirmKick::setTarget(&panel, "Bo <name>", 7);
    open();
    const std::string header = text("MESSAGE_HEADER");
    // The member's name itself contains the placeholder. Replacing again inside the inserted text
    // would turn "Bo <name>" into "Bo Bo <name>".
    const std::string expected = kv::socialnodes::replaced(textAt(1121), "<name>", "Bo <name>");
    EXPECT_EQ(header, expected);
    EXPECT_NE(header.find("Bo <name>"), std::string::npos) << header;
    EXPECT_EQ(text("MESSAGE"), textAt(619));
}

TEST_F(ClanConfirmKick, AConfirmSendsTheMessageAndTellsThePanelOnlyWhenSubmitted)
{
    const struct {
        int32_t reason;  // -1: untouched, 3: typed
        bool refused;
        std::string sentWith;
    } cases[] = {{-1, false, "619"}, {2, false, "reason 2"}, {3, false, "Bye now"}, {1, true, ""}};
    for (const auto& c : cases) {
        // All four cases share one fixture, so the recorders are emptied before each.
        kicks.clear();
        kickedIds.clear();
        told.clear();
        services.toasts.clear();
        refuse = c.refused;
        StateMenuClanConfirmKick::setTarget(&panel, "Bo", kMember);
        open();
        if (c.reason == 3) {
            state->onTextEntered("Bye now", 0);
        } else if (c.reason >= 0) {
            press(("TEMPLATE" + std::to_string(c.reason)).c_str());
            // A chosen reason becomes text 1132, a space and the button's own label, so the
            // expected message is built from the label on screen.
            const std::string reasonText = kv::mainnodes::textOf(node(("TEMPLATE" + std::to_string(c.reason)).c_str())->findChild("TEXT", true));
            EXPECT_EQ(state->message(), textAt(1132) + " " + reasonText);
        }
        // Read before OK is pressed, so the comparison below uses the message as it stood at the
        // confirm.
        const std::string message = state->message();
        press("OK");
        // A second confirm in the same close changes nothing.
        press("OK");
        if (c.refused) {
            EXPECT_TRUE(kicks.empty());
            EXPECT_TRUE(told.empty()) << "a refused kick keeps the row";
            ASSERT_EQ(services.toasts.size(), 1u);
            EXPECT_EQ(services.toasts[0].text, textAt(991));
        } else {
            EXPECT_EQ(kicks, std::vector<std::string>{message});
            EXPECT_EQ(kickedIds, std::vector<int64_t>{kMember});
            // The listener is told the panel's own player id, whereas the command carries the id
            // given to setTarget.
            EXPECT_EQ(told, std::vector<int64_t>{panel.playerId()});
            EXPECT_TRUE(services.toasts.empty());
        }
        // Closing takes some frames. The next case may open the dialog only once no state is left
        // on top.
        ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }));
    }
}

TEST_F(ClanConfirmKick, CancelBackAndAnOutsideTapSendNothing)
{
    StateMenuClanConfirmKick::setTarget(&panel, "Bo", 7);
    open();
    // A reason is picked first, so the cancel has to discard a message that is already composed.
    press("TEMPLATE1");
    press("CANCEL");
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }));
    // The target is not set again: one setTarget call serves all three openings.
    open();
    state->onBack();
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }));
    open();
    frames(30);
    state->touchDown(0, 2, 2, 1.0f);
    state->touchUp(0, 2, 2);
    // The sound must be the newest recorded call, so it is checked before further frames run.
    EXPECT_EQ(services.calls.back(), "sound 166");
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }));
    EXPECT_TRUE(kicks.empty());
    EXPECT_TRUE(told.empty());
}

TEST_F(ClanConfirmKick, TypedTextKeepsTheMessageWhenEmptyOrNotUtf8)
{
    StateMenuClanConfirmKick::setTarget(&panel, "Bo", 7);
    open();
    state->onTextEntered("", 0);
    EXPECT_EQ(state->message(), textAt(619));
    // The byte C3 opens a two-byte sequence, but 28 is a plain "(" and cannot continue it. The
    // whole text is rejected and the message stays at text 619.
    state->onTextEntered(std::string("bad \xC3\x28 text"), 0);
    EXPECT_EQ(state->message(), textAt(619));
    state->onTextEntered("gr\xC3\xBC\xC3\x9F", 0);
    EXPECT_EQ(state->message(), "gr\xC3\xBC\xC3\x9F");
}

}  // namespace
