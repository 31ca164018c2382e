#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class CsvSheet;

// A node of a typed CSV file: a name, an optional sheet and child nodes.
// The node that loading returns is the root and owns the whole tree.
//
// A flat file reads as: the column names (at least two adjacent cells), one
// type word per column ("String", "int", "boolean"), then one line per row.
// A line whose only cell is a name opens a child node holding the lines
// below it that start right of that name's column. No escaping; quoted
// cells end at a quote followed by a comma.
class CsvTable {
public:
    enum State { StateNames = 0, StateTypes = 1, StateValues = 2, StateFinished = -1 };

    ~CsvTable();
    CsvTable(const CsvTable&) = delete;
    CsvTable& operator=(const CsvTable&) = delete;

    // New root from the resource path of a pack slot; a missing or empty
    // resource gives a root with no sheet and no children.
    static CsvTable* load(const char* path, int packSlot);
    static CsvTable* parse(const char* bytes, int32_t length);

    CsvSheet* getSheet() const { return m_sheet; }
    const std::string& getName() const { return m_name; }
    int32_t getChildCount() const { return static_cast<int32_t>(m_children.size()); }
    // Child i, or null.
    CsvTable* getChild(int32_t i) const;
    CsvTable* getParent() const { return m_parent; }
    CsvTable* getRoot() const { return m_root; }
    int32_t getState() const { return m_state; }

private:
    CsvTable(CsvTable* parent, const std::string& name);

    // Splits one line into its cells, every empty cell counted.
    static void splitCells(const std::string& line, std::vector<std::string>& cells);
    // Reads a line into this node with its sheet's first and last cell (-1
    // while unset); returns the line's key when it is not a sheet line.
    std::string parseLine(const std::string& line, int32_t first, int32_t last);
    // Builds the tree under the root from the lines.
    void parseBlock(const std::vector<std::string>& lines);

    std::string m_name;
    CsvSheet* m_sheet;
    std::vector<CsvTable*> m_children;
    CsvTable* m_parent;
    CsvTable* m_root;
    int32_t m_state;
    // Root only: the hand-over between nodes while parsing.
    std::string m_pendingKey;
    int32_t m_keyColumn;
    bool m_reparse;
};

} // namespace kv
