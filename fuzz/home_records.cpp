// Decodes the home's card and chest records chosen by the first byte: a chest,
// a full or compact deck, a card collection, a clan chest or the donation
// timers. Whatever decodes must re-encode, decode and encode to equal bytes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/chests/LogicChest.h"
#include "logic/chests/LogicClanChest.h"
#include "logic/time/LogicDonationTimers.h"
#include "codec/ByteStream.h"

namespace {

// Traps instead of using assert, so the checks still work in builds that define NDEBUG.
void check(bool ok)
{
    if (!ok) {
        __builtin_trap();
    }
}

// Taking the decoder and encoder as member pointers lets one record type be tested in two wire
// forms, as the deck is. The first encoding is the reference, not the input, because different
// input bytes may decode to the same record.
template <class Record>
void roundTrip(const uint8_t* data, size_t size, bool (Record::*decode)(ByteStream&),
               void (Record::*encode)(ChecksumEncoder&) const)
{
    Record record;
    ByteStream input(data, static_cast<int32_t>(size));
    // A refusal is a valid outcome and ends the run without a check.
    if (!(record.*decode)(input)) {
        return;
    }
    ByteStream first(64);
    (record.*encode)(first);
    Record again;
    ByteStream reread(first.getByteArray(), first.getLength());
    check((again.*decode)(reread));
    ByteStream second(64);
    (again.*encode)(second);
    // Equal lengths are established first, so the loop below can index both buffers by the first
    // one's length.
    check(first.getLength() == second.getLength() && first.getCheckSum() == second.getCheckSum());
    for (int32_t i = 0; i < first.getLength(); ++i) {
        check(first.getByteArray()[i] == second.getByteArray()[i]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no selector byte. The limit counts that byte, so a record gets at most
    // 65535 bytes.
    if (size < 1 || size > 1 << 16) {
        return 0;
    }
    // The remainder is 0 to 5, and 5 falls to the default case: a first byte of 17 selects the
    // donation timers.
    const uint8_t kind = data[0] % 6;
    ++data;
    --size;
    switch (kind) {
    case 0: roundTrip<LogicChest>(data, size, &LogicChest::decode, &LogicChest::encode); break;
    case 1: roundTrip<LogicSpellDeck>(data, size, &LogicSpellDeck::decode, &LogicSpellDeck::encode); break;
    case 2:
        roundTrip<LogicSpellDeck>(data, size, &LogicSpellDeck::decodeCompact, &LogicSpellDeck::encodeCompact);
        break;
    case 3:
        roundTrip<LogicSpellCollection>(data, size, &LogicSpellCollection::decode, &LogicSpellCollection::encode);
        break;
    case 4: roundTrip<LogicClanChest>(data, size, &LogicClanChest::decode, &LogicClanChest::encode); break;
    default:
        roundTrip<LogicDonationTimers>(data, size, &LogicDonationTimers::decode, &LogicDonationTimers::encode);
        break;
    }
    return 0;
}
