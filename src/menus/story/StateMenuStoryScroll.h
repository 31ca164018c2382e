#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UIWidgets.h"
#include "platform/image/ImageBuffer.h"
#include "menus/frame/MenuState.h"
#include "menus/story/ScrollPaper.h"
#include "online/web/DataDownloader.h"
#include "screens/ScreenServices.h"

namespace f {
struct Matrix4;
class Texture;
}  // namespace f

namespace kv {

class GfxTextureDynamic;
class ParticleManager;
class ResourceObject;

// A collected story scroll as the menu lists it: its id and rarity, whether
// the player read it, and its thumbnail once loaded.
struct StoryScrollEntry {
    int32_t id = 0;
    int32_t rarity = 0;
    uint32_t seen = 0;
    std::unique_ptr<GfxTextureDynamic> thumbnail;
};

// A story file's pictures: the picture with its transparency taken from the
// alpha picture (ignored when the sizes differ), and the list thumbnail.
struct StoryPictures {
    f::ImageBuffer picture;
    f::ImageBuffer thumbnail;
};
// Reads "story_NNN.bin" (the documents copy first, then the bundle's):
// false when no whole pack holds a picture within the size limit.
bool loadStoryPictures(int32_t id, bool picture, bool thumbnail, StoryPictures& out);
constexpr int32_t StoryPictureMaxSide = 2048;

// The story scroll menu (3): a sealed scroll in a 3-D scene whose seal the
// player breaks and which is unrolled by dragging to show its picture; then
// the story text and the list of collected scrolls. Missing scroll files are
// downloaded from the content server.
class StateMenuStoryScroll : public MenuState, public f::UINodeItemList::Provider, public f::NetworkDataListener {
public:
    static constexpr int32_t Id = 3;
    enum Phase : int32_t {
        Reading = 0,
        Waiting = 1,
        Loading = 2,
        Revealing = 3,
        Presenting = 4,
        WaitingForTouch = 5,
        Unrolling = 6,
        Settling = 7,
        Switching = 8,
        Reopening = 9,
    };
    static constexpr int32_t FailureText = 966;
    static constexpr int32_t NewScrollText = 988;
    static constexpr int32_t HeaderText = 920;
    // "UI:Menu" frames: the list header's scroll icon, the rarity badges of
    // rarities 0 to 3.
    static constexpr int32_t HeaderIconFrame = 188;
    static constexpr std::array<int32_t, 4> RarityFrames{207, 206, 205, 204};
    static constexpr float HeaderIconSide = 30.0f;
    static constexpr float BadgeSide = 28.0f;
    static int32_t rarityFrame(int32_t rarity) { return RarityFrames[static_cast<size_t>(std::clamp(rarity, 0, 3))]; }
    // The unroll loop's parameter at an unroll speed (per frame).
    static float unrollSoundLevel(float velocity) { return std::min(40.0f * std::fabs(velocity), 1.0f); }
    bool unrollSoundPlaying() const { return m_unrollSound.playing(); }
    static constexpr int32_t TutorialBubbleState = 33;
    static constexpr float MinimumSpeed = 0.0007f;
    static constexpr float MaximumSpeed = 0.015f;
    static constexpr float DragFactor = 0.0011f;
    // Thrown from the seal when the player starts unrolling.
    static constexpr int32_t SealBreakEffect = 77;
    static constexpr float SealBreakAt[3] = {-5.0f, 0.0f, 0.8f};

    StateMenuStoryScroll();
    ~StateMenuStoryScroll() override;

    // Quadratic ease in and out from a to b over t in 0..1.
    static float ease(float t, float a, float b);
    // One frame of the drag's momentum: held, it slows; released, it keeps
    // unrolling at least at the minimum and at most at the maximum speed.
    static void stepUnroll(bool touching, float& target, float& velocity);

    void load() override;
    void enter(bool resumed) override;
    void exit(bool removed) override;
    void unload() override;
    void update(float dt) override;
    void render() override;
    void onPause() override;
    void onBack() override;
    void touchDown(int32_t id, int32_t x, int32_t y, float pressure) override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;
    void touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure) override;

    float getItemHeight(int32_t index) override { return index == 0 ? 60.0f : 128.0f; }
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;

