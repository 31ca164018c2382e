/*
 * Runs the story scroll menu, from the home's list of scrolls to the drawn 3D scroll beneath the
 * UI. A phase drives it: an unseen scroll passes through Loading, Revealing, Presenting,
 * WaitingForTouch, Unrolling and Settling, then the next unseen one opens or Reading begins; a
 * seen one goes from Loading through Reopening to Reading. Pictures come from a pack file per
 * scroll, and a missing one diverts to Waiting until the download's callback sets Loading again.
 * Touches change phase and speed, update() advances them, and render() draws from the resulting
 * unroll, tilt, zoom and seal state.
 */
#include "menus/story/StateMenuStoryScroll.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/particles/ParticleManager.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicScrollData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/Resources.h"
#include "foundation/system/File.h"
#include "foundation/text/String.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/records/LogicStoryScrolls.h"
#include "menus/story/PaperStrip.h"
#include "menus/story/StoryMatrices.h"
#include "menus/story/StoryFiles.h"
#include "screens/ScreenServices.h"
#include "screens/UICard.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/render/RenderHooks.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/DynamicTextures.h"

namespace kv {

namespace {

// A "UI:Menu" frame centred at a point, side x side UI units; nothing for a
// frame the atlas lacks. The atlas frames are stretched like a layout's
// sprites, whatever their pixel size.
void drawMenuFrame(int32_t frame, const f::Vector3& centre, float side)
{
    const f::Ui::AtlasDef* atlas = f::Ui::findAtlas("UI:Menu");
    if (atlas == nullptr || atlas->texture == nullptr || frame < 0 ||
        static_cast<uint32_t>(frame) >= atlas->frames.getCount()) {
        return;
    }
    const f::Ui::AtlasFrames::Frame* def = atlas->frames.getFrame(frame);
    const f::Ui::AtlasFrames::FrameUv uv = def->uv();
    f::Draw2D::drawSprite(atlas->texture, centre, f::Size2{side, side},
                          f::UvRect{uv.u, uv.v, uv.du, uv.dv}, f::Color{1, 1, 1, 1}, 0.0f);
}

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kSwitchSound = 178;
constexpr int32_t kSealBreakSound = 177;
constexpr int32_t kUnrolledSound = 179;
constexpr int32_t kUnrollLoopSound = 180;
constexpr int32_t kNewScrollSound = 181;
constexpr int32_t kPresentSound = 182;
constexpr int32_t kInfoSound = 73;
constexpr int32_t kBackdropShader = 4;
constexpr int32_t kSealShader = 58;
constexpr float kLightPosition[3] = {0.0f, 0.0f, 1.0f};
// Closed and one step nearer, before any scroll was opened; then per aspect.
float g_zoomClosed = 10.0f;
float g_zoomStep = -2.0f;
constexpr float kZoomLimits[2] = {2.0f, 40.0f};

// The index yields a text key, which a second lookup turns into the text.
std::string textByIndex(int32_t index) { return Localization::getText(Localization::getTextByIndex(index).c_str()); }

// A null node or one of another type fails both casts and is left alone, so callers need not check
// what bind() gave them.
void setNodeText(f::UINode* node, const std::string& text)
{
    if (auto* label = dynamic_cast<f::UINodeItemText*>(node)) {
        label->setText(text);
    } else if (auto* area = dynamic_cast<f::UINodeItemTextArea*>(node)) {
        area->setText(text);
    }
}

// A short read yields an empty vector, so callers see a damaged entry just as they see an empty
// one.
std::vector<uint8_t> readResource(f::ResourcePack& pack, const char* name)
{
    f::ResourceStream stream = pack.openResource(name);
    std::vector<uint8_t> bytes(stream.getSize());
    if (!bytes.empty() && stream.read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()) {
        bytes.clear();
    }
    return bytes;
}

// An image that failed to decode is empty and is refused here together with one whose sides are
// too long.
bool withinLimit(const f::ImageBuffer& image)
{
    return !image.empty() && image.width <= StoryPictureMaxSide && image.height <= StoryPictureMaxSide;
}

// A catalogue object by name, loaded; null when the catalogue has none.
ResourceObject* findModel(const std::string& name)
{
    bool found = false;
    const int32_t index = Resources::findByName(name.c_str(), &found);
    return found ? Resources::get(index) : nullptr;
}

std::array<float, 16> identityRows()
{
    std::array<float, 16> m{};
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return m;
}

// Turned by angle about the roll's axis (y), moved by move along x.
std::array<float, 16> rolledRows(float angle, float move)
{
    // Row-major, for column vectors: entries 3, 7 and 11 are the translation. The move is applied
    // after the turn, so the roll spins about its own axis wherever it has got to.
    std::array<float, 16> m = identityRows();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    m[0] = c;
    m[2] = s;
    m[8] = -s;
    m[10] = c;
    m[3] = move;
    return m;
}

}  // namespace

// Fills just the pictures asked for and returns false if the pack or one of them is unusable. When
// both are wanted, out may already hold the picture although the thumbnail then fails, so out
// counts only on true.
bool loadStoryPictures(int32_t id, bool picture, bool thumbnail, StoryPictures& out)
{
    f::ResourcePack pack;
    if (pack.open(storyFileName(id).c_str()) != 0 || !pack.isValid(true)) {
        return false;
    }
    if (picture) {
        const std::vector<uint8_t> jpeg = readResource(pack, "/img.jpg");
        f::ImageBuffer image = f::decodeJpeg(jpeg.data(), jpeg.size());
        if (!withinLimit(image)) {
            return false;
        }
        const std::vector<uint8_t> alphaJpeg = readResource(pack, "/img_alpha.jpg");
        const f::ImageBuffer alpha = alphaJpeg.empty() ? f::ImageBuffer() : f::decodeJpeg(alphaJpeg.data(), alphaJpeg.size());
        // The alpha picture is optional. Its first channel becomes the image's alpha, pixel by
        // pixel, which needs equal sizes; otherwise the decoded alpha stays.
        if (!alpha.empty() && alpha.width == image.width && alpha.height == image.height) {
            const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
            for (size_t p = 0; p < pixels; ++p) {
                image.pixels[p * 4 + 3] = alpha.pixels[p * 4];
            }
        }
        out.picture = std::move(image);
    }
    if (thumbnail) {
        const std::vector<uint8_t> png = readResource(pack, "/img_thumb.png");
        f::ImageBuffer image = f::decodePng(png.data(), png.size());
        if (!withinLimit(image)) {
            return false;
        }
        out.thumbnail = std::move(image);
    }
    return true;
}

StateMenuStoryScroll::StateMenuStoryScroll() : MenuState(Id, "Story Scroll", nullptr)
{
    m_panelName = nullptr;
    m_dimming = Dimming::None;
    m_itemScale.fill(1.0f);
    m_scrollTransform = identityRows();
}

// Also runs after exit() has released the scene; the pointers are null by then, so the second pass
// has nothing left to free.
StateMenuStoryScroll::~StateMenuStoryScroll() { releaseScene(); }

// Quadratic at both ends: t 0.25 gives 0.125 of the way, 0.5 half and 0.75 gives 0.875. The clamp
// lets callers pass timers that have run past 1.
float StateMenuStoryScroll::ease(float t, float a, float b)
{
    t = std::clamp(t, 0.0f, 1.0f);
    const float k = t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    return a + (b - a) * k;
}

// Advances by one fixed step per call, without a time step. While a finger is down the speed
// halves each time and touchMove() alone moves the target; after release the speed carries it.
void StateMenuStoryScroll::stepUnroll(bool touching, float& target, float& velocity)
{
    if (touching) {
        velocity *= 0.5f;
    } else {
        // A scroll let go at rest gets the minimum speed here and so starts to open by itself.
        if (std::fabs(velocity) < MinimumSpeed) {
            velocity += MinimumSpeed;
        }
        target += velocity;
        velocity = std::clamp(velocity * 1.01f, -MaximumSpeed, MaximumSpeed);
    }
    target = std::clamp(target, 0.0f, 1.0f);
}

bool StateMenuStoryScroll::hasPicture() const { return m_picture != nullptr && m_picture->texture() != nullptr; }

void StateMenuStoryScroll::load() { MenuState::load(); }

void StateMenuStoryScroll::enter(bool resumed)
{
    MenuState::enter(resumed);
    // On return from a state above, the scroll, the nodes and the scene are all still there and
    // must not be built twice.
    if (resumed) {
        return;
    }
    // Has to come before the list is set up, which takes its item count from the entries.
    buildEntries();
    m_downloadAttempts = 0;
    m_downloadingId = -1;
    m_downloading = false;
    std::string error;
    f::UILayoutLoader::loadFile("/ui/menu/story/navi.txt", root(), true, &error);
    f::UILayoutLoader::loadFile("/ui/menu/story/download.txt", root(), true, &error);
    m_base = bind("BASE");
    m_download = bind("DOWNLOAD");
    m_list = dynamic_cast<f::UINodeItemList*>(m_base != nullptr ? bind("LIST", m_base) : nullptr);
    m_gear = m_download != nullptr ? bind("GEAR", m_download) : nullptr;
    m_progress = m_download != nullptr ? bind("PROGRESS", m_download) : nullptr;
    m_info = bind("INFO");
    m_text = m_info != nullptr ? bind("TEXT", m_info) : nullptr;
    m_rarity = m_info != nullptr ? bind("RARITY", m_info) : nullptr;
    m_gem = m_info != nullptr ? bind("GEM", m_info) : nullptr;
    if (m_list != nullptr) {
        // One item more than there are scrolls, because item 0 is the header; scroll n is item n +
        // 1 for n counted from 0.
        m_list->setProvider(this, static_cast<int32_t>(m_entries.size()) + 1, 1, false);
        bindUIFunctor<StateMenuStoryScroll>(m_list, this, &StateMenuStoryScroll::onListClick);
    }
    if (f::UIAnimList* list = anims()) {
        if (m_base != nullptr) list->add(m_base, f::UIAnimList::SlideLeft, true, 0.0f);
        if (m_download != nullptr) list->add(m_download, f::UIAnimList::SlideBottom, true, 0.0f);
        // A slide: the fade leaves the panel's fillers drawn at full alpha.
        if (m_info != nullptr) list->add(m_info, f::UIAnimList::SlideBottom, true, 0.0f);
    }
    // Must match PaperStrip::Points, or update() rejects the strip's frames and the sheet keeps
    // its first shape.
    m_paper.create(100);
    m_toonTexture = f::GfxCache::acquireTexture("/material/toon/toon00.png", 1, true, true);
    m_backTexture = f::GfxCache::acquireTexture("/gfx/story/back.png", 1, false, true);
    m_blackTexture = f::GfxCache::acquireTexture("/gfx/black_8x8.png", 1, false, true);
    m_scrollTexture = f::GfxCache::acquireTexture("/gfx/story/scroll.png", 1, false, true);
    m_sealModel0 = findModel("Story_Seal_00");
    m_sealModel1 = findModel("Story_Seal_01");
    m_backdrop = findModel("Story Back");
    m_particles = std::make_unique<ParticleManager>();
    m_particles->init();
    m_sceneReady = true;
    const StoryScrollEntry* first = nullptr;
    // The first unseen scroll in the home's order opens; when all have been seen, the last one
    // does.
    for (const StoryScrollEntry& entry : m_entries) {
        if (entry.seen == 0) {
            first = &entry;
            break;
        }
    }
    if (first == nullptr && !m_entries.empty()) {
        first = &m_entries.back();
    }
    if (first != nullptr) {
        openScroll(*first);
    }
}

// When the state is just covered by another, everything is kept. Removal stops the loop sound and
// takes the nodes off the animation list while their pointers are still set, since unload() nulls
// them.
void StateMenuStoryScroll::exit(bool removed)
{
    MenuState::exit(removed);
    if (!removed) {
        return;
    }
    screenServices().stopSoundEvent(m_unrollSound);
    if (f::UIAnimList* list = anims()) {
        for (f::UINode* node : {m_base, m_download, m_info}) {
            if (node != nullptr) list->remove(node, true);
        }
    }
    m_entries.clear();
    releaseScene();
    unload();
}

void StateMenuStoryScroll::unload()
{
    m_base = m_download = m_gear = m_progress = m_info = m_text = m_rarity = m_gem = nullptr;
    m_list = nullptr;
    MenuState::unload();
}

// The textures were acquired one by one in enter() and are given back one by one. The models
// belong to the catalogue, so their pointers are merely dropped.
void StateMenuStoryScroll::releaseScene()
{
    if (m_particles != nullptr) {
        m_particles->shutdown();
        m_particles.reset();
    }
    m_paper.release();
    if (m_picture != nullptr) {
        m_picture->releaseImage();
        m_picture.reset();
    }
    m_sealModel0 = m_sealModel1 = m_sealEmblem = m_backdrop = nullptr;
    for (f::Texture** texture : {&m_toonTexture, &m_backTexture, &m_blackTexture, &m_scrollTexture}) {
        if (*texture != nullptr) {
            f::GfxCache::releaseTexture(*texture);
            *texture = nullptr;
        }
    }
    // From here on render() skips the 3D scene, and Loading no longer looks up an emblem.
    m_sceneReady = false;
}

void StateMenuStoryScroll::buildEntries()
{
    m_entries.clear();
    ClientLogic* logic = screenServices().clientLogic();
    const LogicGameHome* home = logic != nullptr ? logic->getHome() : nullptr;
    const LogicStoryScrolls* scrolls = home != nullptr ? home->getStoryScrolls() : nullptr;
    if (scrolls == nullptr) {
        return;
    }
    m_entries.reserve(static_cast<size_t>(scrolls->getCount()));
    for (int32_t i = 0; i < scrolls->getCount(); ++i) {
        // The low 24 bits are the scroll's id and the top 8 its seen mark: 0x01000005 is scroll 5,
        // already seen.
        const auto word = static_cast<uint32_t>(scrolls->get(i));
        StoryScrollEntry entry;
        entry.id = static_cast<int32_t>(word & 0xFFFFFFu);
        entry.seen = word >> 24;
        for (int32_t k = 0; k < LogicStaticTables::getScrollCount(); ++k) {
            const LogicScrollData* record = LogicStaticTables::getScroll(k);
            if (record != nullptr && record->m_id == entry.id) {
                // Clamped because the rarity later picks a model name, a colour and an atlas
                // frame. A scroll without a record keeps the entry's default.
                entry.rarity = std::clamp(record->m_rarity, 0, 3);
                break;
            }
        }
        m_entries.push_back(std::move(entry));
    }
}

// The pointer leads into m_entries and is good until the entries are rebuilt or cleared.
StoryScrollEntry* StateMenuStoryScroll::findEntry(int32_t id)
{
    for (StoryScrollEntry& entry : m_entries) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

// Puts all per-scroll state back to closed and sealed, then leaves the actual loading to the
// Loading phase. An unseen scroll is announced here, but is marked seen in the entry only when
// Settling ends.
void StateMenuStoryScroll::openScroll(const StoryScrollEntry& entry)
{
    m_phase = Loading;
    m_scrollTransform = identityRows();
    m_sealTimer = 0.0f;
    m_sealState = 0;
    m_velocity = 0.0f;
    m_unrollTarget = 0.0f;
    m_unroll = 0.0f;
    m_touching = false;
    m_firstScrollTutorial = 0;
    m_currentId = entry.id;
    const float aspect = f::g_screenMetrics.uiHeight > 0.0f ? f::g_screenMetrics.uiWidth / f::g_screenMetrics.uiHeight : 1.0f;
    // Narrow screens need more distance to fit the roll: at aspect 1.5 the closed distance is 11.8
    // and the step -2, so an open scroll is viewed from 9.8.
    g_zoomClosed = 17.7f / aspect;
    g_zoomStep = -3.0f / aspect;
    m_zoom = m_zoomTarget = m_zoomBase = m_zoomFrom = g_zoomClosed;
    // A progress of 1 or more means that no zoom is running.
    m_zoomProgress = 2.0f;
    if (entry.seen != 0) {
        return;
    }
    ScreenServices& services = screenServices();
    // The home's only scroll is taken as the player's first and arms the tutorial bubble, which
    // WaitingForTouch shows once.
    if (m_entries.size() == 1) {
        m_firstScrollTutorial = 1;
    }
    services.playSound(kNewScrollSound, 1.0f);
    ToastRequest toast;
    toast.text = textByIndex(NewScrollText);
    services.showToast(toast);
    if (ClientLogic* logic = services.clientLogic()) {
        logic->visitStoryHome(entry.id);
    }
    services.reportEvent("Scroll Unlocked", std::to_string(entry.id));
}

// The old picture goes first, so a failed load cannot leave the previous scroll's picture on the
// page. On failure a download is requested, which may also change the phase.
bool StateMenuStoryScroll::loadPicture(int32_t id)
{
    if (m_picture != nullptr) {
        m_picture->releaseImage();
    }
    StoryPictures pictures;
    if (!loadStoryPictures(id, true, false, pictures)) {
        startDownload(id);
        return false;
    }
    // The page's v runs from 1 at its top row: the picture goes bottom row first.
    f::ImageBuffer& image = pictures.picture;
    const size_t row = static_cast<size_t>(image.width) * 4;
    // Swaps rows from both ends inwards; with an odd height the middle row stays where it is.
    for (int32_t top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(image.pixels.begin() + static_cast<std::ptrdiff_t>(row * top),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>(row * (top + 1)),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>(row * bottom));
    }
    if (m_picture == nullptr) {
        m_picture = std::make_unique<GfxTextureDynamic>();
    }
    m_picture->setImage(std::move(pictures.picture));
    return true;
}

// On failure the entry stays without a thumbnail, and drawItem() tries again at its next draw.
void StateMenuStoryScroll::loadThumbnail(StoryScrollEntry& entry)
{
    StoryPictures pictures;
    if (!loadStoryPictures(entry.id, false, true, pictures)) {
        startDownload(entry.id);
        return;
    }
    entry.thumbnail = std::make_unique<GfxTextureDynamic>();
    entry.thumbnail->setImage(std::move(pictures.thumbnail));
}

// One download runs at a time: while m_downloadingId is set, further requests are dropped and
// their callers ask again later.
void StateMenuStoryScroll::startDownload(int32_t id)
{
    if (m_downloadingId != -1) {
        return;
    }
    const int32_t before = m_downloadAttempts;
    m_downloadAttempts += 1;
    m_downloadingId = id;
    m_downloadProgress = 0.0f;
    // Two attempts go out; the third request without a stored pack in between gives up. The id is
    // cleared first so that it does not block later requests.
    if (before >= 2) {
        m_downloadingId = -1;
        failDownload();
        return;
    }
    playAnim(m_download, true);
    // The open scroll has to wait for its file, while a list thumbnail may arrive in the
    // background without touching the phase.
    if (id == m_currentId) {
        m_timer = 0.0f;
        m_phase = Waiting;
    }
    m_downloading = true;
    m_downloader.downloadContent(storyFileName(id).c_str(), id, this, StoryBodyCeiling);
    // Catches a request that fails inside the call. If onError() has already run by then, the id
    // is -1 and the failure is not handled twice.
    if (m_downloader.getState() == DataDownloader::StateFailed && m_downloadingId == id) {
        m_downloading = false;
        m_downloadingId = -1;
        failDownload();
    }
}

void StateMenuStoryScroll::failDownload()
{
    m_downloading = false;
    // A state on top of this one must not be popped by mistake, so a failure beneath it neither
    // shows a toast nor leaves.
    if (f::StateMachine::topState() != this) {
        return;
    }
    ToastRequest toast;
    toast.text = textByIndex(FailureText);
    screenServices().showToast(toast);
    // Also while the machine still fades this menu in (entered by a replace,
    // e.g. from the chest reward): the pop waits for the fade.
    f::StateMachine::requestPop();
}

void StateMenuStoryScroll::onDataReceived(const f::NetworkResult& result)
{
    m_downloadProgress = 1.0f;
    m_downloading = false;
    const int32_t id = result.info.subTag;
    const std::string folder = f::File::getDocumentsDirectory();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string why;
    const auto* bytes = reinterpret_cast<const uint8_t*>(result.data.data());
    // A body that is no whole pack is refused and the file already there
    // kept: the next load fails and asks again, up to the attempts' limit.
    const bool stored = storeStoryFile(folder, id, bytes, result.data.size(), why);
    playAnim(m_download, false);
    // The attempts start over only after a stored pack, so refused bodies keep counting towards
    // the limit.
    if (stored && result.data.size() >= 17) {
        m_downloadAttempts = 0;
    }
    // Loading reads the new file at the next update. The comparison needs the id that is cleared
    // just below.
    if (m_downloadingId == m_currentId) {
        m_phase = Loading;
    }
    // Must be cleared before the next load, or a request that follows from it would be dropped.
    m_downloadingId = -1;
    if (!stored) {
        screenServices().reportEvent("Story download refused", why);
    }
}

void StateMenuStoryScroll::onError(const f::NetworkRequestInfo&, const f::NetworkError&)
{
    m_downloadingId = -1;
    failDownload();
}

void StateMenuStoryScroll::onProgress(const f::NetworkRequestInfo&, uint32_t received, uint32_t expected)
{
    // A server that gives no length leaves the bar empty, and a body longer than announced stops
    // at full.
    m_downloadProgress = expected > 0 ? std::min(1.0f, static_cast<float>(received) / static_cast<float>(expected)) : 0.0f;
}

void StateMenuStoryScroll::playAnim(f::UINode* node, bool show)
{
    if (f::UIAnimList* list = anims(); list != nullptr && node != nullptr) {
        list->play(node, show, 0.0f);
    }
}

// Without a list or a node the answer is yes. A panel that is still sliding out does not count as
// hidden yet.
bool StateMenuStoryScroll::hidden(f::UINode* node) const
{
    const f::UIAnimList* list = anims();
    // Direction 1: hiding or hidden.
    return list == nullptr || node == nullptr || (list->getDirection(node) == 1 && list->getVisibility(node) <= 0.0f);
}

void StateMenuStoryScroll::update(float dt)
{
    MenuState::update(dt);
    stepPhase(dt);
    if (m_particles != nullptr) {
        m_particles->update(dt);
    }
}

// Sets the camera for the frame: value runs from 0 to 1 and eases the tilt from one angle to the
// other. Every phase that moves the scene calls this once per step, so a running zoom also
// advances once.
void StateMenuStoryScroll::updateScene(float value, float dt, float from, float to)
{
    m_tilt = ease(std::clamp(value, 0.0f, 1.0f), from, to);
    const f::UIAnimList* list = anims();
    // As the list slides in, the camera moves up to one unit to the left, which shifts the scroll
    // to the right and clear of it.
    m_cameraX = -(list != nullptr && m_base != nullptr ? list->getVisibility(m_base) : 0.0f);
    if (m_zoomProgress < 1.0f) {
        // A zoom takes one second, whatever its distance.
        m_zoomProgress = std::min(1.0f, m_zoomProgress + dt);
        m_zoom = ease(m_zoomProgress, m_zoomFrom, m_zoomTarget);
    } else {
        m_zoom = m_zoomTarget;
    }
}

// Advances the phase first and the seal after it, so a seal state set by a phase already takes
// effect in the same step.
void StateMenuStoryScroll::stepPhase(float dt)
{
    ScreenServices& services = screenServices();
    switch (m_phase) {
        case Reading:
            updateScene(0.0f, dt, 0.0f, 0.0f);
            if (hidden(m_info)) {
                showStoryText();
            }
            break;
        case Waiting:
        case Revealing:
            // Over one second the tint falls to 0 and the camera tilts to -0.6. Both phases share
            // this, but only Revealing goes on by itself; Waiting holds at the end until the
            // download's callback changes the phase.
            m_timer = std::min(m_timer + dt, 1.0f);
            m_paperTint[0] = m_paperTint[1] = m_paperTint[2] = 1.0f - m_timer;
            updateScene(m_timer, dt, 0.0f, -0.6f);
            if (m_phase == Revealing && m_timer >= 1.0f) {
                m_timer = 0.0f;
                m_phase = Presenting;
                services.playSound(kPresentSound, 0.5f);
            }
            break;
        case Loading: {
            StoryScrollEntry* entry = findEntry(m_currentId);
            if (entry == nullptr) {
                break;
            }
            m_currentRarity = entry->rarity;
            // Pieces 00 and 01 are common to all scrolls; the emblem's number is the rarity plus
            // 2, so rarity 0 takes Story_Seal_02 and rarity 3 Story_Seal_05.
            m_sealEmblem = m_sceneReady ? findModel("Story_Seal_0" + std::to_string(m_currentRarity + 2)) : nullptr;
            m_scrollTransform = identityRows();
            if (entry->seen != 0) {
                if (hidden(m_base)) {
                    playAnim(m_base, true);
                }
                // A seen scroll skips the ceremony: the seal is past breaking, the roll already
                // lies at x -5, where Presenting would have brought it, and the camera is at its
                // nearer distance.
                m_sealTimer = 8.0f;
                m_sealState = 2;
                m_zoom = m_zoomTarget = m_zoomBase = m_zoomFrom = g_zoomClosed + g_zoomStep;
                m_zoomProgress = 2.0f;
                m_scrollTransform = rolledRows(0.0f, -5.0f);
                m_timer = 0.0f;
                m_phase = Reopening;
            } else {
                m_phase = Revealing;
            }
            // Comes after the phase was chosen, because a started download replaces that phase
            // with Waiting and must have the last word. The seal is then shown whole until the
            // file is there.
            if (!loadPicture(m_currentId)) {
                m_sealState = 0;
            }
            break;
        }
        case Presenting: {
            m_timer += dt;
            // The roll takes about 1.67 seconds to reach x -5. It makes one full turn on the way,
            // so it ends in the same position as a turn by 0.
            const float a = std::min(0.6f * m_timer, 1.0f);
            m_scrollTransform = rolledRows(ease(a, 0.0f, -2.0f * kPi), ease(a, 0.0f, -5.0f));
            if (0.6f * m_timer > 1.0f) {
                m_phase = WaitingForTouch;
            }
            updateScene(1.0f, dt, 0.0f, -0.6f);
            break;
        }
        case WaitingForTouch:
            if (m_firstScrollTutorial == 1) {
                services.showStoryTutorialBubble();
                m_firstScrollTutorial = 0;
            }
            updateScene(1.0f, dt, 0.0f, -0.6f);
            break;
        case Unrolling:
            stepUnroll(m_touching, m_unrollTarget, m_velocity);
            services.setSoundParameter(m_unrollSound, unrollSoundLevel(m_velocity));
            m_unroll = m_unrollTarget;
            // Fully open: the seal is taken as gone, the camera starts its one-second move nearer,
            // and the loop sound gives way to the closing one.
            if (m_unroll >= 1.0f) {
                m_unroll = 1.0f;
                m_timer = 0.0f;
                m_sealTimer = 8.0f;
                m_phase = Settling;
                m_zoomBase = std::clamp(m_zoomBase + g_zoomStep, kZoomLimits[0], kZoomLimits[1]);
                m_zoomFrom = m_zoom;
                m_zoomTarget = m_zoomBase;
                m_zoomProgress = 0.0f;
                m_sealState = 2;
                services.stopSoundEvent(m_unrollSound);
                services.playSound(kUnrolledSound, 1.0f);
            }
            updateScene(1.0f, dt, 0.0f, -0.6f);
            break;
        case Settling:
            // The tilt is back at 0 after about 2.9 seconds, when the timer reaches 1, and the
            // rest up to 1.2 is a pause of roughly half a second.
            m_timer += 0.35f * dt;
            updateScene(m_timer, dt, -0.6f, 0.0f);
            if (m_timer >= 1.2f) {
                m_phase = Reading;
                // Marked before the search below, which would otherwise find this same scroll and
                // open it again.
                if (StoryScrollEntry* entry = findEntry(m_currentId)) {
                    entry->seen = 1;
                }
                const StoryScrollEntry* next = nullptr;
                for (const StoryScrollEntry& entry : m_entries) {
                    if (entry.seen == 0) {
                        next = &entry;
                        break;
                    }
                }
                // Unseen scrolls play one after another; the list slides in only when none is
                // left. openScroll() replaces the Reading phase set above.
                if (next != nullptr) {
                    openScroll(*next);
                } else {
                    playAnim(m_base, true);
                }
            }
            break;
        case Switching:
            // A quarter of a second to roll up. It stops at 0.12, where Reopening starts, so the
            // change of picture happens on a nearly closed roll without a jump.
            m_timer += 4.0f * dt;
            if (m_timer <= 1.0f) {
                m_unroll = ease(m_timer, 1.0f, 0.12f);
            } else {
                m_timer = 0.0f;
                m_phase = Loading;
                m_currentId = m_selectedId;
            }
            updateScene(0.0f, dt, 0.0f, 0.0f);
            break;
        case Reopening: {
            const float before = m_timer;
            m_timer += 4.0f * dt;
            // Comparing the timer before and after the step plays the sound once, at the step that
            // crosses the middle, however long that step is.
            if (before <= 0.5f && m_timer > 0.5f) {
                services.playSound(kUnrolledSound, 1.0f);
            }
            m_unroll = ease(m_timer, 0.12f, 1.0f);
            if (m_timer > 1.0f) {
                m_phase = Reading;
            }
            updateScene(0.0f, dt, 0.0f, 0.0f);
            break;
        }
        default:
            break;
    }
    // The timer is seconds since the break in state 1, up to 0.5, where the pose holds. In state 2
    // it counts down from 8 at 16 a second, so state 3 follows after half a second and runs on to
    // -4.
    switch (m_sealState) {
        case 1:
            m_sealTimer = std::min(m_sealTimer + dt, 0.5f);
            break;
        case 2:
            m_sealTimer -= 16.0f * dt;
            if (m_sealTimer < 0.0f) m_sealState = 3;
            break;
        case 3:
            m_sealTimer = std::max(m_sealTimer - 16.0f * dt, -4.0f);
            break;
        default:
            break;
    }
}

// Reading calls this once INFO is fully hidden. After a switch the old text has therefore slid out
// of sight before the new one is set.
void StateMenuStoryScroll::showStoryText()
{
    setNodeText(m_text, Localization::getText(("TID_SCROLL_" + std::to_string(m_currentId)).c_str()));
    playAnim(m_info, true);
    screenServices().playSound(kInfoSound, 1.0f);
    if (m_rarity != nullptr) {
        const f::Color colour = UICard::rarityDarkColor(m_currentRarity);
        m_rarity->r = colour.r;
        m_rarity->g = colour.g;
        m_rarity->b = colour.b;
        setNodeText(m_rarity, Localization::getText(UICard::rarityTextId(m_currentRarity)));
    }
    if (auto* gem = dynamic_cast<f::UINodeItemSprite*>(m_gem)) {
        gem->frame = rarityFrame(m_currentRarity);
    }
}

void StateMenuStoryScroll::onPause() { screenServices().stopSoundEvent(m_unrollSound); }

void StateMenuStoryScroll::onBack() { f::StateMachine::requestPop(); }

// Takes the list's item number, so item 3 is m_entries[2], and item 0, the header, is refused.
// Outside Reading a pick is ignored, as the scroll is still moving.
void StateMenuStoryScroll::pickItem(int32_t item)
{
    if (item < 1 || item > static_cast<int32_t>(m_entries.size()) || m_phase != Reading) {
        return;
    }
    const StoryScrollEntry& entry = m_entries[static_cast<size_t>(item - 1)];
    // A thumbnail shows that the scroll's pack has been read, so the switch does not begin for one
    // that is still to be downloaded.
    if (entry.thumbnail == nullptr) {
        return;
    }
    // Restarts the time for Switching and also holds back touchUp(), which leaves the menu only
    // from a timer of 1 on.
    m_timer = 0.0f;
    m_selectedId = entry.id;
    m_phase = Switching;
    screenServices().playSound(kSwitchSound, 1.0f);
    playAnim(m_info, false);
}

void StateMenuStoryScroll::onListClick(f::UINode*, int32_t event, void*)
{
    // Negative events carry no item number.
    if (event >= 0) {
        pickItem(event);
    }
}

// An open tutorial bubble is dismissed first and the same touch still counts. The UI gets it next,
// and only a touch that the UI does not take reaches the scroll.
void StateMenuStoryScroll::touchDown(int32_t id, int32_t x, int32_t y, float pressure)
{
    ScreenServices& services = screenServices();
    if (f::StateMachine::topStateId() == TutorialBubbleState) {
        services.dismissTutorialBubble();
        m_firstScrollTutorial = 2;
    }
    if (UIInput::touchDown(root(), id, x, y, false, pressure)) {
        return;
    }
    if (m_phase == WaitingForTouch) {
        if (m_particles != nullptr) {
            const float up[3] = {0.0f, 1.0f, 0.0f};
            const float still[3] = {0.0f, 0.0f, 0.0f};
            m_particles->spawnEffect(SealBreakEffect, SealBreakAt, up, still, 1.0f);
        }
        services.playSound(kSealBreakSound, 1.0f);
        // The handle is about to be overwritten, after which an older loop could no longer be
        // stopped.
        services.stopSoundEvent(m_unrollSound);
        m_unrollSound = services.playSoundEvent(kUnrollLoopSound, 0.0f, 1.0f);
        m_sealState = 1;
        m_phase = Unrolling;
    }
    // A separate test, so the touch that breaks the seal also holds the paper from its first
    // moment.
    if (m_phase == Unrolling) {
        m_touching = true;
    }
}

void StateMenuStoryScroll::touchUp(int32_t id, int32_t x, int32_t y)
{
    if (UIInput::touchUp(id, x, y)) {
        return;
    }
    if (m_phase == Unrolling) {
        // A tap beside the UI leaves the menu while reading. Settling and Reopening both end with
        // the timer past 1, so this works as soon as the text phase begins.
        m_touching = false;
    } else if (m_phase == Reading && m_timer >= 1.0f) {
        f::StateMachine::requestPop();
    }
}

void StateMenuStoryScroll::touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure)
{
    if (UIInput::touchMove(id, x, y, dx, dy, pressure)) {
        return;
    }
    if (m_phase == Unrolling) {
        // Pixels become UI units first, so a drag opens the paper by the same amount on any
        // resolution. It moves the target and also feeds the speed, which lets the paper run on
        // after release; stepUnroll() does the clamping.
        const float step = static_cast<float>(dy) * f::g_screenMetrics.uiScale * DragFactor;
        m_unrollTarget += step;
        m_velocity += step;
    }
}

void StateMenuStoryScroll::drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float*,
                                    bool pressed, float itemScale)
{
    // The header shows its icon, its title and the number of scrolls on one line, 12 units below
    // the item's top.
    if (index == 0) {
        const f::Ui::TextDef* def = f::Ui::findTextDef("M:Left");
        if (def == nullptr || def->font == nullptr) {
            return;
        }
        const float top = position.y - size.h * 0.5f;
        const float y = top + 12.0f;
        drawMenuFrame(HeaderIconFrame, f::Vector3{position.x + size.w * 0.5f - 22.0f, y, 0.0f}, HeaderIconSide * itemScale);
        def->font->drawTextOutlined(textByIndex(HeaderText).c_str(),
                                    f::Vector3{position.x - size.w * 0.5f + 12.0f, y, 0.0f}, 0.2f * 1.65f,
                                    0.2f * 1.65f, f::Color{1.0f, 0.85f, 0.65f, 1.0f}, f::Color{0, 0, 0, 1}, size.w);
        def->font->drawTextOutlined(std::to_string(m_entries.size()).c_str(),
                                    f::Vector3{position.x + size.w * 0.5f - 80.0f, y, 0.0f}, 0.33f, 0.33f,
                                    f::Color{1, 1, 1, 1}, f::Color{0, 0, 0, 1}, 40.0f);
        return;
    }
    if (index < 1 || index > static_cast<int32_t>(m_entries.size())) {
        return;
    }
    StoryScrollEntry& entry = m_entries[static_cast<size_t>(index - 1)];
    // Thumbnails load when their item is first drawn, so a long list does not read every pack on
    // entry. Until the file is there, the item is left blank.
    if (entry.thumbnail == nullptr) {
        loadThumbnail(entry);
        if (entry.thumbnail == nullptr) {
            return;
        }
    }
    // Items from the 128th on share the last slot. Each draw closes 20 percent of the gap when
    // pressed and 4 percent after release: the first pressed draw goes from 1 to 0.984, and
    // growing back is slower.
    float& s = m_itemScale[static_cast<size_t>(std::min(index - 1, 127))];
    const float target = pressed ? 0.92f : 1.0f;
    const float rate = pressed ? 0.2f : 0.04f;
    s += (target - s) * rate;
    f::Draw2D::drawSprite(entry.thumbnail->texture(), position, f::Size2{128.0f * s, 128.0f * s}, f::UvRect{},
                          f::Color{1, 1, 1, 1}, 0.0f);
    // With y pointing down this is the lower right corner, 14 units in from both edges of the
    // 128-unit picture, and it shrinks along with it.
    drawMenuFrame(rarityFrame(entry.rarity), f::Vector3{position.x + 50.0f * s, position.y + 50.0f * s, 0.0f},
                  BadgeSide * s);
}

