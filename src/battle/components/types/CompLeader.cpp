/*
 * Runs a leader's reactions to being touched and its idle show. A contact from a flagged object
 * puts both leaders of that half into HIT through setState, which stamps the tick, makes the
 * leader jump, swaps the bow's model and starts an expression; a contact that begins also pushes
 * the object away. Later ticks measure the bow's swing from that stamp, then advance the idle
 * clip, and step the expressions last. The battle's expression and the drawn one run as two
 * separate countdowns. The animation objects exist only after loadAnimations, so tick skips the
 * clips when no resources were loaded.
 */
#include "battle/components/types/CompLeader.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/types/ComponentMath.h"
#include "battle/match/Match.h"
#include "battle/world/ContactEvent.h"
#include "battle/world/GameWorld.h"
#include "battle/world/GameWorldListener.h"
#include "battle/world/ResourceSource.h"
#include "foundation/models/AnimationPlayer.h"
#include "foundation/models/AnimationSet.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "foundation/util/MurmurHash2.h"
#include "foundation/util/VisualRandom.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Fixture.h"

#include <string>

namespace kv {

namespace {

// The resource index of a name in the world's resources; -1 when unknown.
int32_t leaderResourceIndex(const Match* match, const std::string& name)
{
    const ResourceSource* resources =
        match != nullptr && match->world != nullptr ? match->world->physics().resources() : nullptr;
    if (resources == nullptr) {
        return -1;
    }
    const int32_t index =
        resources->findByHash(f::murmurHash2(name.data(), static_cast<int32_t>(name.size()), f::NAME_HASH_SEED));
    // Index 0 counts as unknown too, so callers need only test for a value of at least 0.
    return index > 0 ? index : -1;
}

int32_t faceResource(const Match* match, int32_t expression)
{
    // The zero in front is fixed text: expression 2 gives "Leader_Face02", so expressions must
    // stay single digits.
    return leaderResourceIndex(match, "Leader_Face0" + std::to_string(expression));
}

// The start time and the special clips steer when the battle's own
// expressions come, which the face and eyes store: keyed draws, never the
// drawing's table.
constexpr uint32_t kStartKey = 0x4C535452u;  // "LSTR"
constexpr uint32_t kClipKey = 0x4C434C50u;   // "LCLP"

// One tick of an expression: 1 when it starts showing, -1 when it ends, else 0.
int stepExpression(CompLeader::Expression& e)
{
    // The delay runs out before the ticks do. {1, 30, 60} returns 1 on the 30th call and -1 on the
    // 90th, then rests with ticks at 0. A delay of 0 from the start never reports 1, only the -1
    // at the end.
    if (e.ticks == 0) {
        return 0;
    }
    if (e.delay != 0) {
        e.delay -= 1;
        return e.delay == 0 ? 1 : 0;
    }
    e.ticks -= 1;
    return e.ticks == 0 ? -1 : 0;
}

} // namespace

CompLeader::CompLeader(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 4.0f});
    if (owner != nullptr) {
        m_facing = owner->initialTransform.position[0] > 0.0f ? 1 : 0;
        // "LEADER2" is leader 2.
        m_leaderDigit = owner->name.empty() ? 0 : owner->name.back() - '0';
    }
    // The reset ignores its world argument, so null will do here. It makes the default words live
    // at once.
    if (withDefaults) {
        resetData(nullptr);
    }
    if (owner != nullptr && Resources::getCount() > 0) {
        // A leader drawn by the skinned figure alone takes the figure's model.
        const ResourceObject* resource = Resources::get(owner->resourceIndex);
        bool found = false;
        const int32_t figure = Resources::findByName(MODEL_NAME, &found);
        if (resource != nullptr && resource->m_modelPath.empty() && found) {
            owner->resourceIndex = figure;
        }
        loadAnimations();
    }
}

CompLeader::~CompLeader() = default;

