/*
 * Carries the id of one removed stream entry, a single LogicLong after the base class part.
 */
#include "codec/LogicLongCodec.h"
#include "protocol/wire/clanstream/AllianceStreamEntryRemovedMessage.h"

AllianceStreamEntryRemovedMessage::AllianceStreamEntryRemovedMessage() : QuillonMessage(0)
{
    clearFields();
}

AllianceStreamEntryRemovedMessage::~AllianceStreamEntryRemovedMessage() = default;

bool AllianceStreamEntryRemovedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeLogicLong(&m_entryId);
    return true;
}

MessageDecodeResult AllianceStreamEntryRemovedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Must stay after the base class decode, since encode writes the base class part ahead of the
    // id.
    LogicLongCodec::decodeAsInts(&s, m_entryId);
    return finishDecode();
}

void AllianceStreamEntryRemovedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AllianceStreamEntryRemovedMessage::clearFields()
{
    // Replaces the id with a default LogicLong, so a reused message does not keep the previous
    // entry's id.
    m_entryId = LogicLong();
}
