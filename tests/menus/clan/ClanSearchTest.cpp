// The clan search and its region list: option steps and limits, the sort
// cycle with its tie-breaks, what a search sends, the received clans, and
// the region rows handed back to the search.
#include "menus/MenuLogicFixture.h"

#include <string>
#include <vector>

#include "engine/ui/UIDrawAudit.h"
#include "foundation/data/tables/LogicRegionData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "menus/clan/StateMenuClanRegion.h"
#include "menus/clan/StateMenuClanSearch.h"
#include "online/services/Alliance.h"
#include "online/services/ClientServices.h"
#include "online/social/ClanStream.h"
#include "protocol/session/Session.h"
#include "protocol/wire/clan/AskForJoinableAlliancesListMessage.h"
#include "protocol/wire/clan/SearchAlliancesMessage.h"
#include "screens/main/MainNodes.h"
#include "screens/social/SocialNodes.h"
#include "screens/social/ScreenSocial.h"
#include "engine/ui/UILayoutLoader.h"

#include <memory>

namespace {

using kv::ClanSearchEntry;
using kv::StateMenuClanRegion;
using kv::StateMenuClanSearch;

// Drives the clan search, its region list and the clan tab behind them. Outgoing messages are
// caught by a replaced sender, which records each type and writes search requests out as text;
// incoming clans are played in through the clan stream calls. The search takes a received list
// while frames run, so tests step a frame before they read the results. The region list passes its
// choice to the registered search state, and closing the search changes the tab's page. The sort
// mode and the clan data outlast a test and are reset on both sides of it.
class ClanSearch : public menutest::MenuLogicTest<StateMenuClanSearch> {
protected:
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        kv::clearClanData();
        // sortMode returns a reference to a static value, so a mode left by another test would
        // shift the whole cycle.
        StateMenuClanSearch::sortMode() = 0;
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        th::setMessageSender([this](std::unique_ptr<QuillonMessage> message) {
            if (auto* search = dynamic_cast<SearchAlliancesMessage*>(message.get())) {
                // The fields are minimum members, maximum members, search value B, region,
                // joinable as 0 or 1, and the name, separated by spaces.
                searches.push_back(std::to_string(search->getMinimumMembers()) + " " +
                                   std::to_string(search->getMaximumMembers()) + " " +
                                   std::to_string(search->getSearchValueB()) + " " +
                                   std::to_string(search->getLocation()) + " " +
                                   std::to_string(search->getJoinableOnly() ? 1 : 0) + " " +
                                   search->getNameFilter()->c_str());
            }
            messages.push_back(message->getMessageType());
        });
    }
    void TearDown() override
    {
        th::setMessageSender(nullptr);
        Zenthar::setState(Zenthar::RUN_STATE_NONE);
        kv::clearClanData();
        StateMenuClanSearch::sortMode() = 0;
        MenuLogicTest::TearDown();
    }
    std::string text(const char* name) const { return kv::mainnodes::textOf(node(name)); }
    static std::vector<std::string> names(const std::vector<ClanSearchEntry>& list)
    {
        std::vector<std::string> out;
        for (const ClanSearchEntry& entry : list) {
            out.push_back(entry.name);
        }
        return out;
    }
    void receiveClans(const std::vector<th::Alliance::ClanHeaderRecord>& clans)
    {
        // Announces how many entries follow; the loop then delivers them one at a time, as the
        // stream does.
        kv::onClanStreamDirect(2, static_cast<int32_t>(clans.size()), 1);
        for (const auto& clan : clans) {
            kv::onClanStreamData(th::Alliance::DATA_LIST_ENTRY, &clan, nullptr);
        }
    }
    // The id defaults to 1, so clans in a test may share it. Name, score and members are what tell
    // them apart.
    static th::Alliance::ClanHeaderRecord clan(const char* name, int32_t score, int32_t members, int32_t low = 1)
    {
        th::Alliance::ClanHeaderRecord record;
        record.idHigh = 0;
        record.idLow = low;
        record.name = name;
        record.score = score;
        record.memberCount = members;
        record.badge = 3;
        return record;
    }

    std::vector<int32_t> messages;
    std::vector<std::string> searches;
};

