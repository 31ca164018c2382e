/*
 * Encodes and decodes the settings wanted for a clan: an owned description and four numbers. The
 * numbers travel as badge, type, required score and location, a different order from
 * AllianceFullEntryUpdateMessage, so the two layouts cannot be swapped.
 */
#include "foundation/text/String.h"
#include "protocol/wire/clan/ChangeAllianceSettingsMessage.h"

ChangeAllianceSettingsMessage::ChangeAllianceSettingsMessage() : QuillonMessage(0)
{
    clearFields();
}

ChangeAllianceSettingsMessage::~ChangeAllianceSettingsMessage() = default;

bool ChangeAllianceSettingsMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    // Null if no description was set or it has been taken; the message keeps ownership during the
    // write.
    s.writeString(m_description.get());
    s.writeVInt(m_badge);
    s.writeVInt(m_allianceType);
    s.writeVInt(m_requiredScore);
    s.writeVInt(m_location);
    return true;
}

MessageDecodeResult ChangeAllianceSettingsMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_description.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_badge = s.readVInt();
    m_allianceType = s.readVInt();
    m_requiredScore = s.readVInt();
    m_location = s.readVInt();
    return finishDecode();
}

void ChangeAllianceSettingsMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void ChangeAllianceSettingsMessage::clearFields()
{
    m_description.reset();
    // As in the other clan records, -1 marks a badge that was not set.
    m_badge = -1;
    m_allianceType = 0;
    m_requiredScore = 0;
    m_location = 0;
}

void ChangeAllianceSettingsMessage::setDescription(std::unique_ptr<String> value)
{
    m_description = std::move(value);
}

std::unique_ptr<String> ChangeAllianceSettingsMessage::takeDescription()
{
    // The caller becomes the owner and the message is left without a description.
    return std::move(m_description);
}
