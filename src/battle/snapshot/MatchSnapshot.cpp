/*
 * Writes a running match to a byte payload and rebuilds a match from one, both sides going through
 * a b2StateStream in one fixed order: a length word, physics, the two object lists, links and
 * owners, the match section, then what the layout adds. Pointers travel as indices into
 * SnapshotTables, so the reader has to create objects and components in the order the writer
 * visited them. A change to a write function therefore needs the same change in its read
 * counterpart. Match::writeSnapshot retries with larger buffers and packs the result;
 * Match::readSnapshot unpacks, restarts the match, runs SnapshotReader over it and restarts once
 * more when that is refused.
 */
#include "battle/components/CompPhysical.h"
#include "battle/components/ComponentFactory.h"
#include "battle/components/JointCommon.h"
#include "battle/components/SnapshotLinks.h"
#include "battle/components/types/CompHomingLinear.h"
#include "battle/components/types/CompLaser.h"
#include "battle/components/types/CompMover.h"
#include "battle/components/types/CompPhysicalShape.h"
#include "battle/components/types/CompSticky.h"
#include "battle/components/types/CompUnitEmitter.h"
#include "battle/common/BattleRandomState.h"
#include "battle/ai/AiPlayer.h"
#include "battle/ai/AiPlayerFactory.h"
#include "battle/match/Challenge.h"
#include "battle/match/GameEventAddEvent.h"
#include "battle/match/GameEventAddUnit.h"
#include "battle/match/GameEventDbgDropBox.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/GameObjectFactory.h"
#include "battle/snapshot/BattleSnapshot.h"
#include "battle/snapshot/SnapshotContainer.h"
#include "battle/units/AttackQueue.h"
#include "battle/world/GameWorld.h"
#include "battle/world/ResourceSource.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/dynamics/b2World.h"
#include "physics/dynamics/joints/b2Joint.h"
#include "physics/state/b2WorldState.h"

#include <algorithm>
#include <unordered_map>

namespace kv {

namespace {

// Doubled after a failed attempt: a battle of 300000 bytes fails at 131072 and 262144 and fits at
// 524288, provided SnapshotContainer::MAX_LENGTH allows that size.
constexpr int64_t kSnapshotFirstCapacity = 131072;
// Level settings words the basic layout keeps: the two it carries for the
// game, then the left and right goal lines.
constexpr int kSnapshotSettingsWords[4] = {28, 29, 14, 15};
// Zero words written after the object pairs. The reader skips the same number, so changing it
// shifts everything behind them.
constexpr int kSnapshotPairWords = 6;
// Words one player takes in writeSnapshotTeams. It bounds the read before any player is touched,
// so it has to follow a change in the number of deck cards or hand slots.
constexpr int kSnapshotPlayerWords = 28;
// Smallest bytes of one object and one component record, to bound counts.
constexpr int64_t kSnapshotMinObjectBytes = 40;
// Just the type word, since a component may have no record of its own.
constexpr int64_t kSnapshotMinComponentBytes = 4;
// Vertices a shape component's outline holds.
constexpr int32_t kSnapshotShapeVertices = 16;

// The index tables of one write or read: bodies, fixtures and joints from
// the physics section, objects and components in snapshot order.
class SnapshotTables final : public SnapshotLinkIndex, public SnapshotLinkTable {
public:
    // Its m_bodies and m_joints are filled by the physics Write or Read, and a position in them is
    // the index that links and owners use.
    b2WorldState physics;
    // World objects come first and units go on counting after them: with 10 world objects the
    // first unit has index 10.
    std::vector<GameObject*> objects;
    std::vector<Component*> components;
    // This map and the three below are the reverse of the vectors, from pointer to position, so
    // that writing a link does not search a list.
    std::unordered_map<const GameObject*, int32_t> objectIndices;
    std::unordered_map<const Component*, int32_t> componentIndices;
    std::unordered_map<const b2Body*, int32_t> bodyIndices;
    std::unordered_map<const b2Joint*, int32_t> jointIndices;

    // The index is the size before the push, so the map entry has to be made first. Both sides
    // call this in payload order, which is what makes the indices agree.
    void addObject(GameObject* object)
    {
        objectIndices.emplace(object, static_cast<int32_t>(objects.size()));
        objects.push_back(object);
    }
    void addComponent(Component* component)
    {
        componentIndices.emplace(component, static_cast<int32_t>(components.size()));
        components.push_back(component);
    }
    // Has to run after the physics section has been written or read; before that both vectors are
    // empty and every body or joint would look up as -1.
    void indexPhysics()
    {
        for (size_t i = 0; i < physics.m_bodies.size(); ++i) {
            bodyIndices.emplace(physics.m_bodies[i], static_cast<int32_t>(i));
        }
        for (size_t i = 0; i < physics.m_joints.size(); ++i) {
            jointIndices.emplace(physics.m_joints[i], static_cast<int32_t>(i));
        }
    }

    // The four lookups give -1 for null and also for a pointer the tables do not hold, so a link
    // to something outside the snapshot is written as "none".
    int32_t jointIndex(const b2Joint* joint) const override { return lookup(jointIndices, joint); }
    int32_t objectIndex(const GameObject* object) const override { return lookup(objectIndices, object); }
    int32_t componentIndex(const Component* component) const { return lookup(componentIndices, component); }
    int32_t bodyIndex(const b2Body* body) const { return lookup(bodyIndices, body); }

    b2Joint* jointAt(int32_t index) const override { return at(physics.m_joints, index); }
    GameObject* objectAt(int32_t index) const override { return at(objects, index); }
    Component* componentAt(int32_t index) const { return at(components, index); }
    b2Body* bodyAt(int32_t index) const { return at(physics.m_bodies, index); }

    // Lets code that takes a plain function and a context use the tables. The context must be made
    // from a SnapshotTables pointer, not from one of its two bases, because the cast back from
    // void* does not adjust the address.
    static int32_t indexOfThunk(void* context, const GameObject* object)
    {
        return static_cast<SnapshotTables*>(context)->objectIndex(object);
    }
    static GameObject* objectAtThunk(void* context, int32_t index)
    {
        return static_cast<SnapshotTables*>(context)->objectAt(index);
    }

private:
    template <typename K>
    static int32_t lookup(const std::unordered_map<const K*, int32_t>& map, const K* key)
    {
        if (key == nullptr) {
            return -1;
        }
        const auto it = map.find(key);
        return it == map.end() ? -1 : it->second;
    }
    // Gives null for -1 and for an index past the end alike. Callers that have to tell "none" from
    // a bad index compare with -1 themselves.
    template <typename T>
    static T* at(const std::vector<T*>& table, int32_t index)
    {
        return index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)] : nullptr;
    }
};

// The number of players is not written. The reader takes it from its own settings, so both matches
// need the same playerCount or all that follows is misread.
void writeSnapshotTeams(const Match& match, b2StateStream& s)
{
    for (const MatchTeam& team : match.teams) {
        for (int32_t w : {team.side, team.level, team.score, team.health, team.maxHealth, team.lastDamageTick,
                          team.lastTowerDestroyedTick, team.heat, team.heatTick}) {
            s.WriteInt32(w);
        }
    }
    for (int i = 0; i < match.settings.playerCount && i < Match::MAX_PLAYERS; ++i) {
        const MatchPlayer& p = match.players[i];
        s.WriteInt32(p.index);
        s.WriteInt32(p.level);
        for (const MatchDeck::Card& card : p.deck.cards) {
            s.WriteInt32(card.unit);
            s.WriteInt32(card.level);
        }
        for (int32_t slot : p.deck.hand) {
            s.WriteInt32(slot);
        }
        s.WriteInt32(p.mana);
        s.WriteInt32(p.manaCommitted);
    }
    // Closes the team record; usesLeft of the cards and the tower slots are not in it and follow
    // in the extension.
    s.WriteByte(match.towerDying);
}

