/*
 * Walks a player through a fixed graph of numbered steps on one of two paths. tick chooses the
 * next step when none is chosen, completeStep makes it current and clears the choice, and the
 * following tick chooses again until LAST_STEP. The step state belongs to each object, while the
 * analytics target, the clock and the last reported steps are shared by the whole process. Fixed
 * tables give the gold, score and opponent change of the battle steps.
 */
#include "logic/home/records/LogicTutorialProgress.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/text/String.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/system/Time.h"
#include "logic/avatar/LogicAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/commands/server/LogicAddBattleRewardsCommand.h"
#include "logic/home/records/LogicTutorialAnalytics.h"
#include "codec/ByteStream.h"

namespace {

// One copy for the process, so all LogicTutorialProgress objects share the repeat check. -1 means
// nothing reported yet.
struct TutorialReports {
    LogicTutorialAnalytics* analytics = nullptr;
    LogicTutorialProgress::MillisecondClock clock = nullptr;
    int32_t lastStarted = -1;
    int32_t lastEnded = -1;
    uint32_t stepStartMs = 0;
};

TutorialReports& tutorialReports()
{
    static TutorialReports reports;
    return reports;
}

} // namespace

LogicTutorialProgress::LogicTutorialProgress()
{
    reset();
}

void LogicTutorialProgress::reset()
{
    m_currentStep = 0;
    m_nextStep = 0;
    m_alternativePath = 1;
}

void LogicTutorialProgress::setAnalytics(LogicTutorialAnalytics* analytics)
{
    tutorialReports().analytics = analytics;
}

void LogicTutorialProgress::setClock(MillisecondClock clock)
{
    tutorialReports().clock = clock;
}

void LogicTutorialProgress::resetReportedSteps()
{
    tutorialReports().lastStarted = -1;
    tutorialReports().lastEnded = -1;
    tutorialReports().stepStartMs = 0;
}

uint32_t LogicTutorialProgress::now()
{
    const MillisecondClock clock = tutorialReports().clock;
    return clock != nullptr ? clock() : f::Time::getMilliseconds();
}

void LogicTutorialProgress::reportEnded(int32_t step)
{
    TutorialReports& reports = tutorialReports();
    if (step == reports.lastEnded) {
        return;
    }
    if (reports.analytics != nullptr) {
        // The unsigned difference survives the millisecond counter wrapping: start 0xFFFFFC00 and
        // now 0x400 give 2048 ms, sent as 2 seconds.
        const uint32_t elapsedMs = now() - reports.stepStartMs;
        reports.analytics->stepEnded(step, true, static_cast<int32_t>(elapsedMs / 1000));
    }
    reports.lastEnded = step;
}

void LogicTutorialProgress::tick(const LogicAvatar*)
{
    // completeStep clears m_nextStep even at the end, so the finished state is put back here.
    if (m_currentStep == LAST_STEP) {
        m_nextStep = LAST_STEP;
        return;
    }
    // A chosen step waits here until completeStep clears it. 0 can mean none chosen because
    // getNextStep never returns 0.
    if (m_nextStep != 0) {
        return;
    }
    m_nextStep = getNextStep(m_currentStep);
    TutorialReports& reports = tutorialReports();
    if (m_nextStep != reports.lastStarted) {
        if (reports.analytics != nullptr) {
            reports.analytics->stepStarted(m_nextStep);
        }
        reports.lastStarted = m_nextStep;
        reports.stepStartMs = now();
    }
    // The last step needs no completeStep: it becomes current and is reported as ended in the tick
    // that chooses it.
    if (m_nextStep == LAST_STEP) {
        m_currentStep = LAST_STEP;
        reportEnded(LAST_STEP);
    }
}

// The main path runs 0, 1 to 6, 10 to 13, 20 to 23, 30 to 32, 40, 50. The alternative runs 0, 100,
// 2 to 6, 105, 11 to 13, 110, 21, 31, 32, 40, 50. An unknown step goes to LAST_STEP, as 40 does.
int32_t LogicTutorialProgress::getNextStep(int32_t step) const
{
    const bool alternative = m_alternativePath != 0;
    switch (step) {
    case 0: return alternative ? 100 : 1;
    case 1:
    case 100: return 2;
    case 2:
    case 3:
    case 4:
    case 5: return step + 1;
    case 6: return alternative ? 105 : 10;
    case 10:
    case 105: return 11;
    case 11:
    case 12: return step + 1;
    case 13: return alternative ? 110 : 20;
    case 20:
    case 110: return 21;
    case 21: return alternative ? 31 : 22;
    case 22: return 23;
    case 23: return 30;
    case 30: return 31;
    case 31: return 32;
    case 32: return 40;
    default: return LAST_STEP;
    }
}

