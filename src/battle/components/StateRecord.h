#pragma once

#include <cstddef>
#include <cstdint>

class b2StateStream;

namespace kv {

class Component;

// How one live word goes into a component's snapshot record: integer words
// big-endian, float words as their bytes lowest first, flags as one byte.
enum class RecordField : uint8_t { BE32, LE32, BYTE };

struct RecordSlot {
    int word;
    RecordField field;
};

// The live words in the order given. Reading a byte gives 1 for any non-zero value.
void writeRecord(const Component& component, b2StateStream& stream, const RecordSlot* slots, size_t count);
void readRecord(Component& component, b2StateStream& stream, const RecordSlot* slots, size_t count);

template <size_t N>
void writeRecord(const Component& component, b2StateStream& stream, const RecordSlot (&slots)[N])
{
    writeRecord(component, stream, slots, N);
}
template <size_t N>
void readRecord(Component& component, b2StateStream& stream, const RecordSlot (&slots)[N])
{
    readRecord(component, stream, slots, N);
}

} // namespace kv