// Fills the teams and players in place, in the order writeSnapshotTeams wrote them. A false answer
// leaves them partly overwritten, which is why the caller gives up the whole read.
bool readSnapshotTeams(Match& match, b2StateStream& s)
{
    for (MatchTeam& team : match.teams) {
        for (int32_t* w : {&team.side, &team.level, &team.score, &team.health, &team.maxHealth, &team.lastDamageTick,
                           &team.lastTowerDestroyedTick, &team.heat, &team.heatTick}) {
            *w = s.ReadInt32();
        }
    }
    const int players = std::min(match.settings.playerCount, Match::MAX_PLAYERS);
    // Checked before the loop so that a short payload is refused at once: two players need 2 * 28
    // * 4 = 224 bytes. The product is taken in 64 bits, so a large count cannot overflow it.
    if (players < 0 || int64_t{players} * kSnapshotPlayerWords * 4 > s.GetRemaining()) {
        s.SetFailed();
        return false;
    }
    for (int i = 0; i < players; ++i) {
        MatchPlayer& p = match.players[i];
        p.index = s.ReadInt32();
        p.level = s.ReadInt32();
        for (MatchDeck::Card& card : p.deck.cards) {
            card.unit = s.ReadInt32();
            card.level = s.ReadInt32();
        }
        for (int32_t& slot : p.deck.hand) {
            slot = s.ReadInt32();
        }
        p.mana = s.ReadInt32();
        p.manaCommitted = s.ReadInt32();
    }
    match.towerDying = s.ReadByte();
    return !s.HasFailed();
}

// What our extended layout adds to one component: its id, then after its
// record both its blocks (several types keep live words their record
// leaves out, or have no record) and what else the record leaves out.
void writeComponentExtras(const Component& c, b2StateStream& s)
{
    // The number of block words goes first so that the reader can refuse a component whose blocks
    // have another size, instead of reading the following words as something else.
    const int words = c.getBlockWords();
    s.WriteInt32(words);
    for (int i = 0; i < words; ++i) {
        s.WriteUInt32(c.savedWord(i));
    }
    for (int i = 0; i < words; ++i) {
        s.WriteUInt32(c.liveWord(i));
    }
    // Types with state outside both blocks add it here. readComponentExtras tests the same types
    // in the same order, so a new case belongs in both.
    if (c.getType() == CompMover::TYPE) {
        s.WriteInt32(static_cast<const CompMover&>(c).moveElapsed());
    } else if (c.getType() == CompPhysicalShape::TYPE) {
        // The authored outline a rebuild of the chain needs.
        const ShapeOutline& outline = static_cast<const CompPhysicalShape&>(c).outline();
        s.WriteInt32(outline.count());
        for (int32_t i = 0; i < outline.count(); ++i) {
            s.WriteFloat(outline.vertices()[i].x);
            s.WriteFloat(outline.vertices()[i].y);
        }
    }
}

// A false answer does not by itself mark the stream as failed, for instance when the word count
// differs. readObjects does that through fail().
bool readComponentExtras(Component& c, b2StateStream& s)
{
    const int32_t words = s.ReadInt32();
    if (s.HasFailed() || words != c.getBlockWords()) {
        return false;
    }
    for (int i = 0; i < words; ++i) {
        c.setSavedWord(i, s.ReadUInt32());
    }
    for (int i = 0; i < words; ++i) {
        c.setLiveWord(i, s.ReadUInt32());
    }
    if (c.getType() == CompMover::TYPE) {
        static_cast<CompMover&>(c).setMoveElapsed(s.ReadInt32());
    } else if (c.getType() == CompPhysicalShape::TYPE) {
        const int32_t count = s.ReadInt32();
        // The count is checked before the outline is touched, so at most 16 vertices are appended
        // to an outline set up for 16.
        if (s.HasFailed() || count < 0 || count > kSnapshotShapeVertices) {
            return false;
        }
        ShapeOutline& outline = static_cast<CompPhysicalShape&>(c).outline();
        outline.init(0, kSnapshotShapeVertices, 0);
        for (int32_t i = 0; i < count; ++i) {
            // x is read into a variable first because C++ leaves the order of evaluating arguments
            // open; two reads in one call could swap x and y.
            const float x = s.ReadFloat();
            outline.append(x, s.ReadFloat());
        }
    }
    return !s.HasFailed();
}

// Writes one list as a count and then its objects, each followed directly by its own components.
// References to other objects are left to writeSnapshotLinks and the root indices, because the
// object meant may come later in the payload.
void writeSnapshotObjects(const std::vector<GameObject*>& list, b2StateStream& s, bool extended)
{
    s.WriteInt32(static_cast<int32_t>(list.size()));
    for (const GameObject* object : list) {
        // The basic layout has none of these four values; its reader creates the object with id 0
        // and leaves the other three at zero or false.
        if (extended) {
            s.WriteInt32(object->id);
            s.WriteInt16(object->unitId);
            s.WriteUInt16(object->stateHalf);
            s.WriteBool(object->preSolveFlag);
        }
        object->writeState(s);
        s.WriteUInt32(object->categoryMask);
        s.WriteInt32(object->componentCount());
        for (const Component* c : object->components) {
            s.WriteInt32(c->getType());
            if (extended) {
                // Components share one id space with objects: the reader refuses an id that either
                // kind already has.
                s.WriteInt32(c->getId());
            }
            c->writeState(s);
            if (extended) {
                writeComponentExtras(*c, s);
            }
        }
    }
}

// Goes through all components in table order and writes indices for the types that hold pointers.
// Nothing marks which component a word belongs to, so readLinks has to switch over the same types
// with the same number of words.
void writeSnapshotLinks(const SnapshotTables& t, b2StateStream& s, bool extended)
{
    for (const Component* c : t.components) {
        switch (c->getType()) {
        case CompPhysical::TYPE:
            s.WriteInt32(t.bodyIndex(static_cast<const CompPhysical*>(c)->getBody()));
            break;
        case CompPhysicalShape::TYPE:
            // Ours: the terrain chain, which the peers' layout leaves unlinked.
            if (extended) {
                s.WriteInt32(t.bodyIndex(static_cast<const CompPhysicalShape*>(c)->getBody()));
            }
            break;
        // Types 3 to 6 all derive their joint from JointCommon. readOwners and releaseLinks test
        // the same range, so another joint type has to be added in all of these places.
        case 3:
        case 4:
        case 5:
        case 6:
            s.WriteInt32(t.jointIndex(static_cast<const JointCommon*>(c)->joint()));
            break;
        case CompUnitEmitter::TYPE:
            s.WriteInt32(t.objectIndex(static_cast<const CompUnitEmitter*>(c)->target()));
            break;
        case CompHomingLinear::TYPE:
            static_cast<const CompHomingLinear*>(c)->writeLinks(s, t);
            break;
        case CompSticky::TYPE:
            static_cast<const CompSticky*>(c)->writeLinks(s, t);
            break;
        case CompLaser::TYPE:
            // Target first, then the object hit; readLinks relies on that order.
            s.WriteInt32(t.objectIndex(static_cast<const CompLaser*>(c)->target()));
            s.WriteInt32(t.objectIndex(static_cast<const CompLaser*>(c)->hitObject()));
            break;
        default:
            break;
        }
    }
}

