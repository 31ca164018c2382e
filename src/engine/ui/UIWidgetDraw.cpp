// Drawing of the widgets. Everything draws through Draw2D and only while 2D
// drawing is running (a render without a graphics state draws nothing).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/TextureOffscreen.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIDrawAudit.h"
#include "engine/ui/UIHost.h"
#include "engine/ui/UIReadableText.h"
#include "engine/ui/UITextLayout.h"
#include "engine/ui/UIWidgets.h"

namespace f {

namespace {

// Shader indices handed to ShaderTable::use. The sprite shader is the resting one: a widget that
// restarts the 2D pass with another goes back to it before it returns.
constexpr int32_t kUiSpriteShader = 13;
constexpr int32_t kUiGreyShader = 15;
constexpr int32_t kUiAdditiveShader = 16;
constexpr int32_t kUiMultiOffsetShader = 20;
constexpr int32_t kUiMaskShader = 21;
constexpr int32_t kUiCutoffShader = 22;
// The flags that make a widget change shader: 0x200 grey, 0x400 additive, 0x800 multi offset,
// 0x1000 mask, 0x2000 cutoff. One test against this mask at the end of a draw decides whether the
// sprite shader has to be brought back.
constexpr uint32_t kUiSpecialShaders = 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000;

// Both halves are needed: the graphics state is dereferenced for scissor and blend changes, and a
// negative shader index means that no 2D pass is running.
bool uiDrawing() { return g_gfxState != nullptr && Draw2D::currentShader() >= 0; }

// UI units per screen pixel. Lengths are divided by it to get pixels, so a scale that is zero,
// negative or not a number falls back to 1.
float uiDrawScale() { return g_screenMetrics.uiScale > 0.0f ? g_screenMetrics.uiScale : 1.0f; }

// The vertical scale of a node's frame (its matrix's y axis).
float uiFrameScale(const Matrix4& matrix)
{
    // The length of the y axis does not change when the node rotates, so a turned node of scale 2
    // still gives 2.
    return std::sqrt(matrix.m[4] * matrix.m[4] + matrix.m[5] * matrix.m[5] + matrix.m[6] * matrix.m[6]);
}

// Ends the running 2D pass and begins another with the given shader. The shader is returned so
// that the caller can set its uniforms after the switch and before the mesh that reads them is
// drawn.
ShaderI* uiRestart2D(int32_t shader)
{
    Draw2D::end();
    Draw2D::begin(shader, uiDrawScale());
    return ShaderTable::use(shader);
}

// The node matrix stretched over a w x h quad, optionally moved along its
// own axes first.
Matrix4 uiQuadModel(const Matrix4& m, float w, float h, float dx = 0, float dy = 0)
{
    // The move takes its axes from m and not from the stretched copy, so dx and dy stay in node
    // units: under a frame scaled by 2, dx = 10 moves the quad 20 units, whatever w is.
    Matrix4 q = m;
    q.m[12] += m.m[0] * dx + m.m[4] * dy;
    q.m[13] += m.m[1] * dx + m.m[5] * dy;
    q.m[14] += m.m[2] * dx + m.m[6] * dy;
    // Only the x and y axes are stretched. The translation stays, so the quad grows evenly around
    // its centre.
    for (int i = 0; i < 4; ++i) {
        q.m[i] *= w;
        q.m[4 + i] *= h;
    }
    return q;
}

// Length of the x axis, for labels and rectangles that are drawn outside the node's frame and have
// to be scaled by hand.
float uiMatrixScale(const Matrix4& m) { return std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1]); }

Color uiColour(const float c[4]) { return Color{c[0], c[1], c[2], c[3]}; }

// An own colour replaces the draw colour completely, alpha included, so a fade that arrives
// through the draw colour does not reach the result.
Color uiPick(const UINode& node, const float colour[4])
{
    return (node.flags & UINode::OwnColour) != 0 ? Color{node.r, node.g, node.b, node.a} : uiColour(colour);
}

UvRect uiFrameRect(const Ui::AtlasDef* atlas, int32_t frame)
{
    // The negative test comes before the cast, and the cast value is then compared with the frame
    // count. A frame outside the atlas gives the default rectangle instead of an access past the
    // table.
    if (atlas == nullptr || frame < 0 || static_cast<uint32_t>(frame) >= atlas->frames.getCount()) {
        return UvRect{};
    }
    const Ui::AtlasFrames::FrameUv uv = atlas->frames.getFrame(frame)->uv();
    return UvRect{uv.u, uv.v, uv.du, uv.dv};
}

// The text colour: the definition's, times the draw colour unless flag 8.
Color uiTextColour(const UINode& node, const Ui::TextDef& def, const float colour[4])
{
    // With its own colour the text keeps the definition's values. Otherwise each component is a
    // product: a definition alpha of 0.5 under a draw alpha of 0.5 gives 0.25.
    if ((node.flags & UINode::OwnColour) != 0) {
        return Color{def.colour[0], def.colour[1], def.colour[2], def.colour[3]};
    }
    return Color{def.colour[0] * colour[0], def.colour[1] * colour[1], def.colour[2] * colour[2],
                 def.colour[3] * colour[3]};
}

