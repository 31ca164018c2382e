// The arena information: which sections an arena fills (trophies, cards,
// events, season, the league line), the card and event grids, the opening
// page, the tabs, the event tooltip and the clan limits past the donation
// arenas.
#include "menus/MenuLogicFixture.h"
#include "menus/progress/StateMenuArenaInfo.h"
#include "menus/progress/SampleRules.h"

#include "foundation/localisation/Localization.h"
#include "screens/main/MainNodes.h"

namespace {

using kv::StateMenuArenaInfo;

class ArenaInfo : public menutest::MenuLogicTest<StateMenuArenaInfo> {
protected:
    void SetUp() override
    {
        menutest::MenuLogicTest<StateMenuArenaInfo>::SetUp();
        ASSERT_TRUE(menutest::loadSampleRules());
    }
    void TearDown() override
    {
        // The configuration is shared by the whole process, so it goes back to its defaults here
        // and no later test runs on the sample's rules.
        kv::BattleConfig::resetDefaults();
        menutest::MenuLogicTest<StateMenuArenaInfo>::TearDown();
    }
    // The arena is handed over through a static call, so prepare has to come before open; the
    // frames then run before anything is checked.
    void openArena(int32_t arena)
    {
        StateMenuArenaInfo::prepare(arena);
        open();
        frames(20);
    }
    std::string textOf(const char* name) const { return kv::mainnodes::textOf(node(name)); }
    // Counts the nodes built under a section's DATA node. It gives -1 if there is no DATA node,
    // which keeps that apart from an empty grid's 0. The section itself must exist, since it is
    // dereferenced unchecked.
    int32_t dataChildren(const char* section) const
    {
        const f::UINode* data = node(section)->findChild("DATA", true);
        return data != nullptr ? static_cast<int32_t>(data->getChildren().size()) : -1;
    }
};

TEST_F(ArenaInfo, TheFirstArenaShowsItsCardsAndOnlyEventsWithIcons)
{
    openArena(0);
    EXPECT_FALSE(shown("TROPHIES")) << "arena 0 needs no trophies";
    // The sample's first arena unlocks twelve cards and the events 1 (no
    // icon: never shown) and 2.
    EXPECT_EQ(state->cardCount(), 12);
    // The state's count and the nodes really built are checked separately, so a card counted but
    // not drawn would show.
    EXPECT_EQ(dataChildren("CARDS"), 12);
    EXPECT_EQ(state->eventCount(), 1);
    EXPECT_EQ(dataChildren("EVENTS"), 1);
    EXPECT_FALSE(state->chestsPage());
    EXPECT_TRUE(shown("CARDS"));
    EXPECT_TRUE(shown("EVENTS"));
    EXPECT_FALSE(shown("SEASON"));
    EXPECT_FALSE(shown("EGGS"));
    EXPECT_NE(textOf("LAND").find('1'), std::string::npos) << textOf("LAND");
}

TEST_F(ArenaInfo, GridsCentreFullRowsAndTheLastRowOnItsCount)
{
    // Eleven cards: rows of 5, 5 and 1, the last card centred.
    const struct {
        int32_t index;
        float x;
        float y;
    } cells[] = {{0, -200.0f, 50.0f}, {4, 200.0f, 50.0f}, {5, -200.0f, 150.0f}, {9, 200.0f, 150.0f}, {10, 0.0f, 250.0f}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.index);
        // Five columns of 100 by 100. Each x is measured from the centre of its own row and y is
        // the middle of the row: index 4 is two columns right of the centre, so 200 and 50. Index
        // 10 is alone in the third row, so 0 and 250.
        const StateMenuArenaInfo::Cell cell = StateMenuArenaInfo::gridCell(c.index, 11, 5, 100.0f, 100.0f);
        EXPECT_FLOAT_EQ(cell.x, c.x);
        EXPECT_FLOAT_EQ(cell.y, c.y);
    }
    // Two in the last row of eight-wide events sit either side of the centre.
    EXPECT_FLOAT_EQ(StateMenuArenaInfo::gridCell(8, 10, 8, 10.0f, 10.0f).x, -5.0f);
    // The last row holds 10 - 8 = 2 cells, so its second one lies half a cell, 5, to the right.
    EXPECT_FLOAT_EQ(StateMenuArenaInfo::gridCell(9, 10, 8, 10.0f, 10.0f).x, 5.0f);
    // -1 means no icon, and an event without one is left out of the grid. An id below the range
    // gets the same answer instead of an icon.
    for (int32_t e : {1, 6, 9, 13, 16, 17, 18, 19, 20, -1}) EXPECT_EQ(StateMenuArenaInfo::eventIcon(e), -1) << e;
    EXPECT_EQ(StateMenuArenaInfo::eventIcon(0), 230);
    EXPECT_EQ(StateMenuArenaInfo::eventIcon(15), 233);
}