// Writes what the basic layout leaves out of the match, in the order readExtension takes it. It
// comes after the whole match section, so a reader has the seed and the object tables before it
// gets here.
void writeSnapshotExtension(const Match& match, const SnapshotTables& t, b2StateStream& s)
{
    const GameWorld& world = *match.world;
    const_cast<GameWorld&>(world).areaEffects().writeListState(s, t.objects, AreaEffects::HEAL);
    // The anchor is a body without an owner, so it cannot be found through an object and is stored
    // as its position in the world's body list.
    s.WriteInt32(match.unitSystem().itemAnchorIndex(*const_cast<GameWorld&>(world).physics().world()));
    for (int i = 0; i < Match::MAX_PLAYERS; ++i) {
        const AiPlayer* ai = match.aiPlayers[i];
        s.WriteBool(ai != nullptr);
        if (ai == nullptr) {
            continue;
        }
        // Length first, so that a reader bounds the player's own record.
        const int64_t lengthAt = s.GetPosition();
        // A placeholder, since the length is known only once the player has written its record.
        s.WriteInt32(0);
        ai->writeState(s);
        const int64_t end = s.GetPosition();
        s.SetPosition(lengthAt);
        // The length leaves out its own four bytes: with the word at 1000 and the end at 1064 the
        // record has 1064 - 1000 - 4 = 60 bytes.
        s.WriteInt32(static_cast<int32_t>(end - lengthAt - 4));
        // Without going back to the end the next write would land on the record just written.
        s.SetPosition(end);
    }
    for (const MatchTeam& team : match.teams) {
        for (const MatchTeam::TowerSlot& slot : team.towerSlots) {
            // A slot without an object gives -1. The reader keeps these pairs aside and fills the
            // slots at the very end of run().
            s.WriteInt32(t.objectIndex(slot.object));
            s.WriteInt32(slot.countdown);
        }
        s.WriteInt32(team.goals);
        s.WriteInt32(team.ownGoals);
    }
    // Runs over MAX_PLAYERS, not over playerCount as writeSnapshotTeams does, so seats without a
    // player take up room here too.
    for (int i = 0; i < Match::MAX_PLAYERS; ++i) {
        const MatchDeck& deck = match.players[i].deck;
        s.WriteInt32(deck.count);
        for (const MatchDeck::Card& card : deck.cards) {
            s.WriteInt32(card.usesLeft);
        }
    }
    // All settings words, the four of kSnapshotSettingsWords among them. Those are thus stored
    // twice, and the reader overwrites them with the same values.
    for (uint32_t w : world.settings().words) {
        s.WriteUInt32(w);
    }
    s.WriteInt32(world.collisionGroupCounter());
    // The next id has to survive, or objects made after a restore would get other ids than in the
    // battle that was written.
    s.WriteUInt32(const_cast<GameWorld&>(world).registry().nextId());
    for (int32_t w : {match.manaPerTick, match.extraManaPerTick, match.aiProfile, match.groundTop, match.laneSpacing,
                      match.towerExtentX, match.launchSpeedScale, match.aimTopMargin}) {
        s.WriteInt32(w);
    }
    for (const Match::TowerLane& lane : match.lanes) {
        s.WriteInt32(lane.height);
        s.WriteInt32(lane.aboveGround);
    }
}

// The words of one queued event after its type and tick, in the order both
// directions use; the empty list for a type the queue cannot hold.
std::vector<int32_t> snapshotEventWords(const GameEvent& event)
{
    switch (event.getType()) {
    case GameEvent::ADD_UNIT: {
        const auto& e = static_cast<const GameEventAddUnit&>(event);
        return std::vector<int32_t>(e.drop, e.drop + GameEventAddUnit::WORDS);
    }
    case GameEvent::ADD_EVENT: {
        const auto& e = static_cast<const GameEventAddEvent&>(event);
        return std::vector<int32_t>(e.record, e.record + GameEventAddEvent::WORDS);
    }
    case GameEvent::DBG_DROP_BOX: {
        const auto& e = static_cast<const GameEventDbgDropBox&>(event);
        // readEvents hands these seven words to the constructor by position, w[0] to w[6], so
        // their order is part of the layout.
        return {e.player,          e.unitType,        e.level,          e.window.anchorX,
                e.window.anchorY, e.window.dragX, e.window.dragY};
    }
    default:
        return {};
    }
}

// Words the reader takes for either kind of drop, and the size of its array. The layout holds
// while GameEventAddUnit::WORDS equals this and GameEventAddEvent::WORDS is not larger.
constexpr int kSnapshotEventWords = 7;

// The queue of events waiting for their tick, in its delivery order: a
// drop already paid for lands after a restore as it would have without.
bool writeSnapshotEvents(const Match& match, b2StateStream& s)
{
    s.WriteInt32(static_cast<int32_t>(match.events.size()));
    for (const GameEvent* event : match.events.pending()) {
        const std::vector<int32_t> words = snapshotEventWords(*event);
        // An empty list means a type the reader would refuse, so the snapshot is given up here and
        // not written without the event.
        if (words.empty()) {
            return false;
        }
        s.WriteInt32(event->getType());
        s.WriteInt32(event->tick());
        for (int32_t w : words) {
            s.WriteInt32(w);
        }
    }
    return true;
}