    void onDataReceived(const f::NetworkResult& result) override;
    void onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) override;
    void onProgress(const f::NetworkRequestInfo& info, uint32_t received, uint32_t expected) override;

    int32_t phase() const { return m_phase; }
    float unroll() const { return m_unroll; }
    float unrollTarget() const { return m_unrollTarget; }
    float velocity() const { return m_velocity; }
    int32_t currentId() const { return m_currentId; }
    int32_t downloadingId() const { return m_downloadingId; }
    int32_t downloadAttempts() const { return m_downloadAttempts; }
    int32_t sealState() const { return m_sealState; }
    float sealTimer() const { return m_sealTimer; }
    bool hasPicture() const;
    // The scene's particles (null outside a visit).
    const ParticleManager* particles() const { return m_particles.get(); }
    // The seal's pieces: cord, wax, and the emblem of the scroll's rarity
    // (null where the catalogue has none).
    const ResourceObject* sealModel(int32_t piece) const;
    const std::vector<StoryScrollEntry>& entries() const { return m_entries; }
    DataDownloader& downloader() { return m_downloader; }
    // A list item picked (1: the first entry).
    void pickItem(int32_t item);

private:
    void buildEntries();
    StoryScrollEntry* findEntry(int32_t id);
    void openScroll(const StoryScrollEntry& entry);
    bool loadPicture(int32_t id);
    void loadThumbnail(StoryScrollEntry& entry);
    void startDownload(int32_t id);
    void failDownload();
    void stepPhase(float dt);
    void showStoryText();
    void updateScene(float value, float dt, float from, float to);
    void playAnim(f::UINode* node, bool show);
    bool hidden(f::UINode* node) const;
    void releaseScene();
    void renderScene();
    void drawBackdrop();
    void drawSeal();
    void drawModel(const ResourceObject* model, const f::Matrix4& placement);
    void onListClick(f::UINode* sender, int32_t event, void* extra);

    f::UINode* m_base = nullptr;
    f::UINodeItemList* m_list = nullptr;
    f::UINode* m_download = nullptr;
    f::UINode* m_gear = nullptr;
    f::UINode* m_progress = nullptr;
    f::UINode* m_info = nullptr;
    f::UINode* m_text = nullptr;
    f::UINode* m_rarity = nullptr;
    f::UINode* m_gem = nullptr;
    std::vector<StoryScrollEntry> m_entries;
    std::array<float, 128> m_itemScale{};
    int32_t m_phase = Loading;
    float m_timer = 0.0f;
    float m_unroll = 0.0f;
    float m_unrollTarget = 0.0f;
    float m_velocity = 0.0f;
    bool m_touching = false;
    int32_t m_firstScrollTutorial = 0;
    int32_t m_currentId = -1;
    int32_t m_selectedId = -1;
    int32_t m_currentRarity = 0;
    int32_t m_sealState = 0;
    float m_sealTimer = 0.0f;
    int32_t m_downloadingId = -1;
    int32_t m_downloadAttempts = 0;
    float m_downloadProgress = 0.0f;
    bool m_downloading = false;
    DataDownloader m_downloader;
    // The unroll loop while the scroll is dragged open (its parameter follows
    // the speed).
    SoundEvent m_unrollSound;

    // The scene.
    ScrollPaper m_paper;
    std::unique_ptr<GfxTextureDynamic> m_picture;
    f::Texture* m_toonTexture = nullptr;
    f::Texture* m_backTexture = nullptr;
    f::Texture* m_blackTexture = nullptr;
    f::Texture* m_scrollTexture = nullptr;
    ResourceObject* m_sealModel0 = nullptr;
    ResourceObject* m_sealModel1 = nullptr;
    ResourceObject* m_sealEmblem = nullptr;
    ResourceObject* m_backdrop = nullptr;
    std::unique_ptr<ParticleManager> m_particles;
    std::array<float, 16> m_scrollTransform{};
    float m_paperTint[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_tilt = 0.0f;
    float m_zoom = 10.0f;
    float m_zoomTarget = 10.0f;
    float m_zoomBase = 10.0f;
    float m_zoomProgress = 2.0f;
    float m_zoomFrom = 10.0f;
    float m_cameraX = 0.0f;
    float m_gearAngle = 0.0f;
    bool m_sceneReady = false;
};

}  // namespace kv
