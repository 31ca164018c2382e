#pragma once

#include <cstdint>
#include <string>

namespace kv {

class Match;

// What the running world shows and tells beyond its own drawing: effects,
// sounds, haptics, toasts, floating numbers and the screens above (battle
// screen, results). The base does nothing: the null sinks of benchmarks and
// of a world nobody watches. The screens install theirs.
class BattleWorldSinks {
public:
    enum Stage { WORLD_CREATED = 0, LEVEL_LOADED = 1, BATTLE_READY = 2, BATTLE_ENDED = 3 };
    // A unit type's sounds (selector: the owner's type for UNIT_SPAWN, whose
    // own entry plays when it has one).
    enum UnitSound {
        UNIT_DEATH = 0,
        UNIT_SPAWN = 1,
        UNIT_HEAVY_HIT = 2,
        LIGHT_HIT = 3,
        UNIT_ATTACH = 4,
        UNIT_CONTACT = 5,
        UNIT_MOTION = 6,
        UNIT_MOTION_FULL = 7,
    };
    // What the battle screen hears (it draws them itself).
    enum ScreenEvent {
        SCREEN_BATTLE_READY = 0,
        SCREEN_BATTLE_ENDED = 1,
        SCREEN_CARD_SLOTS = 2,
        SCREEN_TEAMMATE_CARDS = 3,
        SCREEN_OVERTIME = 4,
        SCREEN_DAMAGE = 5,
        SCREEN_TUTORIAL = 6,
        // Every step while the battle runs: the screen's pending plays.
        SCREEN_TICK = 7,
        // A full state restored the battle: a = ticks it moved the match,
        // b = 1 when the logic's catch-up flag is clear (the analytics'
        // full-sync report); the screen refreshes its cards and reveals.
        SCREEN_CAUGHT_UP = 8,
    };
    struct Toast {
        int32_t style = 1;
        std::string text;
        int32_t icon = -1;
        float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float extra = 0.0f;
        float seconds = 2.0f;
        float fade = 0.3f;
        int32_t panelSide = -1;  // >= 0: shown at that side's HUD panel
    };
    struct FloatingNumber {
        int32_t side = 0;
        int32_t amount = 0;
        int32_t bonus = 0;
        int32_t reference = 0;
        float position[3] = {0.0f, 0.0f, 0.0f};
        float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        int32_t previous = -1;
    };

    virtual ~BattleWorldSinks();
    virtual void onStage(Stage stage, Match* match);
    virtual void effect(int32_t index, const float position[3], const float direction[3], float scale);
    virtual void sound(int32_t index, float impact, float volume, float pitch);
    virtual void unitSound(UnitSound kind, int32_t unitType, int32_t selector);
    virtual void collisionSound(int32_t materialA, int32_t materialB, float strength);
    // An object's looping sound at the intensity (0: inactive, stops it).
    virtual void loopSound(uint64_t objectKey, int32_t unitType, float intensity);
    virtual void haptic(int32_t kind);
    virtual void toast(const Toast& toast);
    // A handle to update the number with later; -1 when none is shown.
    virtual int32_t floatingNumber(const FloatingNumber& number);
    virtual void battleScreen(ScreenEvent event, int32_t a, int32_t b);
    // The results state over the battle screen; the summary only for a local
    // battle against the built-in opponent (else null).
    struct BattleResult;
    virtual void pushResults(const BattleResult* result);
    virtual void music(float me, float closeToMe, float enemy, float closeToEnemy);
    // Emoji bubbles: text null shows the emoji's own bubble.
    virtual void emojiBubble(int32_t player, int32_t emoji, const char* text, float seconds);
    // Whether the battle logic runs (events for the screens need it) and the
    // own player index in it.
    virtual bool hasBattleLogic() const;
    virtual int32_t ownPlayerIndex() const;
    // The emoji panel's mute switch and whether an emoji panel is on top.
    virtual bool emojiPanelShown() const;
    // The player's home (a local battle's result needs its trophies).
    virtual bool hasHome() const;
    virtual int32_t homeTrophies() const;
    // Where the battle screen's reward counter sits, in screen pixels (y
    // down); false when no screen shows one.
    virtual bool rewardCounterPixel(float out[2]) const;
};

struct BattleWorldSinks::BattleResult {
    bool won = false;
    int32_t ownScore = 0;
    int32_t opponentScore = 0;
    int32_t trophiesGained = 0;
    int32_t newTrophies = 0;
    bool opponentChangeSet = false;
    int32_t opponentChange = 0;
    int32_t extraReward = 0;  // 0 none
    int32_t chestKind = 255;  // 255 none
};

// The result of a local battle against the built-in opponent of the profile.
BattleWorldSinks::BattleResult buildLocalBattleResult(int32_t profile, int32_t ownScore, int32_t opponentScore,
                                                      int32_t avatarTrophies);

// Sinks that reach the real audio engine and the running particle manager;
// screens, toasts and numbers stay null until the screens install theirs.
class LiveBattleWorldSinks : public BattleWorldSinks {
public:
    void effect(int32_t index, const float position[3], const float direction[3], float scale) override;
    void sound(int32_t index, float impact, float volume, float pitch) override;
    void unitSound(UnitSound kind, int32_t unitType, int32_t selector) override;
    void collisionSound(int32_t materialA, int32_t materialB, float strength) override;
    void loopSound(uint64_t objectKey, int32_t unitType, float intensity) override;
    void haptic(int32_t kind) override;
    void music(float me, float closeToMe, float enemy, float closeToEnemy) override;
    void onStage(Stage stage, Match* match) override;
};

}  // namespace kv
