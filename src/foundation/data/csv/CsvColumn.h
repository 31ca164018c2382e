#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// One typed column of a CSV sheet: the value list of its type holds one
// entry per value line.
class CsvColumn {
public:
    enum Type { TypeInvalid = -1, TypeString = 0, TypeInt = 1, TypeBoolean = 2 };
    // Values of empty cells.
    static constexpr int32_t EMPTY_INT = 2147483647;
    static constexpr uint8_t UNSET_BOOLEAN = 2;

    explicit CsvColumn(int32_t type);

    // "String"/"string" 0, "int" 1, "boolean" 2, anything else -1.
    static int32_t parseType(const std::string& word);
    // Optional leading '-', then digits up to the first other character,
    // accumulated with unsigned 32-bit wrap-around.
    static int32_t parseInt(const std::string& cell);
    // The value of an empty string cell and of a string read out of range.
    static const std::string& emptyString();

    void addValue(const std::string& cell);
    void addEmptyValue();

    int32_t getType() const { return m_type; }
    int32_t getValueCount() const;
    // Stored values (the empty markers included); defaults outside the list.
    int32_t getIntValue(int32_t index) const;
    const std::string& getStringValue(int32_t index) const;
    uint8_t getBooleanValue(int32_t index) const;

private:
    int32_t m_type;
    std::vector<std::string> m_strings;
    std::vector<int32_t> m_ints;
    std::vector<uint8_t> m_booleans;
};

} // namespace kv
