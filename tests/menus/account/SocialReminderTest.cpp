// The social reminders: which check opens the popup (stored state, forcing,
// battles played, the achievement's progress and claimed tiers), and the
// popup itself: its kinds, the half second before it may close, the claim.
#include <algorithm>
#include <string>
#include <vector>

#include "support/logic/ClientLogicFixture.h"

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "engine/ui/state/StateMachineUIHost.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/records/LogicAchievementProgress.h"
#include "menus/account/SocialReminder.h"
#include "menus/account/StateMenuPopupReminder.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "support/ui/MenuPacks.h"

namespace {

using kv::StateMenuPopupReminder;

// The sample's entries of the two social achievements (kinds 106, 107).
constexpr int32_t kFacebookEntry = 7;
constexpr int32_t kDiscordEntry = 8;

class SocialReminder : public clienttest::ClientLogicTest {
protected:
    static void SetUpTestSuite() { uitest::openMenuPacks(); }
    static void TearDownTestSuite() { uitest::closeMenuPacks(); }
    void SetUp() override
    {
        clienttest::ClientLogicTest::SetUp();
        f::setScreenSize(1334, 750, 1.0f);
        kv::webProfile().flags = 0;
        services.anims = &anims;
        services.logic = &logic;
        kv::setScreenServices(&services);
        f::setUIHost(&host);
        f::StateMachine::init(67);
        popup = new StateMenuPopupReminder();
        f::StateMachine::registerState(StateMenuPopupReminder::Id, popup);
        f::StateMachine::registerState(0, new StateMenuPopupReminder());  // any state below
        f::StateMachine::pushInitial(0);
        // The played-in home has claimed the first achievement: start clean.
        setAchievement(kFacebookEntry, 0, 0);
        setAchievement(kDiscordEntry, 0, 0);
    }
    void TearDown() override
    {
        f::StateMachine::unloadAll();
        anims.clear();
        f::UINode::processDeferred();
        f::StateMachine::deleteAllStates();
        f::setUIHost(nullptr);
        kv::setScreenServices(nullptr);
        clienttest::ClientLogicTest::TearDown();
    }
    void setAchievement(int32_t entry, int32_t progress, int32_t claimed)
    {
        clientHome()->getAchievementProgress()->setWord(entry, static_cast<uint32_t>(progress) |
                                                                   (static_cast<uint32_t>(claimed) << 24));
    }
    void setBattles(int32_t count) { clientHome()->getAvatar()->setBattleCount(count); }
    void open()
    {
        f::StateMachine::push(StateMenuPopupReminder::Id, 1);
        services.calls.clear();
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            f::StateMachine::update(1.0f / 60.0f);
        }
    }
    template <class Condition>
    bool framesUntil(Condition condition, int limit = 300)
    {
        for (int i = 0; i < limit && !condition(); ++i) {
            frames(1);
        }
        return condition();
    }
    bool shown(const char* name) const
    {
        const f::UINode* node = popup->panel()->findChild(name, true);
        return node != nullptr && (node->flags & f::UINode::Hidden) == 0;
    }
    void press(const char* name)
    {
        f::UINode* node = popup->panel()->findChild(name, true);
        ASSERT_NE(node, nullptr) << name;
        node->getListener()->invoke(node, f::UIFunctorBase::Up, nullptr);
    }
    std::vector<int32_t> sentTypes() const
    {
        std::vector<int32_t> types;
        for (const auto& record : session.sent) {
            types.push_back(record->getType());
        }
        return types;
    }

    kv::RecordingScreenServices services;
    f::UIAnimList anims;
    f::StateMachineUIHost host;
    StateMenuPopupReminder* popup = nullptr;
};

