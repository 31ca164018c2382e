#include "battle/components/CompPhysical.h"
#include "battle/match/GameEventAddUnit.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/runner/HeadlessBattle.h"
#include "battle/runner/RandomPlayer.h"
#include "battle/snapshot/BattleSnapshot.h"
#include "battle/snapshot/SnapshotContainer.h"
#include "battle/units/ItemEffect.h"
#include "battle/units/UnitLayer.h"
#include "battle/world/CatalogueResources.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/util/Fnv1a.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2World.h"
#include "support/HeadlessDataFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kTickSeconds = 1.0f / 60.0f;
constexpr int32_t kDropDelay = 30;

// One seeded battle driven tick by tick as the headless runner drives it,
// with every play recorded so that a restored copy gets the same inputs.
struct BattleSnapshotPlay {
    int32_t tick;
    int player;
    kv::AiDecision decision;
};
using Play = BattleSnapshotPlay;

struct SnapshotBattle {
    // Bodies get their fixtures from the sample models, as in the runner.
    kv::CatalogueResources resources;
    kv::UnitLayer units;
    kv::Match match;

    SnapshotBattle()
    {
        match.setUnitSystem(&units);
        match.setResources(&resources);
    }
};

uint64_t worldDigest(const kv::Match& match)
{
    Fnv1a64 digest;
    digest.addInt32(static_cast<int32_t>(match.getChecksum()));
    digest.addInt32(match.state);
    for (const kv::MatchPlayer& player : match.players) {
        digest.addInt32(player.mana);
        for (int32_t slot : player.deck.hand) {
            digest.addInt32(slot);
        }
    }
    const b2World* world = match.world->physics().world();
    for (const b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        digest.addInt32(body->GetPosition().x.raw());
        digest.addInt32(body->GetPosition().y.raw());
        digest.addInt32(body->GetAngle().raw());
        digest.addInt32(body->GetLinearVelocity().x.raw());
        digest.addInt32(body->GetLinearVelocity().y.raw());
        digest.addInt32(body->GetAngularVelocity().raw());
    }
    for (const kv::GameObject* unit : match.units->units()) {
        digest.addInt32(unit->id);
        digest.addInt32(unit->health);
    }
    return digest.value();
}

class BattleSnapshotTest : public HeadlessDataTest {
protected:
    static void prepare(kv::Match& match, uint32_t seed, bool headless = true)
    {
        match.mode = 0;
        match.start(false, headless);
        match.setOptions(2, seed, 0, -1, 0, -1);
        const kv::Match::PlayerLevelRecord records[2] = {{1, nullptr}, {1, nullptr}};
        match.setPlayerLevels(records, 2);
        const int32_t decks[2][8] = {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}};
        match.setDecks(&decks[0][0], 2);
        ASSERT_EQ(match.prepareLevel(kv::BattleConfig::getCountDownSeconds() * 60), kv::Match::PREPARE_OK);
    }

    // One update with the inputs of this tick: fresh decisions when players
    // are given (and recorded), otherwise the recorded ones.
public:
    static void stepFor(kv::Match& match, kv::RandomPlayer* players, std::vector<Play>& plays)
    {
        step(match, players, plays);
    }

protected:
    static void step(kv::Match& match, kv::RandomPlayer* players, std::vector<Play>& plays)
    {
        match.events.deliver(match, match.tick);
        if (match.state == kv::Match::RUNNING) {
            match.setServerResult(match.tick);
        }
        if (match.state == kv::Match::SERVER_RESULT || match.state == kv::Match::OUT_OF_SYNC) {
            std::vector<Play> now;
            if (players != nullptr) {
                for (int i = 0; i < 2; ++i) {
                    Play play{match.tick, i, {}};
                    players[i].think(match, play.decision, kTickSeconds);
                    now.push_back(play);
                    plays.push_back(play);
                }
            } else {
                for (const Play& play : plays) {
                    if (play.tick == match.tick) {
                        now.push_back(play);
                    }
                }
            }
            for (const Play& play : now) {
                const kv::AiDecision& d = play.decision;
                if (d.kind != kv::AiDecision::CARD || match.playCard(play.player, d.value, 0) != 0) {
                    continue;
                }
                const int32_t drop[kv::GameEventAddUnit::WORDS] = {play.player, d.value, d.level, d.baseX,
                                                                   d.baseY,     d.aimX,  d.aimY};
                match.events.add(new kv::GameEventAddUnit(match.tick + kDropDelay, drop));
            }
        }
        match.update(kTickSeconds);
        if (match.state == kv::Match::ENDED_LOCALLY) {
            match.setServerResult(match.tick);
            match.endMatch();
        }
    }
};

