/*
 * Shared helpers for message fields: byte arrays, optional ids, texts that may be null, and a
 * check on list counts. The readers turn the buffers ByteStream hands out into values and free
 * them here, so callers hold no raw memory. Absence has its own form per field: length -1 for
 * bytes, a leading flag for an optional id.
 */
#include "protocol/wire/base/WireFields.h"

#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"

WireBytes readWireBytes(ByteStream& stream, int32_t max)
{
    const int32_t length = stream.readBytesLength();
    uint8_t* bytes = stream.readBytes(length, max);
    if (bytes == nullptr) {
        return std::nullopt;
    }
    // A non-null buffer of length 0 gives a present, empty array, not an absent one.
    std::vector<uint8_t> out(bytes, bytes + length);
    delete[] bytes;
    return out;
}

void writeWireBytes(ChecksumEncoder& encoder, const WireBytes& bytes)
{
    if (!bytes.has_value()) {
        encoder.writeBytes(nullptr, -1);
        return;
    }
    // A zero-length array still needs a non-null pointer to go out as length 0.
    static const uint8_t none = 0;
    encoder.writeBytes(bytes->empty() ? &none : bytes->data(), static_cast<int32_t>(bytes->size()));
}

std::optional<LogicLong> readOptionalLogicLong(ByteStream& stream)
{
    if (!stream.readBoolean()) {
        return std::nullopt;
    }
    LogicLong id;
    LogicLongCodec::decodeAsInts(&stream, id);
    return id;
}

void writeOptionalLogicLong(ChecksumEncoder& encoder, const std::optional<LogicLong>& id)
{
    encoder.writeBoolean(id.has_value());
    if (id.has_value()) {
        encoder.writeLogicLong(&*id);
    }
}

void writeLogicLongOrZero(ChecksumEncoder& encoder, const LogicLong* id)
{
    const LogicLong zero;
    encoder.writeLogicLong(id != nullptr ? id : &zero);
}

String readStringOrEmpty(ByteStream& stream, int32_t max)
{
    String* text = stream.readString(max);
    if (text == nullptr) {
        return String();
    }
    String value = std::move(*text);
    delete text;
    return value;
}

bool wireCountFits(ByteStream& stream, int32_t count, int32_t minBytes)
{
    // 64 bits, because the product can pass the int32_t range: 100000000 entries of 32 bytes need
    // 3200000000. A minBytes of 0 or less counts as 1, so a count that passes is at most the
    // number of bytes left.
    const int64_t need = static_cast<int64_t>(count) * (minBytes > 0 ? minBytes : 1);
    if (count < 0 || need > stream.getBytesLeft()) {
        stream.setReadError();
        return false;
    }
    return true;
}
