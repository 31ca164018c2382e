#pragma once

#include "engine/ui/UINode.h"

#include <cstdint>

namespace f {
class Mesh;
}

namespace kv {

// The clock wipe over a card the mana does not cover yet: the seven points
// of the fan (centre, top middle, the corners clockwise, the top middle
// again; in card sizes) with the moved one, and how many of the shared
// mesh's 15 indices to draw (3 per triangle).
struct CardTimerWipe {
    bool greyed = false;
    int32_t indexCount = 0;  // 0: nothing drawn
    float points[7][2] = {};
};

// mana / total decides: above 1 ungreyed and nothing drawn; otherwise
// greyed, covering the share not yet paid. A total of 0 or less (an
// empty slot) draws and greys nothing.
CardTimerWipe computeCardTimerWipe(int32_t mana, int32_t total);

// The shared seven-vertex mesh (x holds the vertex number).
void createCardTimerMesh();
void releaseCardTimerMesh();
f::Mesh* cardTimerMesh();
void drawCardTimerMesh(int32_t indexCount);

// A card slot's custom renderer: greys the card (flag 0x200 on the card
// node and its linked node) and draws the wipe for the local player's mana.
class RendererCardTimer : public f::UINodeCustomRenderer {
public:
    static constexpr uint32_t FLAG_GREYED = 0x200;
    static constexpr int32_t SHADER_SLOT = 50;

    void init(f::UINode* cardNode, int32_t total, f::UINode* linkedNode = nullptr);
    void render(f::UINode* node, f::Matrix4& matrix, const float colour[4]) override;
    // Draws a wipe over a node of that size at the matrix's position (and
    // scale) under the 2D projection; nothing for an empty wipe.
    static void drawWipe(const CardTimerWipe& wipe, float width, float height, const f::Matrix4& matrix);
    // The wipe of the last render.
    const CardTimerWipe& lastWipe() const { return m_last; }

private:
    int32_t m_total = 0;
    f::UINode* m_card = nullptr;
    f::UINode* m_linked = nullptr;
    CardTimerWipe m_last;
};

}  // namespace kv