// Draws one line whose left edge is x and whose top is y. The outline needs the caller's wish, an
// outline colour and a font that has outline glyphs; if one of them is lacking, the plain text is
// drawn.
void uiDrawLine(BitmapFont& font, const char* text, float x, float y, float sx, float sy, const Color& colour,
                const Ui::ColorDef* outline, bool outlined, const float drawColour[4], bool ownColour)
{
    if (outlined && outline != nullptr && font.hasOutline()) {
        Color o{outline->r, outline->g, outline->b, outline->a};
        // The outline takes the draw colour just as the text does, so both fade together.
        if (!ownColour) {
            o = Color{o.r * drawColour[0], o.g * drawColour[1], o.b * drawColour[2], o.a * drawColour[3]};
        }
        font.drawTextOutlined(text, Vector3{x, y, 0}, sx, sy, colour, o, 0);
    } else {
        font.drawText(text, Vector3{x, y, 0}, sx, sy, colour, 0);
    }
}

// Draws in a node's frame: the 2D projection times the node matrix until
// the scope ends.
class UiNodeFrame {
public:
    // The node matrix stands on the right, so a point goes through the node's frame first and
    // through the projection after it.
    explicit UiNodeFrame(const Matrix4& node) : saved_(Draw2D::matrix()) { Draw2D::setMatrix(saved_ * node); }
    // Restoring in the destructor covers the early returns in the text drawing, which would
    // otherwise leave the next widget in this node's frame.
    ~UiNodeFrame() { Draw2D::setMatrix(saved_); }
    // A copy would put the saved matrix back a second time, at the end of its own scope.
    UiNodeFrame(const UiNodeFrame&) = delete;
    UiNodeFrame& operator=(const UiNodeFrame&) = delete;

private:
    Matrix4 saved_;
};

// On a text node this bit asks for the cached target; the same bit on a sprite selects the
// multi-offset shader.
constexpr uint32_t kUiCachedText = 0x800;
// Wider than any GL texture: refused before asking the driver.
constexpr float kUiCachedTextMaxPixels = 65536.0f;