// Option 0 moves in steps of 100 and options 1 and 2 in steps of 5. A step past a limit changes
// nothing.
TEST_F(ClanSearch, OptionsStepWithinTheirLimitsAndKeepTheMemberRangeOrdered)
{
    open();
    // Twenty steps reach 2000, so the last five must be stopped by the limit.
    for (int i = 0; i < 25; ++i) {
        state->changeOption(0, 1);
    }
    EXPECT_EQ(state->options()[0], 2000);
    state->changeOption(0, -1);
    EXPECT_EQ(text("OPT0_VALUE"), "1900");
    state->changeOption(1, 1);
    EXPECT_EQ(state->options()[1], 50) << "already at the top";
    // Option 2 (the low end) drags option 1 up; option 1 drags it down.
    const struct {
        // The rows build on each other. Option 1 goes from 50 to 30. Option 2 then climbs to 35,
        // and its seventh step pulls option 1 along. Option 1 falls to 25 and takes option 2 with
        // it. Nine steps down bring option 2 to 0 after five and leave it there.
        int32_t option, direction, times;
        int32_t one, two;
    } steps[] = {{1, -1, 4, 30, 0}, {2, 1, 7, 35, 35}, {1, -1, 2, 25, 25}, {2, -1, 9, 25, 0}, {2, -1, 1, 25, 0}};
    for (const auto& step : steps) {
        for (int32_t i = 0; i < step.times; ++i) {
            state->changeOption(step.option, step.direction);
        }
        EXPECT_EQ(state->options()[1], step.one);
        EXPECT_EQ(state->options()[2], step.two);
        EXPECT_EQ(text("OPT1_VALUE"), std::to_string(step.one));
        EXPECT_EQ(text("OPT2_VALUE"), std::to_string(step.two));
    }
}

// Each press moves the mode from 0 to 2, 3, 1 and back to 0. The first three reorder the list in
// hand, and the return to 0 fetches a new one.
TEST_F(ClanSearch, TheSortCyclesAndTheFourthPressSearchesAgain)
{
    open();
    // Made for ties: the two clans named "a" have the same score and differ in members, while "b"
    // and one "a" agree in both score and members.
    receiveClans({clan("b", 10, 5), clan("a", 10, 5), clan("ab", 20, 3), clan("a", 10, 4), clan("c", 5, 5)});
    frames(1);
    ASSERT_EQ(state->results().size(), 5u);
    EXPECT_EQ(names(state->results()), (std::vector<std::string>{"b", "a", "ab", "a", "c"})) << "received order";
    const struct {
        // Mode 2 puts the highest score first and then sorts by name. Mode 3 puts the fewest
        // members first, so "ab" with 3 leads, and of the clans with 5 "b" and "a" come before "c"
        // for their higher score. Mode 1 sorts by name.
        int32_t mode;
        int32_t label;
        std::vector<std::string> order;
    } presses[] = {{2, 972, {"ab", "a", "a", "b", "c"}},
                   {3, 592, {"ab", "a", "b", "a", "c"}},
                   {1, 971, {"a", "a", "ab", "b", "c"}}};
    for (const auto& press : presses) {
        state->sort();
        EXPECT_EQ(StateMenuClanSearch::sortMode(), press.mode);
        EXPECT_EQ(kv::mainnodes::textOf(node("SORT_BUTTON")->findChild("TEXT", true)),
                  kv::socialnodes::textByIndex(press.label));
        EXPECT_EQ(names(state->results()), press.order) << "mode " << press.mode;
    }
    // Ties: equal names by score then members, equal members by score
    // then the greater name first.
    EXPECT_EQ(state->results()[0].memberCount, 4);
    messages.clear();
    state->sort();
    EXPECT_EQ(StateMenuClanSearch::sortMode(), 0);
    EXPECT_EQ(messages, (std::vector<int32_t>{AskForJoinableAlliancesListMessage::MESSAGE_TYPE}))
        << "an empty text asks for the joinable clans";
}

TEST_F(ClanSearch, MembersOrderBreaksTiesByScoreThenTheGreaterName)
{
    // The member counts are all 5, so the score of 30 puts "gamma" first and the other three are
    // settled by name. The byte 0xc3 is 195 unsigned and beats "b"; read as a signed char it would
    // be negative and come last.
    std::vector<ClanSearchEntry> list = {{0, "alpha", 10, 5, 1}, {0, "beta", 10, 5, 2}, {0, "gamma", 30, 5, 3},
                                         {0, "\xc3\xa9", 10, 5, 4}};
    std::sort(list.begin(), list.end(), ClanSearchEntry::lessByMembers);
    EXPECT_EQ(names(list), (std::vector<std::string>{"gamma", "\xc3\xa9", "beta", "alpha"}))
        << "bytes compare unsigned";
}

