#include "foundation/text/String.h"
#include "protocol/codec/ByteStream.h"
#include "protocol/wire/clan/AllianceFullEntry.h"

AllianceFullEntry::AllianceFullEntry()
{
    clearFields();
}

AllianceFullEntry::~AllianceFullEntry() = default;
AllianceFullEntry::AllianceFullEntry(AllianceFullEntry&&) noexcept = default;
AllianceFullEntry& AllianceFullEntry::operator=(AllianceFullEntry&&) noexcept = default;

void AllianceFullEntry::encode(ChecksumEncoder& encoder) const
{
    m_header.encode(encoder);
    encoder.writeString(m_textA.get());
    encoder.writeString(m_description.get());
    writeWireTail(encoder, m_membersAndChest);
}

void AllianceFullEntry::decode(ByteStream& stream)
{
    m_header.decode(stream);
    m_textA.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_description.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_membersAndChest = readWireTail(stream);
}

void AllianceFullEntry::destruct()
{
    clearFields();
}

void AllianceFullEntry::clearFields()
{
    m_header.destruct();
    m_textA.reset();
    m_description.reset();
    m_membersAndChest.reset();
}

void AllianceFullEntry::setTextA(std::unique_ptr<String> value)
{
    m_textA = std::move(value);
}

std::unique_ptr<String> AllianceFullEntry::takeTextA()
{
    return std::move(m_textA);
}

void AllianceFullEntry::setDescription(std::unique_ptr<String> value)
{
    m_description = std::move(value);
}

std::unique_ptr<String> AllianceFullEntry::takeDescription()
{
    return std::move(m_description);
}
