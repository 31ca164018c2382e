#pragma once

#include <cstdint>

namespace kv {

class GameObject;
struct AimWindow;

// Where the world runner starts and stops the aim and sling state and
// announces incoming card plays. The base does nothing until the aim state
// installs its own.
class BattleAimHooks {
public:
    virtual ~BattleAimHooks();
    virtual void start();
    virtual void stop();
    virtual void onBattleReady(int32_t playerCount, int32_t localPlayerIndex);
    virtual void resetLaunchPreviews();
    // A card play that arrived before its tick: its landing marker shows until then.
    virtual void updateLaunchPreview(int32_t player, int32_t unitType, int32_t cardSlot, int32_t tick,
                                     const AimWindow& window);
    virtual void removeLaunchPreview(int32_t player, int32_t unitType);
    // A launch decided now that drops later (the world's scheduled launch).
    virtual void scheduleLaunchPreview(int32_t tick, int32_t player, int32_t unitType, int32_t level,
                                       const int32_t window[4]);
    // A unit spawned where its preview stood takes the preview's look.
    virtual void applyPreviewTo(int32_t side, int32_t unitType, GameObject* unit);
};

// The sling controller and the launch previews: what a battle with a
// screen installs (installVisualBattleRunner does).
class SlingAimHooks : public BattleAimHooks {
public:
    void start() override;
    void stop() override;
    void onBattleReady(int32_t playerCount, int32_t localPlayerIndex) override;
    void resetLaunchPreviews() override;
    void updateLaunchPreview(int32_t player, int32_t unitType, int32_t cardSlot, int32_t tick,
                             const AimWindow& window) override;
    void removeLaunchPreview(int32_t player, int32_t unitType) override;
    void scheduleLaunchPreview(int32_t tick, int32_t player, int32_t unitType, int32_t level,
                               const int32_t window[4]) override;
    void applyPreviewTo(int32_t side, int32_t unitType, GameObject* unit) override;
};
SlingAimHooks& slingAimHooks();

// Null: the silent base. Not owned.
void setAimHooks(BattleAimHooks* hooks);
BattleAimHooks& aimHooks();

}  // namespace kv
