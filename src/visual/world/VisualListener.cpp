/*
 * Turns callbacks from the running battle into calls on the sinks that battleWorldSinks() returns,
 * and into camera shakes, screen flashes, previews and joint lines. Small helpers at the top fill
 * in the usual defaults for effects, sounds and haptics, and the callbacks build on them. Two
 * pieces of state link one callback to another: the floating number handles per scoring side and
 * unit type, cleared on level load, and the deathShown mark on an object, which keeps the death
 * callbacks from repeating the effect. Battle coordinates come as 16.16 fixed point and are
 * divided by 65536 before they are drawn.
 */
#include "visual/world/VisualListener.h"

#include "visual/world/BattleStarts.h"

#include "battle/components/CompPhysical.h"
#include "battle/components/types/CompLeader.h"
#include "battle/components/types/CompVisual.h"
#include "battle/match/Match.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/ItemConfig.h"
#include "physics/dynamics/joints/b2Joint.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/BattleWorldSinks.h"
#include "visual/world/CameraController.h"
#include "visual/world/AimHooks.h"
#include "visual/world/Rewards.h"
#include "visual/world/TeamDressing.h"

#include <algorithm>
#include <cstdio>

namespace kv {

namespace {

GameWorldListenerVisual g_worldListener;

constexpr int32_t SHOWN_DEATH_EFFECT = 100;
// Two separate bits, 0x400000 and 0x40000. Either one is enough to keep onUnitDied and
// onUnitRemoved from showing a death.
constexpr uint32_t HIDDEN_STATE_FLAGS = 0x440000u;
// Points along +Y. Effects use it unless the caller passes its own direction, as onUnitScored
// does.
const float kListenerUp[3] = {0.0f, 1.0f, 0.0f};

BattleWorldSinks& listenerSinks() { return battleWorldSinks(); }

// The enabled check sits here, so callbacks can ask for a haptic without testing the setting
// themselves.
void listenerHaptic(int32_t kind)
{
    if (battleHapticsEnabled()) {
        listenerSinks().haptic(kind);
    }
}

void listenerEffect(int32_t index, const float position[3], float scale = 1.0f,
                    const float* direction = kListenerUp)
{
    listenerSinks().effect(index, position, direction, scale);
}

void listenerSound(int32_t index, float impact = 1.0f, float volume = 1.0f)
{
    listenerSinks().sound(index, impact, volume, 1.0f);
}

// Gives null for a null object as well as for one without a visual component. A non-null result
// therefore also proves that the object may be dereferenced, which the death callbacks rely on.
uint32_t* visualWords(GameObject* object)
{
    if (object == nullptr || object->visual == nullptr) {
        return nullptr;
    }
    return static_cast<uint32_t*>(object->visual->getData());
}

// Shown once: the mark lives on the drawing's side, since the visual
// component's words travel in our snapshots (an effect index of 100 from
// the data means the same).
bool deathEffectShown(const GameObject& object, const uint32_t* words)
{
    return object.drawn.deathShown || words[CompVisual::DEATH_EFFECT] == SHOWN_DEATH_EFFECT;
}

// The object must not be null. Having a physical component is not enough, because the component
// can exist while its body is null.
bool objectHasBody(const GameObject* object)
{
    const auto* physical = static_cast<const CompPhysical*>(object->physical);
    return physical != nullptr && physical->getBody() != nullptr;
}

// Red is the top byte and alpha the lowest. For 0xFF800000 the shifts 24, 16, 8 and 0 give 255,
// 128, 0 and 0, so the result is 1.0, about 0.502, 0.0 and 0.0.
void colourFromRgba(uint32_t rgba, float out[4])
{
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<float>((rgba >> (24 - 8 * i)) & 0xFFu) / 255.0f;
    }
}

bool matchExists() { return getBattleMatch() != nullptr; }

// The land's graphics: lands 1.. cycle through the four world sets.
int32_t worldGraphicsIndexOf(const Match& match)
{
    // A negative override means that none is chosen; zero or more replaces the index taken from
    // the level.
    const int32_t chosen = battleWorldOverride();
    // The max keeps level 0 from giving -1, whose remainder would be a negative index. Level 1
    // gives 0, level 4 gives 3 and level 5 wraps round to 0.
    return (chosen >= 0 ? chosen : std::max(match.level - 1, 0)) % 4;
}

}  // namespace

