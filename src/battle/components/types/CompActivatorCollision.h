/*
 * Declares a contact trigger with two live words, a flag set and an impulse threshold, plus a list
 * of outgoing links. The flags choose the contact kinds, hold the armed state and narrow which
 * objects count.
 */
#pragma once

#include "battle/components/ComponentBlocks.h"
#include "battle/components/SignalSender.h"

#include <cstdint>

namespace kv {

// Arms on reset and fires its signal on the first contact its flags select.
class CompActivatorCollision : public ComponentBlocks<Component, 7, 3, 2>, public SignalSender {
public:
    enum Word {
        ACTIVATOR_FLAGS = 0,
        MIN_IMPULSE = 1,
    };
    // Bits 0 to 2 are tested as 1 << event kind, so their positions must match the kind values.
    static constexpr uint32_t FLAG_ON_BEGIN = 1u << 0;
    static constexpr uint32_t FLAG_ON_END = 1u << 1;
    static constexpr uint32_t FLAG_ON_IMPACT = 1u << 2;
    static constexpr uint32_t FLAG_ARMED = 1u << 3;
    static constexpr uint32_t FLAG_LINKED_ONLY = 1u << 4;
    static constexpr uint32_t FLAG_TO_MATCH = 1u << 5;

    CompActivatorCollision(GameObject* owner, bool withDefaults);
    void resetData(GameWorld* world) override;
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    LinkList* getLinks() override { return &senderLinks(); }
    const char* getLinkName(int index) const override;
};

} // namespace kv
