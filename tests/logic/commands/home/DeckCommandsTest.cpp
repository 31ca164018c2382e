// Deck and card commands on a played-in home: swaps in both forms, the saved
// deck choice, card requests and the new-card marks.

#include "support/logic/HomeCommandFixture.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/commands/home/LogicRequestSpellsCommand.h"
#include "logic/commands/home/LogicSelectDeckCommand.h"
#include "logic/commands/home/LogicSpellPageOpenedCommand.h"
#include "logic/commands/home/LogicSwapSpellsCommand.h"
#include "logic/time/LogicDonationTimers.h"

#include <gtest/gtest.h>

namespace {

// Checks the result codes and effects of the commands that move cards between deck and collection,
// pick a deck, request cards and clear new-card marks. Each test fills in a command, hands it to
// run and then reads the deck, the collection or the home to see what changed. With MODE_CHECK the
// command is only asked for its code, while run without a mode carries it out. Steps inside a test
// build on the state left by the steps before them, so their order matters.
class DeckCommands : public commandtest::ScriptedHomeTest {
protected:
    LogicSpellDeck* deck() { return home->getSpellDeck(); }
    LogicSpellCollection* collection() { return home->getSpellCollection(); }
};

} // namespace

// The scripted deck holds cards 0, 3, ... 15 in slots 0..5; the collection
// 40, 41 and 50.
TEST_F(DeckCommands, SwapCodesInOrder)
{
    struct Case {
        int32_t collectionIndex, slot, second, expected;
    };
    // The fields are collection index, slot, second slot and expected code, with -1 for unset. The
    // first two rows give both forms at once, and a slot of -1 yields 3 before the clash of forms
    // can yield 2. Slot 8 is past the deck (5 or 40), a slot paired with itself gives 41, the
    // empty slots 6 and 7 give 42 and 43, and index 3 is one past the three collection cards.
    const Case cases[] = {
        {0, -1, 2, 3}, {0, 1, 2, 2},   {-1, 8, 2, 5},  {-1, 1, 8, 40}, {-1, 1, 1, 41},
        {-1, 6, 1, 42}, {-1, 1, 7, 43}, {3, 1, -1, 21}, {-1, 0, 5, 0},
    };
    for (const Case& c : cases) {
        LogicSwapSpellsCommand command;
        if (c.collectionIndex == -1) {
            command.setDeckSlots(c.slot, c.second);
        } else {
            command.setFromCollection(c.collectionIndex, c.slot);
            if (c.second != -1) {
                // Both forms at once.
                ByteStream bytes(16);
                // Two leading values come first, then the indexes in the order collection, slot,
                // second slot.
                bytes.writeVInt(0);
                bytes.writeVInt(0);
                bytes.writeVInt(c.collectionIndex);
                bytes.writeVInt(c.slot);
                bytes.writeVInt(c.second);
                ByteStream in(bytes.getByteArray(), bytes.getLength());
                ASSERT_TRUE(command.decodeChecked(in));
            }
        }
        EXPECT_EQ(run(command, LogicCommand::MODE_CHECK), c.expected) << c.slot << " " << c.second;
        EXPECT_EQ(run(command), c.expected) << c.slot << " " << c.second;
    }
    // Slots 0 and 5 began with cards 0 and 15. Had the check swapped them as well, the second run
    // would have swapped them back and slot 0 would hold card 0.
    EXPECT_EQ(deck()->getSpell(0)->getDataId(), 15); // the check changed nothing
    EXPECT_EQ(deck()->getSpell(5)->getDataId(), 0);
}

TEST_F(DeckCommands, CollectionCardIntoTheDeck)
{
    // Into a held slot: the old card takes the collection entry.
    LogicSwapSpellsCommand held;
    // Index 1 is card 41 and slot 2 holds card 6, so the two trade places.
    held.setFromCollection(1, 2);
    EXPECT_EQ(run(held), 0);
    EXPECT_EQ(deck()->getSpell(2)->getDataId(), 41);
    EXPECT_EQ(collection()->getSpellAt(1)->getDataId(), 6);

    // A card of a kind the deck holds: 24, nothing changes.
    auto* twin = new LogicSpell();
    twin->setDataId(3);
    ASSERT_TRUE(collection()->addSpell(twin));
    LogicSwapSpellsCommand clash;
    // The twin was appended at index 3. Slot 1 already holds card 3, so putting the twin in slot 4
    // in place of card 12 would leave two of a kind in the deck.
    clash.setFromCollection(3, 4);
    EXPECT_EQ(run(clash, LogicCommand::MODE_CHECK), 24);
    EXPECT_EQ(run(clash), 24);
    clash.setFromCollection(3, 7);
    EXPECT_EQ(run(clash), 22); // the same into an empty slot
    // Removing the entry hands the card back to the caller, who has to delete it. The collection
    // is 40, 6, 50 again for the last part.
    delete collection()->removeSpellAt(3);

    // Into an empty slot: the collection shrinks and keeps its order.
    LogicSwapSpellsCommand empty;
    empty.setFromCollection(0, 7);
    EXPECT_EQ(run(empty, LogicCommand::MODE_CHECK), 0);
    EXPECT_EQ(run(empty), 0);
    EXPECT_EQ(deck()->getSpell(7)->getDataId(), 40);
    ASSERT_EQ(collection()->getSpellCount(), 2);
    EXPECT_EQ(collection()->getSpellAt(0)->getDataId(), 6);
    EXPECT_EQ(collection()->getSpellAt(1)->getDataId(), 50);
}

