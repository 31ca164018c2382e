// The card widget's rules without drawing: what a card shows for the
// player's copy, a card the player lacks, a foreign deck and bad card data;
// the bar's fill (never NaN) and the entries screens keep.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "battle/common/BattleStats.h"
#include "engine/ui/UIWidgets.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "screens/ScreenServices.h"
#include "screens/UICard.h"
#include "support/HomeFixture.h"

namespace {

using kv::RendererCardProgress;
namespace UICard = kv::UICard;

// The player's home and trophies, and achievements to claim per card.
struct CardServices : kv::RecordingScreenServices {
    const LogicHome* cardHome() override { return home; }
    int32_t trophies() override { return trophyCount; }
    // Claims exist for one card at a time. The default of -1 matches none of the card ids used
    // here.
    int32_t claimableCardAchievements(int32_t card) override { return card == claimable ? 1 : 0; }
    const LogicHome* home = nullptr;
    int32_t trophyCount = 0;
    int32_t claimable = -1;
};

// Builds a card by hand from the child names the card code looks up, so no layout files are
// needed. A test arranges the player's home or a foreign deck, runs setup and then reads flags,
// visibility and texts from the children. The same node is set up repeatedly within a test, so
// whatever an earlier call left shown or written is still there when the next one starts.
class CardRules : public hometest::HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        // The home exists only after the base SetUp, and the services borrow it without owning it.
        services.home = home.get();
        kv::setScreenServices(&services);
        card = new f::UINode();
        for (const char* name : {"PIC", "FRAME", "XP_BG", "XP_BG2", "TROPH_ICON", "MANABG", "MANABG_LOW",
                                 "LEVEL_UPGRADE", "LEVEL_SHIELD", "ACH_BADGE", "NEW_BG", "PROGRESS", "PROGRESSBG"}) {
            add(new f::UINodeItemSprite(), name);
        }
        // These have to be text nodes, because text() casts to that type without checking.
        for (const char* name : {"TROPHIES", "UPG_TROPHIES", "PROGRESS_TXT", "MANACOST", "MANACOST_LOW", "LEVEL",
                                 "LEVEL2", "NAME"}) {
            add(new f::UINodeItemText(), name);
        }
    }
    void TearDown() override
    {
        f::UINode::deleteTree(card);
        // The services are unregistered before the base class takes down the home they point to.
        kv::setScreenServices(nullptr);
        HomeTest::TearDown();
    }
    void add(f::UINode* node, const char* name)
    {
        node->setName(name);
        card->addChild(node);
    }
    // Names not added in SetUp give null here, which shown() and text() would dereference.
    f::UINode* child(const char* name) const { return card->findChild(name, true); }
    bool shown(const char* name) const { return (child(name)->flags & f::UINode::Hidden) == 0; }
    std::string text(const char* name) const { return static_cast<f::UINodeItemText*>(child(name))->text; }
    // The level is stored counting from 0, so level 2 reads as 3 on the card. The returned pointer
    // stays usable after the collection takes the spell, and later changes through it show at the
    // next setup.
    LogicSpell* own(int32_t id, int32_t level, int32_t count)
    {
        auto* spell = new LogicSpell();
        spell->setDataId(id);
        spell->setLevel(level);
        spell->setCount(count);
        EXPECT_TRUE(home->getSpellCollection()->addSpell(spell));
        return spell;
    }
    // setupCard changes the flags in the options it is given. Returning them lets a test see which
    // look was chosen as well as what it asked for.
    uint32_t setup(int32_t unit, uint32_t flags = 0, const int32_t* foreign = nullptr)
    {
        UICard::Options options;
        options.flags = flags;
        options.foreignDeck = foreign;
        UICard::setupCard(unit, card, &progress, options);
        return options.flags;
    }

    CardServices services;
    f::UINode* card = nullptr;
    RendererCardProgress progress;
};

