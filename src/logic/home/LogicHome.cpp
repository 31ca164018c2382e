/*
 * Holds the state shared by every kind of home: the active deck, the card collection, the saved
 * decks, the mail timer and the links to avatar and listener. A card object sits in the deck or in
 * the collection, and changing decks moves the same pointers between the two, while saved decks
 * store only data ids. Rewards enter the collection or top up a card already owned, with the
 * surplus paid out as gold. Many virtual methods do nothing here or return a neutral value, so
 * that a derived home such as LogicGameHome can override them. The methods that change decks need
 * deck, collection and listener to exist, which holds from construction until destruct().
 */
#include "logic/home/LogicHome.h"

#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "foundation/util/LogicIntArray.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicAvatarModifier.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/time/LogicDonationTimers.h"
#include "codec/ByteStream.h"

LogicHome::LogicHome()
    : m_pShop(nullptr), m_pSpellDeck(nullptr), m_pSpellCollection(nullptr), m_selectedDeck(0), m_pHomeId(nullptr),
      m_pAvatar(nullptr), m_pAvatarModifier(nullptr), m_pClientHome(nullptr), m_pDonationTimers(nullptr),
      m_pListener(nullptr), m_homeVersion(0)
{
    createParts();
}

LogicHome::~LogicHome()
{
    LogicHome::destruct();
}

// Overwrites the pointers without freeing them, so they must be null or already released by
// deleteParts(). The shop, home id and avatar modifier are not made here; the modifier appears
// with the first setAvatar().
void LogicHome::createParts()
{
    m_pSpellDeck = new LogicSpellDeck();
    m_pSpellCollection = new LogicSpellCollection();
    m_pClientHome = new LogicClientHome();
    m_pDonationTimers = new LogicDonationTimers();
    m_pListener = new LogicHomeChangeListener();
}

// Each pointer is nulled after its delete, so a second call, such as the destructor running after
// an explicit destruct(), finds nothing left to free. The avatar is absent because the home only
// links to it.
void LogicHome::deleteParts()
{
    delete m_pHomeId;
    m_pHomeId = nullptr;
    if (m_pShop != nullptr) {
        m_pShop->destruct();
        delete m_pShop;
        m_pShop = nullptr;
    }
    if (m_pSpellDeck != nullptr) {
        m_pSpellDeck->clear();
        delete m_pSpellDeck;
        m_pSpellDeck = nullptr;
    }
    if (m_pSpellCollection != nullptr) {
        m_pSpellCollection->destroySpells();
        delete m_pSpellCollection;
        m_pSpellCollection = nullptr;
    }
    delete m_pAvatarModifier;
    m_pAvatarModifier = nullptr;
    delete m_pClientHome;
    m_pClientHome = nullptr;
    delete m_pDonationTimers;
    m_pDonationTimers = nullptr;
    if (m_pListener != nullptr) {
        m_pListener->destruct();
        delete m_pListener;
        m_pListener = nullptr;
    }
}

void LogicHome::destruct()
{
    deleteParts();
    // The saved decks are plain arrays held by pointer, so each needs delete[] before the list is
    // cleared; clearing alone would leak them.
    for (int32_t i = m_savedDecks.size() - 1; i >= 0; --i) {
        delete[] m_savedDecks.get(i);
    }
    m_savedDecks.clear();
    m_mailTimer.reset();
    m_selectedDeck = 0;
    m_pAvatar = nullptr;
    m_homeVersion = 0;
    LogicRealtimeListener::destruct();
}

void LogicHome::tick()
{
    // The mail timer stands still under tick() until an avatar is linked; fastForward() moves it
    // regardless.
    if (m_pAvatar != nullptr) {
        m_mailTimer.tick();
    }
}

void LogicHome::setAvatar(LogicClientAvatar* avatar)
{
    // The modifier is created once and then pointed at each new avatar, null included, so it
    // outlives a change of avatar.
    m_pAvatar = avatar;
    if (m_pAvatarModifier == nullptr) {
        m_pAvatarModifier = new LogicAvatarModifier();
    }
    m_pAvatarModifier->setAvatar(avatar);
}

void LogicHome::setRealtimeListener(LogicRealtimeListener*) {}

