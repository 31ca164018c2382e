// The sector state that sets a battle up, from arbitrary bytes, read into a
// battle logic whose native logic only records. A state that reads whole
// must write and read back to the same bytes; one that does not sends
// nothing to the simulation.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "logic/battle/LogicGameBattle.h"
#include "logic/battle/NativeLogic.h"
#include "logic/battle/RecordingNativeLogic.h"
#include "codec/ByteStream.h"

namespace {

void fuzzBattleStateCheck(bool ok)
{
    if (!ok) {
        __builtin_trap();
    }
}

Zenthar::NativeLogic* createFuzzNativeLogic()
{
    return new RecordingNativeLogic();
}

std::vector<uint8_t> fuzzBattleStateWritten(LogicGameBattle& battle)
{
    ByteStream out(64);
    battle.writeState(out, nullptr);
    return std::vector<uint8_t>(out.getByteArray(), out.getByteArray() + out.getOffset());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    Zenthar::NativeLogic::setFactory(&createFuzzNativeLogic);
    const bool live = (data[0] & 1) != 0;
    LogicGameBattle battle(2, true);
    ByteStream stream(data + 1, static_cast<int32_t>(size - 1));
    battle.readState(stream, live);
    const RecordingNativeLogic& native = *static_cast<RecordingNativeLogic*>(battle.getNativeLogic());
    if (stream.hasReadError()) {
        fuzzBattleStateCheck(native.writes.empty());
        battle.destruct();
        return 0;
    }
    fuzzBattleStateCheck(battle.getPlayerCount() >= 0 && battle.getPlayerCount() <= 4);
    fuzzBattleStateCheck(native.writesTo(104).size() == 1 && native.writesTo(104)[0]->ints.size() == 32);
    const std::vector<uint8_t> first = fuzzBattleStateWritten(battle);
    LogicGameBattle again(2, false);
    ByteStream reread(first.data(), static_cast<int32_t>(first.size()));
    again.readState(reread, false);
    fuzzBattleStateCheck(!reread.hasReadError());
    fuzzBattleStateCheck(fuzzBattleStateWritten(again) == first);
    battle.destruct();
    again.destruct();
    return 0;
}