// Writes the whole payload and gives false when the buffer is too small or a part cannot be
// written. The buffer then holds a partial payload that the caller must drop.
bool writeSnapshotPayload(const Match& match, int layout, b2StateStream& s)
{
    const bool extended = layout >= SnapshotContainer::VERSION_EXTENDED;
    GameWorld& world = *match.world;
    SnapshotTables t;
    // Room for the total length, filled in at the end.
    s.WriteInt32(0);
    // Has to be set before Write, as the reader sets it before Read: both must agree on the form
    // of the physics section.
    t.physics.m_extended = extended;
    if (!t.physics.Write(&s, world.physics().world())) {
        return false;
    }
    t.indexPhysics();

    const std::vector<GameObject*>& worldObjects = world.objects();
    const std::vector<GameObject*>& units = match.units->units();
    // The tables are complete before the first index is written, so an object can refer to one
    // that comes after it. World objects before units is the order in which the reader creates
    // them.
    for (const std::vector<GameObject*>* list : {&worldObjects, &units}) {
        for (GameObject* object : *list) {
            t.addObject(object);
            for (Component* c : object->components) {
                t.addComponent(c);
            }
        }
    }

    // Object section.
    writeSnapshotObjects(worldObjects, s, extended);
    writeSnapshotObjects(units, s, extended);
    // Roots cover both lists in one run, because a root may be in the other list or further on.
    for (const GameObject* object : t.objects) {
        s.WriteInt32(t.objectIndex(object->root));
    }
    writeSnapshotLinks(t, s, extended);
    // The number of bodies is already known from the physics section; repeating it lets readOwners
    // notice a payload that has slipped out of step.
    s.WriteInt32(static_cast<int32_t>(t.physics.m_bodies.size()));
    for (const b2Body* body : t.physics.m_bodies) {
        s.WriteInt32(t.objectIndex(toGameObject(body->GetUserData())));
    }
    s.WriteInt32(static_cast<int32_t>(t.physics.m_joints.size()));
    for (const b2Joint* joint : t.physics.m_joints) {
        // A body's user data is its object, but a joint's is its component, hence the other table.
        s.WriteInt32(t.componentIndex(static_cast<const Component*>(joint->GetUserData())));
    }

    // Match section.
    s.WriteByte(static_cast<uint8_t>(match.mode));
    // The seed is unsigned and goes through a signed word; readMatchSection casts it back, which
    // keeps all its bits.
    for (int32_t w : {match.state, match.countdownEndTick, match.tick, match.level, static_cast<int32_t>(match.seed),
                      match.timeLimitTicks, match.suddenDeathTicks, match.meterThreshold, match.meterProgress,
                      match.meterItem, match.meterItemParam}) {
        s.WriteInt32(w);
    }
    s.WriteInt32(static_cast<int32_t>(match.meterCharges.size()));
    for (const Match::MeterCharge& charge : match.meterCharges) {
        s.WriteInt32(charge.delay);
        s.WriteInt32(charge.amount);
    }
    s.WriteInt32(match.challengeType);
    writeBattleRandom(s, match.random);
    writeBattleRandom(s, match.random2);
    writeSnapshotTeams(match, s);

    // Whether a world draws is each side's own (the reader keeps its own):
    // written as a headless world has it, so that a drawn client's state
    // gives the same bytes and checksum as the server's.
    s.WriteUInt32(world.flags() | GameWorld::FLAG_NO_GRAPHICS);
    // Target before component, although addObjectLink takes them the other way round when the
    // reader puts the link back.
    s.WriteInt32(static_cast<int32_t>(world.objectLinks().size()));
    for (const ObjectLink& link : world.objectLinks()) {
        s.WriteInt32(t.objectIndex(link.target));
        s.WriteInt32(t.componentIndex(link.component));
    }
    world.areaEffects().writeState(s, t.objects);
    for (int w : kSnapshotSettingsWords) {
        s.WriteUInt32(world.settings().words[w]);
    }

    match.units->writeState(s, &SnapshotTables::indexOfThunk, &t);
    s.WriteInt32(static_cast<int32_t>(match.objectPairs.size()));
    for (const Match::ObjectPair& pair : match.objectPairs) {
        s.WriteInt32(t.objectIndex(pair.first));
        s.WriteInt32(t.objectIndex(pair.second));
    }
    for (int i = 0; i < kSnapshotPairWords; ++i) {
        s.WriteInt32(0);
    }
    match.groupSpawns.writeState(s);
    // A match without an attack queue writes a single zero, and a reader without one accepts
    // nothing but that zero.
    if (const AttackQueue* attacks = match.unitSystem().attackQueue()) {
        attacks->writeState(s, t.objects);
    } else {
        s.WriteInt32(0);
    }
    // Without a challenge (a scene outside a prepared battle) the plain one's
    // empty record. The peers' layout carries the blast-bombs mode's record
    // alone; the other modes' records are ours.
    if (match.challenge != nullptr && (extended || match.challenge->getMode() == 1)) {
        match.challenge->writeState(s);
    }
    // The count lets the reader check the room for DROP_WORDS + 1 words a drop: the drop itself
    // and the ticks it still waits.
    s.WriteInt32(static_cast<int32_t>(match.delayedDrops.size()));
    for (const Match::DelayedDrop& drop : match.delayedDrops) {
        for (int32_t w : drop.drop) {
            s.WriteInt32(w);
        }
        s.WriteInt32(drop.ticksLeft);
    }
    match.unitSystem().writeItemState(s, &SnapshotTables::indexOfThunk, &t);

    if (extended) {
        writeSnapshotExtension(match, t, s);
    }
    if (layout == SnapshotContainer::VERSION_EVENTS && !writeSnapshotEvents(match, s)) {
        return false;
    }
    // Tested once for all the plain writes above, whose results are not looked at one by one.
    if (s.HasFailed()) {
        return false;
    }
    // The total includes its own four bytes, because run() compares it with the whole payload. The
    // position is put back afterwards, since writeSnapshot takes it as the number of bytes to
    // pack.
    const int64_t end = s.GetPosition();
    s.SetPosition(0);
    s.WriteInt32(static_cast<int32_t>(end));
    s.SetPosition(end);
    return !s.HasFailed();
}

// Reading: everything the payload holds, into a match just started again.
class SnapshotReader {
public:
    // Every layout from the extended one upward has the extension, but the event queue belongs to
    // exactly one version, hence >= for the first flag and == for the second.
    SnapshotReader(Match& match, b2StateStream& stream, int layout)
        : m_match(match), m_s(stream), m_extended(layout >= SnapshotContainer::VERSION_EXTENDED),
          m_events(layout == SnapshotContainer::VERSION_EVENTS)
    {
    }

    // Restores the whole payload and gives SNAPSHOT_OK or the code of the first problem. On a
    // refusal the match is left half filled, and the caller has to call releaseLinks and restart
    // it.
    int run();
    // After a refused payload: the components forget the bodies and joints
    // they were given, so that stopping the match frees each once.
    void releaseLinks();

private:
    // Marks the stream as failed as well, so that a later test of the stream agrees with the code
    // returned.
    int fail(int code)
    {
        m_s.SetFailed();
        return code;
    }
    // Names the cause of a bad value: with no bytes left the payload was cut off and the answer is
    // SNAPSHOT_TRUNCATED, with bytes left it is the code given.
    int truncatedOr(int code) const { return m_s.GetRemaining() <= 0 ? SNAPSHOT_TRUNCATED : code; }
    int readObjects(std::vector<GameObject*>& list);
    int readLinks();
    int readOwners();
    int readMatchSection();
    int readExtension();
    int readEvents();
    bool anchorIsFree(int32_t anchor) const;
    // 0 (none) or an index of the world's resources, when it says how many.
    bool knownResource(int32_t index) const
    {
        const ResourceSource* resources = m_match.world->physics().resources();
        const int32_t count = resources != nullptr ? resources->count() : -1;
        // With 5 resources the indices 0 to 4 pass. When the number is unknown (-1) any index
        // passes, as there is nothing to compare it with.
        return index == 0 || count < 0 || (index > 0 && index < count);
    }

    Match& m_match;
    b2StateStream& m_s;
    bool m_extended;
    bool m_events;
    SnapshotTables m_t;
    // Two words a slot, object index and countdown, held from readExtension until run() has bound
    // the level objects.
    std::vector<int32_t> m_towerSlots;
};

// Creates one list of objects with their components and enters them in the tables in payload
// order. It runs once for the world's objects and once for the units; pointers between objects are
// left for readLinks.
int SnapshotReader::readObjects(std::vector<GameObject*>& list)
{
    GameWorld& world = *m_match.world;
    const int32_t count = m_s.ReadInt32();
    // Bounds the count by the bytes left before anything is created: with 400 bytes left at most
    // 400 / 40 = 10 objects are believed.
    if (m_s.HasFailed() || count < 0 || count > m_s.GetRemaining() / kSnapshotMinObjectBytes) {
        return fail(SNAPSHOT_TRUNCATED);
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        int16_t unitId = 0;
        uint16_t stateHalf = 0;
        bool preSolve = false;
        if (m_extended) {
            id = m_s.ReadInt32();
            unitId = m_s.ReadInt16();
            stateHalf = m_s.ReadUInt16();
            preSolve = m_s.ReadBool();
            if (m_s.HasFailed()) {
                return SNAPSHOT_TRUNCATED;
            }
            // Ids are positive and unique in one world.
            if (id <= 0 || world.registry().findObject(id) != nullptr || world.registry().findComponent(id) != nullptr) {
                return fail(SNAPSHOT_CORRUPT);
            }
        }
        GameObject* object = createGameObject(world.registry(), list, 0, ObjectTransform(), id);
        // Entered in the table as soon as it exists, so that its index is its place in the
        // payload.
        m_t.addObject(object);
        object->readState(m_s);
        // What is drawn from the record: a resource of the table and flags
        // with a meaning, or the whole snapshot is refused.
        if (!m_s.HasFailed() && (!knownResource(object->resourceIndex) ||
                                 (object->levelFlags & ~GameObject::LEVEL_KNOWN_FLAGS) != 0)) {
            return fail(SNAPSHOT_CORRUPT);
        }
        object->unitId = unitId;
        object->stateHalf = stateHalf;
        object->preSolveFlag = preSolve;
        const uint32_t categoryMask = m_s.ReadUInt32();
        const int32_t components = m_s.ReadInt32();
        if (m_s.HasFailed()) {
            return SNAPSHOT_TRUNCATED;
        }
        // The limit by bytes comes on top of MAX_COMPONENTS; truncatedOr then decides whether the
        // payload ended or the number is simply wrong.
        if (components < 0 || components > GameObject::MAX_COMPONENTS ||
            components > m_s.GetRemaining() / kSnapshotMinComponentBytes) {
            return fail(truncatedOr(SNAPSHOT_CORRUPT));
        }
        for (int32_t n = 0; n < components; ++n) {
            const int32_t type = m_s.ReadInt32();
            const int32_t componentId = m_extended ? m_s.ReadInt32() : 0;
            if (m_s.HasFailed()) {
                return SNAPSHOT_TRUNCATED;
            }
            // A negative category means a type that is not known, and is refused before the
            // factory is asked for it.
            if (componentCategory(type) < 0) {
                return fail(SNAPSHOT_CORRUPT);
            }
            if (m_extended && (componentId <= 0 || world.registry().findObject(componentId) != nullptr ||
                               world.registry().findComponent(componentId) != nullptr)) {
                return fail(SNAPSHOT_CORRUPT);
            }
            Component* c = createComponent(world.registry(), object, type, componentId, true);
            // An object can refuse a component. It then does not own it, so the component is
            // destroyed here, before the read is given up.
            if (c == nullptr || !object->addComponent(c)) {
                if (c != nullptr) {
                    destroyComponent(world.registry(), nullptr, c);
                }
                return fail(SNAPSHOT_CORRUPT);
            }
            // Added after the object has taken the component, so the table does not hold a
            // component that was just destroyed.
            m_t.addComponent(c);
            c->readState(m_s);
            if (m_extended && !readComponentExtras(*c, m_s)) {
                return fail(truncatedOr(SNAPSHOT_CORRUPT));
            }
            if (m_s.HasFailed()) {
                return truncatedOr(SNAPSHOT_CORRUPT);
            }
        }
        // Set after the components, so the stored mask stands whatever attaching them does to it.
        object->categoryMask = categoryMask;
    }
    return SNAPSHOT_OK;
}

