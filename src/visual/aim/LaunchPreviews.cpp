/*
 * Keeps a list of launches that are being aimed or are about to happen, and draws each as a ghost
 * unit in its player's sling. Entries come from local launches, scheduled ones and updates of
 * another aim; they leave when a unit takes over, when removed, when they run out or when the
 * battle ends. The draw pass also advances the timing, so it changes the list and its speed
 * depends on the number of draws. Positions are held in 16.16 fixed point and become floats only
 * for drawing.
 */
#include "visual/aim/LaunchPreviews.h"

#include "battle/match/Match.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "battle/world/GameWorld.h"
#include "battle/world/WorldMatch.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/util/Easing.h"
#include "visual/aim/AimHooks.h"
#include "visual/aim/SlingController.h"
#include "visual/world/BattleViewState.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Adding a local launch does not look for an existing entry, so a player and unit type may occur
// twice; the lookups take the first.
std::vector<LaunchPreview> g_previews;
// Rebuilt by each draw pass: true for the players whose band a preview posed in it.
bool g_previewBands[4] = {false, false, false, false};
int32_t g_previewPing = 0;

Match* previewMatch()
{
    GameWorld* world = battleViewState().world;
    return world != nullptr && world->match() != nullptr ? world->match()->getMatch() : nullptr;
}

// Guards the unit type before it is used as an index into the configuration or the prototypes, so
// every entry in the list has a valid type.
bool previewAccepts(int32_t player, int32_t unitType)
{
    return player >= 0 && player < 4 && unitType >= 0 && unitType < PrototypeCatalogue::UNIT_SLOTS &&
           prototypeCatalogue().unitPrototype(unitType) != nullptr;
}

int32_t previewLead(int32_t unitType) { return BattleConfig::getUnit(unitType).m_castingTimeTicks; }

// 65536 is 1.0, so a raw 98304 gives 1.5.
float previewFloat(int32_t raw) { return static_cast<float>(raw) * (1.0f / 65536.0f); }

}  // namespace

int32_t launchPreviewLag(int32_t battleMode, int32_t pingMs)
{
    // Modes 2 and 3 have no lag. Otherwise the division drops the remainder: a ping of 100 gives 6
    // ticks, and a negative one counts as 0.
    return battleMode == 2 || battleMode == 3 ? 0 : std::max(pingMs, 0) / 16;
}

void setLaunchPreviewPing(int32_t pingMs) { g_previewPing = pingMs; }

// Clears the band flags only; the previews themselves stay in the list.
void resetLaunchPreviews()
{
    for (bool& b : g_previewBands) {
        b = false;
    }
}

void clearLaunchPreviews() { g_previews.clear(); }

const std::vector<LaunchPreview>& launchPreviews() { return g_previews; }

bool launchPreviewDrivesBand(int32_t player) { return g_previewBands[player & 3]; }

bool addLocalLaunchPreview(int32_t player, int32_t tick, int32_t unitType, int32_t level, int32_t pouchX,
                           int32_t pouchY, int32_t aimX, int32_t aimY)
{
    if (!previewAccepts(player, unitType)) {
        return false;
    }
    const Match* m = previewMatch();
    LaunchPreview p;
    p.player = player;
    p.unitType = unitType;
    p.level = level;
    // Casting time, network lag and drop are added to the launch tick. With no match, mode 2 is
    // assumed, so the lag is 0.
    p.targetTick = tick + previewLead(unitType) + launchPreviewLag(m != nullptr ? m->mode : 2, g_previewPing) +
                   LAUNCH_DROP_TICKS;
    p.confirmed = 1;
    // Current and previous start equal, so there is nothing to blend from.
    p.pouch[0] = p.previousPouch[0] = pouchX;
    p.pouch[1] = p.previousPouch[1] = pouchY;
    p.aim[0] = p.previousAim[0] = aimX;
    p.aim[1] = p.previousAim[1] = aimY;
    g_previews.push_back(p);
    return true;
}

