#include "visual/menu/AvatarRenderer.h"

#include <cmath>

#include "audio/Audio.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "foundation/util/VisualRandom.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/menu/FlagCloth.h"
#include "visual/render/LeaderPose.h"
#include "visual/render/RenderHooks.h"
#include "visual/render/RenderMath.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"

namespace kv {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kTurn = 0.5f;
// Our figure stands from -1 (its centre where the battle places it) to its
// hat at about 2.6: shrunk and lifted, it stands in the camera's frame
// from 0 to 1.6.
constexpr float kFigureScale = 0.45f;
constexpr float kFigureScales[3] = {kFigureScale, kFigureScale, kFigureScale};
constexpr float kTarget[3] = {0.0f, 0.765f, 0.0f};
constexpr float kLight[3] = {0.9467916f, 0.3155972f, 0.0631194f};
constexpr int32_t kGoldPack = 2;
constexpr int32_t kSkinnedSlot = 33;
constexpr int32_t kToonSlot = 56;
constexpr int32_t kToonEnvSlot = 57;
// Where the head parts sit above the figure's centre at rest (the battle's
// leaders carry their face and eyes there too).
constexpr float kFaceHeight = 1.0f;
constexpr float kEyesHeight = 1.1f;
// How far closed eyes drop (their height is 0.32).
constexpr float kEyesDrop = 0.88f * 0.16f;

ResourceObject* leaderPart(const char* name)
{
    bool found = false;
    const int32_t index = Resources::findByName(name, &found);
    return found ? Resources::get(index) : nullptr;
}

void drawModelMeshes(const ResourceObject& object)
{
    for (const ModelMesh* model : {object.m_mesh.get(), object.m_fillMesh.get()})
        if (f::Mesh* mesh = engineMeshOf(model)) renderDrawMesh(mesh, mesh->buffer.indexCount);
}

void setLight(f::ShaderI* shader)
{
    if (shader->hasUniform(f::kUniformLight)) shader->setVec4(f::kUniformLight, kLight[0], kLight[1], kLight[2], 0.0f);
}

void setNormalMatrix(f::ShaderI* shader, const f::Matrix4& model)
{
    f::Matrix4 normal;
    if (shader->hasUniform(f::kUniformModelViewInv) && rm::normalMatrix(model, kFigureScales, normal))
        shader->setMatrix4(f::kUniformModelViewInv, normal.m);
}

void bindOwnTexture(f::ShaderI* shader, const ResourceObject& object)
{
    if (object.m_texture && shader->hasUniform(f::kUniformSampler0))
        f::GfxCache::bindTexture(static_cast<f::Texture*>(object.m_texture), 0);
}

// A head part in the figure's place: toon lit with its own texture, and
// the gold reflection on the environment-mapped shader.
void drawHeadPart(const ResourceObject* part, int32_t slot, const f::Matrix4& model, f::Texture* environment)
{
    if (part == nullptr) return;
    // Our toon shaders add the colour: black keeps the lit texture as it is.
    const float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    f::ShaderI* shader = bindShaderWithColor(slot, colour);
    if (shader->hasUniform(f::kUniformColor2)) shader->setVec4(f::kUniformColor2, 0.1f, 0.1f, 0.1f, 0.0f);
    setLight(shader);
    setNormalMatrix(shader, model);
    f::Matrix4 view;
    if (shader->hasUniform(f::kUniformView) && rm::normalMatrix(f::g_camera.view * model, kFigureScales, view))
        shader->setMatrix4(f::kUniformView, view.m);
    if (environment && shader->hasUniform(f::kUniformSampler1)) f::GfxCache::bindTexture(environment, 1);
    bindOwnTexture(shader, *part);
    shader->setMatrix4(f::kUniformMvp, computeModelViewProjection(model).m);
    drawModelMeshes(*part);
}

}  // namespace

AvatarRenderer::~AvatarRenderer()
{
    release();
}