GameWorldListenerVisual& battleWorldListener() { return g_worldListener; }

void GameWorldListenerVisual::clearRepeatHits()
{
    m_repeatHits[0].clear();
    m_repeatHits[1].clear();
}

// An object with a body is taken out of the proxy tree, one with only a visual component is put
// in, and one with neither is left alone. Calling this again after an object has gained a body
// therefore drops its old proxy.
void GameWorldListenerVisual::onObjectAdded(GameWorld* world, GameObject* object)
{
    if (world == nullptr || object == nullptr) {
        return;
    }
    if (objectHasBody(object)) {
        // The physics broad phase finds bodies.
        world->removeVisualProxy(object);
        return;
    }
    if (object->visual != nullptr) {
        world->addVisualProxy(object);
    }
}

void GameWorldListenerVisual::onObjectRemoved(GameWorld* world, GameObject* object)
{
    if (world != nullptr && object != nullptr) {
        world->removeVisualProxy(object);
    }
}

// A contact may have no object on one side. That side, like a negative unit type, is reported as
// material 0.
void GameWorldListenerVisual::onContact(GameObject* a, GameObject* b, const float*, float impulse)
{
    const int32_t materialA = a != nullptr ? a->unitType : 0;
    const int32_t materialB = b != nullptr ? b->unitType : 0;
    listenerSinks().collisionSound(materialA < 0 ? 0 : materialA, materialB < 0 ? 0 : materialB, impulse);
}

void GameWorldListenerVisual::onWorldCreated(GameWorld*)
{
    // The camera is set up first, so whatever reacts to the stage notice already finds it
    // initialised.
    initBattleCameraFromAspect();
    listenerSinks().onStage(BattleWorldSinks::WORLD_CREATED, getBattleMatch());
}

void GameWorldListenerVisual::onLevelLoaded()
{
    Match* match = getBattleMatch();
    BattleWorldSinks& sinks = listenerSinks();
    // In modes 2 and 3, or without battle logic, the local player already stored in the match
    // stays as it is.
    if (match != nullptr && match->mode != 2 && match->mode != 3 && sinks.hasBattleLogic()) {
        // The server's state names the player's side: the match plays it too.
        match->localPlayer = setLocalPlayerIndex(sinks.ownPlayerIndex());
    }
    // Handles belong to numbers of the level before. If they were kept, the first repeated hit of
    // the new level would be passed on as the continuation of an old number.
    clearRepeatHits();
    if (match != nullptr) {
        loadWorldGraphics(worldGraphicsIndexOf(*match), 0);
    }
    loadBattleDressing();
    // Comes last, so the stage hook sees the local player, graphics and dressing of the new level.
    // The match may be null here.
    sinks.onStage(BattleWorldSinks::LEVEL_LOADED, match);
}

void GameWorldListenerVisual::onBattleReady()
{
    listenerSinks().battleScreen(BattleWorldSinks::SCREEN_BATTLE_READY, 0, 0);
    onBattleReadyVisuals();
    listenerSinks().onStage(BattleWorldSinks::BATTLE_READY, getBattleMatch());
}

void GameWorldListenerVisual::onBattleEnded(Match* match)
{
    // Both tests are needed: the global match must still exist, and the caller must have passed
    // one, since its mode is read below.
    if (!matchExists() || match == nullptr) {
        return;
    }
    BattleWorldSinks& sinks = listenerSinks();
    sinks.onStage(BattleWorldSinks::BATTLE_ENDED, match);
    sinks.battleScreen(BattleWorldSinks::SCREEN_BATTLE_ENDED, 0, 0);
    // Only mode 2 with a home present has its result worked out locally from both scores and the
    // trophies. In other cases a null result is pushed, so the sink is still told that the battle
    // is over.
    if (match->mode == 2 && sinks.hasHome()) {
        const int32_t own = getLocalSide();
        const BattleWorldSinks::BattleResult result = buildLocalBattleResult(
            match->getAiProfile(), match->teams[own].score, match->teams[1 - own].score, sinks.homeTrophies());
        // The result is a local variable, so the pointer is valid only during this call.
        sinks.pushResults(&result);
    } else {
        sinks.pushResults(nullptr);
    }
}

