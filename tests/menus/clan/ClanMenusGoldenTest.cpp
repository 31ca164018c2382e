// The clan menus as the player sees them: a clan's information with its
// members, the search with its results, the region list and the badges.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/state/StateMachine.h"
#include "menus/MenuGoldenFixture.h"
#include "menus/clan/StateMenuClanInfo.h"
#include "menus/clan/StateMenuClanRegion.h"
#include "menus/clan/StateMenuClanSearch.h"
#include "menus/clan/StateMenuPopupSelectClanIcon.h"
#include "online/services/Alliance.h"
#include "online/social/ClanData.h"
#include "online/social/ClanStream.h"

namespace {

// Renders clan menus off a fixed clan and compares the screen with stored pictures. Each test
// makes the menu state itself and drives it by hand through load, enter, settling, drawing, exit
// and unload, without the state machine. Clan data is shared beyond a single menu, so it is
// cleared after each test.
class ClanMenusPicture : public menutest::MenuGoldenTest {
protected:
    void TearDown() override
    {
        kv::clearClanData();
        menutest::MenuGoldenTest::TearDown();
    }
    template <class State>
    void settle(State& state)
    {
        // Forty fixed steps of a sixtieth, about 0.67 seconds, bring the animations to the same
        // point on each run, whatever the machine's speed.
        for (int i = 0; i < 40; ++i) {
            state.update(1.0f / 60.0f);
        }
    }
    template <class State>
    void expectPicture(State& state, const char* name)
    {
        // Clearing first keeps pixels of an earlier drawing out of the compared picture.
        clearFrame();
        state.render();
        const std::string path = std::string("menus/golden/") + name + ".png";
        EXPECT_TRUE(kvtest::matchesGolden(readScreen(), path, kvtest::GoldenTolerance{3, 0.003})) << name;
    }
    static void receiveClan(int32_t members)
    {
        th::Alliance::ClanHeaderRecord header;
        header.idHigh = 0;
        header.idLow = 42;
        header.name = "Night Owls";
        header.badge = 5;
        header.clanType = 2;
        header.memberCount = members;
        header.score = 23456;
        header.requiredScore = 1200;
        header.donations = 810;
        // The same count goes into the header and the description, and as many members follow.
        // That completes the clan without a chest record.
        th::Alliance::DescriptionRecord details{"We play every evening. Donate!", members};
        kv::takeClanHeader(header, &details, 0);
        const char* names[] = {"Ada", "Bo", "Cy", "Di", "Ed", "Flo"};
        for (int32_t i = 0; i < members; ++i) {
            th::Alliance::MemberRecord member;
            member.idHigh = 0;
            member.idLow = 700 + i;
            member.name = names[i % 6];
            member.flag2 = i % 2;
            // The first member gets 2, the next two get 4 and the rest 1, so the picture holds
            // three different values.
            member.values[0] = i == 0 ? 2 : (i < 3 ? 4 : 1);
            // Runs 240, 200 and so on down to 40 for six members; a seventh would get 0 and later
            // ones negative numbers.
            member.values[1] = 40 * (6 - i);
            member.values[2] = 3000 - 150 * i;
            member.values[3] = i + 1;
            // Just the third member has a nonzero value here, 5 beside its values[3] of 3, so one
            // row differs from its neighbours.
            member.values[4] = i == 2 ? 5 : 0;
            member.values[5] = 12;
            kv::takeClanMember(member);
        }
    }
};

TEST_F(ClanMenusPicture, AClansInformationWithItsMembers)
{
    kv::StateMenuClanInfo info;
    info.load();
    info.enter(false);
    // The clan is sent after enter, as an answer to the opened popup would be, and must have
    // filled it before the picture is taken.
    receiveClan(6);
    ASSERT_TRUE(info.filled());
    settle(info);
    expectPicture(info, "clan_info_members");
    info.exit(true);
    info.unload();
}

}  // namespace

namespace {

// The badge picker needs no clan data, so it is drawn straight after settling.
TEST_F(ClanMenusPicture, TheBadgesFourARow)
{
    kv::StateMenuPopupSelectClanIcon picker;
    picker.load();
    picker.enter(false);
    settle(picker);
    expectPicture(picker, "clan_badges");
    picker.exit(true);
    picker.unload();
}

}  // namespace
