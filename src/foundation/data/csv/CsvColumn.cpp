/*
 * Turns cell text into typed values and keeps them in one of three lists, chosen by the column's
 * type. Each switch on the type sends int and boolean to their own lists and everything else to
 * the string list, so adding, counting and reading must agree on that split. An empty cell still
 * adds an entry, which keeps positions in step with the value lines.
 */
#include "foundation/data/csv/CsvColumn.h"

namespace kv {

const std::string& CsvColumn::emptyString()
{
    // Nothing deletes this string, so references to it stay valid until the process ends.
    static const std::string* empty = new std::string();
    return *empty;
}

CsvColumn::CsvColumn(int32_t type)
    : m_type(type)
{
}

int32_t CsvColumn::parseType(const std::string& word)
{
    // "Empty column type" and "invalid column type" both read as strings.
    if (word == "String" || word == "string") {
        return TypeString;
    }
    if (word == "int") {
        return TypeInt;
    }
    if (word == "boolean") {
        return TypeBoolean;
    }
    return TypeInvalid;
}

int32_t CsvColumn::parseInt(const std::string& cell)
{
    size_t i = 0;
    const bool negative = !cell.empty() && cell[0] == '-';
    if (negative) {
        i = 1;
    }
    // Unsigned arithmetic wraps instead of overflowing: "-2147483648" builds 2147483648, and 0
    // minus that casts to the smallest int32_t. "12x" gives 12 and "x" gives 0.
    uint32_t value = 0;
    for (; i < cell.size() && cell[i] >= '0' && cell[i] <= '9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(cell[i] - '0');
    }
    if (negative) {
        value = 0u - value;
    }
    return static_cast<int32_t>(value);
}

void CsvColumn::addValue(const std::string& cell)
{
    if (cell.empty()) {
        addEmptyValue();
        return;
    }
    switch (m_type) {
    case TypeInt:
        m_ints.push_back(parseInt(cell));
        break;
    case TypeBoolean:
        // Only the exact text "true" gives 1; "TRUE" or "1" gives 0.
        m_booleans.push_back(cell == "true" ? 1 : 0);
        break;
    default:
        m_strings.push_back(cell);
        break;
    }
}

void CsvColumn::addEmptyValue()
{
    switch (m_type) {
    case TypeInt:
        m_ints.push_back(EMPTY_INT);
        break;
    case TypeBoolean:
        m_booleans.push_back(UNSET_BOOLEAN);
        break;
    default:
        m_strings.emplace_back();
        break;
    }
}

int32_t CsvColumn::getValueCount() const
{
    switch (m_type) {
    case TypeInt:
        return static_cast<int32_t>(m_ints.size());
    case TypeBoolean:
        return static_cast<int32_t>(m_booleans.size());
    default:
        return static_cast<int32_t>(m_strings.size());
    }
}

int32_t CsvColumn::getIntValue(int32_t index) const
{
    if (m_type != TypeInt || index < 0 || static_cast<size_t>(index) >= m_ints.size()) {
        return EMPTY_INT;
    }
    return m_ints[static_cast<size_t>(index)];
}

const std::string& CsvColumn::getStringValue(int32_t index) const
{
    // Columns of unknown type are readable here because addValue keeps their cells as strings.
    if ((m_type != TypeString && m_type != TypeInvalid) || index < 0 ||
        static_cast<size_t>(index) >= m_strings.size()) {
        return emptyString();
    }
    return m_strings[static_cast<size_t>(index)];
}

uint8_t CsvColumn::getBooleanValue(int32_t index) const
{
    if (m_type != TypeBoolean || index < 0 || static_cast<size_t>(index) >= m_booleans.size()) {
        return UNSET_BOOLEAN;
    }
    return m_booleans[static_cast<size_t>(index)];
}

} // namespace kv
