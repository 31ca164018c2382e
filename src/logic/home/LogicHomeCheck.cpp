#include "logic/home/LogicHomeCheck.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONNode.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicHome.h"

#include <bitset>
#include <iterator>

namespace {

constexpr int32_t kHomeCheckIdSlots = 256;

// Top-level fields of a saved home and the node type each must have.
struct HomeCheckField {
    const char* key;
    int32_t type;
};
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

// Number fields of a saved card (present ones must be numbers), and the
// ones the checks read.
constexpr const char* kHomeCheckCardFields[] = {"d", "l", "c", "s", "newc", "t", "newf", "newu", "rcnt"};
constexpr int kHomeCheckReadFields = 5;

// Card keys are one to four bytes: packed into a word, a key compares in one
// step (a loaded home checks every key of every card).
constexpr uint32_t homeCheckPackKey(const char* key, int32_t length)
{
    uint32_t packed = 0;
    for (int32_t i = 0; i < length; ++i) {
        packed = (packed << 8) | static_cast<uint8_t>(key[i]);
    }
    return packed;
}

constexpr uint32_t kHomeCheckCardKeys[] = {
    homeCheckPackKey("d", 1),    homeCheckPackKey("l", 1),    homeCheckPackKey("c", 1),
    homeCheckPackKey("s", 1),    homeCheckPackKey("newc", 4), homeCheckPackKey("t", 1),
    homeCheckPackKey("newf", 4), homeCheckPackKey("newu", 4), homeCheckPackKey("rcnt", 4),
};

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
    std::string field = std::string(list) + "[" + std::to_string(index) + "]";
    return key != nullptr ? field + "." + key : field;
}

bool homeCheckIdKnown(int32_t id)
{
    return id >= 0 && id <= LogicSpell::MAX_DATA_ID && LogicStaticTables::getUnit(id) != nullptr;
}

