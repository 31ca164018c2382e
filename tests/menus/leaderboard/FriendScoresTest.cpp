// Friend scores (8): as many rows as the list holds, rows past it draw
// nothing, and back hides the list with the state's id (popped when hidden).
#include "menus/MenuLogicFixture.h"

#include "menus/leaderboard/StateMenuFriendScores.h"

namespace {

using kv::StateMenuFriendScores;

class FriendScores : public menutest::MenuLogicTest<StateMenuFriendScores> {
protected:
    void TearDown() override
    {
        StateMenuFriendScores::scores() = kv::SocialPlayerList();
        MenuLogicTest::TearDown();
    }
};

TEST_F(FriendScores, ListsTheScoresAndClosesByBack)
{
    for (int32_t rank = 1; rank <= 3; ++rank) {
        kv::SocialPlayerEntry entry;
        entry.rank = rank;
        entry.name = "Friend " + std::to_string(rank);
        entry.score = 1000 - rank;
        StateMenuFriendScores::scores().entries.push_back(entry);
    }
    open();
    auto* list = dynamic_cast<f::UINodeItemList*>(node("TOPLIST"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemCount, 3);
    EXPECT_FLOAT_EQ(state->getItemHeight(0), 36.0f);
    const float colour[4] = {1, 1, 1, 1};
    for (int32_t index : {-1, 3, 1 << 30})
        state->drawItem(index, f::Vector3{100, 100, 0}, f::Size2{600, 36}, colour, false, 1.0f);
    state->onBack();
    state->onBack();
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::topStateId() != StateMenuFriendScores::Id; }));
}

}  // namespace