TEST_F(DeckCommands, SelectingTheSelectedDeckIsRefusedEvenCheckOnly)
{
    LogicSelectDeckCommand command;
    for (int32_t index : {-1, 5}) {
        command.setDeckIndex(index);
        EXPECT_EQ(run(command), 3);
    }
    command.setDeckIndex(home->getSelectedDeck());
    EXPECT_EQ(run(command, LogicCommand::MODE_CHECK), 4);
    command.setDeckIndex(0);
    // A check that really switched decks would show in the next run, which would then find deck 0
    // already selected and give 4.
    EXPECT_EQ(run(command, LogicCommand::MODE_CHECK), 0);
    EXPECT_EQ(run(command), 0);
    EXPECT_EQ(home->getSelectedDeck(), 0);
}

TEST_F(DeckCommands, CardRequests)
{
    // A unit of each rarity the player owns.
    int32_t byRarity[4] = {-1, -1, -1, -1};
    // Takes the first unit of each rarity that the home does not hold yet; the loop below adds
    // them. A rarity without such a unit stays at -1, which is fatal for 0 and 3 and merely skips
    // the test of 2.
    for (int32_t unit = 0; unit < 100; ++unit) {
        const int32_t rarity = LogicStaticData::getUnitRarity(unit);
        if (rarity >= 0 && rarity < 4 && byRarity[rarity] == -1 && home->getSpellByData(unit) == nullptr) {
            byRarity[rarity] = unit;
        }
    }
    ASSERT_NE(byRarity[0], -1);
    ASSERT_NE(byRarity[3], -1);
    for (int32_t unit : byRarity) {
        if (unit != -1) {
            auto* spell = new LogicSpell();
            spell->setDataId(unit);
            ASSERT_TRUE(collection()->addSpell(spell));
        }
    }
    // Each call builds a fresh command, so ids do not pile up between requests.
    auto request = [&](std::initializer_list<int32_t> ids) {
        LogicRequestSpellsCommand command;
        for (int32_t id : ids) {
            command.addSpell(id);
        }
        return run(command);
    };
    EXPECT_EQ(request({byRarity[0]}), 4); // not in a clan
    avatar->setAllianceId(new LogicLong(0, 9));
    // With a clan set, the card list decides the code: none gives 6 and two give 7, even though
    // both of those are real ids.
    EXPECT_EQ(request({}), 6);
    EXPECT_EQ(request({byRarity[0], 3}), 7);
    EXPECT_EQ(request({-1}), 8);
    EXPECT_EQ(request({99}), 9);
    EXPECT_EQ(request({byRarity[3]}), 11); // legendary on any day
    if (byRarity[2] != -1) {
        home->setEpicRequestCount(0);
        // Whether this rarity can be requested is asked of the home at run time, so the test holds
        // in either case.
        EXPECT_EQ(request({byRarity[2]}), home->isEpicRequestAvailable() ? 0 : 11);
    }
    LogicRequestSpellsCommand common;
    common.addSpell(byRarity[0]);
    // The timer has to be idle here, since a running cooldown turns the same command into a 3, as
    // the last line shows.
    ASSERT_EQ(home->getDonationTimers()->getRequestRemainingSeconds(), 0);
    EXPECT_EQ(run(common), 0);
    EXPECT_EQ(home->getDonationTimers()->getRequestRemainingSeconds(), 6 * 3600);
    EXPECT_EQ(avatarListener->named("spellsRequested").size(), 1u);
    EXPECT_EQ(run(common), 3); // the cooldown runs
}

TEST_F(DeckCommands, PageOpenedClearsMarks)
{
    // Marks all cards first, so that a mark missing later must have been cleared by a command.
    for (int32_t i = 0; i < home->getSpellCount(); ++i) {
        home->getSpellByIndex(i)->setNew(true);
        home->getSpellByIndex(i)->setNewCount(2);
    }
    LogicSpellPageOpenedCommand one;
    one.addSpell(40);
    one.addSpell(77); // not owned: skipped
    EXPECT_EQ(run(one), 0);
    EXPECT_FALSE(home->getSpellByData(40)->isNew());
    EXPECT_TRUE(home->getSpellByData(41)->isNew());
    // An empty list means all cards, and the count goes to zero along with the mark.
    LogicSpellPageOpenedCommand all;
    EXPECT_EQ(run(all, LogicCommand::MODE_CHECK), 0);
    EXPECT_EQ(run(all), 0);
    for (int32_t i = 0; i < home->getSpellCount(); ++i) {
        EXPECT_FALSE(home->getSpellByIndex(i)->isNew());
        EXPECT_EQ(home->getSpellByIndex(i)->getNewCount(), 0);
    }
}
