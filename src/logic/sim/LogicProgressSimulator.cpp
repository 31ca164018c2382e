/*
 * Plays a home forward in time without a user, under a given win rate, number of battles and
 * donations per day, and hours of sleep. run() loops: nextAction() does the first thing that is
 * due and returns the seconds it takes, then run() moves the home and its own clock by that much.
 * Chests, upgrades, donations and deck swaps go through home commands, while card requests and
 * battles change the cards and the avatar directly. m_pTwister and m_pGenerator exist only during
 * run(), so the actions that draw from them must be called from there. setWinRate() belongs before
 * run().
 */
#include "logic/sim/LogicProgressSimulator.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "foundation/util/LogicMersenneTwister.h"
#include "foundation/util/WrapInt.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicAvatarModifier.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/chests/LogicChest.h"
#include "logic/chests/LogicChestRewardGenerator.h"
#include "logic/commands/home/LogicCollectProgressChestCommand.h"
#include "logic/commands/home/LogicSwapSpellsCommand.h"
#include "logic/commands/home/LogicUnlockBattleChestCommand.h"
#include "logic/commands/home/LogicUpgradeSpellCommand.h"
#include "logic/commands/server/LogicAddBattleRewardsCommand.h"
#include "logic/commands/server/LogicClaimRewardCommand.h"
#include "logic/commands/server/LogicDonateAllianceUnitCommand.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/time/LogicDonationTimers.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Chest kinds for openChest(): they choose the log text and go to the claim command along with the
// chest's id.
constexpr int32_t kSimSlotChest = 1;
constexpr int32_t kSimFreeChest = 2;
constexpr int32_t kSimStarChest = 3;
constexpr int32_t kSimProgressChest = 9;
constexpr int32_t kSimChestSeedRange = 268435455;
constexpr int32_t kSimExecuteForReal = 3;
constexpr int32_t kSimResetSource = 11;
constexpr int32_t kSimBattleGoldSource = 21;
constexpr int32_t kSimBattleChestSource = 1;
constexpr int32_t kSimFirstArenaChestSource = 6;
// Longer than the one-day cap on a wait, so it drops out of the minimum when no slot is being
// unlocked.
constexpr int32_t kSimNoChestWait = 1000000;
// Turns in a row that advance no time before one second is forced: a step
// that keeps failing must not hold the clock still for ever.
constexpr int32_t kSimMaxIdleTurns = 64;
// Counts the terminator, so a longer message is cut at 255 characters.
constexpr int32_t kSimLogLength = 256;

int32_t simMin(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

} // namespace

// The home is borrowed and must outlive the simulator; the opponent is owned, and the one object
// serves every battle. m_random is seeded from the home's checksum, so equal checksums start from
// the same seed. Both stop limits begin at -1, which switches them off.
LogicProgressSimulator::LogicProgressSimulator(LogicGameHome& home)
    : m_home(home), m_pOpponent(new LogicClientAvatar()), m_random(home.getChecksum()), m_pTwister(nullptr),
      m_pGenerator(nullptr), m_winTable{}, m_hasWinTable(false), m_winTablePosition(0),
      m_winRate(0), m_battlesPerDay(0), m_donationsPerDay(0), m_sleepHours(0), m_inClan(false), m_logging(false), m_logSink(nullptr), m_logContext(nullptr),
      m_stopScore(-1), m_stopExpLevel(-1), m_totalSeconds(0), m_remainingSeconds(0), m_elapsedSeconds(0), m_day(0),
      m_hour(0), m_minute(0), m_second(0), m_battlesToday(0), m_battleCount(0), m_chestsOpened(0), m_donations(0),
      m_activeSeconds(0), m_sleepSeconds(0), m_calculatedWins(0), m_calculatedLosses(0), m_failedCommands(0),
      m_stopped(false)
{
}

LogicProgressSimulator::~LogicProgressSimulator()
{
    // The first two are null again after a finished run, and deleting null does nothing.
    delete m_pTwister;
    delete m_pGenerator;
    delete m_pOpponent;
}

void LogicProgressSimulator::log(const char* format, ...)
{
    if (!m_logging) {
        return;
    }
    char message[kSimLogLength];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    // The 48 extra characters hold the clock. 32-bit seconds reach day 24855 at most, so the
    // longest prefix, "[24855d 23h 59m 59s] ", takes 21 of them.
    char line[kSimLogLength + 48];
    std::snprintf(line, sizeof(line), "[%dd %dh %dm %ds] %s", m_day, m_hour, m_minute, m_second, message);
    Debugger::print(line);
    if (m_logSink != nullptr) {
        m_logSink(line, m_logContext);
    }
}

