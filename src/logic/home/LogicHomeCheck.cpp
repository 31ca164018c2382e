/*
 * Decides whether a home is acceptable, either in its saved JSON form or as the card objects a
 * LogicHome already holds. Both entry points stop at the first fault, return false and leave the
 * field's path and the reason in the caller's LogicHomeRefusal; on success it is not written. Each
 * check builds one table of level limits and one set of seen card ids, and carries both through
 * deck and collection, so a card found in both is a duplicate. The JSON check settles the types of
 * the top-level fields first, because the casts after it rely on them.
 */
#include "logic/home/LogicHomeCheck.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONNode.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/data/tables/LogicUnitData.h"
#include "foundation/text/String.h"
#include "foundation/util/WrapInt.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicHome.h"

#include <bitset>
#include <iterator>

namespace {

// One bit per card id. The bitset's test and set throw for a position of 256 or more, so
// LogicSpell::MAX_DATA_ID must not exceed 255.
constexpr int32_t kHomeCheckIdSlots = 256;

// Top-level fields of a saved home and the node type each must have.
struct HomeCheckField {
    const char* key;
    int32_t type;
};
// A listed field may be absent, and a key not listed here is ignored. The position constants below
// index this table, so add new entries at the end or adjust the constants.
constexpr HomeCheckField kHomeCheckFields[] = {
    {"home_v", LogicJSONNode::JSON_NODE_TYPE_NUMBER},     {"tick", LogicJSONNode::JSON_NODE_TYPE_NUMBER},
    {"gem_free", LogicJSONNode::JSON_NODE_TYPE_NUMBER},   {"gem_star", LogicJSONNode::JSON_NODE_TYPE_NUMBER},
    {"tvMajor", LogicJSONNode::JSON_NODE_TYPE_NUMBER},    {"tvBuild", LogicJSONNode::JSON_NODE_TYPE_NUMBER},
    {"tvContent", LogicJSONNode::JSON_NODE_TYPE_NUMBER},  {"seenReplay", LogicJSONNode::JSON_NODE_TYPE_ARRAY},
    {"reqDonHis", LogicJSONNode::JSON_NODE_TYPE_ARRAY},   {"deck0", LogicJSONNode::JSON_NODE_TYPE_ARRAY},
    {"collection", LogicJSONNode::JSON_NODE_TYPE_OBJECT}, {"selected_deck", LogicJSONNode::JSON_NODE_TYPE_NUMBER},
    {"saved_decks", LogicJSONNode::JSON_NODE_TYPE_ARRAY}, {"chests", LogicJSONNode::JSON_NODE_TYPE_OBJECT},
    {"mailTimer", LogicJSONNode::JSON_NODE_TYPE_OBJECT},  {"epic_req", LogicJSONNode::JSON_NODE_TYPE_NUMBER},
};
// Positions above of the fields whose contents are checked.
constexpr size_t kHomeCheckSeenReplay = 7;
constexpr size_t kHomeCheckRequestHistory = 8;
constexpr size_t kHomeCheckDeck = 9;
constexpr size_t kHomeCheckCollection = 10;
constexpr size_t kHomeCheckSavedDecks = 12;
// Compares one letter per position to catch a shifted table at compile time: an entry inserted at
// the front would move tvContent to position 7, where 't' is not 's'. The last test uses the
// second letter because selected_deck, just before saved_decks, also starts with 's'.
static_assert(kHomeCheckFields[kHomeCheckSeenReplay].key[0] == 's' &&
              kHomeCheckFields[kHomeCheckRequestHistory].key[0] == 'r' &&
              kHomeCheckFields[kHomeCheckDeck].key[0] == 'd' && kHomeCheckFields[kHomeCheckCollection].key[0] == 'c' &&
              kHomeCheckFields[kHomeCheckSavedDecks].key[1] == 'a');

// Number fields of a saved card (present ones must be numbers); the first
// five are the ones the checks read, in this order.
constexpr const char* kHomeCheckCardFields[] = {"d", "l", "c", "s", "newc", "t", "newf", "newu", "rcnt"};
// Indices 0 to 4 have their values kept and judged; 5 to 8 only need to be numbers.
constexpr int kHomeCheckReadFields = 5;

// The field a card key names (its index above), -1 for any other key. A
// loaded home checks every key of every card: decided on length and bytes,
// with no search.
int homeCheckCardKeyIndex(const String& key)
{
    const char* k = key.c_str();
    // Switching on the length first guarantees that the bytes read in each case belong to the key.
    // The returned numbers must match the order of kHomeCheckCardFields.
    switch (key.getByteLength()) {
    case 1:
        switch (k[0]) {
        case 'd': return 0;
        case 'l': return 1;
        case 'c': return 2;
        case 's': return 3;
        case 't': return 5;
        default: return -1;
        }
    case 4:
        if (k[0] == 'n' && k[1] == 'e' && k[2] == 'w') {
            switch (k[3]) {
            case 'c': return 4;
            case 'f': return 6;
            case 'u': return 7;
            default: return -1;
            }
        }
        // Keys beginning with "new" have all returned from the inner switch, so only "rcnt" is
        // left to recognise.
        return k[0] == 'r' && k[1] == 'c' && k[2] == 'n' && k[3] == 't' ? 8 : -1;
    default: return -1;
    }
}

// The card rules of one check: the levels of each rarity are read once, not
// once per card.
class HomeCheckCardRules {
public:
    HomeCheckCardRules()
    {
        for (int32_t r = 0; r < LogicStaticTables::RARITY_COUNT; ++r) {
            // Levels count from 0, so the highest is the count less one: 13 levels give 12.
            m_maxLevel[r] = WrapInt::sub(LogicStaticData::getRarityLevelCount(r), 1);
        }
    }