TEST_F(CardRules, ACardThePlayerLacksLooksNew)
{
    const uint32_t flags = setup(5);
    EXPECT_EQ(flags, UICard::NoExperience | UICard::NoAchievement | UICard::ScoreLook) << "the new-card look";
    EXPECT_TRUE(shown("NEW_BG"));
    EXPECT_EQ(text("PROGRESS_TXT"), "0 / 2");
    EXPECT_EQ(text("LEVEL"), "1");
    EXPECT_FALSE(shown("ACH_BADGE"));
    EXPECT_FALSE(shown("TROPHIES"));
    EXPECT_FALSE(shown("TROPH_ICON"));
    EXPECT_FALSE(shown("XP_BG"));
    EXPECT_EQ(progress.m_count, 0);
    EXPECT_EQ(progress.m_needed, 2);
    // "Not new" keeps the ordinary look and hides the new background.
    EXPECT_EQ(setup(5, UICard::NotNew) & UICard::ScoreLook, 0u);
    EXPECT_FALSE(shown("NEW_BG"));
}

TEST_F(CardRules, TheOwnedCopySetsTextsLevelsAndTheUpgradeBadge)
{
    LogicSpell* spell = own(5, 2, 3);
    // The need shown is never below 2, even if the upgrade cost is smaller.
    const int32_t needed = std::max(spell->getUpgradeCost(), 2);
    setup(5, UICard::NotNew);
    EXPECT_EQ(text("PROGRESS_TXT"), "3 / " + kv::groupedNumberText(needed));
    EXPECT_EQ(text("LEVEL"), "3");
    EXPECT_EQ(text("LEVEL2"), "3");
    // The cost comes from the game data, so the expectation follows it: exactly one of shield and
    // upgrade badge is visible, and a count equal to the need already earns the upgrade.
    EXPECT_EQ(shown("LEVEL_SHIELD"), 3 < needed);
    EXPECT_EQ(shown("LEVEL_UPGRADE"), 3 >= needed);
    // Enough cards: the upgrade badge replaces the shield.
    spell->setCount(needed + 1000);
    setup(5, UICard::NotNew);
    EXPECT_TRUE(shown("LEVEL_UPGRADE"));
    EXPECT_FALSE(shown("LEVEL_SHIELD"));
    EXPECT_EQ(text("PROGRESS_TXT"), kv::groupedNumberText(needed + 1000) + " / " + kv::groupedNumberText(needed))
        << "two numbers, not one shared buffer twice";
    // Level 25 shows the count alone; flag 0x100 shows the amount.
    spell->setLevel(24);
    setup(5, UICard::NotNew);
    EXPECT_EQ(text("PROGRESS_TXT"), kv::groupedNumberText(needed + 1000));
    UICard::Options amount;
    amount.flags = UICard::NotNew | UICard::AmountText;
    // The setup helper has no parameter for the amount, so the options are filled in by hand.
    amount.amount = 7;
    UICard::setupCard(5, card, &progress, amount);
    EXPECT_EQ(text("PROGRESS_TXT"), "x 7");
    // Mana: low look and hidden.
    setup(5, UICard::NotNew | UICard::LowMana);
    EXPECT_FALSE(shown("MANABG"));
    EXPECT_TRUE(shown("MANABG_LOW"));
    EXPECT_FALSE(text("MANACOST_LOW").empty());
    // MANABG_LOW and LEVEL_UPGRADE were visible after earlier calls, so these flags have to hide
    // nodes actively and not merely leave them alone.
    setup(5, UICard::NotNew | UICard::NoMana | UICard::NoLevel | UICard::NoProgress);
    for (const char* name : {"MANABG", "MANABG_LOW", "MANACOST", "LEVEL", "LEVEL2", "LEVEL_SHIELD", "LEVEL_UPGRADE",
                             "PROGRESS", "PROGRESSBG"}) {
        EXPECT_FALSE(shown(name)) << name;
    }
}

TEST_F(CardRules, AnAchievementToClaimShowsTheBadgeInsteadOfTheNewLook)
{
    services.claimable = 5;
    // No flags go in, so NotNew in the result was added by the setup itself. The player lacks this
    // card too; without the claim it would get the new-card look.
    const uint32_t flags = setup(5);
    EXPECT_EQ(flags & (UICard::NoAchievement | UICard::NotNew), UICard::NotNew);
    EXPECT_TRUE(shown("ACH_BADGE"));
    EXPECT_NE(child("ACH_BADGE")->flags & f::UINode::AnimatedScale, 0u) << "it pulses";
    EXPECT_FALSE(shown("NEW_BG"));
}

