/*
 * Puts a clan creation request on the wire and reads it back: two strings, then four VInts, in one
 * order shared by encode and decode. The base class part goes first on both sides. clearFields
 * gives the starting values for the constructor and for destruct.
 */
#include "foundation/text/String.h"
#include "protocol/wire/clan/CreateAllianceMessage.h"

CreateAllianceMessage::CreateAllianceMessage() : QuillonMessage(0)
{
    clearFields();
}

CreateAllianceMessage::~CreateAllianceMessage() = default;

bool CreateAllianceMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeString(m_name.get());
    s.writeString(m_description.get());
    s.writeVInt(m_badge);
    s.writeVInt(m_allianceType);
    s.writeVInt(m_requiredScore);
    s.writeVInt(m_location);
    return true;
}

MessageDecodeResult CreateAllianceMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // The name is read with a limit of 60 and the description with 512. reset also frees the
    // string left from an earlier decode.
    m_name.reset(s.readString(60));
    m_description.reset(s.readString(512));
    m_badge = s.readVInt();
    m_allianceType = s.readVInt();
    m_requiredScore = s.readVInt();
    m_location = s.readVInt();
    return finishDecode();
}

void CreateAllianceMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void CreateAllianceMessage::clearFields()
{
    m_name.reset();
    m_description.reset();
    // The badge starts at -1 while the other numbers start at 0, so a badge that was not set
    // differs from badge 0.
    m_badge = -1;
    m_allianceType = 0;
    m_requiredScore = 0;
    m_location = 0;
}

void CreateAllianceMessage::setName(std::unique_ptr<String> value)
{
    m_name = std::move(value);
}

std::unique_ptr<String> CreateAllianceMessage::takeName()
{
    // Moving out leaves m_name null, so a second take without a new set or decode returns null.
    return std::move(m_name);
}

void CreateAllianceMessage::setDescription(std::unique_ptr<String> value)
{
    m_description = std::move(value);
}

std::unique_ptr<String> CreateAllianceMessage::takeDescription()
{
    return std::move(m_description);
}
