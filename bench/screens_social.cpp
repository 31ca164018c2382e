// The clan tab on the dummy graphics platform over a scripted home in a
// clan whose stream holds 200 mixed messages (chat, clan events, card
// requests, shared replays). Goals: a rebuild of the 200 items under 5 ms;
// one added message over them under 0.2 ms, without a rebuild; one screen
// update with the items and the clan chest under 0.1 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "online/services/Alliance.h"
#include "online/services/ClientServices.h"
#include "online/social/ClanStream.h"
#include "screens/social/ScreenSocial.h"

#include "ScreensBenchSupport.h"

namespace {

constexpr int32_t kStreamSize = 200;

th::Alliance::StreamHeaderRecord streamHeader(int32_t id)
{
    th::Alliance::StreamHeaderRecord header;
    header.idHigh = 0;
    header.idLow = id;
    header.senderName = "Bo";
    header.senderHigh = 0;
    header.senderLow = 500 + id % 7;
    header.ageSeconds = 10 * (kStreamSize - id);
    return header;
}

const std::string& replayLog()
{
    static const std::string log =
        "{\"pcount\":2,\"player0\":{\"home_lo\":501,\"name\":\"Ada\",\"alliance\":\"Keepers\",\"stars\":1},"
        "\"player1\":{\"home_lo\":601,\"name\":\"Rex\",\"alliance\":\"Owls\",\"stars\":2}}";
    return log;
}

// One message of every fourth kind in turn.
void addStreamMessage(int32_t id)
{
    const th::Alliance::StreamHeaderRecord header = streamHeader(id);
    switch (id % 4) {
        case 0: {
            th::Alliance::ChatRecord chat{"A line of the clan's chat, long enough to wrap once.", 0};
            kv::onClanStreamData(th::Alliance::DATA_CHAT, &header, &chat);
            break;
        }
        case 1: {
            th::Alliance::EventRecord event{2, "Cy", 0, 503};
            kv::onClanStreamData(th::Alliance::DATA_EVENT, &header, &event);
            break;
        }
        case 2: {
            th::Alliance::CardRequestRecord request;
            request.card = 0;
            request.requestValue = 1000;
            request.donatedCapacity = 0;
            kv::onClanStreamData(th::Alliance::DATA_CARD_REQUEST, &header, &request);
            break;
        }
        default: {
            th::Alliance::ReplayShareRecord replay;
            replay.replayHigh = 0;
            replay.replayLow = 7000 + id;
            replay.message = "Watch this one!";
            replay.battleLog = replayLog().c_str();
            replay.views = 1234;
            kv::onClanStreamData(th::Alliance::DATA_REPLAY, &header, &replay);
            break;
        }
    }
}

// The packs, texts, UI definitions, a home in a clan, the clan tab loaded
// into its page and entered, and the stream's 200 messages.
struct SocialBench {
    explicit SocialBench(benchmark::State& state) : base(state)
    {
        if (!base.ok) {
            return;
        }
        base.avatar->setAllianceId(new LogicLong(0, 999));
        base.avatar->setAllianceName(String("Keepers"));
        base.avatar->setAllianceRole(4);
        base.enter();
        base.services.tab = 3;
        kv::clearClanData();
        std::string error;
        f::UILayoutLoader::loadFile("/ui/menu/screen/social.txt", &root, true, &error);
        page = root.findChild("SCREEN3", true);
        if (page == nullptr) {
            state.SkipWithError("the social page did not load");
            return;
        }
        f::UILayoutLoader::loadFile("/ui/menu/clan/clanNotaMember.txt", page, true, &error);
        screen = std::make_unique<kv::ScreenSocial>();
        screen->loadIntoParent(page, 1.0f);
        screen->enter(false);
        screen->onShow(0);
        for (int32_t id = 0; id < kStreamSize; ++id) {
            addStreamMessage(id);
        }
        screen->timeline().rebuild();
        ready = !screen->timeline().items().empty();
        if (!ready) {
            state.SkipWithError("the stream built no items");
        }
    }
    ~SocialBench()
    {
        if (screen != nullptr) {
            screen->exit(true);
            screen->unload();
        }
        screen.reset();
        root.removeAllChildren(true, true);
        f::UINode::processDeferred();
        kv::clearClanData();
    }

    screensbench::ScriptedHomeBench base;  // first made, last gone
    f::UINode root;
    f::UINode* page = nullptr;
    std::unique_ptr<kv::ScreenSocial> screen;
    bool ready = false;
};

void BM_SocialTimelineRebuild(benchmark::State& state)
{
    SocialBench bench(state);
    if (!bench.ready) {
        return;
    }
    for (auto _ : state) {
        bench.screen->timeline().rebuild();
        state.PauseTiming();
        f::UINode::processDeferred();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(bench.screen->timeline().items().size());
}
BENCHMARK(BM_SocialTimelineRebuild);

// A chat line arrives over the 200 items: one item built, the others' targets moved.
void BM_SocialMessageAdded(benchmark::State& state)
{
    SocialBench bench(state);
    if (!bench.ready) {
        return;
    }
    const size_t before = bench.screen->timeline().items().size();
    int32_t id = 1000;
    for (auto _ : state) {
        addStreamMessage(id * 4);
        state.PauseTiming();
        // The line leaves again: the next one lands on the same 200.
        kv::onClanStreamDirect(7, 0, id * 4);
        kv::socialRefreshFlags() &= ~kv::UISocialTimeline::FlagRebuild;
        bench.screen->timeline().rebuild();
        f::UINode::processDeferred();
        ++id;
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(before);
}
BENCHMARK(BM_SocialMessageAdded)->Iterations(500);

// The clan page's frame: timers, the chest panel, the items' motion and the glow.
void BM_SocialScreenUpdate(benchmark::State& state)
{
    SocialBench bench(state);
    if (!bench.ready) {
        return;
    }
    th::Alliance::ChestRecord chest;
    chest.present = 1;
    chest.clanHigh = 0;
    chest.clanLow = 999;
    chest.state = 1;
    chest.timeLeft = 3600;
    chest.points = 40;
    bench.screen->onOwnClanChest(chest);
    for (auto _ : state) {
        bench.screen->update(1.0f / 60.0f);
    }
    state.counters["items"] = static_cast<double>(bench.screen->timeline().items().size());
}
BENCHMARK(BM_SocialScreenUpdate);

}  // namespace