// Renders the line once into the node's offscreen target (white, so the
// draw colour tints it) and draws that as one quad, in the node's frame.
// The target is sized in whole pixels and shown one texel per pixel (placed
// on the pixel grid when the node is neither rotated nor scaled), so the
// cached text is as sharp as the glyphs drawn one by one. False when the
// text has to be drawn glyph by glyph instead.
bool uiDrawCachedText(UINodeItemText& node, const Matrix4& matrix, BitmapFont& font, float sx, float sy,
                      float width, float height, const Color& colour)
{
    GfxPlatform* platform = GfxPlatform::current();
    // A refusal stays on the node, so a text that cannot be cached goes straight to glyph drawing
    // on later frames instead of trying a target each time.
    if (node.cacheRefused || platform == nullptr) {
        return false;
    }
    const float ui = uiDrawScale();
    // The text box plus a margin of 4 % of its height on every side. A text 200 wide and 50 high
    // needs 204 by 54.
    const float F = width + 0.08f * height;
    const float G = 1.08f * height;
    const float pixelW = F / ui;
    // Written as a negated comparison so that a width that is not a number ends here too. True
    // tells the caller that the text is dealt with, so it does not go on to draw glyphs.
    if (!(pixelW >= 2.0f)) {
        return true;  // under two pixels (or not a number): nothing to show
    }
    // This has to come before the casts to int32_t below, because converting a float outside the
    // integer range is undefined. The negated test on the height also refuses a value that is not
    // a number.
    if (pixelW > kUiCachedTextMaxPixels || !(G / ui < kUiCachedTextMaxPixels)) {
        node.cacheRefused = true;
        return false;
    }
    // Placed on the pixel grid (a node neither rotated nor scaled), the text
    // keeps its sub-pixel phase inside the target, so its glyphs land on the
    // same pixels as when drawn one by one; one spare pixel holds the phase.
    const UIPoint size = node.getSize();
    const int32_t alignment = node.textDef->alignment;
    // Centre of the text relative to the centre of the node. In a node 200 wide, a text 120 wide
    // gets 40 when right-aligned (2), -40 when left-aligned (1) and 0 otherwise.
    const float x = alignment == 2 ? (size.x - width) * 0.5f : alignment == 1 ? (width - size.x) * 0.5f : 0.0f;
    // With a height of 30 and 0.5 units per pixel the margin is 2.4 pixels, rounded to 2, which is
    // 1 unit. A fractional margin would shift the glyphs off the pixels they are meant to hit.
    const float pad = std::round(0.04f * height / ui) * ui;  // the text's margin, in whole pixels
    float left = x - width * 0.5f - pad;  // the quad's top-left corner: the text keeps its place
    float top = -height * 0.5f - pad;
    float phaseX = 0;
    float phaseY = 0;
    // Exact comparisons are meant here: only a pure translation can be lined up with the pixel
    // grid. A rotated or scaled node keeps a phase of 0 and is shown through the target's linear
    // filter.
    if (matrix.m[1] == 0.0f && matrix.m[4] == 0.0f && matrix.m[0] == 1.0f && matrix.m[5] == 1.0f) {
        const float screenX = matrix.m[12] + left;
        const float screenY = matrix.m[13] + top;
        // The phase is the distance past the last grid line. With 0.5 units per pixel, a corner at
        // 10.3 lies 0.3 past the line at 10.0; the quad moves back by 0.3 and the pen starts 0.3
        // further in when the target is rendered.
        phaseX = screenX - std::floor(screenX / ui) * ui;
        phaseY = screenY - std::floor(screenY / ui) * ui;
        left -= phaseX;
        top -= phaseY;
    }
    // Rounded up so that a partly covered pixel still has a texel, then the spare one is added:
    // 40.2 pixels become 42.
    const int32_t pw = static_cast<int32_t>(std::ceil(pixelW)) + 1;
    const int32_t ph = static_cast<int32_t>(std::ceil(G / ui)) + 1;
    // The quad's size is worked back from the whole pixel counts and not from F and G. This is
    // what makes one texel cover one pixel.
    const float quadW = static_cast<float>(pw) * ui;
    const float quadH = static_cast<float>(ph) * ui;
    // Created at the first draw that needs it and kept on the node, so later frames can reuse both
    // the target and its contents.
    if (node.cacheTexture == nullptr) {
        node.cacheTexture = platform->createTextureOffscreen();
    }
    TextureOffscreen* target = node.cacheTexture;
    if (target == nullptr) {
        node.cacheRefused = true;
        return false;
    }
    // Only the pixel size is compared. A different string that needs the same size is rendered
    // again only if the target's kRendered flag is clear.
    if (node.cachePixels[0] != pw || node.cachePixels[1] != ph) {
        // A new size (a press, a new scale) renders anew.
        target->init(pw, ph, TextureOffscreen::kLinear);
        node.cachePixels[0] = pw;
        node.cachePixels[1] = ph;
        // A target left without a size cannot be drawn into. The refusal is set after
        // invalidateCache(), so it stands on return whatever that call resets.
        if (target->width < 1.0f || target->height < 1.0f) {
            node.invalidateCache();
            node.cacheRefused = true;  // the driver's limit
            return false;
        }
    }
    // The expensive part runs only while the target holds no picture; on other frames the function
    // goes straight to the quad below.
    if ((target->flags & TextureOffscreen::kRendered) == 0) {
        UINode::trackOffscreenTexture(target);
        const Matrix4 saved = Draw2D::matrix();
        const auto scissor = g_gfxState->getScissorRect();
        // No flag says whether a clip is active, so it is read off the rectangle: anything other
        // than the full UI area counts as a clip. It is measured in screen coordinates and would
        // cut the text inside the target, so it is lifted meanwhile.
        const bool clipped = scissor.x != 0 || scissor.y != 0 || scissor.w != g_screenMetrics.uiWidth ||
                             scissor.h != g_screenMetrics.uiHeight;
        g_gfxState->disableScissor();
        const float clear[4] = {0, 0, 0, 0};
        target->beginRender(TextureOffscreen::Size{pw, ph}, clear);
        // y grows upwards in the target, so its first row is the text's top.
        Draw2D::setMatrix(orthographicMatrix(0, quadW, 0, quadH, -100, 100));
        // Source colour added unscaled: over the transparent clear the target
        // keeps the glyphs' colour and their coverage as alpha (the usual
        // blend would square the coverage and fade thin strokes).
        g_gfxState->setBlendMode(3);
        // White keeps the outline at its defined colour inside the target. The draw colour comes
        // in once, with the quad at the end; using it here as well would apply it twice.
        const float white[4] = {1, 1, 1, 1};
        uiDrawLine(font, node.text.c_str(), pad + phaseX, pad + phaseY, sx, sy, Color{}, node.outlineColour,
                   (node.flags & UINode::Circular) != 0, white, false);
        // Mode 1 is the blend mode the widgets here expect to find, so it must be back before
        // anything else is drawn.
        g_gfxState->setBlendMode(1);
        target->endRender();
        Draw2D::setMatrix(saved);
        // The clip is set again only after endRender(), when drawing has returned to the screen it
        // belongs to.
        if (clipped) {
            g_gfxState->setScissor(static_cast<int32_t>(scissor.x), static_cast<int32_t>(scissor.y),
                                   static_cast<int32_t>(scissor.w), static_cast<int32_t>(scissor.h));
        }
    }
    // Starts from identity because the caller has already put the node matrix into the Draw2D
    // matrix. Using the node matrix here as well would move and scale the text twice.
    Matrix4 model = Matrix4::identity();
    model.m[0] = quadW;
    model.m[5] = quadH;
    // The mesh is centred on its origin, so half the quad is added to the top-left corner.
    model.m[12] = left + quadW * 0.5f;
    model.m[13] = top + quadH * 0.5f;
    // The mesh call gets no texture of its own, so the target has to be bound to unit 0 before it.
    target->bindAsTexture(0);
    target->lastUse = static_cast<int32_t>(uiHost().wallClockSeconds());
    Draw2D::drawTexturedMesh(nullptr, model, UvRect{}, colour);
    return true;
}

}  // namespace

