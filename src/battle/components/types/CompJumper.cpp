/*
 * Makes a unit leap at the nearest enemy in range. Contact events keep a touching flag; tick first
 * runs down the cooldown, then needs that flag, a target and a body before it sets a new velocity.
 * A unit with a sticky component lets go of its latches as part of the jump.
 */
#include "battle/components/types/CompJumper.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/types/CompSticky.h"
#include "battle/components/types/ComponentMath.h"
#include "battle/match/Match.h"
#include "battle/world/ContactEvent.h"
#include "battle/world/GameWorld.h"
#include "physics/common/b2StateStream.h"

namespace kv {

CompJumper::CompJumper(GameObject* owner, bool) : ComponentBlocks(owner)
{
    // The same values whatever the factory argument.
    setDefaults({1, 3.0f, 8.0f, 20.0f});
}

int CompJumper::onContact(Match*, GameObject*, const ContactEvent& event)
{
    // Sensor contacts do not count as something to jump from.
    if (event.sensor != 0) {
        return 0;
    }
    if (event.kind == ContactEvent::END) {
        // A latch keeps it touching.
        b2Body* body = cm::bodyOf(getOwner());
        m_touching = body != nullptr && body->GetJointList() != nullptr;
    } else {
        m_touching = true;
    }
    return 0;
}

void CompJumper::tick(Match* match)
{
    // No target is looked for while the cooldown runs, and the tick that brings it to 0 does not
    // jump yet.
    if (m_cooldown > 0) {
        m_cooldown -= 1;
        return;
    }
    if (!m_touching || match == nullptr || match->world == nullptr) {
        return;
    }
    GameObject* owner = getOwner();
    b2Body* self = cm::bodyOf(owner);
    if (self == nullptr) {
        return;
    }
    int64_t d2 = 0;
    GameObject* target = match->world->findNearestEnemy(owner->side, self->GetPosition(), false, -1, d2);
    if (target == nullptr) {
        return;
    }
    const int32_t r = fixed(liveValue(JUMP_RANGE));
    // The distance is compared squared: a range of 8.0 becomes 64.0 in 16.16. A target at exactly
    // the range is not jumped at.
    if (d2 >= fixedMul(r, r)) {
        return;
    }
    b2Body* other = cm::bodyOf(target);
    if (other == nullptr) {
        return;
    }
    int32_t x = WrapInt::sub(other->GetPosition().x.raw(), self->GetPosition().x.raw());
    // Aims above the target's position by half its scale plus 0.5. With the target at y 1, scale 2
    // and the jumper at y 0, y becomes 2.5.
    int32_t y = WrapInt::add(WrapInt::sub(WrapInt::add(other->GetPosition().y.raw(), fixed(target->initialTransform.scale[0]) >> 1),
                                self->GetPosition().y.raw()),
                        32768);
    int32_t speed = fixed(liveValue(JUMP_SPEED));
    if (auto* sticky = static_cast<CompSticky*>(owner->getComponent(CompSticky::TYPE))) {
        // Latched onto a team's unit: jump back off it, slower per latch.
        for (const CompSticky::Latch& latch : sticky->latches()) {
            if (latch.target != nullptr && latch.target->side >= 0) {
                x = WrapInt::sub(0, x);
                // A speed of 3.0 drops to 0.75 after one such latch and to 0.1875 after two.
                speed >>= 2;
            }
        }
        // Must follow the loop that reads the latches and precede the new velocity, which the
        // joints would hold back. Clearing the flag means a unit with a sticky component needs a
        // fresh contact before its next jump.
        sticky->releaseAll(match->world);
        m_touching = false;
    }
    b2Vec2 aim = cm::vec(x, y);
    aim.Normalize();
    const int32_t jx = fixedMul(aim.x.raw(), speed);
    const int32_t jy = fixedMul(aim.y.raw(), speed);
    if (self->GetType() != b2_staticBody) {
        // Old motion is wiped, so the jump does not depend on how the unit was moving.
        self->SetLinearVelocity(b2Vec2());
        if (cm::wakeDynamic(self)) {
            // The speed acts as an impulse: 3.0 on a body of mass 2 gives a velocity of 1.5.
            const int32_t inv = self->GetInvMass().raw();
            self->SetLinearVelocity(cm::vec(fixedMul(inv, jx), fixedMul(inv, jy)));
        }
    }
    // The cooldown starts even for a static body, which gets no velocity.
    m_cooldown = tickCount(liveValue(JUMP_COOLDOWN));
}

void CompJumper::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FLAGS]);
    stream.WriteBool(m_touching);
    stream.WriteInt32(m_cooldown);
    stream.WriteFloat(liveValue(JUMP_SPEED));
    stream.WriteFloat(liveValue(JUMP_RANGE));
    stream.WriteFloat(liveValue(JUMP_COOLDOWN));
}

void CompJumper::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
    m_touching = stream.ReadBool();
    m_cooldown = stream.ReadInt32();
    // Reads the three floats in word order, the order writeState wrote them in.
    for (int i = JUMP_SPEED; i <= JUMP_COOLDOWN; ++i) {
        m_live[i] = floatBits(stream.ReadFloat());
    }
}

void CompJumper::resetData(GameWorld*)
{
    copySavedToLive();
    // A fixed wait after a reset, whatever JUMP_COOLDOWN says.
    m_cooldown = 60;
}

void CompJumper::copySavedData(const Component& source)
{
    if (copySavedFrom(source)) {
        // The copied values take effect at once, without waiting for a reset.
        copySavedToLive();
    }
}

} // namespace kv
