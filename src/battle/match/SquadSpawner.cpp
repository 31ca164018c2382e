/*
 * Spawns the follow-up units of a squad drop over later ticks, in 16.16 integer arithmetic.
 * queueDrop reads the first unit's damping and gravity scale, lets predictLanding simulate that
 * flight, and hands landing x and apex to enqueue. From then on advance runs processQueue once per
 * tick, which spawns an entry's next unit when its counter reaches the interval, after reaim or
 * random offsets have varied the launch. writeState and readState carry the queue through a
 * stream, so their field order must stay identical.
 */
#include "battle/match/SquadSpawner.h"

#include "battle/components/CompPhysical.h"
#include "battle/match/Match.h"
#include "battle/match/SlingLaunch.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "physics/common/b2Math.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2World.h"

namespace kv {

namespace {

constexpr int32_t kSquadStepTime = 2184;      // 1/30 s
constexpr int32_t kSquadLowestApex = -655360;  // -10.0
constexpr int64_t kSquadShift32 = int64_t{1} << 32;

int32_t squadLow(int64_t v)
{
    // Keeps the low 32 bits, so sums formed in 64 bits wrap here instead of overflowing a signed
    // int.
    return static_cast<int32_t>(v);
}

int32_t squadMulShift(int32_t a, int32_t b)
{
    // The shift rounds towards minus infinity, so a tiny negative product becomes -1 raw, not 0.
    return squadLow((int64_t{a} * b) >> 16);
}

// (a << 32) / b >> 16: a 16.16 quotient through 64 bits; 0 for a zero divisor.
int32_t squadDivide(int32_t a, int64_t b)
{
    if (b == 0) {
        return 0;
    }
    // With a = 65536 (1.0) and b = 131072 (2.0) the quotient is 2^31, and the shift leaves 32768,
    // which is 0.5.
    return squadLow((int64_t{a} * kSquadShift32 / b) >> 16);
}

int32_t squadGravityPerTick(int32_t gravityY)
{
    // 9 / 32768 is close to 1 / 3600, which turns gravity per second squared into gravity per tick
    // squared at 60 ticks a second. A gravity of -655360 (-10.0) gives -180.
    return squadLow((int64_t{gravityY} * 9) >> 15);
}

} // namespace

const int32_t SquadSpawner::squadOffsets[OFFSET_COUNT] = {-182424, 191676, -117948, 103212, -147432,
                                                          162192,  -58968, 73704,   -88464,  44220,
                                                          -167340, 132696, -29484,  14736,   221160};

void rotateVelocity(int32_t& vx, int32_t& vy, int32_t offset)
{
    // Length and angle are both taken before vx and vy are written, because the parameters are
    // references and the second product would otherwise use a changed vector.
    const int32_t length = b2Vec2(b2Fixed::fromRaw(vx), b2Fixed::fromRaw(vy)).Length().raw();
    const int32_t a = squadLow(int64_t{sling::velocityAngle(vx, vy)} + offset);
    vx = squadMulShift(length, sling::cosine(a));
    vy = squadMulShift(length, sling::sine(sling::wrapAngle(a)));
}

void SquadSpawner::stop(Match& match)
{
    m_queue.clear();
    if (match.world != nullptr) {
        match.world->clearObjectLinks();
    }
}

void SquadSpawner::enqueue(int side, int droppedType, int level, int32_t x, int32_t y, int32_t vx, int32_t vy,
                           const SquadLanding& landing)
{
    const UnitConfig& dropped = BattleConfig::getUnit(droppedType);
    SquadSpawn s;
    s.side = side;
    // The follow-ups may be of another type than the dropped card, while their number below still
    // comes from the dropped type.
    s.unitType = dropped.m_spawnUnit != 0 ? dropped.m_spawnUnit : droppedType;
    s.level = level;
    s.x = x;
    s.y = y;
    s.vx = vx;
    s.vy = vy;
    s.landingX = landing.x;
    s.apexY = landing.apexY;
    s.counter = 0;
    // The first unit is already out, so a count of 4 leaves 3 to come, and a count of 1 or less
    // queues nothing.
    s.remaining = dropped.m_spawnCount - 1;
    if (s.remaining >= 1) {
        m_queue.push_back(s);
    }
}

void SquadSpawner::queueDrop(Match& match, int side, int droppedType, int level, int32_t x, int32_t y, int32_t vx,
                             int32_t vy, const GameObject* firstUnit)
{
    int32_t damping = 0;
    int32_t gravityScale = 65536;
    if (firstUnit != nullptr && firstUnit->physical != nullptr) {
        const CompPhysical* physical = static_cast<const CompPhysical*>(firstUnit->physical);
        damping = fixed(physical->saved().linearDamping);
        gravityScale = fixed(physical->saved().gravityScale);
    }
    b2Vec2 gravity;
    if (match.world != nullptr && match.world->physics().world() != nullptr) {
        gravity = match.world->physics().world()->GetGravity();
    }
    // The limit 327680 is 5.0 seconds, which predictLanding turns into 150 steps of 1/30 s.
    const SquadLanding landing = predictLanding(x, y, vx, vy, gravity.x.raw(), gravity.y.raw(), damping, gravityScale,
                                                327680, match.groundTop);
    enqueue(side, droppedType, level, x, y, vx, vy, landing);
}

SquadLanding SquadSpawner::predictLanding(int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t gx, int32_t gy,
                                          int32_t damping, int32_t gravityScale, int32_t timeLimit, int32_t floorY)
{
    // Gravity is folded into a fixed speed change per step, so the loop needs no further scaling
    // by time.
    const int32_t ax = squadMulShift(squadMulShift(gx, gravityScale), kSquadStepTime);
    const int32_t ay = squadMulShift(squadMulShift(gy, gravityScale), kSquadStepTime);
    const int64_t divisor = int64_t{65536} + squadMulShift(damping, kSquadStepTime);
    // 1 / (1 + D dt); a damping that cancels the divisor keeps the speed.
    const int32_t o = divisor != 0 ? squadLow(((int64_t{1} << 48) / divisor) >> 16) : 65536;
    const int64_t steps = int64_t{timeLimit} * 30 / 65536;
    // The apex starts at -10.0 and is raised only by simulated positions; the starting height
    // itself is not counted.
    SquadLanding out{x, kSquadLowestApex};
    for (int64_t n = 0; n < steps; ++n) {
        // Velocity is updated and damped before the position uses it. Swapping the two would shift
        // both the landing point and the apex.
        vx = squadMulShift(squadLow(int64_t{vx} + ax), o);
        vy = squadMulShift(squadLow(int64_t{vy} + ay), o);
        out.x = squadLow(int64_t{out.x} + squadMulShift(vx, kSquadStepTime));
        y = squadLow(int64_t{y} + squadMulShift(vy, kSquadStepTime));
        if (y > out.apexY) {
            out.apexY = y;
        }
        // Reaching the floor ends the flight. If that never happens within the time limit, x is
        // simply where the last step ended.
        if (y <= floorY) {
            break;
        }
    }
    return out;
}

void SquadSpawner::advance(Match& match)
{
    // The queue goes first, so units spawned in this tick already exist when the area effects are
    // updated.
    processQueue(match);
    if (match.world != nullptr) {
        match.world->updateAreaEffects(&match);
    }
}

void SquadSpawner::processQueue(Match& match)
{
    for (size_t i = 0; i < m_queue.size();) {
        SquadSpawn& s = m_queue[i];
        const UnitConfig& block = BattleConfig::getUnit(s.unitType);
        // The counter restarts at 0 on the spawning tick and is compared before it is raised, so
        // spawns lie interval + 1 ticks apart: an interval of 10 gives one unit every 11 ticks.
        if (s.counter == block.m_spawnInterval) {
            // Index of this follow-up, from 0. With a count of 4, remaining runs 3, 2, 1 and k
            // runs 0, 1, 2.
            const int k = block.m_spawnCount - s.remaining - 1;
            SquadLaunch launch{s.x, s.y, s.vx, s.vy};
            const int32_t dir = block.m_spawnRandomDir;
            if (dir == 1) {
                const int32_t gy = match.world != nullptr && match.world->physics().world() != nullptr
                                       ? match.world->physics().world()->GetGravity().y.raw()
                                       : 0;
                launch = reaim(gy, s.side, k, launch, SquadLanding{s.landingX, s.apexY});
            } else if (dir != 0) {
                // Taking off half of dir centres the random turn around the original direction.
                // This draw comes before the one for the height; reordering them would change the
                // match's random sequence.
                const int32_t offset = squadLow(int64_t{static_cast<int32_t>(match.random.rand(dir))} - dir / 2);
                rotateVelocity(launch.vx, launch.vy, offset);
            }
            const uint32_t pos = static_cast<uint32_t>(block.m_spawnRandomPos);
            if (pos == 2) {
                // Even k starts 0.5 higher and odd k 0.5 lower, so successive units alternate
                // around the launch height.
                launch.y = squadLow(int64_t{launch.y} + 32768 - ((k & 1) << 16));
            } else if (pos > 2) {
                const int32_t p = block.m_spawnRandomPos;
                launch.y = squadLow(int64_t{launch.y} + static_cast<int32_t>(match.random.rand(p)) - p / 2);
            }
            s.remaining -= 1;
            // The shared increment below brings this to 0.
            s.counter = -1;
            // The entry is updated first and a copy is passed on, and the entry is looked up again
            // by index afterwards, so a reference is not used across spawnUnit in case the queue
            // grows there.
            const SquadSpawn spawn = s;
            GameObject* unit = match.spawnUnit(spawn.side, spawn.unitType, spawn.level, launch.x, launch.y, launch.vx,
                                               launch.vy);
            if (unit != nullptr) {
                match.markLaunched(unit);
            }
        }
        SquadSpawn& after = m_queue[i];
        after.counter += 1;
        if (after.remaining <= 0) {
            m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(i));
            // After the erase the next entry sits at index i, so i must not advance.
            continue;
        }
        ++i;
    }
}

