/*
 * Runs a battle from set-up to teardown. start builds the world and resets the counters,
 * setOptions and prepareLevel then choose the rules, load the level and begin the countdown, and
 * update moves the state on until runTick simulates one tick per call. In mode 2 update makes the
 * set-up calls itself. Teams, units, challenge and opponents share this object's tick and random
 * generators, so the order of steps within a tick is part of the result. getChecksum condenses
 * that shared state into one word for comparison.
 */
#include "battle/match/Match.h"

#include "battle/common/BattlePhaseClock.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/Component.h"
#include "battle/files/LevelReader.h"
#include "battle/ai/AiPlayerFactory.h"
#include "battle/ai/AiPlayer.h"
#include "battle/ai/AiPlayerDefault.h"
#include "battle/ai/BattleHome.h"
#include "battle/match/BattleAnalytics.h"
#include "battle/match/Challenge.h"
#include "battle/match/MatchUnitList.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/modes/ModeScreen.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "battle/world/GameWorldListener.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/resources/ShapeOutline.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/SafeFormat.h"
#include "foundation/text/String.h"
#include "foundation/util/WrapInt.h"
#include "physics/dynamics/b2Body.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace kv {

namespace {

MatchUnitSystem g_matchIdleUnits;
BattleAnalytics g_matchSilentAnalytics;
ModeScreen g_matchBlankModeScreen;
GameWorldListener g_matchNullListener;
const BattleHome g_matchNoHome;

// Seconds into the day, 0 to 86399, used as a seed. Two battles seeded within the same second get
// the same value.
uint32_t matchTimeOfDay()
{
    return static_cast<uint32_t>(std::time(nullptr) % 86400);
}

// Gives null for a missing object or one without a physical component. Callers test the result and
// skip the object.
const b2Body* matchBodyOf(const GameObject* object)
{
    if (object == nullptr || object->physical == nullptr) {
        return nullptr;
    }
    return static_cast<const CompPhysical*>(object->physical)->getBody();
}

// Adds as unsigned so that overflow wraps in a defined way: 5 plus -7 gives 4294967294.
uint32_t matchAddWord(uint32_t sum, int32_t word)
{
    return sum + static_cast<uint32_t>(word);
}

} // namespace

Match::Match()
    : m_unitSystem(&g_matchIdleUnits), m_analytics(&g_matchSilentAnalytics), m_modeScreen(&g_matchBlankModeScreen),
      m_home(&g_matchNoHome), m_clock(matchTimeOfDay)
{
    // Sixty ticks make one second, so a play time of 180 seconds gives 10800 ticks. resetCounters
    // repeats both conversions.
    timeLimitTicks = WrapInt::mul(BattleConfig::getPlayTimeSeconds(), 60);
    suddenDeathTicks = WrapInt::mul(BattleConfig::getSuddenDeathTimeSeconds(), 60);
    for (int i = 0; i < 2; ++i) {
        teams[i].side = i;
    }
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        players[i].index = i;
    }
}

Match::~Match()
{
    // stop also calls the unit system when no battle was started, so a system set from outside has
    // to outlive the match or be replaced with null first.
    stop();
}

void Match::setUnitSystem(MatchUnitSystem* system)
{
    m_unitSystem = system != nullptr ? system : &g_matchIdleUnits;
}

void Match::setAnalytics(BattleAnalytics* analytics)
{
    m_analytics = analytics != nullptr ? analytics : &g_matchSilentAnalytics;
}

void Match::setModeScreen(ModeScreen* screen)
{
    m_modeScreen = screen != nullptr ? screen : &g_matchBlankModeScreen;
}

void Match::setHome(const BattleHome* home)
{
    m_home = home != nullptr ? home : &g_matchNoHome;
}

void Match::setListener(GameWorldListener* listener)
{
    // Unlike the setters above, this one stores null as it is; listener() swaps in the silent one
    // when asked. A running world is updated too, because start hands the listener over just once.
    m_listener = listener;
    if (world != nullptr) {
        world->setListener(listener);
    }
}

GameWorldListener& Match::listener() const
{
    return m_listener != nullptr ? *m_listener : g_matchNullListener;
}

