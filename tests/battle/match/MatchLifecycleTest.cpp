/*
 * Plays matches from preparing over countdown and sudden death to the end, and checks the rules at
 * work on the way: level checks, tower damage, the item meter, mana and drops, the checksum,
 * returned cards and the choice of arena. A test that needs running play first gets through the
 * 360 ticks of countdown. It then sets tick, score, health or mana by hand to jump to the moment
 * it is about. What follows is read from the match's fields, the size of its recorder and the
 * listener's records.
 */
#include "MatchFixture.h"
#include "support/RecordingBattleHome.h"

#include "battle/components/CompPhysical.h"
#include "battle/components/ComponentFactory.h"
#include "battle/components/types/CompLeader.h"
#include "battle/match/Challenge.h"
#include "battle/objects/GameObject.h"
#include "foundation/util/Fnv1a.h"
#include "physics/dynamics/b2Body.h"

#include "battle/files/LevelReader.h"
#include "tools/lib/LevelFileWriter.h"
#include "tools/lib/ResourcePackWriter.h"

#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using matchtest::MatchTest;

TEST_F(MatchTest, CountdownRunsTheTickThenTheFirstSimulatedTickCarriesItsLength)
{
    ASSERT_EQ(prepare(), kv::Match::PREPARE_OK);
    EXPECT_EQ(match.state, kv::Match::COUNTDOWN);
    EXPECT_NE(match.challenge, nullptr);
    // The countdown of 6 s lasts 360 ticks. After exactly that many updates the state is still
    // COUNTDOWN; the next update switches to RUNNING and already adds one tick's mana.
    run(360);
    EXPECT_EQ(match.state, kv::Match::COUNTDOWN);
    EXPECT_EQ(match.tick, 360);
    const int32_t manaBefore = match.players[0].mana;
    run(1);
    EXPECT_EQ(match.state, kv::Match::RUNNING);
    EXPECT_EQ(match.tick, 361);
    EXPECT_EQ(match.players[0].mana, manaBefore + match.manaPerTick);
    // Ended states keep counting; a match never prepared does not.
    match.state = kv::Match::FINISHED;
    run(3);
    EXPECT_EQ(match.tick, 364);
    // Started but not prepared, it ignores updates.
    kv::Match idle;
    idle.setResources(&resources);
    idle.start(false, true);
    idle.update(0.0f);
    EXPECT_EQ(idle.tick, 0);
}

TEST_F(MatchTest, PreparingBindsTowersLanesAndTheRecorderHeader)
{
    ASSERT_EQ(prepare(0, 0), kv::Match::PREPARE_OK);
    for (const kv::MatchTeam& team : match.teams) {
        EXPECT_EQ(team.boundTowerCount(), 3);
        EXPECT_NE(team.leaders.bow, nullptr);
        EXPECT_NE(team.leaders.tongue, nullptr);
        EXPECT_GT(team.maxHealth, 0);
        EXPECT_EQ(team.health, team.maxHealth);
    }
    EXPECT_EQ(match.groundTop, -8 * 65536);
    EXPECT_EQ(match.lanes[3].height - match.lanes[2].height, match.laneSpacing);
    int32_t distance = 0;
    // Round numbers in place of the level's heights make the distances below easy to follow. The
    // second argument is the last lane looked at: with 1, a height of 1000 gets lane 1 although
    // lane 2 is nearer. With -1 no lane is looked at, so lane 0 is returned with the distance at
    // its starting maximum.
    match.lanes[0].height = 100;
    match.lanes[1].height = 200;
    match.lanes[2].height = 300;
    EXPECT_EQ(match.findClosestLane(250, 2, &distance), 1); // equal distances: the lower lane
    EXPECT_EQ(distance, 50);
    EXPECT_EQ(match.findClosestLane(1000, 1, &distance), 1);
    EXPECT_EQ(match.findClosestLane(0, -1, &distance), 0);
    EXPECT_EQ(distance, 0x7FFF0000);
    // Preparing writes 16 bytes; the sizes expected in later tests add to them.
    EXPECT_EQ(match.recorder.size(), 16u);
    // Every player was dealt a hand from its deck.
    for (int p = 0; p < 2; ++p) {
        for (int slot = 0; slot < 8; ++slot) {
            EXPECT_GE(match.players[p].deck.hand[slot], 0);
        }
    }
}

