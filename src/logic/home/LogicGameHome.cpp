/*
 * Holds the full state of a player's home: shop, deck and collection, saved decks, chests,
 * progress records and small counters. Both ways of loading, from a byte stream and from JSON,
 * fill a separate fresh home, check its cards and only then swap its contents in, so a refused
 * load leaves the current state alone. tick and fastForward move the parts through time. The rest
 * hands events to the parts, runs progress simulations on this home and rolls chest gems from a
 * packed state.
 */
#include "logic/home/LogicGameHome.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/text/String.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicUnitData.h"
#include "foundation/system/Debugger.h"
#include "foundation/util/LogicIntArray.h"
#include "foundation/util/LogicLong.h"
#include "foundation/util/LogicMersenneTwister.h"
#include "foundation/util/WrapInt.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicAchievementProgress.h"
#include "logic/home/records/LogicChallengeProgress.h"
#include "logic/home/records/LogicProgressChests.h"
#include "logic/home/records/LogicStoryScrolls.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "logic/shop/LogicGameShop.h"
#include "logic/sim/LogicProgressSimulator.h"
#include "logic/time/LogicDonationTimers.h"
#include "codec/ByteStream.h"

#include <cstdint>
#include <utility>

namespace {

// The starter cards but one: skipTutorial takes the last from getAccountStarterSpell.
constexpr int32_t kGameHomeStarterSpells[LogicGameHome::STARTER_SPELL_COUNT - 1] = {23, 0, 64, 2, 19, 1, 7};
// Largest value of a 12-bit field, 4095.
constexpr int32_t kGemFieldMax = 0xFFF;

int32_t clampGemField(int32_t value)
{
    // Keeps a value within its field of the packed gem state: -5 becomes 0 and 5000 becomes 4095.
    // An unclamped value would spill into the neighbouring field.
    return value < 0 ? 0 : value > kGemFieldMax ? kGemFieldMax : value;
}

void putGameHomeIntList(LogicJSONObject* object, const char* key, const LogicArrayList<int32_t>& list)
{
    // The capacity is at least 1, also for an empty list, which is still written as an empty
    // array.
    auto* array = new LogicJSONArray(list.size() > 0 ? list.size() : 1);
    for (int32_t i = 0; i < list.size(); ++i) {
        array->add(new LogicJSONNumber(list.get(i)));
    }
    object->put(key, array);
}

// At most keep numbers of the list, the first ones or the newest, as the
// byte-stream decoder keeps them; one pass, however long the list.
void readGameHomeIntList(const LogicJSONObject* object, const char* key, LogicArrayList<int32_t>& list, int32_t keep,
                         bool keepNewest)
{
    list.clear();
    const LogicJSONArray* array = object->getJSONArray(key);
    if (array == nullptr) {
        return;
    }
    const int32_t count = array->size();
    // With 12 numbers and keep 10, the newest start at index 2; otherwise reading starts at 0 and
    // stops after 10.
    const int32_t first = keepNewest && count > keep ? count - keep : 0;
    for (int32_t i = first; i < count && list.size() < keep; ++i) {
        // An entry that is not a number counts as 0 instead of being skipped, so it still takes
        // one of the kept places.
        const LogicJSONNumber* number = array->getJSONNumber(i);
        list.add(number != nullptr ? number->getIntValue() : 0);
    }
}

// Turns an unknown card id into -1, the mark of an empty slot in a saved deck.
int32_t validCardIdOrEmpty(int32_t id)
{
    return LogicSpell::isValidDataId(id) ? id : -1;
}

} // namespace

// The part pointers start as null and createGameParts fills them. Since it runs inside the
// constructor, its call of createShop reaches this class's version even for an object of a derived
// class.
LogicGameHome::LogicGameHome()
    : m_pTutorialProgress(nullptr), m_pAchievementProgress(nullptr), m_pChallengeProgress(nullptr),
      m_pSurvivalProgress(nullptr), m_pStoryScrolls(nullptr), m_pProgressChests(nullptr), m_serverTimeOffset(0),
      m_tick(0), m_gemFreeState(0), m_gemStarState(0), m_tvMajor(0), m_tvBuild(0), m_tvContent(0),
      m_epicRequestCount(0)
{
    createGameParts();
}

LogicGameHome::~LogicGameHome()
{
    deleteGameParts();
}

// Overwrites the part pointers without freeing them, so existing parts must be deleted first, as
// resetToEmpty does. Every saved deck starts as a full array of -1, which the loaders rely on for
// slots they do not fill.
void LogicGameHome::createGameParts()
{
    m_pShop = createShop();
    m_pTutorialProgress = new LogicTutorialProgress();
    m_pAchievementProgress = new LogicAchievementProgress();
    m_pChallengeProgress = new LogicChallengeProgress();
    m_pSurvivalProgress = new LogicSurvivalProgress();
    m_pStoryScrolls = new LogicStoryScrolls();
    m_pProgressChests = new LogicProgressChests();
    m_savedDecks.ensureCapacity(SAVED_DECK_COUNT);
    for (int32_t deck = 0; deck < SAVED_DECK_COUNT; ++deck) {
        auto* ids = new int32_t[DECK_SIZE];
        for (int32_t slot = 0; slot < DECK_SIZE; ++slot) {
            ids[slot] = -1;
        }
        m_savedDecks.add(ids);
    }
}

