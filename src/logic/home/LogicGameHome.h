#pragma once

#include "logic/LogicArrayList.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeCheck.h"

#include <cstdint>

class LogicAchievementProgress;
class LogicChallengeProgress;
class LogicMersenneTwister;
class LogicProgressChests;
class LogicProgressSimulator;
class LogicStoryScrolls;
class LogicSurvivalProgress;
class LogicTutorialProgress;

// The home the client runs: LogicHome plus the tutorial, achievement,
// challenge, survival and story records, the progress-chest bits, the gem
// drop state of the free and star chests, the replay and request lists and
// a tick counter. Built from the home data (decode) or the saved home
// (loadFromJSON), ticked at 20 per second, and its share of the state
// checksum is compared with the server's.
class LogicGameHome : public LogicHome {
public:
    static constexpr int32_t MAX_REQUEST_HISTORY = 10;
    // Seen replays the byte-stream decoder keeps; later ones are dropped.
    static constexpr int32_t MAX_SEEN_REPLAYS = 4096;
    // Saved-deck entries a decoder reads before calling the count absurd.
    static constexpr int32_t MAX_DECODED_DECKS = 1024;
    static constexpr int32_t STARTER_SPELL_COUNT = 8;
    static constexpr int32_t DEFAULT_DECK[4] = {23, 7, 2, 19};

    LogicGameHome();
    ~LogicGameHome() override;

    void destruct() override;
    void tick() override;
    int32_t getChecksum() override;
    void refreshCollectionStats() override;
    void fastForward(int32_t seconds, int32_t timestamp) override;
    LogicShop* createShop() override;
    bool encode(ChecksumEncoder& encoder) const override;
    // Both read into a new home and take its contents only when everything
    // was read and holds (LogicHomeCheck): a load replaces what the home
    // held, a refused one leaves it exactly as it was and answers false,
    // with the reason in getLoadRefusal(). The avatar link and the listener
    // stay either way.
    bool decode(ByteStream& stream) override;
    bool loadFromJSON(const LogicJSONObject* object) override;
    const LogicHomeRefusal& getLoadRefusal() const { return m_loadRefusal; }
    void saveToJSON(LogicJSONObject* object) const override;
    void unlockAllSpells() override;
    void skipTutorial() override;
    void onSpellAdded(LogicSpell* spell) override;
    void updateShopDay(int32_t seed, int32_t day) override;
    bool setShopDay(int32_t seconds, int32_t day, int32_t dayOfYear) override;
    void setShopItems(const LogicShopItems& items, const LogicShopItemInfo* offer) override;
    void simulateProgress(int32_t days, bool reset, bool logging, int32_t winRate, int32_t battlesPerDay,
                          int32_t donationsPerDay, int32_t sleepHours, bool inClan) override;
    void onChestOpened() override;
    void onAllianceJoined() override;
    void addDonatedCardsProgress(int32_t amount) override;
    void addReceivedCardsProgress(int32_t amount) override;
    void onSocialButtonPressed0() override;
    void onSocialButtonPressed1() override;
    void addSeenReplay(int32_t id) override;
    bool hasSeenReplay(int32_t id) const override;
    void removeSeenReplay(int32_t id) override;
    int32_t getSeenReplayCount() const override { return m_seenReplays.size(); }
    int32_t getSeenReplay(int32_t index) const override { return m_seenReplays.get(index); }
    void setTvVersion(int32_t major, int32_t build, int32_t content) override;
    bool isTvVersion(int32_t major, int32_t build, int32_t content) const override;
    void addRequestHistory(const LogicIntArray* ids) override;
    int32_t getRequestHistoryCount() const override { return m_requestHistory.size(); }
    int32_t getRequestHistoryItem(int32_t index) const override { return m_requestHistory.get(index); }
    void setEpicRequestCount(int32_t count) override { m_epicRequestCount = count > 0 ? count : 0; }
    int32_t getEpicRequestCount() const override { return m_epicRequestCount; }
    bool isEpicRequestAvailable() const override;
    LogicGameHome* getGameHome() override { return this; }
    // Three years of simulated play from a new player, ending early at a
    // score or an experience level.
    virtual void simulateProgressYears(int32_t stopScore, bool logging, int32_t winRate, int32_t battlesPerDay,
                                       int32_t donationsPerDay, int32_t sleepHours, bool inClan, int32_t seed);
    virtual void simulateProgressYearsAlt(int32_t stopLevel, bool logging, int32_t winRate, int32_t battlesPerDay,
                                          int32_t donationsPerDay, int32_t sleepHours, bool inClan, int32_t seed);