// Clamps the percentage and marks that many random entries of the win table as wins. With a rate
// of 60, exactly 60 entries are true, so wins come in a shuffled but fixed pattern instead of
// being rolled for each battle. Setting the rate again draws a new table and starts at its first
// entry.
void LogicProgressSimulator::setWinRate(int32_t percent)
{
    m_winRate = percent < 0 ? 0 : percent > WIN_TABLE_SIZE ? WIN_TABLE_SIZE : percent;
    for (bool& entry : m_winTable) {
        entry = false;
    }
    // The table is drawn from the run's generator, which is then put back, so
    // the draws the run makes later do not depend on the win rate.
    const int32_t saved = m_random.getIteratedRandomSeed();
    // An entry that is already true is drawn again without counting, otherwise duplicates would
    // leave fewer wins than asked for. A rate of 0 skips the loop.
    int32_t set = 0;
    while (set < m_winRate) {
        int32_t index = m_random.rand(WIN_TABLE_SIZE);
        index = index < 0 ? -index : index;
        if (!m_winTable[index]) {
            m_winTable[index] = true;
            ++set;
        }
    }
    m_random.setIteratedRandomSeed(saved);
    m_hasWinTable = true;
    m_winTablePosition = 0;
}

// Walks the win table in a circle, so each full pass holds exactly m_winRate wins. The position is
// kept between runs. Without a table every battle counts as won.
bool LogicProgressSimulator::nextBattleWon()
{
    if (!m_hasWinTable) {
        Debugger::warning("LogicProgressSimulator - Winning chance not defined!");
        return true;
    }
    const bool won = m_winTable[m_winTablePosition];
    m_winTablePosition = (m_winTablePosition + 1) % WIN_TABLE_SIZE;
    return won;
}

// Either limit is enough to stop, and -1 turns a limit off. The avatar is not checked for null
// here; run() does that before its loop.
bool LogicProgressSimulator::stopReached() const
{
    const LogicClientAvatar* avatar = m_home.getAvatar();
    return (m_stopScore != -1 && avatar->getScore() >= m_stopScore) ||
           (m_stopExpLevel != -1 && avatar->getExpLevel() >= m_stopExpLevel);
}

// Splits the elapsed seconds into the clock fields: 100000 seconds give day 1 with 13600 seconds
// left, which is 3 h 46 m 40 s. Must follow each change of m_elapsedSeconds, because the sleep
// test and the day change read these fields.
void LogicProgressSimulator::updateClock()
{
    m_day = m_elapsedSeconds / SECONDS_PER_DAY;
    const int32_t inDay = m_elapsedSeconds % SECONDS_PER_DAY;
    m_hour = inDay / 3600;
    m_minute = inDay % 3600 / 60;
    m_second = inDay % 60;
}