const ResourceObject* StateMenuStoryScroll::sealModel(int32_t piece) const
{
    switch (piece) {
        case 0:
            return m_sealModel0;
        case 1:
            return m_sealModel1;
        case 2:
            return m_sealEmblem;
        default:
            return nullptr;
    }
}

void StateMenuStoryScroll::drawBackdrop()
{
    f::Mesh* mesh = m_backdrop != nullptr ? engineMeshOf(m_backdrop->m_mesh.get()) : nullptr;
    if (mesh == nullptr) {
        return;
    }
    f::GfxStateImpl& state = renderState();
    state.setBlendMode(0);
    state.setDepthTest(0, true);
    if (f::ShaderTable::use(kBackdropShader) != nullptr) {
        // No model transform here: the table stays put while the scroll rolls over it.
        drawMeshTextured(mesh, static_cast<f::Texture*>(m_backdrop->m_texture), f::g_camera.projection * f::g_camera.view);
    }
}

// State 0 shows the whole seal on the roll and state 1 its two flying pieces; in the later states
// nothing is drawn.
void StateMenuStoryScroll::drawSeal()
{
    const f::Matrix4 scroll = fromRows(m_scrollTransform);
    switch (m_sealState) {
        case 0:
            drawModel(m_sealModel0, scroll);
            drawModel(m_sealModel1, scroll);
            drawModel(m_sealEmblem, scroll);
            break;
        case 1: {
            // The cord is gone; wax and emblem spin off towards the camera.
            const SealPose pose = sealBreakPose(m_sealTimer);
            const float c = std::cos(pose.angle);
            const float s = std::sin(pose.angle);
            std::array<float, 16> turned = identityRows();
            turned[0] = c;
            turned[1] = -s;
            turned[4] = s;
            turned[5] = c;
            // Entry 11 is the shift along z, and both pieces share the same turn. A quarter of a
            // second after the break they have turned by 2 radians, with the wax 2 units out and
            // the emblem 3.
            turned[11] = pose.sealOffset;
            drawModel(m_sealModel1, scroll * fromRows(turned));
            turned[11] = pose.emblemOffset;
            drawModel(m_sealEmblem, scroll * fromRows(turned));
            break;
        }
        default:
            break;
    }
    f::ShaderTable::release();
}