// Clears the seed, level and challenge type but leaves mode and settings alone. start calls this,
// so setOptions has to come after start, or its values are lost.
void Match::resetCounters()
{
    challengeType = 0;
    manaPerTick = 0;
    extraManaPerTick = 0;
    meterThreshold = 0;
    meterProgress = 0;
    meterItem = 0;
    meterItemParam = 0;
    meterCharges.clear();
    state = CREATED;
    countdownEndTick = 0;
    tick = 0;
    seed = 0;
    level = 0;
    serverEndTick = 0;
    speed = 1;
    timeLimitTicks = WrapInt::mul(BattleConfig::getPlayTimeSeconds(), 60);
    suddenDeathTicks = WrapInt::mul(BattleConfig::getSuddenDeathTimeSeconds(), 60);
}

void Match::setClock(uint32_t (*clock)())
{
    m_clock = clock != nullptr ? clock : matchTimeOfDay;
}

void Match::start(bool withVisuals, bool headless)
{
    // Starting again tears the running battle down first, which releases its world, units and
    // opponents.
    if (world != nullptr) {
        stop();
    }
    world = new GameWorld();
    world->setFlags(headless ? GameWorld::FLAG_NO_GRAPHICS : 0u);
    world->setListener(m_listener);
    world->init(m_resources, withVisuals, &m_worldLink);
    units = new MatchUnitList();
    units->create();
    resetCounters();
    // mode must be set before start for the opponent to be made here. It comes last so that the
    // opponent is created on a match with its world, unit list and fresh counters in place.
    if (mode == 2 && !headless) {
        startOpponentAi();
    }
}

void Match::startOpponentAi()
{
    // Gives a valid slot just for a local player of 0 or 1.
    const int opponent = 1 - localPlayer;
    // A seed override of 0 means none, and the clock supplies the seed.
    const uint32_t aiSeed = settings.seedOverride != 0 ? static_cast<uint32_t>(settings.seedOverride) : m_clock();
    delete aiPlayers[opponent];
    aiPlayers[opponent] =
        createAiPlayer(*this, opponent, settings.aiKind, settings.aiParamA, settings.aiParamB, aiSeed, aiProfile);
}

// Tears down in dependency order: the challenge hears of the stop while the world and units still
// exist, components are detached while both lists can be walked, and units are released before the
// world they came from is deleted. The null tests and resets let it run again on a stopped match.
void Match::stop()
{
    if (challenge != nullptr) {
        challenge->onStop(*this);
        delete challenge;
        challenge = nullptr;
    }
    if (world != nullptr) {
        detachAllComponents();
    }
    m_unitSystem->onMatchStop(*this);
    groupSpawns.stop(*this);
    if (units != nullptr) {
        units->releaseAll(world);
        delete units;
        units = nullptr;
    }
    if (world != nullptr) {
        world->shutdown();
        delete world;
        world = nullptr;
    }
    // Iterating by reference clears the slot itself. By now world and units are null, so
    // onMatchStopped cannot use them.
    for (AiPlayer*& ai : aiPlayers) {
        if (ai != nullptr) {
            ai->onMatchStopped(*this);
        }
        delete ai;
        ai = nullptr;
    }
    for (AiPlayer*& adviser : advisers) {
        delete adviser;
        adviser = nullptr;
    }
    // The pairs hold plain pointers to objects, so they must not outlast the world and units
    // deleted above.
    objectPairs.clear();
    resetCounters();
    delayedDrops.clear();
    events.clear();
}

void Match::setOptions(int playerCount, uint32_t battleSeed, int battleMode, int challengeParam, int battleLevel,
                       int meterItemOverride)
{
    switch (battleMode) {
    case 0:
        mode = 0;
        // A negative parameter leaves an ordinary mode 0 match with the challenge type untouched.
        if (challengeParam >= 0) {
            challengeType = 1;
            settings.challengeParam = challengeParam;
            settings.challengeOverride = 1;
            settings.meterItemOverride = meterItemOverride;
            settings.flatLevels = 1;
        }
        break;
    case 1:
        mode = 1;
        settings.flatLevels = 1;
        break;
    case 2:
        // Must be set before the next line: getAiProfile answers -1 in other modes, which would
        // pick the plain challenge.
        mode = 2;
        challengeType = challengeModeForAiProfile(getAiProfile());
        // An explicit override beats the profile's challenge and also takes its seed from the
        // settings, so the battleSeed argument is dropped.
        if (settings.challengeOverride >= 1) {
            challengeType = settings.challengeOverride;
            battleSeed = static_cast<uint32_t>(settings.seedOverride);
        }
        break;
    case 3:
        mode = 3;
        break;
    default:
        break;
    }
    // Placed after the switch so that four players get type 8 whatever the mode chose. The
    // override is stored in the settings and lasts beyond this call.
    if (playerCount == 4) {
        challengeType = 8;
        settings.challengeOverride = 8;
    }
    settings.playerCount = playerCount;
    seed = battleSeed;
    level = battleLevel;
}