// Simulates the given seconds on top of what earlier runs did: the clock, the totals and the
// counters carry on, and only today's battle count starts again. Ends when the time is used up or
// a stop limit is met. Without an avatar or a client home it only warns.
void LogicProgressSimulator::run(int32_t seconds)
{
    if (m_home.getAvatar() == nullptr || m_home.getClientHome() == nullptr) {
        Debugger::warning("LogicProgressSimulator: no avatar");
        return;
    }
    delete m_pTwister;
    delete m_pGenerator;
    // Seeded from the home's tick; openChest() seeds it anew before each chest.
    m_pTwister = new LogicMersenneTwister(m_home.getTick());
    m_pGenerator = new LogicChestRewardGenerator(*this);
    m_totalSeconds = WrapInt::add(m_totalSeconds, seconds);
    m_remainingSeconds = WrapInt::add(m_remainingSeconds, seconds);
    log("SIMULATION START");

    m_battlesToday = 0;
    // An estimate for the log, taken over all runs so far and in whole days. Three days of 20
    // battles at 60 percent give 60 battles, 36 wins and 24 losses. The battles really fought can
    // be fewer, since they also need a free chest slot.
    const int32_t battles = WrapInt::mul(m_totalSeconds / SECONDS_PER_DAY, m_battlesPerDay);
    m_calculatedWins = WrapInt::mul(m_winRate, battles) / 100;
    m_calculatedLosses = battles - m_calculatedWins;
    log("calculated wins:%d losses:%d", m_calculatedWins, m_calculatedLosses);

    m_home.tick();
    int32_t idleTurns = 0;
    while (m_remainingSeconds > 0 && !m_stopped) {
        const int32_t step = nextAction();
        // Tested after the action, so the action that meets the limit still happens. With no
        // seconds remaining, d becomes 0 or less and the loop ends without moving the clock.
        if (stopReached()) {
            m_remainingSeconds = 0;
            m_stopped = true;
        }
        int32_t d = simMin(step, m_remainingSeconds);
        // A step of 0 or less means an action is due at once, so the loop asks again without
        // moving time. The 64th such turn in a row is forced to take one second.
        if (d < 1) {
            if (m_remainingSeconds < 1 || ++idleTurns < kSimMaxIdleTurns) {
                continue;
            }
            d = 1;
        }
        idleTurns = 0;
        // m_hour is still the hour at which the step began, so a step that runs into the sleep
        // hours counts wholly as active.
        if (m_hour >= 24 - m_sleepHours) {
            m_sleepSeconds += d;
        } else {
            m_activeSeconds += d;
        }
        m_home.fastForward(d, -1);
        m_home.tick();
        // The day before the step is kept, because updateClock() overwrites m_day and the
        // comparison below has to notice midnight.
        const int32_t day = m_day;
        m_elapsedSeconds += d;
        m_remainingSeconds -= d;
        updateClock();
        if (m_day != day) {
            m_battlesToday = 0;
            // A new day is a new shop day, which lets battle gold be won again.
            if (LogicClientAvatar* player = m_home.getAvatar()) {
                player->setDailyWinRewardCount(0);
            }
            // Cards are given only when a new day begins, so the very first day of a simulator
            // passes without donations.
            if (m_inClan) {
                donateCards();
            }
        }
    }

    const LogicClientAvatar* avatar = m_home.getAvatar();
    log("SIMULATION FINISHED");
    log("winRate:%d", m_winRate);
    // Wins and losses are the avatar's own counters, so they include battles from before the run.
    // Wins in arena 0 are missing from them, as simulateBattle() counts those in an extra counter.
    log("battles:%d (win:%d loss:%d) chests:%d donations:%d ",
        avatar->getBattleWinCount() + avatar->getBattleLoseCount(), avatar->getBattleWinCount(),
        avatar->getBattleLoseCount(), m_chestsOpened, m_donations);
    log("active:%d h sleep:%d h", m_activeSeconds / 3600, m_sleepSeconds / 3600);
    delete m_pTwister;
    delete m_pGenerator;
    m_pTwister = nullptr;
    m_pGenerator = nullptr;
}

