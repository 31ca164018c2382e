/*
 * Checks how CSV text becomes a tree of named nodes, where a node may carry a sheet of typed
 * columns and rows. Most tests parse a literal with parseCsv and either query the sheet directly
 * or compare the whole tree with the text that dump makes of it. In a sheet the first line gives
 * the names, the second the types, and later lines the values; the column in which a line starts
 * decides which node it belongs to. The remaining tests cover the string splitter, nesting on a
 * small stack and loading from a resource pack.
 */
#include "support/PackFixture.h"

#include "foundation/data/csv/CsvColumn.h"
#include "foundation/data/csv/CsvRow.h"
#include "foundation/data/csv/CsvSheet.h"
#include "foundation/data/csv/CsvTable.h"
#include "tools/lib/ResourcePackWriter.h"
#include "foundation/text/TokenizeString.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kv::CsvColumn;
using kv::CsvRow;
using kv::CsvSheet;
using kv::CsvTable;

// The caller owns the returned root. Child pointers reached through it must not be used after the
// root is gone.
std::unique_ptr<CsvTable> parseCsv(const std::string& text)
{
    return std::unique_ptr<CsvTable>(CsvTable::parse(text.data(), static_cast<int32_t>(text.size())));
}

// The tree as text: node names, column names with types, and every value.
void dump(const CsvTable* node, int depth, std::string& out)
{
    // Two spaces per level show the nesting. The root has an empty name and prints as "[]".
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + "[" + node->getName() + "]";
    if (const CsvSheet* sheet = node->getSheet()) {
        out += " names";
        // Names and columns are counted apart because they can differ: the type line sets the
        // number of columns, so three names may stand over two columns.
        for (int32_t i = 0; i < sheet->getColumnNameCount(); ++i) {
            out += " " + sheet->getColumnName(i);
        }
        out += " types";
        for (int32_t c = 0; c < sheet->getColumnCount(); ++c) {
            // Types print as numbers: 0 string, 1 int, 2 boolean, -1 for a word that is not a
            // known type.
            out += " " + std::to_string(sheet->getColumn(c)->getType());
        }
        out += " rows";
        for (int32_t r = 0; r < sheet->getRowCount(); ++r) {
            // Prints the position of the row's values in the columns, not its row number. A line
            // with an empty first cell adds values without a row, so "rows 1" can stand alone.
            out += " " + std::to_string(sheet->getRow(r)->getIndex());
        }
        for (int32_t c = 0; c < sheet->getColumnCount(); ++c) {
            const CsvColumn* column = sheet->getColumn(c);
            out += " |";
            for (int32_t v = 0; v < column->getValueCount(); ++v) {
                switch (column->getType()) {
                case CsvColumn::TypeInt:
                    // Reads the column rather than the row, so an empty int cell shows its marker
                    // 2147483647 instead of 0.
                    out += " " + std::to_string(column->getIntValue(v));
                    break;
                case CsvColumn::TypeBoolean:
                    out += " " + std::to_string(column->getBooleanValue(v));
                    break;
                // Columns of unknown type land here too, because they keep their cells as strings.
                default:
                    out += " '" + column->getStringValue(v) + "'";
                    break;
                }
            }
        }
    }
    out += "\n";
    for (int32_t i = 0; i < node->getChildCount(); ++i) {
        // Recursion is fine for the shallow trees dumped here; the deep nesting test walks its
        // tree with a loop instead.
        dump(node->getChild(i), depth + 1, out);
    }
}

std::string dump(const std::string& text)
{
    std::string out;
    // The temporary table lives until the end of this full expression, so the raw pointer stays
    // valid for the whole dump.
    dump(parseCsv(text).get(), 0, out);
    return out;
}