bool CompLeader::loadAnimations(const char* fileName)
{
    // Both objects are made anew, so a second load drops the earlier set and player together, and
    // no player is left pointing into a freed set.
    m_animations = std::make_unique<AnimationSet>();
    m_player = std::make_unique<AnimationPlayer>();
    m_animationIndex = -1;
    m_loopCounter = 0;
    if (m_animations->load(fileName, m_facing == 1 ? AnimationSet::OPTION_MIRROR : 0) == 0 ||
        m_animations->count() == 0) {
        return false;
    }
    startAnimation(0);
    // A random start keeps the leaders of a field out of step.
    const uint32_t id = getOwner() != nullptr ? static_cast<uint32_t>(getOwner()->id) : 0u;
    // The draw is cut to steps of 1/250 s: a draw of 0.5 becomes 250 and starts the clip at 1.0 s.
    // Keying it by the object's id gives the same leader the same start each time.
    m_player->setTime(static_cast<float>(static_cast<int>(keyedVisualRandom(id, kStartKey) * 500.0f)) / 250.0f);
    return true;
}

// Needs m_player to exist, as both paths use it: loadAnimations has just made it and tick tests it
// first. m_animationIndex changes only when the clip is found.
void CompLeader::startAnimation(int32_t index)
{
    const Animation* animation = m_animations != nullptr ? m_animations->animation(index) : nullptr;
    if (animation == nullptr) {
        // Not in this set: the current one goes on from its start.
        m_player->reset();
        return;
    }
    m_player->clearPoses();
    const int tracks = static_cast<int>(animation->tracks.size());
    // The player gets at most BONES tracks, however many the clip holds.
    m_player->init(animation, tracks < AnimationSet::BONES ? tracks : AnimationSet::BONES);
    m_player->loop = true;
    m_player->reset();
    m_animationIndex = index;
}

// The half comes from the starting position, so a leader that is knocked about keeps its bow. The
// result can be null and callers test it.
GameObject* CompLeader::bowOfHalf(Match* match) const
{
    if (match == nullptr || match->world == nullptr) {
        return nullptr;
    }
    return match->world->findObject(getOwner()->initialTransform.position[0] >= 0.0f ? "BOW1" : "BOW0");
}

void CompLeader::setExpression(int32_t expression, int32_t delay, int32_t ticks)
{
    // Without a face nothing is stored, and updateExpression then has no countdown to run. A new
    // expression overwrites one still running.
    if (face != nullptr) {
        m_stored = Expression{expression, delay, ticks};
    }
    showExpression(expression, delay, ticks);
}

void CompLeader::showExpression(int32_t expression, int32_t delay, int32_t ticks)
{
    if (face != nullptr) {
        m_drawn = Expression{expression, delay, ticks};
    }
}

void CompLeader::setState(Match* match, int32_t state)
{
    const int32_t now = match != nullptr ? match->tick : 0;
    // The throttle counts from the last state change, and a reset leaves that at -1. A first hit
    // at tick 50 measures 51 and is refused; from tick 119 on it measures 120 and passes. A leader
    // already in HIT returns here as well, so more hits do not restart the swing.
    if (state == m_state || (state == HIT && WrapInt::sub(now, m_stateTick) < HIT_THROTTLE_TICKS)) {
        return;
    }
    m_state = state;
    // This stamp starts the bow's swing, which tick measures from it.
    m_stateTick = now;
    b2Body* body = cm::bodyOf(getOwner());
    if (cm::wakeDynamic(body)) {
        // A jump of 10.0.
        const uint32_t lift = 5u * static_cast<uint32_t>(body->GetMass().raw()) * 2u;
        // Ten times the mass, times the inverse mass, is the jump whatever the weight: mass 2.0
        // gives 1310720 * 32768 >> 16 = 655360, which is 10.0. The sum is built unsigned so that a
        // huge mass wraps instead of overflowing a signed value.
        body->m_linearVelocity.y += b2Fixed::fromRaw(fixedMul(static_cast<int32_t>(lift), body->GetInvMass().raw()));
    }
    if (body != nullptr) {
        body->SetFixedRotation(false);
    }
    if (GameObject* bow = bowOfHalf(match)) {
        const bool right = getOwner()->initialTransform.position[0] >= 0.0f;
        const int32_t big = leaderResourceIndex(match, right ? "TowerBowBig_1" : "TowerBowBig_0");
        // An unknown name leaves the bow with the model it has.
        if (big >= 0) {
            bow->resourceIndex = big;
        }
        match->world->sounds().playSfx(BOW_SOUND, 1.0f, 1.0f, 1.0f);
    }
    // Shows on the next expression step and ends 120 steps after that.
    setExpression(2, 1, 120);
}

