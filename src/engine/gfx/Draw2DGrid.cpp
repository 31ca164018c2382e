/*
 * Cuts a stretched panel or bar into pieces whose corners or caps keep their size, and hands each
 * grid to draw2dQuadRun as one run of quads. gridSpans splits one axis into three spans of
 * position and texture range; the nine-piece methods cross column spans with row spans, while the
 * three-piece method crosses one split axis with a single full span. Each piece gets a model
 * matrix and a UvRect at the same index in two local arrays. The texture has to be loaded before
 * the spans are worked out, since border sizes depend on its pixel size.
 */
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GridDefs.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/gfx/Texture.h"

namespace f {

float draw2dUiScale();
Matrix4 draw2dSpriteModel(const Vector3& position, Size2 size);
void draw2dQuadRun(Texture* texture, const Matrix4* models, const UvRect* rects, int32_t count, const Color& color,
                   bool colorAlways);

namespace {

// One stretch axis: three spans of position and texture coordinate.
struct GridSpan {
    float from, length, uvFrom, uvTo;
};

// Spans of an axis of extent `extent` centred on 0 with end sizes first and
// last and the texture range [uvStart, uvEnd] whose ends are uvFirst and
// uvLast long.
void gridSpans(GridSpan out[3], float extent, float first, float last, float uvStart, float uvEnd, float uvFirst,
               float uvLast) {
    // With extent 100, first 10 and last 20 the spans are -50 to -40, -40 to 30 and 30 to 50. With
    // extent 20 and the same ends the middle gets length -10 and runs from 0 back to -10, so the
    // spans still join but the middle is mirrored.
    out[0] = {-extent / 2, first, uvStart, uvStart + uvFirst};
    out[1] = {-extent / 2 + first, extent - first - last, uvStart + uvFirst, uvEnd - uvLast};
    out[2] = {extent / 2 - last, last, uvEnd - uvLast, uvEnd};
}

// The unit quad is sized first, then moved to (cx, cy), and only then taken through parent.
// Swapping the factors would apply the parent's rotation and scale before the piece has its size
// and place.
Matrix4 gridPieceMatrix(const Matrix4& parent, float cx, float cy, float w, float h) {
    Matrix4 local;
    local.m[0] = w;
    local.m[5] = h;
    local.m[10] = 1;
    local.m[12] = cx;
    local.m[13] = cy;
    local.m[15] = 1;
    return parent * local;
}

// Borders scale with the texture's pixel size: load it first.
float gridTexWidth(Texture* texture) {
    GfxCache::ensureLoaded(texture);
    // A null texture gives 0, so the borders get no size and the middle span takes the whole
    // extent.
    return texture ? texture->width : 0;
}
float gridTexHeight(Texture* texture) {
    GfxCache::ensureLoaded(texture);
    return texture ? texture->height : 0;
}

void nineGridSpans(Texture* texture, Size2 size, const Ui::Grid9Body& grid, GridSpan columns[3],
                   GridSpan rows[3]) {
    // borderSize runs left, top, right, bottom as fractions of the texture's size, but frameUv and
    // borderUv run left, right, top, bottom, so the indices differ on purpose. A left value of
    // 0.25 on a texture 64 wide gives a border of 16 units.
    const float left = grid.borderSize[0] * gridTexWidth(texture);
    const float top = grid.borderSize[1] * gridTexHeight(texture);
    const float right = grid.borderSize[2] * gridTexWidth(texture);
    const float bottom = grid.borderSize[3] * gridTexHeight(texture);
    gridSpans(columns, size.w, left, right, grid.frameUv[0], grid.frameUv[1], grid.borderUv[0], grid.borderUv[1]);
    gridSpans(rows, size.h, top, bottom, grid.frameUv[2], grid.frameUv[3], grid.borderUv[2], grid.borderUv[3]);
}

// Turns end points into origin and extent: u from 0.25 to 0.75 becomes u 0.25 with du 0.5.
UvRect gridUv(const GridSpan& column, const GridSpan& row) {
    return {column.uvFrom, row.uvFrom, column.uvTo - column.uvFrom, row.uvTo - row.uvFrom};
}

}  // namespace

void Draw2D::drawNineGrid(Texture* texture, const Vector3& centre, Size2 size, const Ui::Grid9Body& grid,
                          const Color& color, uint8_t skipCentre) {
    GridSpan columns[3], rows[3];
    nineGridSpans(texture, size, grid, columns, rows);
    Matrix4 models[9];
    UvRect rects[9];
    int32_t count = 0;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            // count moves on only past a filled entry, so leaving the centre out packs the other
            // eight pieces without a gap.
            if (c == 1 && r == 1 && (skipCentre & 1)) continue;
            // A span starts at an edge measured from the grid's centre, while a quad is centred on
            // its origin, hence the half length: a span from -50 with length 10 lands at centre.x
            // - 45.
            const Vector3 at{centre.x + columns[c].from + columns[c].length / 2,
                             centre.y + rows[r].from + rows[r].length / 2, centre.z};
            models[count] = draw2dSpriteModel(at, {columns[c].length, rows[r].length});
            rects[count++] = gridUv(columns[c], rows[r]);
        }
    draw2dQuadRun(texture, models, rects, count, color, false);
}