TEST(PacksTokenizeString, Pieces)
{
    struct Case {
        std::string text;
        std::string delimiters;
        bool skipEmpty;
        std::vector<std::string> expected;
    };
    // Each character of the delimiter string separates on its own, as " \t" shows. Without
    // skipEmpty, n separators give n + 1 pieces, so ",," gives three and empty text gives one.
    const Case cases[] = {
        {"a,b,,c", ",", false, {"a", "b", "", "c"}},
        {"a,b,,c", ",", true, {"a", "b", "c"}},
        {"", ",", false, {""}},
        {"", ",", true, {}},
        {"abc", "", false, {"abc"}},
        {"a,", ",", false, {"a", ""}},
        {"a,", ",", true, {"a"}},
        {",a", ",", false, {"", "a"}},
        {"a b\tc", " \t", true, {"a", "b", "c"}},
        {"\r\n\r\nx\r\n", "\r\n", true, {"x"}},
        {",,", ",", false, {"", "", ""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tokens;
        tokenizeString(c.text, tokens, c.delimiters, c.skipEmpty);
        EXPECT_EQ(tokens, c.expected) << "'" << c.text << "'";
    }
    // The splitter appends to the vector and does not clear it, so a caller who reuses one must
    // clear it first.
    std::vector<std::string> tokens = {"kept"};
    tokenizeString("x y", tokens, " ", true);
    EXPECT_EQ(tokens, (std::vector<std::string>{"kept", "x", "y"}));
}

TEST(PacksCsvTable, FlatTable)
{
    // Five value lines give only four rows: the third has an empty first cell, so its values fill
    // position 2 of each column and the next row starts at position 3.
    const auto table = parseCsv("Name,TID,Diamonds,Shop\n"
                             "String,String,int,int\n"
                             "gems,TID_GEMS,80,0\n"
                             "short,TID_SHORT\n"
                             ",hidden,5,6\n"
                             "next,TID_NEXT,2147483647,abc\n"
                             "neg,TID_NEG,-45,12x\n");
    const CsvSheet* sheet = table->getSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(table->getChildCount(), 0);
    EXPECT_EQ(sheet->getColumnCount(), 4);
    EXPECT_EQ(sheet->findColumn("Diamonds"), 2);
    EXPECT_EQ(sheet->findColumn("diamonds"), -1);
    EXPECT_EQ(sheet->findColumn("Shop"), 3);
    ASSERT_EQ(sheet->getRowCount(), 4);

    const CsvRow* gems = sheet->getRow(0);
    EXPECT_EQ(gems->getString(0), "gems");
    EXPECT_EQ(gems->getString(1), "TID_GEMS");
    EXPECT_EQ(gems->getInt(2), 80);
    EXPECT_EQ(gems->getInt(3), 0);

    // Padded short line.
    const CsvRow* shortRow = sheet->getRow(1);
    EXPECT_EQ(shortRow->getInt(2), 0);
    EXPECT_EQ(shortRow->getInt(3), 0);
    EXPECT_EQ(shortRow->getString(2), "");
    EXPECT_EQ(shortRow->getString(3), "");
    // The column keeps the marker that tells an empty cell from a written 0; the row getter above
    // hides that difference.
    EXPECT_EQ(sheet->getColumn(2)->getIntValue(1), CsvColumn::EMPTY_INT);

    // The line with an empty first cell added values but no row.
    const CsvRow* next = sheet->getRow(2);
    EXPECT_EQ(next->getIndex(), 3);
    EXPECT_EQ(next->getString(0), "next");
    EXPECT_EQ(next->getInt(2), 0); // the empty marker value reads as 0
    EXPECT_EQ(next->getInt(3), 0); // letters read as 0
    EXPECT_EQ(sheet->getRow(3)->getInt(2), -45);
    EXPECT_EQ(sheet->getRow(3)->getInt(3), 12);
    // One value for each of the five lines, including the one without a row. The equal lengths let
    // a row use a single index for all columns.
    EXPECT_EQ(sheet->getColumn(0)->getValueCount(), 5);

    // Outside the table: safe defaults.
    EXPECT_EQ(gems->getInt(-1), 0);
    EXPECT_EQ(gems->getString(-1), "");
    EXPECT_EQ(gems->getInt(9), 0);
    EXPECT_EQ(gems->getString(9), "");
    EXPECT_EQ(gems->getInt(0), 0);      // a string column
    EXPECT_EQ(gems->getString(2), "");  // an int column
    EXPECT_EQ(sheet->getRow(4), nullptr);
    EXPECT_EQ(sheet->getRow(-1), nullptr);
}

TEST(PacksCsvTable, IntegerCells)
{
    struct Case {
        const char* cell;
        int32_t value;
    };
    // An optional minus and the digits after it count, and reading stops at the first other
    // character, so a leading space or plus gives 0. Large values wrap modulo 2^32: 4294967295
    // becomes -1 and 4294967296 becomes 0.
    const Case cases[] = {
        {"80", 80},         {"-45", -45},          {"12abc", 12},     {"abc", 0},
        {"-", 0},           {" 5", 0},             {"--5", 0},        {"+5", 0},
        {"4294967295", -1}, {"4294967296", 0},     {"-2147483648", INT32_MIN},
        {"2147483647", 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CsvColumn::parseInt(c.cell), c.value) << c.cell;
    }
}

TEST(PacksCsvTable, TypeWords)
{
    // Matching is case-sensitive; "String" and "string" are both accepted, but "Int" is not.
    EXPECT_EQ(CsvColumn::parseType("String"), 0);
    EXPECT_EQ(CsvColumn::parseType("string"), 0);
    EXPECT_EQ(CsvColumn::parseType("int"), 1);
    EXPECT_EQ(CsvColumn::parseType("boolean"), 2);
    EXPECT_EQ(CsvColumn::parseType("Int"), -1);
    EXPECT_EQ(CsvColumn::parseType(""), -1);
    // In the boolean column "TRUE" reads as 0, since only the lower-case word counts here. The
    // last line has one cell, so the others are padded: '' for the unknown types and 2147483647
    // for the int.
    const std::string tree = dump("a,b,c,d\nboolean,,Boolean,int\ntrue,x,y,\nfalse,,,1\nTRUE\n");
    EXPECT_EQ(tree, "[] names a b c d types 2 -1 -1 1 rows 0 1 2 | 1 0 0 | 'x' '' '' | 'y' '' '' | 2147483647 1 "
                    "2147483647\n");
}

TEST(PacksCsvTable, QuotedCells)
{
    // The comma inside the quotes must not split the cell, or "plain" would land one column too
    // far right.
    const auto table = parseCsv("Name,Text\nString,String\n\"a,b\",plain\nx,\"open quote\n");
    const CsvSheet* sheet = table->getSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->getRowCount(), 2);
    EXPECT_EQ(sheet->getRow(0)->getString(0), "a,b");
    EXPECT_EQ(sheet->getRow(0)->getString(1), "plain");
    // An open quote runs to the end of the line, and one character is dropped there where the
    // closing quote would be, so "open quote" reads as "open quot".
    EXPECT_EQ(sheet->getRow(1)->getString(1), "open quot");

    // A quote inside an unquoted cell is literal and stops later quoted cells.
    EXPECT_EQ(dump("a,b,c\nString,String,String\nx\"y,\"p,q\",z\n"),
              "[] names a b c types 0 0 0 rows 0 | 'x\"y' | '\"p' | 'q\"'\n");
    // Quoted cell followed by more cells; a quote then comma ends it.
    EXPECT_EQ(dump("a,b,c\nString,String,String\n\"1\",\"2\",\"3\"\n"),
              "[] names a b c types 0 0 0 rows 0 | '1' | '2' | '3'\n");
    // A type line ending in a comma has no cell after it: two columns only.
    EXPECT_EQ(dump("a,b,c\n,,\nx,y,z\n"), "[] names a b c types -1 -1 rows 0 | 'x' | 'y'\n");
}

TEST(PacksCsvTable, LineEndingsAndBlankLines)
{
    // The plain form is the reference. The variants must give the same tree with CRLF, with CR
    // alone, with blank lines between any two lines and with no line end after the last row.
    const std::string lf = dump("A,B\nString,int\nx,1\ny,2\n");
    EXPECT_EQ(dump("A,B\r\nString,int\r\nx,1\r\ny,2\r\n"), lf);
    EXPECT_EQ(dump("A,B\rString,int\rx,1\ry,2"), lf);
    EXPECT_EQ(dump("\n\nA,B\n\r\n\nString,int\nx,1\n\n\ny,2"), lf);
    EXPECT_EQ(lf, "[] names A B types 0 1 rows 0 1 | 'x' 'y' | 1 2\n");
}

TEST(PacksCsvTable, ByteOrderMarkHidesTheFirstName)
{
    // The three mark bytes are kept as part of the first cell, so a lookup by the plain name fails
    // while the later columns are unaffected.
    const auto table = parseCsv("\xef\xbb\xbfName,TID\nString,String\na,b\n");
    ASSERT_NE(table->getSheet(), nullptr);
    EXPECT_EQ(table->getSheet()->findColumn("Name"), -1);
    EXPECT_EQ(table->getSheet()->findColumn("\xef\xbb\xbfName"), 0);
    EXPECT_EQ(table->getSheet()->findColumn("TID"), 1);
}

TEST(PacksCsvTable, NamedNodes)
{
    // A lone name in column 0 opens a child of the root, and lines with an empty first cell go to
    // that child. "Towers" starts in column 0 again, so it becomes a sibling of "Units" and not
    // its child.
    const std::string text = "Units\n"
                             ",Name,Cost\n"
                             ",String,int\n"
                             ",Spark,3\n"
                             ",Ogre\n"
                             "Towers\n"
                             ",Name,HP\n"
                             ",String,int\n"
                             ",Big,100\n"
                             "Empty\n";
    const auto table = parseCsv(text);
    // The root has children but no sheet of its own, so callers must check getSheet() for null
    // before using it.
    EXPECT_EQ(table->getSheet(), nullptr);
    ASSERT_EQ(table->getChildCount(), 3);
    EXPECT_EQ(table->getChild(0)->getName(), "Units");
    EXPECT_EQ(table->getChild(0)->getParent(), table.get());
    EXPECT_EQ(table->getChild(0)->getRoot(), table.get());
    EXPECT_EQ(table->getRoot(), table.get());
    EXPECT_EQ(table->getState(), CsvTable::StateFinished);
    EXPECT_EQ(table->getChild(5), nullptr);
    // "Ogre" has no cost cell and shows the empty marker. "Empty" is a node although no line
    // follows it.
    EXPECT_EQ(dump(text), "[]\n"
                          "  [Units] names Name Cost types 0 1 rows 0 1 | 'Spark' 'Ogre' | 3 2147483647\n"
                          "  [Towers] names Name HP types 0 1 rows 0 | 'Big' | 100\n"
                          "  [Empty]\n");
}

TEST(PacksCsvTable, OneNameOpensAChild)
{
    // Each following line starts at column 0, so it belongs to the root again.
    EXPECT_EQ(dump("Name\nString\nx\n"), "[]\n  [Name]\n  [String]\n  [x]\n");
    EXPECT_EQ(dump(""), "[]\n");
    EXPECT_EQ(dump("\r\n\n"), "[]\n");
}

// A pinned tree for odd shapes: keyed lines inside a sheet, re-parsed lines,
// names that are not adjacent, nodes nested two deep.
TEST(PacksCsvTable, OddShapesDigest)
{
    const std::string text = "Group\n"
                             ",Inner\n"
                             ",,A,B\n"
                             ",,int,String\n"
                             ",,1,one\n"
                             ",Key,x,y\n"
                             ",,2,two,extra\n"
                             "Other,,P,,Q,R\n"
                             "int,int,int\n"
                             ",,5,6,7,8\n"
                             "Top,Also\n";
    // ",Key,x,y" starts left of Inner's sheet and re-parses in Group, where it
    // opens a sheet; "Other,,P,,Q,R" re-parses in the root, whose sheet then
    // takes its first cell from the key column (0) and reads "Top,Also" as values.
    EXPECT_EQ(dump(text), "[] names Q R types 1 1 rows 1 | 2147483647 0 | 2147483647 0\n"
                          "  [Group] names Key x y types -1 -1 -1 rows | | |\n"
                          "    [Inner] names A B types 1 0 rows 0 | 1 | 'one'\n");
}

// Runs on a thread with a 64 KiB stack: building, walking and deleting a
// deep tree must not recurse, or this overflows long before the last level.
struct DeepNestingRun {
    std::string text;
    // Counts the steps down from the root, so the root itself is not included.
    int depth = 0;
    std::string leafName;
};

// Hands its findings back through arg, because the fatal ASSERT macros need a function that
// returns void. The table is destroyed on return, so deletion also runs on the small stack.
void* runDeepNesting(void* arg)
{
    DeepNestingRun* run = static_cast<DeepNestingRun*>(arg);
    const auto table = parseCsv(run->text);
    const CsvTable* node = table.get();
    // A node with no child or with several ends the walk, so a tree of the wrong shape shows up as
    // too small a depth.
    while (node->getChildCount() == 1) {
        node = node->getChild(0);
        ++run->depth;
    }
    // Copies the name, since the node dies with the table when this function returns.
    run->leafName = node->getName();
    return nullptr;
}

TEST(PacksCsvTable, DeepNestingDoesNotRecurse)
{
    DeepNestingRun run;
    for (int depth = 0; depth < 1500; ++depth) {
        // Line k has k commas before its name, which puts each node one level below the previous
        // one.
        run.text += std::string(static_cast<size_t>(depth), ',') + "n" + std::to_string(depth) + "\n";
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 65536 bytes over 1500 levels leave about 43 bytes for each, too little for a stack frame per
    // level. The call refuses sizes below the system minimum, hence the check.
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 64 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, runDeepNesting, &run), 0);
    // The thread writes to run, which lives on this stack, so it must have ended before the
    // results are read.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    // The nodes n0 to n1499 make 1500 steps below the root.
    EXPECT_EQ(run.depth, 1500);
    EXPECT_EQ(run.leafName, "n1499");
}

