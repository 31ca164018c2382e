// The options menu on a played-in home: its switches go to the save file
// through the screen services (the click is asked for before the switch),
// the support request's metadata and tags, the unread badge, the hidden
// long press and the way out.
#include "menus/MenuLogicFixture.h"

#include <algorithm>

#include "logic/avatar/LogicClientAvatar.h"
#include "menus/options/StateMenuOptions.h"
#include "platform/support/PlatformSupport.h"

namespace {

using kv::StateMenuOptions;

class OptionsMenu : public menutest::MenuLogicTest<StateMenuOptions> {
protected:
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        f::PlatformSupport::reset();
        f::StateMachine::registerState(StateMenuOptions::DeviceLinkId, new f::StateI());
    }
    void TearDown() override
    {
        f::PlatformSupport::reset();
        MenuLogicTest::TearDown();
    }
    LogicClientAvatar* avatar() { return clientHome()->getAvatar(); }
    void setPurchased(int32_t gems)
    {
        avatar()->addPurchasedDiamonds(gems - avatar()->getDiamondsPurchased());
    }
    std::string text(const char* parent, const char* name)
    {
        f::UINode* at = node(parent);
        f::UINode* label = at != nullptr ? at->findChild(name, true) : nullptr;
        auto* item = dynamic_cast<f::UINodeItemText*>(label);
        return item != nullptr ? item->text : "<none>";
    }
    static bool has(const std::vector<std::string>& tags, const std::string& tag)
    {
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    }
};

TEST_F(OptionsMenu, SwitchesToggleTheSaveValuesAfterTheClick)
{
    // Music stored at 0.5 counts as off: a press turns it on at 1.
    services.levels[kv::ScreenServices::SwitchMusic] = 0.5f;
    open();
    EXPECT_EQ(text("MUSIC", "TEXT"), "Off");
    EXPECT_EQ(text("SFX", "TEXT"), "On");

    struct Case {
        const char* button;
        const char* call;
    } cases[] = {
        {"MUSIC", "audio 0 on"},   {"MUSIC", "audio 0 off"},   {"SFX", "audio 1 off"},
        {"SFX", "audio 1 on"},     {"AMBIENT", "audio 2 off"}, {"VIBRATION", "vibration off"},
        {"VIBRATION", "vibration on"},
    };
    for (const Case& c : cases) {
        services.calls.clear();
        press(c.button);
        ASSERT_EQ(services.calls.size(), 2u) << c.button;
        // The click is asked for first: switching effects off still clicks.
        EXPECT_EQ(services.calls[0], "sound 168") << c.button;
        EXPECT_EQ(services.calls[1], c.call) << c.button;
        const bool on = std::string(c.call).ends_with(" on");
        EXPECT_EQ(text(c.button, "TEXT"), on ? "On" : "Off") << c.call;
    }
    EXPECT_FLOAT_EQ(services.levels[kv::ScreenServices::SwitchMusic], 0.0f);
}

