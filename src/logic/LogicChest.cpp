/*
 * Keeps a chest's state and owns its unlock timer. The timer's presence alone marks the chest as
 * unlocking, so one that has run out still counts until destruct removes it.
 */
#include "logic/LogicChest.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/LogicTimer.h"

// The data id of -1 is what makes isValid answer false.
LogicChest::LogicChest() : LogicChest(-1, 0, 0) {}

LogicChest::LogicChest(int32_t dataId, int32_t type, int32_t level)
    : m_dataId(dataId),
      m_level(level),
      m_type(type),
      m_pUnlockTimer(nullptr),
      m_rank(0),
      m_crownCount(0),
      m_survivalGroup(0),
      m_boost(0),
      m_reported(false),
      m_unlocked(false),
      m_hasRank(false),
      m_survival(false)
{
}

LogicChest::~LogicChest()
{
    delete m_pUnlockTimer;
}

void LogicChest::destruct()
{
    delete m_pUnlockTimer;
    // Nulled so that the destructor, or a second destruct, does not delete the timer again.
    m_pUnlockTimer = nullptr;
    m_dataId = -1;
    m_level = 0;
    m_type = 0;
    m_rank = 0;
    m_crownCount = 0;
    m_survivalGroup = 0;
    m_boost = 0;
    m_reported = false;
    m_unlocked = false;
    m_hasRank = false;
    m_survival = false;
}

void LogicChest::setSurvival(bool survival, int32_t group)
{
    m_survival = survival;
    m_survivalGroup = group;
}

// Any rank sets the flag, so a rank of 0 differs from none.
void LogicChest::setRank(int32_t rank)
{
    m_rank = rank;
    m_hasRank = true;
}

void LogicChest::startTimer(int32_t seconds, int32_t timestamp)
{
    delete m_pUnlockTimer;
    m_pUnlockTimer = new LogicTimer();
    m_pUnlockTimer->start(seconds, timestamp);
}

int32_t LogicChest::getRemainingUnlockSeconds() const
{
    return m_pUnlockTimer != nullptr ? m_pUnlockTimer->getRemainingSeconds() : 0;
}

// Looked up from type and boost; a running timer has no influence.
int32_t LogicChest::getUnlockSeconds() const
{
    return LogicStaticData::getChestUnlockSeconds(1, m_type, m_boost);
}
