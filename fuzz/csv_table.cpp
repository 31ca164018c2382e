// CSV files from the fuzzer: parsing, walking the tree and reading every
// cell through the row accessors.
#include "foundation/data/csv/CsvColumn.h"
#include "foundation/data/csv/CsvRow.h"
#include "foundation/data/csv/CsvSheet.h"
#include "foundation/data/csv/CsvTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Walks the parsed tree with an explicit stack of borrowed node pointers, so deep nesting uses
// heap rather than call stack. Each node must name the parsed root as its own root, and only the
// root is deleted at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The 1 MiB cap also keeps the size within int32_t for the cast below.
    if (size > (1u << 20)) {
        return 0;
    }
    kv::CsvTable* root = kv::CsvTable::parse(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    std::vector<const kv::CsvTable*> nodes = {root};
    while (!nodes.empty()) {
        const kv::CsvTable* node = nodes.back();
        nodes.pop_back();
        if (node->getRoot() != root) {
            abort();
        }
        if (const kv::CsvSheet* sheet = node->getSheet()) {
            sheet->findColumn("Name");
            for (int32_t r = 0; r < sheet->getRowCount(); ++r) {
                const kv::CsvRow* row = sheet->getRow(r);
                // With three column names this reads -1, 0, 1, 2 and 3, so the accessors meet one
                // bad index on each side.
                for (int32_t c = -1; c <= sheet->getColumnNameCount(); ++c) {
                    // Volatile stores stop the compiler from discarding the results.
                    volatile int32_t value = row->getInt(c);
                    volatile size_t length = row->getString(c).size();
                    (void)value;
                    (void)length;
                }
            }
        }
        for (int32_t i = 0; i < node->getChildCount(); ++i) {
            nodes.push_back(node->getChild(i));
        }
    }
    delete root;
    return 0;
}