// Second pass, run when both lists exist, so that every index can be turned into a pointer. It
// walks the tables in the order writeSnapshotLinks did and takes the same number of words for each
// type.
int SnapshotReader::readLinks()
{
    for (GameObject* object : m_t.objects) {
        const int32_t root = m_s.ReadInt32();
        // With 3 objects the values -1 to 2 are accepted. -1 leaves the root as creating the
        // object set it.
        if (root < -1 || root >= static_cast<int32_t>(m_t.objects.size())) {
            return fail(truncatedOr(SNAPSHOT_CORRUPT));
        }
        if (root >= 0) {
            object->root = m_t.objectAt(root);
        }
    }
    // Each body and each joint belongs to one component at most.
    std::vector<uint8_t> bodyTaken(m_t.physics.m_bodies.size(), 0);
    std::vector<uint8_t> jointTaken(m_t.physics.m_joints.size(), 0);
    // Accepts -1 as "none" any number of times, but a real index once: if two components both name
    // body 2, the second is refused. Otherwise both would hold, and later free, the same body.
    auto takeIndex = [](std::vector<uint8_t>& taken, int32_t index) {
        if (index == -1) {
            return true;
        }
        if (index < 0 || static_cast<size_t>(index) >= taken.size() || taken[static_cast<size_t>(index)] != 0) {
            return false;
        }
        taken[static_cast<size_t>(index)] = 1;
        return true;
    };
    // Tells "none" from a bad index: -1 gives null and true, an index outside the table gives null
    // and false.
    auto objectOrNone = [this](int32_t index, GameObject** out) {
        *out = m_t.objectAt(index);
        return index == -1 || *out != nullptr;
    };
    for (Component* c : m_t.components) {
        bool ok = true;
        switch (c->getType()) {
        case CompPhysical::TYPE: {
            const int32_t index = m_s.ReadInt32();
            ok = takeIndex(bodyTaken, index);
            // A refused index stores null, so the component does not end up with a body that
            // belongs to another one.
            static_cast<CompPhysical*>(c)->setBody(ok ? m_t.bodyAt(index) : nullptr);
            break;
        }
        case CompPhysicalShape::TYPE:
            if (m_extended) {
                const int32_t index = m_s.ReadInt32();
                ok = takeIndex(bodyTaken, index);
                static_cast<CompPhysicalShape*>(c)->restoreLinks(m_match.world, ok ? m_t.bodyAt(index) : nullptr);
            }
            break;
        case 3:
        case 4:
        case 5:
        case 6: {
            const int32_t index = m_s.ReadInt32();
            ok = takeIndex(jointTaken, index);
            static_cast<JointCommon*>(c)->setJoint(ok ? m_t.jointAt(index) : nullptr);
            break;
        }
        case CompUnitEmitter::TYPE: {
            GameObject* target = nullptr;
            ok = objectOrNone(m_s.ReadInt32(), &target);
            static_cast<CompUnitEmitter*>(c)->restoreTarget(target);
            break;
        }
        case CompHomingLinear::TYPE:
            // Gives no answer of its own, so for this type a problem shows through the stream test
            // below.
            static_cast<CompHomingLinear*>(c)->readLinks(m_s, m_t);
            break;
        case CompSticky::TYPE:
            ok = static_cast<CompSticky*>(c)->readLinks(m_s, m_t);
            break;
        case CompLaser::TYPE: {
            GameObject* target = nullptr;
            GameObject* hit = nullptr;
            ok = objectOrNone(m_s.ReadInt32(), &target);
            // The read stands left of && so that it takes place even when the target was bad; ok
            // only joins the two answers.
            ok = objectOrNone(m_s.ReadInt32(), &hit) && ok;
            static_cast<CompLaser*>(c)->restoreLinks(target, hit);
            break;
        }
        default:
            break;
        }
        // Tested before ok, so that a payload that ends here is reported as truncated and not as
        // corrupt.
        if (m_s.HasFailed()) {
            return SNAPSHOT_TRUNCATED;
        }
        if (!ok) {
            return fail(SNAPSHOT_CORRUPT);
        }
    }
    return SNAPSHOT_OK;
}

// Reads the opposite direction of readLinks, from body and joint to owner, and then checks that
// both directions say the same.
int SnapshotReader::readOwners()
{
    const int32_t bodies = m_s.ReadInt32();
    if (m_s.HasFailed()) {
        return SNAPSHOT_TRUNCATED;
    }
    if (bodies != static_cast<int32_t>(m_t.physics.m_bodies.size())) {
        return fail(SNAPSHOT_CORRUPT);
    }
    for (b2Body* body : m_t.physics.m_bodies) {
        const int32_t index = m_s.ReadInt32();
        GameObject* owner = m_t.objectAt(index);
        if (index != -1 && owner == nullptr) {
            return fail(truncatedOr(SNAPSHOT_CORRUPT));
        }
        body->SetUserData(owner);
        // The fixtures' owner is not stored; they take the one of their body.
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            f->SetUserData(owner);
        }
    }
    const int32_t joints = m_s.ReadInt32();
    if (m_s.HasFailed()) {
        return SNAPSHOT_TRUNCATED;
    }
    if (joints != static_cast<int32_t>(m_t.physics.m_joints.size())) {
        return fail(SNAPSHOT_CORRUPT);
    }
    for (b2Joint* joint : m_t.physics.m_joints) {
        const int32_t index = m_s.ReadInt32();
        Component* owner = m_t.componentAt(index);
        if (index != -1 && owner == nullptr) {
            return fail(truncatedOr(SNAPSHOT_CORRUPT));
        }
        // Stored as a Component pointer, the type the writer casts it back to and the one the
        // comparison below uses.
        joint->SetUserData(owner);
    }
    if (m_s.HasFailed()) {
        return SNAPSHOT_TRUNCATED;
    }
    // Links and owners must agree: the world tells a joint's or a body's
    // owner when it goes, and a component it cannot tell would keep a
    // pointer to the freed object.
    for (Component* c : m_t.components) {
        bool agrees = true;
        if (c->getType() == CompPhysical::TYPE) {
            const b2Body* body = static_cast<CompPhysical*>(c)->getBody();
            // A component without a body agrees with anything; otherwise the body must name the
            // object this component belongs to.
            agrees = body == nullptr || body->GetUserData() == c->getOwner();
        } else if (c->getType() >= 3 && c->getType() <= 6) {
            const b2Joint* joint = static_cast<JointCommon*>(c)->joint();
            agrees = joint == nullptr || joint->GetUserData() == static_cast<void*>(c);
        } else if (c->getType() == CompSticky::TYPE) {
            // A sticky component can hold several joints, and one that names another owner is
            // enough to refuse the snapshot.
            for (const CompSticky::Latch& latch : static_cast<CompSticky*>(c)->latches()) {
                agrees = agrees && (latch.joint == nullptr || latch.joint->GetUserData() == static_cast<void*>(c));
            }
        }
        if (!agrees) {
            return fail(SNAPSHOT_CORRUPT);
        }
    }
    return SNAPSHOT_OK;
}