void GameWorldListenerVisual::onOvertime()
{
    listenerSinks().battleScreen(BattleWorldSinks::SCREEN_OVERTIME, 611, 0);
}

// Uses opaque white, but the colour matters only for kind 4; the other kinds set a fixed one or
// leave the toast's default.
void GameWorldListenerVisual::showMessage(int kind, const char* text, int player)
{
    showMessageEx(kind, text, player, 0xFFFFFFFFu);
}

void GameWorldListenerVisual::onTutorialEvent(int profile, int thinkCount)
{
    listenerSinks().battleScreen(BattleWorldSinks::SCREEN_TUTORIAL, profile, thinkCount);
}

void GameWorldListenerVisual::showMessageEx(int kind, const char* text, int player, uint32_t rgba)
{
    BattleWorldSinks& sinks = listenerSinks();
    // Player -1 addresses everybody. Any other index is shown only on the device of that player.
    if (!sinks.hasBattleLogic() || (player != -1 && player != sinks.ownPlayerIndex())) {
        return;
    }
    BattleWorldSinks::Toast toast;
    toast.text = text != nullptr ? text : "";
    // Alpha is always set to 1 here; only kind 4, which takes its colour from the caller, can
    // carry another alpha.
    const auto setColour = [&](float r, float g, float b) {
        toast.colour[0] = r;
        toast.colour[1] = g;
        toast.colour[2] = b;
        toast.colour[3] = 1.0f;
    };
    // The kind picks the toast style, the colour and the sound and haptic that go with it. An
    // unknown kind shows nothing.
    switch (kind) {
    case 0:
        toast.style = 1;
        sinks.toast(toast);
        return;
    case 1:
        toast.style = 2;
        setColour(1.0f, 0.8313726f, 0.4f);
        toast.extra = -1.5f;
        sinks.toast(toast);
        listenerSound(48);
        listenerHaptic(6);
        return;
    case 2:
        toast.style = 1;
        setColour(0.6f, 0.8f, 1.0f);
        sinks.toast(toast);
        listenerHaptic(5);
        return;
    case 3: {
        toast.style = 3;
        setColour(1.0f, 0.39607844f, 0.14509805f);
        sinks.toast(toast);
        listenerSound(59, 1.0f, 2.0f);
        // Each side gets its own panel besides the main toast, so kind 3 sends three toasts in
        // all.
        for (int32_t side = 0; side < 2; ++side) {
            BattleWorldSinks::Toast panel;
            panel.style = 5;
            panel.text = "#977";
            panel.panelSide = side;
            panel.colour[0] = 0.9882353f;
            panel.colour[1] = 0.84313726f;
            panel.colour[2] = 0.039215688f;
            sinks.toast(panel);
        }
        listenerHaptic(5);
        return;
    }
    case 4:
        toast.style = 3;
        colourFromRgba(rgba, toast.colour);
        sinks.toast(toast);
        listenerHaptic(5);
        return;
    default:
        return;
    }
}

void GameWorldListenerVisual::onUnitLaunched(int, int player, int unitType)
{
    BattleWorldSinks& sinks = listenerSinks();
    if (!sinks.hasBattleLogic()) {
        return;
    }
    const int32_t own = sinks.ownPlayerIndex();
    if (player == own) {
        // Players of one team share the lowest bit of their index. With own player 1, player 3 is
        // a teammate (both give 1), while players 0 and 2 are opponents and update no cards.
        sinks.battleScreen(BattleWorldSinks::SCREEN_CARD_SLOTS, player, unitType);
    } else if ((player & 1) == (own & 1)) {
        sinks.battleScreen(BattleWorldSinks::SCREEN_TEAMMATE_CARDS, player, unitType);
    }
    // Done for opponents too, since onLaunchScheduled schedules previews for whichever player it
    // is given. Player and unit type are the key here.
    aimHooks().removeLaunchPreview(player, unitType);
    sinks.unitSound(BattleWorldSinks::UNIT_SPAWN, unitType, -1);
    listenerSound(184);
}

