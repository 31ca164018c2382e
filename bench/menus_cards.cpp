// The card menus on the dummy graphics platform over the sample home: the
// upgrade preview's statistics rows (mode 1, rebuilt every upgrade frame;
// goal under 50 us), one frame of the chest reward with its stand-in scene
// (a card's panel counting up; reported) and the card request grid opened
// over 60 cards and drawn (under 0.3 ms).
//
// The dummy render state reports an empty scissor, which culls every tree at
// its root: the frames here draw under a state that tracks the clip as the
// GLES one does (ScreenClipState), so the walk, text and batching are timed.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "HubBenchSupport.h"
#include "RulesBenchSupport.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/chests/LogicRewardBundle.h"
#include "logic/home/LogicGameHome.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "menus/cards/StateMenuPopupSelectUnit.h"
#include "menus/chest/StateMenuChestReward.h"
#include "menus/shop/ShopSupport.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int32_t kGridCards = 60;

int32_t shownNodes(const f::UINode* node)
{
    if (node == nullptr || (node->flags & f::UINode::Hidden) != 0) {
        return 0;
    }
    int32_t count = 1;
    for (const f::UINode* child : node->getChildren()) {
        count += shownNodes(child);
    }
    return count;
}

template <class State>
State* loaded(int32_t id)
{
    auto* state = dynamic_cast<State*>(f::StateMachine::getState(id));
    if (state != nullptr) {
        state->load();
    }
    return state;
}