// Null when the card's values hold, else the reason.
const char* homeCheckCardValues(int32_t id, int32_t level, int32_t count, int32_t score, int32_t newCount)
{
    if (!homeCheckIdKnown(id)) {
        return "card id outside the unit table";
    }
    if (level < 0 || level > LogicStaticData::getUnitMaxLevel(id)) {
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

// One saved card; an empty object is an empty deck slot where allowed. The
// card's entries are read in one pass (no lookups by name).
bool homeCheckCardJSON(const LogicJSONNode* node, bool emptyAllowed, const char* list, int32_t index,
                       std::bitset<kHomeCheckIdSlots>& seen, LogicHomeRefusal& refusal)
{
    if (node == nullptr || node->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_OBJECT) {
        return homeCheckRefuse(refusal, homeCheckItemField(list, index), "not an object");
    }
    const auto* card = static_cast<const LogicJSONObject*>(node);
    if (card->getObjectCount() == 0) {
        return emptyAllowed ? true : homeCheckRefuse(refusal, homeCheckItemField(list, index), "empty card");
    }
    int32_t values[kHomeCheckReadFields] = {0, 0, 0, 0, 0};
    bool hasId = false;
    for (int32_t i = 0; i < card->getObjectCount(); ++i) {
        const String* key = card->getKey(i);
        const LogicJSONNode* value = card->get(i);
        if (key == nullptr || value == nullptr) {
            continue;
        }
        const int32_t length = key->getByteLength();
        if (length < 1 || length > 4) {
            continue;
        }
        const uint32_t packed = homeCheckPackKey(key->c_str(), length);
        for (int k = 0; k < static_cast<int>(std::size(kHomeCheckCardFields)); ++k) {
            if (packed != kHomeCheckCardKeys[k]) {
                continue;
            }
            if (value->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_NUMBER) {
                return homeCheckRefuse(refusal, homeCheckItemField(list, index, kHomeCheckCardFields[k]),
                                       "not a number");
            }
            if (k < kHomeCheckReadFields) {
                values[k] = static_cast<const LogicJSONNumber*>(value)->getIntValue();
                hasId = hasId || k == 0;
            }
            break;
        }
    }
    if (!hasId) {
        return homeCheckRefuse(refusal, homeCheckItemField(list, index, "d"), "missing");
    }
    if (const char* reason = homeCheckCardValues(values[0], values[1], values[2], values[3], values[4])) {
        return homeCheckRefuse(refusal, homeCheckItemField(list, index), reason);
    }
    if (seen.test(static_cast<size_t>(values[0]))) {
        return homeCheckRefuse(refusal, homeCheckItemField(list, index), "the same card twice");
    }
    seen.set(static_cast<size_t>(values[0]));
    return true;
}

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

bool homeCheckCard(const LogicSpell* spell, const char* list, int32_t index, std::bitset<kHomeCheckIdSlots>& seen,
                   LogicHomeRefusal& refusal)
{
    const int32_t id = spell->getDataId();
    if (const char* reason =
            homeCheckCardValues(id, spell->getLevel(), spell->getCount(), spell->getScore(), spell->getNewCount())) {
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
    for (const HomeCheckField& f : kHomeCheckFields) {
        const LogicJSONNode* node = object->get(f.key);
        if (node != nullptr && node->getJSONNodeType() != f.type) {
            return homeCheckRefuse(refusal, f.key, "wrong type");
        }
    }
    for (const char* key : {"seenReplay", "reqDonHis"}) {
        if (const LogicJSONArray* list = object->getJSONArray(key); list != nullptr && !homeCheckNumbers(list, key, refusal)) {
            return false;
        }
    }
    std::bitset<kHomeCheckIdSlots> seen;
    if (const LogicJSONArray* deck = object->getJSONArray("deck0")) {
        if (deck->size() > LogicSpellDeck::SIZE) {
            return homeCheckRefuse(refusal, "deck0", "more than eight cards");
        }
        for (int32_t slot = 0; slot < deck->size(); ++slot) {
            if (!homeCheckCardJSON(deck->get(slot), true, "deck0", slot, seen, refusal)) {
                return false;
            }
        }
    }
    if (const LogicJSONObject* collection = object->getJSONObject("collection")) {
        const LogicJSONNode* spells = collection->get("spells");
        if (spells != nullptr && spells->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_ARRAY) {
            return homeCheckRefuse(refusal, "collection.spells", "wrong type");
        }
        const auto* list = static_cast<const LogicJSONArray*>(spells);
        for (int32_t i = 0; list != nullptr && i < list->size(); ++i) {
            if (!homeCheckCardJSON(list->get(i), false, "collection.spells", i, seen, refusal)) {
                return false;
            }
        }
    }
    if (const LogicJSONArray* decks = object->getJSONArray("saved_decks")) {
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
                const char* reason = nullptr;
                if (id == nullptr || id->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_NUMBER) {
                    reason = "not a number";
                } else if (const int32_t value = static_cast<const LogicJSONNumber*>(id)->getIntValue();
                           value != -1 && !homeCheckIdKnown(value)) {
                    reason = "card id outside the unit table";
                }
                if (reason != nullptr) {
                    return homeCheckRefuse(refusal, homeCheckItemField("saved_decks", deck) + "[" +
                                                        std::to_string(slot) + "]", reason);
                }
            }
        }
    }
    return true;
}

bool checkCards(const LogicHome& home, LogicHomeRefusal& refusal)
{
    std::bitset<kHomeCheckIdSlots> seen;
    const LogicSpellDeck* deck = home.getSpellDeck();
    for (int32_t slot = 0; deck != nullptr && slot < LogicSpellDeck::SIZE; ++slot) {
        const LogicSpell* spell = deck->getSpell(slot);
        if (spell != nullptr && !homeCheckCard(spell, "deck0", slot, seen, refusal)) {
            return false;
        }
    }
    const LogicSpellCollection* collection = home.getSpellCollection();
    for (int32_t i = 0; collection != nullptr && i < collection->getSpellCount(); ++i) {
        if (!homeCheckCard(collection->getSpellAt(i), "collection.spells", i, seen, refusal)) {
            return false;
        }
    }
    return true;
}

} // namespace LogicHomeCheck