TEST_F(CardRules, AForeignDeckSuppliesTheValuesOrOnlyThePicture)
{
    // The deck is a flat array of entries, each ForeignWords integers long, with the card id in
    // the first word. The ids start at -1 because a zeroed entry would read as card 0.
    int32_t deck[UICard::ForeignEntries * UICard::ForeignWords] = {};
    for (int32_t i = 0; i < UICard::ForeignEntries; ++i) {
        deck[i * UICard::ForeignWords] = -1;
    }
    // The card sits in the fourth entry, so it is found only by searching for its id.
    int32_t* entry = deck + 3 * UICard::ForeignWords;
    entry[0] = 5;
    // After the id come level, count, need and trophies. This level is shown as it is, 9 for 9,
    // unlike the player's own copy, which counts from 0.
    entry[1] = 9;
    entry[2] = 4;
    entry[3] = 0;  // a need of 0: the bar reads full, never NaN
    entry[4] = 1234;
    setup(5, UICard::NotNew | UICard::ScoreLook, deck);
    EXPECT_EQ(text("LEVEL"), "9");
    EXPECT_EQ(text("PROGRESS_TXT"), "4 / 0");
    EXPECT_EQ(text("TROPHIES"), "1 234");
    const RendererCardProgress::Fill fill = progress.fill(1);
    EXPECT_EQ(fill.share, 1.0f);

    // Without the card only the picture is set: the texts stay as they were.
    setup(6, UICard::NotNew, deck);
    EXPECT_EQ(text("LEVEL"), "9");
}

