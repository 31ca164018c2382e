/*
 * Animates a leader figure in fixed steps and draws it in 3-D inside a UI node's rectangle. init
 * loads the clips and the gold texture; each render call then advances the play state and blink
 * through step, starts any sound it returns, and draws body, hat, face and eyes. The end of a clip
 * is noted by one step and acted on by the next. Drawing borrows the global camera and render
 * state, then hands them back set for 2-D.
 */
#include "visual/menu/AvatarRenderer.h"

#include <cmath>

#include "audio/Audio.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/ShaderTable.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/util/VisualRandom.h"
#include "visual/menu/FlagCloth.h"
#include "visual/menu/LeaderFigure.h"
#include "visual/render/RenderHooks.h"
#include "visual/render/RenderMath.h"

namespace kv {

namespace {

// Clip time moves by this much per step whatever the real frame time, so playing speed follows the
// call rate.
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kTurn = 0.5f;
// Our figure stands from -1 (its centre where the battle places it) to its
// hat at about 2.6: shrunk and lifted, it stands in the camera's frame
// from 0 to 1.6.
constexpr float kFigureScale = 0.45f;
constexpr float kTarget[3] = {0.0f, 0.765f, 0.0f};
constexpr float kLight[3] = {0.9467916f, 0.3155972f, 0.0631194f};
constexpr int32_t kGoldPack = 2;
// How far closed eyes drop (their height is 0.32).
constexpr float kEyesDrop = 0.88f * 0.16f;

}  // namespace

AvatarRenderer::~AvatarRenderer()
{
    release();
}

void AvatarRenderer::init()
{
    m_requested = -1;
    // Acquired only when not already held, so repeated calls keep one reference for release to
    // give back.
    if (m_gold == nullptr) m_gold = f::GfxCache::acquireTexture(GOLD_TEXTURE, kGoldPack, false, true);
    m_set.resetBoneNames();
    m_set.load(ANIMATION_FILE, 0);
}

void AvatarRenderer::release()
{
    if (m_gold != nullptr) {
        f::GfxCache::releaseTexture(m_gold);
        m_gold = nullptr;
    }
    m_set.clear();
    m_player.clearPoses();
    // The player points at a clip of the set just cleared, so it must let go of it. NotStarted
    // makes the next step set the player up again.
    m_player.init(nullptr, 0);
    m_state = NotStarted;
}

int32_t AvatarRenderer::playingIndex() const
{
    // Clips are matched by pointer, and the first match wins.
    for (int32_t i = 0; i < m_set.count(); ++i)
        if (m_set.animation(i) == m_player.animation()) return i;
    return -1;
}

void AvatarRenderer::startClip(int32_t index, bool loop)
{
    // Read before clearPoses, which would lose the count the new clip needs.
    const int32_t tracks = static_cast<int32_t>(m_player.poses().size());
    m_player.clearPoses();
    m_player.init(m_set.animation(index), tracks);
    m_player.reset();
    m_player.setTime(0.0f);
    m_player.loop = loop;
}

void AvatarRenderer::blink()
{
    m_blinkTimer += BLINK_STEP;
    // The timer grows by 0.15 a step, so the first blink, due at 5, begins on about the 34th step.
    if (m_blinkTimer < m_nextBlink) return;
    const float b = m_blinkTimer - m_nextBlink;
    // The lids close while b runs from 0 to 1 and open again up to 2: b = 0.25 gives 0.75, b =
    // 1.25 gives 0.25.
    if (b < 1.0f) {
        m_blink = 1.0f - b;
    } else if (b < 2.0f) {
        m_blink = b - 1.0f;
    } else {
        m_blink = 1.0f;
        m_blinkTimer = 0.0f;
        // A random value of 0.5 gives 24, or about 160 steps until the next blink.
        m_nextBlink = 4.0f + 40.0f * nextVisualRandom();
    }
}

int32_t AvatarRenderer::step(int32_t trackCount)
{
    int32_t sound = -1;
    if (m_state == NotStarted) {
        m_player.clearPoses();
        m_player.init(m_set.animation(0), trackCount);
        m_player.reset();
        m_player.loop = true;
        m_state = Idle;
    } else if (m_state == Idle || m_state == BackToIdle) {
        // A request made after one has played starts as the first did.
        if (m_ended && m_requested >= 0) {
            if (m_set.animation(m_requested) != nullptr) {
                startClip(m_requested, false);
                m_soundPlayed = false;
                m_state = Requested;
            }
            // Cleared even when the set has no such clip, so a bad index is dropped instead of
            // tried again on every pass.
            m_requested = -1;
        }
    } else if (m_state == Requested) {
        // The time is the one reached by the previous step, so the sound comes about 24 steps
        // after the clip starts; the flag limits it to once per request.
        if (!m_soundPlayed && m_player.time() >= SOUND_TIME) {
            m_soundPlayed = true;
            sound = REQUEST_SOUND;
        }
        if (m_ended) {
            startClip(0, true);
            m_state = BackToIdle;
        }
    }
    blink();
    // A request made while another clip plays stays in m_requested until an idle pass ends; a
    // later one overwrites it.
    m_ended = m_player.advance(kFrame);
    return sound;
}

void AvatarRenderer::render(const f::UINode& node, const f::Matrix4& matrix)
{
    f::ShaderTable::release();
    ResourceObject* body = leaderfigure::part("Leader_00");
    const int32_t tracks = body && body->m_skin ? body->m_skin->getPaletteCount() : ModelSkin::BONE_COUNT;
    // Runs before the early returns, so clip, blink and sound go on even when there is no body or
    // no room to draw.
    const int32_t sound = step(tracks);
    if (sound >= 0) Audio::playSfx(sound);
    if (body == nullptr) return;
    const FlagCloth::Viewport rect = FlagCloth::computeViewport(node, matrix);
    // Written as a negated test so that a NaN size is rejected too.
    if (!(rect.width > 0.0f && rect.height > 0.0f)) return;
    const float viewport[5] = {rect.width, rect.height, rect.left, rect.top, rect.aspect};
    draw(*body, viewport);
}

void AvatarRenderer::draw(ResourceObject& body, const float viewport[5])
{
    float eye[3];
    FlagCloth::orbitEye(kTarget, 0.0f, 3.4f, 1.7f, eye);
    // The widget's view is its own: the camera of the frame around it stays.
    const f::Camera camera = f::g_camera;
    f::g_camera.projection = f::perspectiveMatrix(f::g_screenMetrics.fovDegrees, viewport[4], 1.0f, 20.0f);
    f::g_camera.view = f::lookAtMatrix(f::Vector3{eye[0], eye[1], eye[2]},
                                       f::Vector3{kTarget[0], kTarget[1], kTarget[2]}, f::Vector3{0.0f, 1.0f, 0.0f});
    f::GfxStateImpl& state = renderState();
    state.setViewport(static_cast<int32_t>(viewport[2]), static_cast<int32_t>(viewport[3]),
                      static_cast<int32_t>(viewport[0]), static_cast<int32_t>(viewport[1]));
    state.setCullMode(1);
    state.setDepthTest(1, true);
    state.setBlendMode(0);

    // Scale, then turn, then lift. The lift equals the scale, so the figure's lowest point, -1,
    // lands on 0.
    const f::Matrix4 model = rm::translate(0.0f, kFigureScale, 0.0f) * rm::turnY(kTurn) * rm::scale(kFigureScale);
    float head[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    leaderfigure::drawBody(body, m_player, m_set, model, kFigureScale, kLight, nullptr, head);
    // The head matrix is relative to the model, so hat, face and eyes follow the animated head.
    const f::Matrix4 attached = model * rm::fromArray(head);
    const f::Matrix4 face = attached * rm::translate(0.0f, leaderfigure::FACE_HEIGHT, 0.0f);
    leaderfigure::drawHeadPart(leaderfigure::part("Leader_Hat00"), leaderfigure::TOON_ENV_SLOT, face, kFigureScale,
                               kLight, m_gold);
    leaderfigure::drawHeadPart(leaderfigure::part("Leader_Face00"), leaderfigure::TOON_SLOT, face, kFigureScale,
                               kLight, nullptr);
    // The eyes close by flattening towards their lower lids.
    const f::Matrix4 eyes =
        attached * rm::translate(0.0f, leaderfigure::EYES_HEIGHT - kEyesDrop * (1.0f - m_blink), 0.0f) *
        rm::scale(1.0f, m_blink > 0.02f ? m_blink : 0.02f, 1.0f);
    // At m_blink 0.5 the eyes sit 0.0704 lower at half height. Shut, they sit 0.1408 lower and
    // keep 0.02 of their height, so the matrix does not become singular.
    leaderfigure::drawHeadPart(leaderfigure::part("Leader_Eyes00"), leaderfigure::TOON_SLOT, eyes, kFigureScale,
                               kLight, nullptr);

    // Viewport, culling and depth go back to what flat drawing uses before the 2-D batch is begun
    // again; the saved camera returns last.
    state.resetViewport();
    state.setCullMode(0);
    state.setDepthTest(0, false);
    f::ShaderTable::release();
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    f::g_camera = camera;
}

}  // namespace kv
