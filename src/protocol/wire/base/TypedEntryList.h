#pragma once

#include <cstdint>
#include <memory>

#include "foundation/system/Debugger.h"
#include "codec/ByteStream.h"
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/base/WireList.h"

// Lists of stream entries: a VInt count (-1 for a null list), then per entry
// its type VInt and its fields.

// Smallest encoding of any stream entry with its type.
constexpr int32_t kMinTypedEntryBytes = 11;

template <class Entry, class TypeOf>
void encodeTypedEntries(ByteStream& stream, const WireList<Entry>& list, TypeOf typeOf)
{
    stream.writeVInt(list.isNull() ? -1 : countPresent(list));
    for (int32_t i = 0; i < list.size(); ++i) {
        if (const Entry* entry = list.get(i)) {
            stream.writeVInt(typeOf(*entry));
            entry->encode(stream);
        }
    }
}

// create(type) gives a new entry or null; a type without a class ends the
// list, keeping the entries read before it.
template <class Entry, class Create>
void decodeTypedEntries(ByteStream& stream, WireList<Entry>& list, Create create, const char* unknownTypeNote)
{
    list.reset();
    const int32_t count = stream.readVInt();
    if (count < 0 || !wireCountFits(stream, count, kMinTypedEntryBytes)) {
        return;
    }
    list.makeEmpty(count);
    for (int32_t i = 0; i < count && !stream.hasReadError(); ++i) {
        std::unique_ptr<Entry> entry = create(stream.readVInt());
        if (entry == nullptr) {
            Debugger::warning(unknownTypeNote);
            return;
        }
        entry->decode(stream);
        list.add(std::move(entry));
    }
}