// Needs a step chosen by tick. If called again before the next tick, m_nextStep is 0 and the
// current step goes back to 0.
int32_t LogicTutorialProgress::completeStep()
{
    m_currentStep = m_nextStep;
    m_nextStep = 0;
    reportEnded(m_currentStep);
    return m_currentStep;
}

void LogicTutorialProgress::setFinished()
{
    m_currentStep = LAST_STEP;
    m_nextStep = LAST_STEP;
}

int32_t LogicTutorialProgress::getGoldReward(int32_t step)
{
    switch (step) {
    case 1:
    case 10:
    case 20:
    case 30: return 5;
    case 100:
    case 105:
    case 110: return 7;
    default: return 0;
    }
}

// Each path adds up to 100: 27 + 24 + 26 + 23 and 30 + 32 + 38. isBattleStep takes a non-zero
// value here as the mark of a battle, so a reward for another step would turn it into one.
int32_t LogicTutorialProgress::getScoreReward(int32_t step)
{
    switch (step) {
    case 1: return 27;
    case 10: return 24;
    case 20: return 26;
    case 30: return 23;
    case 100: return 30;
    case 105: return 32;
    case 110: return 38;
    default: return 0;
    }
}

bool LogicTutorialProgress::isNextStepBattle() const
{
    if (m_alternativePath != 0) {
        return m_nextStep == 100 || m_nextStep == 105 || m_nextStep == 110;
    }
    return m_nextStep == 1 || m_nextStep == 10 || m_nextStep == 20 || m_nextStep == 30;
}

bool LogicTutorialProgress::fillBattleResult(const LogicAvatar* avatar, bool won, int32_t step,
                                             BattleResult& result) const
{
    if (avatar == nullptr || step < 0) {
        return false;
    }
    // A win at step 1 gives the player 27 and the opponent -10; a loss gives 0 and 10. A step
    // without a battle still returns true, with the two opponent fields as the caller passed them.
    const int32_t gain = won ? getScoreReward(step) : 0;
    result.scoreChange = gain;
    result.newScore = avatar->getScore() + gain;
    int32_t opponent = 0;
    switch (step) {
    case 1:
    case 100: opponent = -10; break;
    case 10:
    case 105: opponent = -14; break;
    case 20:
    case 110: opponent = -17; break;
    case 30: opponent = -20; break;
    default: return true;
    }
    result.hasOpponentChange = true;
    result.opponentScoreChange = won ? opponent : -opponent;
    return true;
}

void LogicTutorialProgress::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_currentStep);
    encoder.writeVInt(m_nextStep);
    encoder.writeVInt(m_alternativePath);
}

void LogicTutorialProgress::decode(ByteStream& stream)
{
    m_currentStep = stream.readVInt();
    m_nextStep = stream.readVInt();
    m_alternativePath = stream.readVInt();
}

// tut_a holds the next step and tut_t the path, so a step chosen but not completed is still chosen
// after a reload.
void LogicTutorialProgress::saveToJSON(LogicJSONObject* object) const
{
    LogicJSONHelper::putInt(object, "tut_c", m_currentStep);
    LogicJSONHelper::putInt(object, "tut_a", m_nextStep);
    LogicJSONHelper::putInt(object, "tut_t", m_alternativePath);
}

void LogicTutorialProgress::loadFromJSON(const LogicJSONObject* object)
{
    m_currentStep = LogicJSONHelper::getInt(object, "tut_c", 0);
    m_nextStep = LogicJSONHelper::getInt(object, "tut_a", 0);
    // A home still at the first step takes the alternative path.
    m_alternativePath = m_currentStep != 0 ? LogicJSONHelper::getInt(object, "tut_t", 0) : 1;
}

void LogicTutorialProgress::applyBattleRewards(const LogicAvatar* /*avatar*/, LogicAddBattleRewardsCommand& command,
                                               LogicSpellDeck* deck, int32_t amount)
{
    if (deck == nullptr) {
        return;
    }
    // This must come before the loop, which reads the score entries from the command.
    command.distributeSpellScore(*deck, amount);
    for (int32_t i = 0; i < command.getSpellScoreCount(); ++i) {
        const LogicAddBattleRewardsCommand::SpellScore* entry = command.getSpellScore(i);
        if (entry == nullptr) {
            continue;
        }
        if (LogicSpell* spell = deck->getSpellByData(entry->dataId)) {
            spell->addScore(entry->amount);
        }
    }
}
