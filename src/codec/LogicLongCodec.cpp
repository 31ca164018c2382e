// Stream forms of LogicLong and of int lists; they live with the codec so
// that the foundation layer needs no stream types.

#include "foundation/util/LogicIntArray.h"
#include "foundation/util/LogicLong.h"
#include "codec/ByteStream.h"
#include "codec/ChecksumEncoder.h"
#include "codec/LogicList.h"
#include "codec/LogicLongCodec.h"

namespace {

// Upper bound on the element count an encoded int list may announce.
constexpr int32_t kMaxListCount = 100000;

} // namespace

void LogicLongCodec::encodeAsInts(ChecksumEncoder* encoder, const LogicLong& id)
{
    if (encoder == nullptr) {
        return;
    }
    encoder->writeInt(id.higherInt);
    encoder->writeInt(id.lowerInt);
}

void LogicLongCodec::decodeAsInts(ByteStream* stream, LogicLong& id)
{
    if (stream == nullptr) {
        return;
    }
    id.higherInt = stream->readInt();
    id.lowerInt = stream->readInt();
}

void LogicLongCodec::encode(ChecksumEncoder* encoder, const LogicLong* id)
{
    if (encoder == nullptr) {
        return;
    }
    // A missing id still takes its two slots so that the reader stays in step.
    encoder->writeVInt(id != nullptr ? id->higherInt : 0);
    encoder->writeVInt(id != nullptr ? id->lowerInt : 0);
}

void LogicLongCodec::decode(ByteStream* stream, LogicLong* id)
{
    if (stream == nullptr) {
        return;
    }
    const int32_t high = stream->readVInt();
    const int32_t low = stream->readVInt();
    if (id != nullptr) {
        id->higherInt = high;
        id->lowerInt = low;
    }
}

namespace {

template <class List>
void encodeIntList(ChecksumEncoder* encoder, const List* list)
{
    if (encoder == nullptr) {
        return;
    }
    const int32_t count = list != nullptr ? list->size() : 0;
    encoder->writeVInt(count);
    for (int32_t i = 0; i < count; ++i) {
        encoder->writeVInt(list->get(i));
    }
}

template <class List>
void decodeIntList(ByteStream* stream, List* list)
{
    if (stream == nullptr) {
        return;
    }
    int32_t count = stream->readVInt();
    if (count < 0) {
        count = 0;
    } else if (count > kMaxListCount) {
        count = kMaxListCount;
    }
    // Without a list the elements are still consumed.
    List discarded;
    if (list == nullptr) {
        list = &discarded;
    }
    // Every element takes at least one byte, so a short input cannot make
    // the list reserve more than it could ever fill.
    const int32_t left = stream->getBytesLeft();
    list->ensureCapacity(list->size() + (count < left ? count : left));
    // Watch for the read that runs out; an earlier failure stays recorded.
    const bool failedBefore = stream->hasReadError();
    stream->clearReadError();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t value = stream->readVInt();
        if (stream->hasReadError()) {
            break;
        }
        list->add(value);
    }
    if (failedBefore) {
        stream->setReadError();
    }
}

} // namespace

template <>
void LogicList<int32_t>::encode(ChecksumEncoder* encoder, const LogicList<int32_t>* list)
{
    encodeIntList(encoder, list);
}

template <>
void LogicList<int32_t>::encode(ChecksumEncoder* encoder, const LogicIntArray* list)
{
    encodeIntList(encoder, list);
}

template <>
void LogicList<int32_t>::decode(ByteStream* stream, LogicList<int32_t>* list)
{
    decodeIntList(stream, list);
}

template <>
void LogicList<int32_t>::decode(ByteStream* stream, LogicIntArray* list)
{
    decodeIntList(stream, list);
}
