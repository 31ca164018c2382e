/*
 * Greys a card and lays a dark clock wipe over it until the mana exceeds the card's total. Each
 * render turns the local player's mana into a wipe, updates the flag on the card nodes, then draws
 * a prefix of one shared mesh whose corners come from a uniform array. The mesh must be created
 * before drawing; without it the greying still works but no wipe appears.
 */
#include "visual/aim/CardTimer.h"

#include "battle/match/Match.h"
#include "battle/world/GameWorld.h"
#include "battle/world/WorldMatch.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/ShaderTable.h"
#include "visual/world/BattleViewState.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

f::Mesh* g_cardTimerMesh = nullptr;

// The triangles run backwards round the fan, so a shorter prefix drops the top right one first and
// keeps the top left one to the end.
const uint16_t kCardTimerIndices[15] = {0, 5, 6, 0, 4, 5, 0, 3, 4, 0, 2, 3, 0, 1, 2};

}  // namespace

CardTimerWipe computeCardTimerWipe(int32_t mana, int32_t total)
{
    CardTimerWipe wipe;
    if (total <= 0) {
        return wipe;
    }
    const float r = static_cast<float>(mana) / static_cast<float>(total);
    // At exactly 1 the card is still greyed, but its last triangle has shrunk to practically
    // nothing.
    if (r > 1.0f) {
        return wipe;
    }
    wipe.greyed = true;
    const float base[7][2] = {{0.0f, 0.0f},  {0.0f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
                              {-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.0f, -0.5f}};
    for (int i = 0; i < 7; ++i) {
        wipe.points[i][0] = base[i][0];
        wipe.points[i][1] = base[i][1];
    }
    // The paid share as a clockwise angle from the top; negative mana counts as none. The branches
    // split at the corner angles (45, 135, 225 and 315 degrees) and slide one point along the edge
    // the hand crosses. With mana 1 of 4 the angle is 90 degrees: point 2 moves to (0.5, 0) and 12
    // indices cover the remaining three quarters.
    const float b = std::max(r, 0.0f) * 6.2831855f;
    if (b < 0.7853982f) {
        wipe.points[1][0] = 0.5f * std::tan(b);
        wipe.indexCount = 15;
    } else if (b < 2.3561945f) {
        // Cosine over sine, because the tangent has no finite value at 90 degrees, inside this
        // branch.
        wipe.points[2][1] = -0.5f * std::cos(b) / std::sin(b);
        wipe.indexCount = 12;
    } else if (b < 3.926991f) {
        wipe.points[3][0] = -0.5f * std::tan(b);
        wipe.indexCount = 9;
    } else if (b < 5.4977875f) {
        wipe.points[4][1] = 0.5f * std::cos(b) / std::sin(b);
        wipe.indexCount = 6;
    } else {
        wipe.points[5][0] = 0.5f * std::tan(b);
        wipe.indexCount = 3;
    }
    return wipe;
}

void createCardTimerMesh()
{
    if (g_cardTimerMesh != nullptr) {
        return;
    }
    g_cardTimerMesh = new f::Mesh(f::kVertexP);
    g_cardTimerMesh->buffer.allocate(7, 15);
    float* vertices = reinterpret_cast<float*>(g_cardTimerMesh->buffer.vertices);
    // Only a number goes in: the positions arrive with each draw, so one upload serves every wipe.
    for (int i = 0; i < 7; ++i) {
        vertices[i * 3] = static_cast<float>(i);
    }
    for (int i = 0; i < 15; ++i) {
        g_cardTimerMesh->buffer.indices[i] = kCardTimerIndices[i];
    }
    g_cardTimerMesh->buffer.upload(false);
}

void releaseCardTimerMesh()
{
    delete g_cardTimerMesh;
    g_cardTimerMesh = nullptr;
}

f::Mesh* cardTimerMesh() { return g_cardTimerMesh; }

void drawCardTimerMesh(int32_t indexCount)
{
    if (g_cardTimerMesh != nullptr && indexCount > 0) {
        f::drawMesh(g_cardTimerMesh, std::min(indexCount, 15));
    }
}

void RendererCardTimer::init(f::UINode* cardNode, int32_t total, f::UINode* linkedNode)
{
    m_card = cardNode;
    m_total = total;
    m_linked = linkedNode;
}

void RendererCardTimer::render(f::UINode* node, f::Matrix4& matrix, const float /*colour*/[4])
{
    GameWorld* world = battleViewState().world;
    const Match* match = world != nullptr && world->match() != nullptr ? world->match()->getMatch() : nullptr;
    // Without a match the mana is 0, so a card with a positive total is greyed and fully covered.
    const int32_t mana = match != nullptr ? match->players[battleViewState().localPlayerIndex & 3].mana : 0;
    m_last = computeCardTimerWipe(mana, m_total);
    for (f::UINode* n : {m_card, m_linked}) {
        if (n != nullptr) {
            // The flag is rewritten on every render, so a value set elsewhere does not last.
            n->flags = m_last.greyed ? (n->flags | FLAG_GREYED) : (n->flags & ~FLAG_GREYED);
        }
    }
    if (node != nullptr) {
        drawWipe(m_last, node->w, node->h, matrix);
    }
}

void RendererCardTimer::drawWipe(const CardTimerWipe& wipe, float width, float height, const f::Matrix4& matrix)
{
    if (wipe.indexCount == 0) {
        return;
    }
    // The node's size as scale, its draw position as translation, under the 2D projection.
    f::Matrix4 place = f::Matrix4::identity();
    // The length of the matrix's first column; it scales both axes, and any rotation is dropped.
    const float drawScale = std::sqrt(matrix.m[0] * matrix.m[0] + matrix.m[1] * matrix.m[1]);
    place.m[0] = width * drawScale;
    place.m[5] = height * drawScale;
    place.m[12] = matrix.m[12];
    place.m[13] = matrix.m[13];
    const f::Matrix4 mvp = f::Draw2D::matrix() * place;
    f::ShaderTable::release();
    f::ShaderI* shader = f::ShaderTable::use(SHADER_SLOT);
    shader->setVec4(f::kUniformColor, 0.0f, 0.0f, 0.0f, 0.66f);
    shader->setMatrix4(f::kUniformMvp, mvp.m);
    shader->setVec2Array(f::kUniformSpecific11, &wipe.points[0][0], 7);
    drawCardTimerMesh(wipe.indexCount);
    f::ShaderTable::release();
    // Selects slot 13 again, the one the sprite drawing uses, so that later 2D draws do not run
    // with the wipe's shader.
    f::ShaderTable::use(13);
}

}  // namespace kv
