/*
 * Reads one row's cells through its sheet: the column number picks the column, and the row's
 * stored position picks the value in it.
 */
#include "foundation/data/csv/CsvRow.h"

#include "foundation/data/csv/CsvColumn.h"
#include "foundation/data/csv/CsvSheet.h"

namespace kv {

CsvRow::CsvRow(const CsvSheet* sheet, int32_t index)
    : m_sheet(sheet)
    , m_index(index)
{
}

int32_t CsvRow::getInt(int32_t column) const
{
    const CsvColumn* values = column >= 0 ? m_sheet->getColumn(column) : nullptr;
    if (values == nullptr) {
        return 0;
    }
    // A cell that holds 2147483647 itself equals the marker and so reads as 0 too.
    const int32_t value = values->getIntValue(m_index);
    return value == CsvColumn::EMPTY_INT ? 0 : value;
}

const std::string& CsvRow::getString(int32_t column) const
{
    const CsvColumn* values = column >= 0 ? m_sheet->getColumn(column) : nullptr;
    return values != nullptr ? values->getStringValue(m_index) : CsvColumn::emptyString();
}

} // namespace kv