// Sets each pointer to null and empties the lists, so that running it in destruct and again in the
// destructor frees nothing twice. Between this and createGameParts the home must not be ticked,
// encoded or saved, since those use the parts without a null test.
void LogicGameHome::deleteGameParts()
{
    delete m_pTutorialProgress;
    m_pTutorialProgress = nullptr;
    delete m_pAchievementProgress;
    m_pAchievementProgress = nullptr;
    if (m_pChallengeProgress != nullptr) {
        // The challenge progress is the one part that needs destroy before its delete.
        m_pChallengeProgress->destroy();
        delete m_pChallengeProgress;
        m_pChallengeProgress = nullptr;
    }
    delete m_pSurvivalProgress;
    m_pSurvivalProgress = nullptr;
    delete m_pStoryScrolls;
    m_pStoryScrolls = nullptr;
    delete m_pProgressChests;
    m_pProgressChests = nullptr;
    for (int32_t i = m_savedDecks.size() - 1; i >= 0; --i) {
        // The list holds plain arrays from new[], so each is freed here before clear drops the
        // pointers.
        delete[] m_savedDecks.get(i);
    }
    m_savedDecks.clear();
    m_seenReplays.clear();
    m_requestHistory.clear();
    m_epicRequestCount = 0;
    m_serverTimeOffset = 0;
    m_tick = 0;
    m_gemFreeState = 0;
    m_gemStarState = 0;
    m_tvMajor = 0;
    m_tvBuild = 0;
    m_tvContent = 0;
}

void LogicGameHome::destruct()
{
    deleteGameParts();
    LogicHome::destruct();
}

// Rebuilds the home as new while keeping its listener and avatar. The listener is detached during
// the teardown and put back once the base parts exist; the avatar is remembered before the
// teardown and set again last, when all parts are there.
void LogicGameHome::resetToEmpty()
{
    LogicHomeChangeListener* listener = m_pListener;
    m_pListener = nullptr;
    LogicClientAvatar* avatar = m_pAvatar;
    deleteGameParts();
    deleteParts();
    m_mailTimer.reset();
    m_selectedDeck = 0;
    m_homeVersion = 0;
    createParts();
    setChangeListener(listener);
    createGameParts();
    if (avatar != nullptr) {
        setAvatar(avatar);
    }
}

// Without an avatar nothing moves, not even m_tick, which is part of the checksum. With one, the
// base goes first and the counter last, so the parts still see the old tick value.
void LogicGameHome::tick()
{
    if (m_pAvatar == nullptr) {
        return;
    }
    LogicHome::tick();
    m_pClientHome->tick(m_pListener, m_pAvatar);
    m_pTutorialProgress->tick(m_pAvatar);
    m_pShop->tick(this, m_pAvatar);
    m_pDonationTimers->tick(m_pAvatar);
    m_pSurvivalProgress->tick(m_pAvatar);
    m_tick = WrapInt::add(m_tick, 1);
}

// A wrapping sum of shop seed, tutorial step, diamonds and tick: 5, 2, 100 and 40 give 147.
// Without an avatar the diamonds count as 0.
int32_t LogicGameHome::getChecksum()
{
    int32_t sum = WrapInt::add(m_pShop->getShopSeed(), m_pTutorialProgress->getCurrentStep());
    sum = WrapInt::add(sum, m_pAvatar != nullptr ? m_pAvatar->getDiamonds() : 0);
    return WrapInt::add(sum, m_tick);
}

void LogicGameHome::refreshCollectionStats()
{
    if (m_pAvatar == nullptr) {
        return;
    }
    // The highest number of cards found only grows; a smaller collection leaves it as it is.
    if (getSpellCount() > m_pAvatar->getMaxSpellsFound()) {
        m_pAvatar->setMaxSpellsFound(getSpellCount());
    }
    const LogicSpell* best = nullptr;
    auto collect = [&](LogicSpell* spell) {
        // Moves the avatar's pending count into the card: a card at 3 with 2 pending becomes 5.
        // The pending count is then set to 0, or the next refresh would add it again.
        const int32_t pending = m_pAvatar->getPendingSpellCount(spell->getDataId());
        spell->setStatCount(WrapInt::add(spell->getStatCount(), pending));
        m_pAvatar->setPendingSpellCount(spell->getDataId(), 0);
        // On a tie the card met first stays, so deck cards win over collection cards.
        if (best == nullptr || spell->getStatCount() > best->getStatCount()) {
            best = spell;
        }
    };
    for (int32_t slot = 0; slot < m_pSpellDeck->getSpellCount(); ++slot) {
        if (LogicSpell* spell = m_pSpellDeck->getSpell(slot)) {
            collect(spell);
        }
    }
    for (int32_t i = 0; i < m_pSpellCollection->getSpellCount(); ++i) {
        collect(m_pSpellCollection->getSpellAt(i));
    }
    // What is stored is the data id of the card with the highest count, not the count, and 0 if
    // there is no card.
    m_pAvatar->setMaxSpellCount(best != nullptr ? best->getDataId() : 0);
}

// The base home is moved on first, then the chests, the shop and the donation timers. Unlike tick,
// this leaves m_tick alone.
void LogicGameHome::fastForward(int32_t seconds, int32_t timestamp)
{
    LogicHome::fastForward(seconds, timestamp);
    m_pClientHome->fastForward(m_pAvatar, seconds, timestamp);
    m_pShop->fastForward(m_pAvatar, seconds, timestamp);
    m_pDonationTimers->fastForward(m_pAvatar, seconds, timestamp);
}

LogicShop* LogicGameHome::createShop()
{
    return new LogicGameShop();
}