TEST_F(MatchTest, LevelWithoutItsNamedObjectsIsRefused)
{
    // Level 11 has no file: nothing loads, so GROUND, towers, tongues and bows are missing.
    EXPECT_EQ(prepare(0, 7, 12), kv::Match::PREPARE_MISSING_OBJECTS);
    EXPECT_FALSE(match.prepareError().empty());
    // A refused match stays in CREATED, where updates do not move the tick.
    EXPECT_EQ(match.state, kv::Match::CREATED);
    run(5);
    EXPECT_EQ(match.tick, 0);
}

// A level whose sling stands beyond its ground would drop every unit into
// the void: it is refused when loaded, naming the level file and why. The
// sample level, once with its ground cut short and once with it moved
// aside, packed beside the sample towers.
TEST_F(MatchTest, ALevelWhoseSlingStandsBeyondItsGroundIsRefused)
{
    std::ifstream in(std::string(KV_TEST_DATA_DIR) + "/../../data/data.bin/world/level/level0.bin.level.json");
    Json::Value sample;
    ASSERT_TRUE(in >> sample);
    // A ground reduced to two points at -10 and 10, while the sling of side 0 stands at -18.
    Json::Value shortGround = sample;
    for (Json::Value& object : shortGround["objects"]) {
        if (object["name"].asString() == "GROUND") {
            Json::Value outline(Json::arrayValue);
            for (float x : {-10.0f, 10.0f}) {
                Json::Value point(Json::arrayValue);
                point.append(x);
                point.append(-8.0f);
                outline.append(point);
            }
            object["components"][0]["outline"] = outline;
        }
    }
    // Here the outline stays and the object moves. The range expected below, -10 to 70 around 30,
    // is the sample's -40 to 40 shifted along.
    Json::Value movedGround = sample;
    for (Json::Value& object : movedGround["objects"]) {
        if (object["name"].asString() == "GROUND") {
            object["position"][0] = 30.0;
        }
    }
    f::ResourcePackWriter pack;
    // The variants become level files 1 and 2, the numbers prepared and expected in the messages
    // below.
    int level = 1;
    for (const Json::Value* variant : {&shortGround, &movedGround}) {
        kv::LevelSource source;
        std::string error;
        ASSERT_TRUE(kv::LevelFileWriter::parse(Json::writeString(Json::StreamWriterBuilder(), *variant), source, error))
            << error;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(kv::LevelFileWriter::write(source, bytes, error)) << error;
        pack.add(kv::levelFileName(level++).c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    }
    uint32_t length = 0;
    std::string error;
    // Read while the built pack is still the one in use, as the bundle directory moves to the
    // temporary folder further down.
    std::unique_ptr<uint8_t[]> towers(f::ResourcePack::readWhole("/world/level/towers.bin", 0, 0, length, error));
    ASSERT_NE(towers, nullptr) << error;
    pack.add("/world/level/towers.bin", towers.get(), length, 0);
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char folder[] = "/tmp/kv_levels_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/levels.bin";
    ASSERT_TRUE(pack.writeFile(path));
    f::File::setBundleDirectory(folder);
    ASSERT_EQ(f::ResourcePack::open("levels.bin", 0), 0);
    const char* expected[] = {"the sling of side 0 at x -18.00 stands beyond the ground (x -10.00 to 10.00)",
                              "the sling of side 0 at x -18.00 stands beyond the ground (x -10.00 to 70.00)"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The same match is used twice, and prepare() starts it afresh each time, so the previous
        // round is stopped first.
        match.stop();
        EXPECT_EQ(prepare(0, 7, i + 1), kv::Match::PREPARE_OUTSIDE_FIELD);
        EXPECT_EQ(match.prepareError(), kv::levelFileName(i + 1) + ": " + expected[i]);
        EXPECT_EQ(match.state, kv::Match::CREATED);
    }
    // The built pack is opened again before the folder goes, so the temporary pack is no longer
    // the current one when its file is deleted.
    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    std::filesystem::remove_all(folder);
}

TEST_F(MatchTest, TiedTimeLimitStartsSuddenDeathOnceThenDraws)
{
    ASSERT_EQ(prepare(), kv::Match::PREPARE_OK);
    run(361);
    // One tick short of the limit, 120 s x 60 = 7200. The update that reaches 7200 changes
    // nothing; the one after it finds the tie and adds 60 s, 3600 ticks, which gives 10800.
    match.tick = 7199;
    run(1);
    EXPECT_EQ(match.timeLimitTicks, 7200);
    run(1);
    EXPECT_EQ(match.timeLimitTicks, 10800);
    EXPECT_EQ(listener.overtimes, 1);
    EXPECT_EQ(std::count(listener.messages.begin(), listener.messages.end(), 3), 1);
    EXPECT_EQ(match.state, kv::Match::RUNNING);
    EXPECT_TRUE(match.isTiedOvertime());
    // Jumps to the end of sudden death. Still tied, the match now ends, and no second extension is
    // reported.
    match.tick = 10800;
    run(1);
    EXPECT_EQ(match.state, kv::Match::ENDED_LOCALLY);
    EXPECT_EQ(listener.overtimes, 1);
    // The server's result finishes it and closes the recording.
    match.setServerResult(match.tick);
    match.endMatch();
    EXPECT_EQ(match.state, kv::Match::FINISHED);
    // No drop was made, so only the closing byte 255 follows the 16 bytes from preparing.
    EXPECT_EQ(match.recorder.size(), 17u);
    EXPECT_EQ(match.recorder.data().back(), 255);
    EXPECT_EQ(listener.ended, 1);
}

TEST_F(MatchTest, EndChecksByScore)
{
    struct Case {
        int32_t tick;
        int32_t score0, score1;
        bool suddenDeath;
        int state;
    };
    const Case cases[] = {
        {7200, 1, 0, false, kv::Match::ENDED_LOCALLY},   // regular time over, not tied
        {8000, 0, 1, true, kv::Match::ENDED_LOCALLY},    // first different score in sudden death
        {800, 3, 0, false, kv::Match::ENDED_LOCALLY},    // three crowns at any time
        {8000, 1, 1, true, kv::Match::RUNNING},          // tied in sudden death goes on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        match.stop();
        ASSERT_EQ(prepare(), kv::Match::PREPARE_OK);
        run(361);
        // Sudden death shows in the limit: 10800 instead of 7200.
        if (c.suddenDeath) {
            match.timeLimitTicks = 10800;
        }
        match.teams[0].score = c.score0;
        match.teams[1].score = c.score1;
        // Called directly with the case's tick, so the match need not be played up to it.
        match.checkEnd(c.tick);
        EXPECT_EQ(match.state, c.state);
    }
}

TEST_F(MatchTest, TowerPoolFallsByThirdsOneTowerAtATime)
{
    ASSERT_EQ(prepare(), kv::Match::PREPARE_OK);
    run(361);
    kv::MatchTeam& team = match.teams[1];
    // With 9000 the thirds lie at 6000 and 3000. The first hit leaves 6001, one point above the
    // upper mark, so no tower is touched yet.
    team.health = team.maxHealth = 9000;
    match.damageTowers(1, 2999);
    EXPECT_EQ(team.health, 6001);
    EXPECT_TRUE(listener.leaderHits.empty());
    // One hit crossing two thirds starts two countdowns.
    match.damageTowers(1, 3001);
    // 6001 - 3001 is exactly 3000. Landing on the mark is enough, so the second tower starts to
    // fall as well.
    EXPECT_EQ(team.health, 3000);
    EXPECT_EQ(listener.leaderHits.size(), 2u);
    EXPECT_EQ(team.towerSlots[0].countdown, 30);
    EXPECT_EQ(team.towerSlots[1].countdown, 30);
    const int32_t hitTick = match.tick;
    auto* leader = team.leaders.leader != nullptr
                       ? static_cast<kv::CompLeader*>(team.leaders.leader->getComponent(kv::CompLeader::TYPE))
                       : nullptr;
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(leader->face, nullptr);
    // Cleared beforehand, so that the face found later must come from the falling towers.
    leader->setExpression(0, 0, 0);
    run(1);
    // The end waits while a tower is dying.
    match.teams[0].score = 3;
    run(1);
    EXPECT_EQ(match.state, kv::Match::RUNNING);
    // Set back, so that the 2 found below was earned by the two towers alone.
    match.teams[0].score = 0;
    // Together with the two single updates above this makes 30, and nothing has fallen yet. The
    // 31st update still works on tick hitTick + 30, which is the tick the listener is told.
    run(28);
    EXPECT_TRUE(listener.towersDestroyed.empty());
    // Both countdowns end 30 ticks after the damage.
    run(1);
    ASSERT_EQ(listener.towersDestroyed.size(), 2u);
    EXPECT_EQ(listener.towersDestroyed[0][0], hitTick + 30);
    EXPECT_EQ(listener.towersDestroyed[1][0], hitTick + 30);
    EXPECT_EQ(match.teams[0].score, 2);
    EXPECT_EQ(team.towerSlots[0].object, nullptr);
    EXPECT_EQ(team.boundTowerCount(), 1);
    // A front tower falling with towers left makes the leaders show the hit face.
    EXPECT_EQ(leader->expression(), 2);
    // 120 ticks are two seconds; the value is still full because the face was set in this very
    // update.
    EXPECT_EQ(leader->expressionTicks(), 120);
    // More damage than the 3000 left: health stops at 0 and the last tower begins its countdown.
    match.damageTowers(1, 5000);
    EXPECT_EQ(team.health, 0);
    run(30);
    EXPECT_EQ(match.teams[0].score, 3);
    EXPECT_EQ(team.boundTowerCount(), 0);
    EXPECT_EQ(team.leaders.bow, nullptr);
    // The tick after the fall still sees the dying flag of the last one.
    run(1);
    EXPECT_EQ(match.state, kv::Match::RUNNING);
    run(1);
    EXPECT_EQ(match.state, kv::Match::ENDED_LOCALLY);
    // With no tower of the side left, the goal's top is a fixed place at x 0, y -19.5.
    const kv::Match::Position goalTop = match.getGoalTop(1);
    EXPECT_EQ(goalTop.x, 0);
    EXPECT_EQ(goalTop.y, -19 * 65536 - 32768);
    float look[3];
    team.getCameraLookAt(look);
    EXPECT_EQ(look[0], 0.0f);
}

TEST_F(MatchTest, MeterChargesAfter180TicksAndGrantsAfter179More)
{
    ASSERT_EQ(prepare(), kv::Match::PREPARE_OK);
    match.meterProgress = 0;
    match.meterThreshold = 1000;
    // A charge does not count at once: it waits through 180 updates and is added in the 181st.
    // Progress and threshold are set by hand to make the sums easy to follow.
    match.chargeItemMeter(nullptr, 400);
    for (int i = 0; i < 180; ++i) {
        match.updateItemMeter();
    }
    EXPECT_EQ(match.meterProgress, 0);
    match.updateItemMeter();
    EXPECT_EQ(match.meterProgress, 400);
    // 400 + 700 would be 1100, but the surplus over the threshold of 1000 is lost and the meter
    // stands at 1001. From then on it rises by one per update, 1001 + 178 = 1179, until the grant
    // sets it to METER_SPENT.
    match.chargeItemMeter(nullptr, 700);
    for (int i = 0; i < 181; ++i) {
        match.updateItemMeter();
    }
    // Full in that update; the grant comes in the 179th after it.
    EXPECT_EQ(match.meterProgress, 1001);
    match.chargeItemMeter(nullptr, 5);
    // A full meter takes no more: the charge is still reported, with an amount of 0.
    EXPECT_EQ(listener.rewards.back(), 0);
    for (int i = 0; i < 178; ++i) {
        match.updateItemMeter();
    }
    EXPECT_EQ(match.meterProgress, 1179);
    match.updateItemMeter();
    EXPECT_EQ(match.meterProgress, kv::Match::METER_SPENT);
    EXPECT_EQ(match.stats.itemsGranted[match.meterItem], 1);
    // A threshold of 0 must not upset charging, for instance by a division.
    match.meterThreshold = 0;
    match.meterProgress = 0;
    EXPECT_NO_FATAL_FAILURE(match.chargeItemMeter(nullptr, 5));
}

TEST_F(MatchTest, PlayCardReservesManaAndConfirmedDropsPay)
{
    ASSERT_EQ(prepare(), kv::Match::PREPARE_OK);
    kv::MatchPlayer& p = match.players[0];
    const int32_t unit = p.deck.hand[0];
    // playCard() answers 0 for a card played, 2 for too little mana, 3 during the countdown and 4
    // once the match is finished; this test meets each of them.
    EXPECT_EQ(match.playCard(0, unit, 0), 3);
    run(361);
    p.mana = 1799;
    p.manaCommitted = 0;
    ASSERT_EQ(kv::MatchPlayer::unitManaCost(unit), 2400);
    EXPECT_EQ(match.playCard(0, unit, 0), 2);
    // A card may be played up to 600 short, one mana slot: of 2400 at least 1800 must be there,
    // and the mana then drops to -600. The full 2400 moves to manaCommitted until the drop is
    // confirmed.
    p.mana = 1800;
    EXPECT_EQ(match.playCard(0, unit, 0), 0);
    EXPECT_EQ(p.mana, -600);
    EXPECT_EQ(p.manaCommitted, 2400);
    EXPECT_EQ(p.deck.hand[0], unit - 1000);
    // With 1 as last argument the card is marked as played but no mana is taken.
    EXPECT_EQ(match.playCard(0, p.deck.hand[1], 1), 0);
    EXPECT_EQ(p.mana, -600);
    EXPECT_EQ(p.deck.hand[1] < 0, true);

    // The first three words are player, unit and level; -1 as level lets the deck's own level be
    // filled in. The words after them hold coordinates in 16.16 fixed point.
    const int32_t drop[7] = {0, unit, -1, -18 * 65536, 0, -21 * 65536, -65536};
    match.confirmDrop(drop);
    // Confirming settles the reserved mana and leaves p.mana as it was, since the cost came off
    // when the card was played.
    EXPECT_EQ(p.manaCommitted, 0);
    ASSERT_EQ(match.delayedDrops.size(), 1u); // the built-in casting time is 30 ticks
    EXPECT_EQ(match.delayedDrops[0].drop[2], 1); // the deck's level
    // An accepted drop adds 33 bytes to the recording.
    EXPECT_EQ(match.recorder.size(), 16u + 33u);
    run(29);
    EXPECT_TRUE(listener.launched.empty());
    run(1);
    ASSERT_EQ(listener.launched.size(), 1u);
    EXPECT_TRUE(match.delayedDrops.empty());
    // The launch also cycles the hand, so the marked card has left slot 0.
    EXPECT_NE(p.deck.hand[0], unit - 1000);
    EXPECT_EQ(match.stats.cards[0][p.deck.findCardIndex(unit)].played, 1);
    // The opponent's drop was never reserved: it comes off its mana.
    const int32_t before = match.players[1].mana;
    const int32_t other[7] = {1, match.players[1].deck.hand[0], 0, 18 * 65536, 0, 21 * 65536, 0};
    match.confirmDrop(other);
    EXPECT_EQ(match.players[1].mana, before - 2400);
    // Bad player or unit words from outside drop nothing.
    const int32_t bad[7] = {9, 1, 0, 0, 0, 0, 0};
    match.confirmDrop(bad);
    const int32_t bad2[7] = {0, 100, 0, 0, 0, 0, 0};
    match.confirmDrop(bad2);
    EXPECT_EQ(match.delayedDrops.size(), 1u);
    const int32_t event[3] = {1, 5, 6};
    match.addBattleEvent(event);
    // 16 from preparing, 33 for each of the two accepted drops and 17 for the event; the two bad
    // drops added nothing.
    EXPECT_EQ(match.recorder.size(), 16u + 33u + 33u + 17u);
    // An event of no player of the battle is neither shown nor recorded.
    for (int32_t player : {-1, 2, 4, INT32_MIN}) {
        const int32_t stray[3] = {player, 5, 6};
        match.addBattleEvent(stray);
    }
    EXPECT_EQ(match.recorder.size(), 16u + 33u + 33u + 17u);
    match.state = kv::Match::FINISHED;
    EXPECT_EQ(match.playCard(0, unit, 0), 4);
}

TEST_F(MatchTest, ChecksumReadsUnitSpinButNotTowerAngles)
{
    ASSERT_EQ(prepare(), kv::Match::PREPARE_OK);
    run(400);
    const uint32_t base = match.getChecksum();
    // Turning a tower's body must leave the sum alone, while the spin of a unit further down has
    // to show in it.
    b2Body* tower = static_cast<kv::CompPhysical*>(match.teams[0].towerSlots[1].object->physical)->getBody();
    tower->SetTransform(tower->GetPosition(), tower->GetAngle() + b2Fixed::fromRaw(1000));
    EXPECT_EQ(match.getChecksum(), base);

    kv::ObjectTransform t;
    t.position[1] = 5.0f;
    kv::GameObject* unit = match.world->createObject(match.units->units(), 0, t, false, 0);
    auto* physical = static_cast<kv::CompPhysical*>(kv::createComponent(match.world->registry(), unit, 0, 0, true));
    // The body type is set before createPhysics() builds the body from it, and getBody() is used
    // only after that. Type 2 is a dynamic body in Box2D.
    physical->saved().bodyType = 2;
    unit->addComponent(physical);
    unit->createPhysics(match.world);
    unit->resetData(match.world);
    unit->start();
    const uint32_t withUnit = match.getChecksum();
    EXPECT_NE(withUnit, base);
    physical->getBody()->SetAngularVelocity(b2Fixed::fromRaw(77));
    // The spin enters the sum as its raw value: from rest to 77 raises the checksum by exactly 77.
    EXPECT_EQ(match.getChecksum(), withUnit + 77);
}

// A returned card spends one use; one with none left stays used up and is
// never dealt again, however often a drop of it comes back.
TEST_F(MatchTest, ReturnedCardSpendsItsUsesAndNeverTurnsUnlimited)
{
    ASSERT_EQ(prepare(), kv::Match::PREPARE_OK);
    kv::MatchDeck& deck = match.players[0].deck;
    const int32_t unit = deck.hand[0];
    struct Case {
        int32_t usesBefore;
        int result;
        int32_t usesAfter;
        bool cycled;
    };
    // -1 means unlimited and stays so. 3 falls to 2 and the card is cycled away; 1 falls to 0 and
    // the card stays in its slot. At 0 nothing more is taken off, as one step further would read
    // as unlimited.
    const Case cases[] = {{-1, 1, -1, true}, {3, 1, 2, true}, {1, 0, 0, false}, {0, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usesBefore);
        deck.findCard(unit)->usesLeft = c.usesBefore;
        // The round before may have cycled the card away, so it is put back into slot 0 to be
        // returned from there.
        deck.hand[0] = unit;
        EXPECT_EQ(match.returnCard(0, unit), c.result);
        EXPECT_EQ(deck.findCard(unit)->usesLeft, c.usesAfter);
        EXPECT_EQ(deck.hand[0] != unit, c.cycled);
    }
    // A drop of the used-up card spends nothing and deals nothing either.
    EXPECT_EQ(match.returnCard(0, unit), 0);
    EXPECT_EQ(deck.findCard(unit)->usesLeft, 0);
}

// A battle the match starts itself seeds its opponent from the clock; with
// none set it takes the time of day instead of calling nothing.
TEST_F(MatchTest, SelfStartedBattleWithoutAClockTakesTheTimeOfDay)
{
    match.setResources(&resources);
    match.setListener(&listener);
    match.setClock(nullptr);
    // A time of day in seconds is below 24 x 3600 = 86400.
    EXPECT_LT(match.clockSeconds(), 86400u);
    match.mode = 2;
    match.start(false, false);
    // Only side 1 is played by the computer in this mode; side 0 gets no such player.
    ASSERT_NE(match.aiPlayers[1], nullptr);
    EXPECT_EQ(match.aiPlayers[0], nullptr);
}

// Suggestions answer only for the players of the battle; asking for one
// that is not there makes no adviser.
TEST_F(MatchTest, SuggestionsOnlyForPlayersOfTheBattle)
{
    ASSERT_EQ(prepare(), kv::Match::PREPARE_OK);
    run(400);
    for (int player : {2, 3, -1, 4}) {
        SCOPED_TRACE(player);
        // Filled with 7 so that a word left unwritten would show: a refusal has to write -1 and
        // then six zeros.
        int32_t out[7] = {7, 7, 7, 7, 7, 7, 7};
        match.getAutoPlayDecision(player, out);
        EXPECT_EQ(out[0], -1);
        for (int i = 1; i < 7; ++i) {
            EXPECT_EQ(out[i], 0);
        }
    }
    for (kv::AiPlayer* adviser : match.advisers) {
        EXPECT_EQ(adviser, nullptr);
    }
    int32_t out[7];
    // An adviser is made on the first request for a player who takes part.
    match.getAutoPlayDecision(1, out);
    EXPECT_NE(match.advisers[1], nullptr);
}

TEST(ChallengeRules, ManaRatesMeterAndFixedHands)
{
    kv::BattleConfig::resetDefaults(); // AddPerTick 4, ExtraAddPerTick 4
    struct Case {
        int mode;
        int32_t profile, perTick, extra;
    };
    // Columns are mode, profile, mana per tick and extra mana per tick. Profile 5 keeps the
    // configured 4, profiles 1 and 10 raise it to 6 and 30 to 5, while mode 8 lowers both rates to
    // 3.
    const Case cases[] = {{0, 1, 6, 4}, {0, 30, 5, 4}, {0, 5, 4, 4}, {0, 10, 6, 4}, {8, -1, 3, 3}};
    for (const Case& c : cases) {
        kv::Match match;
        kv::Challenge* challenge = kv::createChallenge(c.mode);
        challenge->setup(match, c.profile);
        EXPECT_EQ(match.manaPerTick, c.perTick) << c.profile;
        EXPECT_EQ(match.extraManaPerTick, c.extra) << c.profile;
        EXPECT_EQ(challenge->getMode(), c.mode);
        // createChallenge() returns an object that the caller has to delete, as nothing here hands
        // it to the match.
        delete challenge;
    }
    kv::Challenge base;
    kv::Match match;
    // The meter is off for these very profiles, not for ranges: 0, 2 and 21 right beside them have
    // it.
    for (int32_t profile : {1, 10, 20}) {
        EXPECT_FALSE(base.isMeterActive(match, profile));
    }
    for (int32_t profile : {0, 2, 21, 30, 100, -5}) {
        EXPECT_TRUE(base.isMeterActive(match, profile));
    }
    EXPECT_EQ(kv::challengeModeForAiProfile(105), 4);
    // A mode without rules of its own gets the challenge of mode 0 and not a null pointer.
    kv::Challenge* fallback = kv::createChallenge(42);
    EXPECT_EQ(fallback->getMode(), 0);
    delete fallback;
    kv::MatchPlayer player;
    // Profile 110 brings a fixed hand, so the player needs no deck loaded beforehand.
    base.setupPlayer(match, 110, 0, player);
    const int32_t expected[5] = {2, 1, 19, 0, 56};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(player.deck.hand[i], expected[i]);
    }
    EXPECT_EQ(player.deck.hand[7], 10);
    const kv::ResultBanner tie = base.getResultBanner(1, 1);
    EXPECT_EQ(tie.textIndex, 612);
    // The green part as a fraction of a byte: 203 / 255.
    EXPECT_FLOAT_EQ(tie.colour[1], 0.79607844f);
    EXPECT_EQ(base.getResultBanner(0, 1).textIndex, 615);
}

} // namespace