SquadLaunch SquadSpawner::reaim(int32_t gravityY, int side, int k, const SquadLaunch& launch,
                                const SquadLanding& landing)
{
    // Counts that differ between the dropped and the follow-up type can
    // take k out of the table: the nearest offset serves.
    const int index = k < 0 ? 0 : (k >= OFFSET_COUNT ? OFFSET_COUNT - 1 : k);
    const int32_t d = squadOffsets[index];
    int32_t f = 256;
    if (launch.vy >= 1) {
        // The sideways spread shrinks as the launch rises faster: (16.0 - vy) / 15, but at least
        // 0.2. For vy = 8.0 that is 34952, so f becomes 136, about 0.53 in 8.8.
        int32_t spread = squadLow(int64_t{1048576 - int64_t{launch.vy}} / 15);
        if (spread < 13107) {
            spread = 13107;
        }
        f = spread >> 8;
    }
    // Side 1 gets the mirrored offset. Both e and f carry 8 fraction bits, so their product is
    // 16.16 again.
    const int32_t e = (side == 1 ? squadLow(-int64_t{d}) : d) >> 8;
    const int32_t up = riseSpeed(gravityY, squadLow(int64_t{landing.apexY} - launch.y));
    const int32_t down = riseSpeed(gravityY, squadLow(int64_t{landing.apexY} + d + 550502));
    const int32_t gt = squadGravityPerTick(gravityY);
    // Speed per tick over gravity per tick gives the ticks up to the apex; t2 does the same for
    // the way down, as a fall takes as long as a rise of equal height. Then 2.0 ticks come off the
    // total.
    const int32_t t1 = squadDivide(squadLow(-int64_t{squadMulShift(up, 1092)}), gt);
    const int32_t t2 = squadDivide(squadLow(-int64_t{squadMulShift(down, 1092)}), gt);
    const int32_t total = squadLow(int64_t{t1} + t2 - 131072);
    if (gt == 0 || total == 0) {
        return launch;  // no gravity to aim with: the drop's own launch
    }
    const int32_t dx = squadLow(int64_t{landing.x} - launch.x + int64_t{f} * e);
    const int32_t q = squadDivide(dx, total);
    // Multiplying by 60.0 turns distance per tick into speed per second, and the mask clears the
    // two lowest bits.
    const int32_t vx = squadMulShift(q, 3932160) & ~3;
    return SquadLaunch{launch.x, squadLow(int64_t{launch.y} + d), vx, up};
}