void Draw2D::drawNineGridTransformed(Texture* texture, const Matrix4& matrix, Size2 size, const Ui::Grid9Body& grid,
                                     const Color& color, uint8_t skipCentre) {
    GridSpan columns[3], rows[3];
    nineGridSpans(texture, size, grid, columns, rows);
    Matrix4 models[9];
    UvRect rects[9];
    int32_t count = 0;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            if (c == 1 && r == 1 && (skipCentre & 1)) continue;
            // No centre is added here: the offsets stay in the node's own frame and the matrix
            // carries them to their place, so a rotation turns the pieces as one panel.
            models[count] = gridPieceMatrix(matrix, columns[c].from + columns[c].length / 2,
                                            rows[r].from + rows[r].length / 2, columns[c].length, rows[r].length);
            rects[count++] = gridUv(columns[c], rows[r]);
        }
    draw2dQuadRun(texture, models, rects, count, color, true);
}

void Draw2D::drawNineGridRow(Texture* texture, const Vector3& centre, Size2 size, const Ui::Grid9Body& grid,
                             const Color& color, int32_t row) {
    GridSpan columns[3], rows[3];
    // A copy, because the middle row has to drop its top and bottom borders without touching the
    // caller's grid.
    Ui::Grid9Body body = grid;
    // The middle row stretches over the whole height.
    if (row == 0) body.borderSize[1] = body.borderSize[3] = 0;
    nineGridSpans(texture, size, body, columns, rows);
    // Just the sign of row counts: -1 gives index 0, 0 gives 1 and 1 gives 2.
    const int r = row < 0 ? 0 : (row > 0 ? 2 : 1);
    // The middle row keeps the middle v range of the frame.
    GridSpan span = rows[r];
    if (row == 0) {
        span.uvFrom = grid.frameUv[2] + grid.borderUv[2];
        span.uvTo = grid.frameUv[3] - grid.borderUv[3];
    }
    Matrix4 models[3];
    UvRect rects[3];
    for (int c = 0; c < 3; ++c) {
        const Vector3 at{centre.x + columns[c].from + columns[c].length / 2, centre.y + span.from + span.length / 2,
                         centre.z};
        models[c] = draw2dSpriteModel(at, {columns[c].length, span.length});
        rects[c] = gridUv(columns[c], span);
    }
    draw2dQuadRun(texture, models, rects, 3, color, false);
}

void Draw2D::drawThreeGridTransformed(Texture* texture, const Matrix4& matrix, Size2 size, const Ui::Grid3Body& grid,
                                      const Color& color, bool vertical) {
    GridSpan spans[3];
    // Caps are fractions of the texture's size along the stretch axis: capSize 0.25 on a texture
    // 40 high gives a vertical cap of 10 units.
    const float scale = vertical ? gridTexHeight(texture) : gridTexWidth(texture);
    const float first = grid.capSize[0] * scale, last = grid.capSize[1] * scale;
    Matrix4 models[3];
    UvRect rects[3];
    if (vertical) {
        gridSpans(spans, size.h, first, last, grid.frameUv[2], grid.frameUv[3], grid.capUv[0], grid.capUv[1]);
        // Across the stretch axis one span takes the full width and the frame's whole u range, so
        // the caps widen with the bar.
        const GridSpan across{-size.w / 2, size.w, grid.frameUv[0], grid.frameUv[1]};
        for (int i = 0; i < 3; ++i) {
            const GridSpan& s = spans[i];
            models[i] = gridPieceMatrix(matrix, 0, s.from + s.length / 2, size.w, s.length);
            rects[i] = gridUv(across, s);
        }
    } else {
        gridSpans(spans, size.w, first, last, grid.frameUv[0], grid.frameUv[1], grid.capUv[0], grid.capUv[1]);
        const GridSpan across{-size.h / 2, size.h, grid.frameUv[2], grid.frameUv[3]};
        for (int i = 0; i < 3; ++i) {
            const GridSpan& s = spans[i];
            models[i] = gridPieceMatrix(matrix, s.from + s.length / 2, 0, s.length, size.h);
            rects[i] = gridUv(s, across);
        }
    }
    draw2dQuadRun(texture, models, rects, 3, color, true);
}

void Draw2D::drawThreeGridAdditive(Texture* texture, const Matrix4& matrix, Size2 size, const Ui::Grid3Body& grid,
                                   const Color& color, bool vertical, const Color& addColor) {
    // Read once and passed to both begin calls, so the UI scale stays as it was. Each begin also
    // replaces the projection, so one set through setMatrix does not outlast this method.
    const float uiScale = draw2dUiScale();
    begin(16, uiScale);
    // Slot 16 knows u_additive under kUniformColor2. It is set after begin and before the pieces,
    // which all share it.
    ShaderTable::use(16)->setVec4(kUniformColor2, addColor.r, addColor.g, addColor.b, addColor.a);
    drawThreeGridTransformed(texture, matrix, size, grid, color, vertical);
    begin(13, uiScale);
}

}  // namespace f
