/*
 * Fills a caller-supplied array of arena records from JSON, one element per record in array order.
 * The bulk load checks the element count first, then hands each element to the per-record load
 * inside a reader scope. Card counts are kept per chest type and read back through a
 * bounds-checked getter.
 */
#include "foundation/data/tables/LogicArenaData.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticDataReader.h"

void LogicArenaData::loadAll(const LogicJSONArray* arenaLevels, LogicArenaData* records, LogicStaticDataReader& reader)
{
    // Must come before any write, because records is a bare pointer indexed without a check: 23
    // elements would run past the 22 slots, so nothing is loaded then.
    if (!reader.checkCapacity(arenaLevels, nullptr, ARENA_COUNT)) {
        return;
    }
    // A shorter array fills only the leading records and leaves the rest untouched.
    for (int32_t i = 0; i < LogicStaticDataReader::sizeOf(arenaLevels); ++i) {
        LogicStaticDataReader::Scope scope(reader, i);
        records[i].load(reader.getObjectAt(arenaLevels, i), reader);
    }
}

void LogicArenaData::load(const LogicJSONObject* element, LogicStaticDataReader& reader)
{
    m_name = reader.getString(element, "Name");
    m_neededPoints = reader.getInt(element, "NeededPoints");
    m_rewardExp = reader.getInt(element, "RewardExp");
    m_chestPriceMul = reader.getInt(element, "ChestPriceMul");
    m_donateRequestSize = reader.getInt(element, "DonateRequestSize");
    m_donateCountCommon = reader.getInt(element, "DonateCountCommon");
    m_donateCountRare = reader.getInt(element, "DonateCountRare");
    m_donateCountEpic = reader.getInt(element, "DonateCountEpic", 0);
    m_donateDailyLimit = reader.getInt(element, "DonateDailyLimit");
    m_chestRewardMul = reader.getInt(element, "ChestRewardMul");
    m_battleRewardGold = reader.getInt(element, "BattleRewardGold");
    m_shopFreeGold = reader.getInt(element, "ShopFreeGold", 0);
    m_shopFreeGems = reader.getInt(element, "ShopFreeGems", 0);
    m_shopPaidGoldDiamondCost = reader.getInt(element, "ShopPaidGoldDiamondCost", 0);
    m_shopPaidGoldAmount = reader.getInt(element, "ShopPaidGoldAmount", 0);
    // Stored only when present.
    m_isLeague = reader.getInt(element, "IsLeague", m_isLeague ? 1 : 0) != 0;
    if (const LogicJSONArray* counts = reader.findArray(element, "CardCountPerLevelChest")) {
        LogicStaticDataReader::Scope scope(reader, "CardCountPerLevelChest");
        // Counts past the last chest type are ignored.
        const int32_t count = counts->size() < CHEST_TYPE_COUNT ? counts->size() : CHEST_TYPE_COUNT;
        // With 5 counts only slots 0 to 4 change; slots 5 to 18 keep their previous values.
        for (int32_t j = 0; j < count; ++j) {
            m_cardCountPerChest[j] = reader.getIntAt(counts, j);
        }
    }
    m_matchMinTrophyDelta = reader.getInt(element, "MatchMinTrophyDelta");
    m_matchMaxTrophyDelta = reader.getInt(element, "MatchMaxTrophyDelta");
    m_matchMaxSeconds = reader.getInt(element, "MatchMaxSeconds");
}

int32_t LogicArenaData::getCardCount(int32_t chestType) const
{
    // The lower bound matters as well, since a negative type would index before the array.
    return chestType >= 0 && chestType < CHEST_TYPE_COUNT ? m_cardCountPerChest[chestType] : 0;
}