TEST_F(CardRules, TheBarFillsToTheNeedAndGlowsOnlyBelowTheMaximum)
{
    struct Case {
        int32_t count, needed;
        bool canUpgrade;
        float share;
        bool glowing;
    };
    // The share is count / needed held between 0 and 1: 1 of 4 is 0.25, 9 of 4 is 1 and -3 of 4 is
    // 0. A need of 0 or less counts as full without dividing. The glow needs both a full bar and a
    // card that can be upgraded.
    for (const Case& c : {Case{1, 4, true, 0.25f, false}, Case{9, 4, true, 1, true}, Case{9, 4, false, 1, false},
                          Case{4, 4, true, 1, true}, Case{0, 0, true, 1, true}, Case{-3, 4, true, 0, false},
                          Case{3, -2, false, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.count << " of " << c.needed);
        RendererCardProgress bar;
        bar.m_cardId = 5;
        bar.m_count = c.count;
        bar.m_needed = c.needed;
        bar.m_canUpgrade = c.canUpgrade;
        const RendererCardProgress::Fill f = bar.fill(0.5f);
        EXPECT_FALSE(std::isnan(f.share));
        EXPECT_FLOAT_EQ(f.share, c.share);
        EXPECT_EQ(f.glowing, c.glowing);
        // The argument of fill comes back as the colour's alpha.
        EXPECT_FLOAT_EQ(f.colour.a, 0.5f);
        if (c.glowing) {
            EXPECT_NEAR(f.colour.g, 184 / 255.0f, 1e-6f) << "green";
        }
    }
}

TEST_F(CardRules, BadCardDataGivesTheCommonLookAndTouchesNothing)
{
    // Values on both sides of the valid range and one far outside it all fall back to the common
    // look.
    for (int32_t rarity : {-1, 0, 4, 1000000}) {
        EXPECT_EQ(UICard::rarityFrame(rarity), 34);
        EXPECT_EQ(UICard::rarityBadgeFrame(rarity), 328);
        EXPECT_STREQ(UICard::rarityTextId(rarity), "TID_RARITY_COMMON");
    }
    EXPECT_EQ(UICard::rarityFrame(3), 32);
    // A chest without a text gives an empty string and not null, so the result can be used as a
    // string without a check.
    EXPECT_STREQ(UICard::chestTextId(2), "");
    EXPECT_STREQ(UICard::chestTextId(17), "TID_EGG_CHALLENGE_PVP");
    EXPECT_STREQ(UICard::chestTextId(19), "");
    // 2147483647 is the largest int32_t, so adding anything to it before the range check would
    // overflow.
    for (int32_t unit : {1000, 2147483647}) {
        EXPECT_EQ(UICard::unitRarity(unit), 0);
        setup(unit, UICard::NotNew);  // no read outside the unit table
    }
    // A negative id leaves the card as it was, and its bar draws nothing.
    static_cast<f::UINodeItemText*>(child("LEVEL"))->setText("kept");
    setup(-4);
    UICard::setupSmallCard(-4, card, true);
    EXPECT_EQ(text("LEVEL"), "kept");
    // A card without its nodes is skipped, never dereferenced.
    f::UINode bare;
    UICard::Options options;
    // The progress pointer may be null as well, for a card set up without a bar.
    UICard::setupCard(5, &bare, nullptr, options);
    UICard::setupSmallCard(5, &bare, true);
    UICard::setCardBackground(2, &bare);
}

TEST_F(CardRules, EntriesAreNamedUnitPlusAThousandAndTakeTheirRendererWhenPlaced)
{
    auto* bar = static_cast<f::UINodeItemSprite*>(child("PROGRESS"));
    (void)bar;
    // The entry gets a node of its own: it is deleted below, while the card it was made from stays
    // alive until TearDown.
    kv::CardEntry entry = UICard::makeCardEntry(7, card);
    ASSERT_NE(entry.node, nullptr);
    EXPECT_EQ(entry.node->nameHash, 1007u);
    EXPECT_NE(entry.node->flags & f::UINode::NoPressScale, 0u);
    EXPECT_EQ(entry.progress.m_cardId, -1) << "set when attached";
    // Only this call gives the progress its card id, changing it from -1 to 7, so making an entry
    // is not enough for its bar to know the card.
    kv::UICardProgress::attachProgressNode(entry);
    EXPECT_EQ(entry.progress.m_cardId, 7);
    f::UINode::deleteTree(entry.node);
    EXPECT_EQ(UICard::makeCardEntry(7, nullptr).node, nullptr);
}

TEST(CardIconAndText, TheyStandSideBySideAroundTheirParentsCentre)
{
    // Without a font the text measures 0: only the icon's width and the gap count.
    f::UINodeItemText text;
    f::UINode icon;
    icon.w = 20;
    // The pair is 0 + 6 + 20 = 26 wide and starts at -13. The text of width 0 sits there, and the
    // icon's centre is at -13 + 6 + 10 = 3. With the order swapped, the positions mirror to 13 and
    // -3.
    EXPECT_EQ(kv::UICard::alignIconAndText(&text, &icon, true, 6), 0.0f);
    EXPECT_FLOAT_EQ(text.x, -13);
    EXPECT_FLOAT_EQ(icon.x, 3);
    kv::UICard::alignIconAndText(&text, &icon, false, 6);
    EXPECT_FLOAT_EQ(text.x, 13);
    EXPECT_FLOAT_EQ(icon.x, -3);
    EXPECT_EQ(kv::UICard::alignIconAndText(nullptr, &icon, true, 6), 0.0f) << "a missing node moves nothing";
}

TEST(GroupedNumbers, TheTextFormIsItsOwn)
{
    EXPECT_EQ(kv::groupedNumberText(0), "0");
    EXPECT_EQ(kv::groupedNumberText(1234567), "1 234 567");
    // The smallest int32_t cannot be negated within its type, so its digits need care. It is
    // written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(kv::groupedNumberText(-2147483647 - 1), "-2 147 483 648");
    // Both results are kept and then joined, which would give the same number twice if they shared
    // a buffer.
    const std::string a = kv::groupedNumberText(12);
    const std::string b = kv::groupedNumberText(3400);
    EXPECT_EQ(a + " / " + b, "12 / 3 400");
}

}  // namespace
