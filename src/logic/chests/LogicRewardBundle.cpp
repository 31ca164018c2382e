/*
 * Holds the contents of one opened chest and moves them between memory, the byte stream and JSON.
 * The bundle owns both the card list and the cards in it, so whatever replaces the list goes
 * through deleteSpells() first. A missing list and an empty list are different states, and both
 * stored forms keep them apart. The two loaders overwrite gold, diamonds and scroll as well, so a
 * bundle can be reused.
 */
#include "logic/chests/LogicRewardBundle.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/text/String.h"
#include "logic/cards/LogicSpell.h"
#include "codec/ByteStream.h"
#include "codec/ChecksumEncoder.h"

#include <algorithm>

LogicRewardBundle::LogicRewardBundle() : m_pSpells(nullptr), m_gold(0), m_diamonds(0), m_scroll(-1) {}

LogicRewardBundle::~LogicRewardBundle()
{
    deleteSpells();
}

// The pointer is set to null after the delete, so the destructor can run after destruct() without
// freeing the list twice.
void LogicRewardBundle::deleteSpells()
{
    if (m_pSpells != nullptr) {
        for (LogicSpell* spell : *m_pSpells) {
            delete spell;
        }
        delete m_pSpells;
        m_pSpells = nullptr;
    }
}

void LogicRewardBundle::destruct()
{
    deleteSpells();
    m_gold = 0;
    m_diamonds = 0;
    m_scroll = -1;
}

void LogicRewardBundle::setSpells(SpellList* list, bool reverse)
{
    // Passing the held list again must not delete it; such a call can still reverse it in place.
    if (list != m_pSpells) {
        deleteSpells();
        m_pSpells = list;
    }
    if (reverse && m_pSpells != nullptr && m_pSpells->size() >= 2) {
        std::reverse(m_pSpells->begin(), m_pSpells->end());
    }
}

void LogicRewardBundle::encode(ChecksumEncoder& encoder) const
{
    // -1 marks a missing list, since 0 is the real count of an empty one.
    if (m_pSpells == nullptr) {
        encoder.writeVInt(-1);
    } else {
        encoder.writeVInt(static_cast<int32_t>(m_pSpells->size()));
        for (const LogicSpell* spell : *m_pSpells) {
            spell->encode(encoder);
        }
    }
    encoder.writeVInt(m_gold);
    encoder.writeVInt(m_diamonds);
    encoder.writeVInt(m_scroll);
}

void LogicRewardBundle::decode(ByteStream& stream)
{
    deleteSpells();
    const int32_t count = stream.readVInt();
    // Every card takes at least one byte, so a count past the data is a lie.
    if (count < -1 || count > stream.getBytesLeft()) {
        stream.setReadError();
    } else if (count >= 0) {
        m_pSpells = new SpellList();
        // The count was checked against the bytes left, so the data bounds this reservation: with
        // 10 bytes left, a count of 11 is refused above.
        m_pSpells->reserve(static_cast<std::size_t>(count));
        // A read error ends the loop early. The cards made so far, with the one that failed, stay
        // in the list and belong to the bundle.
        for (int32_t i = 0; i < count && !stream.hasReadError(); ++i) {
            LogicSpell* spell = new LogicSpell();
            spell->decode(stream);
            m_pSpells->push_back(spell);
        }
    }
    m_gold = stream.readVInt();
    m_diamonds = stream.readVInt();
    m_scroll = stream.readVInt();
}

LogicJSONObject* LogicRewardBundle::saveToJSON() const
{
    LogicJSONObject* object = new LogicJSONObject(4);
    if (m_pSpells != nullptr) {
        LogicJSONArray* spells = new LogicJSONArray(static_cast<int32_t>(m_pSpells->size()));
        for (const LogicSpell* spell : *m_pSpells) {
            LogicJSONObject* card = new LogicJSONObject(9);
            spell->saveToJSON(card);
            spells->add(card);
        }
        object->put("spells", spells);
    }
    // Values at their default are left out, and loadFromJSON puts the same defaults back: 0 for
    // gold and diamonds, -1 for the scroll. Scroll 0 is a real value, so its test includes 0.
    if (m_gold > 0) {
        LogicJSONHelper::putInt(object, "gold", m_gold);
    }
    if (m_diamonds > 0) {
        LogicJSONHelper::putInt(object, "diamonds", m_diamonds);
    }
    if (m_scroll >= 0) {
        LogicJSONHelper::putInt(object, "scroll", m_scroll);
    }
    return object;
}

void LogicRewardBundle::loadFromJSON(const LogicJSONObject* object)
{
    deleteSpells();
    const LogicJSONArray* spells = object != nullptr ? object->getJSONArray("spells") : nullptr;
    if (spells != nullptr) {
        m_pSpells = new SpellList();
        m_pSpells->reserve(static_cast<std::size_t>(spells->size()));
        for (int32_t i = 0; i < spells->size(); ++i) {
            // Entries that are no card objects are skipped.
            const LogicJSONObject* card = spells->getJSONObject(i);
            if (card != nullptr) {
                LogicSpell* spell = new LogicSpell();
                spell->loadFromJSON(card);
                m_pSpells->push_back(spell);
            }
        }
    }
    m_gold = LogicJSONHelper::getInt(object, "gold", 0);
    m_diamonds = LogicJSONHelper::getInt(object, "diamonds", 0);
    m_scroll = LogicJSONHelper::getInt(object, "scroll", -1);
}