// Restores the match's own state after objects, links and owners are in place, since much of it
// refers to objects by index. The lists are appended to, so the restart before it has to leave
// them empty.
int SnapshotReader::readMatchSection()
{
    Match& m = m_match;
    GameWorld& world = *m.world;
    m.mode = m_s.ReadByte();
    int32_t seed = 0;
    for (int32_t* w : {&m.state, &m.countdownEndTick, &m.tick, &m.level, &seed, &m.timeLimitTicks,
                       &m.suddenDeathTicks, &m.meterThreshold, &m.meterProgress, &m.meterItem, &m.meterItemParam}) {
        *w = m_s.ReadInt32();
    }
    m.seed = static_cast<uint32_t>(seed);
    const int32_t charges = m_s.ReadInt32();
    if (m_s.HasFailed()) {
        return SNAPSHOT_TRUNCATED;
    }
    // Refuses a state outside CREATED to SERVER_RESULT before anything can act on it.
    if (m.state < Match::CREATED || m.state > Match::SERVER_RESULT) {
        return fail(SNAPSHOT_CORRUPT);
    }
    // A charge takes 8 bytes, so with 80 bytes left at most 10 are believed.
    if (charges < 0 || charges > m_s.GetRemaining() / 8) {
        return fail(SNAPSHOT_TRUNCATED);
    }
    for (int32_t i = 0; i < charges; ++i) {
        Match::MeterCharge charge{};
        charge.delay = m_s.ReadInt32();
        charge.amount = m_s.ReadInt32();
        m.meterCharges.push_back(charge);
    }
    m.challengeType = m_s.ReadInt32();
    readBattleRandom(m_s, m.random);
    readBattleRandom(m_s, m.random2);
    if (m_s.HasFailed() || !readSnapshotTeams(m, m_s)) {
        return truncatedOr(SNAPSHOT_CORRUPT);
    }

    // Whether this world draws is its own: a headless server's state must
    // not switch a client's drawing off (nor the reverse).
    const uint32_t drawing = world.flags() & GameWorld::FLAG_NO_GRAPHICS;
    world.setFlags((m_s.ReadUInt32() & ~GameWorld::FLAG_NO_GRAPHICS) | drawing);
    const int32_t links = m_s.ReadInt32();
    if (m_s.HasFailed()) {
        return SNAPSHOT_TRUNCATED;
    }
    if (links < 0 || links > m_s.GetRemaining() / 8) {
        return fail(SNAPSHOT_TRUNCATED);
    }
    for (int32_t i = 0; i < links; ++i) {
        // Two statements, not two arguments of one call, so that target and component are read in
        // the order they were written.
        GameObject* target = m_t.objectAt(m_s.ReadInt32());
        Component* component = m_t.componentAt(m_s.ReadInt32());
        if (target == nullptr || component == nullptr) {
            return fail(truncatedOr(SNAPSHOT_CORRUPT));
        }
        world.addObjectLink(component, target);
    }
    if (!world.areaEffects().readState(m_s, m_t.objects)) {
        return truncatedOr(SNAPSHOT_CORRUPT);
    }
    for (int w : kSnapshotSettingsWords) {
        world.settings().words[w] = m_s.ReadUInt32();
    }

    // The unit list was filled by readObjects, and the list's own record must not change its
    // length. A different size afterwards means the record does not fit the units, and the
    // snapshot is refused.
    const size_t unitCount = m.units->units().size();
    m.units->readState(m_s, &SnapshotTables::objectAtThunk, &m_t);
    if (m_s.HasFailed()) {
        return truncatedOr(SNAPSHOT_CORRUPT);
    }
    if (m.units->units().size() != unitCount) {
        return fail(SNAPSHOT_CORRUPT);
    }
    const int32_t pairs = m_s.ReadInt32();
    if (m_s.HasFailed()) {
        return SNAPSHOT_TRUNCATED;
    }
    if (pairs < 0 || pairs > m_s.GetRemaining() / 8) {
        return fail(SNAPSHOT_TRUNCATED);
    }
    for (int32_t i = 0; i < pairs; ++i) {
        GameObject* first = m_t.objectAt(m_s.ReadInt32());
        GameObject* second = m_t.objectAt(m_s.ReadInt32());
        if (first == nullptr || second == nullptr) {
            return fail(truncatedOr(SNAPSHOT_CORRUPT));
        }
        m.objectPairs.push_back({first, second});
    }
    // Skips the zero words after the pairs without looking at them.
    for (int i = 0; i < kSnapshotPairWords; ++i) {
        m_s.ReadInt32();
    }
    if (!m.groupSpawns.readState(m_s)) {
        return fail(truncatedOr(SNAPSHOT_CORRUPT));
    }
    if (AttackQueue* attacks = m.unitSystem().attackQueue()) {
        attacks->readState(m_s, m_t.objects);
    } else if (m_s.ReadInt32() != 0) {
        return fail(truncatedOr(SNAPSHOT_CORRUPT));
    }
    if (m_s.HasFailed()) {
        return truncatedOr(SNAPSHOT_CORRUPT);
    }

    // The restart chose a challenge before the stored type was known, so it is replaced by one of
    // the restored type. It is set up first and then reads its record, which would otherwise be
    // overwritten by the setup.
    delete m.challenge;
    m.challenge = createChallenge(m.challengeType);
    m.challenge->setup(m, -1);
    // Has to accept the same modes as the writer's condition, or the words that follow are read
    // from the wrong place.
    if (m_extended || m.challenge->getMode() == 1) {
        m.challenge->readState(m_s);
    }

    const int32_t drops = m_s.ReadInt32();
    if (m_s.HasFailed()) {
        return truncatedOr(SNAPSHOT_CORRUPT);
    }
    // A drop takes DROP_WORDS + 1 words of four bytes, the last one being its remaining ticks.
    if (drops < 0 || drops > m_s.GetRemaining() / ((Match::DROP_WORDS + 1) * 4)) {
        return fail(SNAPSHOT_TRUNCATED);
    }
    for (int32_t i = 0; i < drops; ++i) {
        Match::DelayedDrop drop{};
        for (int32_t& w : drop.drop) {
            w = m_s.ReadInt32();
        }
        drop.ticksLeft = m_s.ReadInt32();
        m.delayedDrops.push_back(drop);
    }
    m.unitSystem().readItemState(m_s, &SnapshotTables::objectAtThunk, &m_t);
    return m_s.HasFailed() ? truncatedOr(SNAPSHOT_CORRUPT) : SNAPSHOT_OK;
}