using Condition = std::function<bool(kv::Match&, kv::UnitLayer&)>;

// What a case starts at kForceTick when the sample battle does not reach it by itself.
using Force = std::function<void(kv::Match&)>;
constexpr int32_t kForceTick = 800;

struct SnapshotCase {
    const char* name;
    Condition condition;
    Force force = nullptr;
};

const SnapshotCase kSnapshotCases[] = {
    {"countdown", [](kv::Match& m, kv::UnitLayer&) { return m.state == kv::Match::COUNTDOWN && m.tick > 20; }},
    {"squad queued", [](kv::Match& m, kv::UnitLayer&) { return !m.groupSpawns.queue().empty(); }},
    {"tower dying",
     [](kv::Match& m, kv::UnitLayer&) {
         for (const kv::MatchTeam& team : m.teams) {
             for (const kv::MatchTeam::TowerSlot& slot : team.towerSlots) {
                 if (slot.object != nullptr && slot.countdown > 0) {
                     return true;
                 }
             }
         }
         return false;
     },
     [](kv::Match& m) { m.damageTowers(1, m.teams[1].healthShare() + 1); }},
    {"crowded", [](kv::Match& m, kv::UnitLayer&) { return m.units->units().size() >= 3; }},
    // The pickup hangs from its anchor, which sinks to y = 8 and stops there
    // within the ticks compared: the rope joint, the kinematic anchor and the
    // effect's hold on it all cross the snapshot.
    {"tether running",
     [](kv::Match&, kv::UnitLayer& u) {
         const kv::ItemEffect& effect = u.itemEffect();
         return effect.kind == 1 && effect.anchor != nullptr && effect.anchor->GetJointList() != nullptr &&
                effect.anchor->GetLinearVelocity().y.raw() < 0 && effect.anchor->GetPosition().y.raw() < 20 * 65536;
     },
     [](kv::Match& m) { m.unitSystem().startItem(m, 1, 0, -1, 0xA0000); }},
};

constexpr uint32_t kSnapshotSeeds[] = {5, 11};
constexpr int32_t kContinueTicks = 400;
constexpr int32_t kSearchTicks = 4000;

