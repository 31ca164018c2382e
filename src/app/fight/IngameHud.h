#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/UINode.h"
#include "screens/battle/EmoteBubble.h"

namespace kv {

class Match;
class GameObject;

// One side of the in-battle HUD: the three-segment health bar with its
// counters and critical bar, the score base and the three crowns flying to it.
struct HudSide {
    struct Segment {
        f::UINode* node = nullptr;
        f::UINode* bar = nullptr;
        f::UINode* counter = nullptr;
        float barX = 0.0f;
    };
    struct Crown {
        f::UINode* node = nullptr;
        uint8_t flags = 0;
        float progress = 0.0f;
        float hold = 0.0f;
        float spin = 0.0f;
        float start[2] = {0.0f, 0.0f};
    };
    // Crown flags.
    static constexpr uint8_t Earned = 0x01, Launched = 0x02, Finished = 0x04, Counted = 0x08, TextSet = 0x10;

    f::UINode* health = nullptr;
    Segment segments[3];
    float baseColour[4] = {1, 1, 1, 1};
    float groundColour[4] = {0, 0, 0, 1};
    float halfColour[4] = {1, 1, 1, 0.5f};
    float barSize[2] = {0.0f, 0.0f};
    float critWidth = 0.0f;
    float fullCritWidth = 0.0f;
    float critX = 0.0f;
    f::UINode* bgCrit = nullptr;
    f::UINode* barCrit = nullptr;
    float lastValue = 0.0f;
    f::UINode* scoreBase = nullptr;
    f::UINode* crownIcon = nullptr;
    f::UINode* crownText = nullptr;
    Crown crowns[3];
    float anchor[3] = {0.0f, 0.0f, 0.0f};
    float crownCooldown = 0.0f;
    uint8_t healthShown = 1;
    uint8_t scoreBaseShown = 1;
};

// One overlay the HUD draws over a unit in the world: a health bar (when
// hurt), the level badge with its digit, and a preview's name.
struct UnitOverlay {
    const GameObject* unit = nullptr;
    float anchor[3] = {0.0f, 0.0f, 0.0f};
    bool bar = false;
    float fill = 0.0f;      // health / maximum, 0 for a zero maximum
    int32_t fillFrame = 0;  // 429 own, 428 other, 430 neutral
    int32_t frameFrame = 0; // 396 / 397 / 398
    int32_t badgeFrame = 0; // 435 own, 433 other, 434 neutral
    int32_t digitFrame = 0;
    bool mirrored = false;
    float flash = 0.0f;
    bool preview = false;   // a launch's ghost or the unit in the sling
    bool nameOnly = false;  // a preview whose unit shows no badge
    std::string name;       // previews of the own side
};

// How far past the field's edge a unit's overlay shows for a unit the
// distance d past it: d^((2 - d)/2) below 1, the square root from 1.
float fieldEdgePull(float distance);

// The additive pulse of a side's critical bar while its health shows: 0 at
// the hit, 0.4 at its peak, a cycle every 33 1/3 ticks.
float criticalPulse(int32_t ticksSinceHit);

// The digit frame for a unit level: 127 is entry 0, level L entry L + 1,
// anything else past the table its last entry.
int32_t hudLevelDigitFrame(int32_t level);

// The game's drawer of the unit overlays: sprites of the menu atlas over
// the battle camera's picture (nothing without a graphics context).
void drawHudUnitOverlays(const std::vector<UnitOverlay>& overlays);

// The in-battle HUD of the battle screen.
class IngameHud {
public:
    // Where the world-space overlays go (null: computed, not drawn).
    using OverlayDrawer = void (*)(const std::vector<UnitOverlay>& overlays);
    static void setOverlayDrawer(OverlayDrawer drawer);

    // Crowns earned this battle: own and opponent (read by the results).
    static int32_t ownCrowns;
    static int32_t opponentCrowns;

    IngameHud();
    IngameHud(const IngameHud&) = delete;
    IngameHud& operator=(const IngameHud&) = delete;

