#pragma once

class b2StateStream;

namespace kv {

class BattleRandom;

// A battle generator's 52-byte state (i, j, s[0..10], big-endian words) in
// a snapshot stream.
void writeBattleRandom(b2StateStream& stream, const BattleRandom& random);
// Reads the same record; a record cut short or with an index outside 0..10
// fails the stream and leaves the generator as it was.
void readBattleRandom(b2StateStream& stream, BattleRandom& random);

} // namespace kv
