/*
 * Takes diamonds for a chest and then opens it with its timer or at its next tier. execute finds
 * the chest by id, settles the price from the two flags, checks the balance and only then changes
 * anything. Payment comes first, then the report to the avatar's listener, then the chest.
 * getDiamondCost gives the default price, which either flag replaces.
 */
#include "logic/commands/home/LogicSpeedUpBattleChestCommand.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "codec/ByteStream.h"

LogicSpeedUpBattleChestCommand::LogicSpeedUpBattleChestCommand() : m_chestId(-1), m_open(false), m_raiseTier(false) {}

LogicSpeedUpBattleChestCommand::~LogicSpeedUpBattleChestCommand() = default;

void LogicSpeedUpBattleChestCommand::destruct()
{
    m_chestId = -1;
    m_open = false;
    m_raiseTier = false;
    LogicCommand::destruct();
}

int32_t LogicSpeedUpBattleChestCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    LogicChest* chest = home->getClientHome()->getChestById(m_chestId);
    if (chest == nullptr) {
        return 2;
    }
    // Must come before pricing: getDiamondCost gives 0 for a reported chest, which would pass as a
    // free one.
    if (chest->isReported()) {
        return 4;
    }
    int32_t cost = getDiamondCost(level);
    const int32_t next = LogicStaticData::getChestNextScoreThreshold(chest->getDataId(), chest->getType(), chest->getBoost());
    // Raising the tier takes precedence for the price: with both flags set, the tier price applies
    // and the chest is still announced as opened below.
    if (m_raiseTier) {
        if (!chest->hasNextTier()) {
            return 50;
        }
        // No usable threshold means no unlock time to price, so this stops before the cost is
        // computed.
        if (next < 1) {
            return 51;
        }
        // Priced as a time skip over the unlock seconds that belong to the next threshold.
        cost = LogicStaticTables::getTimeSkipCost(
            LogicStaticTables::getChestUnlockSeconds(chest->getDataId(), chest->getType(), next));
    } else if (m_open) {
        cost = LogicStaticData::getChestSpeedUpCost(chest->getDataId(), chest->getType(), next);
    }
    LogicClientAvatar* avatar = getAvatar(level);
    // Done before the mode test, so a player who can't pay gets 6 in either mode.
    if (avatar == nullptr || !avatar->hasEnoughDiamonds(cost)) {
        return 6;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    avatar->useDiamonds(cost);
    if (LogicAvatarChangeListener* listener = avatar->getChangeListener()) {
        // The third argument depends on the chest's source: source 1 gives 3, any other gives 2.
        listener->diamondsSpent(0, chest->getDataId(), chest->getSource() == 1 ? 3 : 2, cost, 1);
    }
    if (m_raiseTier) {
        chest->openAtNextTier(cost);
    } else {
        chest->openWithTimer(cost);
    }
    // Separate from the branch above: without m_open the chest is paid for and changed, but
    // neither of these calls is made.
    if (m_open) {
        chest->notifyChanged(home->getChangeListener(), 1);
        home->onChestOpened();
    }
    return 0;
}

void LogicSpeedUpBattleChestCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_chestId);
    encoder.writeBoolean(m_open);
    encoder.writeBoolean(m_raiseTier);
}

void LogicSpeedUpBattleChestCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    m_chestId = stream.readVInt();
    m_open = stream.readBoolean();
    m_raiseTier = stream.readBoolean();
}

int32_t LogicSpeedUpBattleChestCommand::getDiamondCost(LogicRealtimeListener* level) const
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    const LogicChest* chest = home->getClientHome()->getChestById(m_chestId);
    // execute has already ruled out these cases and a missing home, so its own call never gets the
    // fallback values.
    if (chest == nullptr || chest->isReported()) {
        return 0;
    }
    return LogicStaticTables::getChestSkipCost(chest);
}
