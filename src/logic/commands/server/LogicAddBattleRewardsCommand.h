#pragma once

#include "logic/LogicArrayList.h"
#include "logic/commands/LogicServerCommand.h"

class LogicSpellDeck;
class String;

// 211: the result of a battle: gold, diamonds, crowns, a battle chest and
// the card-score changes. The client also builds one after an offline
// battle to carry the card-score distribution.
class LogicAddBattleRewardsCommand : public LogicServerCommand {
public:
    struct SpellScore {
        int32_t dataId;
        int32_t amount;
    };

    // Entries a list may hold on the wire (one per card id at most).
    static constexpr int32_t MAX_SPELL_SCORES = 128;
    static constexpr int32_t MAX_TEXT_BYTES = 900000;
    // A share stays below this many points (the key's integer part).
    static constexpr int32_t MAX_SHARE_POINTS = 1024;

    LogicAddBattleRewardsCommand();
    ~LogicAddBattleRewardsCommand() override;

    void destruct() override;
    int32_t getCommandValue() const override { return 666; }
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return 211; }
    void encode(ChecksumEncoder& encoder) const override;
    // A list longer than MAX_SPELL_SCORES marks the stream's read error.
    void decode(ByteStream& stream) override;
    bool getServerFlag() const override { return true; }

    void setRewards(int32_t result, int32_t crowns, bool ranked, int32_t chestLevel, const String* text, int32_t gold,
                    int32_t diamonds);
    void setChestSeed(int32_t seed) { m_chestSeed = seed; }
    void setGameMode(int32_t mode) { m_gameMode = mode; }
    void setExtra(int32_t a, int32_t b, int32_t c);
    void addSpellScore(int32_t dataId, int32_t amount);
    // Spreads amount card-score points over the deck's cards and appends one
    // entry per card (zero shares included); nothing for 0.
    void distributeSpellScore(const LogicSpellDeck& deck, int32_t amount);

    int32_t getResult() const { return m_result; }
    bool isRanked() const { return m_ranked; }
    int32_t getChestLevel() const { return m_chestLevel; }
    const String* getText() const { return m_text; }
    int32_t getGold() const { return m_gold; }
    int32_t getDiamonds() const { return m_diamonds; }
    int32_t getCrowns() const { return m_crowns; }
    int32_t getChestSeed() const { return m_chestSeed; }
    int32_t getGameMode() const { return m_gameMode; }
    int32_t getExtra(int32_t index) const { return m_extra[index]; }
    int32_t getSpellScoreCount() const { return m_spellScores.size(); }
    // Null for an empty entry.
    const SpellScore* getSpellScore(int32_t index) const { return m_spellScores.get(index); }

private:
    void clearSpellScores();

    int32_t m_result;
    bool m_ranked;
    int32_t m_chestLevel;
    String* m_text; // owned
    int32_t m_gold;
    int32_t m_diamonds;
    int32_t m_crowns;
    int32_t m_chestSeed;
    int32_t m_gameMode;
    int32_t m_extra[3];
    LogicArrayList<SpellScore*> m_spellScores; // owned entries, null for an empty one
};