TEST_F(ClanSearch, ASearchSendsTheOptionsTypeAndRegionAndTheRowsKeepTheClanId)
{
    open();
    state->onTextEdited("Kings", 1);
    state->changeOption(0, 1);
    state->changeOption(2, 1);
    state->setRegion(57000012, "Finland");
    EXPECT_EQ(kv::mainnodes::textOf(node("TF_LOCATION")->findChild("TEXT", true)), "Finland");
    state->search();
    // One step gives option 0 its 100 and option 2 its 5, while option 1 stays at 50. The text
    // typed into field 1 becomes the name.
    EXPECT_EQ(searches, (std::vector<std::string>{"5 50 100 57000012 0 Kings"}));

    // A low word with its top bit set still names the same clan.
    receiveClans({clan("Top", 1, 1, -2)});
    frames(1);
    ASSERT_EQ(state->results().size(), 1u);
    // The low word -2 must be widened as unsigned, which gives 4294967294 with a high word of 0.
    // Sign extension would fill the high word and name another clan.
    EXPECT_EQ(state->results()[0].clanId, 0xfffffffeLL);
    EXPECT_EQ(state->socialRowCount(), 0) << "the search on top took it";
    // Asked for by hand with true, the list goes to the social rows, which were empty while the
    // search had it.
    state->takeClanList(true);
    EXPECT_EQ(state->socialRowCount(), 1);
    // A badge outside 0-23 shows no icon.
    auto badged = clan("Odd", 1, 1);
    badged.badge = 40;
    // This list replaces the earlier one. Row 0 was "Top" with badge 3 and is now the clan with
    // badge 40.
    receiveClans({badged});
    frames(1);
    // The row holds nothing but ICON, so fillClanRow must also cope with children that are absent.
    f::UINode row;
    auto* icon = new f::UINodeItemSprite();
    icon->setName("ICON");
    row.addChild(icon);
    state->fillClanRow(0, &row, false);
    EXPECT_FALSE(kv::mainnodes::shown(icon));
    state->fillClanRow(5, &row, false);  // outside: ignored
}

// Text, options and results last from one opening to the next, while type and region return to 0
// and the region button to its default text.
TEST_F(ClanSearch, ReopeningResetsTypeAndRegionButKeepsTextOptionsAndRows)
{
    open();
    state->onTextEdited("Wolves", 1);
    state->changeOption(0, 1);
    receiveClans({clan("x", 1, 1)});
    frames(1);
    state->setRegion(5, "There");
    state->close();
    // Gives the closing time to finish, so that open starts from a popup that has left the screen.
    frames(60);
    open();
    EXPECT_EQ(state->options()[0], 100);
    EXPECT_EQ(state->results().size(), 1u);
    EXPECT_EQ(state->type(), 0);
    EXPECT_EQ(state->regionCode(), 0);
    EXPECT_EQ(kv::mainnodes::textOf(node("TF_LOCATION")->findChild("TEXT", true)), kv::socialnodes::textByIndex(912));
}

// Needs nothing beyond the base fixture, as the region rows come from loaded tables and not from
// the stream.
class ClanRegion : public menutest::MenuLogicTest<StateMenuClanRegion> {};

// Row 0 is the entry for any region with code 0, so row n shows table entry n - 1 and the row
// count is one above the table's. Indices on either side of that range are refused.
TEST_F(ClanRegion, RowsAreAnyRegionThenTheLoadedOnesAndATapReachesTheSearch)
{
    auto* search = new StateMenuClanSearch();
    // The search must be registered under its id for the region list to find it and hand over the
    // code.
    f::StateMachine::registerState(StateMenuClanSearch::Id, search);
    const int32_t loaded = LogicStaticTables::getRegionCount();
    ASSERT_GT(loaded, 0);
    EXPECT_EQ(StateMenuClanRegion::rowCount(), loaded + 1);
    std::string name;
    int32_t code = -1;
    ASSERT_TRUE(StateMenuClanRegion::row(0, name, code));
    EXPECT_EQ(name, kv::socialnodes::textByIndex(912));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(StateMenuClanRegion::row(loaded + 1, name, code));
    EXPECT_FALSE(StateMenuClanRegion::row(-1, name, code));

    // The search is pushed first and the region list opened over it, the order in which a player
    // reaches them.
    f::StateMachine::push(StateMenuClanSearch::Id, 1);
    open();
    EXPECT_EQ(static_cast<f::UINodeItemList*>(node("REG_MEMBERLIST"))->itemCount, loaded + 1);
    // A negative index must leave the search's region untouched.
    state->onRegionSelected(nullptr, -2, nullptr);
    EXPECT_EQ(search->regionCode(), 0);
    // Row 1 is the first table entry, because row 0 is taken by any region.
    state->onRegionSelected(nullptr, 1, nullptr);
    const LogicRegionData* first = LogicStaticTables::getRegion(0);
    EXPECT_EQ(state->selectedRegionCode(), first->m_code);
    EXPECT_EQ(search->regionCode(), first->m_code);
}

