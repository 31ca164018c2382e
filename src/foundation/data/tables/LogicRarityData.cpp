/*
 * Loads the card rarities and their upgrade ladders. loadAll checks the array size and hands each
 * element to load, which reads the balance values first and then sizes the ladder by the stated
 * level count. getUpgrade later serves single steps by level.
 */
#include "foundation/data/tables/LogicRarityData.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticDataReader.h"

void LogicRarityData::loadAll(const LogicJSONArray* rarities, LogicRarityData* records, LogicStaticDataReader& reader)
{
    if (!reader.checkCapacity(rarities, nullptr, RARITY_COUNT)) {
        return;
    }
    for (int32_t i = 0; i < LogicStaticDataReader::sizeOf(rarities); ++i) {
        LogicStaticDataReader::Scope scope(reader, i);
        records[i].load(i, reader.getObjectAt(rarities, i), reader);
    }
}

void LogicRarityData::load(int32_t index, const LogicJSONObject* element, LogicStaticDataReader& reader)
{
    // The index is the array position, not a key in the element, so the order in the file decides
    // which rarity is which.
    m_index = index;
    m_name = reader.getString(element, "Name");
    m_balanceMultiplier = reader.getInt(element, "BalanceMultiplier");
    m_upgradeLevelCount = reader.getInt(element, "UpgradeLevelCount");
    m_tournamentLevel = reader.getInt(element, "TournamentLevel");
    m_chanceWeight = reader.getInt(element, "ChanceWeight");
    m_sortCapacity = reader.getInt(element, "SortCapacity");
    m_goldConversionValue = reader.getInt(element, "GoldConversionValue");
    m_refundGemsPerCard = reader.getInt(element, "RefundGemsPerCard");
    m_donateCapacity = reader.getInt(element, "DonateCapacity");
    m_donateRewardGold = reader.getInt(element, "DonateRewardGold");
    m_donateRewardXp = reader.getInt(element, "DonateRewardXp");
    m_baseLevelCommon = reader.getInt(element, "BaseLevelCommon");
    m_baseLevelRare = reader.getInt(element, "BaseLevelRare");
    m_baseLevelAdd = reader.getInt(element, "BaseLevelAdd");

    // Has to come before the assign below: a negative count cast to size_t would become a huge
    // allocation. A refused count becomes 0, which leaves an empty ladder, and the step loop then
    // reads nothing.
    if (!reader.checkRange(m_upgradeLevelCount, "UpgradeLevelCount", 0, MAX_UPGRADE_LEVEL_COUNT)) {
        m_upgradeLevelCount = 0;
    }
    m_upgrades.assign(static_cast<std::size_t>(m_upgradeLevelCount), LogicRarityUpgradeData());
    if (const LogicJSONArray* upgrades = reader.findArray(element, "Upgrades")) {
        LogicStaticDataReader::Scope scope(reader, "Upgrades");
        // Elements past the ladder's length are ignored.
        const int32_t count = upgrades->size() < m_upgradeLevelCount ? upgrades->size() : m_upgradeLevelCount;
        // The ladder keeps its stated length even when the array is shorter. With a count of 13
        // and 11 elements, steps 11 and 12 stay at 0 cards, 0 gold and 0 exp, and getUpgrade still
        // returns them.
        for (int32_t j = 0; j < count; ++j) {
            LogicStaticDataReader::Scope stepScope(reader, j);
            const LogicJSONObject* step = reader.getObjectAt(upgrades, j);
            LogicRarityUpgradeData& upgrade = m_upgrades[static_cast<std::size_t>(j)];
            upgrade.m_needed = reader.getInt(step, "Needed");
            upgrade.m_cost = reader.getInt(step, "Cost");
            upgrade.m_exp = reader.getInt(step, "Exp");
        }
    }
}

const LogicRarityUpgradeData* LogicRarityData::getUpgrade(int32_t level) const
{
    // The bound is the ladder's size, so each level below the stated count has a record.
    return level >= 0 && level < getUpgradeCount() ? &m_upgrades[static_cast<std::size_t>(level)] : nullptr;
}