void GameWorldListenerVisual::onUnitSpawned(int side, int unitType, GameObject* unit)
{
    if (unit != nullptr && unit->visual != nullptr) {
        aimHooks().applyPreviewTo(side, unitType, unit);
    }
}

void GameWorldListenerVisual::onLaunchScheduled(int tick, int player, int unitType, int level,
                                                const int32_t window[4])
{
    // Without a window nothing is scheduled. The preview made here is the one onUnitLaunched later
    // asks to remove.
    if (window != nullptr) {
        aimHooks().scheduleLaunchPreview(tick, player, unitType, level, window);
    }
}

void GameWorldListenerVisual::onJointLine(b2Joint* joint)
{
    if (joint == nullptr) {
        return;
    }
    // The anchors are read as raw 16.16 words, so 98304 becomes 1.5. The line is drawn at depth 0.
    const b2Vec2 a = joint->GetAnchorA();
    const b2Vec2 b = joint->GetAnchorB();
    const float from[3] = {static_cast<float>(a.x.raw()) / 65536.0f, static_cast<float>(a.y.raw()) / 65536.0f, 0.0f};
    const float to[3] = {static_cast<float>(b.x.raw()) / 65536.0f, static_cast<float>(b.y.raw()) / 65536.0f, 0.0f};
    addJointLine(from, to);
}

void GameWorldListenerVisual::onBattleEvent(int, int32_t kind, int32_t value0, int32_t value1)
{
    // Kind 3: an emoji (player, emoji); other kinds show nothing.
    if (kind == 3) {
        // The values go on unchecked, because showBattleEmoji itself rejects players and emojis
        // out of range.
        showBattleEmoji(value0, value1);
    }
}

void GameWorldListenerVisual::onRewardCollected(Match* match, GameObject* object, int kind, float fraction)
{
    if (object == nullptr) {
        return;
    }
    // The arena's x range (16.16 words of the world's settings); sparks of a
    // unit beyond it start at its edge and fan inward.
    float left = -15.5f;
    float right = 15.5f;
    if (match != nullptr && match->world != nullptr) {
        // The cast to int32_t reads the word as signed before it becomes a float. The word
        // 0xFFF08000 is then -1015808, which gives -15.5; without the sign the left edge would
        // land far to the right.
        left = static_cast<float>(static_cast<int32_t>(match->world->settings().words[14])) / 65536.0f;
        right = static_cast<float>(static_cast<int32_t>(match->world->settings().words[15])) / 65536.0f;
    }
    // A copy, so moving the start of the sparks to the arena's edge leaves the object where it is.
    float start[3] = {object->transform.position[0], object->transform.position[1], object->transform.position[2]};
    const int32_t side = clampRewardSparkStart(start, left, right);
    // The counter on the ground plane under the HUD; without a screen the
    // sparks fly to the field's centre.
    float target[3] = {0.0f, 0.0f, 0.0f};
    float pixel[2];
    if (listenerSinks().rewardCounterPixel(pixel)) {
        rewardSparkTarget(pixel, 0.0f, target);
    }
    spawnRewardSparks(start, target, rewardSparkCount(fraction), side, kind, rewardSparkSize(fraction));
}