// decodeFields reads the same fields in the same order, so a change here needs the same change
// there. The challenge progress is not part of the stream.
bool LogicGameHome::encode(ChecksumEncoder& encoder) const
{
    LogicHome::encode(encoder);
    encoder.writeLogicLong(m_pHomeId);
    encoder.writeVInt(m_homeVersion);
    encoder.writeVInt(m_tick);
    encoder.writeInt(m_serverTimeOffset);
    encoder.writeVInt(m_selectedDeck);
    encoder.writeVInt(m_savedDecks.size());
    for (int32_t deck = 0; deck < m_savedDecks.size(); ++deck) {
        // The length is written for each deck because decodeSavedDecks reads it back per deck and
        // accepts other lengths.
        encoder.writeVInt(DECK_SIZE);
        for (int32_t slot = 0; slot < DECK_SIZE; ++slot) {
            encoder.writeVInt(m_savedDecks.get(deck)[slot]);
        }
    }
    m_pTutorialProgress->encode(encoder);
    m_pAchievementProgress->encode(encoder);
    m_pSurvivalProgress->encode(encoder);
    m_pStoryScrolls->encode(encoder);
    m_pShop->encode(encoder);
    m_pSpellDeck->encode(encoder);
    m_pSpellCollection->encode(encoder);
    m_pClientHome->encode(encoder);
    m_pDonationTimers->encode(encoder);
    m_pProgressChests->encode(encoder);
    for (int32_t value : {m_gemFreeState, m_gemStarState, m_tvMajor, m_tvBuild, m_tvContent}) {
        encoder.writeVInt(value);
    }
    for (const LogicArrayList<int32_t>* list : {&m_seenReplays, &m_requestHistory}) {
        encoder.writeVInt(list->size());
        for (int32_t i = 0; i < list->size(); ++i) {
            encoder.writeVInt(list->get(i));
        }
    }
    encoder.writeVInt(m_epicRequestCount);
    // Only a byte stream can report a failed write; the cast is valid because isByteStream is
    // tested first. Another kind of encoder gives true.
    return !encoder.isByteStream() || !static_cast<ByteStream&>(encoder).hasWriteError();
}

bool LogicGameHome::decodeSavedDecks(ByteStream& stream)
{
    // Slots the stream does not name must end up empty and not keep an older id.
    for (int32_t deck = 0; deck < m_savedDecks.size(); ++deck) {
        for (int32_t slot = 0; slot < DECK_SIZE; ++slot) {
            m_savedDecks.get(deck)[slot] = -1;
        }
    }
    const int32_t deckCount = stream.readVInt();
    // A variable-length number takes at least one byte, so a count above the bytes left cannot be
    // true and is refused before the loop.
    if (deckCount < 0 || deckCount > MAX_DECODED_DECKS || deckCount > stream.getBytesLeft()) {
        return false;
    }
    for (int32_t deck = 0; deck < deckCount; ++deck) {
        const int32_t idCount = stream.readVInt();
        if (idCount < 0 || idCount > stream.getBytesLeft()) {
            return false;
        }
        for (int32_t slot = 0; slot < idCount; ++slot) {
            const int32_t id = stream.readVInt();
            if (!LogicSpell::isValidDataId(id)) {
                return false;
            }
            // Decks and slots beyond the home's own limits are read but not stored. Reading them
            // keeps the stream in step for the fields that follow.
            if (deck >= SAVED_DECK_COUNT || slot >= DECK_SIZE) {
                Debugger::warning("logic client home decode: too many saved decks or spells");
                continue;
            }
            m_savedDecks.get(deck)[slot] = id;
        }
    }
    return !stream.hasReadError();
}

// Reads all the numbers but keeps at most keep of them. With 5 in the stream and keep 3, the
// newest are those at index 2 to 4 and the first ones those at 0 to 2. The dropped ones must be
// read too, or the next field would start in the wrong place.
bool LogicGameHome::decodeIntList(ByteStream& stream, LogicArrayList<int32_t>& list, int32_t keep, bool keepNewest)
{
    list.clear();
    const int32_t count = stream.readVInt();
    if (count < 0 || count > stream.getBytesLeft()) {
        return false;
    }
    const int32_t first = keepNewest && count > keep ? count - keep : 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t value = stream.readVInt();
        if (i >= first && list.size() < keep) {
            list.add(value);
        }
    }
    return !stream.hasReadError();
}

// Decodes into a fresh home, so that a broken stream or refused cards leave this one as it was.
// Both failures mark the stream's read error and leave the cause in m_loadRefusal, which is reset
// first so that no old refusal remains.
bool LogicGameHome::decode(ByteStream& stream)
{
    m_loadRefusal = LogicHomeRefusal();
    LogicGameHome fresh;
    if (!fresh.decodeFields(stream)) {
        stream.setReadError();
        m_loadRefusal.field = "home";
        m_loadRefusal.reason = "the byte stream could not be read";
        fresh.destruct();
        return false;
    }
    if (!LogicHomeCheck::checkCards(fresh, m_loadRefusal)) {
        stream.setReadError();
        fresh.destruct();
        return false;
    }
    // From here fresh holds the old contents, and its destruct frees them.
    swapContents(fresh);
    fresh.destruct();
    return true;
}

// Meant for a fresh home, because a failure leaves it half filled. Once ok is false the later
// groups are skipped, as their data would be read from the wrong place.
bool LogicGameHome::decodeFields(ByteStream& stream)
{
    bool ok = LogicHome::decode(stream);
    setHomeId(stream.readLogicLong());
    m_homeVersion = stream.readVInt();
    m_tick = stream.readVInt();
    m_serverTimeOffset = stream.readInt();
    m_selectedDeck = stream.readVInt();
    ok = ok && decodeSavedDecks(stream);
    if (ok) {
        m_pTutorialProgress->decode(stream);
        m_pAchievementProgress->decode(stream);
        m_pSurvivalProgress->decode(stream);
        ok = m_pStoryScrolls->decode(stream) && m_pShop->decode(stream);
    }
    if (ok) {
        auto* deck = new LogicSpellDeck();
        ok = deck->decode(stream);
        // Handed over even when its decode failed, so that the deck needs no delete here; the
        // result is judged by ok afterwards.
        setSpellDeck(deck);
    }
    if (ok) {
        // Drops any cards already in the collection, so that it holds just those of the stream.
        m_pSpellCollection->destroySpells();
        ok = m_pSpellCollection->decode(stream) && m_pClientHome->decode(stream) &&
             m_pDonationTimers->decode(stream) && m_pProgressChests->decode(stream);
    }
    if (ok) {
        // The order of these five must match the list in encode.
        for (int32_t* value : {&m_gemFreeState, &m_gemStarState, &m_tvMajor, &m_tvBuild, &m_tvContent}) {
            *value = stream.readVInt();
        }
        // Seen replays keep the first ones and the request history keeps the newest, the same
        // choice as in loadFields.
        ok = decodeIntList(stream, m_seenReplays, MAX_SEEN_REPLAYS, false) &&
             decodeIntList(stream, m_requestHistory, MAX_REQUEST_HISTORY, true);
    }
    if (ok) {
        setEpicRequestCount(stream.readVInt());
        // The number read last has no failure result of its own, so the stream is asked once more.
        ok = !stream.hasReadError();
    }
    return ok;
}

