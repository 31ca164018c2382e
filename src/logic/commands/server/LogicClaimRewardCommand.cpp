/*
 * Pays out a chest's reward bundle and then clears the chest it came from. The reward source picks
 * the kind of chest, which decides both where execute looks for it and how it is removed at the
 * end. The checks come first, so an error code means nothing was granted. After them gold,
 * diamonds, scroll and cards are handed out and the listeners told, with the chest removed last.
 * The command owns its bundle, and execute changes the gold in it.
 */
#include "logic/commands/server/LogicClaimRewardCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/chests/LogicChest.h"
#include "logic/chests/LogicRewardBundle.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicStoryScrolls.h"
#include "codec/ByteStream.h"

#include <memory>

namespace {

// Used as the source for the diamonds as well as the gold.
constexpr int32_t kClaimRewardGoldSource = 1;

enum ClaimRewardKind { kClaimSlot, kClaimFree, kClaimStar, kClaimPurchased, kClaimClan, kClaimUnknown };

// Several sources share the purchased chest; a number not listed here makes execute return 3.
ClaimRewardKind claimRewardKindOf(int32_t source)
{
    switch (source) {
    case 1:
        return kClaimSlot;
    case 2:
        return kClaimFree;
    case 3:
        return kClaimStar;
    case 4:
    case 7:
    case 9:
    case 10:
    case 11:
    case 13:
        return kClaimPurchased;
    case 12:
        return kClaimClan;
    default:
        return kClaimUnknown;
    }
}

} // namespace

LogicClaimRewardCommand::LogicClaimRewardCommand() : m_bundle(nullptr), m_chestId(0), m_rewardSource(0) {}

LogicClaimRewardCommand::~LogicClaimRewardCommand()
{
    delete m_bundle;
}

void LogicClaimRewardCommand::destruct()
{
    delete m_bundle;
    m_bundle = nullptr;
    m_chestId = 0;
    m_rewardSource = 0;
    LogicServerCommand::destruct();
}

void LogicClaimRewardCommand::setBundle(LogicRewardBundle* bundle)
{
    if (bundle != m_bundle) {
        delete m_bundle;
        m_bundle = bundle;
    }
}