// Does at most one kind of action per call, in a fixed order of priority: sleep, open unlocked
// chests, free chest, star chest, start an unlock, request cards, upgrade, progress chest, battle.
// Returns the seconds the action takes: 1 for the small ones, BATTLE_SECONDS for a battle. When
// nothing is due it returns the time until the next timer runs out, which may be 0.
int32_t LogicProgressSimulator::nextAction()
{
    LogicClientHome* chests = m_home.getClientHome();
    const int32_t untilMidnight = SECONDS_PER_DAY - m_elapsedSeconds % SECONDS_PER_DAY;
    // Sleep fills the last hours of the day. With 8 sleep hours it starts at 16:00 and returns
    // 28800 seconds, which ends exactly at midnight. With 0 the hour never reaches 24, so there is
    // no sleep.
    if (m_hour >= 24 - m_sleepHours && untilMidnight > 0) {
        log("SLEEP %d hours %d mins", untilMidnight / 3600, untilMidnight % 3600 / 60);
        return untilMidnight;
    }

    bool opened = false;
    for (int32_t slot = LogicClientHome::SLOT_COUNT - 1; slot >= 0; --slot) {
        LogicChest* chest = chests->getChestSlot(slot);
        if (chest != nullptr && chest->isUnlocked()) {
            openChest(chest, kSimSlotChest);
            opened = true;
        }
    }
    // All unlocked slots are opened in the same turn and together cost one second.
    if (opened) {
        return 1;
    }
    if (chests->getFreeChest() != nullptr) {
        openChest(chests->getFreeChest(), kSimFreeChest);
        return 1;
    }
    if (chests->getStarChest() != nullptr) {
        openChest(chests->getStarChest(), kSimStarChest);
        return 1;
    }
    // Only one chest unlocks at a time: a new one is started when none is running, beginning with
    // the highest slot.
    if (chests->getUnlockingChestCount() == 0) {
        for (int32_t slot = LogicClientHome::SLOT_COUNT - 1; slot >= 0; --slot) {
            const LogicChest* chest = chests->getChestSlot(slot);
            if (chest != nullptr && chest->canStartUnlocking()) {
                log("start unlocking chest %d", slot);
                auto* command = new LogicUnlockBattleChestCommand();
                command->setChestId(chest->getId());
                executeCommand(command);
                return 1;
            }
        }
    }
    LogicDonationTimers* timers = m_home.getDonationTimers();
    if (m_inClan && timers->getRequestRemainingSeconds() <= 0) {
        requestCards();
        return 1;
    }
    if (findUpgradableSpell() != nullptr) {
        upgradeCards();
        return 1;
    }
    if (findProgressChest() >= 0) {
        collectProgressChest();
        return 1;
    }
    const LogicClientAvatar* avatar = m_home.getAvatar();
    const bool stopScoreReached = m_stopScore != -1 && avatar->getScore() >= m_stopScore;
    // Battles stop while the chest slots are full, so the pace of unlocking limits how many of the
    // daily battles are fought.
    if (!stopScoreReached && !m_stopped && m_battlesToday < m_battlesPerDay && chests->hasFreeSlot()) {
        simulateBattle();
        return BATTLE_SECONDS;
    }

    // The cap of one day means that a wait crosses one midnight at most, which matters because
    // run() handles a single day change per step.
    int32_t wait = simMin(chests->getFreeChestTimer().getRemainingSeconds(), SECONDS_PER_DAY);
    int32_t unlock = kSimNoChestWait;
    for (int32_t slot = 0; slot < LogicClientHome::SLOT_COUNT; ++slot) {
        const LogicChest* chest = chests->getChestSlot(slot);
        // A chest that is already unlocked counts too, so the wait does not run past the moment it
        // can be opened.
        if (chest != nullptr && (chest->isUnlocking() || chest->isUnlocked())) {
            unlock = simMin(unlock, chest->getRemainingUnlockSeconds());
        }
    }
    wait = simMin(wait, unlock);
    if (m_inClan) {
        wait = simMin(wait, timers->getRequestRemainingSeconds());
    }
    return wait;
}

// Takes ownership of the command and deletes it whether it worked or not. A result other than 0 is
// logged and counted, but not passed on, so callers cannot tell that the command failed.
void LogicProgressSimulator::executeCommand(LogicCommand* command)
{
    const int32_t result = command->execute(&m_home, kSimExecuteForReal);
    if (result != 0) {
        log("LogicProgressSimulator: command %d failed!", command->getCommandType());
        ++m_failedCommands;
    }
    delete command;
}

// Draws the chest's rewards on the spot and hands them to the home through a claim command. The
// type must fit where the chest came from, since the claim and the clean-up at the end both depend
// on it.
void LogicProgressSimulator::openChest(LogicChest* chest, int32_t type)
{
    if (chest == nullptr) {
        Debugger::doAssert(false, "progress simulator: trying to open NULL chest");
        return;
    }
    switch (type) {
    case kSimFreeChest:
        log("open free chest");
        break;
    case kSimStarChest:
        log("open star chest");
        break;
    case kSimProgressChest:
        log("open mystery chest");
        break;
    default:
        log("open chest, slot:%d name:%d", chest->getSlot(), chest->getType());
        break;
    }
    // The number of chests opened is part of the seed, so chests opened within the same tick do
    // not depend on the tick alone. Every later draw from m_pTwister follows from this seed too.
    m_pTwister->setSeed(WrapInt::add(WrapInt::add(m_home.getTick(), m_chestsOpened), m_random.rand(100)));
    ++m_chestsOpened;
    const int32_t seed = m_pTwister->rand(kSimChestSeedRange);
    // Read before the claim runs, because the chest may be gone afterwards; the code below
    // compares ids and does not touch the chest again.
    const int32_t chestId = chest->getId();
    auto* command = new LogicClaimRewardCommand();
    command->setBundle(m_pGenerator->generateRewards(*chest, seed, m_home));
    command->setChest(chestId, type);
    executeCommand(command);

    // The claim collects the free and star chests itself; one it left behind
    // is collected here, so a refused claim cannot reopen it on every turn
    // (and a claimed one is not counted twice).
    LogicClientHome* chests = m_home.getClientHome();
    if (type == kSimFreeChest && chests->getFreeChest() != nullptr && chests->getFreeChest()->getId() == chestId) {
        chests->collectFreeChest(-1);
    } else if (type == kSimStarChest && chests->getStarChest() != nullptr &&
               chests->getStarChest()->getId() == chestId) {
        chests->collectStarChest(m_home.getAvatar(), -1);
    }
}