// Draws the grid, then the moving shine over it. The audit in between is told which area an opaque
// grid hides from view.
void UINodeItem9Grid::draw(Matrix4& matrix, const float colour[4])
{
    if (grid == nullptr || !uiDrawing()) {
        return;
    }
    if ((flags & 0x200) != 0) {
        uiRestart2D(kUiGreyShader)->setVec2(kUniformSpecific11, 0, 1);
    }
    const UIPoint size = getSize();
    // A solid grid is drawn twice in the same place to make translucent texels denser: with
    // ordinary alpha blending, a coverage of 0.5 becomes 1 - 0.5 * 0.5 = 0.75.
    for (int32_t pass = solid ? 2 : 1; pass > 0; --pass) {
        Draw2D::drawNineGridTransformed(grid->texture, matrix, Size2{size.x, size.y}, *grid, uiPick(*this, colour),
                                        grid->flags & 1);
    }
    // Only a grid that is practically opaque is reported as covering. The box is spread around the
    // centre by the x scale: centre 100, width 40 and scale 2 give 60 to 140.
    if ((solid || covers) && Ui::drawAuditOn() && uiPick(*this, colour).a >= 0.99f) {
        const float k = std::sqrt(matrix.m[0] * matrix.m[0] + matrix.m[1] * matrix.m[1]);
        const float cx = matrix.m[12];
        const float cy = matrix.m[13];
        Ui::auditCover(cx - size.x * k * 0.5f, cy - size.y * k * 0.5f, cx + size.x * k * 0.5f, cy + size.y * k * 0.5f);
    }
    // The shine needs the plain sprite shader, so a grey grid switches back first; otherwise the
    // shine would turn grey with it.
    if ((flags & (0x800 | 0x2000)) != 0 && shineTexture != nullptr) {
        if ((flags & 0x200) != 0) {
            uiRestart2D(kUiSpriteShader);
        }
        // The picture slides by moving its texture start: with shineOffset 0.25 the left edge of
        // the shine texture appears a quarter of the way across. Its alpha is multiplied by the
        // node's, so the shine fades with the grid.
        const Color c = uiPick(*this, colour);
        Draw2D::drawTexturedMesh(shineTexture, uiQuadModel(matrix, size.x, size.y), UvRect{-shineOffset, 0.0f, 1.0f, 1.0f},
                                 Color{shineColour[0], shineColour[1], shineColour[2], shineColour[3] * c.a});
    }
    if ((flags & kUiSpecialShaders) != 0) {
        uiRestart2D(kUiSpriteShader);
    }
}

void UINodeItem3Grid::draw(Matrix4& matrix, const float colour[4])
{
    if (grid == nullptr || !uiDrawing()) {
        return;
    }
    const UIPoint size = getSize();
    const Size2 s{size.x, size.y};
    const bool vertical = grid->orientation == 1;
    // This branch returns at once, so the additive look wins over the grey one when both flags are
    // set.
    if ((flags & 0x400) != 0) {
        Draw2D::drawThreeGridAdditive(grid->texture, matrix, s, *grid, uiColour(colour), vertical,
                                      uiColour(additiveColour));
        return;
    }
    if ((flags & 0x200) != 0) {
        uiRestart2D(kUiGreyShader)->setVec2(kUniformSpecific11, 0, 1);
    }
    // Unlike the 9-grid, this widget passes the draw colour on as it is and does not look at
    // OwnColour.
    Draw2D::drawThreeGridTransformed(grid->texture, matrix, s, *grid, uiColour(colour), vertical);
    if ((flags & kUiSpecialShaders) != 0) {
        uiRestart2D(kUiSpriteShader);
    }
}

// The background is drawn first at the full node size and the bar on top of it, so an empty bar
// still shows its background.
void UINodeItemProgressBar::draw(Matrix4& matrix, const float colour[4])
{
    if (gridBack == nullptr || gridBar == nullptr || !uiDrawing()) {
        return;
    }
    const UIPoint size = getSize();
    Draw2D::drawThreeGridTransformed(gridBack->texture, matrix, Size2{size.x, size.y}, *gridBack, uiColour(colour),
                                     gridBack->orientation == 1);
    // A maximum of 0 (or NaN values) shows no bar rather than an endless one.
    if (value == 0.0f || !(maximum != 0.0f) || !std::isfinite(value / maximum)) {
        return;
    }
    // The bar is shortened and then shifted so that its left end stays on the background's. With a
    // width of 200 and a value of 30 out of 120 it is 50 wide and moves by -75, which covers -100
    // to -50.
    const float barW = size.x * value / maximum;
    const Matrix4 moved = uiQuadModel(matrix, 1, 1, (barW - size.x) * 0.5f, 0);
    if ((flags & 0x400) != 0) {
        Draw2D::drawThreeGridAdditive(gridBar->texture, moved, Size2{barW, size.y}, *gridBar, uiColour(colour),
                                      gridBar->orientation == 1, uiColour(additiveColour));
    } else {
        Draw2D::drawThreeGridTransformed(gridBar->texture, moved, Size2{barW, size.y}, *gridBar, uiColour(colour),
                                         gridBar->orientation == 1);
    }
}

// The filler uses its own colour only, so the draw colour has no name here. It takes just the
// position from the matrix; rotation and scale do not reach the rectangle.
void UINodeItemFiller::draw(Matrix4& matrix, const float*)
{
    if (a == 0.0f || !uiDrawing()) {
        return;
    }
    const UIPoint size = getSize();
    Draw2D::drawRect(Vector3{matrix.m[12], matrix.m[13], 0}, Size2{size.x, size.y}, Color{r, g, b, a});
}

