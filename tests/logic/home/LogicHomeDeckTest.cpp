/*
 * Follows cards as they move between the current deck, the collection and the saved decks, and as
 * their scores and counts change. The fixture puts heap cards into the home and installs a
 * recorder for deck changes, which the home then owns. Selecting a saved deck first stores the
 * current one, then rebuilds the deck from saved ids, taking cards from the collection. Saved
 * decks hold ids only, so a card may be gone by the time its deck is selected. The other tests
 * cover season scores, rewards and trophy changes.
 */
#include "support/HomeFixture.h"

#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicHomeChangeListener.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Notes each deck change as a pair of ids, the card coming in and then the card going out, with -1
// for none. It keeps ids and not pointers because the tests may delete cards afterwards.
class DeckRecorder : public LogicHomeChangeListener {
public:
    void deckChanged(const LogicSpell* newSpell, const LogicSpell* oldSpell, const LogicSpellDeck*) override
    {
        changes.push_back({newSpell != nullptr ? newSpell->getDataId() : -1,
                           oldSpell != nullptr ? oldSpell->getDataId() : -1});
    }
    std::vector<std::pair<int32_t, int32_t>> changes;
};

// The caller gets a heap card and must hand it to a deck, a collection or a list that passes it
// on.
LogicSpell* homeDeckCard(int32_t id, int32_t score)
{
    auto* spell = new LogicSpell();
    spell->setDataId(id);
    spell->setCount(1);
    spell->setScore(score);
    return spell;
}

class LogicHomeDeck : public hometest::HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        recorder = new DeckRecorder();
        home->setChangeListener(recorder);
    }
    // Deck slots 0..n-1 hold deck ids, the collection the others.
    void own(std::vector<int32_t> deckIds, std::vector<int32_t> collectionIds)
    {
        for (size_t i = 0; i < deckIds.size(); ++i) {
            ASSERT_TRUE(home->getSpellDeck()->putSpell(static_cast<int32_t>(i), homeDeckCard(deckIds[i], 0)));
        }
        for (int32_t id : collectionIds) {
            ASSERT_TRUE(home->getSpellCollection()->addSpell(homeDeckCard(id, 0)));
        }
    }
    std::vector<int32_t> deckIds() const
    {
        std::vector<int32_t> ids;
        for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot) {
            const LogicSpell* spell = home->getSpellDeck()->getSpell(slot);
            // An empty slot reads as -1, the same value a saved deck uses, so both lists can be
            // compared with the same literals.
            ids.push_back(spell != nullptr ? spell->getDataId() : -1);
        }
        return ids;
    }
    std::vector<int32_t> savedIds(int32_t deck) const
    {
        std::vector<int32_t> ids;
        for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot) {
            ids.push_back(home->getSavedDeckSpell(deck, slot));
        }
        return ids;
    }

    DeckRecorder* recorder = nullptr; // owned by the home
};

} // namespace

