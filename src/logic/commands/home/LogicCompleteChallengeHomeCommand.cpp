/*
 * Tracks a challenge battle in the home's challenge record. Outcome 0 stores the challenge id as
 * the blocked state, and a later command with the same id and another outcome clears it, so a win
 * counts just when its start was recorded. Wins add progress until the last tier is reached. The
 * avatar's listener, if there is one, is told of the result. The mode argument is not used, so
 * every call to execute acts on the record directly.
 */
#include "logic/commands/home/LogicCompleteChallengeHomeCommand.h"

#include "foundation/data/tables/LogicChallengeDefData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/records/LogicChallengeProgress.h"
#include "codec/ByteStream.h"

LogicCompleteChallengeHomeCommand::LogicCompleteChallengeHomeCommand() : m_challengeId(-1), m_outcome(0) {}

LogicCompleteChallengeHomeCommand::~LogicCompleteChallengeHomeCommand() = default;

void LogicCompleteChallengeHomeCommand::destruct()
{
    m_challengeId = -1;
    m_outcome = 0;
    LogicCommand::destruct();
}

int32_t LogicCompleteChallengeHomeCommand::execute(LogicRealtimeListener* level, int32_t)
{
    if (level == nullptr) {
        return 1;
    }
    if (level->getLogicType() != LogicRealtimeListener::LOGIC_TYPE_HOME) {
        return 2;
    }
    // A negative id, the default, means no challenge: nothing happens and the call succeeds.
    if (m_challengeId < 0) {
        return 0;
    }
    LogicHome* home = getHome(level);
    LogicGameHome* gameHome = home != nullptr ? home->getGameHome() : nullptr;
    LogicChallengeProgress* record = gameHome != nullptr ? gameHome->getChallengeProgress() : nullptr;
    if (record == nullptr) {
        // A level without the home's challenge record cannot be a home.
        return 2;
    }
    // An unknown id leaves the definition null and the tier at -1; the start and the ends without
    // a win still go through, while a win returns 4.
    const LogicChallengeDefData* definition = LogicStaticData::findChallenge(m_challengeId) != nullptr
                                                  ? LogicStaticData::findChallengeDefinition(m_challengeId)
                                                  : nullptr;
    const int32_t tier = definition != nullptr ? definition->getTierIndexForValue(record->getProgress(0)) : -1;
    LogicClientAvatar* avatar = level->getAvatar();
    LogicAvatarChangeListener* listener = avatar != nullptr ? avatar->getChangeListener() : nullptr;

    if (m_outcome == 0) {
        if (listener != nullptr) {
            listener->challengeProgressed(0, m_challengeId, tier);
        }
        record->setBlockedState(m_challengeId);
        return 0;
    }
    // Outcome 2 is reported as 1 and outcome 3 as 2; neither compares the id with the blocked
    // state.
    if (m_outcome == 2 || m_outcome == 3) {
        if (listener != nullptr) {
            listener->challengeProgressed(m_outcome - 1, m_challengeId, tier);
        }
        record->setBlockedState(-1);
        record->startPendingChallenge(home);
        return 0;
    }
    // Any outcome other than 0, 2 and 3 is handled as a win from here on, and it must match the
    // recorded start.
    if (record->getBlockedState() != m_challengeId) {
        return 3;
    }
    record->setBlockedState(-1);
    if (definition == nullptr) {
        return 4;
    }
    int32_t report = 4;
    // Progress grows just below the last tier: with 5 tiers, tier 3 gains one and reports 3, while
    // tier 4 gains nothing and reports 4.
    if (tier < definition->getTierCount() - 1) {
        record->addProgress(home, 0, 1);
        const int32_t reached = definition->getTierIndexForValue(record->getProgress(0));
        if (definition->getTier(reached, record->getClaimedTiers(0)) == nullptr) {
            return 6;
        }
        report = 3;
    }
    if (listener != nullptr) {
        // Sends the tier from before the win, not the one reached by it.
        listener->challengeProgressed(report, m_challengeId, tier);
    }
    return 0;
}

void LogicCompleteChallengeHomeCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_challengeId);
    encoder.writeVInt(m_outcome);
}

void LogicCompleteChallengeHomeCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    m_challengeId = stream.readVInt();
    m_outcome = stream.readVInt();
}