// Stands in for clan mates who answer a card request: it adds single cards straight to the
// player's spells. Each round picks the card closest to its next upgrade that still fits in the
// arena's request size, and the next round sees the updated count. At most extra + 1 cards are
// gained.
void LogicProgressSimulator::requestCards()
{
    const int32_t extra = m_pTwister->rand(3);
    LogicClientAvatar* avatar = m_home.getAvatar();
    int32_t capacity = LogicStaticData::getArenaDonateRequestSize(avatar->getArena());
    const int32_t count = m_home.getSpellCount();
    // The scan starts at a random card and wraps around. Among cards with equal need the first one
    // met wins, so the starting point decides ties.
    const int32_t offset = LogicChestRewardGenerator::randomIndex(*m_pTwister, count);
    int32_t gained = 0;
    while (capacity > 0) {
        LogicSpell* best = nullptr;
        int32_t bestNeed = 0;
        int32_t bestCapacity = 0;
        for (int32_t i = 0; i < count; ++i) {
            LogicSpell* spell = m_home.getSpellByIndex((offset + i) % count);
            if (spell == nullptr) {
                continue;
            }
            // Cards that already have enough copies for their upgrade have a need of 0 or less and
            // are passed over.
            const int32_t need = spell->getUpgradeCost() - spell->getCount();
            const int32_t cardCapacity = LogicStaticData::getUnitDonateCapacity(spell->getDataId());
            if (need > 0 && cardCapacity <= capacity && (best == nullptr || need < bestNeed)) {
                best = spell;
                bestNeed = need;
                bestCapacity = cardCapacity;
            }
        }
        if (best == nullptr) {
            break;
        }
        best->addCards(1);
        log("gained %d from request %d", best->getDataId(), gained);
        capacity -= bestCapacity;
        // With extra at 0 the first card ends the loop, with 2 the third. This also bounds the
        // loop when a card's capacity is 0 and the remaining size does not shrink.
        if (++gained > extra) {
            break;
        }
    }
    // Started even when no card was gained, otherwise nextAction() would send a new request on the
    // next turn.
    m_home.getDonationTimers()->startRequestTimer(avatar);
}

// Gives away m_donationsPerDay times, scanning all cards again each time so that the choice rests
// on the counts the last command left. A card with more copies than its upgrade needs is
// preferred, taking the largest surplus. Failing that, the card with the most copies goes,
// provided it has at least 2.
void LogicProgressSimulator::donateCards()
{
    const int32_t arena = m_home.getAvatar()->getArena();
    const int32_t count = m_home.getSpellCount();
    for (int32_t n = 0; n < m_donationsPerDay; ++n) {
        const LogicSpell* surplusCard = nullptr;
        int32_t maxSurplus = 0;
        const LogicSpell* fullestCard = nullptr;
        int32_t maxCount = 0;
        for (int32_t i = 0; i < count; ++i) {
            const LogicSpell* spell = m_home.getSpellByIndex(i);
            if (spell == nullptr) {
                continue;
            }
            // Cards no one can receive (a capacity of 0) are left out, which
            // also keeps the division below away from 0.
            const int32_t capacity = LogicStaticData::getUnitDonateCapacity(spell->getDataId());
            if (capacity < 1 || LogicStaticData::getArenaDonateCount(arena, spell->getRarity()) < capacity) {
                continue;
            }
            const int32_t surplus = spell->getCount() - spell->getUpgradeCost();
            if (surplusCard == nullptr || surplus > maxSurplus) {
                surplusCard = spell;
                maxSurplus = surplus;
            }
            if (fullestCard == nullptr || spell->getCount() > maxCount) {
                fullestCard = spell;
                maxCount = spell->getCount();
            }
        }
        int32_t amount = 0;
        const LogicSpell* card = nullptr;
        if (surplusCard != nullptr && maxSurplus > 0) {
            card = surplusCard;
            // Whole division of the arena's donate count by the card's capacity: 10 and 4 give 2.
            // The filter above has made sure that the result is at least 1.
            amount = LogicStaticData::getArenaDonateCount(arena, card->getRarity()) /
                     LogicStaticData::getUnitDonateCapacity(card->getDataId());
        } else if (fullestCard != nullptr && maxCount >= 2) {
            card = fullestCard;
            amount = 1;
        }
        if (amount >= 1) {
            const int32_t unit = card->getDataId();
            auto* command = new LogicDonateAllianceUnitCommand();
            command->setSpellDataId(unit);
            executeCommand(command);
            log("donated spell %d", unit);
            m_donations += amount;
        }
    }
}

