/*
 * Collects texts under 32-bit name hashes and serialises them as little-endian bytes. An id is
 * hashed by add, which hands over to addByHash, and build writes the stored records in the order
 * they came, duplicates included.
 */
#include "tools/lib/LanguagePackWriter.h"

#include "foundation/localisation/Localization.h"
#include "foundation/util/MurmurHash2.h"

namespace kv {

namespace {

void appendU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

} // namespace

bool LanguagePackWriter::add(const std::string& textId, const std::string& text)
{
    return addByHash(f::murmurHash2(textId.data(), static_cast<int32_t>(textId.size()), f::NAME_HASH_SEED), text);
}

bool LanguagePackWriter::addByHash(uint32_t idHash, const std::string& text)
{
    // Keeps each stored length within the two bytes build has for it; a refused text leaves the
    // records unchanged.
    if (text.size() > static_cast<size_t>(Localization::MAX_TEXT_BYTES)) {
        return false;
    }
    m_records.emplace_back(idHash, text);
    return true;
}

std::vector<uint8_t> LanguagePackWriter::build() const
{
    std::vector<uint8_t> out;
    appendU32(out, static_cast<uint32_t>(Localization::VERSION));
    appendU32(out, static_cast<uint32_t>(m_records.size()));
    for (const auto& record : m_records) {
        appendU32(out, record.first);
        // Low byte first: a text of 300 bytes gets the length bytes 44 and 1.
        out.push_back(static_cast<uint8_t>(record.second.size()));
        out.push_back(static_cast<uint8_t>(record.second.size() >> 8));
        out.insert(out.end(), record.second.begin(), record.second.end());
    }
    return out;
}

} // namespace kv