// A null model, one without a mesh or a missing shader draws nothing, so drawSeal() can pass its
// pieces on unchecked.
void StateMenuStoryScroll::drawModel(const ResourceObject* model, const f::Matrix4& placement)
{
    f::Mesh* mesh = model != nullptr ? engineMeshOf(model->m_mesh.get()) : nullptr;
    f::ShaderI* shader = mesh != nullptr ? f::ShaderTable::use(kSealShader) : nullptr;
    if (shader == nullptr) {
        return;
    }
    if (m_scrollTexture != nullptr) {
        f::GfxCache::bindTexture(m_scrollTexture, 0);
    }
    if (m_toonTexture != nullptr) {
        f::GfxCache::bindTexture(m_toonTexture, 2);
    }
    f::Matrix4 modelView = f::g_camera.view * placement;
    // Computed while the translation is still in modelView, as the next step removes it for the
    // normals.
    const f::Matrix4 mvp = f::g_camera.projection * modelView;
    // The normals turn by the 3 x 3 part alone.
    modelView.m[12] = modelView.m[13] = modelView.m[14] = 0.0f;
    const f::Matrix4 normal = inverseOf(modelView);
    shader->setMatrix4(f::kUniformMvp, mvp.m);
    shader->setMatrix4(f::kUniformModelViewInv, normal.m);
    shader->setVec4(f::kUniformColor2, m_paperTint[0], m_paperTint[1], m_paperTint[2], m_paperTint[3]);
    shader->setVec4(f::kUniformColor, 1.0f, 1.0f, 1.0f, 0.7f);
    shader->setVec4(f::kUniformLight, kLightPosition[0], kLightPosition[1], kLightPosition[2], 0.0f);
    drawCachedMesh(mesh, mesh->buffer.indexCount);
}