void LogicHome::fastForward(int32_t seconds, int32_t timestamp)
{
    m_mailTimer.fastForward(seconds, timestamp);
}

bool LogicHome::hasSpell(int32_t dataId) const
{
    return getSpellByData(dataId) != nullptr;
}

int32_t LogicHome::getArenaIndex() const
{
    return m_pAvatar != nullptr ? m_pAvatar->getArena() : 0;
}

LogicShop* LogicHome::createShop()
{
    return new LogicShop();
}

bool LogicHome::encode(ChecksumEncoder& encoder) const
{
    m_mailTimer.encode(encoder);
    return true;
}

bool LogicHome::decode(ByteStream& stream)
{
    return m_mailTimer.decode(stream);
}

bool LogicHome::loadFromJSON(const LogicJSONObject* object)
{
    m_mailTimer.loadFromJSON(object != nullptr ? object->getJSONObject("mailTimer") : nullptr);
    return true;
}

void LogicHome::saveToJSON(LogicJSONObject* object) const
{
    object->put("mailTimer", m_mailTimer.saveToJSON());
}

void LogicHome::unlockAllSpells() {}

void LogicHome::skipTutorial() {}

void LogicHome::onSpellAdded(LogicSpell* spell)
{
    if (spell != nullptr) {
        spell->setNew(true);
    }
}

void LogicHome::updateShopDay(int32_t, int32_t) {}

bool LogicHome::setShopDay(int32_t, int32_t, int32_t)
{
    return false;
}

void LogicHome::setShopItems(const LogicShopItems&, const LogicShopItemInfo*) {}

void LogicHome::simulateProgress(int32_t, bool, bool, int32_t, int32_t, int32_t, int32_t, bool) {}

void LogicHome::onChestOpened() {}

void LogicHome::onAllianceJoined() {}

void LogicHome::addDonatedCardsProgress(int32_t) {}

void LogicHome::addReceivedCardsProgress(int32_t) {}

void LogicHome::onSocialButtonPressed0() {}

void LogicHome::onSocialButtonPressed1() {}

void LogicHome::addSeenReplay(int32_t) {}

bool LogicHome::hasSeenReplay(int32_t) const
{
    return false;
}

void LogicHome::removeSeenReplay(int32_t) {}

int32_t LogicHome::getSeenReplayCount() const
{
    return 0;
}

int32_t LogicHome::getSeenReplay(int32_t) const
{
    return 0;
}

void LogicHome::setTvVersion(int32_t, int32_t, int32_t) {}

// No version is kept at this level, so every version counts as the current one.
bool LogicHome::isTvVersion(int32_t, int32_t, int32_t) const
{
    return true;
}

void LogicHome::addRequestHistory(const LogicIntArray*) {}

int32_t LogicHome::getRequestHistoryCount() const
{
    return 0;
}

int32_t LogicHome::getRequestHistoryItem(int32_t) const
{
    return 0;
}

int32_t LogicHome::getMailTimerSeconds() const
{
    return m_mailTimer.getRemainingSeconds();
}

void LogicHome::restartMailTimer(int32_t seconds, int32_t timestamp)
{
    m_mailTimer.reset();
    m_mailTimer.start(seconds, timestamp);
}

void LogicHome::setEpicRequestCount(int32_t) {}

int32_t LogicHome::getEpicRequestCount() const
{
    return 0;
}

bool LogicHome::isEpicRequestAvailable() const
{
    return false;
}

// Takes ownership of the deck and deletes the previous one. Passing the deck already held must
// return early, or it would be deleted and then stored as a dangling pointer.
void LogicHome::setSpellDeck(LogicSpellDeck* deck)
{
    if (deck == m_pSpellDeck) {
        return;
    }
    if (m_pSpellDeck != nullptr) {
        m_pSpellDeck->clear();
        delete m_pSpellDeck;
    }
    m_pSpellDeck = deck;
}

// Takes ownership. Null installs a default listener instead, which lets the deck code call
// m_pListener without a null check.
void LogicHome::setChangeListener(LogicHomeChangeListener* listener)
{
    if (listener == m_pListener && listener != nullptr) {
        return;
    }
    if (m_pListener != nullptr) {
        m_pListener->destruct();
        delete m_pListener;
    }
    m_pListener = listener != nullptr ? listener : new LogicHomeChangeListener();
}

