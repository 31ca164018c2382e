#pragma once

#include <cstdint>
#include <string>

namespace kv {

class CsvSheet;

// A row of a sheet: the position of its values in every column's list.
class CsvRow {
public:
    CsvRow(const CsvSheet* sheet, int32_t index);

    // 0 for a negative column, the empty marker, or a cell that is not there
    // (another type, a column or row past the end).
    int32_t getInt(int32_t column) const;
    // Empty for a negative column or a cell that is not there.
    const std::string& getString(int32_t column) const;

    int32_t getIndex() const { return m_index; }

private:
    const CsvSheet* m_sheet;
    int32_t m_index;
};

} // namespace kv
