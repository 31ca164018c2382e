#include "battle/ai/AiPlayer.h"
#include "battle/ai/AiPlayerFactory.h"
#include "battle/match/GameEvent.h"
#include "battle/match/GameEventAddEvent.h"
#include "battle/match/GameEventAddUnit.h"
#include "battle/match/GameEventDbgDropBox.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/snapshot/BattleSnapshot.h"
#include "battle/snapshot/SnapshotContainer.h"
#include "battle/units/UnitLayer.h"
#include "battle/world/CatalogueResources.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/util/Fnv1a.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2World.h"
#include "support/HeadlessDataFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kQueueTickSeconds = 1.0f / 60.0f;

// A battle of the default AI against itself, as the headless runner plays
// one: both players pay for a card and queue its drop 30 ticks ahead.
struct QueueBattle {
    kv::CatalogueResources resources;
    kv::UnitLayer units;
    kv::Match match;

    QueueBattle()
    {
        match.setUnitSystem(&units);
        match.setResources(&resources);
    }

    void prepare(uint32_t seed)
    {
        match.mode = 2;
        match.start(false, true);
        match.setOptions(2, seed, 2, -1, 0, -1);
        const kv::Match::PlayerLevelRecord records[2] = {{1, nullptr}, {1, nullptr}};
        match.setPlayerLevels(records, 2);
        const int32_t decks[2][8] = {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}};
        match.setDecks(&decks[0][0], 2);
        ASSERT_EQ(match.prepareLevel(kv::BattleConfig::getCountDownSeconds() * 60), kv::Match::PREPARE_OK);
        match.aiPlaysAll = true;
        for (int i = 0; i < 2; ++i) {
            const uint32_t aiSeed = seed * 31u + static_cast<uint32_t>(i) + 1u;
            delete match.aiPlayers[i];
            kv::AiPlayer* ai = kv::createAiPlayer(match, i, 0, 0, 0, aiSeed, -1);
            ai->random.setSeed(aiSeed);
            ai->mode = 7;
            match.aiPlayers[i] = ai;
        }
    }

    // A copy that knows only the snapshot (and what the caller keeps: the
    // settings, the resources, that the computer plays both sides).
    void restore(const std::vector<uint8_t>& snapshot)
    {
        match.aiPlaysAll = true;
        ASSERT_EQ(match.readSnapshot(snapshot.data(), snapshot.size()), kv::SNAPSHOT_OK);
    }

    void step()
    {
        match.events.deliver(match, match.tick);
        match.update(kQueueTickSeconds);
        if (match.state == kv::Match::ENDED_LOCALLY) {
            match.setServerResult(match.tick);
            match.endMatch();
        }
    }
};

// The whole state the battle continues from: the checksum (which leaves
// out mana and pending drops), every player's mana and hand, every body,
// every unit's health, and the pending events themselves.
uint64_t queueStateDigest(const kv::Match& match)
{
    Fnv1a64 digest;
    digest.addInt32(static_cast<int32_t>(match.getChecksum()));
    digest.addInt32(match.state);
    digest.addInt32(match.tick);
    for (const kv::MatchPlayer& player : match.players) {
        digest.addInt32(player.mana);
        digest.addInt32(player.manaCommitted);
        for (int32_t slot : player.deck.hand) {
            digest.addInt32(slot);
        }
    }
    for (const b2Body* body = match.world->physics().world()->GetBodyList(); body != nullptr;
         body = body->GetNext()) {
        digest.addInt32(body->GetPosition().x.raw());
        digest.addInt32(body->GetPosition().y.raw());
        digest.addInt32(body->GetAngle().raw());
        digest.addInt32(body->GetLinearVelocity().x.raw());
        digest.addInt32(body->GetLinearVelocity().y.raw());
    }
    for (const kv::GameObject* unit : match.units->units()) {
        digest.addInt32(unit->id);
        digest.addInt32(unit->health);
    }
    for (const kv::GameEvent* event : match.events.pending()) {
        digest.addInt32(event->getType());
        digest.addInt32(event->tick());
    }
    return digest.value();
}

