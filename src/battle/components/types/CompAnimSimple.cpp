/*
 * Builds a 4×4 matrix each tick from a clock and the flag word, either as a pulse or as a series
 * of turns with an optional hop. The clock and the pause live in the live words, the hop writes
 * the owner's transform, and the matrix is made anew from identity each tick. Random draws are
 * keyed by tick and owner, so equal state gives equal results.
 */
#include "battle/components/types/CompAnimSimple.h"

#include "battle/common/FixedConvert.h"
#include "battle/match/Match.h"
#include "battle/objects/GameObject.h"
#include "foundation/util/VisualRandom.h"
#include "physics/common/b2StateStream.h"

#include <cmath>

namespace kv {

namespace {

// Which of the component's draws a keyed value is.
constexpr uint32_t kPulseKey = 0x50554C53u;  // "PULS"
constexpr uint32_t kHopKey = 0x484F5020u;    // "HOP "

// The pause and the hop land in the snapshot (live words, the owner's
// transform): keyed by tick and owner, never from the drawing's table.
float storedRandom(const Match* match, const GameObject* owner, uint32_t key)
{
    const int32_t tick = match != nullptr ? match->tick : 0;
    // The key separates the draws, so a pulse and a hop of one owner in the same tick do not share
    // a seed.
    return keyedVisualRandom(static_cast<uint32_t>(tick), static_cast<uint32_t>(owner->id) ^ key);
}

} // namespace

CompAnimSimple::CompAnimSimple(GameObject* owner, bool withDefaults) : ComponentBlocks(owner)
{
    setDefaults({fileFlag(withDefaults), 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f});
}

// Rows a and b (x, y, z = 0, 1, 2) of the matrix turned by the angle.
void CompAnimSimple::rotate(int axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // About x rows y and z mix; about y rows x and z (the sine's sign
    // flipped); about z rows x and y.
    const int a = axis == 0 ? 1 : 0;
    const int b = axis == 2 ? 1 : 2;
    const float sign = axis == 1 ? -1.0f : 1.0f;
    float* ra = &m_matrix[a * 4];
    float* rb = &m_matrix[b * 4];
    for (int i = 0; i < 4; ++i) {
        // Both old values are read before either row is written, as each new row needs both.
        const float va = ra[i];
        const float vb = rb[i];
        ra[i] = c * va + sign * s * vb;
        rb[i] = -sign * s * va + c * vb;
    }
}

void CompAnimSimple::tick(Match* match)
{
    for (int i = 0; i < 16; ++i) {
        // Every fifth element is on the diagonal. Without this reset the turns would pile up from
        // tick to tick.
        m_matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    // The clock advances by a fixed 1/60 times the speed, not by measured time.
    const float t = liveValue(ANIM_TIME) + liveValue(ANIM_SPEED) * 0.016666668f;
    m_live[ANIM_TIME] = floatBits(t);
    const uint32_t flags = m_live[FLAGS];
    const float rateA = liveValue(RATE_A);
    const float rateB = liveValue(RATE_B);
    const float rateC = liveValue(RATE_C);
    const float amount = liveValue(ANIM_AMOUNT);
    if ((flags & FLAG_PULSE) != 0) {
        // One full cosine cycle scales y from 1 to 0 and back to 1. Afterwards the matrix stays
        // identity until the clock passes the amount: with rate 1 and amount 8, the cycle ends at
        // 6.28 and restarts after 8. An amount shorter than the cycle does not cut it off.
        if (t * rateC < 6.2831855f) {
            const float w = (std::cos(t * rateC) + 1.0f) / 2.0f;
            m_matrix[5] = w;
        } else if (t * rateC > rateC * amount) {
            // The pause before the next pulse.
            m_live[ANIM_TIME] = floatBits(0.0f);
            m_live[ANIM_AMOUNT] = floatBits(10.0f * storedRandom(match, getOwner(), kPulseKey));
        }
    } else {
        const struct {
            uint32_t flag;
            int axis;
            float angle;
        } turns[] = {
            {FLAG_SPIN_X, 0, t * rateA},
            {FLAG_SPIN_Y, 1, t * rateB},
            {FLAG_SPIN_Z, 2, t * rateC},
            {FLAG_SWING_X, 0, std::sin(t * rateA) * amount},
            {FLAG_SWING_Y, 1, std::sin(t * rateB) * amount},
            {FLAG_SWING_Z, 2, std::sin(t * rateC) * amount},
        };
        // Turns are applied in table order, each on top of the rows left by the last, so
        // reordering the table changes the picture when several flags are set.
        for (const auto& turn : turns) {
            if ((flags & turn.flag) != 0) {
                rotate(turn.axis, turn.angle);
            }
        }
        if ((flags & FLAG_HOP) != 0) {
            // v swings between 1 - amount and 1, so it drops below zero only for amounts above 1;
            // amount 2 gives -1 to 1.
            const float v = 1.0f - amount + amount * (std::sin(t * rateA) + 1.0f) / 2.0f;
            m_values[3] = v;
            if (v >= 0.0f) {
                // Set while v is not negative and cleared by the move, so the owner jumps once per
                // dip rather than on each tick of it.
                m_toggle = true;
            } else if (m_toggle) {
                m_toggle = false;
                GameObject* owner = getOwner();
                // In a hop RATE_B is the reach around x = 0, and RATE_C merely switches the tilt
                // on.
                const float x = rateB * (2.0f * storedRandom(match, owner, kHopKey) - 1.0f);
                owner->transform.position[0] = x;
                if (rateC > 0.01f) {
                    // Half of a tilt of -0.04 radians per unit of x, as a quaternion takes half
                    // angles: x = 5 tilts by -0.2.
                    const float h = x * -0.04f / 2.0f;
                    const float qz = std::sin(h);
                    const float qw = std::cos(h);
                    const float n = std::sqrt(qz * qz + qw * qw);
                    owner->transform.rotation[0] = 0.0f;
                    owner->transform.rotation[1] = 0.0f;
                    owner->transform.rotation[2] = qz / n;
                    owner->transform.rotation[3] = qw / n;
                }
            }
        }
    }
    getOwner()->flags |= GameObject::FLAG_MATRIX_DIRTY;
}

void CompAnimSimple::setColourScale(float value)
{
    // Overwrites the fourth value too, which a running hop replaces on its next tick.
    for (float& v : m_values) {
        v = value;
    }
}

void CompAnimSimple::writeState(b2StateStream& stream) const
{
    // The matrix is left out because the next tick rebuilds it from these words.
    stream.WriteUInt32(m_live[FLAGS]);
    for (int i = ANIM_TIME; i <= ANIM_AMOUNT; ++i) {
        stream.WriteFloat(liveValue(i));
    }
    for (float v : m_values) {
        stream.WriteFloat(v);
    }
}

void CompAnimSimple::readState(b2StateStream& stream)
{
    m_live[FLAGS] = stream.ReadUInt32();
    for (int i = ANIM_TIME; i <= ANIM_AMOUNT; ++i) {
        m_live[i] = floatBits(stream.ReadFloat());
    }
    for (float& v : m_values) {
        v = stream.ReadFloat();
    }
}

} // namespace kv