// Needs setOptions first, because it reads flatLevels and playerCount from the settings.
void Match::setPlayerLevels(const PlayerLevelRecord* records, int count)
{
    for (int i = 0; i < count && i < MAX_PLAYERS; ++i) {
        // Records count levels from 1 and the match from 0, so a level of 5 is stored as 4. Flat
        // levels put everyone at 0.
        players[i].level = settings.flatLevels != 0 ? 0 : WrapInt::sub(records[i].level, 1);
        players[i].data = records[i].data;
        // The built-in opponents pace themselves by these.
        if (records[i].data != nullptr) {
            players[i].rating = records[i].data[0];
            players[i].secondValue = records[i].data[1];
        }
    }
    const int playerCount = settings.playerCount;
    const int perTeam = playerCount / 2;
    for (int side = 0; side < 2; ++side) {
        int32_t sum = 0;
        // Sides alternate by index: players 0 and 2 form side 0, players 1 and 3 side 1.
        for (int i = side; i < playerCount && i < MAX_PLAYERS; i += 2) {
            sum = WrapInt::add(sum, players[i].level);
        }
        // The team's level is the average rounded down: 4 and 7 give 5. With fewer than two
        // players perTeam is 0, and the test avoids dividing by it.
        teams[side].setLevel(perTeam > 0 ? sum / perTeam : 0);
    }
}

void Match::setDecks(const int32_t* cards, int playerCount)
{
    for (int i = 0; i < playerCount && i < MAX_PLAYERS; ++i) {
        // Each player's cards take eight consecutive entries, so player 2 starts at entry 16.
        players[i].deck.load(cards + 8 * i);
    }
}

// Reads the level file and then the towers file into the same world. The towers are read even if
// the level failed, and the level's error is the one returned when both fail.
int Match::loadLevelFiles()
{
    std::vector<uint8_t> bytes;
    int result = readLevelResource(levelFileName(level).c_str(), 0, bytes);
    if (result == LEVEL_OK) {
        result = readLevel(*world, bytes.data(), bytes.size(), challenge);
    }
    const char* towers = settings.playerCount == 4 ? "/world/level/towers2v2.bin" : "/world/level/towers.bin";
    bytes.clear();
    int towersResult = readLevelResource(towers, 0, bytes);
    if (towersResult == LEVEL_OK) {
        // The lock flag covers the towers file alone. No return stands between setting and
        // clearing it, so it is lifted after a failed read too.
        world->setFlags(world->flags() | GameWorld::FLAG_SETTINGS_LOCKED);
        towersResult = readLevel(*world, bytes.data(), bytes.size(), challenge);
        world->setFlags(world->flags() & ~GameWorld::FLAG_SETTINGS_LOCKED);
    }
    return result != LEVEL_OK ? result : towersResult;
}

// Returns an empty string when both slings stand over the ground, otherwise the text for the error
// message.
std::string Match::checkSlingsOverGround() const
{
    const GameObject* ground = world->findObject("GROUND");
    const Component* shape = ground != nullptr ? ground->getComponent(1) : nullptr;
    const ShapeOutline* outline = shape != nullptr ? const_cast<Component*>(shape)->getOutline() : nullptr;
    if (outline == nullptr || outline->count() == 0) {
        return "GROUND has no shape";
    }
    float left = outline->vertices()[0].x;
    float right = left;
    for (int i = 1; i < outline->count(); ++i) {
        left = std::min(left, outline->vertices()[i].x);
        right = std::max(right, outline->vertices()[i].x);
    }
    // The vertices are relative to the ground object, so its starting x is added: vertices from
    // -20 to 20 with the ground at 3 cover -17 to 23.
    left += ground->initialTransform.position[0];
    right += ground->initialTransform.position[0];
    for (int side = 0; side < 2; ++side) {
        // Settings 16 and 17 hold the sling positions of sides 0 and 1.
        const float x = world->settings().getFloat(16 + side);
        // Written as a negated range test so that a NaN position is refused as well.
        if (!(x >= left && x <= right)) {
            char text[160];
            std::snprintf(text, sizeof text, "the sling of side %d at x %.2f stands beyond the ground (x %.2f to %.2f)",
                          side, static_cast<double>(x), static_cast<double>(left), static_cast<double>(right));
            return text;
        }
    }
    return {};
}