bool updateLaunchPreview(int32_t player, int32_t unitType, int32_t level, int32_t tick, const int32_t aim[4],
                         int32_t confirmed)
{
    if (!previewAccepts(player, unitType)) {
        return false;
    }
    if (confirmed == 0) {
        // The player changed the card: drop the aims of the others.
        g_previews.erase(std::remove_if(g_previews.begin(), g_previews.end(),
                                        [&](const LaunchPreview& p) {
                                            return p.player == player && p.confirmed == 0 && p.unitType != unitType;
                                        }),
                         g_previews.end());
    }
    const Match* m = previewMatch();
    const int32_t now = m != nullptr ? m->tick : 0;
    const int32_t target = tick + previewLead(unitType) + LAUNCH_DROP_TICKS;
    const AimWindow window{aim[0], aim[1], aim[2], aim[3]};
    int32_t pouch[2];
    slingController().computeLaunchPouch(player & 1, unitType, window, pouch);
    for (LaunchPreview& p : g_previews) {
        if (p.player != player || p.unitType != unitType) {
            continue;
        }
        // The draw adds this back to the new target, so the ghost does not jump, and the rate then
        // works it off. With an old target of 130, a new one of 120 and now 100, the correction is
        // 10 over 20 ticks, so 1/60 for each draw. At one draw per tick, progress still reaches 1
        // at tick 120.
        p.tickCorrection = p.targetTick - target;
        // An update at or after its own target has nothing left to spread over.
        const int32_t left = target - now;
        p.rate = left > 0 ? static_cast<float>(p.tickCorrection) / static_cast<float>(left) * (1.0f / 30.0f) : 0.0f;
        p.targetTick = target;
        // Tests the state before this update, so the update that confirms an aim still moves it to
        // its final place, while an entry already confirmed keeps its path. The old place becomes
        // the start of a new blend.
        if (p.confirmed == 0) {
            p.previousPouch[0] = p.pouch[0];
            p.previousPouch[1] = p.pouch[1];
            p.previousAim[0] = p.aim[0];
            p.previousAim[1] = p.aim[1];
            p.pouch[0] = pouch[0];
            p.pouch[1] = pouch[1];
            p.aim[0] = aim[0];
            p.aim[1] = aim[1];
            p.fade = 0.0f;
            p.correction = 0.0f;
        }
        p.confirmed = confirmed;
        return true;
    }
    LaunchPreview p;
    p.player = player;
    p.unitType = unitType;
    p.level = level;
    p.targetTick = target;
    p.confirmed = confirmed;
    p.pouch[0] = p.previousPouch[0] = pouch[0];
    p.pouch[1] = p.previousPouch[1] = pouch[1];
    p.aim[0] = p.previousAim[0] = aim[0];
    p.aim[1] = p.previousAim[1] = aim[1];
    g_previews.push_back(p);
    const int32_t local = battleViewState().localPlayerIndex & 3;
    // With four players, partners differ in bit 1: 0 goes with 2, and 1 with 3. The listener is
    // told only when a new entry is made, not when an existing one moves.
    if (m != nullptr && m->settings.playerCount == 4 && player == (local ^ 2)) {
        partnerAimListener().setTeammateAimCard(unitType);
    }
    return true;
}

bool addScheduledLaunchPreview(int32_t tick, int32_t player, int32_t unitType, int32_t level,
                               const int32_t window[4])
{
    if (!previewAccepts(player, unitType)) {
        return false;
    }
    const AimWindow w{window[0], window[1], window[2], window[3]};
    int32_t pouch[2];
    // The pouch is derived from the whole window, but only its first two values are passed on as
    // the aim point.
    slingController().computeLaunchPouch(player & 1, unitType, w, pouch);
    return addLocalLaunchPreview(player, tick, unitType, level, pouch[0], pouch[1], window[0], window[1]);
}

void removeLaunchPreview(int32_t player, int32_t unitType)
{
    for (auto it = g_previews.begin(); it != g_previews.end(); ++it) {
        if (it->player == player && it->unitType == unitType) {
            // Erasing invalidates the iterator, so the search has to end here; a second matching
            // entry stays.
            g_previews.erase(it);
            return;
        }
    }
}

// Drops the ghost once the real unit has a visual to show instead. On false the list is unchanged.
bool handOverLaunchPreview(int32_t side, int32_t unitType, const GameObject* unit)
{
    if (unit == nullptr || unit->visual == nullptr || (side != 0 && side != 1) || !previewAccepts(side, unitType) ||
        prototypeCatalogue().unitPrototype(unitType)->visual == nullptr) {
        return false;
    }
    // Only a decided launch spawns a unit: an aim still in progress stays.
    for (auto it = g_previews.begin(); it != g_previews.end(); ++it) {
        // Matched by side, not by player, so with four players either partner's launch can be the
        // one handed over.
        if ((it->player & 1) == side && it->unitType == unitType && it->confirmed != 0) {
            g_previews.erase(it);
            return true;
        }
    }
    return false;
}

// The pointer leads into the list and is valid only until the next call that adds or removes
// entries, the draw pass included.
const LaunchPreview* findLaunchPreview(int32_t player, int32_t unitType)
{
    for (const LaunchPreview& p : g_previews) {
        if (p.player == player && p.unitType == unitType) {
            return &p;
        }
    }
    return nullptr;
}