void GameWorldListenerVisual::onUnitDied(Match*, GameObject* victim, GameObject*)
{
    const uint32_t* words = visualWords(victim);
    // A return here leaves deathShown unset, so a later onUnitRemoved may still show the effect.
    // That matters for the 0x10 flag, which is tested here but not there.
    if (words == nullptr || deathEffectShown(*victim, words) || (words[CompVisual::VISUAL_FLAGS] & 0x10u) != 0 ||
        (victim->flags & HIDDEN_STATE_FLAGS) != 0) {
        return;
    }
    listenerEffect(static_cast<int32_t>(words[CompVisual::DEATH_EFFECT]), victim->transform.position,
                   victim->transform.scale[0]);
    listenerSinks().unitSound(BattleWorldSinks::UNIT_DEATH, victim->unitType, -1);
    // Set only after the effect was really sent; from here on onUnitRemoved returns early for this
    // unit.
    victim->drawn.deathShown = true;
}

// Shows the death of units that leave without having shown it in onUnitDied. Both go through
// deathEffectShown, so whichever comes first wins.
void GameWorldListenerVisual::onUnitRemoved(Match*, GameObject* unit)
{
    const uint32_t* words = visualWords(unit);
    if (words == nullptr || deathEffectShown(*unit, words) || (unit->flags & HIDDEN_STATE_FLAGS) != 0) {
        return;
    }
    // Invisibility silences the sound only; the effect below is still shown.
    if (!unit->isInvisible()) {
        listenerSinks().unitSound(BattleWorldSinks::UNIT_DEATH, unit->unitType, -1);
    }
    const int32_t effect = static_cast<int32_t>(words[CompVisual::DEATH_EFFECT]);
    // Effect 54 is drawn half as large again: a unit of scale 2 shows it at 3, other effects at 2.
    listenerEffect(effect, unit->transform.position, unit->transform.scale[0] * (effect == 54 ? 1.5f : 1.0f));
    unit->drawn.deathShown = true;
}

void GameWorldListenerVisual::onUnitDestroyed(Match* match, GameObject* unit)
{
    if (unit == nullptr) {
        return;
    }
    // Runs first to show the effect if it is still due. It can return early without any sound, for
    // instance after onUnitDied, which is why the sound is asked for again below.
    onUnitRemoved(match, unit);
    if (!unit->isInvisible()) {
        // The audio layer plays one sound at most once per 1/30 s.
        listenerSinks().unitSound(BattleWorldSinks::UNIT_DEATH, unit->unitType, -1);
    }
    // Only unit type 55 adds a flash and a strong shake to its destruction.
    if (unit->unitType == 55) {
        startScreenFlash(1.0f);
        addCameraShake(400.0f);
    }
}

void GameWorldListenerVisual::onUnitScored(Match* match, GameObject* unit)
{
    if (match == nullptr || unit == nullptr) {
        return;
    }
    const float x = unit->transform.position[0];
    // The position goes to 16.16 for the clamp and back again, so 1.5 travels as 98304. The depth
    // is dropped, which puts the effect on the plane z = 0.
    const Match::Position clamped = match->clampToArena(
        {static_cast<int32_t>(x * 65536.0f), static_cast<int32_t>(unit->transform.position[1] * 65536.0f)});
    const float position[3] = {static_cast<float>(clamped.x) / 65536.0f, static_cast<float>(clamped.y) / 65536.0f,
                               0.0f};
    // A quarter turn in radians, negative right of the centre and positive at or left of it.
    const float direction[3] = {0.0f, 0.0f, x > 0.0f ? -1.5707964f : 1.5707964f};
    // Side 0 on the left half and side 1 on the right half get sound 189 and effect 15. Everything
    // else, including x exactly 0, gets effect 16 and a shake. The test uses the x from before the
    // clamp.
    if ((x < 0.0f && unit->side == 0) || (x > 0.0f && unit->side == 1)) {
        listenerSound(189, 1.0f, 0.75f);
        listenerEffect(15, position, 1.0f, direction);
    } else {
        listenerEffect(16, position, 1.0f, direction);
        addCameraShake(100.0f);
    }
}