// Solves i * s^2 + s / 2 + height = 0 for the speed per tick s, with i = 1 / (2 * gt), then scales
// by 60 to a speed per second. Gravity -10.0 and height 1.0 give gt = -180 and a result of about
// 4.5.
int32_t SquadSpawner::riseSpeed(int32_t gravityY, int32_t height)
{
    if (height < 1) {
        return 0;
    }
    const int32_t gt = squadGravityPerTick(gravityY);
    if (gt == 0) {
        return 0;
    }
    const int32_t i = squadLow(((int64_t{1} << 47) / gt) >> 16);
    const int32_t fourI = squadLow(int64_t{i} * 4);
    const int32_t d = squadLow(16384 - ((int64_t{fourI} * height) >> 16));
    const int32_t r = b2Sqrt(b2Fixed::fromRaw(d)).raw();
    const int64_t twoI = int64_t{i} * 2;
    int32_t s = squadDivide(squadLow(-32768 - int64_t{r}), twoI);
    // Of the two roots the upward one is wanted, so a negative first root is replaced by the
    // other.
    if (s < 0) {
        s = squadDivide(squadLow(int64_t{r} - 32768), twoI);
    }
    return squadMulShift(s, 3932160);
}

void SquadSpawner::writeState(b2StateStream& stream) const
{
    stream.WriteInt32(static_cast<int32_t>(m_queue.size()));
    for (const SquadSpawn& s : m_queue) {
        for (int32_t w : {s.side, s.unitType, s.level, s.x, s.y, s.vx, s.vy, s.landingX, s.apexY, s.counter,
                          s.remaining}) {
            stream.WriteInt32(w);
        }
    }
}

bool SquadSpawner::readState(b2StateStream& stream)
{
    const int32_t count = stream.ReadInt32();
    if (stream.HasFailed()) {
        return false;
    }
    // A count of zero or less reads as an empty queue and counts as success.
    if (count <= 0) {
        return true;
    }
    // Each entry takes 11 words of 4 bytes, so 3 entries need 132 bytes. Checking this in 64 bits
    // first stops a huge count before the loop grows the queue.
    if (int64_t{count} * SquadSpawn::WORDS * 4 > stream.GetRemaining()) {
        stream.SetFailed();
        return false;
    }
    for (int32_t n = 0; n < count; ++n) {
        SquadSpawn s;
        for (int32_t* w : {&s.side, &s.unitType, &s.level, &s.x, &s.y, &s.vx, &s.vy, &s.landingX, &s.apexY,
                           &s.counter, &s.remaining}) {
            *w = stream.ReadInt32();
        }
        // Entries are appended to whatever the queue holds, so restoring an exact state needs an
        // empty queue beforehand.
        m_queue.push_back(s);
    }
    return !stream.HasFailed();
}

} // namespace kv