void UINodeItemSprite::draw(Matrix4& matrix, const float colour[4])
{
    // A sprite without a picture or with a draw alpha of 0 is marked as not drawn, and touchDown()
    // and touchUp() then turn touches away.
    if (atlas == nullptr || atlas->texture == nullptr || colour[3] == 0.0f) {
        drawn = 0;
        return;
    }
    // Set before the check for a running 2D pass, so a render without graphics still leaves the
    // sprite touchable.
    drawn = 1;
    if (!uiDrawing()) {
        return;
    }
    const UIPoint size = getSize();
    // A clipped sprite inside a clipped list clips to both, and leaves the
    // list's clip as it found it.
    const auto outer = g_gfxState->getScissorRect();
    const bool outerClipped = outer.x != 0 || outer.y != 0 || outer.w != g_screenMetrics.uiWidth ||
                              outer.h != g_screenMetrics.uiHeight;
    if ((flags & 0x4000) != 0) {
        // The clip starts at the sprite's scaled top-left corner plus clipOffset; the offset and
        // clipSize themselves are not scaled. Centre 100, width 40, scale 1 and offset 5 give x0 =
        // 85, and a clip width of 20 ends at 105.
        const float k = matrix.m[0];
        float x0 = matrix.m[12] + clipOffset[0] - 0.5f * k * size.x;
        float y0 = matrix.m[13] + clipOffset[1] - 0.5f * k * size.y;
        float x1 = x0 + clipSize[0];
        float y1 = y0 + clipSize[1];
        // The overlap of both rectangles: an outer clip from 90 to 200 cuts 85 to 105 down to 90
        // to 105. Rectangles that do not meet give a negative size, which is raised to 0 when the
        // scissor is set.
        if (outerClipped) {
            x0 = std::max(x0, outer.x);
            y0 = std::max(y0, outer.y);
            x1 = std::min(x1, outer.x + outer.w);
            y1 = std::min(y1, outer.y + outer.h);
        }
        g_gfxState->setScissor(static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                               static_cast<int32_t>(std::max(0.0f, x1 - x0)), static_cast<int32_t>(std::max(0.0f, y1 - y0)));
        uiRestart2D(kUiSpriteShader);
    }
    // The effects are tested one after another and each restarts the pass, so with several flags
    // set the last one decides: cutoff before mask, multi offset, grey and additive.
    if ((flags & 0x400) != 0) {
        uiRestart2D(kUiAdditiveShader)->setVec4(kUniformColor2, effectColour[0], effectColour[1], effectColour[2],
                                                effectColour[3]);
    }
    if ((flags & 0x200) != 0) {
        uiRestart2D(kUiGreyShader)->setVec2(kUniformSpecific11, 0, 1);
    }
    if ((flags & 0x800) != 0) {
        ShaderI* s = uiRestart2D(kUiMultiOffsetShader);
        s->setVec2(kUniformSpecific11, effectVector[0], effectVector[1]);
        s->setVec4(kUniformColor2, effectColour[0], effectColour[1], effectColour[2], effectColour[3]);
    }
    // While this flag is set, update() counts effectVector[0] down, which is what animates the
    // mask.
    if ((flags & 0x1000) != 0) {
        ShaderI* s = uiRestart2D(kUiMaskShader);
        s->setVec4(kUniformColor2, effectColour[0], effectColour[1], effectColour[2], effectColour[3]);
        s->setVec2(kUniformSpecific11, effectVector[0], effectVector[1]);
    }
    if ((flags & 0x2000) != 0) {
        ShaderI* s = uiRestart2D(kUiCutoffShader);
        s->setVec4(kUniformColor2, effectColour[0], effectColour[1], effectColour[2], effectColour[3]);
        // The uniform slot that takes a pair of values in the other effects takes a single float
        // here.
        s->setFloat(kUniformSpecific11, cutoff);
    }
    if (blendMode != 1) {
        g_gfxState->setBlendMode(blendMode);
    }
    const Matrix4 model = uiQuadModel(matrix, size.x, size.y);
    // An atlas without frames is drawn with the default rectangle, and so is a frame number
    // outside the table.
    const UvRect rect = atlas->frames.getCount() > 0 ? uiFrameRect(atlas, frame) : UvRect{};
    const Color c = uiPick(*this, colour);
    // Without a mask texture the sprite is still drawn, as a plain mesh under whichever shader was
    // chosen above.
    if ((flags & (0x800 | 0x1000 | 0x2000)) != 0 && maskTexture != nullptr) {
        Draw2D::drawTexturedMeshMasked(atlas->texture, maskTexture, model, rect, c);
    } else {
        Draw2D::drawTexturedMesh(atlas->texture, model, rect, c);
    }
    if ((flags & 0x4000) != 0) {
        // The remaining children of a clipped list still need its clip; simply switching the
        // scissor off would let them spill over the list's edge.
        if (outerClipped) {
            g_gfxState->setScissor(static_cast<int32_t>(outer.x), static_cast<int32_t>(outer.y),
                                   static_cast<int32_t>(outer.w), static_cast<int32_t>(outer.h));
        } else {
            g_gfxState->disableScissor();
        }
    }
    if (blendMode != 1) {
        g_gfxState->setBlendMode(1);
    }
    if ((flags & kUiSpecialShaders) != 0) {
        uiRestart2D(kUiSpriteShader);
    }
}

void UINodeItemCheckBox::draw(Matrix4& matrix, const float colour[4])
{
    if (atlas == nullptr || textDef == nullptr || !uiDrawing()) {
        return;
    }
    const UIPoint size = getSize();
    // Box and mark are squares on the shorter side, centred in the node: a node of 120 by 40 gets
    // a box of 40 and a mark of 26.4.
    const float m = std::min(size.x, size.y);
    Draw2D::drawTexturedMesh(atlas->texture, uiQuadModel(matrix, m, m), uiFrameRect(atlas, backgroundFrame),
                             Color{backgroundColour[0], backgroundColour[1], backgroundColour[2],
                                   backgroundColour[3] * colour[3]});
    // The factor goes into the colour but not into the alpha, so an unchecked box still draws its
    // mark, in black.
    const float k = checked != 0 ? 1.0f : 0.0f;
    Draw2D::drawTexturedMesh(atlas->texture, uiQuadModel(matrix, 0.66f * m, 0.66f * m), uiFrameRect(atlas, markFrame),
                             Color{colour[0] * k, colour[1] * k, colour[2] * k, colour[3]});
}

