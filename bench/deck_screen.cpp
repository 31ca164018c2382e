// The deck tab on the dummy graphics platform over a scripted home owning
// 70 cards, and the menu tutorial guide's update. Goals: a refresh (entries,
// sort, rows, the found count) under 5 ms; a frame with 15 visible cells and
// a card dragged under 0.2 ms; a guide update under 5 us.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "menus/guide/TutorialGuide.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "screens/deck/DeckRules.h"
#include "screens/deck/ScreenDeck.h"
#include "support/ScriptedHome.h"

#include "RulesBenchSupport.h"
#include "ScreensBenchSupport.h"

namespace {

// Times the deck screen's refresh, one of its frames during a drag, and the tutorial guide's
// update. DeckBench builds the whole setting in its constructor, from rules and packs through home
// and services to the loaded screen, and takes it down in its destructor. Much of that setting is
// global, so only one DeckBench may live at a time, and a benchmark must check ready before it
// touches the screen. The guide's benchmark needs none of this: StillHub gives it fixed answers.
constexpr int32_t kOwnedCards = 70;

// The packs, texts, UI definitions, a home owning 70 cards and the deck
// screen loaded into its page.
struct DeckBench {
    // An early return leaves ready false, yet the object counts as built and its destructor still
    // runs. The destructor therefore has to cope with a null screen and a null avatar.
    explicit DeckBench(benchmark::State& state)
    {
        if (!rulesbench::loadSampleRules(state) || !rulesbench::loadBattleRules(state)) {
            return;
        }
        f::ResourcePack::open("live.bin", 4);
        kv::Localization::load("/gen/lang/en.bin", nullptr, 4);
        avatar = LogicClientAvatar::createNewAvatar();
        auto* home = new LogicGameHome();
        home->setAvatar(avatar);
        if (!hometest::scriptHome(*home, *avatar)) {
            state.SkipWithError("the scripted home did not build");
            return;
        }
        LogicSpellCollection* collection = home->getSpellCollection();
        // Tops the scripted home up to kOwnedCards, passing over units that are not loaded or
        // already owned. If the units run out first the home owns fewer, which the owned counter
        // of BM_DeckRefresh reveals.
        for (int32_t unit = 0; unit < kv::BattleConfig::UNIT_COUNT && home->getSpellCount() < kOwnedCards; ++unit) {
            if (kv::BattleConfig::getUnit(unit).m_loaded != 0 && home->getSpellByData(unit) == nullptr) {
                auto* spell = new LogicSpell();
                spell->setDataId(unit);
                collection->addSpell(spell);
            }
        }
        logic.enterHome(home);
        services.logic = &logic;
        // The global now points at a member of this object, so the destructor must clear it before
        // services is gone.
        kv::setScreenServices(&services);
        std::string error;
        f::UILayoutLoader::loadFile("/ui/menu/screen/deck.txt", &root, true, &error);
        page = root.findChild("SCREEN1", true);
        screen = std::make_unique<kv::ScreenDeck>();
        screen->loadIntoParent(page, 1.0f);
        screen->enter(false);
        // Both the page and the list are needed; without them the benchmarks return before their
        // timed loops.
        ready = page != nullptr && screen->list() != nullptr;
        if (!ready) {
            state.SkipWithError("the deck page did not load");
        }
    }
    // Takes things down from the user to the used: the screen, its nodes, the services, the home,
    // the avatar, and last the shared texts, packs and rules.
    ~DeckBench()
    {
        if (screen != nullptr) {
            screen->unload();
        }
        screen.reset();
        root.removeAllChildren(true, true);
        // Deferred node work runs now, while the services, texts and packs are still in place.
        f::UINode::processDeferred();
        kv::setScreenServices(nullptr);
        logic.releaseHomeAndBattle(true);
        delete avatar;
        // The profile is global, so its flags are reset to keep them out of the next benchmark.
        kv::webProfile().flags = 0;
        kv::Localization::clear();
        f::ResourcePack::close(4);
        kv::BattleConfig::resetDefaults();
    }

