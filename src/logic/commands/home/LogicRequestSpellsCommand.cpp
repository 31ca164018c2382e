/*
 * Sends a request for one card to the alliance and starts the wait until the next one. The card's
 * data id sits in m_spells, a list on the wire although execute accepts exactly one entry. The
 * checks cover the timer, the alliance, the list and the card itself; applying then informs the
 * listener, starts the timer, stores the history and uses up an epic request where needed.
 */
#include "logic/commands/home/LogicRequestSpellsCommand.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/time/LogicDonationTimers.h"
#include "codec/ByteStream.h"
#include "codec/LogicList.h"

LogicRequestSpellsCommand::LogicRequestSpellsCommand() = default;

LogicRequestSpellsCommand::~LogicRequestSpellsCommand() = default;

void LogicRequestSpellsCommand::destruct()
{
    m_spells.clear();
    LogicCommand::destruct();
}

int32_t LogicRequestSpellsCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicClientAvatar* avatar = getAvatar(level);
    if (avatar == nullptr) {
        return 2;
    }
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    // Any time left on the request timer refuses the command, which is what spaces requests apart.
    if (home->getDonationTimers()->getRequestRemainingSeconds() > 0) {
        return 3;
    }
    if (!avatar->isInAlliance()) {
        return 4;
    }
    if (m_spells.size() == 0) {
        return 6;
    }
    if (m_spells.size() > 1) {
        return 7;
    }
    const int32_t dataId = m_spells.get(0);
    if (dataId == -1) {
        return 8;
    }
    const LogicSpell* spell = home->getSpellByData(dataId);
    if (spell == nullptr) {
        return 9;
    }
    // A card that already has enough copies for its maximum level cannot be requested.
    if (spell->hasCardsForMaxLevel()) {
        return 10;
    }
    // Rarities compare as numbers: below epic passes, epic passes while a request of that kind is
    // available, and above epic is refused.
    if (spell->getRarity() > LogicStaticData::getEpicRarity() ||
        (spell->getRarity() == LogicStaticData::getEpicRarity() && !home->isEpicRequestAvailable())) {
        return 11;
    }
    const int32_t size = LogicStaticData::getArenaDonateRequestSize(avatar->getArena());
    if (!isApplying(mode)) {
        return 0;
    }
    if (LogicAvatarChangeListener* listener = avatar->getChangeListener()) {
        // The list is passed by address, and destruct or a later decode empties it.
        listener->spellsRequested(0, size, 0, &m_spells, 0);
    }
    home->getDonationTimers()->startRequestTimer(avatar);
    home->addRequestHistory(&m_spells);
    for (int32_t i = 0; i < m_spells.size(); ++i) {
        const LogicSpell* requested = m_spells.get(i) != -1 ? home->getSpellByData(m_spells.get(i)) : nullptr;
        // An epic card uses up one epic request: a count of 2 becomes 1, while other rarities
        // leave it alone.
        if (requested != nullptr && requested->getRarity() == LogicStaticData::getEpicRarity()) {
            home->setEpicRequestCount(home->getEpicRequestCount() - 1);
        }
    }
    return 0;
}

void LogicRequestSpellsCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    LogicList<int32_t>::encode(&encoder, &m_spells);
}

void LogicRequestSpellsCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    // Starts from an empty list, so the result does not depend on ids the command already held.
    m_spells.clear();
    LogicList<int32_t>::decode(&stream, &m_spells);
}