namespace {

// A battle against the computer that nobody prepared takes its arena from
// the settings, else from the debug menu, else the player's own.
TEST_F(MatchTest, SelfStartedBattleTakesItsArenaFromTheHome)
{
    struct Case {
        const char* name;
        int32_t levelOverride;
        int32_t cheatLevel;
        int32_t arena;
        int32_t expected;
    };
    // -1 stands for not set in the first two columns, while 0 is a real arena: the debug menu's 0
    // wins over the player's 3.
    const Case cases[] = {
        {"the player's arena", -1, -1, 3, 3},
        {"the debug menu's over the player's", -1, 1, 3, 1},
        {"the debug menu's arena 0 counts", -1, 0, 3, 0},
        {"the settings' over both", 2, 1, 3, 2},
        {"no home: arena 0", -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before self, so the home is still alive when the match is stopped and lets go
        // of it.
        battletest::RecordingBattleHome home;
        home.cheatLevel = c.cheatLevel;
        home.arena = c.arena;
        kv::Match self;
        self.setResources(&resources);
        self.setHome(&home);
        self.settings.levelOverride = c.levelOverride;
        self.mode = 2;
        self.start(false, true);
        // The match was not prepared by anyone, so one update is run before its level is read.
        self.update(1.0f / 60.0f);
        EXPECT_EQ(self.level, c.expected);
        self.stop();
        self.setHome(nullptr);
    }
}

} // namespace
