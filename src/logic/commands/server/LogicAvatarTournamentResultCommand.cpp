/*
 * Closes a season for the avatar: it works out the reset score, stores the season's result,
 * updates the best-season record and sets the season chest. execute first reads what it needs from
 * the avatar, since the setters that follow overwrite the score and season best used in the sums.
 * The listener is told about the result before the arena is updated, and about the arena only if
 * it changed. The season id stored as the last tournament id is what stops a second run.
 */
#include "logic/commands/server/LogicAvatarTournamentResultCommand.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "codec/ByteStream.h"

LogicAvatarTournamentResultCommand::LogicAvatarTournamentResultCommand()
    : m_seasonId(0), m_unused{0, 0}, m_score(0), m_rank(0), m_prestigeGain(0)
{
}

LogicAvatarTournamentResultCommand::~LogicAvatarTournamentResultCommand() = default;

void LogicAvatarTournamentResultCommand::destruct()
{
    m_seasonId = 0;
    m_unused[0] = 0;
    m_unused[1] = 0;
    m_score = 0;
    m_rank = 0;
    m_prestigeGain = 0;
    LogicServerCommand::destruct();
}

int32_t LogicAvatarTournamentResultCommand::execute(LogicRealtimeListener* level, int32_t)
{
    LogicClientAvatar* avatar = level != nullptr ? level->getAvatar() : nullptr;
    LogicHome* home = getHome(level);
    // A season already recorded on the avatar returns 0 like a success, with nothing changed.
    if (avatar == nullptr || home == nullptr || m_seasonId == avatar->getLastTournamentId()) {
        return 0;
    }
    // A command without a positive score falls back to the avatar's current one; if that is below
    // 1 too, nothing is reset and 100 is returned.
    const int32_t score = m_score >= 1 ? m_score : avatar->getScore();
    if (score < 1) {
        return 100;
    }
    const int32_t gain = m_prestigeGain > 0 ? m_prestigeGain : 0;
    const int32_t threshold = LogicStaticData::getLeagueScoreThreshold();
    int32_t newScore = LogicStaticData::getSeasonResetScore(score);
    // The reset never takes the score below the league threshold, and a lower score is lifted up
    // to it.
    newScore = newScore > threshold ? newScore : threshold;
    const int32_t aboveThreshold = avatar->getSeasonBestScore() - threshold;
    // The larger of the two counts, and it can't be negative because gain is at least 0. With a
    // threshold of 4000 and a gain of 200, a season best of 4600 gives 600 points, while 3900
    // gives -100 and so the gain of 200 is used.
    const int32_t chestPoints = aboveThreshold > gain ? aboveThreshold : gain;

    avatar->setScore(newScore);
    avatar->setSeasonBestScore(newScore);
    avatar->setPrestige(avatar->getPrestige() + gain);
    avatar->setLastSeasonId(m_seasonId);
    avatar->setLastSeasonScore(score);
    avatar->setLastSeasonRank(m_rank);
    avatar->setLastSeasonPrestigeGain(gain);
    avatar->setLastTournamentId(m_seasonId);

    // A best season id of 0 means no record yet. A lower rank number wins, and score decides only
    // between equal ranks: rank 5 with 5000 replaces rank 5 with 4900, but rank 6 does not replace
    // rank 5 at any score.
    const bool best = avatar->getBestSeasonId() == 0 || m_rank < avatar->getBestSeasonRank() ||
                      (m_rank == avatar->getBestSeasonRank() && score > avatar->getBestSeasonScore());
    if (best) {
        avatar->setBestSeasonId(m_seasonId);
        avatar->setBestSeasonRank(m_rank);
        avatar->setBestSeasonScore(score);
    }
    home->applySeasonScore(newScore);

    int32_t seasonChest = -1;
    if (LogicClientHome* clientHome = home->getClientHome()) {
        // Zero points means no season chest, stored as -1, and no boost.
        if (chestPoints < 1) {
            clientHome->setSeasonChest(-1);
            clientHome->setSeasonBoost(0);
        } else {
            clientHome->setSeasonChest(LogicStaticData::getLeagueIndex(chestPoints));
            clientHome->setSeasonBoost(LogicStaticData::getSeasonRankBoost(m_rank));
        }
        seasonChest = clientHome->getSeasonChest();
    }
    LogicAvatarChangeListener* listener = avatar->getChangeListener();
    if (listener != nullptr) {
        listener->seasonResultApplied(m_seasonId, score, m_rank, gain, best, seasonChest);
    }
    // Taken before updateArena so the two arenas can be compared afterwards.
    const int32_t oldArena = avatar->getArena();
    avatar->updateArena();
    if (listener != nullptr && avatar->getArena() != oldArena) {
        listener->arenaChanged(oldArena, avatar->getArena());
    }
    return 0;
}

void LogicAvatarTournamentResultCommand::encode(ChecksumEncoder& encoder) const
{
    // The order of this list is the wire order and must match the reads in decode.
    for (int32_t value : {m_seasonId, m_unused[0], m_unused[1], m_score, m_rank, m_prestigeGain}) {
        encoder.writeInt(value);
    }
    LogicServerCommand::encode(encoder);
}

void LogicAvatarTournamentResultCommand::decode(ByteStream& stream)
{
    m_seasonId = stream.readInt();
    m_unused[0] = stream.readInt();
    m_unused[1] = stream.readInt();
    m_score = stream.readInt();
    m_rank = stream.readInt();
    m_prestigeGain = stream.readInt();
    LogicServerCommand::decode(stream);
}