bool Match::finishLevelLoad()
{
    // The world links, has the link bind the teams and measure the lanes,
    // and lifts the towers; GROUND is the match's own need.
    const int missing = world->finishLevelLoad();
    return missing == 0 && m_worldLink.complete();
}

int Match::prepareLevel(int countdownTicks)
{
    // Relies on the order of the state values: a state declared after ENDED_LOCALLY returns early,
    // with the match left untouched.
    if (state > ENDED_LOCALLY) {
        return PREPARE_SKIPPED;
    }
    if (world == nullptr) {
        return PREPARE_NO_WORLD;
    }
    m_prepareError.clear();
    if (mode == 3) {
        replayReader.load(*this, events);
    } else {
        // The header takes the levels as they stand, so setPlayerLevels has to come before this.
        recorder.start(seed, players[0].level, players[1].level, level);
    }
    // Both generators derive from the one battle seed; the factor gives the second another
    // starting value, such as 2991 for seed 3. They are seeded before the challenge deals hands
    // and draws the item, so the seed fixes those too.
    random2.setSeed(seed * 997u);
    random.setSeed(seed);
    const int32_t profile = getAiProfile();
    delete challenge;
    challenge = createChallenge(challengeType);
    challenge->setup(*this, profile);
    countdownEndTick = countdownTicks;
    // A world that already has objects is kept and its files are not read again.
    if (!world->objects().empty()) {
        listener().onLevelUnloaded();
    } else {
        const int read = loadLevelFiles();
        // The tick touches these objects unchecked: refuse a level without them.
        if (!finishLevelLoad()) {
            m_prepareError = levelFileName(level) + ": the level lacks GROUND, a TOWER, TONGUE0, TONGUE1 or a BOW";
            if (read != LEVEL_OK) {
                m_prepareError += " (level reader code " + std::to_string(read) + ")";
            }
            return PREPARE_MISSING_OBJECTS;
        }
        const std::string field = checkSlingsOverGround();
        if (!field.empty()) {
            m_prepareError = levelFileName(level) + ": " + field;
            return PREPARE_OUTSIDE_FIELD;
        }
    }
    listener().onLevelLoaded();
    // Taken after loading, when the teams have been bound to the level's objects.
    const int32_t levelSum = WrapInt::add(teams[0].level, teams[1].level);
    const int32_t healthSum = WrapInt::add(teams[0].maxHealth, teams[1].maxHealth);
    for (int i = 0; i < settings.playerCount && i < MAX_PLAYERS; ++i) {
        challenge->setupPlayer(*this, profile, i, players[i]);
    }
    challenge->setupScores(*this, profile, levelSum, healthSum);
    // An item of -1 stands for no item: the meter is turned off and the index replaced with 0.
    if (meterItem == -1) {
        meterProgress = METER_OFF;
        meterItem = 0;
    }
    // Set before the two calls below, so the listener and the challenge already see the countdown
    // state.
    state = COUNTDOWN;
    listener().onBattleReady();
    challenge->onCountdownStart(*this);
    return PREPARE_OK;
}

void Match::advanceWorldIdle()
{
    world->advanceIdle();
}

void Match::stepWorld()
{
    world->step();
}

