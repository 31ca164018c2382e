#include "battle/components/UnitAnimTable.h"

namespace kv {

namespace {

const UnitAnimTable* g_installedUnitAnimTable = nullptr;

UnitAnimTable makeBuiltInUnitAnimTable()
{
    UnitAnimTable table;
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

} // namespace

const UnitAnimTable::Entry& UnitAnimTable::entry(int32_t index) const
{
    static const Entry kEmpty;
    return index >= 0 && static_cast<size_t>(index) < entries.size() ? entries[static_cast<size_t>(index)] : kEmpty;
}

const UnitAnimTable& UnitAnimTable::builtIn()
{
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
