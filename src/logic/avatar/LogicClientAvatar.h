#pragma once

#include "logic/avatar/LogicAvatar.h"

class LogicAvatarSurvivalData;
class LogicMersenneTwister;

// The concrete avatar of the home and of every battle player: battle
// counters, arena, survival record, the battle-chest cycle and the wire form.
class LogicClientAvatar : public LogicAvatar {
public:
    static constexpr int32_t EXTRA_COUNTER_COUNT = 3;
    static constexpr int32_t SPELL_CLASS = 4000000;

    LogicClientAvatar();
    ~LogicClientAvatar() override;

    // A new player: level 1, 50 diamonds, 100 gold, arena 0.
    static LogicClientAvatar* createNewAvatar();
    // A copy through the wire form; null when the copy could not be read.
    static LogicClientAvatar* clone(const LogicAvatar& avatar);

    void destruct() override;
    bool encode(ChecksumEncoder& encoder) const override;
    bool decode(ByteStream& stream) override;
    bool isAccountIdUnset() const override;
    int32_t getFreeChestDataKind() const override { return 2; }
    int32_t getFreeChestType() const override { return 1; }
    int32_t getCrownChestDataKind() const override { return 3; }
    int32_t getCrownChestType() const override { return 2; }
    int32_t getBattleChestDataKind() const override { return 1; }
    int32_t getRewardChestType() const override { return 14; }
    int32_t drawBattleChestType(int32_t seed) override;
    int32_t getChestArena() const override { return m_arena; }
    int32_t getCrownCount() const override;
    void setCrownCount(int32_t count) override;
    int32_t getArena() const override { return m_arena; }
    void onExpLevelReached(int32_t level, int32_t detail) override;
    void changeScore(int32_t delta) override;
    void updateArena() override;

    // The home's generator for the chest draw (not owned); without one the
    // avatar seeds a generator of its own.
    void setChestRandom(LogicMersenneTwister* random) { m_pChestRandom = random; }

    int32_t getBattleCount() const { return m_battleCount; }
    void setBattleCount(int32_t count) { m_battleCount = count; }
    int32_t getBattleWinCount() const { return m_battleWinCount; }
    void setBattleWinCount(int32_t count) { m_battleWinCount = count; }
    int32_t getBattleLoseCount() const { return m_battleLoseCount; }
    void setBattleLoseCount(int32_t count) { m_battleLoseCount = count; }
    int32_t getReservedCounter() const { return m_reservedCounter; }
    void setReservedCounter(int32_t count) { m_reservedCounter = count; }
    // 0 outside 0..2.
    int32_t getExtraCounter(int32_t index) const;
    void setExtraCounter(int32_t index, int32_t value);
    void setArena(int32_t arena) { m_arena = arena; }
    bool getReservedFlag(int32_t index) const;
    void setReservedFlag(int32_t index, bool value);

    int32_t getThreeCrownWinCount() const { return getCommodityCount(TYPE_STATISTICS, THREE_CROWN_WINS); }
    void setThreeCrownWinCount(int32_t count) { setCommodityCount(TYPE_STATISTICS, THREE_CROWN_WINS, count); }
    int32_t getMaxSpellsFound() const { return getCommodityCount(TYPE_STATISTICS, MAX_SPELLS_FOUND); }
    void setMaxSpellsFound(int32_t count) { setCommodityCount(TYPE_STATISTICS, MAX_SPELLS_FOUND, count); }
    int32_t getMaxSpellCount() const { return getCommodityCount(TYPE_STATISTICS, MAX_SPELL_COUNT); }
    void setMaxSpellCount(int32_t count) { setCommodityCount(TYPE_STATISTICS, MAX_SPELL_COUNT, count); }
    int32_t getPendingSpellCount(int32_t spell) const;
    void setPendingSpellCount(int32_t spell, int32_t count);
    int32_t getChestCount() const { return getResourceCount(CHEST_COUNT); }
    // Outside 0..4 only warns; the value is stored all the same.
    void setChestCount(int32_t count);
    void resetChestCycle();
    // 0..3 by the diamonds bought.
    int32_t getSpenderTier() const;

    // Null when the server sent none.
    const LogicAvatarSurvivalData* getSurvivalData() const { return m_survivalData; }
    // Takes ownership (null: none).
    void setSurvivalData(LogicAvatarSurvivalData* data);

private:
    void initClientFields();
    // The wire form into a fresh avatar; false on a read error.
    bool readFrom(ByteStream& stream);
    void swapClientState(LogicClientAvatar& other);

    int32_t m_battleCount;
    int32_t m_reservedCounter;
    int32_t m_battleWinCount;
    int32_t m_battleLoseCount;
    int32_t m_extraCounters[EXTRA_COUNTER_COUNT];
    bool m_reservedFlags[2];
    int32_t m_arena;
    bool m_lastFlag;
    LogicAvatarSurvivalData* m_survivalData;
    LogicMersenneTwister* m_pChestRandom;
    LogicMersenneTwister* m_ownChestRandom; // made on first use
};