// Exchanges the loaded state with another home; the caller then destructs the other one with the
// old state in it. The listener, the avatar and m_loadRefusal are not exchanged, so they stay with
// this home. A new field of the home's state must be added here too, or a load would lose it.
void LogicGameHome::swapContents(LogicGameHome& other)
{
    std::swap(m_pShop, other.m_pShop);
    std::swap(m_pSpellDeck, other.m_pSpellDeck);
    std::swap(m_pSpellCollection, other.m_pSpellCollection);
    std::swap(m_selectedDeck, other.m_selectedDeck);
    std::swap(m_savedDecks, other.m_savedDecks);
    std::swap(m_pHomeId, other.m_pHomeId);
    std::swap(m_pClientHome, other.m_pClientHome);
    std::swap(m_pDonationTimers, other.m_pDonationTimers);
    std::swap(m_homeVersion, other.m_homeVersion);
    std::swap(m_mailTimer, other.m_mailTimer);
    std::swap(m_pTutorialProgress, other.m_pTutorialProgress);
    std::swap(m_pAchievementProgress, other.m_pAchievementProgress);
    std::swap(m_pChallengeProgress, other.m_pChallengeProgress);
    std::swap(m_pSurvivalProgress, other.m_pSurvivalProgress);
    std::swap(m_pStoryScrolls, other.m_pStoryScrolls);
    std::swap(m_pProgressChests, other.m_pProgressChests);
    std::swap(m_serverTimeOffset, other.m_serverTimeOffset);
    std::swap(m_tick, other.m_tick);
    std::swap(m_gemFreeState, other.m_gemFreeState);
    std::swap(m_gemStarState, other.m_gemStarState);
    std::swap(m_tvMajor, other.m_tvMajor);
    std::swap(m_tvBuild, other.m_tvBuild);
    std::swap(m_tvContent, other.m_tvContent);
    std::swap(m_seenReplays, other.m_seenReplays);
    std::swap(m_requestHistory, other.m_requestHistory);
    std::swap(m_epicRequestCount, other.m_epicRequestCount);
}

void LogicGameHome::saveSavedDecks(LogicJSONObject* object) const
{
    // Loading stores the current deck into the selected saved deck, so that
    // one is written as the current deck: a save, load and save then gives
    // the same text.
    int32_t current[DECK_SIZE];
    for (int32_t slot = 0; slot < DECK_SIZE; ++slot) {
        const LogicSpell* spell = m_pSpellDeck->getSpell(slot);
        current[slot] = spell != nullptr ? spell->getDataId() : -1;
    }
    auto* decks = new LogicJSONArray(SAVED_DECK_COUNT);
    for (int32_t deck = 0; deck < m_savedDecks.size(); ++deck) {
        const int32_t* ids = deck == m_selectedDeck ? current : m_savedDecks.get(deck);
        // The first slot decides for the whole deck: if it is -1, an empty array is written and
        // the other slots are not looked at. Loading then leaves that deck's slots at -1.
        if (ids[0] == -1) {
            decks->add(new LogicJSONArray(1));
            continue;
        }
        auto* array = new LogicJSONArray(DECK_SIZE);
        for (int32_t slot = 0; slot < DECK_SIZE; ++slot) {
            array->add(new LogicJSONNumber(ids[slot]));
        }
        decks->add(array);
    }
    object->put("saved_decks", decks);
}

// Expects saved decks still filled with -1, since short or missing entries are left as they are.
// The selected deck must already be in range and the current deck loaded, because the current deck
// is stored into the selected one at the end.
void LogicGameHome::loadSavedDecks(const LogicJSONObject* object)
{
    const LogicJSONArray* decks = object->getJSONArray("saved_decks");
    if (decks == nullptr) {
        m_selectedDeck = 0;
        return;
    }
    for (int32_t deck = 0; deck < SAVED_DECK_COUNT && deck < decks->size(); ++deck) {
        const LogicJSONArray* ids = decks->getJSONArray(deck);
        if (ids == nullptr) {
            continue;
        }
        for (int32_t slot = 0; slot < DECK_SIZE && slot < ids->size(); ++slot) {
            const LogicJSONNumber* number = ids->getJSONNumber(slot);
            // An unknown id becomes an empty slot; an entry that is not a number is treated as id
            // 0 before that test.
            m_savedDecks.get(deck)[slot] = validCardIdOrEmpty(number != nullptr ? number->getIntValue() : 0);
        }
    }
    storeSavedDeck(m_selectedDeck);
}

