#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "engine/anim/UIAnim.h"

namespace kv {

class CompAnimSimple;
class CompParticle;
class GameObject;
class GameWorld;

// One reward of an opened chest: kind 0 a resource (id 0 gold, 1 gems, 2 the
// extra single reward), kind 1 a card (id: its unit type).
struct ChestReward {
    int32_t kind = 0;
    int32_t id = 0;
    int32_t item = 0;
    int32_t amount = 0;
};

// Moves the chest's body and lid objects of the scene's level with two
// trees: a looping idle hop and the one-shot opening (squash, jump, lid
// springing open; a second squash and jump from 0.9 s for every further
// reward). The trees draw nothing: their nodes only place the objects.
class ChestAnim : public UIAnim::Listener {
public:
    static constexpr float OpeningLength = 8.0f;
    static constexpr float IdleLength = 3.3f;
    static constexpr float RewindTime = 0.9f;

    // The level's objects the scene moves and dresses, in lookup order.
    enum Object {
        Body = 0,   // CHEST0
        Extra2,
        Extra3,
        Extra4,
        Lid,        // CHEST1
        Extra0,
        Extra1,
        Extra5,
        BodyFollower,  // CHEST2
        LidFollower,   // CHEST3
        Glow,          // CHEST4
        Burst,         // FX0
        ObjectCount
    };
    static const char* const ObjectNames[ObjectCount];

    ChestAnim();
    ~ChestAnim() override;
    ChestAnim(const ChestAnim&) = delete;
    ChestAnim& operator=(const ChestAnim&) = delete;

    // False (nothing built) when the level lacks one of the objects.
    bool start(GameWorld* world, int32_t chestType, bool boosted);
    bool setup(GameWorld* world, int32_t chestType, bool boosted, float lidLoopLength);
    void setOpenTime(bool force, float time);
    // Rarity 1-3 their own picture and burst; anything else the plain one.
    void setGlow(int32_t rarity);
    void clear();
    // dt 0 runs the idle hop a fixed 1/60 s; otherwise the opening by dt.
    void update(float dt);
    void drawAnimNode(UIAnim& node, const float world[16]) override;
    void render() {}

    float openTime() const { return m_opening.time; }
    bool ready() const { return m_ready; }
    GameObject* object(Object which) const { return m_objects[which]; }
    CompAnimSimple* boostGlow() const { return m_boost; }
    float glowValue() const;
    // The burst effect the last setGlow chose, and its picture's path.
    int32_t burstEffect() const { return m_burstEffect; }
    const char* glowPicture() const { return m_glowPicture; }

private:
    void dress(int32_t chestType);
    void buildOpening();
    void buildIdle();

    GameObject* m_objects[ObjectCount] = {};
    CompAnimSimple* m_boost = nullptr;
    // The boost pulse's phase: one scene runs at a time, each from 0.
    float m_boostPhase = 0.0f;
    UIAnim m_opening;
    UIAnim m_idle;
    bool m_ready = false;
    int32_t m_burstEffect = -1;
    const char* m_glowPicture = nullptr;
};

// The chest opening's own small world: the level "chest0.bin" run offline
// on the world runner, the chest dressed for its type, cards flung out as
// real units and gold and gems as tumbling tokens.
class ChestWorld {
public:
    static constexpr int32_t UnitTypes = 100;
    // Token unit types: one gold, ten gold, (unused), one gem, ten gems; 65
    // is the extra single reward.
    static constexpr int32_t GoldToken = 67;
    static constexpr int32_t TenGoldToken = 68;
    static constexpr int32_t GemToken = 70;
    static constexpr int32_t TenGemToken = 71;
    static constexpr int32_t ExtraToken = 65;
    static constexpr int32_t FirstTokenType = 67;
    static constexpr int32_t LastTokenType = 71;
    // The most a reward shows as tokens; the menu's counter keeps the rest.
    static constexpr int32_t MostShown = 99;

    struct UnitRecord {
        int16_t idleDelay = -1;
        int16_t idleSwitch = -1;  // 0: idle animations on
        int32_t idleRange = 0;
        int32_t launchX = 0;  // 16.16
        int32_t launchY = 0;
    };
    struct Filter {
        uint16_t category;
        uint16_t mask;
    };

    ChestWorld();
    virtual ~ChestWorld();
    ChestWorld(const ChestWorld&) = delete;
    ChestWorld& operator=(const ChestWorld&) = delete;

    // Chest type: the chest model table's row, 0..18. A running scene is
    // stopped first.
    void start(int32_t chestType, int32_t boosted);
    // A card's models before the scene starts (kept across the start,
    // which stops the world before).
    void preloadUnit(int32_t unitType);
    void showReward(const ChestReward& reward);
    // Back to 0.9 s: the second squash and jump play again.
    void rewindOpening(int32_t force);
    // The opening tree's clock (the menu reveals a reward past 1.1 s).
    float getAnimTime() const;
    // speed 0 while the chest waits (idle hop), 1 while it opens.
    void update(float dt, float speed);
    void render();
    // releaseTarget also destroys the clan chest's label target.
    void stop(int32_t releaseTarget);

    bool started() const { return m_started; }
    // Started, the level whole and the runner's world still this scene's.
    bool running() const;
    ChestAnim& anim() { return m_anim; }
    const std::set<GameObject*>& tokens() const { return m_tokens; }
    const UnitRecord& unitRecord(int32_t unitType) const;
    // Whether a card of the record plays an idle animation at this age,
    // with this frame's draw of the C generator.
    static bool idleDue(const UnitRecord& record, int32_t age, int32_t draw);
    // A frame of the tokens: each one's collision layer for its depth, its
    // drift in depth and its drawn turn (update does it after the step).
    void updateTokens();
    // The tokens an amount shows: its last two digits, 99 for 100 or more.
    static int32_t shownAmount(int32_t amount);
    // A token's collision filter for its depth: neighbouring layers touch.
    static Filter depthFilter(float depth);

private:
    void spawnTokens(int32_t count, int32_t unitType);
    void spawnCard(int32_t unitType);
    void refreshTokenLayer(GameObject* token) const;
    void tumbleTokens();
    bool ownsWorld() const;
    // stop without forgetting the preloaded cards (a start restarts).
    void teardown(bool releaseTarget);

    ChestAnim m_anim;
    UnitRecord m_units[UnitTypes];
    std::set<GameObject*> m_tokens;
    std::vector<int32_t> m_preloaded;
    bool m_started = false;
    uint32_t m_generation = 0;
};

}  // namespace kv
