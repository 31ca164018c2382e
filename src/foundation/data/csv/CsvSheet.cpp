/*
 * Owns the columns and rows that the parser fills in, and answers lookups by name or position. The
 * position of a name serves as the column number, so names, columns and values must all be added
 * in the same left-to-right order. The getters check their bounds and give null or an empty string
 * outside them.
 */
#include "foundation/data/csv/CsvSheet.h"

#include "foundation/data/csv/CsvColumn.h"
#include "foundation/data/csv/CsvRow.h"

namespace kv {

CsvSheet::CsvSheet(CsvTable* owner)
    : m_owner(owner)
{
}

CsvSheet::~CsvSheet()
{
    for (CsvColumn* column : m_columns) {
        delete column;
    }
    for (CsvRow* row : m_rows) {
        delete row;
    }
}

int32_t CsvSheet::findColumn(const char* name) const
{
    if (name == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

const CsvRow* CsvSheet::getRow(int32_t i) const
{
    return i >= 0 && static_cast<size_t>(i) < m_rows.size() ? m_rows[static_cast<size_t>(i)] : nullptr;
}

const std::string& CsvSheet::getColumnName(int32_t i) const
{
    static const std::string* empty = new std::string();
    return i >= 0 && static_cast<size_t>(i) < m_names.size() ? m_names[static_cast<size_t>(i)] : *empty;
}

const CsvColumn* CsvSheet::getColumn(int32_t i) const
{
    return i >= 0 && static_cast<size_t>(i) < m_columns.size() ? m_columns[static_cast<size_t>(i)] : nullptr;
}

void CsvSheet::addColumnName(const std::string& name)
{
    m_names.push_back(name);
}

void CsvSheet::addColumn(int32_t type)
{
    m_columns.push_back(new CsvColumn(type));
}

void CsvSheet::addValue(int32_t i, const std::string& cell)
{
    if (i >= 0 && static_cast<size_t>(i) < m_columns.size()) {
        m_columns[static_cast<size_t>(i)]->addValue(cell);
    }
}

void CsvSheet::addEmptyValue(int32_t i)
{
    if (i >= 0 && static_cast<size_t>(i) < m_columns.size()) {
        m_columns[static_cast<size_t>(i)]->addEmptyValue();
    }
}

void CsvSheet::addRow()
{
    // Must run before the line's values are added, so that the count is the position its first
    // cell will take. If the first row spans two value lines, the next row gets index 2.
    const int32_t index = m_columns.empty() ? 0 : m_columns[0]->getValueCount();
    m_rows.push_back(new CsvRow(this, index));
}

} // namespace kv