// Returns the first card that can be upgraded and paid for, or null. The deck is searched before
// the collection, so gold goes to the cards in play first, and both are walked from the last entry
// down.
LogicSpell* LogicProgressSimulator::findUpgradableSpell() const
{
    const int32_t gold = m_home.getAvatar()->getGold();
    // The price is looked up for the level after the current one. Empty deck slots come back as
    // null and are skipped.
    auto affordable = [gold](const LogicSpell* spell) {
        return spell != nullptr && spell->canUpgrade() &&
               gold >= LogicStaticData::getUnitUpgradeCost(spell->getLevel() + 1, spell->getDataId());
    };
    const LogicSpellDeck* deck = m_home.getSpellDeck();
    for (int32_t slot = LogicSpellDeck::SIZE - 1; slot >= 0; --slot) {
        if (affordable(deck->getSpell(slot))) {
            return deck->getSpell(slot);
        }
    }
    const LogicSpellCollection* collection = m_home.getSpellCollection();
    for (int32_t i = collection->getSpellCount() - 1; i >= 0; --i) {
        if (affordable(collection->getSpellAt(i))) {
            return collection->getSpellAt(i);
        }
    }
    return nullptr;
}

void LogicProgressSimulator::upgradeCards()
{
    LogicSpell* spell = findUpgradableSpell();
    if (spell == nullptr) {
        return;
    }
    auto* command = new LogicUpgradeSpellCommand();
    command->setSpell(spell->getDataId());
    // Asked for before the command runs, since the upgrade changes the card on which the price
    // depends.
    const int32_t cost = command->getGoldCost(&m_home);
    executeCommand(command);
    log("%d upgraded to level %d (with %d gold %d gems)", spell->getDataId(), spell->getLevel() + 1, cost, 0);
}

// Returns the lowest reward that is reached but not collected, or -1. Stopping at the first one
// out of reach relies on the needed points rising with the index. With needs of 20, 50 and 100 and
// a score of 60, the result is 0, then 1 once the first is collected, then -1.
int32_t LogicProgressSimulator::findProgressChest() const
{
    const int32_t score = m_home.getAvatar()->getScore();
    for (int32_t i = 0; i < LogicStaticData::getProgressRewardCount(); ++i) {
        if (score < LogicStaticData::getProgressRewardNeededPoints(i)) {
            return -1;
        }
        if (!m_home.isProgressChestCollected(i)) {
            return i;
        }
    }
    return -1;
}

void LogicProgressSimulator::collectProgressChest()
{
    const int32_t index = findProgressChest();
    if (index < 0) {
        return;
    }
    auto* command = new LogicCollectProgressChestCommand();
    command->setIndex(index);
    executeCommand(command);
    // The collected reward turns up as the home's purchased chest and is opened in the same turn.
    // When there is none, the step ends here.
    if (LogicChest* bought = m_home.getClientHome()->getPurchasedChest()) {
        openChest(bought, kSimProgressChest);
    }
}

