/*
 * Moves a component's live words to and from a snapshot stream, guided by a slot table that gives
 * their order and encoding. The stream gets no word numbers or lengths, so writing and reading
 * must use the same table.
 */
#include "battle/components/StateRecord.h"

#include "battle/components/Component.h"
#include "physics/common/b2StateStream.h"

#include <cstring>

namespace kv {

void writeRecord(const Component& component, b2StateStream& stream, const RecordSlot* slots, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const RecordSlot& slot = slots[i];
        const uint32_t bits = component.liveWord(slot.word);
        switch (slot.field) {
        case RecordField::BE32:
            stream.WriteUInt32(bits);
            break;
        case RecordField::LE32: {
            float f;
            std::memcpy(&f, &bits, 4);
            stream.WriteFloat(f);
            break;
        }
        case RecordField::BYTE:
            // Only zero or non-zero survives: a word holding 4 is read back as 1.
            stream.WriteByte(bits != 0 ? 1 : 0);
            break;
        }
    }
}

void readRecord(Component& component, b2StateStream& stream, const RecordSlot* slots, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const RecordSlot& slot = slots[i];
        uint32_t bits = 0;
        switch (slot.field) {
        case RecordField::BE32:
            bits = stream.ReadUInt32();
            break;
        case RecordField::LE32: {
            const float f = stream.ReadFloat();
            std::memcpy(&bits, &f, 4);
            break;
        }
        case RecordField::BYTE:
            bits = stream.ReadBool() ? 1 : 0;
            break;
        }
        // A word index outside the block is ignored here, but its field has already been read, so
        // the following slots stay aligned.
        component.setLiveWord(slot.word, bits);
    }
}

} // namespace kv