// Most parts write their keys straight into the same object, so their key names must not clash
// with each other or with those here. The collection and the chests get objects of their own.
// loadFields reads the keys back, and a renamed key would silently load as its default.
void LogicGameHome::saveToJSON(LogicJSONObject* object) const
{
    LogicHome::saveToJSON(object);
    LogicJSONHelper::putInt(object, "home_v", m_homeVersion);
    LogicJSONHelper::putInt(object, "tick", m_tick);
    LogicJSONHelper::putInt(object, "gem_free", m_gemFreeState);
    LogicJSONHelper::putInt(object, "gem_star", m_gemStarState);
    LogicJSONHelper::putInt(object, "tvMajor", m_tvMajor);
    LogicJSONHelper::putInt(object, "tvBuild", m_tvBuild);
    LogicJSONHelper::putInt(object, "tvContent", m_tvContent);
    putGameHomeIntList(object, "seenReplay", m_seenReplays);
    putGameHomeIntList(object, "reqDonHis", m_requestHistory);
    object->put("deck0", m_pSpellDeck->saveToJSON());
    auto* collection = new LogicJSONObject();
    m_pSpellCollection->saveToJSON(collection);
    object->put("collection", collection);
    LogicJSONHelper::putInt(object, "selected_deck", m_selectedDeck);
    saveSavedDecks(object);
    m_pProgressChests->saveToJSON(object);
    auto* chests = new LogicJSONObject();
    m_pClientHome->saveToJSON(chests);
    object->put("chests", chests);
    m_pTutorialProgress->saveToJSON(object);
    m_pAchievementProgress->saveToJSON(object);
    m_pSurvivalProgress->saveToJSON(object);
    m_pStoryScrolls->saveToJSON(object);
    m_pShop->saveToJSON(object);
    m_pDonationTimers->saveToJSON(object);
    LogicJSONHelper::putInt(object, "epic_req", m_epicRequestCount);
}

// Works like decode: the JSON is checked, loaded into a fresh home, its cards are checked, and
// only then are the contents exchanged. On a refusal this home is unchanged and m_loadRefusal
// tells why.
bool LogicGameHome::loadFromJSON(const LogicJSONObject* object)
{
    m_loadRefusal = LogicHomeRefusal();
    if (!LogicHomeCheck::checkJSON(object, m_loadRefusal)) {
        return false;
    }
    LogicGameHome fresh;
    fresh.loadFields(object);
    if (!LogicHomeCheck::checkCards(fresh, m_loadRefusal)) {
        fresh.destruct();
        return false;
    }
    swapContents(fresh);
    fresh.destruct();
    return true;
}

// Fills a fresh home; keys that are missing give 0 for the plain numbers. The current deck and the
// selected index must come before loadSavedDecks, which uses both.
void LogicGameHome::loadFields(const LogicJSONObject* object)
{
    LogicHome::loadFromJSON(object);
    m_homeVersion = LogicJSONHelper::getInt(object, "home_v", 0);
    m_tick = LogicJSONHelper::getInt(object, "tick", 0);
    m_gemFreeState = LogicJSONHelper::getInt(object, "gem_free", 0);
    m_gemStarState = LogicJSONHelper::getInt(object, "gem_star", 0);
    m_tvMajor = LogicJSONHelper::getInt(object, "tvMajor", 0);
    m_tvBuild = LogicJSONHelper::getInt(object, "tvBuild", 0);
    m_tvContent = LogicJSONHelper::getInt(object, "tvContent", 0);
    readGameHomeIntList(object, "seenReplay", m_seenReplays, MAX_SEEN_REPLAYS, false);
    readGameHomeIntList(object, "reqDonHis", m_requestHistory, MAX_REQUEST_HISTORY, true);
    if (const LogicJSONArray* deck = object->getJSONArray("deck0")) {
        m_pSpellDeck->loadFromJSON(deck);
    } else {
        // Without a stored deck the home gets the first four cards of DEFAULT_DECK and four empty
        // slots.
        int32_t ids[DECK_SIZE] = {-1, -1, -1, -1, -1, -1, -1, -1};
        for (int32_t slot = 0; slot < 4; ++slot) {
            ids[slot] = DEFAULT_DECK[slot];
        }
        setSpellDeck(LogicSpellDeck::createFromIds(ids));
    }
    if (const LogicJSONObject* collection = object->getJSONObject("collection")) {
        m_pSpellCollection->loadFromJSON(collection);
    }
    const int32_t selected = LogicJSONHelper::getInt(object, "selected_deck", 0);
    // Brings the index into the range of the saved decks, since it is used to address them: a
    // negative one becomes 0 and one too large becomes the last deck.
    m_selectedDeck = selected < 0 ? 0 : selected >= SAVED_DECK_COUNT ? SAVED_DECK_COUNT - 1 : selected;
    loadSavedDecks(object);
    m_pProgressChests->loadFromJSON(object);
    if (const LogicJSONObject* chests = object->getJSONObject("chests")) {
        m_pClientHome->loadFromJSON(chests);
    }
    m_pTutorialProgress->loadFromJSON(object);
    m_pAchievementProgress->loadFromJSON(object);
    m_pSurvivalProgress->loadFromJSON(object);
    m_pStoryScrolls->loadFromJSON(object);
    m_pShop->loadFromJSON(object);
    m_pDonationTimers->loadFromJSON(object);
    setEpicRequestCount(LogicJSONHelper::getInt(object, "epic_req", 0));
}

void LogicGameHome::unlockAllSpells()
{
    for (int32_t unit = 0; unit < LogicStaticData::UNIT_COUNT; ++unit) {
        const LogicUnitData* data = LogicStaticData::getUnit(unit);
        // Passes over units without data, units that are not cards, cards with a negative unlock
        // level and cards the home already has, so running it twice adds nothing new.
        if (data == nullptr || data->m_isCard != 1 || data->m_availableAtLevel < 0 || hasSpell(unit)) {
            continue;
        }
        auto* spell = new LogicSpell();
        spell->setDataId(unit);
        spell->setTime(1);
        // A refused card was not taken over and must be freed here.
        if (!m_pSpellCollection->addSpell(spell)) {
            delete spell;
        }
    }
}

