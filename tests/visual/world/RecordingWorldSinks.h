/*
 * Collects what the battle world asks of its outlets, so a test can drive the world and then read
 * the requests back. Requests are appended to public lists or counted, while the queries at the
 * end answer from plain fields (logic, panel, own) that a test sets beforehand. Nothing here
 * resets itself: a test that reuses an instance clears the lists it reads or assigns a fresh
 * object.
 */
#pragma once

// Sinks of the battle world that remember what the world asked for.

#include "visual/world/BattleWorldSinks.h"

#include <string>
#include <vector>

namespace worldtest {

class RecordingWorldSinks : public kv::BattleWorldSinks {
public:
    struct Effect {
        int32_t index;
        float position[3];
        float scale;
    };
    std::vector<Stage> stages;
    std::vector<Effect> effects;
    std::vector<int32_t> sounds;
    std::vector<std::pair<int32_t, int32_t>> unitSounds;  // (kind, unit type)
    std::vector<int32_t> haptics;
    std::vector<Toast> toasts;
    std::vector<FloatingNumber> numbers;
    std::vector<std::pair<int32_t, int32_t>> bubbles;  // (player, emoji)
    int32_t resultsPushed = 0;
    bool resultSummary = false;
    BattleResult lastResult;
    int32_t musicCalls = 0;
    std::vector<std::pair<ScreenEvent, int32_t>> screens;  // (event, first value), the per-step hook left out
    bool logic = true;
    bool panel = true;
    int32_t own = 0;
    int32_t nextHandle = 0;

    void onStage(Stage stage, kv::Match*) override { stages.push_back(stage); }
    void effect(int32_t index, const float position[3], const float*, float scale) override
    {
        // Copies the three coordinates out of the caller's array, so the record does not depend on
        // that array afterwards.
        effects.push_back({index, {position[0], position[1], position[2]}, scale});
    }
    void sound(int32_t index, float, float, float) override { sounds.push_back(index); }
    void unitSound(UnitSound kind, int32_t unitType, int32_t) override { unitSounds.push_back({kind, unitType}); }
    void haptic(int32_t kind) override { haptics.push_back(kind); }
    void toast(const Toast& toast) override { toasts.push_back(toast); }
    int32_t floatingNumber(const FloatingNumber& number) override
    {
        numbers.push_back(number);
        // A number that names an earlier handle (0 or more) keeps it; otherwise a new one is dealt
        // from 0 upward, so two unrelated numbers get 0 and 1.
        return number.previous >= 0 ? number.previous : nextHandle++;
    }
    void pushResults(const BattleResult* result) override
    {
        ++resultsPushed;
        // A null result still counts as a push; lastResult then keeps its earlier value, so check
        // resultSummary before reading it.
        resultSummary = result != nullptr;
        if (result != nullptr) {
            lastResult = *result;
        }
    }
    void music(float, float, float, float) override { ++musicCalls; }
    void battleScreen(ScreenEvent event, int32_t a, int32_t) override
    {
        if (event != SCREEN_TICK) {
            screens.push_back({event, a});
        }
    }
    void emojiBubble(int32_t player, int32_t emoji, const char*, float) override { bubbles.push_back({player, emoji}); }
    bool hasBattleLogic() const override { return logic; }
    int32_t ownPlayerIndex() const override { return own; }
    bool emojiPanelShown() const override { return panel; }
};

}  // namespace worldtest