class SnapshotQueueTest : public HeadlessDataTest {};

// Restores a copy at every tick where a paid drop waits for its tick and
// follows it tick by tick past the drop: each later tick's whole state
// equals the original's.
TEST_F(SnapshotQueueTest, RestoreWithQueuedDropsContinuesTickForTick)
{
    constexpr int32_t kFollowTicks = 40;
    constexpr int32_t kLastTick = 6000;
    QueueBattle original;
    original.prepare(1);
    std::vector<uint64_t> digests;
    struct Taken {
        int32_t tick;
        size_t queued;
        std::vector<uint8_t> snapshot;
    };
    std::vector<Taken> taken;
    while (original.match.state != kv::Match::FINISHED && original.match.tick < kLastTick + kFollowTicks) {
        if (original.match.events.size() > 0 && original.match.tick < kLastTick) {
            Taken t{original.match.tick, original.match.events.size(), {}};
            ASSERT_EQ(original.match.writeSnapshot(t.snapshot), kv::SNAPSHOT_OK);
            ASSERT_EQ(t.snapshot[0], kv::SnapshotContainer::VERSION_EVENTS);
            taken.push_back(std::move(t));
        }
        digests.push_back(queueStateDigest(original.match));
        original.step();
    }
    const int32_t firstTick = original.match.tick - static_cast<int32_t>(digests.size()) + 1;
    ASSERT_GE(taken.size(), 100u) << "the sample battle queues drops";

    for (const Taken& t : taken) {
        SCOPED_TRACE("snapshot at tick " + std::to_string(t.tick));
        QueueBattle copy;
        copy.prepare(77);
        copy.restore(t.snapshot);
        ASSERT_EQ(copy.match.events.size(), t.queued);
        for (int32_t n = 0; n < kFollowTicks; ++n) {
            const size_t at = static_cast<size_t>(copy.match.tick - firstTick + 1);
            if (at >= digests.size()) {
                break;
            }
            ASSERT_EQ(queueStateDigest(copy.match), digests[at]) << "at tick " << copy.match.tick;
            copy.step();
        }
    }
}

// Every kind of event the queue holds crosses the snapshot with its tick,
// its words and its place in the queue.
TEST_F(SnapshotQueueTest, EveryEventTypeCrossesTheSnapshot)
{
    QueueBattle battle;
    battle.prepare(3);
    battle.match.events.clear();
    const int32_t drop[kv::GameEventAddUnit::WORDS] = {1, 4, 2, -65536, 131072, 7, -9};
    const int32_t record[kv::GameEventAddEvent::WORDS] = {0, 12, -3};
    const int32_t t = battle.match.tick;
    battle.match.events.add(new kv::GameEventAddUnit(t + 30, drop));
    battle.match.events.add(new kv::GameEventAddEvent(t + 5, record));
    battle.match.events.add(new kv::GameEventDbgDropBox(0, 6, 3, 11, 22, 33, 44, t + 12));
    std::vector<uint8_t> snapshot;
    ASSERT_EQ(battle.match.writeSnapshot(snapshot), kv::SNAPSHOT_OK);

    QueueBattle copy;
    copy.prepare(8);
    copy.restore(snapshot);
    const std::vector<kv::GameEvent*>& events = copy.match.events.pending();
    ASSERT_EQ(events.size(), 3u);
    ASSERT_EQ(events[0]->getType(), kv::GameEvent::ADD_UNIT);
    EXPECT_EQ(events[0]->tick(), t + 30);
    EXPECT_EQ(std::vector<int32_t>(static_cast<kv::GameEventAddUnit*>(events[0])->drop,
                                   static_cast<kv::GameEventAddUnit*>(events[0])->drop + 7),
              std::vector<int32_t>(drop, drop + 7));
    ASSERT_EQ(events[1]->getType(), kv::GameEvent::ADD_EVENT);
    EXPECT_EQ(events[1]->tick(), t + 5);
    EXPECT_EQ(std::vector<int32_t>(static_cast<kv::GameEventAddEvent*>(events[1])->record,
                                   static_cast<kv::GameEventAddEvent*>(events[1])->record + 3),
              std::vector<int32_t>(record, record + 3));
    ASSERT_EQ(events[2]->getType(), kv::GameEvent::DBG_DROP_BOX);
    const auto* box = static_cast<kv::GameEventDbgDropBox*>(events[2]);
    EXPECT_EQ(box->tick(), t + 12);
    EXPECT_EQ(std::vector<int32_t>({box->player, box->unitType, box->level, box->window.anchorX, box->window.anchorY,
                                    box->window.dragX, box->window.dragY}),
              std::vector<int32_t>({0, 6, 3, 11, 22, 33, 44}));

    // The older layouts hold no queue: read back, nothing waits.
    for (int layout : {1, 2}) {
        std::vector<uint8_t> older;
        ASSERT_EQ(battle.match.writeSnapshot(older, layout), kv::SNAPSHOT_OK);
        QueueBattle reader;
        reader.prepare(9);
        reader.restore(older);
        EXPECT_EQ(reader.match.events.size(), 0u) << "layout " << layout;
    }
}