// Advances the match by one call: idle steps before and during the countdown and after the end,
// simulated ticks in between.
void Match::update(float dt)
{
    if (world == nullptr) {
        return;
    }
    if ((mode == 2 || mode == 3) && state == CREATED) {
        advanceWorldIdle();
        countdownEndTick = WrapInt::mul(BattleConfig::getCountDownSeconds(), 60);
        // Mode 3 gets just the idle step and the countdown length here; prepareLevel is not called
        // for it.
        if (mode == 2) {
            // The settings' level, else the debug menu's, else the player's arena.
            int battleLevel = settings.levelOverride;
            if (battleLevel < 0) {
                battleLevel = m_home->getCheatLevel();
            }
            if (battleLevel < 0) {
                battleLevel = m_home->getCurrentArena();
            }
            setOptions(settings.playerCount, m_clock(), 2, 0, battleLevel, -1);
            prepareLevel(countdownEndTick);
        }
        return;
    }
    // Runs ahead of the state switch, so the challenge is updated during the countdown and after
    // the end as well.
    if (challenge != nullptr) {
        challenge->update(*this, dt);
    }
    switch (state) {
    case CREATED:
    case ENDED_LOCALLY:
    case FINISHED:
        advanceWorldIdle();
        // The tick stands still before the battle is prepared, so the countdown starts from 0.
        if (state != CREATED) {
            ++tick;
        }
        return;
    case COUNTDOWN:
        // With an end tick of 180, ticks 0 to 179 are idle. The call that finds tick 180 starts
        // the battle and simulates that tick at once.
        if (tick < countdownEndTick) {
            advanceWorldIdle();
            ++tick;
            return;
        }
        m_unitSystem->clearPendingHits(*this);
        state = RUNNING;
        // Components are enabled and attached before the first runTick, so that tick already works
        // on active objects.
        for (GameObject* object : world->objects()) {
            for (Component* component : object->components) {
                component->enable(true);
            }
        }
        attachAllComponents();
        runTick(dt);
        return;
    default:
        runTick(dt);
        return;
    }
}

// One simulated tick: opponents think, the unit system and the drops are handled, the end is
// checked, the world steps, and mana and towers follow. The counter rises last, so each part sees
// the same tick.
void Match::runTick(float dt)
{
    {
        // The braces limit this object's lifetime to the thinking of the opponents.
        const BattlePhaseClock::Scope clock(&BattlePhaseClock::Counts::ai);
        if (aiPlaysAll) {
            for (AiPlayer* ai : aiPlayers) {
                if (ai != nullptr) {
                    // A fresh scratch object for each call. It is not read afterwards, so an
                    // opponent acts through the match it is given.
                    AiDecision decision;
                    ai->think(*this, decision, dt);
                }
            }
        } else if (mode == 2) {
            if (AiPlayer* ai = aiPlayers[1 - localPlayer]) {
                AiDecision decision;
                ai->think(*this, decision, dt);
            }
        }
    }
    m_analytics->reportOpponentIdle(tick);
    groupSpawns.advance(*this);
    m_unitSystem->resolvePendingHits(*this);
    m_unitSystem->tickManaState(*this);
    processDelayedDrops();
    updateItemMeter();
    // Nothing below tests the state, so the tick in which the battle ends is still stepped through
    // to its end.
    checkEnd(tick);
    stepWorld();
    if (challenge != nullptr) {
        challenge->tick(*this);
    }
    tickTeams();
    ++tick;
}

void Match::tickTeams()
{
    // Worked out anew each tick: it becomes 1 when some tower's countdown is running.
    towerDying = 0;
    const int32_t perTick = m_unitSystem->manaPerTick(*this);
    const int32_t bonus = getBonusManaPerTick();
    for (int i = 0; i < settings.playerCount && i < MAX_PLAYERS; ++i) {
        players[i].addTickMana(perTick, bonus);
    }
    for (MatchTeam& team : teams) {
        team.updateTowerGlow(*this);
        // Sampled before the loop, because the loop may count slot 2 down to 0 and would then hide
        // that it was dying.
        const bool lastDying = team.towerSlots[2].object != nullptr && team.towerSlots[2].countdown != 0;
        for (int slot = 0; slot < MatchTeam::TOWER_SLOTS; ++slot) {
            MatchTeam::TowerSlot& tower = team.towerSlots[slot];
            if (tower.countdown <= 0) {
                continue;
            }
            towerDying = 1;
            if (--tower.countdown != 0) {
                continue;
            }
            // A tower falls once its team has gone 30 ticks without damage, or at once if slot 2
            // is dying. With the last damage at tick 100 and a countdown ending at 110, it is held
            // until tick 130.
            if (WrapInt::sub(tick, team.lastDamageTick) > 29 || lastDying) {
                const int id = team.destroyFrontTower(*this);
                if (challenge != nullptr) {
                    challenge->onTowerDestroyed(*this, team.side, slot);
                }
                listener().onTowerDestroyed(tick, world, id, slot, team.side);
                // The point goes to the opposing side.
                teams[1 - team.side].score += 1;
            } else {
                // Putting the countdown back to 1 repeats the test on the next tick.
                tower.countdown = 1;
            }
        }
    }
    showExtraTimeMessage();
}