// Restores a copy from a snapshot taken where the condition first holds,
// runs both with the same inputs and compares the full digest at every tick.
TEST_F(BattleSnapshotTest, RestoredBattleContinuesTickForTick)
{
    std::string missing;
    for (const SnapshotCase& c : kSnapshotCases) {
        bool found = false;
        for (uint32_t seed : kSnapshotSeeds) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            SnapshotBattle original;
            prepare(original.match, seed);
            kv::RandomPlayer players[2] = {kv::RandomPlayer(0, seed * 31u + 1u), kv::RandomPlayer(1, seed * 31u + 2u)};
            std::vector<Play> plays;
            while (original.match.state != kv::Match::FINISHED && original.match.tick < kSearchTicks &&
                   !c.condition(original.match, original.units)) {
                if (c.force && original.match.tick == kForceTick) {
                    c.force(original.match);
                }
                step(original.match, players, plays);
            }
            if (original.match.state == kv::Match::FINISHED || original.match.tick >= kSearchTicks) {
                continue;
            }
            found = true;
            std::vector<uint8_t> snapshot;
            ASSERT_EQ(original.match.writeSnapshot(snapshot), kv::SNAPSHOT_OK);
            // The first four uncompressed bytes are the length.
            kv::SnapshotContainer::Unpacked unpacked;
            ASSERT_EQ(kv::SnapshotContainer::unpack(snapshot.data(), snapshot.size(), unpacked), kv::SnapshotContainer::OK);
            const uint32_t length = (uint32_t{unpacked.bytes[0]} << 24) | (uint32_t{unpacked.bytes[1]} << 16) |
                                    (uint32_t{unpacked.bytes[2]} << 8) | unpacked.bytes[3];
            EXPECT_EQ(length, unpacked.bytes.size());

            SnapshotBattle copy;
            prepare(copy.match, 999);
            ASSERT_EQ(copy.match.readSnapshot(snapshot.data(), snapshot.size()), kv::SNAPSHOT_OK);
            // The drops waiting for their tick come back with the battle.
            ASSERT_EQ(copy.match.events.size(), original.match.events.size());
            // Lists come back in their order.
            ASSERT_EQ(copy.match.world->objects().size(), original.match.world->objects().size());
            for (size_t i = 0; i < original.match.world->objects().size(); ++i) {
                EXPECT_EQ(copy.match.world->objects()[i]->name, original.match.world->objects()[i]->name);
            }
            ASSERT_EQ(copy.match.units->units().size(), original.match.units->units().size());
            for (size_t i = 0; i < original.match.units->units().size(); ++i) {
                EXPECT_EQ(copy.match.units->units()[i]->unitId, original.match.units->units()[i]->unitId);
            }
            EXPECT_EQ(worldDigest(copy.match), worldDigest(original.match));

            for (int32_t n = 0; n < kContinueTicks && original.match.state != kv::Match::FINISHED; ++n) {
                const int32_t tick = original.match.tick;
                step(original.match, players, plays);
                step(copy.match, nullptr, plays);
                const uint64_t digest = worldDigest(original.match);
                ASSERT_EQ(worldDigest(copy.match), digest) << "at tick " << tick;
                ASSERT_EQ(copy.match.getChecksum(), original.match.getChecksum()) << "at tick " << tick;
            }
            break;
        }
        if (!found) {
            missing += std::string(" ") + c.name + ";";
        }
    }
    // The sample battles reach every case of the table.
    EXPECT_EQ(missing, "");
}

// The transforms of every world object, bit for bit: what the AI, the hover
// rules and the snapshots read of a frame.
uint64_t transformDigest(const kv::Match& match)
{
    Fnv1a64 digest;
    for (const kv::GameObject* object : match.world->objects()) {
        for (const kv::ObjectTransform* t : {&object->transform, &object->previousTransform, &object->initialTransform}) {
            digest.addBytes(t, sizeof(*t));
        }
    }
    return digest.value();
}

// A world without graphics draws nothing but must move exactly as a drawn
// one: equal inputs give equal transforms, checksums and snapshots.
TEST_F(BattleSnapshotTest, HeadlessAndDrawnBattlesAgreeTickForTick)
{
    constexpr uint32_t seed = 5;
    SnapshotBattle drawn;
    SnapshotBattle headless;
    prepare(drawn.match, seed, false);
    prepare(headless.match, seed, true);
    kv::RandomPlayer players[2] = {kv::RandomPlayer(0, 156u), kv::RandomPlayer(1, 157u)};
    std::vector<Play> plays;
    size_t mostUnits = 0;
    while (drawn.match.tick < 1500 && drawn.match.state != kv::Match::FINISHED) {
        const int32_t tick = drawn.match.tick;
        mostUnits = std::max(mostUnits, drawn.match.units->units().size());
        step(drawn.match, players, plays);
        step(headless.match, nullptr, plays);
        ASSERT_EQ(worldDigest(headless.match), worldDigest(drawn.match)) << "at tick " << tick;
        ASSERT_EQ(transformDigest(headless.match), transformDigest(drawn.match)) << "at tick " << tick;
        if (tick % 500 == 499) {
            std::vector<uint8_t> a;
            std::vector<uint8_t> b;
            // Byte for byte, the drawing bit included: a drawn client checks a
            // headless server's state by writing its own again.
            ASSERT_EQ(drawn.match.writeSnapshot(a), kv::SNAPSHOT_OK);
            ASSERT_EQ(headless.match.writeSnapshot(b), kv::SNAPSHOT_OK);
            ASSERT_EQ(a, b) << "at tick " << tick;
        }
    }
    EXPECT_EQ(drawn.match.tick, 1500);
    EXPECT_GE(mostUnits, 3u);
}

} // namespace

