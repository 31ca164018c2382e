/*
 * Adds one string, the country name, after the RankingEntry part of the row, in both encode() and
 * decode().
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "protocol/wire/ranking/CountryRankingEntry.h"

CountryRankingEntry::CountryRankingEntry()
{
    clearFields();
}

CountryRankingEntry::~CountryRankingEntry() = default;

void CountryRankingEntry::encode(ChecksumEncoder& encoder) const
{
    RankingEntry::encode(encoder);
    encoder.writeString(m_countryName.get());
}

void CountryRankingEntry::decode(ByteStream& stream)
{
    RankingEntry::decode(stream);
    // The row takes ownership of the string the stream returns, and reset() frees the earlier
    // name.
    m_countryName.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
}

void CountryRankingEntry::destruct()
{
    clearFields();
    RankingEntry::destruct();
}

void CountryRankingEntry::clearFields()
{
    m_countryName.reset();
}

void CountryRankingEntry::setCountryName(std::unique_ptr<String> value)
{
    m_countryName = std::move(value);
}

std::unique_ptr<String> CountryRankingEntry::takeCountryName()
{
    // Ownership passes to the caller and the row's own name becomes null.
    return std::move(m_countryName);
}
