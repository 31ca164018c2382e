/*
 * Turns a component type number into a new component object for an owner. Each number from 0 to 37
 * selects one class, and the owner and the defaults flag are handed on unchanged to its
 * constructor. Nothing is registered, reset or attached here, so those steps remain for the code
 * that asks for the component.
 */
#include "battle/components/CompInvisible.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/ComponentFactory.h"
#include "battle/components/types/CompActivatorCollision.h"
#include "battle/components/types/CompAngularVelocity.h"
#include "battle/components/types/CompAnimSimple.h"
#include "battle/components/types/CompAreaSensor.h"
#include "battle/components/types/CompArrow.h"
#include "battle/components/types/CompBalancer.h"
#include "battle/components/types/CompChest.h"
#include "battle/components/types/CompCollectable.h"
#include "battle/components/types/CompCriticalDamage.h"
#include "battle/components/types/CompExplosive.h"
#include "battle/components/types/CompFighter.h"
#include "battle/components/types/CompHomingLinear.h"
#include "battle/components/types/CompHover.h"
#include "battle/components/types/CompJointDistance.h"
#include "battle/components/types/CompJointPrismatic.h"
#include "battle/components/types/CompJointRevolute.h"
#include "battle/components/types/CompJointWeld.h"
#include "battle/components/types/CompJumper.h"
#include "battle/components/types/CompLaser.h"
#include "battle/components/types/CompLeader.h"
#include "battle/components/types/CompLinearVelocity.h"
#include "battle/components/types/CompMagnet.h"
#include "battle/components/types/CompMinion.h"
#include "battle/components/types/CompModifierAction.h"
#include "battle/components/types/CompMover.h"
#include "battle/components/types/CompParticle.h"
#include "battle/components/types/CompPhysicalShape.h"
#include "battle/components/types/CompPoisonous.h"
#include "battle/components/types/CompScaler.h"
#include "battle/components/types/CompSnatcher.h"
#include "battle/components/types/CompSoftBody.h"
#include "battle/components/types/CompSticky.h"
#include "battle/components/types/CompTrail.h"
#include "battle/components/types/CompUnitAnimation.h"
#include "battle/components/types/CompUnitEmitter.h"
#include "battle/components/types/CompVisual.h"

namespace kv {

// The result comes from plain new, so the caller takes over its lifetime and has to handle null
// for an unknown type. Code elsewhere looks components up by their class's TYPE and casts the
// result without a check, so a number must keep building the class that carries it; swapping two
// cases would make such casts read the wrong object.
Component* constructComponent(int type, GameObject* owner, bool withDefaults)
{
    switch (type) {
    case 0:
        return new CompPhysical(owner, withDefaults);
    case 1:
        return new CompPhysicalShape(owner, withDefaults);
    case 2:
        // With withDefaults false the visual's flag word starts at 0 instead of 5, while its other
        // words get the same values either way.
        return new CompVisual(owner, withDefaults);
    case 3:
        return new CompJointRevolute(owner, withDefaults);
    case 4:
        return new CompJointWeld(owner, withDefaults);
    case 5:
        return new CompJointDistance(owner, withDefaults);
    case 6:
        return new CompJointPrismatic(owner, withDefaults);
    case 7:
        return new CompActivatorCollision(owner, withDefaults);
    case 8:
        return new CompModifierAction(owner, withDefaults);
    case 9:
        return new CompExplosive(owner, withDefaults);
    case 10:
        return new CompParticle(owner, withDefaults);
    case 11:
        return new CompCollectable(owner, withDefaults);
    case 12:
        return new CompAnimSimple(owner, withDefaults);
    case 13:
        return new CompAngularVelocity(owner, withDefaults);
    case 14:
        // A new emitter starts in mode 0, which its tick ignores, so it emits nothing by itself
        // until its data sets mode 1 or 2.
        return new CompUnitEmitter(owner, withDefaults);
    case 15:
        return new CompSticky(owner, withDefaults);
    case 16:
        // An emitter looks for this component on the units it spawns and hands its target to those
        // whose homing tracks.
        return new CompHomingLinear(owner, withDefaults);
    case 17:
        return new CompHover(owner, withDefaults);
    case 18:
        return new CompCriticalDamage(owner, withDefaults);
    case 19:
        return new CompScaler(owner, withDefaults);
    case 20:
        return new CompLinearVelocity(owner, withDefaults);
    case 21:
        return new CompPoisonous(owner, withDefaults);
    case 22:
        return new CompAreaSensor(owner, withDefaults);
    case 23:
        return new CompMover(owner, withDefaults);
    case 24:
        return new CompMagnet(owner, withDefaults);
    case 25:
        return new CompBalancer(owner, withDefaults);
    case 26:
        return new CompJumper(owner, withDefaults);
    case 27:
        // The emitter writes its recoil into this component's pose when its flags send recoil to
        // the animation instead of the body.
        return new CompUnitAnimation(owner, withDefaults);
    case 28:
        return new CompChest(owner, withDefaults);
    case 29:
        return new CompArrow(owner, withDefaults);
    case 30:
        // A bow's emitter reads this component's state on the leader of its half, and counts twice
        // as fast while that leader is hit.
        return new CompLeader(owner, withDefaults);
    case 31:
        return new CompInvisible(owner, withDefaults);
    case 32:
        return new CompLaser(owner, withDefaults);
    case 33:
        return new CompFighter(owner, withDefaults);
    case 34:
        return new CompMinion(owner, withDefaults);
    case 35:
        return new CompSoftBody(owner, withDefaults);
    case 36:
        return new CompSnatcher(owner, withDefaults);
    case 37:
        return new CompTrail(owner, withDefaults);
    // Numbers outside 0 to 37, negative ones included, end here. A new component type needs its
    // own case above, or asking for it gives null.
    default:
        return nullptr;
    }
}

} // namespace kv