void Match::showExtraTimeMessage()
{
    // The tick at which the extra mana time begins: 180 seconds of play with 60 of extra mana give
    // 7200. The equality test shows the message once, as runTick passes each tick value a single
    // time.
    const int32_t at =
        WrapInt::mul(WrapInt::sub(BattleConfig::getPlayTimeSeconds(), BattleConfig::getExtraManaTimeSeconds()), 60);
    if (tick != at || !hasTimeLimit()) {
        return;
    }
    const String text = f::SafeFormat::format(Localization::getTextByIndex(1139).c_str(), {60});
    listener().showMessage(2, text.c_str(), -1);
    listener().showMessage(1, Localization::getTextByIndex(1140).c_str(), -1);
}

void Match::bindLevelObjects()
{
    for (MatchTeam& team : teams) {
        team.bindLevelObjects(world);
    }
    // Follows the binding, so the teams know their towers when components attach. update attaches
    // again as the countdown ends, so attachToMatch has to bear being repeated.
    attachAllComponents();
}

void Match::attachAllComponents()
{
    if (world != nullptr) {
        for (GameObject* object : world->objects()) {
            object->attachToMatch(this);
        }
    }
    if (units != nullptr) {
        for (GameObject* unit : units->units()) {
            unit->attachToMatch(this);
        }
    }
}

void Match::detachAllComponents()
{
    if (world != nullptr) {
        for (GameObject* object : world->objects()) {
            object->detachFromMatch(this);
        }
    }
    if (units != nullptr) {
        for (GameObject* unit : units->units()) {
            unit->detachFromMatch(this);
        }
    }
}

// Sums raw integer and fixed-point values, so no rounding enters. Objects without a body add no
// position. Adding or dropping a term changes the result, so runs being compared must use the same
// set.
uint32_t Match::getChecksum() const
{
    uint32_t sum = 0;
    sum = matchAddWord(sum, random.getIndexI());
    sum = matchAddWord(sum, tick);
    sum = matchAddWord(sum, teams[0].health);
    sum = matchAddWord(sum, teams[1].health);
    sum = matchAddWord(sum, units != nullptr ? static_cast<int32_t>(units->units().size()) : 0);
    for (const MatchTeam& team : teams) {
        for (const MatchTeam::TowerSlot& slot : team.towerSlots) {
            if (const b2Body* body = matchBodyOf(slot.object)) {
                sum = matchAddWord(sum, body->GetPosition().x.raw());
                sum = matchAddWord(sum, body->GetPosition().y.raw());
            }
        }
        for (const GameObject* piece : {team.leaders.bow, team.leaders.tongue}) {
            if (const b2Body* body = matchBodyOf(piece)) {
                sum = matchAddWord(sum, body->GetPosition().x.raw());
                sum = matchAddWord(sum, body->GetPosition().y.raw());
                sum = matchAddWord(sum, body->GetAngle().raw());
            }
        }
    }
    if (units != nullptr) {
        for (const GameObject* unit : units->units()) {
            sum = matchAddWord(sum, unit->health);
            if (const b2Body* body = matchBodyOf(unit)) {
                sum = matchAddWord(sum, body->GetPosition().x.raw());
                sum = matchAddWord(sum, body->GetPosition().y.raw());
                sum = matchAddWord(sum, body->GetLinearVelocity().x.raw());
                sum = matchAddWord(sum, body->GetLinearVelocity().y.raw());
                sum = matchAddWord(sum, body->GetAngularVelocity().raw());
            }
        }
    }
    return sum;
}

// Writes the adviser's choice as seven words. out[0] is -1 for nothing, 10 for an emote, 20 for a
// hand card, or the player's index for a card. A card from player 1 gives 1, then the value,
// level, base x and y, and aim x and y.
void Match::getAutoPlayDecision(int playerIndex, int32_t out[7])
{
    // Zeroing first leaves defined values in the words that an emote or an empty answer does not
    // fill.
    for (int i = 0; i < 7; ++i) {
        out[i] = 0;
    }
    // No adviser for a player the battle does not have.
    if (playerIndex < 0 || playerIndex >= settings.playerCount || playerIndex >= MAX_PLAYERS) {
        out[0] = -1;
        return;
    }
    const AiDecision d = AiPlayerDefault::suggest(*this, playerIndex);
    const int32_t values[6] = {d.value, d.level, d.baseX, d.baseY, d.aimX, d.aimY};
    switch (d.kind) {
    case AiDecision::EMOTE:
        out[0] = 10;
        out[1] = d.value;
        return;
    case AiDecision::HAND_CARD:
    case AiDecision::CARD:
        out[0] = d.kind == AiDecision::CARD ? playerIndex : 20;
        for (int i = 0; i < 6; ++i) {
            out[1 + i] = values[i];
        }
        return;
    default:
        out[0] = -1;
        return;
    }
}

