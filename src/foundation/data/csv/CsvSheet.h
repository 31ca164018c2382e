#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class CsvColumn;
class CsvRow;
class CsvTable;

// One table of a CSV node: column names, typed columns and rows. Names and
// columns are counted apart; a well-formed file makes the counts equal.
class CsvSheet {
public:
    explicit CsvSheet(CsvTable* owner);
    ~CsvSheet();
    CsvSheet(const CsvSheet&) = delete;
    CsvSheet& operator=(const CsvSheet&) = delete;

    // First column whose name equals name byte for byte, or -1.
    int32_t findColumn(const char* name) const;
    int32_t getRowCount() const { return static_cast<int32_t>(m_rows.size()); }
    // Row i, or null outside 0 .. count - 1.
    const CsvRow* getRow(int32_t i) const;

    int32_t getColumnNameCount() const { return static_cast<int32_t>(m_names.size()); }
    const std::string& getColumnName(int32_t i) const;
    int32_t getColumnCount() const { return static_cast<int32_t>(m_columns.size()); }
    // Column i, or null when there is none.
    const CsvColumn* getColumn(int32_t i) const;
    CsvTable* getOwner() const { return m_owner; }

    void addColumnName(const std::string& name);
    void addColumn(int32_t type);
    // Adds a cell to column i; ignored when the column has no type.
    void addValue(int32_t i, const std::string& cell);
    void addEmptyValue(int32_t i);
    // New row at the first column's value count (0 without columns).
    void addRow();

private:
    std::vector<std::string> m_names;
    std::vector<CsvColumn*> m_columns;
    std::vector<CsvRow*> m_rows;
    CsvTable* m_owner;
};

} // namespace kv