    void bind(f::UINode* root, float bottomInset);
    void reset();
    void start(const Match& match, bool mirrored, bool withAnimation, float delay);
    // The camera framed the field anew (the window changed its shape): the
    // health bars move under their castles again.
    void followFraming();
    void update(const Match& match, float dt);
    void hide();
    void leave();
    void unload();
    // The health bars; called by the tower renderer for each health node.
    void renderHealth(const Match& match, int32_t record);
    // What an overlay is made from: a unit of the match or a preview.
    struct OverlaySource {
        const GameObject* unit;
        int32_t unitType;
        int32_t level;
        int32_t side;
        // The second flag word (0x200 the badge only, 0x800 no overlay) and
        // the state flags (0x200: left where it is, not pulled to the field).
        uint32_t drawFlags;
        uint32_t stateFlags;
        int32_t health;
        float scale;
        const float* position;
        bool preview;
    };
    // Computes (and hands to the drawer) the unit overlays of the match:
    // every unit's, then the local player's launch previews and the unit
    // in the local sling.
    const std::vector<UnitOverlay>& drawUnitOverlays(const Match& match);
    void updateLevelTexts(const Match& match, bool levelEqualised);
    void updateLevelTexts2v2(const Match& match, bool levelEqualised);
    void hideScoreBases();
    void hideHealthBar(int32_t side);

    HudSide& side(int32_t i) { return m_sides[i & 1]; }
    const HudSide& side(int32_t i) const { return m_sides[i & 1]; }
    // The damage flash of a side's health bar.
    float damageFlash(int32_t i) const { return m_flash[i & 1]; }
    // The sound parameters of the crown flights so far (for tests: 196's).
    int32_t crownSounds() const { return m_crownSounds; }

    // The speech bubble the emoji panel places next to a player.
    using EmoteBubble = kv::EmoteBubble;

private:
    class RendererHealthTower : public f::UINodeCustomRenderer {
    public:
        explicit RendererHealthTower(IngameHud* hud) : m_hud(hud) {}
        void render(f::UINode* node, f::Matrix4& matrix, const float colour[4]) override;
        const Match* match = nullptr;

    private:
        IngameHud* m_hud;
    };

    // Health bars under the castle fronts as the camera frames them.
    void placeHealthBars();
    void showSegments(HudSide& s, int32_t team, const Match& match, bool initial);
    void setSegment(HudSide& s, int32_t index, float fraction, float value);
    void updateCrowns(const Match& match, float dt);
    float unitFlash(const GameObject* unit);
    // False when the unit shows nothing.
    bool fillOverlay(const Match& match, const OverlaySource& source, UnitOverlay& o) const;
    // Units past the field's edges show near it, above the ground.
    void pullTowardsField(const Match& match, float anchor[3]) const;
    void addPreviewOverlays(const Match& match);
    void fillPanel(f::UINode* panel, const std::string& name, const std::string& clan, int32_t score,
                   int32_t level, int32_t badge, bool showLevel, float hiddenX);

    HudSide m_sides[2];
    f::UINode* m_playerData = nullptr;
    f::UINode* m_opponentData = nullptr;
    f::UINode* m_player2v2 = nullptr;
    f::UINode* m_opponent2v2 = nullptr;
    f::UINode* m_root = nullptr;
    float m_bottomInset = 0.0f;
    int32_t m_localSide = 0;
    bool m_mirrored = false;
    bool m_animatedStart = false;
    float m_flash[2] = {0.0f, 0.0f};
    int32_t m_crownSounds = 0;
    std::vector<UnitOverlay> m_overlays;
    // Per unit drawn: the health of the last drawing and its bar's flash.
    struct UnitFlash {
        const GameObject* unit;
        int32_t health;
        float flash;
    };
    std::vector<UnitFlash> m_unitFlash;
    RendererHealthTower m_renderer;
};

}  // namespace kv
