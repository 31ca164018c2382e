// The clan popup (7): the friendly battle, own replay and TV replay posts
// with the default or the typed message, the no-clan explanation, and the
// keyboard holding the popup open.
#include "menus/MenuLogicFixture.h"

#include <string>

#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/commands/LogicCommand.h"
#include "logic/commands/home/LogicChallengeCommand.h"
#include "logic/commands/home/LogicShareReplayCommand.h"
#include "logic/commands/home/LogicShareTvReplayCommand.h"
#include "menus/clan/StateMenuClanPopup.h"
#include "online/services/ClientServices.h"
#include "protocol/session/Session.h"
#include "screens/main/MainNodes.h"

namespace {

using kv::StateMenuClanPopup;

// Opens the clan popup in its three modes and checks which command leaves it and with what
// message. The command sender is replaced by one that writes each command as a line of text, and
// the tests compare those lines. Mode and ids are handed over through static setParameters before
// opening, and they outlive the popup, so TearDown resets them. SetUp puts the viewer in a clan,
// since the popup behaves differently without one.
class ClanPopup : public menutest::MenuLogicTest<StateMenuClanPopup> {
protected:
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        th::setCommandSender([this](LogicCommand& command, const char*) {
            // A line starts with the command type. A challenge adds its message, a shared replay
            // the low word of its id and the message, and a TV replay its first value and the
            // message. An unknown command leaves just its type.
            std::string line = std::to_string(command.getCommandType());
            if (auto* challenge = dynamic_cast<LogicChallengeCommand*>(&command)) {
                line += std::string(" ") + challenge->getMessage().c_str();
            } else if (auto* share = dynamic_cast<LogicShareReplayCommand*>(&command)) {
                line += " " + std::to_string(share->getReplayId()->lowerInt) + " " + share->getMessage()->c_str();
            } else if (auto* tv = dynamic_cast<LogicShareTvReplayCommand*>(&command)) {
                line += " " + std::to_string(tv->getFirstValue()) + " " + tv->getMessage()->c_str();
            }
            sent.push_back(line);
            return 0;
        });
        joinClan(true);
    }
    void TearDown() override
    {
        th::setCommandSender(nullptr);
        Zenthar::setState(Zenthar::RUN_STATE_NONE);
        // The values are static and survive closing, so without this the next test would start
        // with the mode and ids of this one.
        StateMenuClanPopup::setParameters(0, 0, 0, 0, 0);
        MenuLogicTest::TearDown();
    }
    void joinClan(bool in)
    {
        LogicClientAvatar* own = clientHome()->getAvatar();
        // Leaving means a null id, and the name, badge and role are set to match: empty, -1 and 0.
        own->setAllianceId(in ? new LogicLong(0, 999) : nullptr);
        own->setAllianceName(String(in ? "Keepers" : ""));
        own->setAllianceBadge(in ? 3 : -1);
        own->setAllianceRole(in ? 1 : 0);
    }
    // Steps frames until another state is on top, and returns false if that doesn't happen.
    bool closed() { return framesUntil([] { return f::StateMachine::topStateId() != StateMenuClanPopup::Id; }); }
    std::vector<std::string> sent;
};

// Untouched, the message is the mode's default text.
TEST_F(ClanPopup, ConfirmingUntouchedSendsTheModesDefaultText)
{
    // Both texts are read by the popup's own indices, so the check follows the loaded language.
    // The two replay modes share one default text.
    const std::string challenge = kv::Localization::getTextByIndex(StateMenuClanPopup::ChallengeText).c_str();
    const std::string share = kv::Localization::getTextByIndex(StateMenuClanPopup::ShareText).c_str();
    const struct {
        int32_t mode;
        std::string expected;
    } cases[] = {{0, std::to_string(LogicChallengeCommand::TYPE) + " " + challenge},
                 {1, std::to_string(LogicShareReplayCommand::TYPE) + " 77 " + share},
                 {2, std::to_string(LogicShareTvReplayCommand::TYPE) + " 5 " + share}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        sent.clear();
        // Each mode receives the same distinct numbers, so a mix-up would show: mode 1 must send
        // 77, mode 2 must send 5, and mode 0 sends no number. They must be set before the popup
        // opens.
        StateMenuClanPopup::setParameters(c.mode, 0, 77, 5, 9);
        open();
        EXPECT_EQ(kv::mainnodes::textOf(node("DATA")), state->message());
        press("OK");
        EXPECT_EQ(sent, (std::vector<std::string>{c.expected}));
        // The popup has to be gone before the next mode opens it again.
        EXPECT_TRUE(closed());
    }
}

// An empty entry for the message field leaves the earlier words in place, and text for another
// field is ignored.
TEST_F(ClanPopup, ATypedMessageIsSentAndAnEmptyOneKeepsThePrevious)
{
    StateMenuClanPopup::setParameters(0, 0, 0, 0, 0);
    open();
    state->onTextEntered("Come and fight", StateMenuClanPopup::MessageField);
    state->onTextEntered("", StateMenuClanPopup::MessageField);
    state->onTextEntered("other field", 0);
    EXPECT_EQ(kv::mainnodes::textOf(node("DATA")), "Come and fight");
    press("OK");
    EXPECT_EQ(sent, (std::vector<std::string>{std::to_string(LogicChallengeCommand::TYPE) + " Come and fight"}));
}

// The viewer leaves the clan before opening. The usual OK and text are then replaced by the
// explanation and its own button, which closes without a command.
TEST_F(ClanPopup, WithoutAClanOnlyTheExplanationAndOkShowAndOkSendsNothing)
{
    joinClan(false);
    open();
    EXPECT_FALSE(shown("OK"));
    EXPECT_FALSE(shown("TEXT"));
    EXPECT_TRUE(shown("DESC_NO_TRIBE"));
    EXPECT_TRUE(shown("OK_NO_TRIBE"));
    press("OK_NO_TRIBE");
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(closed());
}

TEST_F(ClanPopup, BackClosesOnceAndTheSharedValuesStayForTheNextOpening)
{
    StateMenuClanPopup::setParameters(1, 0, 77, 0, 0);
    open();
    state->onBack();
    // No frame runs between the two calls, so the second back arrives while the first is still
    // being carried out. It must not disturb the closing.
    state->onBack();
    EXPECT_TRUE(closed());
    EXPECT_EQ(StateMenuClanPopup::mode(), 1);
    EXPECT_TRUE(sent.empty());
}

}  // namespace
