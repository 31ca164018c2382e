#pragma once

#include "foundation/util/LogicRandom.h"
#include "logic/time/LogicMinuteClock.h"

#include <cstdint>

class LogicChest;
class LogicChestRewardGenerator;
class LogicClientAvatar;
class LogicCommand;
class LogicGameHome;
class LogicMersenneTwister;
class LogicSpell;

// Plays a player's life on the local home without a server or a battle
// simulation: sleeps by night, opens and unlocks chests, requests and
// donates cards in a clan, upgrades cards, collects score-road chests and
// fights battles whose outcome follows a fixed win table. Every step is an
// ordinary command executed on the home; chest contents are generated
// locally. It is also the clock that stamps the cards it hands out, so a
// run reproduces whole.
class LogicProgressSimulator : public LogicMinuteClock {
public:
    static constexpr int32_t WIN_TABLE_SIZE = 100;
    static constexpr int32_t SECONDS_PER_DAY = 86400;
    static constexpr int32_t BATTLE_SECONDS = 135;
    static constexpr int32_t THREE_YEARS_SECONDS = 94608000;
    static constexpr int32_t NEW_PLAYER_SCORE = 100;
    static constexpr int32_t NEW_PLAYER_DECK[8] = {23, 0, 64, 2, 19, 1, 7, 30};

    // The home is not owned and must keep its avatar for the whole run.
    explicit LogicProgressSimulator(LogicGameHome& home);
    ~LogicProgressSimulator() override;
    LogicProgressSimulator(const LogicProgressSimulator&) = delete;
    LogicProgressSimulator& operator=(const LogicProgressSimulator&) = delete;

    // Clamped to 0..100; builds the win table without moving the generator.
    void setWinRate(int32_t percent);
    void setBattlesPerDay(int32_t count) { m_battlesPerDay = count; }
    void setDonationsPerDay(int32_t count) { m_donationsPerDay = count; }
    void setSleepHours(int32_t hours) { m_sleepHours = hours; }
    void setInClan(bool inClan) { m_inClan = inClan; }
    void setLogging(bool logging) { m_logging = logging; }
    // Log lines also go to the sink (a tool prints them); null for none.
    using LogSink = void (*)(const char* line, void* context);
    void setLogSink(LogSink sink, void* context)
    {
        m_logSink = sink;
        m_logContext = context;
    }
    // -1: none.
    void setStopScore(int32_t score) { m_stopScore = score; }
    void setStopExpLevel(int32_t level) { m_stopExpLevel = level; }
    void setRandomSeed(int32_t seed) { m_random = LogicRandom(seed); }

    // Turns the home into a new player's home.
    void resetToNewPlayer();
    void run(int32_t seconds);

    // The next entry of the win table; without one a warning and a win.
    bool nextBattleWon();
    bool getWinTableEntry(int32_t index) const { return m_winTable[index]; }
    int32_t getRandomState() const { return m_random.getIteratedRandomSeed(); }

    // The simulated clock: minutes since the first run began.
    int32_t getCurrentMinute() const override { return m_elapsedSeconds / 60; }

    int32_t getBattleCount() const { return m_battleCount; }
    int32_t getBattlesToday() const { return m_battlesToday; }
    int32_t getCalculatedWins() const { return m_calculatedWins; }
    int32_t getCalculatedLosses() const { return m_calculatedLosses; }
    int32_t getChestsOpened() const { return m_chestsOpened; }
    int32_t getDonations() const { return m_donations; }
    int32_t getFailedCommandCount() const { return m_failedCommands; }
    int32_t getElapsedSeconds() const { return m_elapsedSeconds; }
    int32_t getActiveSeconds() const { return m_activeSeconds; }
    int32_t getSleepSeconds() const { return m_sleepSeconds; }
    bool isStopped() const { return m_stopped; }

private:
    int32_t nextAction();
    bool stopReached() const;
    void openChest(LogicChest* chest, int32_t type);
    // Executes for real and deletes the command; a failure is counted.
    void executeCommand(LogicCommand* command);
    void requestCards();
    void donateCards();
    // The first card to upgrade that the gold covers, deck first.
    LogicSpell* findUpgradableSpell() const;
    void upgradeCards();
    // Index of the next score-road chest to collect, -1 when none.
    int32_t findProgressChest() const;
    void collectProgressChest();
    void simulateBattle();
    void tuneDeck();
    void applyScoreChange(int32_t scoreChange);
    void updateClock();
    void log(const char* format, ...);

    LogicGameHome& m_home;
    LogicClientAvatar* m_pOpponent;
    LogicRandom m_random;
    LogicMersenneTwister* m_pTwister;
    LogicChestRewardGenerator* m_pGenerator;
    bool m_winTable[WIN_TABLE_SIZE];
    bool m_hasWinTable;
    int32_t m_winTablePosition;

    int32_t m_winRate;
    int32_t m_battlesPerDay;
    int32_t m_donationsPerDay;
    int32_t m_sleepHours;
    bool m_inClan;
    bool m_logging;
    LogSink m_logSink;
    void* m_logContext;
    int32_t m_stopScore;
    int32_t m_stopExpLevel;

    int32_t m_totalSeconds;
    int32_t m_remainingSeconds;
    int32_t m_elapsedSeconds;
    int32_t m_day;
    int32_t m_hour;
    int32_t m_minute;
    int32_t m_second;
    int32_t m_battlesToday;
    int32_t m_battleCount;
    int32_t m_chestsOpened;
    int32_t m_donations;
    int32_t m_activeSeconds;
    int32_t m_sleepSeconds;
    int32_t m_calculatedWins;
    int32_t m_calculatedLosses;
    int32_t m_failedCommands;
    bool m_stopped;
};