int32_t LogicClaimRewardCommand::execute(LogicRealtimeListener* level, int32_t)
{
    if (m_bundle == nullptr) {
        return 1;
    }
    LogicHome* home = getHome(level);
    LogicClientHome* clientHome = home != nullptr ? home->getClientHome() : nullptr;
    const ClaimRewardKind kind = claimRewardKindOf(m_rewardSource);
    if (kind == kClaimUnknown) {
        return 3;
    }
    // Stays null when there is no client home or the place is empty. The reward is still paid
    // then, except for a purchased chest.
    const LogicChest* found = nullptr;
    if (clientHome != nullptr) {
        // The chest id is used for the lookup only with slot chests; the other kinds have a single
        // place each.
        found = kind == kClaimSlot        ? clientHome->getChestById(m_chestId)
                : kind == kClaimFree      ? clientHome->getFreeChest()
                : kind == kClaimStar      ? clientHome->getStarChest()
                : kind == kClaimPurchased ? clientHome->getPurchasedChest()
                                          : clientHome->getClanCrownChest();
    }
    // A purchased reward needs its chest to be present, so a repeat after the chest has been
    // deleted can stop here with 10 instead of paying again.
    if (kind == kClaimPurchased && found == nullptr) {
        return 10;
    }
    LogicClientAvatar* avatar = level != nullptr ? level->getAvatar() : nullptr;
    if (avatar == nullptr) {
        return 4;
    }
    // The ids reported below come from this copy and not from the live chest, which is removed at
    // the end. Without a chest both ids are reported as -1.
    const std::unique_ptr<LogicChest> copy(found != nullptr ? found->clone() : nullptr);
    const int32_t chestId = copy != nullptr ? copy->getId() : -1;

    // Gold is cut to what fits under the resource cap. With a cap of 1000, 950 held and 200 in the
    // bundle, room is 50 and 50 is paid; with 1100 held, room is -100 and the next step raises the
    // result to 0.
    const int32_t room = LogicAvatar::getResourceCap() - avatar->getGold();
    int32_t gold = m_bundle->getGold() < room ? m_bundle->getGold() : room;
    gold = gold > 0 ? gold : 0;
    // Stored back so that the home listener, which is given the bundle, sees the gold really paid
    // and not the amount sent.
    m_bundle->setGold(gold);
    if (gold > 0) {
        avatar->receiveGold(gold, 0, 0, kClaimRewardGoldSource, -1, chestId, copy != nullptr ? copy->getDataId() : -1);
    }
    if (m_bundle->getDiamonds() > 0) {
        avatar->addDiamonds(m_bundle->getDiamonds(), kClaimRewardGoldSource);
    }
    LogicGameHome* gameHome = home != nullptr ? home->getGameHome() : nullptr;
    // A negative scroll means the bundle has none.
    if (m_bundle->getScroll() >= 0 && gameHome != nullptr && gameHome->getStoryScrolls() != nullptr) {
        gameHome->getStoryScrolls()->addScroll(m_bundle->getScroll());
    }
    if (home != nullptr && home->getChangeListener() != nullptr) {
        home->getChangeListener()->rewardClaimed(m_bundle);
    }
    if (avatar->getChangeListener() != nullptr) {
        avatar->getChangeListener()->rewardClaimed(chestId, m_bundle->getDiamonds(),
                                                   copy != nullptr ? copy->getDataId() : -1);
    }
    // The cards are cloned because the bundle keeps its own and stays alive in the command after
    // this call. Null entries are dropped.
    if (home != nullptr && m_bundle->getSpells() != nullptr) {
        LogicArrayList<LogicSpell*> cards;
        for (const LogicSpell* card : *m_bundle->getSpells()) {
            if (card != nullptr) {
                cards.add(card->clone());
            }
        }
        home->addSpellsFromList(level, &cards, m_rewardSource, 0, 0);
    }
    // Clearing the chest comes after the payout and the listener calls. Each kind has its own way
    // of removal, and only slot chests need the id again.
    if (clientHome != nullptr) {
        clientHome->setRewardPending(false);
        // Without a change listener there is no time source, and -1 is passed instead.
        const int32_t timestamp = avatar->getChangeListener() != nullptr ? avatar->getChangeListener()->getCurrentTimestamp() : -1;
        switch (kind) {
        case kClaimSlot:
            clientHome->removeSlotChestById(timestamp, m_chestId);
            break;
        case kClaimFree:
            clientHome->collectFreeChest(timestamp);
            break;
        case kClaimStar:
            clientHome->collectStarChest(avatar, timestamp);
            break;
        case kClaimPurchased:
            clientHome->deletePurchasedChest();
            break;
        case kClaimClan:
            clientHome->collectClanCrownChest(avatar);
            break;
        // Not reached, since unknown sources have already returned 3; it keeps the switch
        // complete.
        case kClaimUnknown:
            break;
        }
    }
    return 0;
}

void LogicClaimRewardCommand::encode(ChecksumEncoder& encoder) const
{
    // The flag tells decode whether a bundle follows, so a command without one can still be read
    // back.
    encoder.writeBoolean(m_bundle != nullptr);
    if (m_bundle != nullptr) {
        m_bundle->encode(encoder);
    }
    encoder.writeVInt(m_chestId);
    encoder.writeVInt(m_rewardSource);
    LogicServerCommand::encode(encoder);
}

void LogicClaimRewardCommand::decode(ByteStream& stream)
{
    delete m_bundle;
    // Cleared at once because the flag may be false, and the field would otherwise still point to
    // the freed bundle.
    m_bundle = nullptr;
    if (stream.readBoolean()) {
        m_bundle = new LogicRewardBundle();
        m_bundle->decode(stream);
    }
    m_chestId = stream.readVInt();
    m_rewardSource = stream.readVInt();
    LogicServerCommand::decode(stream);
}
