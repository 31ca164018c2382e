// The profile and clan menus on the dummy graphics platform: the player
// information panel filled from a received profile (goal under 50 us), and a
// frame of the clan form's region list scrolled to its end (under 0.3 ms;
// the rows are the loaded region table's, see the "rows" counter).

#include <benchmark/benchmark.h>

#include "HubBenchSupport.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "menus/clan/StateMenuClanCreate.h"
#include "menus/profile/StateMenuPlayerInfo.h"
#include "online/social/VisitedProfile.h"

namespace {

kv::VisitedProfile benchProfile()
{
    kv::VisitedProfile profile;
    profile.valid = true;
    profile.arena = 5;
    profile.name = "Bench Player";
    profile.clanName = "Keepers of Korvane";
    profile.clanBadge = 7;
    profile.clanRole = 3;
    profile.level = 9;
    profile.trophies = 3712;
    profile.bestScore = 4100;
    profile.seasonScore = 3712;
    profile.wins = 812;
    profile.losses = 640;
    profile.threeCrownWins = 201;
    profile.cardsFound = 48;
    profile.donations = 5120;
    profile.playerId = 99903;
    profile.clanId = 999;
    profile.favouriteCard = 3;
    profile.bestSeasonTrophies = 3901;
    for (int32_t slot = 0; slot < kv::VisitedProfile::DeckSize; ++slot) {
        profile.deck[slot].cardId = slot;
        profile.deck[slot].level = 1 + slot % 5;
        profile.deck[slot].count = 10;
        profile.deck[slot].rarity = slot % 4;
        profile.deck[slot].upgradable = slot % 2;
    }
    return profile;
}

void BM_ProfileFill(benchmark::State& state)
{
    hubbench::HubBenchHome home(true);
    auto* menu = dynamic_cast<kv::StateMenuPlayerInfo*>(f::StateMachine::getState(kv::StateMenuPlayerInfo::Id));
    if (menu == nullptr) {
        state.SkipWithError("no player information menu registered");
        return;
    }
    menu->load();
    const kv::VisitedProfile profile = benchProfile();
    for (auto _ : state) {
        menu->panelUI().fill(profile);
    }
    menu->unload();
}
BENCHMARK(BM_ProfileFill)->Unit(benchmark::kMicrosecond);

void BM_RegionListFrame(benchmark::State& state)
{
    hubbench::HubBenchHome home(true);
    // The sample's static tables, its regions among them.
    if (!LogicStaticTables::load()) {
        state.SkipWithError("the sample static tables do not load");
        return;
    }
    auto* form = kv::StateMenuClanCreate::instance();
    if (form == nullptr) {
        state.SkipWithError("no clan form registered");
        return;
    }
    form->load();
    form->enter(false);
    auto* list = dynamic_cast<f::UINodeItemList*>(form->root()->findChild("REG_MEMBERLIST", true));
    if (list == nullptr) {
        state.SkipWithError("no region list");
        return;
    }
    state.counters["rows"] = LogicStaticTables::getRegionCount();
    for (auto _ : state) {
        // Past the end: the list springs back to its last rows each frame.
        list->scroll = 1.0e6f;
        form->update(1.0f / 60.0f);
        form->render();
    }
    form->exit(true);
    form->unload();
}
BENCHMARK(BM_RegionListFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