// Puts a new card with count 1 into the first free deck slot, or into the collection when the deck
// is full. The home owns the returned card; null means the collection refused it and it was
// deleted.
LogicSpell* LogicGameHome::addStarterSpell(int32_t dataId)
{
    auto* spell = new LogicSpell();
    spell->setDataId(dataId);
    spell->setLevel(0);
    spell->setCount(1);
    if (m_pSpellDeck->getSpellCount() < DECK_SIZE) {
        for (int32_t slot = 0; slot < DECK_SIZE; ++slot) {
            if (m_pSpellDeck->getSpell(slot) == nullptr) {
                m_pSpellDeck->putSpell(slot, spell);
                return spell;
            }
        }
    }
    if (!m_pSpellCollection->addSpell(spell)) {
        delete spell;
        return nullptr;
    }
    return spell;
}

// Raises the score to 100 and spreads starter cards and card score to go with it. A player at 100
// or more gets neither, and only has the tutorial marked as finished.
void LogicGameHome::skipTutorial()
{
    const int32_t score = m_pAvatar != nullptr ? m_pAvatar->getScore() : 0;
    const int32_t gain = WrapInt::sub(100, score);
    if (m_pAvatar != nullptr && score <= 99) {
        m_pAvatar->changeScore(gain);
        if (LogicAvatarChangeListener* listener = m_pAvatar->getChangeListener()) {
            listener->battleStatsChanged(gain, 1, 0, 0);
            listener->arenaChanged(m_pAvatar->getArena(), m_pAvatar->getArena());
        }
    }
    if (gain >= 1) {
        // From a score of 0 the gain is 100 and the share 100 / 8 + 1 = 13. Seven cards get 13
        // each, which is 91; the eighth would bring the sum to 104, so its share is cut by 4 to 9
        // and the total is 100.
        int32_t share = gain / 8 + 1;
        int32_t sum = 0;
        for (int32_t i = 0; i < STARTER_SPELL_COUNT; ++i) {
            const int32_t id = i < STARTER_SPELL_COUNT - 1 ? kGameHomeStarterSpells[i] : getAccountStarterSpell();
            LogicSpell* spell = getSpellByData(id);
            // A card the player already has is not added again, but still gets its share of the
            // score.
            if (spell == nullptr) {
                spell = addStarterSpell(id);
            }
            sum += share;
            if (sum > 99) {
                share -= sum - 100;
            }
            if (spell != nullptr) {
                spell->addScore(share);
            }
        }
        m_pListener->deckChanged(nullptr, nullptr, m_pSpellDeck);
        m_pClientHome->addStars(m_pAvatar, 3);
    }
    m_pTutorialProgress->setFinished();
}

void LogicGameHome::onSpellAdded(LogicSpell* spell)
{
    LogicHome::onSpellAdded(spell);
}

void LogicGameHome::updateShopDay(int32_t seed, int32_t day)
{
    // A new seed starts a new count of daily win rewards. The comparison must come before
    // generateShop, which is given the new seed.
    if (seed != m_pShop->getShopSeed() && m_pAvatar != nullptr) {
        m_pAvatar->setDailyWinRewardCount(0);
    }
    m_pShop->generateShop(this, seed, day);
}

bool LogicGameHome::setShopDay(int32_t seconds, int32_t day, int32_t dayOfYear)
{
    // Another day's deals start another day of win rewards, as the server's
    // dealing of the day does: the client's day command reaches only this.
    if (dayOfYear != m_pShop->getDayOfYear() && m_pAvatar != nullptr) {
        m_pAvatar->setDailyWinRewardCount(0);
    }
    // Comes after the test above, which needs the day of year the shop had before.
    return m_pShop->setShopDay(this, seconds, day, dayOfYear);
}

void LogicGameHome::setShopItems(const LogicShopItems& items, const LogicShopItemInfo* offer)
{
    m_pShop->setShopItems(items, offer);
}

namespace {

// Holds the settings common to the three simulation entry points; the stop conditions and the
// random seed are set by the callers.
void configureProgressSimulator(LogicProgressSimulator& simulator, bool logging, int32_t winRate,
                                int32_t battlesPerDay, int32_t donationsPerDay, int32_t sleepHours, bool inClan)
{
    simulator.setLogging(logging);
    simulator.setWinRate(winRate);
    simulator.setBattlesPerDay(battlesPerDay);
    simulator.setDonationsPerDay(donationsPerDay);
    simulator.setSleepHours(sleepHours);
    simulator.setInClan(inClan);
}

} // namespace

void LogicGameHome::runProgressSimulator(LogicProgressSimulator& simulator, bool reset, int32_t seconds)
{
    // The screens see only the final state.
    if (m_pListener != nullptr) {
        m_pListener->setMuted(true);
    }
    if (reset) {
        simulator.resetToNewPlayer();
    }
    // With no seconds to run, a requested reset still takes place.
    if (seconds >= 1) {
        simulator.run(seconds);
    }
    if (m_pListener != nullptr) {
        m_pListener->deckChanged(nullptr, nullptr, m_pSpellDeck);
        m_pListener->setMuted(false);
    }
}

void LogicGameHome::simulateProgress(int32_t days, bool reset, bool logging, int32_t winRate, int32_t battlesPerDay,
                                     int32_t donationsPerDay, int32_t sleepHours, bool inClan)
{
    LogicProgressSimulator simulator(*this);
    configureProgressSimulator(simulator, logging, winRate, battlesPerDay, donationsPerDay, sleepHours, inClan);
    // A day count from a debug command's value could overflow the seconds
    // either way; none is no run.
    const int64_t seconds = static_cast<int64_t>(days) * LogicProgressSimulator::SECONDS_PER_DAY;
    // A negative span becomes 0 and so only allows the reset. With 86400 seconds to a day, 30000
    // days make 2592000000, which is above INT32_MAX and is cut to 2147483647.
    runProgressSimulator(simulator, reset,
                         seconds < 0 ? 0 : (seconds > INT32_MAX ? INT32_MAX : static_cast<int32_t>(seconds)));
}

