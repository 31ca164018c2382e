/*
 * Turns a contact into a one-shot signal. resetData copies the saved words over the live ones,
 * which brings back a saved armed bit; onContact then filters events by kind, impulse and linked
 * target, clears the armed bit and sends the link records of that kind. The state record carries
 * both live words, so a restored component is armed or spent exactly as it was.
 */
#include "battle/components/types/CompActivatorCollision.h"

#include "battle/components/LinkRecord.h"
#include "battle/components/StateRecord.h"
#include "battle/match/Match.h"
#include "battle/objects/GameObject.h"
#include "battle/world/ContactEvent.h"
#include "battle/world/GameWorld.h"

namespace kv {

CompActivatorCollision::CompActivatorCollision(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    // 9 is FLAG_ARMED (8) plus FLAG_ON_BEGIN (1); with 0 no contact gets past the armed test.
    setDefaults({withDefaults ? 9 : 0, 0.0f});
}

void CompActivatorCollision::resetData(GameWorld*)
{
    copySavedToLive();
    for (const LinkRecord* record : senderLinks()) {
        // The bit goes into the live word only, so the next copy from the saved words drops it
        // unless such a link still exists.
        if (record != nullptr && record->index == 2) {
            m_live[0] |= FLAG_LINKED_ONLY;
        }
    }
}

int CompActivatorCollision::onContact(Match* match, GameObject* other, const ContactEvent& event)
{
    const uint32_t flags = m_live[ACTIVATOR_FLAGS];
    const int kind = event.kind;
    // The kind doubles as a bit number: kind 1 needs bit 1, FLAG_ON_END. Without the kind > 2
    // test, kind 3 would match FLAG_ARMED.
    if ((flags & FLAG_ARMED) == 0 || kind > 2 || (flags & (1u << kind)) == 0) {
        return 0;
    }
    if ((flags & FLAG_TO_MATCH) != 0) {
        // The match is told and takes no action on it.
        return 0;
    }
    if (event.pointCount > 0 && event.normalImpulse[0].toFloat() < liveValue(MIN_IMPULSE)) {
        return 0;
    }
    if ((flags & FLAG_LINKED_ONLY) != 0) {
        bool linked = false;
        for (const LinkRecord* record : senderLinks()) {
            linked = linked || (record != nullptr && other != nullptr && other->physical != nullptr &&
                                record->target == other->physical);
        }
        if (!linked) {
            return 0;
        }
    }
    // Disarmed before sending, and even when no record matches the kind, so later contacts are
    // ignored until the bit is set again.
    m_live[ACTIVATOR_FLAGS] &= ~FLAG_ARMED;
    for (LinkRecord* record : senderLinks()) {
        if (record == nullptr || record->index != kind) {
            continue;
        }
        record->value = static_cast<uint8_t>(kind);
        record->delay = 0;
        if (match != nullptr && match->world != nullptr) {
            match->world->signals().send(record);
        }
    }
    return 0;
}

namespace {

constexpr RecordSlot kActivatorRecord[] = {{CompActivatorCollision::ACTIVATOR_FLAGS, RecordField::BE32},
                                           {CompActivatorCollision::MIN_IMPULSE, RecordField::LE32}};

} // namespace

void CompActivatorCollision::writeState(b2StateStream& stream) const
{
    writeRecord(*this, stream, kActivatorRecord);
}

void CompActivatorCollision::readState(b2StateStream& stream)
{
    readRecord(*this, stream, kActivatorRecord);
}

const char* CompActivatorCollision::getLinkName(int) const
{
    // Whatever the index: the contact phases the flags react to.
    static const char* const kNames[4] = {"Collision Signal", "Collision Signal: On Enter",
                                          "Collision Signal: On Exit", "Collision Signal: On Enter: On Exit"};
    // Flags 9 & 3 give 1, the On Enter text.
    return kNames[m_live[0] & 3u];
}

} // namespace kv
