/*
 * Turns a clan's changed settings into a payload and back. encode and decode walk the same eight
 * fields in the same order, because the writes carry no field names to match on. The constructor
 * and destruct both go through clearFields, so a new message and a destructed one hold the same
 * defaults.
 */
#include "foundation/text/String.h"
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/clan/AllianceFullEntryUpdateMessage.h"

AllianceFullEntryUpdateMessage::AllianceFullEntryUpdateMessage() : QuillonMessage(0)
{
    clearFields();
}

AllianceFullEntryUpdateMessage::~AllianceFullEntryUpdateMessage() = default;

bool AllianceFullEntryUpdateMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeStringReference(m_description);
    s.writeVInt(m_updateValueA);
    s.writeVInt(m_updateValueB);
    s.writeVInt(m_location);
    s.writeVInt(m_requiredScore);
    s.writeVInt(m_badge);
    s.writeVInt(m_allianceType);
    writeOptionalLogicLong(s, m_optionalId);
    return true;
}

MessageDecodeResult AllianceFullEntryUpdateMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // Passes its own limit of 1000, where the other clan strings are read with
    // ChecksumEncoder::MAX_STRING_BYTES.
    m_description = s.readStringReference(1000);
    m_updateValueA = s.readVInt();
    m_updateValueB = s.readVInt();
    m_location = s.readVInt();
    m_requiredScore = s.readVInt();
    m_badge = s.readVInt();
    m_allianceType = s.readVInt();
    m_optionalId = readOptionalLogicLong(s);
    return finishDecode();
}

void AllianceFullEntryUpdateMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AllianceFullEntryUpdateMessage::clearFields()
{
    m_description = String();
    m_updateValueA = 0;
    m_updateValueB = 0;
    m_location = 0;
    m_requiredScore = 0;
    // -1 rather than 0, so a badge nobody set differs from badge 0.
    m_badge = -1;
    m_allianceType = 0;
    m_optionalId.reset();
}

void AllianceFullEntryUpdateMessage::setDescription(const String& value)
{
    m_description = value;
}
