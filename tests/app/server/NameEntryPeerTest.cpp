// The name entry as the game reaches it: a player past the tutorial's naming
// step without a name is sent to it by the hub; a refused name opens the
// keyboard again with its toast, an accepted one closes it once the server
// set the name.
#include "support/app/GamePeerFixture.h"

#include <string>

#include "app/platform/AppClientSeams.h"
#include "app/flow/FlowServices.h"
#include "app/states/AppScreenServices.h"
#include "logic/client/ClientLogic.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "menus/misc/StateMenuProfile.h"
#include "support/app/AccountFixtures.h"

namespace {

class NameEntryPeer : public gamepeer::GamePeerFixture {};

TEST_F(NameEntryPeer, TheHubSendsAnUnnamedPlayerToTheNameEntryWhichClosesOnTheServersName)
{
    const accountfixtures::Written written =
        accountfixtures::writeAccountFile("tutorial_step32_no_name", m_home + "/server", 1);
    ASSERT_TRUE(written.ok) << written.refusal;
    startServer();
    startGame();
    // The fixture's home is about to name its player (step 31 done, 32 next);
    // the guide that completes the step is not built: the test does.
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_NE(f::StateMachine::topStateId(), kv::StateMenuProfile::Id) << "no name entry before step 32";
    ASSERT_EQ(kv::appScreenServices().tutorialStep(), 31);
    kv::flowServices().clientLogic()->completeTutorialStep(0);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateMenuProfile::Id; }))
        << f::StateMachine::topStateId() << " step " << kv::appScreenServices().tutorialStep();
    auto* entry = kv::StateMenuProfile::listener();
    ASSERT_NE(entry, nullptr);

    // Other toasts may come meanwhile (a slow sanitizer run sees connection notices).
    const std::string refused = kv::Localization::getTextByIndex(1870).c_str();
    const auto refusalShown = [&] {
        for (const auto& toast : kv::appClientPlatform().toasts())
            if (toast.text == refused)
                return true;
        return false;
    };
    ASSERT_FALSE(refusalShown());
    // Back does not leave it; a name too short gets the name entry's own
    // message, not the clan form's.
    entry->onBack();
    frame();
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateMenuProfile::Id) << "back stays";
    entry->onTextEntered("Al", kv::StateMenuProfile::NameField);
    const std::string tooShort = kv::Localization::getTextByIndex(kv::StateMenuProfile::TooShortText).c_str();
    const std::string clanForm = kv::Localization::getTextByIndex(992).c_str();
    bool ownShown = false;
    bool clanShown = false;
    for (const auto& toast : kv::appClientPlatform().toasts()) {
        ownShown = ownShown || toast.text == tooShort;
        clanShown = clanShown || toast.text == clanForm;
    }
    EXPECT_TRUE(ownShown) << tooShort;
    EXPECT_FALSE(clanShown);
    EXPECT_EQ(tooShort, "A name needs at least 3 letters.");
    EXPECT_EQ(entry->phase(), kv::StateMenuProfile::OpenKeyboard) << "the keyboard opens again";
    entry->onTextEntered("Moderator", kv::StateMenuProfile::NameField);
    ASSERT_TRUE(framesUntil([&] { return entry->phase() == kv::StateMenuProfile::OpenKeyboard || refusalShown(); }));
    EXPECT_TRUE(refusalShown());
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateMenuProfile::Id) << "still asking";

    entry->onTextEntered("Ilse", kv::StateMenuProfile::NameField);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }))
        << f::StateMachine::topStateId() << " phase " << entry->phase() << " name " << ownAvatar()->getName().c_str();
    stopGame();
    startGame();
    EXPECT_STREQ(ownAvatar()->getName().c_str(), "Ilse") << "the next home has the name";
    for (int i = 0; i < 60; ++i)
        frame();
    EXPECT_NE(f::StateMachine::topStateId(), kv::StateMenuProfile::Id) << "a named player is not asked again";
}

}  // namespace
