/*
 * Raises one owned card by a level in exchange for gold, and grants the avatar experience for it.
 * The checks run from home to card to price, and the same gold answer is given whether or not the
 * mode applies. An applying run takes its readings first, then changes card and avatar, and
 * finally tells the avatar and home listeners.
 */
#include "logic/commands/home/LogicUpgradeSpellCommand.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "codec/ByteStream.h"

namespace {

// The same source id marks the gold spent, the experience gained and the spending report.
constexpr int32_t kUpgradeSpellSource = 3;

} // namespace

LogicUpgradeSpellCommand::LogicUpgradeSpellCommand() : m_spellDataId(-1) {}

LogicUpgradeSpellCommand::~LogicUpgradeSpellCommand() = default;

void LogicUpgradeSpellCommand::destruct()
{
    m_spellDataId = -1;
    LogicCommand::destruct();
}

int32_t LogicUpgradeSpellCommand::getGoldCost(LogicRealtimeListener* level) const
{
    LogicHome* home = getHome(level);
    const LogicSpell* spell = home != nullptr ? home->getSpellByData(m_spellDataId) : nullptr;
    // The price is looked up for the level being reached: a card at level 3 is priced with level
    // 4. The maximum level is not checked here; execute does that before asking.
    return spell != nullptr ? LogicStaticData::getUnitUpgradeCost(spell->getLevel() + 1, m_spellDataId) : 0;
}

int32_t LogicUpgradeSpellCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    if (m_spellDataId == -1) {
        return 2;
    }
    LogicSpell* spell = home->getSpellByData(m_spellDataId);
    if (spell == nullptr) {
        return 3;
    }
    if (spell->getLevel() >= LogicStaticData::getUnitMaxLevel(m_spellDataId)) {
        return 4;
    }
    if (!spell->canUpgrade()) {
        return 5;
    }
    LogicClientAvatar* avatar = level->getAvatar();
    const int32_t cost = getGoldCost(level);
    const bool enough = avatar != nullptr && avatar->hasEnoughResources(LogicAvatar::GOLD, cost);
    // Returns 16 for a missing avatar too, so the code below can use the avatar without another
    // null check.
    if (!isApplying(mode) || !enough) {
        return enough ? 0 : 16;
    }
    // Experience, like the cost above, is read before upgrade(), since the cost depends on the
    // card's current level.
    const int32_t exp = spell->getUpgradeExp();
    const int32_t freeBefore = avatar->getFreeGold();
    spell->upgrade();
    avatar->commodityCountChangeHelper(LogicAvatar::TYPE_RESOURCES, LogicAvatar::GOLD, -cost, kUpgradeSpellSource);
    avatar->addExpPoints(kUpgradeSpellSource, exp, 0);
    if (LogicAvatarChangeListener* listener = avatar->getChangeListener()) {
        // The drop in free gold is the part of the price paid from it: if free gold goes from 40
        // to 0 on a cost of 100, the report carries 100 and 40.
        listener->goldSpent(kUpgradeSpellSource, m_spellDataId, 0, cost, freeBefore - avatar->getFreeGold(), 1);
        listener->spellUpgraded(spell, cost);
    }
    if (home->getChangeListener() != nullptr) {
        home->getChangeListener()->spellUpgraded(spell);
    }
    return 0;
}

void LogicUpgradeSpellCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_spellDataId);
}

void LogicUpgradeSpellCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    m_spellDataId = stream.readVInt();
}
