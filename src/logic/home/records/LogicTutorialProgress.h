#pragma once

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicAddBattleRewardsCommand;
class LogicAvatar;
class LogicJSONObject;
class LogicSpellDeck;
class LogicTutorialAnalytics;

// The tutorial's step machine: the current step, the next one once chosen
// and which of the two paths the player takes. Step 50 is the end.
class LogicTutorialProgress {
public:
    static constexpr int32_t LAST_STEP = 50;

    // What a tutorial battle changes in its result record.
    struct BattleResult {
        int32_t scoreChange = 0;
        int32_t newScore = 0;
        // Written only for the battle steps that name it.
        bool hasOpponentChange = false;
        int32_t opponentScoreChange = 0;
    };

    using MillisecondClock = uint32_t (*)();

    LogicTutorialProgress();

    void reset();
    void tick(const LogicAvatar* avatar);
    int32_t getNextStep(int32_t step) const;
    // Moves to the chosen step and returns it.
    int32_t completeStep();
    void setFinished();
    bool isFinished() const { return m_currentStep == LAST_STEP; }
    int32_t getCurrentStep() const { return m_currentStep; }
    int32_t getChosenNextStep() const { return m_nextStep; }
    bool isAlternativePath() const { return m_alternativePath != 0; }
    void setAlternativePath(bool alternative) { m_alternativePath = alternative ? 1 : 0; }

    static int32_t getGoldReward(int32_t step);
    static int32_t getScoreReward(int32_t step);
    static bool isBattleStep(int32_t step) { return getScoreReward(step) != 0; }
    bool isNextStepBattle() const;
    static constexpr int32_t getTutorialBattleCount() { return 3; }
    // False (nothing written) without an avatar or for a negative step.
    bool fillBattleResult(const LogicAvatar* avatar, bool won, int32_t step, BattleResult& result) const;
    // Spreads a tutorial battle's score over the deck into the command's card
    // list, then gives each deck card its share. Nothing without a deck.
    static void applyBattleRewards(const LogicAvatar* avatar, LogicAddBattleRewardsCommand& command,
                                   LogicSpellDeck* deck, int32_t amount);

    void encode(ChecksumEncoder& encoder) const;
    void decode(ByteStream& stream);
    void saveToJSON(LogicJSONObject* object) const;
    void loadFromJSON(const LogicJSONObject* object);

    // Process-wide report target and clock (null: no reports, the system
    // clock); the last reported steps keep reports from repeating.
    static void setAnalytics(LogicTutorialAnalytics* analytics);
    static void setClock(MillisecondClock clock);
    static void resetReportedSteps();

private:
    static uint32_t now();
    static void reportEnded(int32_t step);

    int32_t m_currentStep;
    int32_t m_nextStep;
    int32_t m_alternativePath;
};
