/*
 * Carries out changes on an avatar through a borrowed pointer and, where the work is done here,
 * reports them to the avatar's listener afterwards. Without an avatar the operations change
 * nothing, so a modifier may exist before its avatar is set or after destruct. The simple gold and
 * diamond operations are passed on to the avatar, whose methods take the amount before the source,
 * the reverse of the order used here.
 */
#include "logic/avatar/LogicAvatarModifier.h"

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "foundation/util/LogicMath.h"
#include "logic/avatar/LogicAvatar.h"
#include "logic/avatar/LogicAvatarChangeListener.h"

LogicAvatarModifier::LogicAvatarModifier(LogicAvatar* avatar) : m_avatar(avatar) {}

LogicAvatarModifier::~LogicAvatarModifier() = default;

void LogicAvatarModifier::destruct()
{
    m_avatar = nullptr;
}

void LogicAvatarModifier::spendGold(int32_t source, int32_t gold, int32_t count)
{
    if (m_avatar == nullptr) {
        return;
    }
    // Free gold is read before and after the spend, because the avatar decides how much of the
    // price comes out of it. The difference is what the listener gets as the free part.
    const int32_t freeBefore = m_avatar->getFreeGold();
    // The sign is flipped in 64 bits, since negating the smallest int32_t would overflow. The
    // result is then limited to the 32-bit range.
    m_avatar->commodityCountChangeHelper(LogicAvatar::TYPE_RESOURCES, LogicAvatar::GOLD,
                                         LogicMath::saturate(-static_cast<int64_t>(gold)), source);
    const int32_t freeAfter = m_avatar->getFreeGold();
    if (m_avatar->getChangeListener() != nullptr) {
        m_avatar->getChangeListener()->goldSpent(source, LogicAvatar::GOLD, 0, gold, freeBefore - freeAfter, count);
    }
}

void LogicAvatarModifier::addGold(int32_t source, int32_t gold)
{
    if (m_avatar != nullptr) {
        m_avatar->addGold(gold, source, true);
    }
}

void LogicAvatarModifier::useDiamonds(int32_t, int32_t diamonds)
{
    if (m_avatar != nullptr) {
        m_avatar->useDiamonds(diamonds);
    }
}

void LogicAvatarModifier::addDiamonds(int32_t source, int32_t diamonds)
{
    if (m_avatar != nullptr) {
        m_avatar->addDiamonds(diamonds, source);
    }
}

void LogicAvatarModifier::removeDiamonds(int32_t source, int32_t diamonds)
{
    if (m_avatar != nullptr) {
        m_avatar->removeDiamonds(diamonds, source);
    }
}

void LogicAvatarModifier::purchaseDiamonds(int32_t category, int32_t kind, int32_t diamonds)
{
    if (m_avatar == nullptr) {
        return;
    }
    // The sum is formed in 64 bits and capped: 2147483000 plus 1000 gives 2147483647 instead of
    // wrapping to a negative balance.
    m_avatar->setDiamonds(LogicMath::saturate(static_cast<int64_t>(m_avatar->getDiamonds()) + diamonds));
    m_avatar->addPurchasedDiamonds(diamonds);
    if (m_avatar->getChangeListener() != nullptr) {
        m_avatar->getChangeListener()->diamondsPurchased(category, kind, diamonds, 0, -1);
    }
}

void LogicAvatarModifier::setAlliance(LogicLong* allianceId, const String& name, int32_t badge, int32_t role)
{
    if (m_avatar == nullptr) {
        // The id is owned by this method from the moment of the call, so it must be freed even
        // when there is no avatar to give it to.
        delete allianceId;
        return;
    }
    m_avatar->setAllianceId(allianceId);
    m_avatar->setAllianceName(name);
    m_avatar->setAllianceBadge(badge);
    m_avatar->setAllianceRole(role);
    if (m_avatar->getChangeListener() != nullptr) {
        m_avatar->getChangeListener()->allianceJoined(allianceId, name, badge, role);
    }
}

void LogicAvatarModifier::leaveAlliance(const LogicLong* allianceId)
{
    // The ids must match, so an order to leave clan A changes nothing once the avatar is in clan B
    // or in no clan.
    if (m_avatar == nullptr || m_avatar->getAllianceId() == nullptr || !m_avatar->getAllianceId()->equals(allianceId)) {
        return;
    }
    m_avatar->setAllianceId(nullptr);
    m_avatar->setAllianceName(String());
    m_avatar->setAllianceBadge(-1);
    if (m_avatar->getChangeListener() != nullptr) {
        m_avatar->getChangeListener()->allianceLeft();
    }
}

void LogicAvatarModifier::setName(const String& name, int32_t setByUser, int32_t state)
{
    if (m_avatar == nullptr) {
        return;
    }
    m_avatar->setName(name);
    m_avatar->setNameSetByUser(setByUser != 0);
    m_avatar->setNameChangeState(state);
}

void LogicAvatarModifier::setScore(int32_t score)
{
    if (m_avatar != nullptr) {
        m_avatar->setScore(score);
    }
}

void LogicAvatarModifier::notify(int32_t value)
{
    if (m_avatar != nullptr && m_avatar->getChangeListener() != nullptr) {
        m_avatar->getChangeListener()->modifierNotified(value);
    }
}