void UINodeItemSlider::draw(Matrix4& matrix, const float colour[4])
{
    if (atlas == nullptr || !uiDrawing()) {
        return;
    }
    const UIPoint size = getSize();
    const float m = std::min(size.x, size.y);
    // The track is as thick as the node's shorter side unless Circular asks for the size of the
    // atlas frame. The cast turns a negative frame into a huge number, so it fails the range test.
    float halfW = m * 0.5f;
    float halfH = m * 0.5f;
    if ((flags & Circular) != 0 && static_cast<uint32_t>(trackFrame) < atlas->frames.getCount()) {
        halfW = atlas->frames.getFrame(trackFrame)->width * 0.5f;
        halfH = atlas->frames.getFrame(trackFrame)->height * 0.5f;
    }
    const Color tint{trackTint[0], trackTint[1], trackTint[2], trackTint[3] * colour[3]};
    const UvRect track = uiFrameRect(atlas, trackFrame);
    // The track picture is cut in the middle: the halves become the ends, and a strip of zero
    // width at the cut is stretched between them, so the ends keep their shape at any length.
    const UvRect leftHalf{track.u, track.v, track.du * 0.5f, track.dv};
    const UvRect rightHalf{track.u + track.du * 0.5f, track.v, track.du * 0.5f, track.dv};
    const UvRect middle{track.u + track.du * 0.5f, track.v, 0, track.dv};
    // Each end is halfW / 2 wide and sits flush with the node's edge. With a width of 200 and
    // halfW 20, the ends are 10 wide at -95 and 95, and the middle covers the 180 between them.
    Draw2D::drawTexturedMesh(atlas->texture, uiQuadModel(matrix, halfW * 0.5f, halfH * 2, halfW / 4 - size.x / 2, 0),
                             leftHalf, tint);
    Draw2D::drawTexturedMesh(atlas->texture, uiQuadModel(matrix, halfW * 0.5f, halfH * 2, size.x / 2 - halfW / 4, 0),
                             rightHalf, tint);
    Draw2D::drawTexturedMesh(atlas->texture, uiQuadModel(matrix, std::max(size.x - halfW, 0.0f), halfH * 2), middle,
                             tint);
    // Value 0.5 puts the handle in the centre; in a slider of 200 by 40, 0.75 puts it 0.25 * 160 =
    // 40 to the right. hitTest() and touchDown() use the same formula, and all three must change
    // together or the handle is grabbed beside its picture.
    const float handleX = (value - 0.5f) * (size.x - m);
    Draw2D::drawTexturedMesh(atlas->texture, uiQuadModel(matrix, m, m, handleX, 0), uiFrameRect(atlas, handleFrame),
                             Color{r, g, b, a});
    if (labelTimer >= 0.0f && textDef != nullptr && textDef->font != nullptr) {
        // The label is fully visible until half a second is left and then fades evenly: a timer of
        // 0.25 gives half the alpha.
        const float alpha = a * (labelTimer > 0.5f ? 1.0f : 2.0f * labelTimer);
        char label[32];
        std::snprintf(label, sizeof label, "%.2f", static_cast<double>(getValue()));
        BitmapFont& font = *textDef->font;
        // The label is drawn outside the node's frame, so each scale and distance below is
        // multiplied by k by hand.
        const float k = uiMatrixScale(matrix);
        const float sx = textDef->scale[0] * k;
        const float sy = textDef->scale[1] * k;
        const float lineH = sy * static_cast<float>(font.header.lineHeight);
        const float width = font.measureText(label, sx, sy);
        const float cx = matrix.m[12] + handleX * k;
        // The label's bottom lies at halfH - 0.6 * m from the centre. For a handle of 40 with
        // halfH 20 that is -4, so the text ends 4 units above the centre line.
        const float top = matrix.m[13] + (halfH - 0.4f * m - 0.2f * m) * k - lineH;
        Draw2D::drawRect(Vector3{cx, top + lineH * 0.5f, 0}, Size2{width + 8 * k, lineH}, Color{0, 0, 0, 0.75f * alpha});
        font.drawText(label, Vector3{cx - width * 0.5f, top, 0}, sx, sy, Color{colour[0], colour[1], colour[2], alpha},
                      0);
        // The time is counted per draw at an assumed 60 frames a second, so a label started at 1
        // lasts about 60 draws.
        labelTimer -= 1.0f / 60.0f;
    }
}

