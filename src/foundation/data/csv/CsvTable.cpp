/*
 * Parses CSV text into a tree of nodes. load gathers the resource's bytes and hands them to parse,
 * which cuts them into lines and runs parseBlock on a new root. parseBlock offers each line to the
 * innermost open node, where parseLine either uses it for that node's sheet and returns an empty
 * key, or returns the key that may open a child or close the node. The root's m_keyColumn,
 * m_pendingKey and m_reparse carry the current line from one node to the next.
 */
#include "foundation/data/csv/CsvTable.h"

#include "foundation/data/csv/CsvColumn.h"
#include "foundation/data/csv/CsvSheet.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ResourceStream.h"
#include "foundation/text/TokenizeString.h"

namespace kv {

namespace {

constexpr int32_t kEnd = 2147483647;

} // namespace

CsvTable::CsvTable(CsvTable* parent, const std::string& name)
    : m_name(name)
    , m_sheet(nullptr)
    , m_parent(parent)
    , m_root(parent != nullptr ? parent->m_root : this)
    , m_state(StateNames)
    , m_keyColumn(-1)
    , m_reparse(false)
{
}

CsvTable::~CsvTable()
{
    delete m_sheet;
    // Nodes can nest as deep as a line has cells: delete without recursing.
    std::vector<CsvTable*> pending;
    pending.swap(m_children);
    while (!pending.empty()) {
        CsvTable* node = pending.back();
        pending.pop_back();
        // The node's children move to the list before it is deleted, so its own destructor finds
        // none and the calls do not nest further.
        pending.insert(pending.end(), node->m_children.begin(), node->m_children.end());
        node->m_children.clear();
        delete node;
    }
}

CsvTable* CsvTable::getChild(int32_t i) const
{
    return i >= 0 && static_cast<size_t>(i) < m_children.size() ? m_children[static_cast<size_t>(i)] : nullptr;
}

CsvTable* CsvTable::load(const char* path, int packSlot)
{
    f::ResourceStream stream = f::ResourcePack::openResource(path, packSlot);
    // Read in pieces so memory grows only with bytes that really decode.
    std::string bytes;
    char piece[16384];
    for (;;) {
        const uint32_t got = stream.read(piece, sizeof(piece));
        if (got == 0) {
            break;
        }
        bytes.append(piece, got);
    }
    return parse(bytes.data(), static_cast<int32_t>(bytes.size()));
}

CsvTable* CsvTable::parse(const char* bytes, int32_t length)
{
    CsvTable* root = new CsvTable(nullptr, std::string());
    if (bytes == nullptr || length <= 0) {
        return root;
    }
    std::vector<std::string> lines;
    tokenizeString(std::string(bytes, static_cast<size_t>(length)), lines, "\r\n", true);
    root->parseBlock(lines);
    return root;
}

void CsvTable::splitCells(const std::string& line, std::vector<std::string>& cells)
{
    const size_t length = line.size();
    // A cell counts as quoted only when it starts exactly at this position. The line a,"b,c",d
    // gives the cells a, then b,c and then d. A comma at the very end of a line adds no further
    // cell.
    size_t quote = line.find('"');
    size_t pos = 0;
    while (pos < length) {
        if (pos == quote) {
            const size_t k = line.find("\",", quote + 1);
            if (k != std::string::npos) {
                cells.emplace_back(line, quote + 1, k - (quote + 1));
                quote = line.find('"', k + 2);
                pos = k + 2;
            } else {
                // No closing quote and comma: the cell drops the line's last character.
                const size_t end = length - 1;
                // A line ending in "abc" gives abc, since the dropped character is then the
                // closing quote. When the opening quote is the last character, the unsigned length
                // would wrap, hence the check.
                cells.emplace_back(end > quote + 1 ? line.substr(quote + 1, end - (quote + 1)) : std::string());
                pos = length;
            }
            continue;
        }
        const size_t comma = line.find(',', pos);
        if (comma == pos) {
            cells.emplace_back();
            pos += 1;
        } else if (comma == std::string::npos) {
            cells.emplace_back(line, pos, length - pos);
            pos = length;
        } else {
            cells.emplace_back(line, pos, comma - pos);
            pos = comma + 1;
        }
    }
}

std::string CsvTable::parseLine(const std::string& line, int32_t first, int32_t last)
{
    std::vector<std::string> cells;
    splitCells(line, cells);

    CsvTable* root = m_root;
    bool inSheet = m_sheet != nullptr;
    bool candidate = true;
    bool seen = false;
    size_t previousLength = 0;
    std::string headName;
    std::string key;
    int32_t sheetFirst = first;
    int32_t nextState = -2; // none
    int32_t next = static_cast<int32_t>(cells.size());

    for (int32_t i = 0; i < static_cast<int32_t>(cells.size()); ++i) {
        const std::string& cell = cells[static_cast<size_t>(i)];
        const bool nonEmpty = !cell.empty();
        if (nonEmpty && !seen) {
            key = cell;
            // The line's first filled column, which parseBlock compares with the node's depth.
            // When it lies left of the sheet's first column, the line is not a sheet line.
            root->m_keyColumn = i;
            if (m_sheet != nullptr && i < sheetFirst) {
                candidate = false;
                inSheet = false;
            }
            seen = true;
        } else if (nonEmpty && previousLength > 0 && !inSheet) {
            // Two adjacent filled cells are column names. If the line starts left of this node's
            // sheet they cannot open another one here, so the line is marked for an enclosing node
            // to read again in full; the key alone would lose the other names.
            if (!candidate) {
                root->m_reparse = true;
            } else {
                m_sheet = new CsvSheet(this);
                // The previous cell was the first column name. The current one is added by the
                // StateNames case below, because sheetFirst becomes i: for "Name,HP", Name is
                // added here and HP there.
                m_sheet->addColumnName(headName);
                m_state = StateNames;
                nextState = StateTypes;
                inSheet = true;
                sheetFirst = i;
            }
        }

        if (inSheet && i >= sheetFirst) {
            const int32_t c = i - sheetFirst;
            switch (m_state) {
            case StateNames:
                if (nonEmpty) {
                    m_sheet->addColumnName(cell);
                }
                break;
            case StateTypes:
                m_sheet->addColumn(CsvColumn::parseType(cell));
                // Takes effect only after the loop, so the rest of this line is still read as
                // types.
                nextState = StateValues;
                break;
            case StateValues:
                // A line with an empty first cell adds values but no row, so it continues the row
                // above.
                if (c == 0 && nonEmpty) {
                    m_sheet->addRow();
                }
                m_sheet->addValue(c, cell);
                break;
            default:
                break;
            }
        }

        if (inSheet) {
            if (last >= 0 && i >= last) {
                next = i + 1;
                break;
            }
        } else {
            previousLength = cell.size();
            if (candidate) {
                headName = cell;
            }
        }
    }

    // Short value lines are padded with empty values.
    if (m_state == StateValues && inSheet && next >= sheetFirst && next <= last) {
        // With a sheet in columns 0 to 2 and the line "A,5", next is 2 and column 2 gets an empty
        // value, which keeps the columns equally long.
        for (int32_t c = next - sheetFirst; c <= last - sheetFirst; ++c) {
            m_sheet->addEmptyValue(c);
        }
    }
    if (nextState != -2) {
        m_state = nextState;
    }
    return inSheet ? std::string() : key;
}

void CsvTable::parseBlock(const std::vector<std::string>& lines)
{
    // One frame per open node; an explicit stack, since nesting is bounded
    // only by the number of cells in a line.
    struct Frame {
        CsvTable* node;
        int32_t depth;
        int32_t first;
        int32_t last;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{this, 0, -1, -1});
    const int64_t lineCount = static_cast<int64_t>(lines.size());
    int64_t index = 0;

    while (!stack.empty()) {
        // Pushing or popping invalidates this reference, so frame must not be used after either.
        Frame& frame = stack.back();
        CsvTable* node = frame.node;
        if (index >= lineCount) {
            m_pendingKey.clear();
            m_keyColumn = -1;
            node->m_state = StateFinished;
            index = kEnd;
            stack.pop_back();
            continue;
        }

        std::string key;
        if (!m_pendingKey.empty()) {
            key.swap(m_pendingKey);
        } else {
            key = node->parseLine(lines[static_cast<size_t>(index)], frame.first, frame.last);
            if (frame.first < 0 && node->m_sheet != nullptr) {
                frame.first = m_keyColumn;
                // Names in columns 1 and 2 give first 1 and last 1 + 2 - 1 = 2.
                frame.last = frame.first + node->m_sheet->getColumnNameCount() - 1;
            }
        }
        if (key.empty()) {
            ++index;
            continue;
        }
        if (m_keyColumn < frame.depth) {
            // The line belongs to an enclosing node.
            if (m_reparse) {
                m_reparse = false;
            } else {
                m_pendingKey = key;
            }
            // index is not advanced, so the enclosing node takes the pending key or parses the
            // same line again.
            stack.pop_back();
            continue;
        }
        if (node->m_sheet != nullptr) {
            ++index;
            continue;
        }
        CsvTable* child = new CsvTable(node, key);
        node->m_children.push_back(child);
        // Only a key right of the child's own column stays inside it; one at that column or
        // further left closes the child.
        const int32_t depth = m_keyColumn + 1;
        ++index;
        stack.push_back(Frame{child, depth, -1, -1});
    }
}

} // namespace kv