// Shapes the paper from the current unroll, sets the camera and then draws from back to front. The
// camera must come before the drawing calls, which all read it.
void StateMenuStoryScroll::renderScene()
{
    const PaperStrip strip = buildPaperStrip(m_unroll);
    // The overshoot is at most one point spacing of 0.1, so ten times its value gives the 0 to 1
    // range that update() expects for the edge.
    m_paper.update(strip.frames.data(), PaperStrip::Points, strip.flatCount, 10.0f * strip.overshoot);
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    f::setPerspectiveProjection(screen.fovDegrees, screen.aspect, screen.nearDistance, screen.farDistance);
    // The camera turned by the tilt about x, at the zoom's distance.
    const float eye[3] = {m_cameraX, -std::sin(m_tilt) * m_zoom, std::cos(m_tilt) * m_zoom};
    // Perpendicular to the line of sight at every tilt. At tilt -0.6 and zoom 10 the eye is about
    // 5.65 up and 8.25 out, and up is about (0, 0.83, -0.56).
    const float up[3] = {0.0f, std::cos(m_tilt), std::sin(m_tilt)};
    f::setViewLookAt(f::Vector3{eye[0], eye[1], eye[2]}, f::Vector3{m_cameraX, 0.0f, 0.0f},
                     f::Vector3{up[0], up[1], up[2]});
    f::GfxStateImpl& state = renderState();
    state.clearDepth();
    drawBackdrop();
    state.setDepthTest(1, true);
    f::Texture* page = hasPicture() ? m_picture->texture() : m_blackTexture;
    // Clears the depth after its shadow pass, so it has to come before the seal and the particles,
    // whose depth tests then work against the sheet.
    m_paper.render(kLightPosition, m_scrollTransform, page, m_backTexture, m_toonTexture, m_paperTint);
    drawSeal();
    if (m_particles != nullptr) {
        m_particles->draw(0);
    }
    // Leaves blending on and depth testing off for the 2D drawing that follows in render().
    state.setCullMode(0);
    state.setDepthTest(0, false);
    state.setBlendMode(1);
}