void UINodeItemScrollBar::draw(Matrix4& matrix, const float colour[4])
{
    if (!uiDrawing()) {
        return;
    }
    const UIPoint size = getSize();
    const float L = contentLength;
    // thumbLength() has a minimum that can exceed a short bar, so the thumb is cut to the bar
    // here.
    const float T = std::min(thumbLength(), size.y);
    // Centre of the thumb relative to the centre of the bar, starting at the top. With a bar of
    // 200, a thumb of 50 and content of 800, it starts at -75; position 300 adds 300 / 600 * 150 =
    // 75 and puts it in the middle. The test below also keeps the divisor above zero.
    float centre = -(size.y - T) * 0.5f;
    if (L > size.y) {
        centre += position / (L - size.y) * (size.y - T);
    }
    const bool full = T >= size.y;
    float alpha = (flags & OwnColour) != 0 ? 1.0f : colour[3];
    if (pressed != 0) {
        alpha *= 0.8f;
    }
    // When everything fits, the thumb fills the bar and is shown faintly; this overrides the
    // pressed and inherited alpha.
    if (full) {
        alpha = 0.2f;
    }
    if (atlas == nullptr || atlas->texture == nullptr) {
        const float grey = pressed != 0 ? 1.0f : 0.8f;
        const float k = uiMatrixScale(matrix);
        // A plain rectangle takes no matrix, so the thumb's offset is carried along the node's y
        // axis by hand.
        Draw2D::drawRect(Vector3{matrix.m[12] + matrix.m[4] * centre, matrix.m[13] + matrix.m[5] * centre, 0},
                         Size2{0.66f * size.x * k, T * k}, Color{grey, grey, grey, alpha});
        return;
    }
    const UvRect uv = uiFrameRect(atlas, frame);
    const Ui::AtlasFrames::Frame* f = static_cast<uint32_t>(frame) < atlas->frames.getCount()
                                          ? atlas->frames.getFrame(frame)
                                          : nullptr;
    // A missing or zero width becomes 1, because the height is divided by it below.
    const float fw = f != nullptr && f->width > 0 ? f->width : 1.0f;
    const float fh = f != nullptr ? f->height : 1.0f;
    const Color c = (flags & Circular) != 0 ? Color{colour[0], colour[1], colour[2], alpha} : Color{1, 1, 1, alpha};
    const float w = 0.66f * size.x;
    // Height of the whole frame picture when fitted to the thumb's width. A frame of 20 by 40 on a
    // width of 10 gives 20, so each cap is 10 high.
    const float o = fh / fw * w;
    const UvRect topHalf{uv.u, uv.v, uv.du, uv.dv * 0.5f};
    const UvRect bottomHalf{uv.u, uv.v + uv.dv * 0.5f, uv.du, uv.dv * 0.5f};
    const UvRect mid{uv.u, uv.v + uv.dv * 0.5f, uv.du, 0};
    // With a thumb of 60 and caps of 10, the caps are centred 25 above and below the thumb's
    // centre, and the middle strip fills the 40 between them. A thumb shorter than its caps gets a
    // middle of 0.
    Draw2D::drawTexturedMesh(atlas->texture, uiQuadModel(matrix, w, o * 0.5f, 0, centre - (T * 0.5f - o * 0.25f)),
                             topHalf, c);
    Draw2D::drawTexturedMesh(atlas->texture, uiQuadModel(matrix, w, o * 0.5f, 0, centre + (T * 0.5f - o * 0.25f)),
                             bottomHalf, c);
    Draw2D::drawTexturedMesh(atlas->texture, uiQuadModel(matrix, w, std::max(T - o, 0.0f), 0, centre), mid, c);
}

// The clip set here stays on after the return, until drawEnd() switches it off, so what is drawn
// between the two calls is cut to the list. When setScissor reports false, the list draws nothing.
void UINodeItemScrolling::draw(Matrix4& matrix, const float colour[4])
{
    if (g_gfxState == nullptr) {
        return;
    }
    const UIPoint size = getSize();
    if (g_gfxState->setScissor(static_cast<int32_t>(matrix.m[12] - size.x * 0.5f),
                               static_cast<int32_t>(matrix.m[13] - size.y * 0.5f), static_cast<int32_t>(size.x),
                               static_cast<int32_t>(size.y))) {
        Ui::auditList(name, matrix.m[12] - size.x * 0.5f, matrix.m[13] - size.y * 0.5f, matrix.m[12] + size.x * 0.5f,
                      matrix.m[13] + size.y * 0.5f);
        // Scrolled down the list: the children move up.
        matrix.m[13] -= offset * matrix.m[0];
        // matrix is the caller's object, so the scroll shift is still in it after this call.
        UINode::draw(matrix, colour);
    }
}

void UINodeItemScrolling::drawEnd()
{
    if (g_gfxState != nullptr) {
        g_gfxState->disableScissor();
    }
}