// A queued drop for a player the battle does not have, or of a unit type
// outside the table, is refused rather than restored.
TEST_F(SnapshotQueueTest, QueueOfImpossibleDropsIsRefused)
{
    struct Case {
        const char* name;
        int32_t player;
        int32_t unit;
    };
    const Case cases[] = {{"player 2 of 2", 2, 4}, {"player -1", -1, 4}, {"unit 100", 0, 100}, {"unit -1", 0, -1}};
    for (const Case& c : cases) {
        QueueBattle battle;
        battle.prepare(3);
        battle.match.events.clear();
        const int32_t drop[kv::GameEventAddUnit::WORDS] = {c.player, c.unit, 1, 0, 0, 0, 0};
        battle.match.events.add(new kv::GameEventAddUnit(battle.match.tick + 30, drop));
        std::vector<uint8_t> snapshot;
        ASSERT_EQ(battle.match.writeSnapshot(snapshot), kv::SNAPSHOT_OK);
        QueueBattle copy;
        copy.prepare(8);
        copy.match.aiPlaysAll = true;
        EXPECT_EQ(copy.match.readSnapshot(snapshot.data(), snapshot.size()), kv::SNAPSHOT_CORRUPT) << c.name;
        EXPECT_EQ(copy.match.events.size(), 0u) << c.name;
    }
}

// The basic layout carries no opponent: a battle against the computer read
// from one goes on against a fresh opponent that plays its cards.
TEST_F(SnapshotQueueTest, BasicLayoutOfComputerBattleGetsItsOpponent)
{
    QueueBattle battle;
    battle.prepare(2);
    while (battle.match.tick < 900) {
        battle.step();
    }
    std::vector<uint8_t> basic;
    ASSERT_EQ(battle.match.writeSnapshot(basic, 1), kv::SNAPSHOT_OK);

    kv::UnitLayer units;
    kv::CatalogueResources resources;
    kv::Match copy;
    copy.setUnitSystem(&units);
    copy.setResources(&resources);
    copy.settings = battle.match.settings;
    copy.settings.seedOverride = 5;
    ASSERT_EQ(copy.readSnapshot(basic.data(), basic.size()), kv::SNAPSHOT_OK);
    EXPECT_EQ(copy.mode, 2);
    ASSERT_NE(copy.aiPlayers[1 - copy.localPlayer], nullptr);
    EXPECT_EQ(copy.aiPlayers[copy.localPlayer], nullptr);
    // The opponent pays for cards: its drops enter the queue.
    size_t most = 0;
    for (int n = 0; n < 1200 && copy.state != kv::Match::FINISHED; ++n) {
        copy.events.deliver(copy, copy.tick);
        copy.update(kQueueTickSeconds);
        most = std::max(most, copy.events.size());
    }
    EXPECT_GT(most, 0u);
    copy.stop();
    copy.setUnitSystem(nullptr);
}

} // namespace