UnitResources::Slot* findLaunchPreviewVisual(int32_t player, int32_t unitType)
{
    return findLaunchPreview(player, unitType) != nullptr ? UnitResources::get(player & 1, unitType) : nullptr;
}

void drawLaunchPreviews()
{
    resetLaunchPreviews();
    const Match* m = previewMatch();
    if (aimBattleOver(m)) {
        // Launches that never came stay out of the results.
        g_previews.clear();
        return;
    }
    const int32_t now = m != nullptr ? m->tick : 0;
    SlingController& sling = slingController();
    for (size_t i = 0; i < g_previews.size();) {
        LaunchPreview& p = g_previews[i];
        const int32_t lead = previewLead(p.unitType);
        // Grows to 0.5, so twice the fade runs from 0 to 1 as a blend weight. If lead and drop add
        // up to 40, each draw adds 0.025 and the blend is complete after 20. The lower bound of 1
        // prevents a division by zero.
        p.fade = std::min(p.fade + 1.0f / static_cast<float>(std::max(lead + LAUNCH_DROP_TICKS, 1)), 0.5f);
        float dir[2] = {previewFloat(p.aim[0] - p.pouch[0]), previewFloat(p.aim[1] - p.pouch[1])};
        float start[2] = {previewFloat(p.pouch[0]), previewFloat(p.pouch[1])};
        if (p.confirmed == 0) {
            // An aim in progress has no launch time yet, so its target moves along with the
            // current tick.
            p.targetTick = now + LAUNCH_DROP_TICKS;
            p.correction = 0.0f;
            const float w = 2.0f * p.fade;
            const float prevDir[2] = {previewFloat(p.previousAim[0] - p.previousPouch[0]),
                                      previewFloat(p.previousAim[1] - p.previousPouch[1])};
            const float prevStart[2] = {previewFloat(p.previousPouch[0]), previewFloat(p.previousPouch[1])};
            for (int k = 0; k < 2; ++k) {
                // Slides from the previous aim to the latest one, so an update does not make the
                // ghost jump.
                dir[k] = prevDir[k] + (dir[k] - prevDir[k]) * w;
                start[k] = prevStart[k] + (start[k] - prevStart[k]) * w;
            }
        }
        p.correction += p.rate;
        // Progress is 0 at 30 ticks before the target, 1 at the target and 2 at 30 ticks after it.
        // For target 120 with no corrections, tick 105 gives 0.5.
        float u = 1.0f - static_cast<float>(p.targetTick + p.tickCorrection - now) * (1.0f / 30.0f) + p.correction;
        p.progress = u;
        if (u > 2.0f) {
            g_previews.erase(g_previews.begin() + static_cast<std::ptrdiff_t>(i));
            // The next entry has moved into this index, so it must not be advanced.
            continue;
        }
        // A late launch waits at the end of its path until it is handed over or expires.
        u = std::min(u, 1.0f);
        const float d = easingFunctions[16](std::max(u, 0.0f), 0.0f, 1.0f, 0.3f);
        float position[2] = {start[0], start[1]};
        if (p.confirmed != 0) {
            const float length = std::hypot(dir[0], dir[1]);
            // A pouch lying exactly on the aim point has no direction; zeros avoid dividing by
            // zero.
            const float unit[2] = {length > 0.0f ? dir[0] / length : 0.0f, length > 0.0f ? dir[1] / length : 0.0f};
            // Draws the unit back against the launch direction by at most 0.15, and by nothing
            // once the move is complete.
            const float back = 0.3f * p.fade * (1.0f - d);
            position[0] = start[0] + dir[0] * d - unit[0] * back;
            position[1] = start[1] + dir[1] * d - unit[1] * back;
        }
        // With x as the first argument the angle is measured from the y axis: (0, 1) gives 0 and
        // (1, 0) a quarter turn.
        const float angle = std::atan2(dir[0], dir[1]);
        const GameObject* prototype = prototypeCatalogue().unitPrototype(p.unitType);
        const float size = prototype != nullptr ? prototype->initialTransform.scale[0] : 1.0f;
        float offset[3];
        // Copies, so that p is not read after this point; it would dangle if a call below changed
        // the list.
        const int32_t player = p.player;
        const int32_t unitType = p.unitType;
        sling.setBandPose(player, position, 2, size, angle, std::max(u, 0.0f), offset);
        g_previewBands[player & 3] = true;
        // The band's offset shifts the unit in x and y and alone supplies its depth.
        const float at[3] = {position[0] + offset[0], position[1] + offset[1], offset[2]};
        // Side 1 faces the other way, hence the extra half turn.
        aimPainter().drawUnit(player & 1, unitType, at, dir, (player & 1) != 0 ? angle + 3.14159265f : angle);
        ++i;
    }
}

}  // namespace kv
