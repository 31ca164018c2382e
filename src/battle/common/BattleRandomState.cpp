/*
 * Carries a battle generator's state through a snapshot stream as plain bytes, in the same order
 * both ways.
 */
#include "battle/common/BattleRandomState.h"

#include "foundation/battleconfig/BattleRandom.h"
#include "physics/common/b2StateStream.h"

#include <cstdint>

namespace kv {

void writeBattleRandom(b2StateStream& stream, const BattleRandom& random)
{
    uint8_t bytes[BattleRandom::STATE_SIZE];
    random.writeState(bytes);
    for (uint8_t b : bytes) {
        stream.WriteByte(b);
    }
}

void readBattleRandom(b2StateStream& stream, BattleRandom& random)
{
    // Checked before any read, so a short record consumes nothing.
    if (stream.GetRemaining() < BattleRandom::STATE_SIZE) {
        stream.SetFailed();
        return;
    }
    uint8_t bytes[BattleRandom::STATE_SIZE];
    for (uint8_t& b : bytes) {
        b = stream.ReadByte();
    }
    // readState is asked only when every byte arrived; its refusal fails the stream too.
    if (stream.HasFailed() || !random.readState(bytes)) {
        stream.SetFailed();
    }
}

} // namespace kv