// Starts from a new player each time and runs for up to three years of simulated time with a stop
// score set. The given seed is passed on to the simulator's random numbers.
void LogicGameHome::simulateProgressYears(int32_t stopScore, bool logging, int32_t winRate, int32_t battlesPerDay,
                                          int32_t donationsPerDay, int32_t sleepHours, bool inClan, int32_t seed)
{
    LogicProgressSimulator simulator(*this);
    configureProgressSimulator(simulator, logging, winRate, battlesPerDay, donationsPerDay, sleepHours, inClan);
    simulator.setStopScore(stopScore);
    simulator.setRandomSeed(seed);
    runProgressSimulator(simulator, true, LogicProgressSimulator::THREE_YEARS_SECONDS);
}

// Differs from simulateProgressYears only in its stop condition, an experience level instead of a
// score.
void LogicGameHome::simulateProgressYearsAlt(int32_t stopLevel, bool logging, int32_t winRate,
                                             int32_t battlesPerDay, int32_t donationsPerDay, int32_t sleepHours,
                                             bool inClan, int32_t seed)
{
    LogicProgressSimulator simulator(*this);
    configureProgressSimulator(simulator, logging, winRate, battlesPerDay, donationsPerDay, sleepHours, inClan);
    simulator.setStopExpLevel(stopLevel);
    simulator.setRandomSeed(seed);
    runProgressSimulator(simulator, true, LogicProgressSimulator::THREE_YEARS_SECONDS);
}

int32_t LogicGameHome::getChallengeDifficulty(int32_t challengeId) const
{
    return LogicStaticData::getChallengeDifficulty(challengeId, m_pChallengeProgress->getProgress(0));
}

void LogicGameHome::onChestOpened()
{
    m_pAchievementProgress->onChestOpened(this);
}

// Called by LogicJoinAllianceCommand after the avatar's clan has been set. Like the hooks around
// it, it passes this home along to the achievement progress.
void LogicGameHome::onAllianceJoined()
{
    m_pAchievementProgress->onAllianceJoined(this);
}

void LogicGameHome::addDonatedCardsProgress(int32_t amount)
{
    m_pAchievementProgress->addDonatedCards(this, amount);
}

void LogicGameHome::addReceivedCardsProgress(int32_t amount)
{
    m_pAchievementProgress->addReceivedCards(this, amount);
}

void LogicGameHome::onSocialButtonPressed0()
{
    m_pAchievementProgress->onSocialButton0(this);
}

void LogicGameHome::onSocialButtonPressed1()
{
    m_pAchievementProgress->onSocialButton1(this);
}

void LogicGameHome::addSeenReplay(int32_t id)
{
    // Keeps each id once. The list is not cut here; loading and decoding cut it to
    // MAX_SEEN_REPLAYS and keep the earliest entries.
    if (m_seenReplays.indexOf(id) < 0) {
        m_seenReplays.add(id);
    }
}

bool LogicGameHome::hasSeenReplay(int32_t id) const
{
    return m_seenReplays.indexOf(id) >= 0;
}

void LogicGameHome::removeSeenReplay(int32_t id)
{
    // A loaded list is not checked for duplicates, so the search goes on until the id is gone. It
    // starts again after each removal because the indexes have shifted.
    for (int32_t i = m_seenReplays.indexOf(id); i >= 0; i = m_seenReplays.indexOf(id)) {
        m_seenReplays.remove(i);
    }
}

void LogicGameHome::setTvVersion(int32_t major, int32_t build, int32_t content)
{
    m_tvMajor = major;
    m_tvBuild = build;
    m_tvContent = content;
}

bool LogicGameHome::isTvVersion(int32_t major, int32_t build, int32_t content) const
{
    return m_tvMajor == major && m_tvBuild == build && m_tvContent == content;
}

// Appends the ids and then drops the oldest from the front until the limit holds. Front to back is
// oldest to newest, which is why loading keeps the end of this list.
void LogicGameHome::addRequestHistory(const LogicIntArray* ids)
{
    if (ids == nullptr) {
        return;
    }
    for (int32_t i = 0; i < ids->size(); ++i) {
        m_requestHistory.add(ids->get(i));
    }
    while (m_requestHistory.size() > MAX_REQUEST_HISTORY) {
        m_requestHistory.remove(0);
    }
}

bool LogicGameHome::isEpicRequestAvailable() const
{
    return m_epicRequestCount >= 1 && m_pShop->isEpicDay();
}

// Only chest types 1 and 2 have a stored state, the same two that rollChestGems handles with one;
// other types are ignored.
void LogicGameHome::setGemState(int32_t chestType, int32_t state)
{
    if (chestType == 1) {
        m_gemFreeState = state;
    } else if (chestType == 2) {
        m_gemStarState = state;
    }
}

