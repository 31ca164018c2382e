#pragma once

#include "battle/components/Component.h"

#include <cstdint>
#include <vector>

class b2Body;

namespace kv {

class BattleSounds;

struct CompPhysicalData {
    uint32_t flags;
    int32_t bodyType;  // 0 static, 1 kinematic, 2 dynamic
    float density;
    float friction;
    float restitution;
    float linearDamping;
    float angularDamping;
    float gravityScale;
    float groupValue;
    float spinFactor;
};

// The object's one rigid body: created from the saved parameters, changed
// through the live block, with a one-way contact rule and a temporary
// collision group.
class CompPhysical : public Component {
public:
    static constexpr int TYPE = 0;
    static constexpr int WORDS = 10;

    static constexpr uint32_t FLAG_STARTED = 1u << 0;
    static constexpr uint32_t FLAG_SENSOR = 1u << 1;
    static constexpr uint32_t FLAG_BULLET = 1u << 2;
    static constexpr uint32_t FLAG_FIXED_ROTATION = 1u << 3;
    static constexpr uint32_t FLAG_MIRRORED = 1u << 5;
    static constexpr uint32_t FLAG_ONE_WAY = 1u << 19;
    static constexpr uint32_t FLAG_TEMPORARY_GROUP = 1u << 21;
    static constexpr uint32_t FLAG_SPEED_LIMIT = 1u << 22;
    static constexpr uint32_t FLAG_DESTROYED = 1u << 31;

    struct RecentHit {
        int16_t unitId;
        int16_t tick;
    };

    CompPhysical(GameObject* owner, bool withDefaults);
    ~CompPhysical() override;

    int getType() const override { return TYPE; }
    int getCategory() const override { return 0; }
    const void* getSavedData() const override { return &m_saved; }
    void* getSavedData() override { return &m_saved; }
    const void* getData() const override { return &m_live; }
    void* getData() override { return &m_live; }
    void enable(bool byObject) override;
    void disable(bool byObject) override;
    void createPhysics(GameWorld* world) override;
    void destroyPhysics(GameWorld* world) override;
    void onPreSolve(Match* match, GameObject* other, b2Contact* contact, const b2Manifold* oldManifold) override;
    void tick(Match* match) override;
    void applyValue(int index, int bit) override;
    void writeState(b2StateStream& stream) const override;
    void readState(b2StateStream& stream) override;
    void resetData(GameWorld* world) override;
    void copySavedData(const Component& source) override;
    int getBlockWords() const override { return WORDS; }

    void applyCollisionFilter();
    uint16_t getCategoryBits() const { return static_cast<uint16_t>((m_live.flags >> 6) & 0x3Fu); }
    uint16_t getMaskBits() const { return static_cast<uint16_t>((m_live.flags >> 12) & 0x3Fu); }
    bool isMovingBackward() const;
    void applyPlacementOffset();
    // The object's current position from the body and its rotation from
    // the body angle, composed with the base rotation.
    void syncVisualRotation();
    // Per drawn frame: as syncVisualRotation, but an object with a unit
    // animation takes its rotation (and moved position) from its pose,
    // which plays its sounds there (null: silent).
    void computeVisualTransform(BattleSounds* sounds);

    b2Body* getBody() const { return m_body; }
    void setBody(b2Body* body) { m_body = body; }
    CompPhysicalData& saved() { return m_saved; }
    const CompPhysicalData& saved() const { return m_saved; }
    CompPhysicalData& live() { return m_live; }
    const CompPhysicalData& live() const { return m_live; }
    float* placementOffset() { return m_placementOffset; }
    int32_t mirrored() const { return m_mirrored; }
    // The facing flag: 1 while the unit faces -x (locomotion turns it).
    void setMirrored(int32_t facing) { m_mirrored = facing; }
    float angleReference() const { return m_angleReference; }
    std::vector<RecentHit>& recentHits() { return m_recentHits; }
    // The body's velocity as the last tick left it (raw 16.16 x, y).
    const int32_t* lastVelocity() const { return m_lastVelocity; }

private:
    CompPhysicalData m_saved{};
    b2Body* m_body = nullptr;
    CompPhysicalData m_live{};
    int32_t m_lastVelocity[2] = {0, 0};
    float m_angleReference = 0.0f;
    int32_t m_mirrored = 0;
    float m_placementOffset[3] = {0.0f, 0.0f, 0.0f};
    std::vector<RecentHit> m_recentHits;
    // The last rotation syncVisualRotation worked out and the bits it came
    // from: most bodies do not turn between frames, and the sine and the
    // normalising were most of a frame's cost for them.
    struct RotationMemo {
        bool valid = false;
        int32_t angle = 0;
        uint32_t reference = 0;
        uint32_t initial[4] = {0, 0, 0, 0};
        float rotation[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };
    RotationMemo m_rotationMemo;
};

} // namespace kv
