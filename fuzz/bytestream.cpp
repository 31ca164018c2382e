// Reads a sequence of value kinds chosen by the input from a stream over the
// rest of the input, checks that no read leaves the data, then writes every
// value it got to a fresh stream and reads them back unchanged.
//
// Input layout: byte 0 = number of kind bytes (low 6 bits), then the kind
// bytes, then the stream data.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/LogicLong.h"
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"
#include "codec/LogicList.h"

namespace {

// Holds one value of whichever kind was read. Fields that a kind does not use keep their defaults,
// which lets same() compare all of them without a switch. A null string or byte array is stored
// with present false, which keeps it distinct from an empty one.
struct Value {
    uint8_t kind;
    int64_t number;
    int64_t second;
    bool present;
    std::string bytes;
    std::vector<int32_t> list;
};

void check(bool ok)
{
    if (!ok) {
        __builtin_trap();
    }
}

// Length limits in bytes for strings and byte arrays, picked by bits 4 and 5 of a kind byte.
const int32_t kMaxima[4] = {0, 1, 16, 900000};

// The low four bits of op choose the kind and the next two the maximum; the top two are ignored.
// For example 0x2A is kind 10, a byte array, with a maximum of 16. Kinds 14 and 15 both take the
// default branch.
Value readOne(ByteStream& s, uint8_t op)
{
    Value v{static_cast<uint8_t>(op % 16), 0, 0, true, {}, {}};
    const int32_t max = kMaxima[(op >> 4) & 3];
    switch (v.kind) {
    case 0: v.number = s.readBoolean(); break;
    case 1: v.number = s.readInt(); break;
    case 2: v.number = s.readByte(); break;
    case 3: v.number = s.readInt16(); break;
    case 4: v.number = s.readInt24(); break;
    case 5: v.number = s.readVInt(); break;
    case 6: v.number = s.readLong(); break;
    case 7: v.number = s.readUnsignedShort(); break;
    case 8: {
        String* text = s.readString(max);
        v.present = text != nullptr;
        if (text != nullptr) {
            check(text->getByteLength() <= max);
            // The length is passed explicitly so that zero bytes inside the text are kept.
            v.bytes.assign(text->c_str(), static_cast<size_t>(text->getByteLength()));
            delete text;
        }
        break;
    }
    case 9: {
        const String text = s.readStringReference(max);
        check(text.getByteLength() <= max);
        v.bytes.assign(text.c_str(), static_cast<size_t>(text.getByteLength()));
        break;
    }
    case 10: {
        // Taken before the length prefix is read, so the check below compares against a bound that
        // still includes the prefix.
        const int32_t left = s.getBytesLeft();
        const int32_t length = s.readBytesLength();
        uint8_t* bytes = s.readBytes(length, max);
        v.present = bytes != nullptr;
        if (bytes != nullptr) {
            check(length >= 0 && length <= max && length <= left);
            v.bytes.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
            delete[] bytes;
        }
        break;
    }
    case 11: {
        LogicLong* id = s.readLogicLong();
        v.number = id->getHigherInt();
        v.second = id->getLowerInt();
        delete id;
        break;
    }
    case 12: {
        LogicLong id;
        LogicLongCodec::decode(&s, &id);
        v.number = id.getHigherInt();
        v.second = id.getLowerInt();
        break;
    }
    case 13: {
        LogicList<int32_t> list;
        LogicList<int32_t>::decode(&s, &list);
        // The maximum from op does not apply to lists, so they are held to a fixed bound of their
        // own.
        check(list.size() <= 100000);
        for (int32_t i = 0; i < list.size(); ++i) {
            v.list.push_back(list[i]);
        }
        break;
    }
    default: v.number = s.readInt8(); break;
    }
    return v;
}

// Mirrors readOne case by case. A kind added or changed in one switch must be changed in the
// other, or the round trip fails.
void writeOne(ByteStream& s, const Value& v)
{
    switch (v.kind) {
    case 0: s.writeBoolean(v.number != 0); break;
    case 1: s.writeInt(static_cast<int32_t>(v.number)); break;
    case 2: s.writeByte(static_cast<int32_t>(v.number)); break;
    case 3: s.writeInt16(static_cast<int32_t>(v.number)); break;
    case 4: s.writeInt24(static_cast<int32_t>(v.number)); break;
    case 5: s.writeVInt(static_cast<int32_t>(v.number)); break;
    case 6: s.writeLong(v.number); break;
    case 7: s.writeShort(static_cast<int32_t>(v.number)); break;
    case 8: {
        const String text(v.bytes.c_str(), static_cast<int32_t>(v.bytes.size()));
        s.writeString(v.present ? &text : nullptr);
        break;
    }
    case 9: s.writeStringReference(String(v.bytes.c_str(), static_cast<int32_t>(v.bytes.size()))); break;
    case 10:
        // An absent array is written as a null pointer with length 0, so that it reads back as
        // absent and not as empty.
        s.writeBytes(v.present ? reinterpret_cast<const uint8_t*>(v.bytes.data()) : nullptr,
                     static_cast<int32_t>(v.bytes.size()));
        break;
    case 11: {
        const LogicLong id(static_cast<int32_t>(v.number), static_cast<int32_t>(v.second));
        s.writeLogicLong(&id);
        break;
    }
    case 12: {
        const LogicLong id(static_cast<int32_t>(v.number), static_cast<int32_t>(v.second));
        LogicLongCodec::encode(&s, &id);
        break;
    }
    case 13: {
        LogicList<int32_t> list;
        for (int32_t x : v.list) {
            list.add(x);
        }
        LogicList<int32_t>::encode(&s, &list);
        break;
    }
    default: s.writeInt8(static_cast<int32_t>(v.number)); break;
    }
}

bool same(const Value& a, const Value& b)
{
    return a.kind == b.kind && a.number == b.number && a.second == b.second && a.present == b.present &&
           a.bytes == b.bytes && a.list == b.list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20)) {
        return 0;
    }
    // The count is at most 63 and is cut to the bytes that follow. With 5 input bytes and a first
    // byte of 0x0A, the 10 asked for become 4, leaving an empty payload.
    size_t ops = data[0] & 0x3Fu;
    if (ops > size - 1) {
        ops = size - 1;
    }
    const uint8_t* kinds = data + 1;
    const uint8_t* payload = data + 1 + ops;
    const auto length = static_cast<int32_t>(size - 1 - ops);

    ByteStream in(payload, length);
    std::vector<Value> values;
    for (size_t i = 0; i < ops; ++i) {
        Value v = readOne(in, kinds[i]);
        // Checked after every read, including one that has just failed, so an error may not move
        // the offset past the data either.
        check(in.getOffset() <= length);
        check(in.getBytesLeft() == length - in.getOffset());
        // The failing value is dropped, while those read before it still go through the round
        // trip.
        if (in.hasReadError()) {
            break; // values after a failure are not what was sent
        }
        values.push_back(std::move(v));
    }
    in.destruct();

    // Everything that was read cleanly must survive a write and a read.
    ByteStream out(0);
    for (const Value& v : values) {
        writeOne(out, v);
    }
    // Rewinds to the first written byte, so that the same stream can now be read.
    out.resetOffset();
    for (size_t i = 0; i < values.size(); ++i) {
        // Kinds are below 16, so setting bits 4 and 5 leaves them intact and selects 900000. A
        // smaller limit could refuse a value that was first read under a larger one.
        const uint8_t op = static_cast<uint8_t>(values[i].kind | 0x30u); // largest maximum
        const Value back = readOne(out, op);
        check(same(back, values[i]));
    }
    check(!out.hasReadError());
    // Nothing may be left over: each reader has to consume exactly what its writer produced.
    check(out.getBytesLeft() == 0);
    out.destruct();
    return 0;
}
