// A battle event from another player's bytes: the lists keep at most 2, 4
// and 6 values, what decodes encodes and decodes to the same bytes, and the
// client logic shows it for any player index only with values in range.

#include <cstddef>
#include <cstdint>
#include <string>

#include "logic_forms.h"
#include "logic/LogicBattleEvent.h"
#include "logic/client/ClientBattleView.h"
#include "logic/client/ClientLogic.h"

namespace {

// Fails the run when a refused value reaches the screen.
class CheckingBattleView : public kv::ClientBattleView {
public:
    void showBattleEmoji(int32_t player, int32_t emoji) override
    {
        fuzzforms::check(player >= 0 && player < 4 && emoji >= 0 && emoji <= kv::ClientLogic::MAX_EMOJI);
    }
    void updateLaunchPreview(int32_t player, int32_t, int32_t, int32_t tick, const int32_t*, int32_t) override
    {
        fuzzforms::check(player >= 0 && player < 4 && tick > 0);
    }
    void removeLaunchPreview(int32_t player, int32_t) override { fuzzforms::check(player >= 0 && player < 4); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) {
        return 0;
    }
    ByteStream in(data, static_cast<int32_t>(size));
    LogicBattleEvent event;
    event.decode(&in);
    fuzzforms::check(event.getTicks().size() <= LogicBattleEvent::MAX_TICKS);
    fuzzforms::check(event.getCoords().size() <= LogicBattleEvent::MAX_COORDS);
    fuzzforms::check(event.getParams().size() <= LogicBattleEvent::MAX_PARAMS);
    if (in.hasReadError()) {
        return 0;
    }
    static CheckingBattleView view;
    static kv::ClientLogic logic(kv::ClientServices{.battleView = &view});
    const int32_t player = size > 0 ? static_cast<int8_t>(data[size - 1]) : 0;
    const int32_t code = logic.applyBattleEvent(player, event);
    fuzzforms::check(code >= kv::ClientLogic::EVENT_APPLIED && code <= kv::ClientLogic::EVENT_BAD_EMOJI);
    ByteStream out(32);
    event.encode(&out);
    const std::string first(reinterpret_cast<const char*>(out.getByteArray()), static_cast<size_t>(out.getOffset()));
    ByteStream again(out.getByteArray(), out.getOffset());
    LogicBattleEvent decoded;
    decoded.decode(&again);
    fuzzforms::check(!again.hasReadError() && again.isAtEnd());
    ByteStream out2(32);
    decoded.encode(&out2);
    fuzzforms::check(std::string(reinterpret_cast<const char*>(out2.getByteArray()),
                                 static_cast<size_t>(out2.getOffset())) == first);
    return 0;
}