int32_t CompLeader::swingEase(int32_t p, int32_t from, int32_t to)
{
    // 102943 is a quarter turn in 16.16, so p from 0 to 65536 walks the sine from 0 to 1, fast
    // first and slow at the end. Halfway, from 51471 to -180152, the sine is about 0.707 and the
    // angle about -112300, or -1.71 radians.
    const int32_t y = b2Sin(b2Fixed::fromRaw(fixedMul(p, 102943))).raw();
    return WrapInt::add(from, fixedMul(y, WrapInt::sub(to, from)));
}

int CompLeader::onContact(Match* match, GameObject* other, const ContactEvent& event)
{
    // Side -1 still passes; only lower values are turned away. The physical component must be
    // tested before its flags are read.
    if (other == nullptr || event.sensor != 0 || other->side < -1 || other->physical == nullptr ||
        (static_cast<CompPhysical*>(other->physical)->live().flags & 0x8000u) == 0) {
        return 0;
    }
    const float x = getOwner()->transform.position[0];
    const int half = x > 0.0f ? 1 : 0;
    // This comes before the test for BEGIN, so other kinds of contact can also cause a hit;
    // setState drops the repeats.
    if (match != nullptr) {
        const MatchTeam::LeaderBlock& block = match->teams[half].leaders;
        for (GameObject* leader : {block.leader, block.leader2}) {
            if (leader != nullptr) {
                if (auto* c = static_cast<CompLeader*>(leader->getComponent(TYPE))) {
                    c->setState(match, HIT);
                }
            }
        }
    }
    b2Body* body = cm::bodyOf(other);
    if (event.kind != ContactEvent::BEGIN || body == nullptr) {
        return 0;
    }
    const int32_t a = fixed(liveValue(KNOCK_BACK));
    const int32_t v = b2Fixed::fromFloat(x).raw();
    const int32_t px = body->GetPosition().x.raw();
    // True when the object is on the outer side of the leader, away from the middle. The push
    // always points away from the leader. With a knock-back of 4.0 and the leader at -10, an
    // object at -8 gets +4.0 in x and +1.0 in y, and one at -12 gets -4.0 and +3.0.
    const bool t = half == 1 ? px > v : px < v;
    const int32_t b = (half == 1) == t ? a : WrapInt::sub(0, a);
    if (cm::wakeDynamic(body)) {
        const int32_t mass = body->GetMass().raw();
        const int32_t inv = body->GetInvMass().raw();
        const int32_t k = t ? 3 : 1;
        body->m_linearVelocity.x += b2Fixed::fromRaw(fixedMul(fixedMul(b, mass), inv));
        body->m_linearVelocity.y += b2Fixed::fromRaw(fixedMul(static_cast<int32_t>(static_cast<int64_t>(k) * mass), inv));
    }
    return 0;
}

