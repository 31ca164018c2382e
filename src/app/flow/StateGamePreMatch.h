#pragma once

#include <cstdint>
#include <memory>

#include "engine/ui/UINode.h"
#include "engine/ui/state/StateI.h"
#include "screens/battle/Emojis.h"
#include "screens/battle/MatchFlagBanner.h"

namespace kv {

// A waving cloth flag with a banner texture. The cloth simulation comes
// later; until then the factory builds none (the banners draw nothing) and
// tests install a recording one.
class PreMatchCloth {
public:
    virtual ~PreMatchCloth() = default;
    // A grid of columns x rows points of the given size, pinned along its
    // first column, placed at (x, y), textured with the side's banner.
    virtual void build(int32_t columns, int32_t rows, float width, float height, float x, float y, int32_t side) = 0;
    // Moves the pinned column to x, steps the wind and draws.
    virtual void stepAndDraw(float x) = 0;
    // The banner node and the matrix it is drawn with, before stepAndDraw.
    virtual void placeIn(const f::UINode& /*node*/, const f::Matrix4& /*matrix*/) {}
    // The side's banner picture (owned by the pre-match state).
    virtual void setTexture(f::TextureOffscreen* /*texture*/) {}
};
using PreMatchClothFactory = PreMatchCloth* (*)();
void setPreMatchClothFactory(PreMatchClothFactory factory);

// Draws a side's flag on its banner node and places the side's leader pack.
class RendererFlagPreMatch : public f::UINodeCustomRenderer {
public:
    static constexpr float BannerOut[2] = {-29.6f, 19.2f};
    static constexpr float BannerIn[2] = {-9.6f, -0.8f};
    static constexpr float RightPackOutX = 2064.0f;
    // Node tags: banners 0 and 1, packs 2 and 3 (side = tag AND 1).
    static constexpr uint64_t TagPack0 = 2;

    RendererFlagPreMatch() = default;
    void render(f::UINode* node, f::Matrix4& matrix, const float colour[4]) override;

    // Moves a pack node (tag 2 or 3) along the current slide.
    void placePack(f::UINode* pack) const;
    // The pack positions before the first slide.
    void rememberPackRest(int32_t side, float x);
    float packRest(int32_t side) const { return m_packRest[side & 1]; }
    float lastFlagX() const { return m_flagX; }

    // Cloth slots shared by both renderers; slot s belongs to side s.
    static PreMatchCloth* cloth(int32_t side);
    static void buildCloth(int32_t side);
    static void releaseCloths();
    // The process-wide slide: timer in seconds, true while sliding in.
    static float& flagTimer();
    static bool& slidingIn();
    // Position along a slide of 0.5 s (linear in, quadratic-in out), clamped
    // between the two ends.
    static float slide(float outX, float inX);

private:
    float m_flagX = 0.0f;
    float m_packRest[2] = {0.0f, 0.0f};
    bool m_packRestKnown[2] = {false, false};
};

// The overlay over the battle's first seconds: banners and leader packs slide
// in, then out at a fixed tick, and the battle screen is told that the
// battle started.
class StateGamePreMatch : public f::StateI {
public:
    static constexpr int32_t Id = 31;
    static constexpr int32_t Duration = 260;
    static constexpr int32_t DurationAgainstAi = 420;
    static constexpr int32_t StartSoundTick = 69;
    static constexpr int32_t SlideOutTick = 201;

    StateGamePreMatch();
    ~StateGamePreMatch() override;

    // Called when the battle is ready.
    void setupFlags();

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void load() override;
    void unload() override;
    void update(float dt) override;
    void render() override;
    void touchDown(int32_t id, int32_t x, int32_t y, float pressure) override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;
    void touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure) override;

    bool closing() const { return m_closing; }
    int32_t tick() const { return m_tick; }
    f::UINode* root() const { return m_root; }
    RendererFlagPreMatch& renderer(int32_t side) { return *m_renderers[side & 1]; }
    const MatchFlagBanner& flagBanner() const { return m_flagBanner; }
    f::TextureOffscreen* bannerTexture(int32_t side) const { return m_bannerTextures[side & 1]; }

private:
    void releaseBannerTextures();
    f::UINode* m_root = nullptr;
    f::UINode* m_base = nullptr;
    f::UINode* m_banner[2] = {nullptr, nullptr};
    f::UINode* m_pack[2] = {nullptr, nullptr};
    f::UINode* m_emojiButton = nullptr;
    Emojis m_emojis;
    MatchFlagBanner m_flagBanner;
    f::TextureOffscreen* m_bannerTextures[2] = {nullptr, nullptr};
    std::unique_ptr<RendererFlagPreMatch> m_renderers[2];
    bool m_closing = false;
    bool m_startSoundPlayed = false;
    int32_t m_tick = 0;
    float m_ownTime = 0.0f;
};

}  // namespace kv