void UINodeItemText::draw(Matrix4& matrix, const float colour[4])
{
    if (textDef == nullptr || textDef->font == nullptr || text.empty() || !uiDrawing()) {
        return;
    }
    BitmapFont& font = *textDef->font;
    const UIPoint size = getSize();
    float sx = textDef->scale[0];
    float sy = textDef->scale[1];
    float xShift = 0;
    if (textDef->alignment == 0) {
        sx *= pressScale;
        sy *= pressScale;
    } else if (pressScale != 1.0f) {
        // A side-aligned text would grow away from its fixed edge only, so it is moved back by
        // half the growth: a left-aligned line going from 100 to 110 wide starts 5 further left
        // and seems to swell around its middle.
        const float before = font.measureText(text.c_str(), sx, sy);
        sx *= pressScale;
        sy *= pressScale;
        xShift = (before - font.measureText(text.c_str(), sx, sy)) * 0.5f;
    }
    // The node's frame scales the glyphs once more, so the readable size has to be judged with
    // that scale. makeReadable changes sx and sy in place, and everything measured below depends
    // on them.
    const float frameScale = uiFrameScale(matrix);
    Ui::makeReadable(font, sx, sy, frameScale);
    const Color c = uiTextColour(*this, *textDef, colour);
    const bool outlined = (flags & Circular) != 0;
    const bool own = (flags & OwnColour) != 0;
    const float lineH = static_cast<float>(font.header.lineHeight);
    // Glyphs are placed in the node's own frame, so its rotation and scale
    // reach them.
    const UiNodeFrame frame(matrix);
    if (multiLine != 0) {
        // The edge the lines hang on: right, left or centre of the node. Each line is then moved
        // left by its full width, not at all, or by half its width.
        float originX = textDef->alignment == 2 ? size.x * 0.5f : textDef->alignment == 1 ? -size.x * 0.5f : 0.0f;
        originX += xShift;
        Line buffer[LINE_CAPACITY];
        int32_t n = wrapLines(font, text.c_str(), buffer, LINE_CAPACITY, sx, size.x);
        // One attempt to fit: three lines of 20 in a node 50 high need 60, so the scale drops to
        // three quarters and they need 45. The text is wrapped again because smaller glyphs change
        // where lines break.
        if ((flags & TextDynamicTexture) != 0 && size.y < static_cast<float>(n) * sy * lineH) {
            sx *= 0.75f;
            sy *= 0.75f;
            // Readable before fitting: the lines may then stand taller than the node.
            Ui::makeReadable(font, sx, sy, frameScale);
            n = wrapLines(font, text.c_str(), buffer, LINE_CAPACITY, sx, size.x);
        }
        Ui::noteTextDrawn(font, sy, uiFrameScale(matrix));
        const float h = sy * lineH;
        // The block is centred on the node: three lines of 20 start at -30.
        float y = -static_cast<float>(n) * h * 0.5f;
        std::string line;
        for (int32_t i = 0; i < n; ++i, y += h) {
            line.assign(text, buffer[i].start, buffer[i].length);
            float x = originX;
            if (textDef->alignment == 2) {
                x -= font.measureText(line.c_str(), sx, sy);
            } else if (textDef->alignment == 0) {
                x -= font.measureText(line.c_str(), sx, sy) * 0.5f;
            }
            uiDrawLine(font, line.c_str(), x, y, sx, sy, c, outlineColour, outlined && textDef->alignment != 2, colour,
                       own);
        }
        return;
    }
    float width = font.measureText(text.c_str(), sx, sy);
    float height = sy * lineH;
    // The cached path gets the scale from before the fitting below, so a cached text is not
    // narrowed to the node. False means that nothing was drawn, and the glyph path goes on.
    if ((flags & kUiCachedText) != 0 && uiDrawCachedText(*this, matrix, font, sx, sy, width, height, c)) {
        // Drawn from its target: the glyphs reached the screen at this scale.
        Ui::noteTextDrawn(font, sy, uiFrameScale(matrix));
        return;
    }
    // Shrinks a line to the node's width: 150 in a node of 100 gives a factor of 0.667. The width
    // is measured again afterwards because makeReadable may have raised the scale.
    if ((flags & TextDynamicTexture) != 0 && width > w && width > 0.0f) {
        const float f = w / width;
        sx *= f;
        sy *= f;
        // Readable before fitting: the text may then run past the node.
        Ui::makeReadable(font, sx, sy, frameScale);
        width = font.measureText(text.c_str(), sx, sy);
        height = sy * lineH;
    }
    Ui::noteTextDrawn(font, sy, uiFrameScale(matrix));
    // Left edge of the line from the node's centre: centred by default, otherwise flush with the
    // left or the right side.
    float x = -width * 0.5f;
    if (textDef->alignment == 1) {
        x = -size.x * 0.5f;
    } else if (textDef->alignment == 2) {
        x = size.x * 0.5f - width;
    }
    x += xShift;
    uiDrawLine(font, text.c_str(), x, -height * 0.5f, sx, sy, c, outlineColour, outlined, colour, own);
}

void UINodeItemTextArea::draw(Matrix4& matrix, const float colour[4])
{
    if (textDef == nullptr || textDef->font == nullptr || lines.empty() || !uiDrawing()) {
        return;
    }
    BitmapFont& font = *textDef->font;
    const UIPoint size = getSize();
    // The scales the lines were laid out at (readable ones), grown when a
    // scaled frame would draw them under the floor (the lines keep their
    // breaks and may then run past the node).
    float sx = laidScale[0] > 0.0f ? laidScale[0] : textDef->scale[0];
    // A laid scale of zero or less means there is no usable layout scale, so the definition's is
    // taken.
    float sy = laidScale[1] > 0.0f ? laidScale[1] : textDef->scale[1];
    const float laidY = sy;
    Ui::makeReadable(font, sx, sy, uiFrameScale(matrix));
    // The stored widths belong to the layout scale, so they are stretched by the same ratio
    // instead of being measured again: a scale raised from 0.5 to 0.6 turns a width of 100 into
    // 120.
    const float grow = laidY > 0.0f ? sy / laidY : 1.0f;
    const float h = sy * static_cast<float>(font.header.lineHeight);
    Ui::noteTextDrawn(font, sy, uiFrameScale(matrix));
    const Color c = uiTextColour(*this, *textDef, colour);
    const UiNodeFrame frame(matrix);
    float y = -static_cast<float>(lines.size()) * h * 0.5f;
    for (const Line& line : lines) {
        const float width = line.width * grow;
        float x = -size.x * 0.5f;
        if (textDef->alignment == 0) {
            // Together with the start at the left edge this centres the line: a width of 120 in a
            // node of 200 gives -100 + 40 = -60.
            x += (size.x - width) * 0.5f;
        } else if (textDef->alignment == 2) {
            x = size.x * 0.5f - width;  // right-aligned areas end at the right edge
        }
        uiDrawLine(font, line.text.c_str(), x, y, sx, sy, c, outlineColour, (flags & Circular) != 0, colour,
                   (flags & OwnColour) != 0);
        y += h;
    }
}

}  // namespace f
