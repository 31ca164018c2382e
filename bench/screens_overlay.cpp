// The overlay services on the dummy graphics platform. Goals: a toast frame
// (update and draw) with two toasts and 100 floating numbers under 0.1 ms;
// 100 cards set up from the card layout (the achievements menu asked once a
// card, as a screen's refresh does) under 1 ms; a tooltip update with 20
// open under 10 us.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/home/LogicGameHome.h"
#include "screens/ScreenServices.h"
#include "screens/ToastQueue.h"
#include "screens/ToolTip.h"
#include "screens/UICard.h"

#include "RulesBenchSupport.h"
#include "ScreensBenchSupport.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

using OverlayBenchData = screensbench::UiBenchData;

// Queues 102 entries, two toasts and 100 numbers; the refill test in the benchmark below depends
// on that total. For i = 57 the number shown is 67, at x = 0.57.
void fillToasts()
{
    kv::ToastQueue::push(1, 0, "A status text");
    kv::ToastQueue::push(7, 1, "A banner", "with a second line");
    for (int32_t i = 0; i < 100; ++i) {
        kv::ToastQueue::showNumber(i % 2, 10 + i, i % 3, 100, {0.01f * static_cast<float>(i), 0.5f, 0}, {1, 1, 1, 1},
                                   -1);
    }
}

void BM_ToastFrameTwoToastsAndAHundredNumbers(benchmark::State& state)
{
    OverlayBenchData data;
    kv::ToastQueue::create();
    fillToasts();
    for (auto _ : state) {
        // Entries expire as the frames go by. Once one is missing the queue is recreated, not
        // topped up, so the load returns to exactly the same 102 entries and leftovers do not pile
        // up. An expiry during update leaves at most that one draw with fewer entries.
        if (kv::ToastQueue::toasts().size() < 102) {
            state.PauseTiming();
            kv::ToastQueue::destroy();
            kv::ToastQueue::create();
            fillToasts();
            state.ResumeTiming();
        }
        kv::ToastQueue::update(kFrame);
        kv::ToastQueue::draw();
    }
    kv::ToastQueue::destroy();
}
BENCHMARK(BM_ToastFrameTwoToastsAndAHundredNumbers)->Unit(benchmark::kMicrosecond);

// Answers just the two questions overridden here and leaves the rest to the base class. The home
// is borrowed, so it must stay alive for as long as this object is registered.
struct BenchCardServices : kv::ScreenServices {
    const LogicHome* cardHome() override { return home; }
    int32_t trophies() override { return 2000; }
    const LogicHome* home = nullptr;
};

void BM_SetupAHundredCards(benchmark::State& state)
{
    OverlayBenchData data;
    if (!rulesbench::loadSampleRules(state)) {
        return;
    }
    std::unique_ptr<LogicClientAvatar> avatar(LogicClientAvatar::createNewAvatar());
    auto home = std::make_unique<LogicGameHome>();
    home->setAvatar(avatar.get());
    // Only units 0 to 49 get a spell, while the cards below use ids 0 to 99, so half of them are
    // set up for units this loop did not add. Levels cycle through 0 to 4 and counts rise in
    // threes, which varies the cards that have one.
    for (int32_t unit = 0; unit < 50; ++unit) {
        auto* spell = new LogicSpell();
        spell->setDataId(unit);
        spell->setLevel(unit % 5);
        spell->setCount(unit * 3);
        // An accepted spell belongs to the collection; a refused one stays with the caller and has
        // to be deleted here.
        if (!home->getSpellCollection()->addSpell(spell)) {
            delete spell;
        }
    }
    BenchCardServices services;
    services.home = home.get();
    kv::setScreenServices(&services);
    f::UINode templates;
    f::UILayoutLoader::loadFile("/ui/menu/card/card.txt", &templates, false);
    // Points into the tree held by templates, which therefore has to outlive the making of the
    // entries.
    const f::UINode* card = templates.findChild("CARD", false);
    if (card == nullptr) {
        state.SkipWithError("no card layout");
        kv::setScreenServices(nullptr);
        return;
    }
    std::vector<kv::CardEntry> entries;
    // With room for all 100 reserved, push_back never moves an entry whose reference was already
    // handed to attachProgressNode.
    entries.reserve(100);
    for (int32_t i = 0; i < 100; ++i) {
        entries.push_back(kv::UICard::makeCardEntry(i, card));
        kv::UICardProgress::attachProgressNode(entries.back());
    }
    for (auto _ : state) {
        // The same 100 entries are set up again in every iteration, so the time is that of
        // refreshing existing cards and leaves out creating their nodes.
        for (kv::CardEntry& entry : entries) {
            kv::UICard::Options options;
            options.flags = kv::UICard::ScoreLook;
            kv::UICard::setupCard(entry.unitId, entry.node, &entry.progress, options);
        }
    }
    // Destroying the vector would not free the node trees, so each is deleted by hand.
    for (kv::CardEntry& entry : entries) {
        f::UINode::deleteTree(entry.node);
    }
    // The services go first because they point to the home, then the home, and the rule tables
    // last, after the objects created while they were loaded.
    kv::setScreenServices(nullptr);
    home.reset();
    LogicStaticData::unload();
}
BENCHMARK(BM_SetupAHundredCards)->Unit(benchmark::kMicrosecond);

void BM_ToolTipUpdateTwentyOpen(benchmark::State& state)
{
    OverlayBenchData data;
    f::UIAnimList anims;
    kv::ToolTipManager::init(&anims);
    f::UINode root;
    kv::ToolTipParams params;
    params.closingMode = 2;  // stays open
    for (int32_t i = 0; i < 20; ++i) {
        auto* anchor = new f::UINode();
        anchor->w = anchor->h = 40;
        root.addChild(anchor);
        // Cycles through motions 0 to 6, so the 20 tooltips mix all seven: 0 to 5 occur three
        // times each and 6 twice.
        params.motion = static_cast<int8_t>(i % 7);
        auto* content = new f::UINode();
        content->w = content->h = 30;
        kv::ToolTipManager::showNode(anchor, content, params);
    }
    for (auto _ : state) {
        kv::ToolTipManager::update(kFrame);
    }
    // The anchors were allocated with new and handed to root, so they are released through it
    // before the manager shuts down. The animation list given to init is a local declared earlier
    // and is still alive at deinit.
    root.removeAllChildren(true, true);
    kv::ToolTipManager::deinit();
}
BENCHMARK(BM_ToolTipUpdateTwentyOpen);

}  // namespace