// Takes ownership of the id and deletes the one it replaces.
void LogicHome::setHomeId(LogicLong* id)
{
    if (id != m_pHomeId) {
        delete m_pHomeId;
        m_pHomeId = id;
    }
}

// Needs both deck and collection, unlike getSpellByData(), which answers null when either is gone.
int32_t LogicHome::getSpellCount() const
{
    return m_pSpellDeck->getSpellCount() + m_pSpellCollection->getSpellCount();
}

LogicSpell* LogicHome::getSpellByData(int32_t dataId) const
{
    if (m_pSpellDeck == nullptr || m_pSpellCollection == nullptr) {
        return nullptr;
    }
    LogicSpell* spell = m_pSpellDeck->getSpellByData(dataId);
    return spell != nullptr ? spell : m_pSpellCollection->getSpellByData(dataId);
}

// One index runs over the collection first and the deck after it: with 30 collection cards, index
// 29 is the last of them and index 32 is deck slot 2. Collection changes therefore shift the
// indexes of deck cards.
LogicSpell* LogicHome::getSpellByIndex(int32_t index) const
{
    const int32_t collectionSize = m_pSpellCollection->getSpellCount();
    if (index < collectionSize) {
        return m_pSpellCollection->getSpellAt(index);
    }
    return m_pSpellDeck->getSpell(index - collectionSize);
}

void LogicHome::addSpellScore(int32_t dataId, int32_t amount)
{
    if (LogicSpell* spell = getSpellByData(dataId)) {
        spell->addScore(amount);
    }
}

// Moves the score changes waiting in the avatar onto the cards, then records the card with the
// highest score in the avatar's statistics.
void LogicHome::applyCardTrophyChanges()
{
    if (m_pAvatar == nullptr || m_pSpellDeck == nullptr || m_pSpellCollection == nullptr) {
        return;
    }
    const LogicSpell* best = nullptr;
    const int32_t count = getSpellCount();
    for (int32_t i = 0; i < count; ++i) {
        LogicSpell* spell = getSpellByIndex(i);
        if (spell == nullptr || spell->getDataId() < 0) {
            continue;
        }
        const int32_t pending = m_pAvatar->getPendingSpellCount(spell->getDataId());
        // Clearing the pending value once it is applied keeps a second call from adding it again.
        if (pending != 0) {
            spell->addScore(pending);
            m_pAvatar->setPendingSpellCount(spell->getDataId(), 0);
        }
        // Compared after the pending change is in. On equal scores the earlier card stays, so a
        // collection card wins over a deck card.
        if (best == nullptr || spell->getScore() > best->getScore()) {
            best = spell;
        }
    }
    if (best != nullptr) {
        // The stored value identifies the best card, as its data id offset by SPELL_CLASS; it is
        // not a count.
        m_pAvatar->setCommodityCount(LogicAvatar::TYPE_STATISTICS, LogicAvatar::MAX_SPELL_COUNT,
                                     LogicClientAvatar::SPELL_CLASS + best->getDataId());
    }
}

int32_t* LogicHome::savedDeck(int32_t deck) const
{
    return deck >= 0 && deck < m_savedDecks.size() ? m_savedDecks.get(deck) : nullptr;
}

// Answers -1 alike for an empty slot, a slot out of range and a deck that does not exist.
int32_t LogicHome::getSavedDeckSpell(int32_t deck, int32_t slot) const
{
    const int32_t* ids = savedDeck(deck);
    return ids != nullptr && slot >= 0 && slot < DECK_SIZE ? ids[slot] : -1;
}

// Only slot 0 is looked at, so a deck with a gap there counts as empty even if later slots are
// filled.
bool LogicHome::isSavedDeckEmpty(int32_t deck) const
{
    return getSavedDeckSpell(deck, 0) == -1;
}

void LogicHome::storeSavedDeck(int32_t deck)
{
    int32_t* ids = savedDeck(deck);
    if (ids == nullptr) {
        Debugger::doAssert(false, "deck index out of bounds");
        return;
    }
    for (int32_t slot = 0; slot < DECK_SIZE; ++slot) {
        const LogicSpell* spell = m_pSpellDeck->getSpell(slot);
        ids[slot] = spell != nullptr ? spell->getDataId() : -1;
    }
}