namespace {

// A mid-battle snapshot of seed 5 in the layout given.
std::vector<uint8_t> midBattleSnapshot(kv::Match& match, int layout)
{
    std::vector<BattleSnapshotPlay> plays;
    kv::RandomPlayer players[2] = {kv::RandomPlayer(0, 156u), kv::RandomPlayer(1, 157u)};
    while (match.tick < 760) {
        BattleSnapshotTest::stepFor(match, players, plays);
    }
    std::vector<uint8_t> out;
    EXPECT_EQ(match.writeSnapshot(out, layout), kv::SNAPSHOT_OK);
    return out;
}

// Whether a world draws is the reader's own: a client that reads a headless
// server's state goes on gathering what it draws, and a headless reader of a
// drawn battle's state stays headless.
TEST_F(BattleSnapshotTest, AReadSnapshotKeepsTheReadersDrawing)
{
    struct Case {
        bool writerHeadless;
        bool readerHeadless;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.writerHeadless) + " into " + std::to_string(c.readerHeadless));
        SnapshotBattle writer;
        SnapshotBattle reader;
        prepare(writer.match, 5, c.writerHeadless);
        prepare(reader.match, 5, c.readerHeadless);
        const std::vector<uint8_t> snapshot = midBattleSnapshot(writer.match, 2);
        ASSERT_EQ(reader.match.readSnapshot(snapshot.data(), snapshot.size()), kv::SNAPSHOT_OK);
        EXPECT_EQ((reader.match.world->flags() & kv::GameWorld::FLAG_NO_GRAPHICS) != 0, c.readerHeadless);
        std::vector<BattleSnapshotPlay> plays;
        BattleSnapshotTest::stepFor(reader.match, nullptr, plays);
        size_t gathered = 0;
        for (int layer = 0; layer < kv::ActiveWorld::LAYERS; ++layer) {
            gathered += reader.match.world->activeWorld().layer(layer).size();
        }
        EXPECT_EQ(gathered > 0, !c.readerHeadless);
    }
}

TEST_F(BattleSnapshotTest, ContainerRefusesWhatItCannotTrust)
{
    SnapshotBattle battle;
    prepare(battle.match, 5);
    const std::vector<uint8_t> good = midBattleSnapshot(battle.match, 2);
    ASSERT_GT(good.size(), kv::SnapshotContainer::HEADER_BYTES);
    EXPECT_EQ(good[0], 2);
    EXPECT_EQ(good[9], 1);  // a battle compresses

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
        int expected;
    };
    const Case cases[] = {
        {"header cut", [](std::vector<uint8_t>& b) { b.resize(13); }, kv::SnapshotContainer::TRUNCATED},
        {"payload cut", [](std::vector<uint8_t>& b) { b.resize(b.size() - 7); }, kv::SnapshotContainer::INFLATE_FAILED},
        {"bytes after the stream", [](std::vector<uint8_t>& b) { b.push_back(0); }, kv::SnapshotContainer::INFLATE_FAILED},
        {"version 4", [](std::vector<uint8_t>& b) { b[0] = 4; }, kv::SnapshotContainer::BAD_VERSION},
        {"flag 2", [](std::vector<uint8_t>& b) { b[9] = 2; }, kv::SnapshotContainer::BAD_FLAG},
        {"raw flag on zlib data", [](std::vector<uint8_t>& b) { b[9] = 0; }, kv::SnapshotContainer::TRUNCATED},
        {"hash", [](std::vector<uint8_t>& b) { b[5] ^= 1; }, kv::SnapshotContainer::HASH_MISMATCH},
        {"length zero", [](std::vector<uint8_t>& b) { b[10] = b[11] = b[12] = b[13] = 0; }, kv::SnapshotContainer::BAD_LENGTH},
        {"length beyond any inflation", [](std::vector<uint8_t>& b) { b[13] = 0x03; }, kv::SnapshotContainer::BAD_LENGTH},
    };
    const uint32_t checksum = battle.match.getChecksum();
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.spoil(bad);
        EXPECT_EQ(battle.match.readSnapshot(bad.data(), bad.size()), kv::SNAPSHOT_CONTAINER_BASE + c.expected) << c.name;
        // A refused container leaves the battle as it was.
        EXPECT_EQ(battle.match.getChecksum(), checksum) << c.name;
        EXPECT_EQ(battle.match.tick, 760) << c.name;
    }
}