TEST_F(SocialReminder, CodesByStoredStateForceBattlesAndProgress)
{
    struct Case {
        int32_t stored;
        bool force;
        int32_t battles, progress, claimed;
        int32_t code, gems;
    } cases[] = {
        {kv::reminders::Done, true, 9, 0, 0, 4, 0},    // done stays done
        {kv::reminders::Shown, false, 9, 0, 0, 2, 0},  // shown once: silent
        {kv::reminders::Shown, true, 0, 0, 0, 1, 10},  // a menu button forces it
        {kv::reminders::Never, false, 4, 0, 0, 0, 10}, // too few battles
        {kv::reminders::Never, false, 5, 0, 0, 1, 10},
        {kv::reminders::Never, false, 0, 1, 0, 3, 10}, // reached, unclaimed
        {kv::reminders::Never, false, 0, 1, 1, 4, 0},  // claimed
    };
    for (const Case& c : cases) {
        setBattles(c.battles);
        setAchievement(kFacebookEntry, c.progress, c.claimed);
        const kv::ReminderResult r = kv::getSocialReminderCode(kv::reminders::FacebookKind, c.stored, c.force, 5);
        EXPECT_EQ(r.code, c.code) << c.stored << " " << c.force << " " << c.battles << " " << c.progress;
        if (c.code != 4 && c.code != 2) {
            EXPECT_EQ(r.claim.gems, c.gems);
            EXPECT_EQ(r.claim.achievement, kFacebookEntry);
        }
    }
}

// From a menu button the Facebook reminder opens without its cancel button,
// marks itself shown, and cannot be closed in its first half second.
TEST_F(SocialReminder, ForcedReminderOpensShownAndGuardsItsClose)
{
    ASSERT_TRUE(StateMenuPopupReminder::prepareFacebook(true));
    open();
    EXPECT_EQ(popup->kind(), StateMenuPopupReminder::FacebookShow);
    EXPECT_EQ(services.reminderStates[kv::reminders::Facebook], kv::reminders::Shown);
    EXPECT_TRUE(shown("ICON_FACEBOOK"));
    EXPECT_FALSE(shown("ICON_DISCORD"));
    EXPECT_TRUE(shown("BUT_ACTION"));
    EXPECT_FALSE(shown("BUT_CLAIM"));
    EXPECT_FALSE(shown("BUT_CANCEL")) << "forced by a menu button";

    popup->onBack();
    EXPECT_FALSE(popup->closing()) << "within 0.5 s";
    frames(31);
    popup->onBack();
    EXPECT_TRUE(popup->closing());
    EXPECT_TRUE(services.called("sound 166"));
    // Shown once, the automatic check stays silent.
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::findInStack(StateMenuPopupReminder::Id) < 0; }));
    EXPECT_FALSE(StateMenuPopupReminder::shouldShow(false));
}

// A reached Discord achievement opens the claim: no outside close, the claim
// sends the achievement's command and closes.
TEST_F(SocialReminder, ReachedAchievementIsClaimed)
{
    setBattles(20);
    setAchievement(kFacebookEntry, 0, 0);
    services.reminderStates[kv::reminders::Facebook] = kv::reminders::Shown;
    setAchievement(kDiscordEntry, 1, 0);
    ASSERT_TRUE(StateMenuPopupReminder::shouldShow(false)) << "Facebook silent, the Discord claim is due";
    open();
    EXPECT_EQ(popup->kind(), StateMenuPopupReminder::DiscordClaim);
    EXPECT_EQ(popup->claim().gems, 20);
    EXPECT_TRUE(shown("BUT_CLAIM"));
    EXPECT_FALSE(shown("BUT_ACTION"));
    EXPECT_FALSE(shown("BUT_CANCEL"));
    frames(40);
    popup->touchDown(1, 5, 5, 1.0f);
    popup->touchUp(1, 5, 5);
    EXPECT_FALSE(popup->closing()) << "a claim is not dismissed by an outside tap";
    press("BUT_CLAIM");
    EXPECT_EQ(sentTypes(), (std::vector<int32_t>{523}));
    EXPECT_TRUE(popup->closing());
}

// Once claimed, the reminder is done for good (stored and saved).
TEST_F(SocialReminder, ClaimedReminderIsStoredDone)
{
    setAchievement(kFacebookEntry, 1, 1);
    setAchievement(kDiscordEntry, 1, 1);
    EXPECT_FALSE(StateMenuPopupReminder::shouldShow(true));
    EXPECT_EQ(services.reminderStates[kv::reminders::Facebook], kv::reminders::Done);
    EXPECT_EQ(services.reminderStates[kv::reminders::Discord], kv::reminders::Done);
}

}  // namespace
