/*
 * Frees a challenge's event and its two card pools together, which requires that the pools be
 * separate objects.
 */
#include "logic/home/records/LogicChallengePools.h"

#include "foundation/data/tables/LogicCardPool.h"
#include "foundation/data/tables/LogicChallengeEventData.h"

LogicChallengePools::LogicChallengePools(LogicChallengeEventData* event, LogicCardPool* pool0, LogicCardPool* pool1)
    : m_pEvent(event), m_pPool0(pool0), m_pPool1(pool1)
{
}

LogicChallengePools::~LogicChallengePools()
{
    // The test is for clear(), which needs a pool; the event goes straight to delete, which
    // accepts null.
    if (m_pPool0 != nullptr) {
        m_pPool0->clear();
        delete m_pPool0;
    }
    if (m_pPool1 != nullptr) {
        m_pPool1->clear();
        delete m_pPool1;
    }
    delete m_pEvent;
}
