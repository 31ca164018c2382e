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

// Number fields of a saved card: present ones must be numbers.
constexpr const char* kHomeCheckCardFields[] = {"d", "t", "c", "s", "l", "newf", "newc", "newu", "rcnt"};

bool homeCheckRefuse(LogicHomeRefusal& refusal, const std::string& field, const char* reason)
{
    refusal.field = field;
    refusal.reason = reason;
    return false;
}

bool homeCheckIdKnown(int32_t id)
{
    return id >= 0 && id <= LogicSpell::MAX_DATA_ID && LogicStaticTables::getUnit(id) != nullptr;
}

bool homeCheckCardValues(int32_t id, int32_t level, int32_t count, int32_t score, int32_t newCount,
                         const std::string& field, LogicHomeRefusal& refusal)
{
    if (!homeCheckIdKnown(id)) {
        return homeCheckRefuse(refusal, field, "card id outside the unit table");
    }
    if (level < 0 || level > LogicStaticData::getUnitMaxLevel(id)) {
        return homeCheckRefuse(refusal, field, "level outside the card's levels");
    }
    if (count < 0) {
        return homeCheckRefuse(refusal, field, "negative count");
    }
    if (score < 0) {
        return homeCheckRefuse(refusal, field, "negative score");
    }
    if (newCount < 0) {
        return homeCheckRefuse(refusal, field, "negative new count");
    }
    return true;
}

int32_t homeCheckInt(const LogicJSONObject* card, const char* key)
{
    const LogicJSONNumber* number = card->getJSONNumber(key);
    return number != nullptr ? number->getIntValue() : 0;
}

// One saved card; an empty object is an empty deck slot where allowed.
bool homeCheckCardJSON(const LogicJSONNode* node, bool emptyAllowed, const std::string& field,
                       std::bitset<kHomeCheckIdSlots>& seen, LogicHomeRefusal& refusal)
{
    if (node == nullptr || node->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_OBJECT) {
        return homeCheckRefuse(refusal, field, "not an object");
    }
    const auto* card = static_cast<const LogicJSONObject*>(node);
    if (card->getObjectCount() == 0) {
        return emptyAllowed ? true : homeCheckRefuse(refusal, field, "empty card");
    }
    for (const char* key : kHomeCheckCardFields) {
        const LogicJSONNode* value = card->get(key);
        if (value != nullptr && value->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_NUMBER) {
            return homeCheckRefuse(refusal, field + "." + key, "not a number");
        }
    }
    if (card->get("d") == nullptr) {
        return homeCheckRefuse(refusal, field + ".d", "missing");
    }
    const int32_t id = homeCheckInt(card, "d");
    if (!homeCheckCardValues(id, homeCheckInt(card, "l"), homeCheckInt(card, "c"), homeCheckInt(card, "s"),
                             homeCheckInt(card, "newc"), field, refusal)) {
        return false;
    }
    if (seen.test(static_cast<size_t>(id))) {
        return homeCheckRefuse(refusal, field, "the same card twice");
    }
    seen.set(static_cast<size_t>(id));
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

bool homeCheckCard(const LogicSpell* spell, const std::string& field, std::bitset<kHomeCheckIdSlots>& seen,
                   LogicHomeRefusal& refusal)
{
    const int32_t id = spell->getDataId();
    if (!homeCheckCardValues(id, spell->getLevel(), spell->getCount(), spell->getScore(), spell->getNewCount(), field,
                             refusal)) {
        return false;
    }
    if (seen.test(static_cast<size_t>(id))) {
        return homeCheckRefuse(refusal, field, "the same card twice");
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
            if (!homeCheckCardJSON(deck->get(slot), true, "deck0[" + std::to_string(slot) + "]", seen, refusal)) {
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
            if (!homeCheckCardJSON(list->get(i), false, "collection.spells[" + std::to_string(i) + "]", seen,
                                   refusal)) {
                return false;
            }
        }
    }
    if (const LogicJSONArray* decks = object->getJSONArray("saved_decks")) {
        for (int32_t deck = 0; deck < decks->size(); ++deck) {
            const LogicJSONNode* ids = decks->get(deck);
            const std::string field = "saved_decks[" + std::to_string(deck) + "]";
            if (ids == nullptr || ids->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_ARRAY) {
                return homeCheckRefuse(refusal, field, "not an array");
            }
            const auto* list = static_cast<const LogicJSONArray*>(ids);
            if (!homeCheckNumbers(list, field, refusal)) {
                return false;
            }
            if (list->size() > LogicSpellDeck::SIZE) {
                return homeCheckRefuse(refusal, field, "more than eight cards");
            }
            for (int32_t slot = 0; slot < list->size(); ++slot) {
                const int32_t id = list->getJSONNumber(slot)->getIntValue();
                if (id != -1 && !homeCheckIdKnown(id)) {
                    return homeCheckRefuse(refusal, field + "[" + std::to_string(slot) + "]",
                                           "card id outside the unit table");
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
        if (spell != nullptr && !homeCheckCard(spell, "deck0[" + std::to_string(slot) + "]", seen, refusal)) {
            return false;
        }
    }
    const LogicSpellCollection* collection = home.getSpellCollection();
    for (int32_t i = 0; collection != nullptr && i < collection->getSpellCount(); ++i) {
        if (!homeCheckCard(collection->getSpellAt(i), "collection.spells[" + std::to_string(i) + "]", seen, refusal)) {
            return false;
        }
    }
    return true;
}

} // namespace LogicHomeCheck