// Swaps the deck card with the highest score for the collection card with the lowest, one pair
// before each battle. Since score changes go to the deck's cards, this rotates the cards so that
// all of them gain score over time.
void LogicProgressSimulator::tuneDeck()
{
    const LogicSpellDeck* deck = m_home.getSpellDeck();
    int32_t highSlot = -1;
    int32_t highScore = 0;
    for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot) {
        const LogicSpell* spell = deck->getSpell(slot);
        if (spell != nullptr && (highSlot < 0 || spell->getScore() > highScore)) {
            highSlot = slot;
            highScore = spell->getScore();
        }
    }
    const LogicSpellCollection* collection = m_home.getSpellCollection();
    int32_t lowIndex = -1;
    int32_t lowScore = 0;
    for (int32_t i = 0; i < collection->getSpellCount(); ++i) {
        const LogicSpell* spell = collection->getSpellAt(i);
        if (spell != nullptr && (lowIndex < 0 || spell->getScore() < lowScore)) {
            lowIndex = i;
            lowScore = spell->getScore();
        }
    }
    // Needs a card on both sides and a strictly lower score in the collection. Deck scores of 30
    // and 12 against 5 and 9 swap the 30 for the 5; equal scores are left alone, which avoids
    // pointless swaps.
    if (highSlot >= 0 && lowIndex >= 0 && lowScore < highScore) {
        auto* command = new LogicSwapSpellsCommand();
        command->setFromCollection(lowIndex, highSlot);
        executeCommand(command);
    }
}

void LogicProgressSimulator::applyScoreChange(int32_t scoreChange)
{
    // The change goes to the deck's cards as a battle reward spreads it.
    LogicAddBattleRewardsCommand spread;
    // The command is used only for its way of splitting a score. It is never executed, so it can
    // live on the stack instead of going through executeCommand().
    spread.distributeSpellScore(*m_home.getSpellDeck(), scoreChange);
    for (int32_t i = spread.getSpellScoreCount() - 1; i >= 0; --i) {
        if (const LogicAddBattleRewardsCommand::SpellScore* entry = spread.getSpellScore(i)) {
            m_home.addSpellScore(entry->dataId, entry->amount);
        }
    }
}

// Settles one battle without playing it: the win table gives the result, and the score, chest,
// gold and counters are then applied to the avatar. The old score and arena are kept at the start,
// because the exchange changes them and the later steps need the difference.
void LogicProgressSimulator::simulateBattle()
{
    tuneDeck();
    // The battle only computes the score exchange: no match runs, and the
    // avatars stay with their owners.
    LogicGameBattle battle(2, false);
    LogicClientAvatar* avatar = m_home.getAvatar();
    LogicClientHome* chests = m_home.getClientHome();
    const LogicSpellDeck* deck = m_home.getSpellDeck();
    bool won = nextBattleWon();
    // Drawn before the stop check below, so a win that is turned into a loss there keeps the extra
    // star.
    const int32_t stars = m_pTwister->rand(3) + (won ? 1 : 0);
    avatar->setCrownCount(stars);
    const int32_t oldScore = avatar->getScore();
    const int32_t oldArena = avatar->getArena();
    // The opponent mirrors the player: same score, arena and deck.
    m_pOpponent->setScore(oldScore);
    m_pOpponent->setArena(oldArena);
    m_pOpponent->setReservedInt(0, oldArena == 0 ? -1 : 12);
    m_pOpponent->setReservedInt(1, oldArena == 0 ? -1 : 34);

    // Looks ahead at what a win would bring. With a stop score of 1000, a score of 980 and a gain
    // of 30, the limit would be met, so the run stops and the battle is booked as a loss, which
    // keeps the score below the limit. This happens even if the table had a loss here.
    if (m_stopScore != -1) {
        const int32_t deckScore = deck->getTotalScore();
        const int32_t exchange = LogicGameBattle::computeScoreExchange(deckScore, oldScore, deckScore, oldScore, 0);
        if (exchange != -1) {
            const int32_t gain = LogicGameBattle::exchangeWinnerChange(exchange);
            if (oldScore + gain >= m_stopScore) {
                m_stopped = true;
                m_remainingSeconds = 0;
                won = false;
            }
        }
    }

    if (won) {
        char chestText[16] = "-";
        const int32_t kind = avatar->getBattleChestDataKind();
        if (chests->hasFreeSlot() && kind >= 0) {
            const int32_t type = avatar->drawBattleChestType(m_pTwister->rand(kSimChestSeedRange));
            LogicChest* chest = chests->createChest(kind, type, avatar->getChestArena());
            chest->setSource(oldArena == 0 ? kSimFirstArenaChestSource : kSimBattleChestSource);
            chest->setNew(true);
            // A chest that finds a slot passes to the home; otherwise it still belongs to this
            // method and is deleted.
            if (chests->putChestInSlot(chest, -1, true)) {
                std::snprintf(chestText, sizeof(chestText), "%d", type);
            } else {
                delete chest;
            }
        }
        // Gold is paid only for a limited number of wins per day. The win is counted even when the
        // arena's gold is 0, and run() clears the count at midnight.
        if (avatar->getDailyWinRewardCount() < LogicStaticData::getDailyWinRewardLimit()) {
            avatar->setDailyWinRewardCount(avatar->getDailyWinRewardCount() + 1);
            const int32_t gold = LogicStaticData::getArenaBattleRewardGold(oldArena);
            if (gold > 0) {
                avatar->receiveGold(gold, 0, 0, kSimBattleGoldSource, -1, -1, -1);
            }
        }
        // The winner goes first and the loser second, so the lost case below passes the same two
        // avatars the other way round.
        battle.applyScoreExchange(avatar, m_pOpponent, deck, deck);
        applyScoreChange(avatar->getScore() - oldScore);
        // Wins in arena 0 go to extra counter 1 and leave the normal win count untouched.
        if (oldArena == 0) {
            avatar->setExtraCounter(1, avatar->getExtraCounter(1) + 1);
        } else {
            avatar->setBattleWinCount(avatar->getBattleWinCount() + 1);
        }
        log("battle won, stars:%d score:%d chest:%s", stars, avatar->getScore(), chestText);
    } else {
        avatar->setBattleLoseCount(avatar->getBattleLoseCount() + 1);
        battle.applyScoreExchange(m_pOpponent, avatar, deck, deck);
        applyScoreChange(avatar->getScore() - oldScore);
        log("battle lost, stars:%d score:%d", stars, avatar->getScore());
    }

    avatar->setBattleCount(avatar->getBattleCount() + 1);
    if (LogicAvatarChangeListener* listener = avatar->getChangeListener()) {
        // Told only after the avatar is fully updated. The score change is negative after a loss,
        // and the arena is compared with the one held before the exchange.
        listener->battleStatsChanged(avatar->getScore() - oldScore, won ? 1 : 0, won ? 0 : 1, 0);
        if (avatar->getArena() != oldArena) {
            listener->arenaChanged(oldArena, avatar->getArena());
        }
    }
    if (avatar->getArena() != oldArena) {
        log("arena changed to %d", avatar->getArena());
    }
    ++m_battlesToday;
    ++m_battleCount;
}