// Gives -1 outside mode 2 or while slot 1 holds no opponent.
int32_t Match::getAiProfile() const
{
    if (mode != 2) {
        return -1;
    }
    const AiPlayer* ai = aiPlayers[1];
    return ai != nullptr ? ai->getProfile() : -1;
}

// Picks the first tower with a body, from slot 2 down to 0. The mask keeps the side within 0 and
// 1, and without a tower the answer is x 0, y -25 in 16.16 fixed point.
Match::Position Match::getTeamTargetPosition(int side) const
{
    const MatchTeam& team = teams[side & 1];
    for (int slot = 2; slot >= 0; --slot) {
        if (const b2Body* body = matchBodyOf(team.towerSlots[slot].object)) {
            return {body->GetPosition().x.raw(), body->GetPosition().y.raw()};
        }
    }
    return {0, -25 * 65536};
}

Match::Position Match::clampToArena(Position point) const
{
    // Without a world the bounds fall back to -15.5 and 15.5 in 16.16 fixed point.
    const int32_t left = world != nullptr ? static_cast<int32_t>(world->settings().words[14]) : -1015808;
    const int32_t right = world != nullptr ? static_cast<int32_t>(world->settings().words[15]) : 1015808;
    // A point between the side bounds is returned as it is, with its height left unchecked.
    if (point.x >= left && point.x <= right) {
        return point;
    }
    point.x = point.x < left ? left : right;
    int32_t top = -19 * 65536 - 32768;
    // x already lies on one of the bounds, so its sign tells whose tower limits the height.
    const MatchTeam& team = teams[point.x >= 0 ? 1 : 0];
    for (int slot = 2; slot >= 0; --slot) {
        if (const b2Body* body = matchBodyOf(team.towerSlots[slot].object)) {
            // The limit is 5.5 units added to the tower's y: a tower at -24 gives -18.5. Without a
            // tower it stays at -19.5.
            top = static_cast<int32_t>(int64_t{body->GetPosition().y.raw()} + 360448);
            break;
        }
    }
    point.y = point.y > top ? top : point.y;
    // Applied last, so the ground wins if the upper limit lies below it.
    point.y = point.y < groundTop ? groundTop : point.y;
    return point;
}

void Match::reportOutOfSync()
{
    state = OUT_OF_SYNC;
    listener().showMessage(0, "Out of Sync", -1);
}

void Match::setServerResult(int32_t endTick)
{
    // A finished battle keeps its state, so a result that arrives late changes nothing.
    if (state != FINISHED) {
        state = SERVER_RESULT;
        serverEndTick = endTick;
    }
}

void Match::getResult(int32_t out[4]) const
{
    const int32_t a = teams[0].score;
    const int32_t b = teams[1].score;
    // The winner's side, or -1 for a draw: scores of 3 and 1 at tick 5000 give 0, 3, 1, 5000.
    out[0] = a == b ? -1 : (a > b ? 0 : 1);
    out[1] = a;
    out[2] = b;
    out[3] = tick;
}

bool Match::isTiedOvertime() const
{
    // resetCounters sets the limit equal to the configured play time, so the strict comparison
    // holds just after the limit has been raised.
    return timeLimitTicks > WrapInt::mul(BattleConfig::getPlayTimeSeconds(), 60) && teams[0].score == teams[1].score;
}

// Removes the pairs in which the object comes first; pairs that hold it second stay.
void Match::removeObjectPairsOf(GameObject* first)
{
    for (size_t i = 0; i < objectPairs.size();) {
        if (objectPairs[i].first == first) {
            // Clears the flag on the partner, so the partner must still exist when this is called.
            objectPairs[i].second->flags &= ~0x40000u;
            // Erasing moves the next pair into this index, so i advances just in the other branch;
            // otherwise that pair would be skipped.
            objectPairs.erase(objectPairs.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

} // namespace kv
