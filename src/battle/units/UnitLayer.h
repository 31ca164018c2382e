#pragma once

#include "battle/match/MatchUnitSystem.h"
#include "battle/units/AttackQueue.h"
#include "battle/units/ItemEffect.h"
#include "battle/units/UnitSpawner.h"

namespace kv {

class PrototypeCatalogue;

// The match's unit layer: units spawned from their prototypes, the
// per-tick unit update inside the world step, the melee attacks with the
// impacts that start them and the ground waves, and the running battle
// item with the mana rate it sets. Owned by whoever owns the match, and
// outliving it.
class UnitLayer : public MatchUnitSystem {
public:
    // Prototypes from the catalogue given, or the process-wide one.
    explicit UnitLayer(const PrototypeCatalogue* catalogue = nullptr);

    GameObject* createUnit(Match& match, int side, int unitType, int level, int32_t x, int32_t y, int32_t vx,
                           int32_t vy, int32_t angle) override;
    void resolvePendingHits(Match& match) override;
    void clearPendingHits(Match& match) override;
    void tickManaState(Match& match) override;
    int32_t manaPerTick(const Match& match) const override;
    // The meter's grant: the item's level is the parameter and its units
    // appear at (0, strength).
    void startItem(Match& match, int item, int parameter, int side, int32_t strength) override;
    // A hard landing or a fighter's blow: a ground wave of that strength.
    void forwardManaEvent(Match& match, GameObject* object, const b2Vec2& point, int kind, int32_t ground) override;
    void updateUnits(Match& match) override;
    int32_t itemUnitLevel(const Match& match) const override;
    void takeBoxPosition(Match& match, GameObject* box, GameObject* killer) override;
    void onTetherCollected(Match& match) override;
    void onObjectRemoved(Match& match, GameObject* object) override;
    void onImpact(Match& match, GameObject* object, GameObject* other, const ContactEvent& event) override;
    AttackQueue* attackQueue() override { return &m_attacks; }
    void onMatchStop(Match& match) override;
    void writeItemState(b2StateStream& stream, ObjectIndexOf indexOf, void* context) const override
    {
        m_itemEffect.writeState(stream, indexOf, context);
    }
    void readItemState(b2StateStream& stream, ObjectAt objectAt, void* context) override
    {
        m_itemEffect.readState(stream, objectAt, context);
    }
    int32_t itemAnchorIndex(const b2World& world) const override { return m_itemEffect.anchorBodyIndex(world); }
    void restoreItemAnchor(b2World& world, int32_t index) override { m_itemEffect.restoreAnchor(world, index); }

    UnitSpawner& spawner() { return m_spawner; }
    ItemEffect& itemEffect() { return m_itemEffect; }
    const ItemEffect& itemEffect() const { return m_itemEffect; }

private:
    UnitSpawner m_spawner;
    AttackQueue m_attacks;
    ItemEffect m_itemEffect;
};

} // namespace kv
