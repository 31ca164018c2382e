/*
 * Tracks one challenge from pending to current. startPendingChallenge does the move: it asks
 * getStartBlocker, resets the progress word, draws new pools from the seed, then updates the
 * recent list and shrinks the weight bonuses of the cards drawn. Progress words hold the wins in
 * the low 24 bits and the claimed tiers in the top 8.
 */
#include "logic/home/records/LogicChallengeProgress.h"

#include "foundation/data/tables/LogicCardPool.h"
#include "foundation/data/tables/LogicChallengeData.h"
#include "foundation/data/tables/LogicChallengeDefData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/util/LogicIntArray.h"
#include "foundation/util/LogicRandom.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicHome.h"
#include "logic/home/records/LogicChallengePools.h"

LogicChallengeProgress::LogicChallengeProgress() : m_pPools(nullptr)
{
    init();
}

LogicChallengeProgress::~LogicChallengeProgress()
{
    delete m_pPools;
}

void LogicChallengeProgress::init()
{
    // The two zero words make indexes 0 and 1 valid for the progress methods. The pools are not
    // touched here, so destroy has to delete them before calling this.
    m_progress.clear();
    m_progress.add(0);
    m_progress.add(0);
    m_recentChallenges.clear();
    m_weightBonuses.clear();
    m_blockedState = -1;
    m_currentChallenge = -1;
    m_pendingChallenge = -1;
    m_reserved0 = -1;
    m_reserved1 = -1;
    m_poolSeed = 0;
    m_reserved2 = 0;
    m_tries = 0;
    m_maxTries = 10;
    m_triesArg = 0;
    m_arena = 0;
}

void LogicChallengeProgress::destroy()
{
    delete m_pPools;
    m_pPools = nullptr;
    init();
}

void LogicChallengeProgress::addProgress(LogicHome*, int32_t index, int32_t n)
{
    const uint32_t word = static_cast<uint32_t>(m_progress.get(index));
    // The mask keeps a carry out of the claimed tiers: 0x01000003 plus 2 becomes 0x01000005.
    const uint32_t progress = ((word & 0xFFFFFFu) + static_cast<uint32_t>(n)) & 0xFFFFFFu;
    m_progress.set(index, static_cast<int32_t>((word & 0xFF000000u) | progress));
}

void LogicChallengeProgress::addClaimedTiers(int32_t index, int32_t n)
{
    const uint32_t word = static_cast<uint32_t>(m_progress.get(index));
    m_progress.set(index, static_cast<int32_t>(word + (static_cast<uint32_t>(n) << 24)));
}

void LogicChallengeProgress::addTries(int32_t n)
{
    const int64_t tries = static_cast<int64_t>(m_tries) + n;
    // Capped at the maximum, so 8 tries plus 5 with a maximum of 10 gives 10. The 64-bit sum
    // cannot overflow before the comparison.
    m_tries = tries < m_maxTries ? static_cast<int32_t>(tries) : m_maxTries;
}

int32_t LogicChallengeProgress::getStartBlocker() const
{
    if (m_blockedState != -1) {
        return 2;
    }
    if (m_currentChallenge < 0) {
        return 0;
    }
    const LogicChallengeDefData* definition = LogicStaticData::findChallengeDefinition(m_currentChallenge);
    if (definition == nullptr) {
        return 0;
    }
    // A tier index of 1 with one tier claimed still blocks; with two claimed the start is free.
    return definition->getTierIndexForValue(getProgress(0)) >= getClaimedTiers(0) ? 1 : 0;
}

void LogicChallengeProgress::startPendingChallenge(LogicHome* home)
{
    LogicClientAvatar* avatar = home != nullptr ? home->getAvatar() : nullptr;
    if (m_maxTries == 0 && avatar != nullptr) {
        m_triesArg = 9;
        m_arena = avatar->getArena();
        m_tries = 0;
        m_maxTries = 10;
    }
    // Has to run before the lines below, since the blocker is worked out from the old challenge
    // and its progress word.
    if (m_pendingChallenge < 0 || getStartBlocker() != 0) {
        return;
    }
    m_currentChallenge = m_pendingChallenge;
    m_pendingChallenge = -1;
    // Clears the wins and the claimed tiers at once, as they share the word.
    m_progress.set(0, 0);

    delete m_pPools;
    // Stays null when the challenge is not found, so getPools never returns the deleted pools.
    m_pPools = nullptr;
    const LogicChallengeData* challenge = LogicStaticData::findChallenge(m_currentChallenge);
    if (challenge != nullptr && home != nullptr) {
        // One generator feeds the event, the player's deck and the enemy's deck in turn, so
        // reordering these draws would change the result for the same seed.
        LogicRandom random(m_poolSeed);
        // The draws get a copy, so nothing they do to it reaches m_weightBonuses, which is shrunk
        // further down.
        LogicIntArray bonuses;
        for (int32_t i = 0; i < m_weightBonuses.size(); ++i) {
            bonuses.add(m_weightBonuses.get(i));
        }
        LogicChallengeEventData* event = challenge->drawEvent(*home, random);
        LogicCardPool* pool0 = challenge->drawDeck(*home, random, LogicChallengeData::SIDE_PLAYER, &bonuses);
        LogicCardPool* pool1 = challenge->drawDeck(*home, random, LogicChallengeData::SIDE_ENEMY, &bonuses);
        // Cloned, not shared, because LogicChallengePools deletes both pools.
        if (pool1 == nullptr && pool0 != nullptr) {
            pool1 = pool0->clone();
        }
        m_pPools = new LogicChallengePools(event, pool0, pool1);
    }
    if (avatar != nullptr && avatar->getChangeListener() != nullptr) {
        avatar->getChangeListener()->challengeRecordChanged();
    }
    // Drops the oldest entry at index 3 first, so the list holds at most four with the newest in
    // front.
    if (m_recentChallenges.size() > RECENT_COUNT - 1) {
        m_recentChallenges.remove(RECENT_COUNT - 1);
    }
    m_recentChallenges.add(0, m_currentChallenge);

    const LogicCardPool* pool0 = m_pPools != nullptr ? m_pPools->getPool(0) : nullptr;
    for (int32_t i = 0; pool0 != nullptr && i < pool0->getEntryCount(); ++i) {
        const int32_t unit = pool0->getUnitAt(i);
        for (int32_t j = 0; j < m_weightBonuses.size(); ++j) {
            const int32_t word = m_weightBonuses.get(j);
            // Only the player's pool counts here. Unit 5 with bonus 60 is 0x5003C and becomes
            // 0x50003; a bonus under 20 would divide to zero, so its word is removed. The break
            // follows at once, so the shifted list is not walked further.
            if ((word >> 16) != unit) {
                continue;
            }
            const int32_t bonus = word & 0xFFFF;
            if (bonus < 20) {
                m_weightBonuses.remove(j);
            } else {
                m_weightBonuses.set(j, (unit << 16) | (bonus / 20));
            }
            break;
        }
    }
}
