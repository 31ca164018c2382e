#pragma once

#include "foundation/text/String.h"

#include <cstdint>

class LogicJSONArray;
class LogicJSONObject;
class LogicStaticDataReader;

// One arena level ("Meta" / "ArenaLevels"): its score threshold, rewards,
// donation limits, shop amounts, matchmaking window and card counts.
class LogicArenaData {
public:
    static constexpr int32_t ARENA_COUNT = 22;
    static constexpr int32_t CHEST_TYPE_COUNT = 19;

    // Fills records[0..21] from the array; more than 22 elements are refused.
    static void loadAll(const LogicJSONArray* arenaLevels, LogicArenaData* records, LogicStaticDataReader& reader);

    // 0 outside 0..18.
    int32_t getCardCount(int32_t chestType) const;

    String m_name;
    int32_t m_neededPoints = 0;
    int32_t m_rewardExp = 0;
    int32_t m_chestPriceMul = 0;
    int32_t m_chestRewardMul = 0;
    int32_t m_donateRequestSize = 0;
    int32_t m_donateDailyLimit = 0;
    int32_t m_donateCountCommon = 0;
    int32_t m_donateCountRare = 0;
    int32_t m_donateCountEpic = 0;
    int32_t m_battleRewardGold = 0;
    int32_t m_shopFreeGold = 0;
    int32_t m_shopFreeGems = 0;
    int32_t m_shopPaidGoldDiamondCost = 0;
    int32_t m_shopPaidGoldAmount = 0;
    int32_t m_matchMinTrophyDelta = 0;
    int32_t m_matchMaxTrophyDelta = 0;
    int32_t m_matchMaxSeconds = 0;
    int32_t m_cardCountPerChest[CHEST_TYPE_COUNT] = {};
    bool m_isLeague = false;

private:
    void load(const LogicJSONObject* element, LogicStaticDataReader& reader);
};
