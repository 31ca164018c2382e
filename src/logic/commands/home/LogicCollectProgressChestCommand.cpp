/*
 * Grants the chest of one progress reward, chosen by m_index, as the home's purchased chest. The
 * index arrives through decode or setIndex, and execute checks it against the static table, the
 * collected flags and the avatar's score before it changes anything. When the mode does not apply,
 * a passing check returns 0 with no effect.
 */
#include "logic/commands/home/LogicCollectProgressChestCommand.h"

#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "codec/ByteStream.h"

LogicCollectProgressChestCommand::LogicCollectProgressChestCommand() : m_index(0) {}

LogicCollectProgressChestCommand::~LogicCollectProgressChestCommand() = default;

void LogicCollectProgressChestCommand::destruct()
{
    m_index = 0;
    LogicCommand::destruct();
}

int32_t LogicCollectProgressChestCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicGameHome* home = getGameHome(level);
    if (home == nullptr) {
        return 1;
    }
    LogicClientAvatar* avatar = getAvatar(level);
    if (avatar == nullptr) {
        return 2;
    }
    // The index may come straight from the stream, so its range is checked before it reaches the
    // flags or the table: with 12 rewards, 0 to 11 pass and 12 returns 3.
    if (m_index < 0 || m_index >= LogicStaticTables::getProgressRewardCount()) {
        return 3;
    }
    if (home->isProgressChestCollected(m_index)) {
        return 6;
    }
    // Reaching the needed points exactly is enough: with 400 needed, a score of 399 returns 4 and
    // 400 goes on.
    if (avatar->getScore() < LogicStaticTables::getProgressRewardNeededPoints(m_index)) {
        return 4;
    }
    LogicClientHome* chests = home->getClientHome();
    if (chests->getPurchasedChest() != nullptr) {
        return 5;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    chests->chestPurchasedWithoutCards(home->getChangeListener(), 8, m_index, 0, 0, 9, 11, 0);
    home->setProgressChestCollected(m_index);
    home->getChangeListener()->progressChestCollected(m_index);
    home->onChestOpened();
    return 0;
}

void LogicCollectProgressChestCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_index);
}

void LogicCollectProgressChestCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    m_index = stream.readVInt();
}