// Chest types 1 and 2 draw from a cycle instead of rolling independently: a pool for misses and a
// budget of gems for hits are used up over about 200 draws. With gems from 2 to 4 and a chance of
// 5, the average is 3, the pool starts at 190 * 3 = 570 and the budget at 10 * 3 = 30. The first
// roll then hits with 30 in 600, which is 5 percent.
int32_t LogicGameHome::rollChestGems(LogicMersenneTwister& random, int32_t chestType)
{
    const int32_t minGems = LogicStaticData::getChestMinGems(chestType);
    const int32_t maxGems = LogicStaticData::getChestMaxGems(chestType);
    const int32_t chance = LogicStaticData::getChestGemChance(chestType);
    // Returns before a random number is drawn, so a chest without gems changes neither the random
    // sequence nor the stored state.
    if (maxGems < 1 || chance < 1) {
        return 0;
    }
    const int32_t range = WrapInt::sub(maxGems, minGems);
    if (chestType != 1 && chestType != 2) {
        return WrapInt::add(minGems, random.rand(range));
    }
    // Draws take the top 8 bits, the pool the middle 12 and the budget the low 12. The state is
    // unsigned so that shifting down a draw count above 127 does not bring in sign bits.
    const auto state = static_cast<uint32_t>(getGemState(chestType));
    const int32_t average = WrapInt::add(minGems, maxGems) / 2;
    int32_t draws = static_cast<int32_t>(state >> 24);
    int32_t pool = static_cast<int32_t>((state >> 12) & 0xFFF);
    int32_t budget = static_cast<int32_t>(state & 0xFFF);
    const int32_t twiceChance = WrapInt::mul(2, chance);
    // Both fields at 0 mean a new home or a finished cycle, so the next one starts here.
    if (pool == 0 && budget == 0) {
        // The fields hold 12 bits; larger table products are clamped, not spilled.
        draws = 0;
        pool = clampGemField(WrapInt::mul(WrapInt::sub(200, twiceChance), average));
        budget = clampGemField(WrapInt::mul(twiceChance, average));
    }
    int32_t missWeight = pool;
    int32_t hitWeight = budget;
    // Steers the odds back towards the table chance by comparing the budget to pool ratio, scaled
    // by 65536, with its ideal. After one miss in the example the pool is 567: actual is 3467,
    // target 3449, and the shift of 18 / 16 = 1 makes the weights 566 and 31. An empty pool is
    // left out because it would be a divisor of 0.
    if (pool >= 1) {
        const int32_t target = WrapInt::divide(WrapInt::mul(chance, 131072), WrapInt::sub(200, twiceChance));
        const int32_t actual = WrapInt::divide(WrapInt::mul(budget, 65536), pool);
        const int32_t shift = WrapInt::divide(WrapInt::sub(actual, target), 16);
        missWeight = WrapInt::sub(pool, shift);
        hitWeight = WrapInt::add(budget, shift);
    }
    const int32_t roll = random.rand(WrapInt::add(missWeight, hitWeight));
    int32_t result = 0;
    if (roll < hitWeight) {
        // m is the full budget of a cycle. The adjustment compares the gems due after this many
        // draws with those already paid, in 1/256 steps, with 128 for rounding. For m = 30,
        // nothing paid and 40 draws it is 128 + 1536 = 1664, and 1664 >> 8 adds 6 gems to the
        // minimum of 2; the clamp below then limits the amount to 4.
        const int32_t m = WrapInt::mul(twiceChance, average);
        const int32_t adjust = WrapInt::add(WrapInt::sub(128, WrapInt::mul(WrapInt::sub(m, budget), 256)),
                                            WrapInt::divide(WrapInt::mul(WrapInt::mul(m, draws), 256), 200));
        int32_t amount = WrapInt::add(WrapInt::add(minGems, adjust >> 8), random.rand(range));
        amount = amount < minGems ? minGems : amount > maxGems ? maxGems : amount;
        // Comes after the limits of the table, so the last hit of a cycle may pay less than
        // minGems but cannot take the budget below 0.
        amount = amount > budget ? budget : amount;
        budget -= amount;
        result = amount;
    } else {
        // A miss uses up one average amount. The pool may fall below 0 here and is clamped when
        // packed.
        pool = WrapInt::sub(pool, average);
    }
    // Puts the fields back in the layout read above. After a first miss in the example, 1 draw,
    // pool 567 and budget 30 give 16777216 + 2322432 + 30 = 19099678. The mask keeps the draw
    // count in its 8 bits, so 256 becomes 0.
    const uint32_t next = ((static_cast<uint32_t>(draws + 1) & 0xFF) << 24) |
                          (static_cast<uint32_t>(clampGemField(pool)) << 12) |
                          static_cast<uint32_t>(clampGemField(budget));
    setGemState(chestType, static_cast<int32_t>(next));
    return result;
}

bool LogicGameHome::setProgressChestCollected(int32_t bit)
{
    return m_pProgressChests->set(bit);
}

bool LogicGameHome::isProgressChestCollected(int32_t bit) const
{
    return m_pProgressChests->isSet(bit);
}

// Counts cards, not copies, over the deck and the collection. Deck slots can be empty and are
// tested for null.
int32_t LogicGameHome::getSpellCountByRarity(int32_t rarity) const
{
    int32_t count = 0;
    for (int32_t slot = 0; slot < DECK_SIZE; ++slot) {
        const LogicSpell* spell = m_pSpellDeck->getSpell(slot);
        count += spell != nullptr && spell->getRarity() == rarity ? 1 : 0;
    }
    for (int32_t i = 0; i < m_pSpellCollection->getSpellCount(); ++i) {
        count += m_pSpellCollection->getSpellAt(i)->getRarity() == rarity ? 1 : 0;
    }
    return count;
}

int32_t LogicGameHome::getTotalSpellScore() const
{
    return WrapInt::add(m_pSpellDeck->getTotalScore(), m_pSpellCollection->getTotalScore());
}

// Makes the avatar's score follow the total score of all cards, up or down: cards worth 150 and a
// score of 120 give a change of 30, and cards worth 100 give -20. An equal score returns early, so
// the listener hears only of real changes.
void LogicGameHome::syncScoreWithCards()
{
    if (m_pAvatar == nullptr) {
        return;
    }
    const int32_t difference = WrapInt::sub(getTotalSpellScore(), m_pAvatar->getScore());
    if (difference == 0) {
        return;
    }
    m_pAvatar->changeScore(difference);
    if (LogicAvatarChangeListener* listener = m_pAvatar->getChangeListener()) {
        listener->battleStatsChanged(difference, 0, 0, 0);
    }
}