// Turns the home into that of a beginner: chests, cards, currencies, score, level and counters are
// cleared, then the starting deck is dealt. The simulator's own clock and statistics are left
// alone. Without an avatar or a client home it only warns and changes nothing.
void LogicProgressSimulator::resetToNewPlayer()
{
    LogicClientAvatar* avatar = m_home.getAvatar();
    LogicClientHome* chests = m_home.getClientHome();
    if (avatar == nullptr || chests == nullptr) {
        Debugger::warning("LogicProgressSimulator: no avatar");
        return;
    }
    // Collected on both sides of the tick, so that a free chest the tick brings out is gone as
    // well.
    chests->collectFreeChest(-1);
    m_home.tick();
    chests->collectFreeChest(-1);
    chests->collectStarChest(avatar, -1);
    chests->clear();
    m_home.getSpellCollection()->destroySpells();
    m_home.getSpellDeck()->destroySpells();

    // Spends exactly what the avatar holds. Without a modifier the diamonds and gold stay as they
    // are.
    if (LogicAvatarModifier* modifier = m_home.getAvatarModifier()) {
        modifier->useDiamonds(kSimResetSource, avatar->getDiamonds());
        modifier->spendGold(kSimResetSource, avatar->getGold(), 0);
    }
    avatar->setScore(NEW_PLAYER_SCORE);
    avatar->setArena(1);
    avatar->setExpLevel(1);
    // A new player has no experience points either; left over, they would
    // level the reset avatar up at its first reward.
    avatar->setExpPoints(0);
    avatar->setChestCount(0);
    avatar->setCrownCount(0);
    avatar->setBattleCount(0);
    avatar->setBattleWinCount(0);
    avatar->setBattleLoseCount(0);
    for (int32_t i = 0; i < LogicClientAvatar::EXTRA_COUNTER_COUNT; ++i) {
        avatar->setExtraCounter(i, 0);
    }
    avatar->resetChestCycle();
    // The new deck must be in place before the starting score is spread, because
    // applyScoreChange() hands the score to the cards of the home's current deck.
    m_home.setSpellDeck(LogicSpellDeck::createFromIds(NEW_PLAYER_DECK));
    applyScoreChange(NEW_PLAYER_SCORE);
}
