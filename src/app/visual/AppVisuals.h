#pragma once

#include <cstdint>

#include "app/fight/FightSling.h"
#include "visual/world/BattleWorldSinks.h"

namespace kv {

// The battle screen's sling calls carried to the real sling controller: the
// screen keeps its own touch bookkeeping, the controller computes the aim
// window, the previews and the bands. The launch record is the controller's
// clamped window, valid while an aim it accepted is in progress.
class ControllerFightSling : public FightSling {
public:
    void selectCard(int32_t unitType, bool active) override;
    void beginAim(const float ground[3]) override;
    void drag(const float ground[3], int32_t unitType) override;
    void endDrag(const float ground[3], int32_t unitType) override;
    void release(bool launched, int32_t tick) override;
    void sendPendingPreview(int32_t tick) override;

private:
    void copyWindow();
    // The unit of the aim in progress: the screen deselects its card before
    // it reports the launch, and the launch preview still needs the unit.
    int32_t m_aimUnit = -1;
};

// The world's sinks in the application: sounds, effects and haptics as the
// live sinks do; the battle's ready, ended and overtime reach the battle
// screen (the world's listener replaced the screen's own on the match), and
// the battle's end pushes the results state over the battle screen; the
// battle logic, own index and home come from the battle screen's client
// logic. Toasts and floating numbers have nothing to show them yet and
// stay null.
class AppWorldSinks : public LiveBattleWorldSinks {
public:
    void battleScreen(ScreenEvent event, int32_t a, int32_t b) override;
    void pushResults(const BattleResult* result) override;
    // The level loaded under the pre-match state: its flags take the
    // battle's layout.
    void onStage(Stage stage, Match* match) override;
    // Onto the toast queue (the HUD panels' labels stay the battle screen's).
    void toast(const Toast& toast) override;
    int32_t floatingNumber(const FloatingNumber& number) override;
    // From the battle screen's client logic (none: a local battle).
    bool hasBattleLogic() const override;
    int32_t ownPlayerIndex() const override;
    // The emoji panel of the state on top shows the bubbles (none while
    // muted).
    void emojiBubble(int32_t player, int32_t emoji, const char* text, float seconds) override;
    bool emojiPanelShown() const override;
    bool hasHome() const override;
    int32_t homeTrophies() const override;
    // The battle screen's objective panel, which the item meter fills.
    bool rewardCounterPixel(float out[2]) const override;

    // The last local battle's summary (valid once one was pushed with one).
    bool hasLocalResult() const { return m_hasLocalResult; }
    const BattleResult& localResult() const { return m_localResult; }
    int32_t resultsPushed() const { return m_resultsPushed; }

private:
    // The players' names, clans and badges from the battle's avatars.
    static void copyBattlePlayers(Match& match);
    bool m_hasLocalResult = false;
    BattleResult m_localResult;
    int32_t m_resultsPushed = 0;
};

// Puts the visual side in place when graphics exist: the visual world as the
// battle runner with the application's sinks, the sling controller behind
// the battle screen, the aim previews as the client logic's battle view and
// the card timer's mesh. Removal restores the headless stand-ins.
void installAppVisuals();
void removeAppVisuals();
bool appVisualsInstalled();
// Units the side spawned in the current battle (the drawn world's count).
int32_t appSpawnedUnits(int32_t side);
AppWorldSinks& appWorldSinks();
ControllerFightSling& controllerFightSling();

}  // namespace kv
