/*
 * Writes and reads a survival entry: the base fields, two VInts and a text, in the same order both
 * ways.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "protocol/wire/avatarstream/SurvivalStreamEntry.h"

SurvivalStreamEntry::SurvivalStreamEntry()
{
    clearFields();
}

SurvivalStreamEntry::~SurvivalStreamEntry() = default;

void SurvivalStreamEntry::encode(ChecksumEncoder& encoder) const
{
    AvatarStreamEntry::encode(encoder);
    encoder.writeVInt(m_valueS);
    encoder.writeVInt(m_valueT);
    // The text is held by value, so it is passed by reference and there is no null case.
    encoder.writeStringReference(m_textU);
}

void SurvivalStreamEntry::decode(ByteStream& stream)
{
    AvatarStreamEntry::decode(stream);
    m_valueS = stream.readVInt();
    m_valueT = stream.readVInt();
    m_textU = stream.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
}

void SurvivalStreamEntry::destruct()
{
    clearFields();
    AvatarStreamEntry::destruct();
}

// Runs from the constructor and destruct(), so both give zeros and a default String.
void SurvivalStreamEntry::clearFields()
{
    m_valueS = 0;
    m_valueT = 0;
    m_textU = String();
}

void SurvivalStreamEntry::setTextU(const String& value)
{
    m_textU = value;
}