// A card of the deck that can still be upgraded: the preview shows rows.
void BM_UpgradePreviewRows(benchmark::State& state)
{
    hubbench::HubBenchHome home(true);
    if (!rulesbench::loadBattleRules(state)) {
        return;
    }
    auto* info = loaded<kv::StateMenuCardInfo>(kv::StateMenuCardInfo::Id);
    f::UINode* props = info != nullptr ? info->root()->findChild("PROPS", false) : nullptr;
    if (props == nullptr) {
        state.SkipWithError("no card information layout");
        return;
    }
    const int32_t unit = 3;
    kv::StateMenuCardInfo::prepare(unit, false);
    int32_t rows = 0;
    float progress = 0.0f;
    for (auto _ : state) {
        rows = info->buildProperties(props, unit, 2, 1, 1, progress);
        progress = progress < 1.0f ? progress + kFrame : 0.0f;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
    info->unload();
}
BENCHMARK(BM_UpgradePreviewRows)->Unit(benchmark::kMicrosecond);

// Three cards and gold; the chest opened and its first card counting up.
void BM_ChestRewardFrame(benchmark::State& state)
{
    hubbench::HubBenchHome home(true);
    if (!rulesbench::loadBattleRules(state)) {
        return;
    }
    hubbench::ScreenClip clip;
    auto* chest = loaded<kv::StateMenuChestReward>(kv::StateMenuChestReward::Id);
    if (chest == nullptr || chest->panel() == nullptr) {
        state.SkipWithError("no chest reward layout");
        return;
    }
    LogicRewardBundle bundle;
    auto* cards = new LogicRewardBundle::SpellList();
    for (int32_t unit : {0, 3, 40}) {
        auto* spell = new LogicSpell();
        spell->setDataId(unit);
        spell->setCount(250);
        cards->push_back(spell);
    }
    bundle.setSpells(cards, false);
    bundle.setGold(146);
    kv::StateMenuChestReward::prepare(0, 1, 0);
    kv::StateMenuChestReward::setRewards(&bundle);
    chest->enter(false);
    chest->update(kFrame);
    chest->touchUp(0, 10, 10);  // open
    for (int32_t i = 0; i < 120; ++i) {
        chest->update(kFrame);
    }
    for (auto _ : state) {
        chest->update(kFrame);
        chest->render();
    }
    state.counters["nodes"] = shownNodes(chest->root());
    state.counters["phase"] = chest->phase();
    chest->exit(true);
    chest->unload();
}
BENCHMARK(BM_ChestRewardFrame)->Unit(benchmark::kMicrosecond);

// Fills the collection with requestable cards (never legendary, configured)
// until the grid offers kGridCards.
int32_t fillCollection()
{
    LogicGameHome* owner = kv::shop::home();
    if (owner == nullptr) {
        return 0;
    }
    int32_t offered = 0;
    std::vector<int32_t> held;
    for (int32_t unit = 0; unit < kv::BattleConfig::UNIT_COUNT; ++unit) {
        if (owner->getSpellByData(unit) != nullptr) {
            held.push_back(unit);
            if (LogicStaticData::getUnitRarity(unit) <= 1) {
                ++offered;
            }
        }
    }
    for (int32_t unit = 0; unit < kv::BattleConfig::UNIT_COUNT && offered < kGridCards; ++unit) {
        if (owner->getSpellByData(unit) != nullptr || kv::BattleConfig::getUnit(unit).m_availableAtLevel < 0 ||
            LogicStaticData::getUnitRarity(unit) > 1) {
            continue;
        }
        auto* spell = new LogicSpell();
        spell->setDataId(unit);
        spell->setLevel(1);
        if (!owner->getSpellCollection()->addSpell(spell)) {
            delete spell;
            break;
        }
        ++offered;
    }
    return offered;
}

// The sample home with the rules and 60 requestable cards; the grid not open.
struct GridBench {
    explicit GridBench(benchmark::State& state)
    {
        if (!rulesbench::loadBattleRules(state)) {
            return;
        }
        grid = dynamic_cast<kv::StateMenuPopupSelectUnit*>(f::StateMachine::getState(kv::StateMenuPopupSelectUnit::Id));
        if (grid == nullptr) {
            state.SkipWithError("no request grid registered");
            return;
        }
        fillCollection();
    }
    hubbench::HubBenchHome home{true};
    hubbench::ScreenClip clip;
    kv::StateMenuPopupSelectUnit* grid = nullptr;
};

void BM_RequestGridOpenAndDraw(benchmark::State& state)
{
    GridBench bench(state);
    kv::StateMenuPopupSelectUnit* grid = bench.grid;
    if (grid == nullptr) {
        return;
    }
    int32_t cards = 0;
    int32_t nodes = 0;
    for (auto _ : state) {
        grid->enter(false);
        grid->update(kFrame);
        grid->render();
        cards = static_cast<int32_t>(grid->cardIds().size());
        nodes = shownNodes(grid->root());
        grid->exit(true);
    }
    state.counters["cards"] = cards;
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_RequestGridOpenAndDraw)->Unit(benchmark::kMicrosecond);

// The offered cards alone: 60 card widgets cloned and set up, the rows laid
// out (the layouts already in).
void BM_RequestGridBuild(benchmark::State& state)
{
    GridBench bench(state);
    kv::StateMenuPopupSelectUnit* grid = bench.grid;
    if (grid == nullptr) {
        return;
    }
    grid->enter(false);
    for (auto _ : state) {
        grid->buildCards();
        benchmark::DoNotOptimize(grid->buildEntries(kv::StateMenuPopupSelectUnit::Columns));
    }
    state.counters["cards"] = static_cast<double>(grid->cardIds().size());
    grid->exit(true);
}
BENCHMARK(BM_RequestGridBuild)->Unit(benchmark::kMicrosecond);

// The grid already open: one frame of the list drawing its 60 cards.
void BM_RequestGridFrame(benchmark::State& state)
{
    GridBench bench(state);
    kv::StateMenuPopupSelectUnit* grid = bench.grid;
    if (grid == nullptr) {
        return;
    }
    grid->enter(false);
    for (int32_t i = 0; i < 60; ++i) {
        grid->update(kFrame);
    }
    for (auto _ : state) {
        grid->update(kFrame);
        grid->render();
    }
    state.counters["cards"] = static_cast<double>(grid->cardIds().size());
    grid->exit(true);
}
BENCHMARK(BM_RequestGridFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
