/*
 * Either turns a body towards a target angle with torque or sets the motor speed of a companion
 * hinge, as FLAG_BALANCE chooses. onContact feeds a contact count and a short countdown, and tick
 * uses that countdown to choose the gravity scale and to decide whether balancing is allowed.
 * angleError supplies the wrapped error for the torque path. All sums are 16.16 integers, many of
 * them with wrapping arithmetic, so that results do not depend on floating-point rounding.
 */
#include "battle/components/types/CompBalancer.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/types/CompJointRevolute.h"
#include "battle/components/types/ComponentMath.h"
#include "battle/world/ContactEvent.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/joints/b2RevoluteJoint.h"

namespace kv {

CompBalancer::CompBalancer(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 10.0f, 40.0f, 60.0f, 0.0f});
}

int CompBalancer::onContact(Match*, GameObject* other, const ContactEvent& event)
{
    // Ignored objects are skipped for begin and end alike, which keeps the contact count balanced.
    if (event.sensor != 0 || (other != nullptr && (other->levelFlags & 0x8000u) != 0)) {
        return 0;
    }
    if (event.kind == ContactEvent::END) {
        // Stops at 0, so an end without a counted begin cannot make the count negative.
        m_contacts = m_contacts > 1 ? m_contacts - 1 : 0;
    } else {
        // Each begin or continuing contact refills the countdown, so it only runs down once the
        // body is free.
        m_countdown = 8;
        if (event.kind == ContactEvent::BEGIN) {
            m_contacts += 1;
        }
    }
    return 0;
}

// The error is measured from where the body will be after 1 / response seconds of its present
// spin, which damps the motion. Example with no spin and target 0: theta 300000 gives -300000, one
// turn is added, and the result is 111774. Theta -300000 gives -111774.
int32_t CompBalancer::angleError(int32_t theta, int32_t omega, int32_t target, int32_t response)
{
    const uint32_t w = 411774u;
    // Omega divided by response, both 16.16; a zero response drops the prediction instead of
    // dividing by it. Spin 6.0 with response 60.0 gives about 0.1.
    const int32_t t =
        response == 0 ? 0 : static_cast<int32_t>(((static_cast<int64_t>(omega) * (int64_t(1) << 32)) / response) >> 16);
    int32_t x = WrapInt::sub(WrapInt::sub(target, theta), t);
    // Raising x to at least -pi keeps u at or above target, so the unsigned remainder below is
    // taken of a true, non-negative distance.
    if (x <= -205887) {
        x = -205887;
    }
    const uint32_t u = static_cast<uint32_t>(theta) + static_cast<uint32_t>(x) + static_cast<uint32_t>(t) + 411773u;
    uint32_t e = u - ((u - static_cast<uint32_t>(target)) % w) - static_cast<uint32_t>(theta) - static_cast<uint32_t>(t);
    // ~e equals -e - 1. Up to +pi the sum v is then w - 1 and e stays unchanged; above it the
    // limit lets v reach w or more, and whole turns are taken off.
    int32_t m = static_cast<int32_t>(~e);
    if (m < -205888) {
        m = -205888;
    }
    const uint32_t v = e + static_cast<uint32_t>(m) + w;
    e = e + (v % w) - v;
    return static_cast<int32_t>(e);
}

