// The friendly battle's listener on the battle road's codes: the home stop
// goes to the loading screen, the start to the battle, the opponent's
// leaving and return to a notice; the other codes change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/services/MatchMake.h"
#include "screens/ScreenServices.h"
#include "screens/social/UISocialFriendlyBattle.h"

namespace {

using kv::UISocialFriendlyBattle;

class FriendlyBattleListener : public ::testing::Test {
protected:
    void SetUp() override { kv::setScreenServices(&services); }
    void TearDown() override
    {
        kv::setScreenServices(nullptr);
        th::MatchMake::setListener(nullptr);
    }
    kv::RecordingScreenServices services;
};

TEST_F(FriendlyBattleListener, EachCodeLeadsWhereTheBattleRoadGoes)
{
    const struct {
        int32_t code;
        int32_t a;
        std::vector<std::string> calls;
        size_t toasts;
    } cases[] = {
        {2, 0, {"friendly stop home"}, 0},
        {5, 0, {"friendly battle"}, 0},
        {8, 0, {"event Opponent left"}, 1},
        {8, 1, {"event Opponent rejoined"}, 1},
        // An unknown opponent state says nothing.
        {8, 7, {}, 0},
        {3, 1, {}, 0},
        {4, 0, {}, 0},
        {6, 0, {}, 0},
        {7, 0, {}, 0},
        {12, 0, {}, 0},
    };
    UISocialFriendlyBattle::listen();
    ASSERT_EQ(th::MatchMake::getListener(), &UISocialFriendlyBattle::instance());
    for (const auto& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " a " + std::to_string(c.a));
        services.calls.clear();
        services.toasts.clear();
        th::MatchMake::getListener()->matchMakeDirectCallback(c.code, c.a, 0);
        std::vector<std::string> calls;
        for (const std::string& call : services.calls) {
            if (call.rfind("toast", 0) != 0)
                calls.push_back(call);
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(services.toasts.size(), c.toasts);
    }
}

}  // namespace
