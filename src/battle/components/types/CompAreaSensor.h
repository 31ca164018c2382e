/*
 * Declares a contact-driven component that can also send signals. Three authored words choose its
 * flags, kind and radius, and a GameWorld pointer is kept beside them.
 */
#pragma once

#include "battle/components/ComponentBlocks.h"
#include "battle/components/SignalSender.h"

#include <cstdint>

namespace kv {

// Deploys an area (suspend, damage, heal or beam) on contact.
class CompAreaSensor : public ComponentBlocks<Component, 22, 3, 3>, public SignalSender {
public:
    // Indices into the component's word block. Their order ties each word to its saved position,
    // so they must not be renumbered.
    enum Word {
        FLAGS = 0,
        KIND = 1,
        RADIUS = 2,
    };
    enum Kind { SUSPEND = 0, DAMAGE = 1, HEAL = 2, BEAM = 3 };
    static constexpr uint32_t FLAG_DEPLOYED = 1u << 0;
    static constexpr uint32_t FLAG_TERRAIN_ONLY = 1u << 1;
    static constexpr uint8_t FIXTURE_TAG = 101;
    static constexpr int32_t DEPLOY_BELOW = -491520;  // -7.5
    // About -7.797 in 16.16 (-511000 / 65536), so roughly 0.3 lower than DEPLOY_BELOW.
    static constexpr int32_t DEPLOYED_Y = -511000;

    CompAreaSensor(GameObject* owner, bool withDefaults);
    void copySavedData(const Component& source) override;
    void createPhysics(GameWorld* world) override;
    void destroyPhysics(GameWorld* world) override;
    int onContact(Match* match, GameObject* other, const ContactEvent& event) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;

private:
    GameWorld* m_world = nullptr;
};

} // namespace kv