void GameWorldListenerVisual::onUnitKilled(int side, int item, int32_t, int32_t)
{
    BattleWorldSinks& sinks = listenerSinks();
    // The own player index is reduced to its side by the lowest bit, so a pickup of a teammate is
    // shown as well.
    if (!sinks.hasBattleLogic() || side != (sinks.ownPlayerIndex() & 1)) {
        return;
    }
    const int32_t amount = BattleConfig::getItem(item).m_effectValue;
    const Match* match = getBattleMatch();
    const int32_t land = match != nullptr ? match->level : 0;
    int32_t shown = 0;
    int32_t icon = 0;
    switch (item) {
    case 7: shown = amount; icon = 183; break;
    // Integer arithmetic from left to right: an amount of 5 on land 7 gives 35 / 10 = 3, plus 1 is
    // 4. Without a match the land is 0 and the toast shows 1, so it never shows 0 for a
    // non-negative amount.
    case 10: shown = amount * land / 10 + 1; icon = 208; break;
    case 11: shown = amount * land / 10 + 1; icon = 211; break;
    default: return;
    }
    // Sixteen bytes hold any int32_t: the longest, -2147483648, takes 11 characters and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", shown);
    BattleWorldSinks::Toast toast;
    toast.style = 2;
    toast.text = text;
    toast.icon = icon;
    sinks.toast(toast);
    listenerHaptic(1);
}

void GameWorldListenerVisual::onDamageScored(int, int side, int unitType, int32_t damage, int32_t bonus, int32_t x,
                                             int32_t y)
{
    BattleWorldSinks& sinks = listenerSinks();
    // The lowest bit names the side that scored, and the damage belongs to the other one. Both are
    // used to index the two teams, so they must stay 0 or 1.
    const int32_t scoring = side & 1;
    const int32_t damaged = 1 - scoring;
    // The screen gets the raw damage of every hit, also of those too small for a number below.
    sinks.battleScreen(BattleWorldSinks::SCREEN_DAMAGE, scoring, damage);
    // Scales damage to the shown units: 409600 >> 12 is 100, and 100 / 10 shows 10. Anything under
    // 40960 comes out as 0 and gets no number.
    const int32_t amount = (damage >> 12) / 10;
    if (amount < 1) {
        return;
    }
    Match* match = getBattleMatch();
    // A third of the damaged team's maximum health, later brought to the same units as the amount.
    // It is 0 without a match.
    const int32_t towerValue = match != nullptr ? match->teams[damaged].maxHealth / 3 : 0;
    BattleWorldSinks::FloatingNumber number;
    number.side = damaged;
    number.amount = amount;
    number.bonus = (bonus >> 12) / 10;
    number.reference = (towerValue >> 12) / 10;
    const bool repeats = unitType == 4 || unitType == 7 || unitType == 17 || unitType == 38 || unitType == 56;
    std::map<int32_t, int32_t>& hits = m_repeatHits[scoring];
    // For these types the handle of the last number is passed along, so quick hits can update it.
    // A value of -1 says there is none to continue.
    if (repeats) {
        const auto found = hits.find(unitType);
        number.previous = found != hits.end() ? found->second : -1;
    }
    const bool localScores = scoring == getLocalSide();
    const float ownColour[4] = {0.38431373f, 0.7411765f, 1.0f, 1.0f};
    const float otherColour[4] = {0.9607843f, 0.29411766f, 0.09803922f, 1.0f};
    std::copy(localScores ? ownColour : otherColour, (localScores ? ownColour : otherColour) + 4, number.colour);
    number.position[0] = static_cast<float>(x) / 65536.0f;
    number.position[1] = static_cast<float>(y) / 65536.0f;
    const int32_t handle = sinks.hasBattleLogic() ? sinks.floatingNumber(number) : -1;
    // The newest handle replaces the old one, so the next hit continues from the number shown
    // last. A stored -1 reads the same as no entry.
    hits[unitType] = handle;
    listenerHaptic(localScores ? 5 : 6);
    if (bonus == 0 && match != nullptr && isTowerHealthShown(match->teams[damaged], *match)) {
        BattleWorldSinks::Toast panel;
        panel.style = 5;
        panel.text = "#977";
        // Panels are numbered from the local player's view, with 0 for the own side. If the local
        // side is 1 and side 1 was damaged, scoring is 0, so panel 0 is used.
        panel.panelSide = getLocalSide() == 0 ? damaged : scoring;
        panel.colour[0] = 0.9882353f;
        panel.colour[1] = 0.84313726f;
        panel.colour[2] = 0.039215688f;
        sinks.toast(panel);
        listenerHaptic(localScores ? 1 : 4);
    }
}