    // Null when the card's values hold, else the reason.
    const char* refusal(int32_t id, int32_t level, int32_t count, int32_t score, int32_t newCount) const
    {
        // The range is tested before the lookup, so getUnit is asked only for ids from 0 to
        // MAX_DATA_ID. This rule comes first because the level limit depends on the unit, and
        // because callers use an accepted id as a bit position.
        const LogicUnitData* unit = id >= 0 && id <= LogicSpell::MAX_DATA_ID ? LogicStaticTables::getUnit(id) : nullptr;
        if (unit == nullptr) {
            return "card id outside the unit table";
        }
        const int32_t rarity = unit->m_rarity;
        // A rarity outside the table would index past m_maxLevel, so such a card gets its limit
        // from a lookup of its own.
        const int32_t maxLevel = rarity >= 0 && rarity < LogicStaticTables::RARITY_COUNT
                                     ? m_maxLevel[rarity]
                                     : LogicStaticData::getUnitMaxLevel(id);
        // Both ends are allowed: with a limit of 12, levels 0 and 12 pass while 13 is refused.
        if (level < 0 || level > maxLevel) {
            return "level outside the card's levels";
        }
        if (count < 0) {
            return "negative count";
        }
        if (score < 0) {
            return "negative score";
        }
        if (newCount < 0) {
            return "negative new count";
        }
        return nullptr;
    }

private:
    // Highest valid level, indexed by rarity; the constructor fills every entry.
    int32_t m_maxLevel[LogicStaticTables::RARITY_COUNT];
};

// The result is false in every case, so a caller can record the fault and leave in one return
// statement. The reasons passed in are string literals and outlive the check.
bool homeCheckRefuse(LogicHomeRefusal& refusal, const std::string& field, const char* reason)
{
    refusal.field = field;
    refusal.reason = reason;
    return false;
}

// "list[index]" (and ".key"): built only for a refusal, so that a home that
// loads pays nothing for the names.
std::string homeCheckItemField(const char* list, int32_t index, const char* key = nullptr)
{
    // List "deck0", index 3 and key "l" give "deck0[3].l".
    std::string field = std::string(list) + "[" + std::to_string(index) + "]";
    return key != nullptr ? field + "." + key : field;
}

// The same id test as in the card rules, for saved decks, which hold bare ids without level or
// counts.
bool homeCheckIdKnown(int32_t id)
{
    return id >= 0 && id <= LogicSpell::MAX_DATA_ID && LogicStaticTables::getUnit(id) != nullptr;
}

// One saved card; an empty object is an empty deck slot where allowed. The
// card's entries are read in one pass (no lookups by name).
bool homeCheckCardJSON(const LogicJSONNode* node, bool emptyAllowed, const char* list, int32_t index,
                       const HomeCheckCardRules& rules, std::bitset<kHomeCheckIdSlots>& seen,
                       LogicHomeRefusal& refusal)
{
    if (node == nullptr || node->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_OBJECT) {
        return homeCheckRefuse(refusal, homeCheckItemField(list, index), "not an object");
    }
    const auto* card = static_cast<const LogicJSONObject*>(node);
    const int32_t entries = card->getObjectCount();
    if (entries == 0) {
        // Returns before the seen set is touched, so several empty slots never count as
        // duplicates.
        return emptyAllowed ? true : homeCheckRefuse(refusal, homeCheckItemField(list, index), "empty card");
    }
    // Fields missing from the card stay 0, so a card with nothing but an id is judged at level 0
    // with zero counts.
    int32_t values[kHomeCheckReadFields] = {0, 0, 0, 0, 0};
    bool hasId = false;
    for (int32_t i = 0; i < entries; ++i) {
        const String* key = card->getKey(i);
        const int field = key != nullptr ? homeCheckCardKeyIndex(*key) : -1;
        if (field < 0) {
            continue;
        }
        const LogicJSONNode* value = card->get(i);
        if (value == nullptr) {
            continue;
        }
        // Applies to all nine known keys, including those whose value is not kept, and must
        // precede the cast below.
        if (value->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_NUMBER) {
            return homeCheckRefuse(refusal, homeCheckItemField(list, index, kHomeCheckCardFields[field]),
                                   "not a number");
        }
        if (field < kHomeCheckReadFields) {
            values[field] = static_cast<const LogicJSONNumber*>(value)->getIntValue();
            // Tracked apart from the value, since 0 lies within the id range and could not be told
            // from a missing "d".
            hasId = hasId || field == 0;
        }
    }
    if (!hasId) {
        return homeCheckRefuse(refusal, homeCheckItemField(list, index, "d"), "missing");
    }
    // Must run before the seen set is used: a refused id may be negative or too large for a bit
    // position.
    if (const char* reason = rules.refusal(values[0], values[1], values[2], values[3], values[4])) {
        return homeCheckRefuse(refusal, homeCheckItemField(list, index), reason);
    }
    if (seen.test(static_cast<size_t>(values[0]))) {
        return homeCheckRefuse(refusal, homeCheckItemField(list, index), "the same card twice");
    }
    seen.set(static_cast<size_t>(values[0]));
    return true;
}

// Checks types only, not values; an empty array passes.
bool homeCheckNumbers(const LogicJSONArray* array, const std::string& field, LogicHomeRefusal& refusal)
{
    for (int32_t i = 0; i < array->size(); ++i) {
        const LogicJSONNode* node = array->get(i);
        if (node == nullptr || node->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_NUMBER) {
            return homeCheckRefuse(refusal, field + "[" + std::to_string(i) + "]", "not a number");
        }
    }
    return true;
}

// The counterpart of homeCheckCardJSON for a card object, with the same rules and the same order.
// The spell must not be null, as it is read at once.
bool homeCheckCard(const LogicSpell* spell, const char* list, int32_t index, const HomeCheckCardRules& rules,
                   std::bitset<kHomeCheckIdSlots>& seen, LogicHomeRefusal& refusal)
{
    const int32_t id = spell->getDataId();
    if (const char* reason =
            rules.refusal(id, spell->getLevel(), spell->getCount(), spell->getScore(), spell->getNewCount())) {
        return homeCheckRefuse(refusal, homeCheckItemField(list, index), reason);
    }
    if (seen.test(static_cast<size_t>(id))) {
        return homeCheckRefuse(refusal, homeCheckItemField(list, index), "the same card twice");
    }
    seen.set(static_cast<size_t>(id));
    return true;
}

} // namespace

