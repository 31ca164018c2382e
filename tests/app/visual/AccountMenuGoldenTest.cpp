// The device menu with a typed code and the already-bound popup offering the
// other account, as the application draws them over the hub.
#include "AppFrameFixture.h"

#include "app/states/AppScreenServices.h"
#include "engine/ui/state/StateMachine.h"
#include "menus/account/StateMenuAccountAlreadyBound.h"
#include "menus/account/StateMenuDevice.h"
#include "menus/hub/StateMain.h"
#include "support/gfx/GoldenImage.h"

namespace {

// A finished tutorial's home (the fixture has no session).
struct AccountHomeServices : kv::AppScreenServices {
    bool hasHome() override { return true; }
    bool tutorialComplete() override { return true; }
    // Eight cards fill a deck, the same size the fixture's local battles deal.
    int32_t deckCardCount() override { return 8; }
};

class AccountMenuGolden : public apptest::AppFrameFixture {
protected:
    // The order matters: the base prepares the directories the application loads from, and the
    // finished home is installed before the hub is entered, so the hub never runs on the
    // application's own answers here.
    void SetUp() override
    {
        AppFrameFixture::SetUp();
        startApp(0);
        kv::setScreenServices(&home);
        f::StateMachine::replace(kv::StateIdMain);
        frames(10);
    }
    void TearDown() override
    {
        // The home is a member of this fixture, so the application's own services go back in
        // before the base shuts the application down and the member is destroyed.
        kv::setScreenServices(&kv::appScreenServices());
        AppFrameFixture::TearDown();
    }
    AccountHomeServices home;
};

}  // namespace

TEST_F(AccountMenuGolden, TheCodeEntry)
{
    f::StateMachine::push(kv::StateMenuDevice::Id, 1);
    frames(5);
    auto* device = dynamic_cast<kv::StateMenuDevice*>(f::StateMachine::getState(kv::StateMenuDevice::Id));
    ASSERT_NE(device, nullptr);
    // The text goes straight to the state's handler, with no keyboard involved.
    device->onTextEdited("ABCD EFGH JK23", kv::StateMenuDevice::CodeField);
    // The picture depends on a fixed frame count: 5 and 20 frames at 1/60 s put it about 0.42 s
    // after the push.
    frames(20);
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/device_code_entry.png", {3, 0.003}));
}

TEST_F(AccountMenuGolden, TheOtherAccountOffered)
{
    // The account is handed over before the push, so the popup has it from its first frame.
    kv::StateMenuAccountAlreadyBound::setAccountData(0, 2, "token", "Bo", 3100, "Keepers", 5,
                                                     kv::StateMenuAccountAlreadyBound::LoadOther);
    f::StateMachine::push(kv::StateMenuAccountAlreadyBound::Id, 1);
    frames(25);
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "app/visual/golden/account_already_bound.png", {3, 0.003}));
}