TEST_F(OptionsMenu, MetadataTagsBattlesAndSpending)
{
    const kv::ScreenServices::SupportLoginData login;
    struct Case {
        int32_t battles, purchased;
        bool newPlayer;
        const char* tier;
        bool spender;
    } cases[] = {
        {20, 0, true, "t0", false},     {21, 5500, false, "t1", true}, {0, 5501, true, "t2", true},
        {100, 48000, false, "t2", true}, {7, 48001, true, "t3", true},
    };
    for (const Case& c : cases) {
        avatar()->setBattleCount(c.battles);
        setPurchased(c.purchased);
        const kv::SupportMetadata m = StateMenuOptions::buildSupportMetadata(avatar(), login, 1, "1.2.3");
        EXPECT_EQ(has(m.tags, "new player"), c.newPlayer) << c.battles;
        EXPECT_EQ(m.newPlayer, c.newPlayer) << c.battles;
        EXPECT_TRUE(has(m.tags, c.tier)) << c.purchased;
        EXPECT_EQ(m.spender, c.spender) << c.purchased;
        EXPECT_EQ(has(m.tags, "spender"), c.spender) << c.purchased;
        EXPECT_EQ(has(m.tags, "non spender"), !c.spender) << c.purchased;
        ASSERT_FALSE(m.tags.empty());
        EXPECT_EQ(m.tags.front(), "zpq");
        EXPECT_TRUE(has(m.tags, "fr"));
    }
    // The pairs: the fixed order, the login texts not sent as "Not set".
    const kv::SupportMetadata m = StateMenuOptions::buildSupportMetadata(avatar(), login, 22, "1.2.3");
    ASSERT_EQ(m.pairs.size(), 29u);
    EXPECT_EQ(m.pairs[0], std::make_pair(std::string("GameVersion"), std::string("1.2.3")));
    EXPECT_EQ(m.pairs[1].second, "unsupported languages");
    EXPECT_EQ(m.pairs[3].first, "AccountID");
    EXPECT_EQ(m.pairs[3].second, m.userId);
    EXPECT_EQ(m.pairs[4], std::make_pair(std::string("AccountCreateDate"), std::string("Not set")));
    EXPECT_EQ(m.pairs[8].second, "Not set");
    EXPECT_EQ(m.pairs[28].first, "BattleTotalCount");
    EXPECT_TRUE(has(m.tags, "unsupported languages"));

    // Without a home: only "offline".
    const kv::SupportMetadata none = StateMenuOptions::buildSupportMetadata(nullptr, login, 0, "1.2.3");
    EXPECT_TRUE(none.pairs.empty());
    EXPECT_EQ(none.tags, (std::vector<std::string>{"zpq", "offline"}));
}

TEST_F(OptionsMenu, EnterHandsTheMetadataToTheSupportClientAndHelpOpensIt)
{
    f::PlatformSupport::supportUnreadCount = 100;
    open();
    EXPECT_TRUE(shown("OPT_NOTIFICATI"));
    EXPECT_EQ(text("SUPPORT", "OPT_NUMBER"), "99+");
    EXPECT_NE(f::PlatformSupport::builtFlows(), nullptr) << "the help form is built on entry";

    // With replies waiting, help opens the conversation and hides the badge.
    press("SUPPORT");
    EXPECT_EQ(f::PlatformSupport::supportUnreadCount, 0);
    EXPECT_FALSE(shown("OPT_NOTIFICATI"));
    // The legal pages open their FAQ; only the parents' guide offers contact.
    press("PRIVACY");
    EXPECT_EQ(f::PlatformSupport::contactMode(), 3);
    press("PARENTS");
    EXPECT_EQ(f::PlatformSupport::contactMode(), 0);
}

// In every build: the device link is the players' way to move an account.
TEST_F(OptionsMenu, TheHiddenHoldNeedsTwoSeconds)
{
    open();
    frames(30);
    f::UINode* debug = node("DEBUG");
    ASSERT_NE(debug, nullptr);
    // The wall clock runs on between the press and the release (a loaded
    // machine can lose a millisecond there): the short hold keeps a margin.
    for (const uint32_t held : {1900u, 2000u}) {
        debug->getListener()->invoke(debug, f::UIFunctorBase::Down, nullptr);
        state->debugPressTime() -= held;
        debug->getListener()->invoke(debug, f::UIFunctorBase::Up, nullptr);
        EXPECT_EQ(f::StateMachine::topStateId(), held < 2000u ? StateMenuOptions::Id : StateMenuOptions::DeviceLinkId)
            << held;
    }
}

TEST_F(OptionsMenu, AnOutsideTapClosesOnceAndTheExitSaves)
{
    open();
    frames(40);
    state->close();
    state->close();
    EXPECT_EQ(services.count("sound 166"), 1);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }));
    EXPECT_TRUE(services.called("save"));
}

}  // namespace