namespace LogicHomeCheck {

bool checkJSON(const LogicJSONObject* object, LogicHomeRefusal& refusal)
{
    if (object == nullptr) {
        return homeCheckRefuse(refusal, "home", "not an object");
    }
    // The fields, each looked up once: those the checks below read are kept
    // (a wrong type has been refused by then, so a kept node has its type).
    const LogicJSONNode* found[std::size(kHomeCheckFields)] = {};
    for (size_t i = 0; i < std::size(kHomeCheckFields); ++i) {
        const HomeCheckField& f = kHomeCheckFields[i];
        // A missing field gives null, which passes here and makes the later step for that field be
        // skipped.
        const LogicJSONNode* node = object->get(f.key);
        if (node != nullptr && node->getJSONNodeType() != f.type) {
            return homeCheckRefuse(refusal, f.key, "wrong type");
        }
        found[i] = node;
    }
    const auto* seenReplays = static_cast<const LogicJSONArray*>(found[kHomeCheckSeenReplay]);
    if (seenReplays != nullptr && !homeCheckNumbers(seenReplays, "seenReplay", refusal)) {
        return false;
    }
    const auto* requests = static_cast<const LogicJSONArray*>(found[kHomeCheckRequestHistory]);
    if (requests != nullptr && !homeCheckNumbers(requests, "reqDonHis", refusal)) {
        return false;
    }
    const HomeCheckCardRules rules;
    // Declared outside both card loops so that a card in deck0 is refused when it turns up again
    // in the collection.
    std::bitset<kHomeCheckIdSlots> seen;
    if (const auto* deck = static_cast<const LogicJSONArray*>(found[kHomeCheckDeck])) {
        // Fewer than eight entries are accepted; the missing slots are simply not looked at.
        if (deck->size() > LogicSpellDeck::SIZE) {
            return homeCheckRefuse(refusal, "deck0", "more than eight cards");
        }
        for (int32_t slot = 0; slot < deck->size(); ++slot) {
            if (!homeCheckCardJSON(deck->get(slot), true, "deck0", slot, rules, seen, refusal)) {
                return false;
            }
        }
    }
    if (const auto* collection = static_cast<const LogicJSONObject*>(found[kHomeCheckCollection])) {
        const LogicJSONNode* spells = collection->get("spells");
        if (spells != nullptr && spells->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_ARRAY) {
            return homeCheckRefuse(refusal, "collection.spells", "wrong type");
        }
        // An absent "spells" stays null through the cast, and the loop condition then skips the
        // list.
        const auto* list = static_cast<const LogicJSONArray*>(spells);
        for (int32_t i = 0; list != nullptr && i < list->size(); ++i) {
            // Unlike deck slots, collection entries have no empty form, hence false.
            if (!homeCheckCardJSON(list->get(i), false, "collection.spells", i, rules, seen, refusal)) {
                return false;
            }
        }
    }
    // The seen set is not used here: these ids refer to cards by number, and one that is also in
    // deck0 or the collection would otherwise be refused.
    if (const auto* decks = static_cast<const LogicJSONArray*>(found[kHomeCheckSavedDecks])) {
        for (int32_t deck = 0; deck < decks->size(); ++deck) {
            const LogicJSONNode* ids = decks->get(deck);
            if (ids == nullptr || ids->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_ARRAY) {
                return homeCheckRefuse(refusal, homeCheckItemField("saved_decks", deck), "not an array");
            }
            const auto* list = static_cast<const LogicJSONArray*>(ids);
            if (list->size() > LogicSpellDeck::SIZE) {
                return homeCheckRefuse(refusal, homeCheckItemField("saved_decks", deck), "more than eight cards");
            }
            for (int32_t slot = 0; slot < list->size(); ++slot) {
                const LogicJSONNode* id = list->get(slot);
                // The value -1 marks an empty slot and passes; any other id must name a known
                // unit, so -2 is refused.
                const char* reason = nullptr;
                if (id == nullptr || id->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_NUMBER) {
                    reason = "not a number";
                } else if (const int32_t value = static_cast<const LogicJSONNumber*>(id)->getIntValue();
                           value != -1 && !homeCheckIdKnown(value)) {
                    reason = "card id outside the unit table";
                }
                if (reason != nullptr) {
                    // Names both positions: slot 4 of the second deck reads "saved_decks[1][4]".
                    return homeCheckRefuse(refusal, homeCheckItemField("saved_decks", deck) + "[" +
                                                        std::to_string(slot) + "]", reason);
                }
            }
        }
    }
    return true;
}

// Covers only the deck and collection cards, reporting them under the saved form's field names so
// that both checks describe a fault alike. A home without a deck or collection object passes that
// part.
bool checkCards(const LogicHome& home, LogicHomeRefusal& refusal)
{
    const HomeCheckCardRules rules;
    std::bitset<kHomeCheckIdSlots> seen;
    const LogicSpellDeck* deck = home.getSpellDeck();
    for (int32_t slot = 0; deck != nullptr && slot < LogicSpellDeck::SIZE; ++slot) {
        const LogicSpell* spell = deck->getSpell(slot);
        // A null card is an empty slot and is skipped, but the slot number still counts, so the
        // reported index is the real position.
        if (spell != nullptr && !homeCheckCard(spell, "deck0", slot, rules, seen, refusal)) {
            return false;
        }
    }
    const LogicSpellCollection* collection = home.getSpellCollection();
    for (int32_t i = 0; collection != nullptr && i < collection->getSpellCount(); ++i) {
        if (!homeCheckCard(collection->getSpellAt(i), "collection.spells", i, rules, seen, refusal)) {
            return false;
        }
    }
    return true;
}

} // namespace LogicHomeCheck