// Region rows in French show the region's French name, in letters that read
// on both row grounds (the mid-blue and the dark panel).
TEST_F(ClanRegion, RowsShowTheLocalisedNameReadableOnBothGrounds)
{
    ASSERT_TRUE(kv::Localization::load("/gen/lang/fr.bin", nullptr, 4));
    const LogicRegionData* first = LogicStaticTables::getRegion(0);
    ASSERT_NE(first, nullptr);
    std::string name;
    int32_t code = -1;
    ASSERT_TRUE(StateMenuClanRegion::row(1, name, code));
    // The name must come from the text behind the region's tid, not from the display name in the
    // table. The two have to differ in French, or the next check would prove little.
    EXPECT_NE(name, first->m_displayName.c_str());
    EXPECT_EQ(name, kv::Localization::getText(first->m_tid).c_str());
    open();
    f::UINode* row = state->rowTemplate();
    ASSERT_NE(row, nullptr);
    const float colour[4] = {1, 1, 1, 1};
    const f::Color grounds[] = {{0x2C / 255.0f, 0x4C / 255.0f, 0x74 / 255.0f, 1}, {0x30 / 255.0f, 0x38 / 255.0f, 0x48 / 255.0f, 1}};
    // Starts at 1 because row 0 has no table entry to compare with. The template is refilled by
    // each draw, so name and colour are read before the next one.
    for (int32_t i = 1; i <= 2; ++i) {
        state->drawItem(i, f::Vector3{0, 0, 0}, f::Size2{100, 60}, colour, false, 1.0f);
        const f::UINode* text = row->findChild("NAME", true);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(kv::mainnodes::textOf(text), StateMenuClanRegion::regionName(*LogicStaticTables::getRegion(i - 1)));
        // Each row is measured against both grounds, not just the one it is drawn on, so the
        // darker and the lighter case must both reach 4.5.
        for (const f::Color& ground : grounds)
            EXPECT_GE(f::Ui::contrastRatio(f::Color{text->r, text->g, text->b, 1}, ground), 4.5f) << i;
    }
}

}  // namespace

namespace {

// Back or a tap outside the panel closes the search and takes the clan tab
// off its search page, as joining a clan does.
class ClanSearchOverTheTab : public ClanSearch {
protected:
    void SetUp() override
    {
        ClanSearch::SetUp();
        std::string error;
        // The tab is put together from two layouts: the social screen as the root, then the page
        // for players without a clan inside its SCREEN3. Both must be in place before the screen
        // object is loaded into that page.
        ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/menu/screen/social.txt", &tabRoot, true, &error)) << error;
        f::UINode* page = tabRoot.findChild("SCREEN3", true);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/menu/clan/clanNotaMember.txt", page, true, &error)) << error;
        social = std::make_unique<kv::ScreenSocial>();
        social->loadIntoParent(page, 1.0f);
    }
    void TearDown() override
    {
        // The screen lets go of its nodes before they are removed. Removal is deferred, so
        // processDeferred finishes it here, ahead of the base teardown.
        social->unload();
        social.reset();
        tabRoot.removeAllChildren(true, true);
        f::UINode::processDeferred();
        ClanSearch::TearDown();
    }
    // Declared before social, so it is destroyed after it and the screen never outlives the nodes
    // it was loaded into.
    f::UINode tabRoot;
    std::unique_ptr<kv::ScreenSocial> social;
};

TEST_F(ClanSearchOverTheTab, BackAndAnOutsideTapLeaveTheSearchPage)
{
    for (const char* how : {"back", "outside tap"}) {
        SCOPED_TRACE(how);
        // Set anew in each round, since the round before has moved the tab back to its clan page.
        social->setPage(kv::ScreenSocial::PageSearch);
        open();
        frames(30);
        if (std::string(how) == "back") {
            state->onBack();
        } else {
            // Down and up share one touch id and one point near the corner, so they count as a tap
            // and not as a drag.
            state->touchDown(1, 3, 3, 1.0f);
            state->touchUp(1, 3, 3);
        }
        // The page must have changed as soon as the input is handled, before any frame of the
        // closing has run.
        EXPECT_EQ(social->page(), kv::ScreenSocial::PageClan);
        // Waits until no menu is left on top, so the second round can open the search again.
        EXPECT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }));
    }
}

}  // namespace