// The tether's anchor is destroyed when the tether ends: a snapshot that
// names a unit's body as the anchor would free that body under the unit.
TEST_F(BattleSnapshotTest, AnchorOwnedByAUnitIsRefused)
{
    SnapshotBattle battle;
    prepare(battle.match, 5);
    midBattleSnapshot(battle.match, 2);
    b2Body* owned = nullptr;
    for (const kv::GameObject* unit : battle.match.units->units()) {
        b2Body* body = unit->physical != nullptr ? static_cast<kv::CompPhysical*>(unit->physical)->getBody() : nullptr;
        if (body != nullptr && body->GetType() != b2_staticBody) {
            owned = body;
        }
    }
    ASSERT_NE(owned, nullptr);
    kv::ItemEffect& effect = battle.units.itemEffect();
    effect.kind = 1;
    effect.phase = 1;
    effect.anchor = owned;
    std::vector<uint8_t> snapshot;
    ASSERT_EQ(battle.match.writeSnapshot(snapshot), kv::SNAPSHOT_OK);
    effect.clear();

    SnapshotBattle copy;
    prepare(copy.match, 9);
    EXPECT_EQ(copy.match.readSnapshot(snapshot.data(), snapshot.size()), kv::SNAPSHOT_CORRUPT);
    EXPECT_EQ(copy.units.itemEffect().anchor, nullptr);
}

TEST_F(BattleSnapshotTest, RawPayloadAndBasicLayoutReadBack)
{
    // Bytes that do not compress are stored as they are, under flag 0.
    std::vector<uint8_t> noise(3000);
    uint32_t x = 12345;
    for (uint8_t& b : noise) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 24);
    }
    std::vector<uint8_t> packed;
    ASSERT_EQ(kv::SnapshotContainer::pack(noise.data(), noise.size(), 7, 1, packed), kv::SnapshotContainer::OK);
    EXPECT_EQ(packed[9], 0);
    EXPECT_EQ(packed.size(), noise.size() + kv::SnapshotContainer::HEADER_BYTES);
    kv::SnapshotContainer::Unpacked unpacked;
    ASSERT_EQ(kv::SnapshotContainer::unpack(packed.data(), packed.size(), unpacked), kv::SnapshotContainer::OK);
    EXPECT_EQ(unpacked.bytes, noise);
    EXPECT_EQ(unpacked.value, 7u);

    // The basic layout a peer may send restores the same objects and units.
    SnapshotBattle battle;
    prepare(battle.match, 5);
    const std::vector<uint8_t> basic = midBattleSnapshot(battle.match, 1);
    ASSERT_FALSE(basic.empty());
    EXPECT_EQ(basic[0], 1);
    SnapshotBattle copy;
    prepare(copy.match, 9);
    ASSERT_EQ(copy.match.readSnapshot(basic.data(), basic.size()), kv::SNAPSHOT_OK);
    EXPECT_EQ(copy.match.tick, battle.match.tick);
    EXPECT_EQ(copy.match.getChecksum(), battle.match.getChecksum());
    ASSERT_EQ(copy.match.world->objects().size(), battle.match.world->objects().size());
    ASSERT_EQ(copy.match.units->units().size(), battle.match.units->units().size());
    for (size_t i = 0; i < battle.match.units->units().size(); ++i) {
        EXPECT_EQ(copy.match.units->units()[i]->unitId, battle.match.units->units()[i]->unitId);
    }
    // Written again, the basic layout holds the same records (objects come
    // back marked for a fresh drawing matrix, so only the sizes are compared).
    std::vector<uint8_t> again;
    ASSERT_EQ(copy.match.writeSnapshot(again, 1), kv::SNAPSHOT_OK);
    kv::SnapshotContainer::Unpacked first;
    kv::SnapshotContainer::Unpacked second;
    ASSERT_EQ(kv::SnapshotContainer::unpack(basic.data(), basic.size(), first), kv::SnapshotContainer::OK);
    ASSERT_EQ(kv::SnapshotContainer::unpack(again.data(), again.size(), second), kv::SnapshotContainer::OK);
    EXPECT_EQ(second.bytes.size(), first.bytes.size());
}

} // namespace
