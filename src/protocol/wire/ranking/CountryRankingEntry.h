/*
 * Describes a row that owns one name string on top of the base fields.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/ranking/RankingEntry.h"

class ByteStream;
class ChecksumEncoder;
// Only declared here, which is why the destructor and the name setter, both of which may delete a
// String, are defined in the .cpp.
class String;

// A country's leaderboard row.
class CountryRankingEntry : public RankingEntry {
public:
    CountryRankingEntry();
    ~CountryRankingEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    void destruct() override;

    const String* getCountryName() const { return m_countryName.get(); }
    void setCountryName(std::unique_ptr<String> value);
    std::unique_ptr<String> takeCountryName();

private:
    void clearFields();

    std::unique_ptr<String> m_countryName;
};