// Both pointers are fetched before either container changes. A card leaving the slot takes over
// the collection position just vacated, so the collection keeps its size; with an empty slot the
// position is removed and later cards move up.
void LogicHome::moveCollectionSpellToDeck(int32_t index, int32_t slot)
{
    LogicSpell* taken = m_pSpellCollection->getSpellAt(index);
    LogicSpell* old = m_pSpellDeck->getSpell(slot);
    if (old != nullptr) {
        m_pSpellCollection->setSpellAt(index, old);
    } else {
        m_pSpellCollection->removeSpellAt(index);
    }
    m_pSpellDeck->setSpellAt(slot, taken);
    m_pListener->deckChanged(taken, old, m_pSpellDeck);
}

void LogicHome::setSelectedDeck(int32_t index)
{
    if (index < 0 || index >= SAVED_DECK_COUNT || savedDeck(index) == nullptr) {
        Debugger::warning("LogicHome::setSelectedDeck deckIdx out of range.");
        return;
    }
    // An empty saved deck starts as a copy of the active one. This comes before the check for the
    // same index so that the selected deck is filled in too.
    if (isSavedDeckEmpty(index)) {
        storeSavedDeck(index);
    }
    if (index == m_selectedDeck) {
        return;
    }
    // The active cards must be saved under the old index before the loop below rearranges them, or
    // changes to that deck would be lost.
    storeSavedDeck(m_selectedDeck);
    m_selectedDeck = index;
    int32_t* ids = savedDeck(index);
    for (int32_t slot = 0; slot < DECK_SIZE; ++slot) {
        const int32_t id = ids[slot];
        if (id < 0) {
            continue;
        }
        const int32_t deckSlot = m_pSpellDeck->getSlotOfData(id);
        // A card already in the deck only changes slots. With A, B, C active and C, A, B saved,
        // slot 0 swaps to C, B, A and slot 1 to C, A, B, leaving slot 2 correct. The listener gets
        // null cards, as none entered or left.
        if (deckSlot >= 0) {
            if (deckSlot != slot) {
                m_pSpellDeck->swapSpells(deckSlot, slot);
                m_pListener->deckChanged(nullptr, nullptr, m_pSpellDeck);
            }
            continue;
        }
        const int32_t collectionIndex = m_pSpellCollection->getIndexOfData(id);
        if (collectionIndex >= 0) {
            moveCollectionSpellToDeck(collectionIndex, slot);
        } else if (m_pSpellCollection->getSpellCount() == 0) {
            const LogicSpell* current = m_pSpellDeck->getSpell(slot);
            ids[slot] = current != nullptr ? current->getDataId() : -1;
        } else {
            // The wanted card is not owned, so the first collection card stands in. Its id is read
            // before the move, which puts another card at index 0 or removes that position.
            ids[slot] = m_pSpellCollection->getSpellAt(0)->getDataId();
            moveCollectionSpellToDeck(0, slot);
        }
    }
}

