/*
 * Buys gold with diamonds, either a plain amount or whatever a carried command still lacks, and in
 * the latter case runs that command afterwards. The carried command is owned here and replaced
 * only through setCommand. The amount to buy is worked out in one place, shared by execute and the
 * cost query, so both arrive at the same price.
 */
#include "logic/commands/home/LogicBuyResourcesCommand.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/commands/LogicCommandManager.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "codec/ByteStream.h"

LogicBuyResourcesCommand::LogicBuyResourcesCommand() : m_command(nullptr), m_gold(0) {}

LogicBuyResourcesCommand::~LogicBuyResourcesCommand()
{
    setCommand(nullptr);
}

void LogicBuyResourcesCommand::destruct()
{
    setCommand(nullptr);
    m_gold = 0;
    LogicCommand::destruct();
}

int32_t LogicBuyResourcesCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    LogicClientAvatar* avatar = getAvatar(level);
    if (home == nullptr || avatar == nullptr) {
        return 1;
    }
    if (level->getRealtimeListener() == nullptr) {
        return 2;
    }
    // The limit applies to the carried command's full cost, not to the shortfall: a cost of 1000
    // with 400 gold in hand is checked as 1000.
    const int32_t need = m_command != nullptr ? m_command->getGoldCost(level) : m_gold;
    if (need > LogicStaticData::getResourceMaxPurchaseSize()) {
        return 3;
    }
    if (need < 1) {
        return 4;
    }
    const int32_t buy = getGoldToBuy(level);
    const int32_t price = LogicStaticData::getResourceDiamondCost(buy);
    if (!avatar->hasEnoughDiamonds(price)) {
        return 5;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    const int32_t diamondsBefore = avatar->getDiamonds();
    const int32_t freeBefore = avatar->getFreeDiamonds();
    const int32_t source = m_command != nullptr ? m_command->getCommandType() : 5;
    // A price below 1 skips the spending and its report, yet the steps after it still run.
    if (price >= 1) {
        avatar->useDiamonds(price);
        if (LogicAvatarChangeListener* listener = avatar->getChangeListener()) {
            listener->diamondsSpent(2, 0, m_command != nullptr ? m_command->getCommandType() : -1, price, buy);
        }
    }
    const int32_t freeSpent = freeBefore - avatar->getFreeDiamonds();
    const int32_t paidSpent = diamondsBefore - avatar->getDiamonds() - freeSpent;
    avatar->receiveGold(buy, paidSpent, freeSpent, source, 2, -1, -1);
    // Runs only after the gold has been credited, so the carried command finds its cost covered.
    if (m_command != nullptr) {
        m_command->execute(level, mode);
    }
    return 0;
}

void LogicBuyResourcesCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeBoolean(m_command != nullptr);
    if (m_command != nullptr) {
        LogicCommandManager::encodeCommand(encoder, *m_command);
    } else {
        encoder.writeInt(m_gold);
    }
}

// Earlier content is dropped first, so a reused object cannot mix old and new state. The flag
// decides what follows: a whole command or a plain gold amount. A command that cannot be decoded
// marks the stream as failed.
void LogicBuyResourcesCommand::decode(ByteStream& stream)
{
    setCommand(nullptr);
    m_gold = 0;
    LogicCommand::decode(stream);
    if (stream.readBoolean()) {
        // Only a home command may be carried: no debug or server command.
        setCommand(LogicCommandManager::decodeCommand(stream, false, false));
        if (m_command == nullptr) {
            stream.setReadError();
            return;
        }
    } else {
        m_gold = stream.readInt();
    }
}

// Takes ownership: the previous command is destructed and deleted. Passing the pointer already
// held does nothing, which keeps it from being deleted while still in use.
void LogicBuyResourcesCommand::setCommand(LogicCommand* command)
{
    if (command != m_command) {
        if (m_command != nullptr) {
            m_command->destruct();
            delete m_command;
        }
        m_command = command;
    }
}

// With a carried command costing 1000 and 400 gold in hand, 600 is bought; with m_gold at 500 the
// target is 900, so the full 500 is bought. Enough gold already gives 0. A smaller shortfall is
// raised to what one diamond buys. The 64-bit arithmetic keeps the sum from overflowing before the
// final clamp.
int32_t LogicBuyResourcesCommand::getGoldToBuy(LogicRealtimeListener* level) const
{
    const LogicClientAvatar* avatar = getAvatar(level);
    const int64_t gold = avatar != nullptr ? avatar->getGold() : 0;
    const int64_t target = m_command != nullptr ? m_command->getGoldCost(level) : static_cast<int64_t>(m_gold) + gold;
    int64_t buy = target - gold;
    if (buy < 1) {
        return 0;
    }
    const int32_t least = LogicStaticData::getResourceAmountForDiamonds(1);
    buy = buy < least ? least : buy;
    return buy > INT32_MAX ? INT32_MAX : static_cast<int32_t>(buy);
}

int32_t LogicBuyResourcesCommand::getDiamondCost(LogicRealtimeListener* level) const
{
    return LogicStaticData::getResourceDiamondCost(getGoldToBuy(level));
}