    // Gems found in a chest of the type; types 1 (free) and 2 (star) keep a
    // drop state so that the gems follow the chance over a cycle.
    int32_t rollChestGems(LogicMersenneTwister& random, int32_t chestType);
    bool setProgressChestCollected(int32_t bit);
    bool isProgressChestCollected(int32_t bit) const;
    int32_t getSpellCountByRarity(int32_t rarity) const;
    // The player's tier of a challenge from the challenge progress (word 0,
    // wins in its low 24 bits): -1 normal, 0 challenging, 1 and above
    // expert; -1 for a challenge the tables do not know.
    int32_t getChallengeDifficulty(int32_t challengeId) const;
    int32_t getTotalSpellScore() const;
    void syncScoreWithCards();
    static constexpr int32_t getAccountStarterSpell() { return 10; }

    LogicTutorialProgress* getTutorialProgress() const { return m_pTutorialProgress; }
    LogicAchievementProgress* getAchievementProgress() const { return m_pAchievementProgress; }
    LogicChallengeProgress* getChallengeProgress() const { return m_pChallengeProgress; }
    LogicSurvivalProgress* getSurvivalProgress() const { return m_pSurvivalProgress; }
    LogicStoryScrolls* getStoryScrolls() const { return m_pStoryScrolls; }
    LogicProgressChests* getProgressChests() const { return m_pProgressChests; }
    int32_t getServerTimeOffset() const { return m_serverTimeOffset; }
    void setServerTimeOffset(int32_t offset) { m_serverTimeOffset = offset; }
    int32_t getTick() const { return m_tick; }
    int32_t getGemState(int32_t chestType) const { return chestType == 1 ? m_gemFreeState : chestType == 2 ? m_gemStarState : 0; }
    void setGemState(int32_t chestType, int32_t state);

private:
    // With the listener muted: resets when asked, runs for the seconds when
    // there are any, then reports the deck.
    void runProgressSimulator(LogicProgressSimulator& simulator, bool reset, int32_t seconds);
    void createGameParts();
    void deleteGameParts();
    // Back to a new home, keeping the avatar link and the listener.
    void resetToEmpty();
    bool decodeFields(ByteStream& stream);
    void loadFields(const LogicJSONObject* object);
    // Exchanges everything read from a save with other; the avatar link,
    // its modifier and the listener stay where they are.
    void swapContents(LogicGameHome& other);
    bool decodeSavedDecks(ByteStream& stream);
    bool decodeIntList(ByteStream& stream, LogicArrayList<int32_t>& list, int32_t keep, bool keepNewest);
    void loadSavedDecks(const LogicJSONObject* object);
    void saveSavedDecks(LogicJSONObject* object) const;
    // New card of level 0 and count 1 in the first empty deck slot, else in
    // the collection; null when neither could take it.
    LogicSpell* addStarterSpell(int32_t dataId);

    LogicTutorialProgress* m_pTutorialProgress;
    LogicAchievementProgress* m_pAchievementProgress;
    LogicChallengeProgress* m_pChallengeProgress;
    LogicSurvivalProgress* m_pSurvivalProgress;
    LogicStoryScrolls* m_pStoryScrolls;
    LogicProgressChests* m_pProgressChests;
    int32_t m_serverTimeOffset;
    int32_t m_tick;
    int32_t m_gemFreeState;
    int32_t m_gemStarState;
    int32_t m_tvMajor;
    int32_t m_tvBuild;
    int32_t m_tvContent;
    LogicArrayList<int32_t> m_seenReplays;
    LogicArrayList<int32_t> m_requestHistory;
    int32_t m_epicRequestCount;
    LogicHomeRefusal m_loadRefusal;
};