TEST(PacksCsvTable, LoadFromAPack)
{
    packtest::PackDir dir;
    const std::string csv = "Name,TID,Diamonds,Shop\nString,String,int,int\ngems_1,TID_GEMS_1,80,0\n";
    f::ResourcePackWriter writer;
    writer.add("/logic/csv/billing_packages.csv", csv.data(), static_cast<uint32_t>(csv.size()), 1);
    writer.add("/logic/csv/empty.csv", "", 0, 0);
    dir.write("live.bin", writer.build());
    // Opens the pack in slot 4; the loads below must name the same slot to find its files.
    ASSERT_EQ(f::ResourcePack::open("live.bin", 4), 0);

    std::unique_ptr<CsvTable> table(CsvTable::load("/logic/csv/billing_packages.csv", 4));
    ASSERT_NE(table->getSheet(), nullptr);
    EXPECT_EQ(table->getSheet()->getRow(0)->getInt(table->getSheet()->findColumn("Diamonds")), 80);

    // A missing file and an empty one look the same to the caller: a table without sheet or
    // children, not a null pointer.
    for (const char* name : {"/logic/csv/missing.csv", "/logic/csv/empty.csv"}) {
        std::unique_ptr<CsvTable> none(CsvTable::load(name, 4));
        EXPECT_EQ(none->getSheet(), nullptr) << name;
        EXPECT_EQ(none->getChildCount(), 0) << name;
    }
    // The file exists only in the pack of slot 4, so asking slot 0 gives an empty table even
    // though the name is right.
    std::unique_ptr<CsvTable> wrongSlot(CsvTable::load("/logic/csv/billing_packages.csv", 0));
    EXPECT_EQ(wrongSlot->getSheet(), nullptr);
}

} // namespace
