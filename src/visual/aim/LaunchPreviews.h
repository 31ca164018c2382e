#pragma once

#include "visual/resources/UnitResources.h"

#include <cstdint>
#include <vector>

namespace kv {

class GameObject;

// A unit about to be launched, shown ahead of its spawn: a ghost flying
// from the sling pouch along the aim, reaching its end at the target tick.
struct LaunchPreview {
    int32_t player = 0;
    int32_t unitType = 0;
    int32_t level = 0;
    int32_t targetTick = 0;
    int32_t confirmed = 0;
    int32_t pouch[2] = {0, 0};  // 16.16
    int32_t aim[2] = {0, 0};
    int32_t previousPouch[2] = {0, 0};
    int32_t previousAim[2] = {0, 0};
    float progress = 0.0f;
    float fade = 0.0f;
    float rate = 0.0f;
    float correction = 0.0f;
    int32_t tickCorrection = 0;
};

// Ticks from a launch decision to its drop.
constexpr int32_t LAUNCH_DROP_TICKS = 30;

// The network lag added to local launches, in ticks: ping / 16 online,
// 0 in the offline battle modes 2 and 3.
int32_t launchPreviewLag(int32_t battleMode, int32_t pingMs);
// The keep-alive ping the online layer measures (0 until it reports).
void setLaunchPreviewPing(int32_t pingMs);

void resetLaunchPreviews();
void clearLaunchPreviews();
// A decided launch of this client (or of the built-in opponent). False for
// a player outside 0..3 or a unit type without a prototype.
bool addLocalLaunchPreview(int32_t player, int32_t tick, int32_t unitType, int32_t level, int32_t pouchX,
                           int32_t pouchY, int32_t aimX, int32_t aimY);
// Another player's aim (unconfirmed) or launch (confirmed). Values from the
// network: a player outside 0..3 or a unit type without a prototype is
// ignored (false); one preview per player and unit type.
bool updateLaunchPreview(int32_t player, int32_t unitType, int32_t level, int32_t tick, const int32_t aim[4],
                         int32_t confirmed);
// A launch decided now that drops later (the world listener's scheduled
// launch): the pouch from the aim window, flying to its anchor.
bool addScheduledLaunchPreview(int32_t tick, int32_t player, int32_t unitType, int32_t level,
                               const int32_t window[4]);
void removeLaunchPreview(int32_t player, int32_t unitType);
// A unit of a side spawned: the decided launch previewed for it (a player of
// that side, the unit type) hands over to the unit when both the previewed
// unit type and the new unit are drawn (have visual components). The ghost
// is the unit type drawn in its resting pose, the look a new unit starts
// with, so nothing more is copied; the preview goes so the ghost never
// doubles the unit it announced. True when a preview was handed over.
bool handOverLaunchPreview(int32_t side, int32_t unitType, const GameObject* unit);
const LaunchPreview* findLaunchPreview(int32_t player, int32_t unitType);
// The unit type's visual resource for the preview's side when a preview of
// that player and unit type exists; null otherwise (or before the unit
// resources exist).
UnitResources::Slot* findLaunchPreviewVisual(int32_t player, int32_t unitType);
const std::vector<LaunchPreview>& launchPreviews();
// True when a preview posed the player's band in the last drawing.
bool launchPreviewDrivesBand(int32_t player);
// Advances and draws every preview (bands through the sling, ghosts
// through the aim painter); previews more than 30 ticks late go.
void drawLaunchPreviews();

}  // namespace kv