void CompLeader::tick(Match* match)
{
    b2Body* body = cm::bodyOf(getOwner());
    // From tick 211 on the body falls with gravity scale 4.0 and its first fixture bounces with
    // about 0.2. Setting both again on later ticks changes nothing.
    if (match != nullptr && match->tick >= 211 && body != nullptr) {
        body->SetGravityScale(b2Fixed::fromRaw(0x40000));
        if (b2Fixture* first = body->GetFixtureList()) {
            first->SetRestitution(b2Fixed::fromRaw(0x3333));
        }
    }
    if (m_state != CALM && match != nullptr) {
        if (GameObject* bow = bowOfHalf(match)) {
            if (match->tick < WrapInt::add(m_stateTick, SWING_TICKS)) {
                const int64_t elapsed = static_cast<int64_t>(match->tick) - m_stateTick;
                // The fraction of SWING_TICKS gone by, in 16.16: 1966080 is 30 * 65536, so 15
                // ticks give 32768, or 0.5. The divisor must change along with SWING_TICKS. The
                // last swing tick is 29, giving 63351, just short of the full angle.
                const int32_t p = static_cast<int32_t>(((elapsed * (int64_t(1) << 48)) / 1966080) >> 16);
                const bool right = getOwner()->initialTransform.position[0] >= 0.0f;
                const int32_t angle = right ? swingEase(p, 51471, -180152) : swingEase(p, -51472, 180151);
                if (b2Body* bowBody = cm::bodyOf(bow)) {
                    bowBody->SetTransform(bowBody->GetPosition(), b2Fixed::fromRaw(angle));
                }
            } else if (Component* emitter = cm::companion(match, bow, TYPE, 14)) {
                // Once the swing is over the bit is set again on each tick, which does no harm.
                emitter->setLiveWord(0, emitter->liveWord(0) | 1u);
            }
        }
    }
    if (m_player != nullptr && m_player->advance(0.016666668f)) {
        const int32_t c = m_loopCounter;
        m_loopCounter = c + 1;
        int next = m_leaderDigit <= 1 ? 0 : 10;
        // Leader 2 repeats clip 10 while c runs from 0 to 6; at c = 7 it plays a special and
        // counts from 0 again. Leader 1 repeats clip 0 and gets its special at c = 6.
        if (c >= m_leaderDigit + 5) {
            static constexpr int kSpecials[3] = {1, 11, 12};
            const uint32_t tick = match != nullptr ? static_cast<uint32_t>(match->tick) : 0u;
            // A draw of 0.5 gives 1.5, cut to index 1, which is clip 11. The draw must stay below
            // 1 to keep the index inside the table.
            next = kSpecials[static_cast<int>(
                keyedVisualRandom(tick, static_cast<uint32_t>(getOwner()->id) ^ kClipKey) * 3.0f)];
            m_loopCounter = 0;
            setExpression(1, 30, 60);
        }
        startAnimation(next);
    }
    // Runs last, so an expression set above already loses one tick of its delay in this same call.
    updateExpression(match);
}

void CompLeader::updateExpression(Match* match)
{
    const int stored = stepExpression(m_stored);
    if (stored != 0) {
        if (eyes != nullptr) {
            eyes->levelFlags = stored > 0 ? static_cast<uint16_t>(eyes->levelFlags | 0x800u)
                                          : static_cast<uint16_t>(eyes->levelFlags & ~0x800u);
        }
        // When the expression ends the face goes back to expression 0. A name with no resource
        // leaves the face as it is.
        const int32_t index = faceResource(match, stored > 0 ? m_stored.expression : 0);
        if (face != nullptr && index >= 0) {
            face->resourceIndex = index;
        }
    }
    const int drawn = stepExpression(m_drawn);
    if (drawn != 0) {
        const int32_t index = faceResource(match, drawn > 0 ? m_drawn.expression : 0);
        if (face != nullptr && index >= 0) {
            // Only the drawn copy changes here; the stored index above belongs to the battle.
            face->drawn.resourceIndex = index;
        }
    }
}

void CompLeader::writeState(b2StateStream& stream) const
{
    // readState must take the same fields in the same order and widths. Expressions and clips are
    // not written.
    stream.WriteUInt32(m_live[FLAGS]);
    stream.WriteFloat(liveValue(KNOCK_BACK));
    stream.WriteByte(static_cast<uint8_t>(m_state));
    stream.WriteInt32(m_stateTick);
    stream.WriteInt32(m_facing);
    stream.WriteInt32(m_leaderDigit);
}

void CompLeader::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
    m_live[KNOCK_BACK] = floatBits(stream.ReadFloat());
    m_state = stream.ReadByte();
    m_stateTick = stream.ReadInt32();
    m_facing = stream.ReadInt32();
    m_leaderDigit = stream.ReadInt32();
}

void CompLeader::resetData(GameWorld*)
{
    copySavedToLive();
    // Running expressions, the idle clip and the bow's model are left as they are.
    m_state = CALM;
    m_stateTick = -1;
}

void CompLeader::copySavedData(const Component& source)
{
    if (source.getType() == TYPE) {
        copyTwoSavedWords(source);
    }
}

} // namespace kv