// The item effect destroys its anchor when the tether ends: a body an
// object or a component owns cannot be it.
bool SnapshotReader::anchorIsFree(int32_t anchor) const
{
    // The anchor is a place in the world's own body list, not in the tables, so it is found by
    // walking that many steps.
    const b2Body* body = m_match.world->physics().world()->GetBodyList();
    for (int32_t i = 0; body != nullptr && i < anchor; ++i) {
        body = body->GetNext();
    }
    // No anchor, or a place past the end, counts as free here; readExtension checks the range
    // itself before it asks.
    if (anchor < 0 || body == nullptr) {
        return true;
    }
    if (body->GetUserData() != nullptr) {
        return false;
    }
    // The user data alone is not enough: readOwners does not compare the body of a
    // CompPhysicalShape with its owner, so such a body may carry none and still be in use.
    for (const Component* c : m_t.components) {
        if ((c->getType() == CompPhysical::TYPE && static_cast<const CompPhysical*>(c)->getBody() == body) ||
            (c->getType() == CompPhysicalShape::TYPE && static_cast<const CompPhysicalShape*>(c)->getBody() == body)) {
            return false;
        }
    }
    return true;
}

// Reads what writeSnapshotExtension wrote, in the same order. It runs after readMatchSection
// because it needs the restored seed and overwrites settings read there.
int SnapshotReader::readExtension()
{
    Match& m = m_match;
    GameWorld& world = *m.world;
    if (!world.areaEffects().readListState(m_s, m_t.objects, AreaEffects::HEAL)) {
        return truncatedOr(SNAPSHOT_CORRUPT);
    }
    const int32_t anchor = m_s.ReadInt32();
    if (anchor < -1 || anchor >= world.physics().world()->GetBodyCount() || !anchorIsFree(anchor)) {
        return fail(truncatedOr(SNAPSHOT_CORRUPT));
    }
    m.unitSystem().restoreItemAnchor(*world.physics().world(), anchor);
    for (int i = 0; i < Match::MAX_PLAYERS; ++i) {
        const bool present = m_s.ReadBool();
        if (!present) {
            // A player the restart made that the written battle did not have.
            delete m.aiPlayers[i];
            // Cleared after the delete so that the match does not keep a pointer to the freed
            // player.
            m.aiPlayers[i] = nullptr;
            continue;
        }
        const int32_t length = m_s.ReadInt32();
        if (m_s.HasFailed() || length < 0 || length > m_s.GetRemaining()) {
            return fail(SNAPSHOT_TRUNCATED);
        }
        // The restart may have made no player for a seat that had one. It is then created from the
        // match's settings and restored seed, and its record fills in the rest.
        if (m.aiPlayers[i] == nullptr) {
            m.aiPlayers[i] = createAiPlayer(m, i, m.settings.aiKind, m.settings.aiParamA, m.settings.aiParamB,
                                            m.seed, m.aiProfile);
        }
        // The player's record is read from its own bytes: it cannot run past them.
        b2StateStream record(m_s.GetBuffer() + m_s.GetPosition(), length);
        m.aiPlayers[i]->readState(record);
        // The player has to use up its record exactly; bytes left over mean that writer and reader
        // do not share the same form.
        if (record.HasFailed() || record.GetPosition() != length) {
            return fail(SNAPSHOT_CORRUPT);
        }
        // The record has its own position, so the main stream has to be moved past it by hand.
        m_s.SetPosition(m_s.GetPosition() + length);
    }
    m_towerSlots.clear();
    for (MatchTeam& team : m.teams) {
        for (int slot = 0; slot < MatchTeam::TOWER_SLOTS; ++slot) {
            const int32_t index = m_s.ReadInt32();
            const int32_t countdown = m_s.ReadInt32();
            if (index < -1 || index >= static_cast<int32_t>(m_t.objects.size())) {
                return fail(truncatedOr(SNAPSHOT_CORRUPT));
            }
            // Index and countdown are pushed as a pair; run() reads them back in steps of two.
            m_towerSlots.push_back(index);
            m_towerSlots.push_back(countdown);
        }
        team.goals = m_s.ReadInt32();
        team.ownGoals = m_s.ReadInt32();
    }
    for (MatchPlayer& player : m.players) {
        player.deck.count = m_s.ReadInt32();
        for (MatchDeck::Card& card : player.deck.cards) {
            card.usesLeft = m_s.ReadInt32();
        }
    }
    for (uint32_t& w : world.settings().words) {
        w = m_s.ReadUInt32();
    }
    world.setCollisionGroupCounter(m_s.ReadInt32());
    const uint32_t nextId = m_s.ReadUInt32();
    // A stored id below the registry's own would hand out ids already in use: with the registry at
    // 58, a stored 40 is refused while 58 or more is taken over.
    if (nextId < world.registry().nextId()) {
        return fail(truncatedOr(SNAPSHOT_CORRUPT));
    }
    world.registry().setNextId(nextId);
    for (int32_t* w : {&m.manaPerTick, &m.extraManaPerTick, &m.aiProfile, &m.groundTop, &m.laneSpacing,
                       &m.towerExtentX, &m.launchSpeedScale, &m.aimTopMargin}) {
        *w = m_s.ReadInt32();
    }
    for (Match::TowerLane& lane : m.lanes) {
        lane.height = m_s.ReadInt32();
        lane.aboveGround = m_s.ReadInt32();
    }
    return m_s.HasFailed() ? SNAPSHOT_TRUNCATED : SNAPSHOT_OK;
}

// Refills the event queue in the order written, which was its delivery order. It is the last
// section of the payload.
int SnapshotReader::readEvents()
{
    const int32_t count = m_s.ReadInt32();
    if (m_s.HasFailed()) {
        return SNAPSHOT_TRUNCATED;
    }
    // Counts the smallest room an event is expected to take: type, tick and the words of an
    // ADD_EVENT record.
    if (count < 0 || count > m_s.GetRemaining() / ((GameEventAddEvent::WORDS + 2) * 4)) {
        return fail(SNAPSHOT_TRUNCATED);
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t type = m_s.ReadInt32();
        const int32_t tick = m_s.ReadInt32();
        int32_t w[kSnapshotEventWords] = {};
        // The type decides how many words follow. An unknown type is read like a drop and refused
        // below, before its words are used.
        const int words = type == GameEvent::ADD_EVENT ? GameEventAddEvent::WORDS : kSnapshotEventWords;
        for (int k = 0; k < words; ++k) {
            w[k] = m_s.ReadInt32();
        }
        if (m_s.HasFailed()) {
            return SNAPSHOT_TRUNCATED;
        }
        // Only what the match itself queues: known types and, for drops, a
        // player of this battle. A late tick is kept: delivery reports it.
        const bool dropType = type == GameEvent::ADD_UNIT || type == GameEvent::DBG_DROP_BOX;
        // For drops w[0] is the player and has to be a seat this battle has; for ADD_UNIT w[1] has
        // to lie between 0 and 99.
        if ((!dropType && type != GameEvent::ADD_EVENT) ||
            (dropType && (w[0] < 0 || w[0] >= m_match.settings.playerCount || w[0] >= Match::MAX_PLAYERS)) ||
            (type == GameEvent::ADD_UNIT && (w[1] < 0 || w[1] > 99))) {
            return fail(SNAPSHOT_CORRUPT);
        }
        if (type == GameEvent::ADD_UNIT) {
            m_match.events.add(new GameEventAddUnit(tick, w));
        } else if (type == GameEvent::ADD_EVENT) {
            m_match.events.add(new GameEventAddEvent(tick, w));
        } else {
            m_match.events.add(new GameEventDbgDropBox(w[0], w[1], w[2], w[3], w[4], w[5], w[6], tick));
        }
    }
    return SNAPSHOT_OK;
}