    screensbench::UiBenchData ui;  // first made, last gone
    kv::ClientLogic logic;
    // Owned here and deleted by the destructor, after logic has released the home that was given
    // this pointer.
    LogicClientAvatar* avatar = nullptr;
    kv::RecordingScreenServices services;
    f::UINode root;
    // Borrowed from the tree under root, so it is not deleted on its own.
    f::UINode* page = nullptr;
    std::unique_ptr<kv::ScreenDeck> screen;
    bool ready = false;
};

void BM_DeckRefresh(benchmark::State& state)
{
    DeckBench bench(state);
    if (!bench.ready) {
        return;
    }
    for (auto _ : state) {
        bench.screen->refresh();
        // Emptying the deferred queue and the recorded calls is kept off the clock. Without it
        // both could grow from round to round and the later rounds would not match the first.
        state.PauseTiming();
        f::UINode::processDeferred();
        bench.services.calls.clear();
        state.ResumeTiming();
    }
    state.counters["owned"] = static_cast<double>(bench.screen->ownedEntries().size());
    state.counters["rows"] = static_cast<double>(bench.screen->rows().size());
}
BENCHMARK(BM_DeckRefresh);

// Fifteen owned cells as the list draws them, while the first card is dragged.
void BM_DeckFrameFifteenCellsDragging(benchmark::State& state)
{
    DeckBench bench(state);
    if (!bench.ready || bench.screen->ownedEntries().empty()) {
        return;
    }
    // Row indices of the first owned cells, at most 15. Other row types are passed over, and the
    // cells counter shows how many were found.
    std::vector<int32_t> cells;
    for (size_t i = 0; i < bench.screen->rows().size() && cells.size() < 15; ++i) {
        if (bench.screen->rows()[i].type == kv::deckrules::Owned) {
            cells.push_back(static_cast<int32_t>(i));
        }
    }
    // The swap starts before the loop, so its start is not timed and the frames run with the card
    // in hand.
    bench.screen->beginSwap(bench.screen->ownedEntries().front().unitId);
    const float colour[4] = {1, 1, 1, 1};
    float x = 400.0f;
    for (auto _ : state) {
        // The drag point moves 3 units a frame from 400 to 601, then jumps back to 400, so the
        // position changes in every frame.
        x = x > 600.0f ? 400.0f : x + 3.0f;
        bench.screen->setDragPoint(x, 300.0f);
        bench.screen->update(1.0f / 60.0f);
        for (size_t i = 0; i < cells.size(); ++i) {
            // Lays the cells out three to a row, 110 apart across and 130 down: cell 4 is in
            // column 1, row 1, at (610, 330).
            const f::Vector3 at{500.0f + 110.0f * static_cast<float>(i % 3), 200.0f + 130.0f * static_cast<float>(i / 3),
                                0.0f};
            bench.screen->drawItem(cells[i], at, f::Size2{100.0f, 120.0f}, colour, false, 1.0f);
        }
    }
    state.counters["cells"] = static_cast<double>(cells.size());
}
BENCHMARK(BM_DeckFrameFifteenCellsDragging);

// A hub that answers the guide at once: step 12 on the deck tab with a card
// picked, the busiest of the deck steps.
class StillHub : public kv::TutorialGuide::View {
public:
    int32_t topState() override { return kv::TutorialGuide::HubState; }
    bool onStack(int32_t) override { return false; }
    bool transitioning() override { return false; }
    int32_t tab() override { return kv::TutorialGuide::DeckTab; }
    bool settled() override { return true; }
    bool idle() override { return true; }
    bool resting() override { return true; }
    bool pagedToTab() override { return true; }
    // The actions are empty here and below, so nothing the guide asks for changes the answers, and
    // each update meets the same hub.
    void selectTab(int32_t) override {}
    void setTabsLocked(bool) override {}
    int32_t chestsWaiting() override { return 0; }
    int32_t chestsUnlocking() override { return 0; }
    int32_t chestsUnlocked() override { return 0; }
    int32_t deckCount() override { return 6; }
    int32_t battles() override { return 2; }
    int32_t variant() override { return 0; }
    bool avatarNamed() override { return true; }
    int32_t deckCardLevel(int32_t) override { return 0; }
    bool cardPicked() override { return true; }
    bool swapRunning() override { return false; }
    int32_t cardMenuUnit() override { return -1; }
    bool cardMenuUseShown() override { return false; }
    // Stays -1 even after showBubble, which does nothing, so the guide cannot see a bubble it has
    // asked for.
    int32_t bubbleId() override { return -1; }
    void showBubble(int32_t, int32_t, bool) override {}
    void closeBubble() override {}
    void popTop() override {}
    void setBubbleTarget(int32_t) override {}
    void setBubbleMotion(int32_t) override {}
    void showTip(int32_t) override {}
    // Does not advance anything; the benchmark passes step 12 on every call.
    void completeStep() override {}
};

void BM_TutorialGuideUpdate(benchmark::State& state)
{
    StillHub hub;
    // The guide's state is static, so it is cleared before the loop and again after it to keep
    // runs apart.
    kv::TutorialGuide::clear();
    for (auto _ : state) {
        kv::TutorialGuide::update(hub, 12);
    }
    kv::TutorialGuide::clear();
}
BENCHMARK(BM_TutorialGuideUpdate);

}  // namespace
