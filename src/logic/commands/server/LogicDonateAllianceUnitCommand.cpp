/*
 * Donates one of the player's cards to a clan request and pays gold and experience for it. execute
 * checks the card, the waiting time and the donation rules first; if one fails, it tells the
 * avatar's listener and changes nothing. Otherwise it takes the card, records the donation, pays
 * the reward and informs both listeners. The result is 0 in every case, so a caller learns of a
 * refusal only through the listener. The request id is owned by the command and handed to the
 * listener in both outcomes.
 */
#include "logic/commands/server/LogicDonateAllianceUnitCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/cards/LogicSpell.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/time/LogicDonationTimers.h"
#include "codec/ByteStream.h"

namespace {

constexpr int32_t kDonateRewardSource = 19;

} // namespace

LogicDonateAllianceUnitCommand::LogicDonateAllianceUnitCommand() : m_spellDataId(-1), m_requestId(nullptr) {}

LogicDonateAllianceUnitCommand::~LogicDonateAllianceUnitCommand()
{
    delete m_requestId;
}

void LogicDonateAllianceUnitCommand::destruct()
{
    m_spellDataId = -1;
    delete m_requestId;
    m_requestId = nullptr;
    LogicServerCommand::destruct();
}

void LogicDonateAllianceUnitCommand::setRequestId(LogicLong* id)
{
    // The id already held must not be freed when it is set again.
    if (id != m_requestId) {
        delete m_requestId;
        m_requestId = id;
    }
}

int32_t LogicDonateAllianceUnitCommand::execute(LogicRealtimeListener* level, int32_t)
{
    LogicClientAvatar* avatar = level != nullptr ? level->getAvatar() : nullptr;
    if (avatar == nullptr) {
        return 0;
    }
    LogicHome* home = getHome(level);
    LogicDonationTimers* timers = home != nullptr ? home->getDonationTimers() : nullptr;
    LogicSpell* spell = home != nullptr ? home->getSpellByData(m_spellDataId) : nullptr;
    // The null tests have to stay first, as the later conditions use both pointers. Passing them
    // also means home is not null below, because timers and spell are looked up through it.
    if (timers == nullptr || spell == nullptr || spell->getCount() < 1 ||
        timers->getSecondsUntilDonate(avatar->getArena()) != 0 || !timers->canDonate(avatar, m_spellDataId)) {
        if (avatar->getChangeListener() != nullptr) {
            avatar->getChangeListener()->spellDonationFailed(m_spellDataId, 0, m_requestId);
        }
        return 0;
    }
    // One card leaves the collection, but the donation total and the progress both grow by this
    // capacity. For a card with capacity 10, the count drops by 1 and the total rises by 10.
    const int32_t capacity = LogicStaticData::getUnitDonateCapacity(m_spellDataId);
    spell->addCards(-1);
    timers->addDonation(m_spellDataId);
    int32_t gold = LogicStaticData::getUnitDonateRewardGold(m_spellDataId);
    const int32_t room = LogicAvatar::getResourceCap() - avatar->getGold();
    // The reward is limited to the space under the resource cap: with a cap of 1000 and 980 held,
    // a reward of 50 becomes 20. A negative room is turned into 0 in the call below, which is made
    // even when no gold is due.
    gold = gold < room ? gold : room;
    avatar->receiveGold(gold > 0 ? gold : 0, 0, 0, kDonateRewardSource, -1, m_spellDataId, -1);
    avatar->addExpPoints(kDonateRewardSource, LogicStaticData::getUnitDonateRewardExp(m_spellDataId), 0);
    if (home->getChangeListener() != nullptr) {
        home->getChangeListener()->spellDonated(m_spellDataId);
    }
    avatar->setTotalDonations(avatar->getTotalDonations() + capacity);
    if (avatar->getChangeListener() != nullptr) {
        avatar->getChangeListener()->spellDonated(m_spellDataId, 0, m_requestId);
    }
    home->addDonatedCardsProgress(capacity);
    return 0;
}

void LogicDonateAllianceUnitCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_spellDataId);
    encoder.writeLogicLong(m_requestId);
    LogicServerCommand::encode(encoder);
}

void LogicDonateAllianceUnitCommand::decode(ByteStream& stream)
{
    m_spellDataId = stream.readVInt();
    // Frees the id from an earlier setter or decode before the field is overwritten.
    delete m_requestId;
    m_requestId = stream.readLogicLong();
    LogicServerCommand::decode(stream);
}