// Goes through the components created so far, so it can follow a refusal at any stage. Types that
// point to objects alone are left as they are, since they do not free them.
void SnapshotReader::releaseLinks()
{
    for (Component* c : m_t.components) {
        if (c->getType() == CompPhysical::TYPE) {
            static_cast<CompPhysical*>(c)->setBody(nullptr);
        } else if (c->getType() == CompPhysicalShape::TYPE) {
            static_cast<CompPhysicalShape*>(c)->restoreLinks(nullptr, nullptr);
        } else if (c->getType() >= 3 && c->getType() <= 6) {
            static_cast<JointCommon*>(c)->setJoint(nullptr);
        } else if (c->getType() == CompSticky::TYPE) {
            static_cast<CompSticky*>(c)->latches().clear();
        }
    }
}

int SnapshotReader::run()
{
    GameWorld& world = *m_match.world;
    const int32_t total = m_s.ReadInt32();
    if (m_s.HasFailed()) {
        return SNAPSHOT_TRUNCATED;
    }
    // The first word has to equal the size of the whole payload: one of 5000 bytes starts with
    // 5000.
    if (total != m_s.GetCapacity()) {
        return fail(SNAPSHOT_CORRUPT);
    }
    m_t.physics.m_extended = m_extended;
    if (m_t.physics.Read(&m_s, world.physics().world()) != b2WorldState::e_ok) {
        return SNAPSHOT_PHYSICS;
    }
    m_t.indexPhysics();

    // World objects before units, as the writer numbered them; each step runs only if the one
    // before it succeeded.
    int r = readObjects(world.objects());
    if (r == SNAPSHOT_OK) {
        r = readObjects(m_match.units->units());
    }
    if (r == SNAPSHOT_OK) {
        r = readLinks();
    }
    if (r == SNAPSHOT_OK) {
        r = readOwners();
    }
    if (r != SNAPSHOT_OK) {
        return r;
    }
    // The basic layout does not store the group counter, so it is worked out from the bodies'
    // group values.
    if (!m_extended) {
        // Groups handed out continue above every group the objects hold.
        int32_t largest = 255;
        for (const Component* c : m_t.components) {
            if (c->getType() == CompPhysical::TYPE) {
                const float group = static_cast<const CompPhysical*>(c)->live().groupValue;
                // Starting from 255, the groups 0, 300 and 412 give 412. Values of 65536 and more
                // are passed over, as the counter is kept to 16 bits.
                if (group > static_cast<float>(largest) && group < 65536.0f) {
                    largest = static_cast<int32_t>(group);
                }
            }
        }
        world.setCollisionGroupCounter(largest & 0xFFFF);
    }
    r = readMatchSection();
    if (r == SNAPSHOT_OK && m_extended) {
        r = readExtension();
    }
    if (r == SNAPSHOT_OK && m_events) {
        r = readEvents();
    }
    if (r != SNAPSHOT_OK) {
        return r;
    }
    // All sections must together use up the payload: ending at 4990 of 5000 bytes is refused as
    // corrupt.
    if (m_s.GetPosition() != m_s.GetCapacity()) {
        return fail(SNAPSHOT_CORRUPT);
    }

    // Comes after every section has been read, since it works on the restored objects.
    m_match.bindLevelObjects();
    if (m_extended) {
        size_t k = 0;
        for (MatchTeam& team : m_match.teams) {
            for (MatchTeam::TowerSlot& slot : team.towerSlots) {
                // Filled after bindLevelObjects, so the stored slots have the last word. Teams and
                // slots are walked as in readExtension: slot n of the run has its index at 2n and
                // its countdown at 2n + 1.
                slot.object = m_t.objectAt(m_towerSlots[k]);
                slot.countdown = m_towerSlots[k + 1];
                k += 2;
            }
        }
    }
    return SNAPSHOT_OK;
}

} // namespace

// Leaves the match as it is and gives the packed snapshot in out, or a code that tells why there
// is none.
int Match::writeSnapshot(std::vector<uint8_t>& out, int layout) const
{
    // Cleared first, so that bytes of an earlier snapshot are not taken for this one after an
    // early return.
    out.clear();
    if (layout != SnapshotContainer::VERSION_BASIC && layout != SnapshotContainer::VERSION_EXTENDED &&
        layout != SnapshotContainer::VERSION_EVENTS) {
        return SNAPSHOT_BAD_LAYOUT;
    }
    if (world == nullptr || units == nullptr || world->physics().world() == nullptr) {
        return SNAPSHOT_NO_BATTLE;
    }
    // A crowded battle outgrows any fixed buffer: grow until it fits.
    std::vector<uint8_t> buffer;
    for (int64_t capacity = kSnapshotFirstCapacity; capacity <= int64_t{SnapshotContainer::MAX_LENGTH};
         capacity *= 2) {
        // Each attempt starts again from zeroed bytes; nothing of the shorter attempt is carried
        // over.
        buffer.assign(static_cast<size_t>(capacity), 0);
        b2StateStream stream(buffer.data(), capacity);
        // A false answer does not say why, so a record the layout cannot hold also goes through
        // all the sizes before it ends in SNAPSHOT_WRITE_FAILED.
        if (writeSnapshotPayload(*this, layout, stream)) {
            const SnapshotContainer::Result r =
                SnapshotContainer::pack(buffer.data(), static_cast<size_t>(stream.GetPosition()), 0,
                                        static_cast<uint8_t>(layout), out);
            // Container results are shifted to keep them apart from the other codes: result 3
            // becomes 13.
            return r == SnapshotContainer::OK ? SNAPSHOT_OK : SNAPSHOT_CONTAINER_BASE + static_cast<int>(r);
        }
    }
    return SNAPSHOT_WRITE_FAILED;
}

// Replaces the running battle by the one in the bytes. After a refusal past the container the old
// battle is gone and a freshly started one stands in its place.
int Match::readSnapshot(const uint8_t* bytes, size_t length)
{
    SnapshotContainer::Unpacked unpacked;
    // Unpacked before anything is changed, so a damaged container leaves the current battle
    // running.
    const SnapshotContainer::Result r = SnapshotContainer::unpack(bytes, length, unpacked);
    if (r != SnapshotContainer::OK) {
        return SNAPSHOT_CONTAINER_BASE + static_cast<int>(r);
    }
    // The slots point to objects of the battle about to be stopped, so they are emptied before
    // those objects go.
    for (MatchTeam& team : teams) {
        team.clearTowerSlots();
    }
    towerDying = 0;
    // The new world draws (or not) as the one it replaces did.
    const bool headless = world != nullptr && (world->flags() & GameWorld::FLAG_NO_GRAPHICS) != 0;
    // The drawing flag had to be taken before this, because it is read from the world that is
    // being replaced.
    stop();
    start(false, headless);

    // The stream reads straight from the unpacked bytes, which therefore have to live as long as
    // the reader.
    b2StateStream stream(unpacked.bytes.data(), static_cast<int64_t>(unpacked.bytes.size()));
    SnapshotReader reader(*this, stream, unpacked.version);
    int result = reader.run();
    // mode is the restored one here, as the reader has already overwritten what the restart set.
    if (result == SNAPSHOT_OK && mode == 2 && unpacked.version == SnapshotContainer::VERSION_BASIC) {
        // The basic layout has no room for the opponent's state: a battle
        // against the computer goes on against a fresh one.
        startOpponentAi();
    }
    if (result != SNAPSHOT_OK) {
        // Nothing half restored is left to run.
        reader.releaseLinks();
        // The links were released just before, while the components still existed; after this call
        // they could no longer be reached.
        stop();
        start(false, headless);
    }
    return result;
}

} // namespace kv