void AvatarRenderer::init()
{
    m_requested = -1;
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
    m_player.init(nullptr, 0);
    m_state = NotStarted;
}

int32_t AvatarRenderer::playingIndex() const
{
    for (int32_t i = 0; i < m_set.count(); ++i)
        if (m_set.animation(i) == m_player.animation()) return i;
    return -1;
}

void AvatarRenderer::startClip(int32_t index, bool loop)
{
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
    if (m_blinkTimer < m_nextBlink) return;
    const float b = m_blinkTimer - m_nextBlink;
    if (b < 1.0f) {
        m_blink = 1.0f - b;
    } else if (b < 2.0f) {
        m_blink = b - 1.0f;
    } else {
        m_blink = 1.0f;
        m_blinkTimer = 0.0f;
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
            m_requested = -1;
        }
    } else if (m_state == Requested) {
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
    m_ended = m_player.advance(kFrame);
    return sound;
}

void AvatarRenderer::render(const f::UINode& node, const f::Matrix4& matrix)
{
    f::ShaderTable::release();
    ResourceObject* body = leaderPart("Leader_00");
    const int32_t tracks = body && body->m_skin ? body->m_skin->getPaletteCount() : ModelSkin::BONE_COUNT;
    const int32_t sound = step(tracks);
    if (sound >= 0) Audio::playSfx(sound);
    if (body == nullptr) return;
    const FlagCloth::Viewport rect = FlagCloth::computeViewport(node, matrix);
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

    const f::Matrix4 model = rm::translate(0.0f, kFigureScale, 0.0f) * rm::turnY(kTurn) * rm::scale(kFigureScale);
    float head[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float opaque[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    f::ShaderI* shader = bindShaderWithColor(kSkinnedSlot, opaque);
    if (shader->hasUniform(f::kUniformColor2)) shader->setVec4(f::kUniformColor2, 0.0f, 0.0f, 0.0f, 0.0f);
    setLight(shader);
    setNormalMatrix(shader, model);
    if (f::Texture* ramp = UnitResources::toonRamp(0)) f::GfxCache::bindTexture(ramp, 2);
    if (body.m_skin) {
        poseLeaderSkin(&m_player, &m_set, *body.m_skin, head);
        shader->setMatrix4Array(f::kUniformSpecific11, &body.m_skin->m_bones[0][0], body.m_skin->getPaletteCount());
        shader->setMatrix4(f::kUniformMvp, computeModelViewProjection(model).m);
        bindOwnTexture(shader, body);
        if (f::Mesh* mesh = engineMeshOf(body.m_skin->m_mesh.get())) renderDrawMesh(mesh, mesh->buffer.indexCount);
    } else {
        shader = bindShaderWithColor(kToonSlot, opaque);
        setLight(shader);
        setNormalMatrix(shader, model);
        bindOwnTexture(shader, body);
        shader->setMatrix4(f::kUniformMvp, computeModelViewProjection(model).m);
        drawModelMeshes(body);
    }

    const f::Matrix4 attached = model * rm::fromArray(head);
    drawHeadPart(leaderPart("Leader_Hat00"), kToonEnvSlot, attached * rm::translate(0.0f, kFaceHeight, 0.0f), m_gold);
    drawHeadPart(leaderPart("Leader_Face00"), kToonSlot, attached * rm::translate(0.0f, kFaceHeight, 0.0f), nullptr);
    // The eyes close by flattening towards their lower lids.
    const f::Matrix4 eyes = attached * rm::translate(0.0f, kEyesHeight - kEyesDrop * (1.0f - m_blink), 0.0f) *
                            rm::scale(1.0f, m_blink > 0.02f ? m_blink : 0.02f, 1.0f);
    drawHeadPart(leaderPart("Leader_Eyes00"), kToonSlot, eyes, nullptr);

    state.resetViewport();
    state.setCullMode(0);
    state.setDepthTest(0, false);
    f::ShaderTable::release();
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    f::g_camera = camera;
}

}  // namespace kv