TEST_F(ArenaInfo, TheFirstLeagueShowsItsSeasonChestAndLeagueNumber)
{
    openArena(12);
    EXPECT_EQ(StateMenuArenaInfo::islandFrame(12), 0);
    EXPECT_TRUE(shown("ISLAND"));
    EXPECT_FALSE(shown("SEASON_EGG_ICON"));
    EXPECT_TRUE(shown("SEASON"));
    EXPECT_EQ(dataChildren("SEASON"), 1);
    // The island frame counts from 0 but the league number shown counts from 1, so arena 12 has
    // frame 0 and reads 1.
    EXPECT_EQ(textOf("LAND"), kv::Localization::getTextByIndex(1779).c_str() + std::string(" 1"));
    EXPECT_FALSE(state->chestsPage()) << "a league arena opens on its season chest";
    EXPECT_TRUE(shown("TROPHIES"));
}

TEST_F(ArenaInfo, WithoutCardsOrEventsItOpensOnTheChests)
{
    // Without a home no card counts; arena 8's only event has no icon.
    services.logic = nullptr;
    // The home has to be gone before this call, because the cards are counted and the opening page
    // is chosen while the popup opens.
    openArena(8);
    EXPECT_EQ(state->cardCount(), 0);
    EXPECT_EQ(state->eventCount(), 0);
    EXPECT_TRUE(state->chestsPage());
    EXPECT_TRUE(shown("EGGS"));
    EXPECT_TRUE(shown("TRIBE"));
    EXPECT_FALSE(shown("CARDS"));
    EXPECT_EQ(dataChildren("EGGS"), 6);
}

TEST_F(ArenaInfo, TabsSwitchPagesAndEventsExplainThemselves)
{
    openArena(0);
    // TAB1 leads to the chests and TAB0 back to the cards. Both the state's page and the visible
    // sections are checked, so the two cannot drift apart.
    press("TAB1");
    EXPECT_TRUE(state->chestsPage());
    EXPECT_FALSE(shown("CARDS"));
    EXPECT_TRUE(shown("EGGS"));
    press("TAB0");
    EXPECT_FALSE(state->chestsPage());
    EXPECT_TRUE(shown("CARDS"));
    // Event 1 has no icon, so the first node in the grid belongs to event 2.
    f::UINode* event = node("EVENTS")->findChild("DATA", true)->getChildren().at(0);
    ASSERT_NE(event->getListener(), nullptr);
    // The grid's node is reached by position, not by a layout name, so the release is sent
    // straight to its listener instead of through press.
    event->getListener()->invoke(event, f::UIFunctorBase::Up, nullptr);
    ASSERT_EQ(services.tooltips.size(), 1u);
    EXPECT_EQ(services.tooltips[0].side, 3);
    EXPECT_FLOAT_EQ(services.tooltips[0].offset[1], -30.0f);
    // The text goes by the event's id, 2, and not by its position in the grid, 0.
    EXPECT_EQ(services.tooltips[0].text, kv::Localization::getText("TID_ITEM_2_DESC"));
}

TEST_F(ArenaInfo, PastTheDonationArenasTheClanLimitsReadZero)
{
    openArena(22);
    press("TAB1");
    const std::string text = textOf("TRIBE0");
    // A percent sign left in the text would mean a format marker that was never filled in.
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
    EXPECT_NE(text.find("0 common or 0 rare"), std::string::npos) << text;
}

}  // namespace
