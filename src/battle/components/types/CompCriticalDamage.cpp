/*
 * Counts ticks since the owner was last touched and turns a high count into an effect strength.
 * Solid contacts cost the owner health and set HIT, which the next tick uses to restart the count.
 * getEffectStrength only reads the count, so the effect drops to 0 after a contact once tick has
 * run, provided the threshold is above 1.
 */
#include "battle/components/types/CompCriticalDamage.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/StateRecord.h"
#include "battle/match/Match.h"
#include "battle/objects/GameObject.h"
#include "battle/world/ContactEvent.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "physics/dynamics/b2Body.h"

namespace kv {

namespace {

constexpr RecordSlot kWearRecord[] = {{CompCriticalDamage::FLAGS, RecordField::BE32},
                                      {CompCriticalDamage::THRESHOLD, RecordField::LE32},
                                      {CompCriticalDamage::COUNTER, RecordField::BE32},
                                      {CompCriticalDamage::HIT, RecordField::BYTE},
                                      {CompCriticalDamage::LATCHED, RecordField::LE32}};

} // namespace

CompCriticalDamage::CompCriticalDamage(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0.0f});
}

void CompCriticalDamage::resetData(GameWorld*)
{
    copySavedToLive();
    // Starts 60 past the threshold, where the strength is already 1.0 (60 * 0.06 is over 1), so a
    // fresh owner begins at full effect.
    m_live[COUNTER] = static_cast<uint32_t>(tickCount(liveValue(THRESHOLD)) + 60);
    m_live[HIT] = 0;
}

int CompCriticalDamage::onContact(Match* match, GameObject*, const ContactEvent& event)
{
    // Sensors are ignored, but begin, continuing and end events of solid contacts all count, and
    // each costs health.
    if (event.sensor != 0) {
        return 0;
    }
    GameObject* unit = getOwner();
    const int32_t amount = BattleConfig::getUnitLevelStats(unit->unitType, unit->level).m_healthLossPerTick;
    if (amount != 0 && unit->applyDamage(match, amount, 1, false) && match != nullptr) {
        // The owner is named as its own killer, since no other unit caused the loss.
        match->onUnitKilled(unit, unit);
    }
    m_live[HIT] = 1;
    return 0;
}

void CompCriticalDamage::tick(Match*)
{
    const int32_t threshold = tickCount(liveValue(THRESHOLD));
    // With the component disabled or the threshold at 0 the count stands still and HIT stays set.
    if ((m_live[FLAGS] & 1u) == 0 || liveValue(THRESHOLD) == 0.0f) {
        return;
    }
    int32_t counter = static_cast<int32_t>(m_live[COUNTER]);
    if (m_live[HIT] != 0) {
        counter = 0;
        m_live[HIT] = 0;
    }
    counter += 1;
    const GameObject* owner = getOwner();
    const b2Body* body = owner->physical != nullptr ? static_cast<CompPhysical*>(owner->physical)->getBody() : nullptr;
    // From half the threshold on, an owner at a height of about -4 or more counts three per tick
    // instead of one. With a threshold of 100, a count of 49 becomes 50 and then 52.
    if (counter >= threshold / 2 && body != nullptr && body->GetPosition().y.raw() >= -262143) {
        counter += 2;
    }
    m_live[COUNTER] = static_cast<uint32_t>(counter);
}

float CompCriticalDamage::getEffectStrength() const
{
    const int32_t counter = static_cast<int32_t>(m_live[COUNTER]);
    // With a threshold of 100, a count of 99 gives 0, 110 gives 0.6, and 117 would give 1.02 and
    // is capped at 1.
    if (counter < tickCount(liveValue(THRESHOLD))) {
        return 0.0f;
    }
    const float s = (static_cast<float>(counter) - liveValue(THRESHOLD)) * 0.06f;
    return s < 1.0f ? s : 1.0f;
}

void CompCriticalDamage::writeState(b2StateStream& stream) const
{
    writeRecord(*this, stream, kWearRecord);
}

void CompCriticalDamage::readState(b2StateStream& stream)
{
    readRecord(*this, stream, kWearRecord);
}

} // namespace kv
