// The account menus: the social reminder's check on the played-in sample home
// (goal under 5 us), a typed device-link code normalised and parsed (under
// 1 us), and the reminder popup's update and render over the hub on the dummy
// graphics platform (under 0.1 ms).

#include <benchmark/benchmark.h>

#include <string>

#include "HubBenchSupport.h"
#include "menus/account/SocialReminder.h"
#include "menus/account/StateMenuDevice.h"
#include "menus/account/StateMenuPopupReminder.h"

namespace {

void BM_SocialReminderCheck(benchmark::State& state)
{
    hubbench::HubBenchHome home(true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            kv::getSocialReminderCode(kv::reminders::FacebookKind, kv::reminders::Never, false, 5).code);
    }
}
BENCHMARK(BM_SocialReminderCheck);

void BM_DeviceCodeNormaliseAndParse(benchmark::State& state)
{
    // 64 characters as a player may type them: capitals and blanks.
    const std::string typed = "AB CD EF GH IJ KL MN OP QR ST UV WX YZ ab cd ef gh ij kl mn op q";
    int32_t high = 0;
    int32_t low = 0;
    for (auto _ : state) {
        const std::string code = kv::StateMenuDevice::normaliseCode(typed);
        benchmark::DoNotOptimize(kv::StateMenuDevice::parseReplayEntry(code, high, low));
    }
}
BENCHMARK(BM_DeviceCodeNormaliseAndParse);

void BM_ReminderPopupFrame(benchmark::State& state)
{
    hubbench::HubBenchHome home(true);
    auto* popup = dynamic_cast<kv::StateMenuPopupReminder*>(f::StateMachine::getState(kv::StateMenuPopupReminder::Id));
    if (popup == nullptr) {
        state.SkipWithError("no reminder popup registered");
        return;
    }
    // The sample home may have claimed the reminder's reward: the popup then
    // shows its done look, drawn all the same.
    state.counters["due"] = kv::StateMenuPopupReminder::prepareFacebook(true) ? 1 : 0;
    popup->load();
    popup->enter(false);
    for (auto _ : state) {
        popup->update(1.0f / 60.0f);
        popup->render();
    }
    popup->exit(true);
    popup->unload();
}
BENCHMARK(BM_ReminderPopupFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
