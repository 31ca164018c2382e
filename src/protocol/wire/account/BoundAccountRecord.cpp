/*
 * Packs one account record into an encoder and unpacks it from a byte stream, for messages that
 * embed it. The six fields go out and come back in one fixed order, so a change to one method has
 * to be made in the other. clearFields() sets the defaults for both the constructor and
 * destruct().
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "protocol/wire/account/BoundAccountRecord.h"
#include "protocol/wire/base/WireFields.h"

BoundAccountRecord::BoundAccountRecord()
{
    clearFields();
}

BoundAccountRecord::~BoundAccountRecord() = default;
// A move nulls the source's strings but not its other fields: a moved-from std::optional stays
// engaged and the number is merely copied. Call destruct() on the source before using it as an
// empty record.
BoundAccountRecord::BoundAccountRecord(BoundAccountRecord&&) noexcept = default;
BoundAccountRecord& BoundAccountRecord::operator=(BoundAccountRecord&&) noexcept = default;

void BoundAccountRecord::encode(ChecksumEncoder& encoder) const
{
    encoder.writeString(m_socialId.get());
    // The helper gets the optional itself, not a bare id, so absence can be told from an id of
    // zero. It pairs with readOptionalLogicLong() in decode().
    writeOptionalLogicLong(encoder, m_accountId);
    encoder.writeString(m_passToken.get());
    encoder.writeString(m_firstDisplayText.get());
    encoder.writeInt(m_displayNumber);
    encoder.writeString(m_secondDisplayText.get());
}

void BoundAccountRecord::decode(ByteStream& stream)
{
    m_socialId.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_accountId = readOptionalLogicLong(stream);
    m_passToken.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_firstDisplayText.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    // Pairs with writeInt() in encode(); changing only one of them would misread this number and
    // the text behind it.
    m_displayNumber = stream.readInt();
    m_secondDisplayText.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
}

void BoundAccountRecord::destruct()
{
    clearFields();
}

void BoundAccountRecord::clearFields()
{
    m_socialId.reset();
    m_accountId.reset();
    m_passToken.reset();
    m_firstDisplayText.reset();
    // The default is -1, so an unfilled record differs from one that holds 0.
    m_displayNumber = -1;
    m_secondDisplayText.reset();
}

void BoundAccountRecord::setSocialId(std::unique_ptr<String> value)
{
    m_socialId = std::move(value);
}

std::unique_ptr<String> BoundAccountRecord::takeSocialId()
{
    return std::move(m_socialId);
}

void BoundAccountRecord::setPassToken(std::unique_ptr<String> value)
{
    m_passToken = std::move(value);
}

std::unique_ptr<String> BoundAccountRecord::takePassToken()
{
    return std::move(m_passToken);
}

void BoundAccountRecord::setFirstDisplayText(std::unique_ptr<String> value)
{
    m_firstDisplayText = std::move(value);
}

std::unique_ptr<String> BoundAccountRecord::takeFirstDisplayText()
{
    return std::move(m_firstDisplayText);
}

void BoundAccountRecord::setSecondDisplayText(std::unique_ptr<String> value)
{
    m_secondDisplayText = std::move(value);
}

std::unique_ptr<String> BoundAccountRecord::takeSecondDisplayText()
{
    return std::move(m_secondDisplayText);
}
