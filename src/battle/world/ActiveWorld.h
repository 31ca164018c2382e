#pragma once

#include "battle/world/VisualBoundsTree.h"
#include "physics/dynamics/b2WorldCallbacks.h"

#include <cstdint>
#include <vector>

namespace kv {

class BattleSounds;
class GameObject;
class Match;

// The per-frame sorting of the world's live objects for the visual side:
// 13 draw-layer lists, two rows of animated units and the flagged and
// marked lists, refilled after every advance of the battle world. It owns
// no objects. As a fixture query callback and as a traversal listener of the
// visual bounds tree it files what a region query meets by the same rules.
class ActiveWorld : public b2QueryCallback, public VisualBoundsTree::TraverseListener {
public:
    static constexpr int LAYERS = 13;

    using ObjectList = std::vector<GameObject*>;

    ActiveWorld() = default;
    ~ActiveWorld() override;
    ActiveWorld(const ActiveWorld&) = delete;
    ActiveWorld& operator=(const ActiveWorld&) = delete;

    // Room for a full battle in every list (so a frame allocates nothing); frame stamp 1.
    void init();
    void deinit();

    // Starts a frame with the blend factor, empties the per-frame lists and
    // files the world's own objects.
    void beginFrame(Match* match, float factor, const ObjectList& worldObjects);
    // Off, a frame files nothing and computes no render matrix; it still
    // ticks, poses and moves every transform as a drawn frame does, since
    // the simulation reads them (on by default).
    void setDrawing(bool drawing) { m_drawing = drawing; }
    bool drawing() const { return m_drawing; }
    // Where the poses of gathered units play their sounds (null: silent).
    void setSounds(BattleSounds* sounds) { m_sounds = sounds; }
    // Files every object of the list; objects without a body but with a
    // visual are ticked here.
    void gatherObjects(Match* match, const ObjectList& objects);
    // Files one object that has a physical component; the fixture (or
    // null) stands in for a missing body.
    void gatherPhysicalObject(GameObject* object, b2Fixture* fixture);
    // Files an object met in the visual bounds tree.
    void gatherTreeObject(GameObject* object);
    // Takes a departing object out of the lists that outlive a frame.
    void removeObject(GameObject* object);

    // Files each object once per frame, however many of its fixtures the query meets.
    bool ReportFixture(b2Fixture* fixture) override;
    // Files the node's object (gatherTreeObject); always goes on.
    bool onNode(VisualBoundsTree& tree, int32_t node) override;

    const ObjectList& layer(int index) const { return m_layers[index]; }
    const ObjectList& keptList() const { return m_kept; }
    const ObjectList& flaggedList() const { return m_flagged; }
    const ObjectList& markedList() const { return m_marked; }
    const ObjectList& animatedUnits(int row) const { return m_animated[row]; }
    int32_t frameStamp() const { return m_frameStamp; }
    void setFrameStamp(int32_t stamp) { m_frameStamp = stamp; }
    float frameFactor() const { return m_frameFactor; }

private:
    void fileVisual(GameObject* object);
    // The render matrix from the object's own transform, or when not
    // drawing only what computing it leaves in the transforms.
    void refreshMatrix(GameObject* object) const;
    void refreshChildMatrix(GameObject* object) const;

    ObjectList m_layers[LAYERS];
    ObjectList m_kept;
    ObjectList m_flagged;
    ObjectList m_marked;
    ObjectList m_spare;
    ObjectList m_animated[2];
    int32_t m_frameStamp = 0;
    float m_frameFactor = 0.0f;
    BattleSounds* m_sounds = nullptr;
    bool m_drawing = true;
};

} // namespace kv