void StateMenuStoryScroll::render()
{
    if (m_backdrop == nullptr) {
        // Without the table model: a plain dark table.
        f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
        const float w = f::g_screenMetrics.uiWidth;
        const float h = f::g_screenMetrics.uiHeight;
        f::Draw2D::drawRect(f::Vector3{w * 0.5f, h * 0.5f, 0.0f}, f::Size2{w, h}, f::Color{0.13f, 0.09f, 0.07f, 1.0f});
        f::Draw2D::end();
    }
    if (m_sceneReady) {
        renderScene();
    }
    // The download bar: GEAR turns a sixtieth of a radian a drawn frame,
    // PROGRESS's FILL covers the received part from the left.
    if (m_download != nullptr) {
        if (m_gear != nullptr && m_downloading) {
            m_gearAngle += 1.0f / 60.0f;
            m_gear->rotation = m_gearAngle;
        }
        if (f::UINode* fill = m_progress != nullptr ? m_progress->findChild("FILL", false) : nullptr) {
            const float width = m_progress->w * std::clamp(m_downloadProgress, 0.0f, 1.0f);
            fill->w = width;
            // Keeps the left edge in place, since x is the node's centre: for a bar 200 wide at
            // half, the fill is 100 wide at x -50 and starts at -100.
            fill->x = -m_progress->w * 0.5f + width * 0.5f;
        }
    }
    // The UI comes last, so the list, the panel and the download bar lie over the scene.
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    f::UINode::render(root(), f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    f::Draw2D::end();
}

}  // namespace kv
