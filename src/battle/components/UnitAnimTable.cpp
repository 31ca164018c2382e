/*
 * Parses tables of timed animation keys and decides which table the process uses. loadProcessTable
 * fills one static table and installs a pointer to it; current returns the installed table, or the
 * built-in one when none is installed. Parsing works on a local list that replaces the entries
 * only after the whole input has passed, so a bad file never leaves a half-read table.
 */
#include "battle/components/UnitAnimTable.h"

#include "foundation/resources/ResourcePack.h"
#include "foundation/util/LittleEndianReader.h"

#include <cstring>
#include <memory>
#include <string>

namespace kv {

namespace {

// Not owned: an installed table must outlive its use through current. Null selects the built-in
// table.
const UnitAnimTable* g_installedUnitAnimTable = nullptr;

UnitAnimTable makeBuiltInUnitAnimTable()
{
    UnitAnimTable table;
    // Makes four entries with 1, 2, 3 and 5 tracks. The first key's position[1] grows with the
    // track, so the third track has about 0.3 there.
    for (int actions : {1, 2, 3, 5}) {
        UnitAnimTable::Entry entry;
        for (int a = 0; a < actions; ++a) {
            std::vector<UnitAnimTable::Key> keys(2);
            keys[0].time = 0.1f;
            keys[0].position[1] = 0.1f * static_cast<float>(a + 1);
            keys[1].time = 0.25f;
            keys[1].scalar = 0.5f;
            entry.actions.push_back(keys);
        }
        table.entries.push_back(entry);
    }
    return table;
}

// The table's code for a fault of the reader.
int unitAnimTableError(int fault)
{
    switch (fault) {
    case LittleEndianReader::FAULT_NONE: return UnitAnimTable::LOAD_OK;
    case LittleEndianReader::FAULT_TRUNCATED: return UnitAnimTable::LOAD_TRUNCATED;
    case LittleEndianReader::FAULT_COUNT: return UnitAnimTable::LOAD_COUNT;
    default: return UnitAnimTable::LOAD_VALUE;
    }
}

void readUnitAnimKey(LittleEndianReader& in, UnitAnimTable::Key& key)
{
    // The order of these reads is the file layout: 17 floats, then 12 skipped bytes. KEY_BYTES has
    // to describe the same layout, because read checks the key count with it.
    key.time = in.finite();
    in.finite(key.position, 2);
    in.finite(key.rotation, 4);
    in.finite(key.pair, 2);
    key.scalar = in.finite();
    in.finite(key.rotation2, 4);
    in.finite(key.pair2, 2);
    key.scalar2 = in.finite();
    in.skip(12);
}

UnitAnimTable g_processUnitAnimTable;

} // namespace

int UnitAnimTable::read(const uint8_t* bytes, size_t size)
{
    // Emptied before parsing, so after an error the table holds no entries rather than the
    // previous ones.
    entries.clear();
    LittleEndianReader in(bytes, size);
    // An entry is at least its track count.
    const uint32_t count = in.count(4);
    std::vector<Entry> read;
    for (uint32_t e = 0; e < count && in.ok(); ++e) {
        Entry entry;
        // An entry starts with one empty track; later ones are added in turn.
        entry.actions.resize(1);
        const uint32_t tracks = in.u32();
        if (tracks > static_cast<uint32_t>(MAX_TRACKS)) {
            in.fail(LittleEndianReader::FAULT_COUNT);
        }
        for (uint32_t t = 0; t < tracks && in.ok(); ++t) {
            // Each track carries a return time but the entry keeps just one, so the last track's
            // value stands: 0.3 followed by 0.4 leaves 0.4.
            entry.returnTime = in.finite();
            const uint32_t keys = in.count(KEY_BYTES);
            // The first track fills the slot made above, so three tracks add two more. An entry
            // with no tracks keeps that one empty slot.
            if (t > 0) {
                entry.actions.emplace_back();
            }
            // Taken after emplace_back, which may move the tracks in memory and leave an earlier
            // reference dangling.
            std::vector<Key>& track = entry.actions.back();
            track.resize(keys);
            for (Key& key : track) {
                readUnitAnimKey(in, key);
            }
        }
        read.push_back(std::move(entry));
    }
    int error = unitAnimTableError(in.fault());
    // Leftover bytes count as an error only when the reader reported none, so an earlier fault
    // keeps its own code.
    if (error == LOAD_OK && in.left() != 0) {
        error = LOAD_TRAILING;
    }
    if (error == LOAD_OK) {
        entries = std::move(read);
    }
    return error;
}

int UnitAnimTable::load(const char* fileName)
{
    uint32_t length = 0;
    std::string why;
    const std::unique_ptr<uint8_t[]> bytes(f::ResourcePack::readWhole(fileName, 0, 0, length, why));
    if (bytes == nullptr) {
        *this = fallback();
        // The code reports the missing file, yet the table is usable because it now holds the
        // fallback entry. A file that is found but malformed leaves it empty instead.
        return LOAD_MISSING;
    }
    return read(bytes.get(), length);
}

UnitAnimTable UnitAnimTable::fallback()
{
    struct Row {
        float time;
        float position[2];
        float rotation[4];
        float a[3];
        float b[3];
    };
    const Row rows[3] = {
        {0.23f, {-0.3f, 0.8f}, {0.0544271f, -0.4577437f, 0.5155863f, 0.7222736f}, {-0.25f, -0.1f, 0.6f},
         {-0.25f, -0.1f, -0.6f}},
        {0.36f, {0.1f, -0.1f}, {-0.2308070f, 0.3620806f, 0.8272819f, 0.3622574f}, {-0.2f, 0.4f, 0.6f},
         {-0.2f, 0.4f, -0.6f}},
        {0.46f, {0.6f, -0.9f}, {0.4264126f, 0.0504633f, -0.6858586f, 0.5875574f}, {0.25f, -0.5f, 0.6f},
         {0.25f, -0.5f, -0.6f}},
    };
    Entry entry;
    entry.returnTime = 0.4f;
    std::vector<Key> keys;
    for (const Row& row : rows) {
        Key key;
        key.time = row.time;
        std::memcpy(key.position, row.position, sizeof key.position);
        std::memcpy(key.rotation, row.rotation, sizeof key.rotation);
        // Both rotations come from the same row. The two halves of a key differ only in the sign
        // of their scalar, such as 0.6 against -0.6.
        std::memcpy(key.rotation2, row.rotation, sizeof key.rotation2);
        key.pair[0] = row.a[0];
        key.pair[1] = row.a[1];
        key.scalar = row.a[2];
        key.pair2[0] = row.b[0];
        key.pair2[1] = row.b[1];
        key.scalar2 = row.b[2];
        keys.push_back(key);
    }
    entry.actions.push_back(keys);
    UnitAnimTable table;
    table.entries.push_back(entry);
    return table;
}

int UnitAnimTable::loadProcessTable(const char* fileName)
{
    // Uninstalled first because load rewrites the static table in place. After a parse error it
    // stays uninstalled and current serves the built-in table; a missing file still installs it,
    // holding the fallback.
    install(nullptr);
    const int error = g_processUnitAnimTable.load(fileName);
    if (error == LOAD_OK || error == LOAD_MISSING) {
        install(&g_processUnitAnimTable);
    }
    return error;
}

const UnitAnimTable::Entry& UnitAnimTable::entry(int32_t index) const
{
    static const Entry kEmpty;
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    // Indexes out of range share one static empty entry, so the returned reference stays valid.
    return index >= 0 && static_cast<size_t>(index) < entries.size() ? entries[static_cast<size_t>(index)] : kEmpty;
}

const UnitAnimTable& UnitAnimTable::builtIn()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const UnitAnimTable table = makeBuiltInUnitAnimTable();
    return table;
}

const UnitAnimTable& UnitAnimTable::current()
{
    return g_installedUnitAnimTable != nullptr ? *g_installedUnitAnimTable : builtIn();
}

void UnitAnimTable::install(const UnitAnimTable* table)
{
    g_installedUnitAnimTable = table;
}

} // namespace kv