void GameWorldListenerVisual::onLeaderHit(int, int side)
{
    Match* match = getBattleMatch();
    // The side indexes the teams, so it is checked first. The sound further down does not depend
    // on the match or on finding a leader.
    if (match != nullptr && (side == 0 || side == 1)) {
        GameObject* leader = match->teams[side].leaders.leader;
        if (leader != nullptr) {
            if (auto* component = static_cast<CompLeader*>(leader->getComponent(CompLeader::TYPE))) {
                // Shown only: the battle stores its own hit face.
                component->showExpression(2, 1, 120);
            }
        }
    }
    // Heard only when the other side's leader is hit.
    if (side != getLocalSide()) {
        listenerSound(106);
    }
}

void GameWorldListenerVisual::onTowerDestroyed(int, GameWorld* world, int objectId, int slot, int side)
{
    float position[3] = {0.0f, 0.0f, 0.0f};
    // If the world or the tower cannot be found, the position stays at the origin and the flash,
    // shake and effects still run.
    if (world != nullptr) {
        if (GameObject* tower = world->registry().findObject(objectId)) {
            std::copy(tower->transform.position, tower->transform.position + 3, position);
        }
    }
    startScreenFlash(0.5f);
    addCameraShake(400.0f);
    listenerEffect(19, position);
    // Each slot has its own effect, counted up from 38, so slot 2 uses 40. The impact of the sound
    // grows with the slot too: 0.22 for slot 2.
    listenerEffect(38 + slot, position);
    listenerSound(187, 0.11f * static_cast<float>(slot));
    // Losing an own tower gives haptic 4, destroying one of the other side gives 1.
    listenerHaptic(side == getLocalSide() ? 4 : 1);
}

void GameWorldListenerVisual::onExplosion(GameObject* object)
{
    if (object == nullptr) {
        return;
    }
    const float scale = object->transform.scale[0];
    // The effect starts below the object's centre by three quarters of its scale: at scale 2 it is
    // 1.5 lower.
    const float position[3] = {object->transform.position[0], object->transform.position[1] - 0.75f * scale,
                               object->transform.position[2]};
    listenerEffect(13, position);
    addCameraShake(200.0f);
    // Stays -1 for unit types without an explosion sound of their own; they get only the effect
    // and the shake.
    int32_t sound = -1;
    switch (object->unitType) {
    case 2: sound = 359; break;
    case 5: sound = 245; break;
    case 26: sound = 314; break;
    case 49: sound = 331; break;
    case 58: sound = 223; break;
    case 60: sound = 337; break;
    default: break;
    }
    if (sound >= 0) {
        listenerSound(sound);
    }
}

void GameWorldListenerVisual::onImpact(int, int effectKind, GameWorld*, const float*, GameObject* object)
{
    // Impacts without an object still shake the camera; only a known invisible one is left out, so
    // that the shake does not betray it.
    if (object != nullptr && object->isInvisible()) {
        return;
    }
    if (effectKind == 1) {
        addCameraShake(50.0f);
    } else if (effectKind == 6) {
        addCameraShake(400.0f);
        listenerHaptic(4);
    } else {
        addCameraShake(200.0f);
    }
}

void GameWorldListenerVisual::onCollisionSound(GameObject* a, GameObject*, int32_t damage, int kind)
{
    // 10.0 in 16.16 is the first impulse that counts as heavy.
    if (damage > 0x9FFFF) {
        // Only a heavy hit names the unit, with -1 if there is none; a light hit sends -1 for
        // every unit.
        listenerSinks().unitSound(BattleWorldSinks::UNIT_HEAVY_HIT, a != nullptr ? a->unitType : -1, kind);
    } else {
        listenerSinks().unitSound(BattleWorldSinks::LIGHT_HIT, -1, kind);
    }
}

