/*
 * Holds a command as plain fields plus an owned byte array, and moves it to and from the wire
 * singly or as a list. Both ways of setting a payload end in adoptPayload, the one place that
 * swaps the array, so the old one is freed once. decodeList builds on decode and either fills the
 * list completely or leaves it empty.
 */
#include "logic/commands/LogicEncodedCommand.h"

#include "logic/commands/LogicCommand.h"
#include "codec/ByteStream.h"

#include <cstring>

namespace {

// Four one-byte vints and a 4-byte length: the least a record takes on the
// wire, which bounds a list count by the bytes left.
constexpr int32_t kEncodedCommandMinBytes = 8;

} // namespace

LogicEncodedCommand::LogicEncodedCommand()
    : m_type(-1), m_sortTick(-1), m_givenTick(-1), m_executeTick(-1), m_executor(0, 0), m_payload(nullptr),
      m_payloadLength(0)
{
}

LogicEncodedCommand::~LogicEncodedCommand()
{
    delete[] m_payload;
}

void LogicEncodedCommand::clear()
{
    delete[] m_payload;
    m_payload = nullptr;
    m_payloadLength = 0;
    m_type = -1;
    m_sortTick = -1;
    m_givenTick = -1;
    m_executeTick = -1;
    m_executor = LogicLong(0, 0);
}

LogicEncodedCommand* LogicEncodedCommand::clone() const
{
    auto* copy = new LogicEncodedCommand();
    copy->m_type = m_type;
    copy->m_sortTick = m_sortTick;
    copy->m_givenTick = m_givenTick;
    copy->m_executeTick = m_executeTick;
    copy->m_executor = m_executor;
    copy->setPayload(m_payload, m_payloadLength);
    return copy;
}

void LogicEncodedCommand::setPayload(const uint8_t* bytes, int32_t length)
{
    uint8_t* copy = nullptr;
    if (bytes != nullptr && length >= 0) {
        // A non-null source of length 0 still yields an array, so an empty payload stays distinct
        // from a missing one, which encode writes as length -1.
        copy = new uint8_t[static_cast<size_t>(length) + 1];
        if (length > 0) {
            std::memcpy(copy, bytes, static_cast<size_t>(length));
        }
    }
    // The copy is finished before the old array is freed, so bytes may point into this record's
    // own payload.
    adoptPayload(copy, copy != nullptr ? length : 0);
}

void LogicEncodedCommand::adoptPayload(uint8_t* bytes, int32_t length)
{
    // Adopting the array already held must not free it; then only the length changes.
    if (bytes != m_payload) {
        delete[] m_payload;
    }
    m_payload = bytes;
    m_payloadLength = bytes != nullptr && length > 0 ? length : 0;
}

void LogicEncodedCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_type);
    encoder.writeVInt(m_sortTick);
    encoder.writeVInt(m_givenTick);
    encoder.writeVInt(m_executeTick);
    encoder.writeBytes(m_payload, m_payload != nullptr ? m_payloadLength : -1);
}

LogicEncodedCommand* LogicEncodedCommand::decode(ByteStream& stream, bool allowDebug, bool allowServer)
{
    const int32_t type = stream.readVInt();
    if ((LogicCommand::isDebugType(type) && !allowDebug) || (LogicCommand::isServerType(type) && !allowServer)) {
        return nullptr;
    }
    auto* record = new LogicEncodedCommand();
    record->m_type = type;
    record->m_sortTick = stream.readVInt();
    record->m_givenTick = stream.readVInt();
    record->m_executeTick = stream.readVInt();
    const int32_t length = stream.readBytesLength();
    // Adopted before the error check, so deleting the record also frees whatever was read.
    record->adoptPayload(stream.readBytes(length, MAX_PAYLOAD_BYTES), length);
    if (stream.hasReadError()) {
        delete record;
        return nullptr;
    }
    return record;
}

void LogicEncodedCommand::encodeList(ChecksumEncoder& encoder, const List& list)
{
    const bool was = encoder.isCheckSumEnabled();
    encoder.enableCheckSum(false);
    encoder.writeVInt(list.size());
    for (int32_t i = 0; i < list.size(); ++i) {
        const LogicEncodedCommand* record = list.get(i);
        if (record != nullptr) {
            record->encode(encoder);
        } else {
            // An empty slot still has to fill its place in the count.
            LogicEncodedCommand().encode(encoder);
        }
    }
    encoder.enableCheckSum(was);
}

bool LogicEncodedCommand::decodeList(ByteStream& stream, List& list)
{
    clearList(list);
    const bool was = stream.isCheckSumEnabled();
    stream.enableCheckSum(false);
    const int32_t count = stream.readVInt();
    // Dividing the bytes left bounds the count before memory is reserved: with 80 bytes left, 10
    // records pass and 11 are refused.
    bool ok = !stream.hasReadError() && count >= 0 && count <= stream.getBytesLeft() / kEncodedCommandMinBytes;
    if (ok) {
        list.ensureCapacity(count);
        for (int32_t i = 0; i < count; ++i) {
            LogicEncodedCommand* record = decode(stream, true, true);
            if (record == nullptr) {
                ok = false;
                break;
            }
            list.add(record);
        }
    } else {
        stream.setReadError();
    }
    // Restored on failure as well as success, so the caller's checksum setting survives a bad
    // list.
    stream.enableCheckSum(was);
    if (!ok) {
        // Frees the records read before the one that failed.
        clearList(list);
    }
    return ok;
}

void LogicEncodedCommand::clearList(List& list)
{
    for (int32_t i = 0; i < list.size(); ++i) {
        delete list.get(i);
    }
    list.clear();
}
