#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// Builds language pack resources (version 100): records in the order added.
class LanguagePackWriter {
public:
    // False when the text is longer than the reader keeps (2047 bytes).
    bool add(const std::string& textId, const std::string& text);
    bool addByHash(uint32_t idHash, const std::string& text);

    std::vector<uint8_t> build() const;
    int32_t getCount() const { return static_cast<int32_t>(m_records.size()); }

private:
    std::vector<std::pair<uint32_t, std::string>> m_records;
};

} // namespace kv
