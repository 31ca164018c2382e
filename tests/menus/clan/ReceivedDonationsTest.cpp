// Received donations (12): one row per donor with the summed count, the
// last entry's card, the bar limited by the request's size over the card's
// capacity, the first frame's tap ignored and the close clearing its bit.
#include "menus/MenuLogicFixture.h"

#include <string>

#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "menus/clan/StateMenuReceivedDonations.h"
#include "menus/hub/StateMain.h"
#include "online/services/Avatar.h"
#include "online/web/AvatarStreamStores.h"
#include "screens/main/MainNodes.h"

namespace {

using kv::StateMenuReceivedDonations;

// Fills the store of received donations, opens the popup on it and compares the rows, the card,
// the bar nodes and the hub flag with what was put in. The store outlives a single test, so its
// lists are cleared both before and after each one. Within a test, announce is called with the
// number of entries, then donate adds them, and only then is the popup opened.
class ReceivedDonations : public menutest::MenuLogicTest<StateMenuReceivedDonations> {
protected:
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        kv::clearSocialLists();
    }
    void TearDown() override
    {
        kv::clearSocialLists();
        MenuLogicTest::TearDown();
    }
    void donate(int32_t senderLow, const char* name, int32_t card, int32_t count)
    {
        th::Avatar::StreamHeaderRecord header;
        header.idHigh = 0;
        // Every entry gets its own id, counted from 1, so two gifts from one donor are separate
        // entries that share nothing but the sender.
        header.idLow = ++entries;
        header.senderHigh = 0;
        header.senderLow = senderLow;
        header.senderName = name;
        header.secondFlag = 1;
        th::Avatar::DonationRecord record{card, count};
        kv::ReceivedDonations::add(&header, &record);
    }
    // An arena whose request size is 40 and a card of capacity 10.
    bool findFortyAndTen(int32_t& arena, int32_t& card)
    {
        // The value -1 also means "not found yet": each loop stops at its first match, and a -1
        // left at the end makes the result false.
        arena = card = -1;
        for (int32_t a = 0; a < 30 && arena < 0; ++a)
            if (LogicStaticData::getArenaDonateRequestSize(a) == 40)
                arena = a;
        for (int32_t u = 0; u < kv::BattleConfig::UNIT_COUNT && card < 0; ++u)
            if (LogicStaticData::getUnitDonateCapacity(u) == 10)
                card = u;
        return arena >= 0 && card >= 0;
    }
    int32_t entries = 0;
};

TEST_F(ReceivedDonations, OneDonorTwiceIsOneRowAndTheBarStopsAtTheLimit)
{
    int32_t arena = 0;
    int32_t card = 0;
    // The expected numbers below hold only for a request size of 40 and a capacity of 10, so the
    // test stops if the tables have no such pair.
    ASSERT_TRUE(findFortyAndTen(arena, card));
    clientHome()->getAvatar()->setArena(arena);
    kv::ReceivedDonations::announce(3);
    // Ada gives 2 + 1 = 3 and Cy gives 3, six cards in all, which is more than the limit of 4 and
    // so forces the bar to stop.
    donate(7, "Ada", card, 2);
    donate(9, "Cy", card, 3);
    donate(7, "Ada", card, 1);
    open();
    ASSERT_EQ(state->rows().size(), 2u);
    // Ada keeps the place of her first entry, even though her second one arrived after Cy's.
    EXPECT_EQ(state->rows()[0].name, "Ada");
    EXPECT_EQ(state->rows()[0].count, 3);
    EXPECT_EQ(state->rows()[1].count, 3);
    EXPECT_EQ(state->card(), card);
    // 40 / 10 = 4, the same figure the bar uses as its maximum.
    EXPECT_EQ(StateMenuReceivedDonations::requestLimit(arena, card), 4);
    EXPECT_EQ(kv::mainnodes::textOf(node("BAR_VALUE")), "4/4");
    auto* bar = dynamic_cast<f::UINodeItemProgressBar*>(node("BAR"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->value, 4.0f);
    EXPECT_FLOAT_EQ(bar->maximum, 4.0f);
    auto* list = dynamic_cast<f::UINodeItemList*>(node("MEMBERLIST"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemCount, 2);
}

TEST_F(ReceivedDonations, AnUnknownCardShowsTheRowsButNoCardOrBar)
{
    kv::ReceivedDonations::announce(1);
    // An index five past the unit count matches no card; the donor's row must survive it while
    // card() falls back to -1.
    donate(7, "Ada", kv::BattleConfig::UNIT_COUNT + 5, 2);
    open();
    EXPECT_EQ(state->rows().size(), 1u);
    EXPECT_EQ(state->card(), -1);
    EXPECT_EQ(kv::mainnodes::textOf(node("BAR_VALUE")), "");
    // Tapping the card area without a card must open nothing; the two frames give an unwanted
    // state change time to show.
    state->onCard(nullptr, f::UIFunctorBase::Up, nullptr);
    frames(2);
    EXPECT_EQ(f::StateMachine::topStateId(), StateMenuReceivedDonations::Id);
}

TEST_F(ReceivedDonations, TheFirstFramesTapIsIgnoredAndClosingClearsItsBit)
{
    kv::ReceivedDonations::announce(1);
    donate(7, "Ada", 0, 2);
    EXPECT_NE(kv::hubflags::refresh() & StateMenuReceivedDonations::ShownFlag, 0u);
    open();
    // No frame has run since the opening, so this call is dropped and the bit stays set; after one
    // frame the same call works.
    state->onBack();
    EXPECT_NE(kv::hubflags::refresh() & StateMenuReceivedDonations::ShownFlag, 0u);
    frames(1);
    state->onBack();
    // The bit is gone as soon as the close is accepted, whereas the state may need more frames to
    // leave the stack, hence the wait below.
    EXPECT_EQ(kv::hubflags::refresh() & StateMenuReceivedDonations::ShownFlag, 0u);
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::topStateId() != StateMenuReceivedDonations::Id; }));
}

}  // namespace