// Lowers card scores until their sum comes down to newTotal, taking from the highest cards first.
// A sum already at or below the target changes nothing.
void LogicHome::applySeasonScore(int32_t newTotal)
{
    // The cast on the first operand makes the whole sum 64-bit, so large totals cannot overflow.
    int64_t excess = static_cast<int64_t>(m_pSpellCollection->getTotalScore()) + m_pSpellDeck->getTotalScore() -
                     newTotal;
    if (excess <= 0) {
        return;
    }
    // Only this list of pointers gets sorted; the order of the collection and the deck slots stays
    // as it is.
    LogicArrayList<LogicSpell*> cards;
    for (int32_t i = 0; i < m_pSpellCollection->getSpellCount(); ++i) {
        cards.add(m_pSpellCollection->getSpellAt(i));
    }
    for (int32_t slot = 0; slot < m_pSpellDeck->getSpellCount(); ++slot) {
        if (LogicSpell* spell = m_pSpellDeck->getSpell(slot)) {
            cards.add(spell);
        }
    }
    // Stable insertion sort, ascending by score.
    for (int32_t i = 1; i < cards.size(); ++i) {
        LogicSpell* card = cards.get(i);
        int32_t j = i;
        while (j > 0 && cards.get(j - 1)->getScore() > card->getScore()) {
            cards.set(j, cards.get(j - 1));
            --j;
        }
        cards.set(j, card);
    }
    const int32_t last = cards.size() - 1;
    if (last < 0) {
        return;
    }
    if (last == 0) {
        // A single card has no floor to share the excess with: it takes all.
        cards.get(0)->addScore(static_cast<int32_t>(-(excess < INT32_MAX ? excess : INT32_MAX)));
        return;
    }
    while (excess >= 1) {
        // Finds the next score below the top; the cards above index j form the group lowered in
        // this pass. Scores 10, 20, 30 with a target of 40 have an excess of 20: the first pass
        // takes 30 down to 20, the second takes 5 from each 20, giving 10, 15, 15.
        const int32_t top = cards.get(last)->getScore();
        int32_t j = 0;
        int32_t floor = 0;
        for (int32_t k = last - 1; k >= 0; --k) {
            if (cards.get(k)->getScore() < top) {
                j = k;
                floor = cards.get(k)->getScore();
                break;
            }
        }
        const int64_t share = excess / (last - j);
        int64_t step = share < top - floor ? share : top - floor;
        // When the excess is smaller than the group, the division gives 0. A step of 1 then takes
        // single points from the end of the list until the excess is used up.
        step = step < 1 ? 1 : step;
        bool moved = false;
        bool done = false;
        for (int32_t k = last; k > j && !done; --k) {
            LogicSpell* card = cards.get(k);
            const int32_t before = card->getScore();
            card->addScore(static_cast<int32_t>(-step));
            moved = moved || card->getScore() != before;
            if (excess - step < 1) {
                done = true;
            } else {
                excess -= step;
            }
        }
        // A pass that lowers no card would repeat forever.
        if (done || !moved) {
            break;
        }
    }
}

// Gives a reward to the home reached through the listener, or does nothing if there is none. The
// reward is only read or cloned, so it stays with the caller.
void LogicHome::addSpells(LogicRealtimeListener* listener, const LogicSpell* reward, int32_t, int32_t freeWeight,
                          int32_t paidWeight)
{
    auto* home = listener != nullptr ? dynamic_cast<LogicHome*>(listener->getRealtimeListener()) : nullptr;
    if (home == nullptr || reward == nullptr) {
        return;
    }
    const int32_t dataId = reward->getDataId();
    if (LogicSpell* owned = home->getSpellByData(dataId)) {
        const int32_t surplus = owned->addCards(reward->getCount());
        // Cards that addCards() reports as surplus become gold: a surplus of 3 at a conversion
        // value of 5 pays 15. The product is 64-bit and capped at INT32_MAX before the cast.
        const int64_t gold = static_cast<int64_t>(surplus) * LogicStaticData::getUnitGoldConversionValue(dataId);
        if (gold > 0 && home->m_pAvatar != nullptr) {
            home->m_pAvatar->receiveGold(static_cast<int32_t>(gold < INT32_MAX ? gold : INT32_MAX), paidWeight,
                                         freeWeight, 18, -1, dataId, -1);
        }
        // Counts the full reward as new, including any part turned into gold.
        owned->setNewCount(owned->getNewCount() + reward->getCount());
        return;
    }
    LogicSpell* copy = reward->clone();
    // The collection takes over the copy only when it accepts it; after a refusal the copy must be
    // deleted here.
    if (!home->m_pSpellCollection->addSpell(copy)) {
        delete copy;
        return;
    }
    home->onSpellAdded(copy);
    copy->setNewCount(copy->getCount());
}

// Empties the list and deletes every reward, even when no home could take it; the list itself
// stays with the caller. Going front to back means that, of two rewards for the same unowned card,
// the first is added as a new card and the second tops it up.
void LogicHome::addSpellsFromList(LogicRealtimeListener* listener, LogicArrayList<LogicSpell*>* rewards,
                                  int32_t source, int32_t freeWeight, int32_t paidWeight)
{
    if (rewards == nullptr) {
        return;
    }
    while (rewards->size() > 0) {
        LogicSpell* spell = rewards->remove(0);
        addSpells(listener, spell, source, freeWeight, paidWeight);
        delete spell;
    }
}