void GameWorldListenerVisual::onSpawnEffect(int effect, GameWorld*, const float position[3], float, float)
{
    listenerEffect(effect, position);
}

void GameWorldListenerVisual::onEffectAtObject(int effect, GameObject* object)
{
    if (object != nullptr) {
        listenerEffect(effect, object->transform.position);
    }
}

void GameWorldListenerVisual::onUnitSound(int, int unitType, int ownerUnitType)
{
    listenerSinks().unitSound(BattleWorldSinks::UNIT_SPAWN, unitType, ownerUnitType);
}

void GameWorldListenerVisual::onPointEvent(int32_t value, int32_t duration, int32_t fromX, int32_t fromY,
                                           int32_t toX, int32_t toY)
{
    const Match* match = getBattleMatch();
    // The effect starts at the match's current tick, so without a match there is no time to start
    // it from.
    if (match == nullptr) {
        return;
    }
    constexpr float kFixedToFloat = 1.0f / 65536.0f;
    const float from[3] = {static_cast<float>(fromX) * kFixedToFloat, static_cast<float>(fromY) * kFixedToFloat,
                           0.0f};
    const float to[3] = {static_cast<float>(toX) * kFixedToFloat, static_cast<float>(toY) * kFixedToFloat, 0.0f};
    addTravellingEffect(match->tick, value, duration, from, to);
}

void GameWorldListenerVisual::onObjectEffect(const float position[3]) { listenerEffect(10, position); }

void showBattleEmoji(int32_t player, int32_t emoji)
{
    BattleWorldSinks& sinks = battleWorldSinks();
    Match* match = getBattleMatch();
    // Ids from the network: out of the tables shows nothing.
    if (match == nullptr || player < 0 || player >= Match::MAX_PLAYERS || emoji < 0 || emoji > 18 ||
        !sinks.emojiPanelShown()) {
        return;
    }
    // The lowest bit of the player picks the team and the half picks the leader: player 3 is team
    // 1, second leader; player 0 is team 0, first leader.
    const MatchTeam& team = match->teams[player & 1];
    GameObject* leader = (player / 2) == 0 ? team.leaders.leader : team.leaders.leader2;
    if (leader == nullptr) {
        return;
    }
    // Ids 10 to 18 are the text emojis. The range check above keeps the index between 0 and 8,
    // which matches the nine sounds. They leave the leader's face unchanged.
    if (emoji >= 10) {
        static const int32_t kTextEmojiSounds[9] = {106, 109, 112, 114, 111, 114, 109, 112, 112};
        listenerSound(kTextEmojiSounds[emoji - 10]);
        sinks.emojiBubble(player, emoji, "", 2.0f);
        listenerSound(73);
        return;
    }
    sinks.emojiBubble(player, emoji, nullptr, 2.0f);
    static const int32_t kFaceSounds[6] = {113, 105, 110, 107, 114, 108};
    static const int32_t kFaces[6] = {0, 2, 1, 3, 4, 4};
    // Ids 6 to 9 show the bubble alone, since both tables end at 5.
    if (emoji <= 5) {
        listenerSound(kFaceSounds[emoji]);
        // Id 0 plays its sound without touching the face. The others look theirs up: id 2 shows
        // expression 1, and ids 4 and 5 share expression 4.
        if (emoji >= 1) {
            if (auto* component = static_cast<CompLeader*>(leader->getComponent(CompLeader::TYPE))) {
                component->showExpression(kFaces[emoji], 1, 120);
            }
        }
    }
}

void showBattleEmojiText(int32_t player, const char* text, float seconds)
{
    BattleWorldSinks& sinks = battleWorldSinks();
    // Needs neither a match nor a leader, as no face changes. The bubble gets -1 in place of an
    // emoji id.
    if (player < 0 || player >= Match::MAX_PLAYERS || !sinks.emojiPanelShown()) {
        return;
    }
    sinks.emojiBubble(player, -1, text != nullptr ? text : "", seconds);
}

}  // namespace kv
