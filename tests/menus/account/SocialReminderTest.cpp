// The social reminders: which check opens the popup (stored state, forcing,
// battles played, the achievement's progress and claimed tiers), and the
// popup itself: its kinds, the half second before it may close, the claim.
#include "menus/MenuLogicFixture.h"

#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/records/LogicAchievementProgress.h"
#include "menus/account/SocialReminder.h"
#include "menus/account/StateMenuPopupReminder.h"

namespace {

using kv::StateMenuPopupReminder;

// The sample's entries of the two social achievements (kinds 106, 107).
constexpr int32_t kFacebookEntry = 7;
constexpr int32_t kDiscordEntry = 8;

class SocialReminder : public menutest::MenuLogicTest<StateMenuPopupReminder> {
protected:
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        popup = state;
        // The played-in home has claimed the first achievement: start clean.
        setAchievement(kFacebookEntry, 0, 0);
        setAchievement(kDiscordEntry, 0, 0);
    }
    void setAchievement(int32_t entry, int32_t progress, int32_t claimed)
    {
        clientHome()->getAchievementProgress()->setWord(entry, static_cast<uint32_t>(progress) |
                                                                   (static_cast<uint32_t>(claimed) << 24));
    }
    void setBattles(int32_t count) { clientHome()->getAvatar()->setBattleCount(count); }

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