void CompBalancer::tick(Match* match)
{
    GameObject* owner = getOwner();
    if ((m_live[FLAGS] & FLAG_ENABLED) == 0 || cm::isInactive(owner)) {
        return;
    }
    b2Body* body = cm::bodyOf(owner);
    if ((m_live[FLAGS] & FLAG_GRAVITY) != 0 && body != nullptr && owner->physical != nullptr) {
        const float scale = static_cast<CompPhysical*>(owner->physical)->live().gravityScale;
        // A countdown of exactly 8 means a contact since the last balancing tick, which restores
        // full gravity (1.0). This must be read before the countdown is lowered further down.
        body->SetGravityScale(b2Fixed::fromRaw(m_countdown == 8 ? 65536 : fixed(scale)));
    }
    const int32_t limit = fixed(liveValue(BALANCE_MAX));
    if ((m_live[FLAGS] & FLAG_BALANCE) == 0) {
        auto* hinge = static_cast<CompJointRevolute*>(cm::companion(match, owner, TYPE, CompJointRevolute::TYPE));
        b2Joint* joint = hinge != nullptr ? hinge->joint() : nullptr;
        if (body == nullptr || joint == nullptr) {
            return;
        }
        b2Body* other = joint->GetBodyB();
        const int32_t dx = WrapInt::sub(other->GetPosition().x.raw(), body->GetPosition().x.raw());
        // 0x3E80000 is 1000.0. When the other body has the lower y, this gain drives the motor to
        // its limit for almost any offset: with a limit of 40, dx of 0.04 is enough.
        const int32_t gain =
            other->GetPosition().y.raw() < body->GetPosition().y.raw() ? 0x3E80000 : fixed(liveValue(BALANCE_GAIN));
        int32_t speed = fixedMul(gain, dx);
        speed = speed < -limit ? -limit : (speed > limit ? limit : speed);
        static_cast<b2RevoluteJoint*>(joint)->SetMotorSpeed(b2Fixed::fromRaw(speed));
        return;
    }
    // The tests below use the value before the decrement. After a contact sets 8, the values 8
    // down to 2 pass FLAG_RECENT_CONTACT, which is seven ticks of balancing.
    const int32_t c = m_countdown;
    m_countdown = c - 1;
    if (body == nullptr) {
        return;
    }
    const b2Vec2 v = body->GetLinearVelocity();
    if (((m_live[FLAGS] & FLAG_RECENT_CONTACT) != 0 && c < 2) ||
        ((m_live[FLAGS] & FLAG_SLOW_ONLY) != 0 &&
         WrapInt::add(fixedMul(v.x.raw(), v.x.raw()), fixedMul(v.y.raw(), v.y.raw())) > 16 * 65536) ||
        ((m_live[FLAGS] & FLAG_SKIP_HIGH) != 0 && c <= 1 && body->GetPosition().y.raw() > -6 * 65536) ||
        ((m_live[FLAGS] & FLAG_NO_JOINT) != 0 && body->GetJointList() != nullptr) ||
        body->GetType() != b2_dynamicBody) {
        return;
    }
    const int32_t e = angleError(body->GetAngle().raw(), body->GetAngularVelocity().raw(), m_targetAngle,
                                 fixed(liveValue(BALANCE_RESPONSE)));
    // 3932160 is 60.0, so this is the spin that would close the error in one tick. An error of 0.1
    // asks for 6.0; an error of 1.0 asks for 60.0 and is cut to the default limit of 40.
    int32_t omega = fixedMul(e, 3932160);
    if (omega < -limit) {
        omega = -limit;
    }
    if (omega > limit) {
        omega = limit;
    }
    if (!cm::wakeDynamic(body)) {
        return;
    }
    const b2Vec2 lc = body->GetLocalCenter();
    const int32_t r2 = WrapInt::add(fixedMul(lc.x.raw(), lc.x.raw()), fixedMul(lc.y.raw(), lc.y.raw()));
    const int32_t inertia = WrapInt::add(body->m_I.raw(), fixedMul(r2, body->GetMass().raw()));
    // Inertia about the body origin times spin times 60 is the torque that reaches that spin
    // within one tick of 1/60.
    const int32_t torque = fixedMul(fixedMul(omega, inertia), 3932160);
    body->m_torque += b2Fixed::fromRaw(torque);
}

// Ignores which value changed and refreshes every live word. m_targetAngle is a separate field and
// keeps its present angle.
void CompBalancer::applyValue(int, int)
{
    copySavedToLive();
}

void CompBalancer::writeState(b2StateStream& stream) const
{
    stream.WriteUInt32(m_live[FLAGS]);
    stream.WriteInt32(m_contacts);
    stream.WriteInt32(m_countdown);
    stream.WriteInt32(m_targetAngle);
    // Relies on the float words being numbered without gaps from BALANCE_GAIN to TARGET_ANGLE.
    // readState walks the same range in the same order.
    for (int i = BALANCE_GAIN; i <= TARGET_ANGLE; ++i) {
        stream.WriteFloat(liveValue(i));
    }
}

void CompBalancer::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
    m_contacts = stream.ReadInt32();
    m_countdown = stream.ReadInt32();
    m_targetAngle = stream.ReadInt32();
    for (int i = BALANCE_GAIN; i <= TARGET_ANGLE; ++i) {
        m_live[i] = floatBits(stream.ReadFloat());
    }
}

void CompBalancer::resetData(GameWorld*)
{
    copySavedToLive();
    // The steering angle lives outside the word block as 16.16, so it has to be derived again
    // after the copy.
    m_targetAngle = fixed(savedValue(TARGET_ANGLE));
}

} // namespace kv