TEST_F(LogicHomeDeck, SelectingSavedDecksSwapsCardsAndKeepsBothDecks)
{
    own({1, 2, 3, 4, 5, 6, 7, 8}, {9, 10});
    home->setSelectedDeck(5); // out of range: nothing
    EXPECT_EQ(home->getSelectedDeck(), 0);
    // The current deck is not copied to its saved slot until another deck is selected or it is
    // stored explicitly.
    EXPECT_TRUE(home->isSavedDeckEmpty(0));

    home->setSelectedDeck(1); // empty target: stores the current deck first
    EXPECT_EQ(home->getSelectedDeck(), 1);
    EXPECT_EQ(savedIds(0), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // An empty target takes over the current cards, so nothing moves and no change is reported.
    EXPECT_EQ(savedIds(1), savedIds(0));
    EXPECT_TRUE(recorder->changes.empty());

    // Deck 1 takes card 10 from the collection in slot 0 and swaps 3 to slot 1.
    LogicSpell* one = home->getSpellDeck()->getSpell(0);
    home->getSpellDeck()->setSpellAt(0, nullptr);
    ASSERT_TRUE(home->getSpellCollection()->addSpell(one));
    // The collection is now 9, 10, 1, so index 1 is card 10. Taking it out moves card 1 up to that
    // index.
    home->getSpellDeck()->setSpellAt(0, home->getSpellCollection()->removeSpellAt(1)); // card 10 in
    ASSERT_TRUE(home->getSpellCollection()->getSpellAt(1) == one);
    home->getSpellDeck()->swapSpells(1, 2);
    // The edits above touched only the live deck; this writes them to saved deck 1.
    home->storeSavedDeck(1);
    EXPECT_EQ(savedIds(1), (std::vector<int32_t>{10, 3, 2, 4, 5, 6, 7, 8}));

    home->setSelectedDeck(0);
    EXPECT_EQ(deckIds(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(home->getSpellCollection()->getSpellCount(), 2);
    EXPECT_TRUE(home->getSpellCollection()->getSpellByData(10) != nullptr);
    // Card 1 comes in for card 10, then one report follows without cards. Cards 2 and 3 only trade
    // slots inside the deck, so no pair names them.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 10}, {-1, -1}};
    EXPECT_EQ(recorder->changes, expected);
    EXPECT_EQ(savedIds(1), (std::vector<int32_t>{10, 3, 2, 4, 5, 6, 7, 8}));
}

TEST_F(LogicHomeDeck, CardsNoLongerOwnedAreReplaced)
{
    own({1, 2}, {9});
    home->setSelectedDeck(0);
    // Leaving deck 0 stores its ids, 1 and 2, which the steps below then make partly out of date.
    home->setSelectedDeck(1);
    // Saved deck 0 still names 1 and 2; the player now owns 2, 9 and 7.
    delete home->getSpellDeck()->getSpell(0);
    // The card was deleted by hand, so its slot must be cleared at once or the deck would keep a
    // dangling pointer.
    home->getSpellDeck()->setSpellAt(0, nullptr);
    ASSERT_TRUE(home->getSpellDeck()->putSpell(2, homeDeckCard(7, 0)));
    home->setSelectedDeck(0);
    // Slot 0 names the lost card 1: the collection's first card (9) moves in.
    EXPECT_EQ(savedIds(0)[0], 9);
    EXPECT_EQ(deckIds()[0], 9);
    EXPECT_EQ(home->getSpellCollection()->getSpellCount(), 0);

    // With an empty collection a lost card is replaced by the deck slot's own.
    home->setSelectedDeck(1);
    delete home->getSpellDeck()->getSpell(1);
    home->getSpellDeck()->setSpellAt(1, nullptr);
    home->setSelectedDeck(0);
    // The deck's own slot 1 was just emptied and the collection has no card to give, so the saved
    // slot becomes -1.
    EXPECT_EQ(savedIds(0)[1], -1);
}

TEST_F(LogicHomeDeck, SeasonScoreLowersTheHighestCardsFirst)
{
    struct Case {
        std::vector<int32_t> scores;
        int32_t total;
        std::vector<int32_t> expected;
    };
    // The excess is the sum of the scores less the total. For 10, 20, 30 and a total of 30 it is
    // 30: the top card drops 10 to meet the second, then both drop 10 more. For 10, 10, 50 and 40
    // it is also 30, and the top card alone takes it, ending at 20.
    const Case cases[] = {
        {{10, 10, 50}, 40, {10, 10, 20}},
        {{10, 20, 30}, 30, {10, 10, 10}},
        {{10, 20, 30}, 60, {10, 20, 30}},   // no excess
        {{40}, 15, {15}},                   // one card takes the whole excess
        {{5, 5}, 0, {5, 0}},                // equal cards: the floor is 0 and card 0 stays
        {{0, 0, 7}, -100, {0, 0, 0}},       // nothing left to lower ends the passes
    };
    for (const Case& c : cases) {
        // Card ids are the score indexes and repeat from case to case, so the previous cards must
        // go first.
        home->getSpellCollection()->destroySpells();
        home->getSpellDeck()->destroySpells();
        for (size_t i = 0; i < c.scores.size(); ++i) {
            ASSERT_TRUE(home->getSpellCollection()->addSpell(homeDeckCard(static_cast<int32_t>(i), c.scores[i])));
        }
        home->applySeasonScore(c.total);
        std::vector<int32_t> scores;
        for (size_t i = 0; i < c.scores.size(); ++i) {
            scores.push_back(home->getSpellByData(static_cast<int32_t>(i))->getScore());
        }
        EXPECT_EQ(scores, c.expected) << "total " << c.total;
    }
}

TEST_F(LogicHomeDeck, RewardCardsJoinTheCollectionOrTurnIntoGold)
{
    // The reward lives on the stack and is used again below, so addSpells must leave it with the
    // caller and keep a card of its own.
    LogicSpell reward;
    reward.setDataId(3);
    reward.setCount(4);
    home->addSpells(home.get(), &reward, 0, 0, 0);
    LogicSpell* owned = home->getSpellByData(3);
    ASSERT_TRUE(owned != nullptr);
    EXPECT_TRUE(owned->isNew());
    EXPECT_EQ(owned->getNewCount(), 4);
    EXPECT_EQ(owned->getCount(), 4);

    // A maxed card turns every surplus card into its rarity's gold value.
    owned->setLevel(owned->getMaxLevel());
    // At top level with the cards to max already counted, the card can take no more, so all five
    // new ones are surplus.
    owned->setCount(owned->getCardsToMax());
    const int32_t goldBefore = avatar->getGold();
    reward.setCount(5);
    home->addSpells(home.get(), &reward, 0, 0, 0);
    EXPECT_EQ(avatar->getGold() - goldBefore, 5 * LogicStaticData::getUnitGoldConversionValue(3));
    // Cards turned into gold still count as new: 4 from the first reward and 5 from this one.
    EXPECT_EQ(owned->getNewCount(), 9);

    LogicArrayList<LogicSpell*> list;
    list.add(homeDeckCard(4, 0));
    list.add(homeDeckCard(5, 0));
    home->addSpellsFromList(home.get(), &list, 0, 0, 0);
    // The home takes the cards over and empties the list, so they don't have two owners.
    EXPECT_EQ(list.size(), 0);
    EXPECT_TRUE(home->hasSpell(4) && home->hasSpell(5));
    EXPECT_EQ(home->getSpellCount(), 3);
}

TEST_F(LogicHomeDeck, PendingTrophyChangesLandOnEveryOwnedCardAndTheBestIsNoted)
{
    own({1, 2, 3}, {4, 5});
    home->getSpellByData(2)->setScore(30);
    home->getSpellByData(5)->setScore(10);
    struct Case {
        int32_t id;
        int32_t pending;
        int32_t expected;
    };
    // Deck and collection alike; a loss never takes a card below 0.
    const Case cases[] = {{1, 12, 12}, {2, -40, 0}, {3, 0, 0}, {4, 7, 7}, {5, 25, 35}};
    for (const Case& c : cases) {
        avatar->setPendingSpellCount(c.id, c.pending);
    }
    home->applyCardTrophyChanges();
    for (const Case& c : cases) {
        EXPECT_EQ(home->getSpellByData(c.id)->getScore(), c.expected) << c.id;
        EXPECT_EQ(avatar->getPendingSpellCount(c.id), 0) << c.id;
    }
    // The statistic stores the card's class plus its id, not an amount. Card 5 leads both in
    // pending trophies, 25, and in final score, 35.
    EXPECT_EQ(avatar->getCommodityCount(LogicAvatar::TYPE_STATISTICS, LogicAvatar::MAX_SPELL_COUNT),
              LogicClientAvatar::SPELL_CLASS + 5);
    // A second pass has nothing pending left: nothing moves.
    home->applyCardTrophyChanges();
    // Had the pending 25 not been cleared, this pass would have raised the card to 60.
    EXPECT_EQ(home->getSpellByData(5)->getScore(), 35);
}
