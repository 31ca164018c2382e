#pragma once

#include <cstdint>

#include "online/services/AvatarListener.h"

namespace f {
class UINode;
}

namespace kv {

// The gains waiting to fly to the resource bar, and the values the bar
// shows: one set for the whole process, so the avatar listener's effects
// (gold, gems, experience, level, crowns) are the same fields the bar draws.
// A gain shows only once its flight lands; a loss at once.
class ResourceFlyIn : public th::AvatarEffects {
public:
    static constexpr int32_t KindCount = 6;
    static constexpr float FlightSpread = 0.5f;

    // The gains' shown counters by reward kind (0 gems, 1 gold, 2
    // experience, 3 trophies, 4 crowns, 5 clan crowns).
    float shown(int32_t kind) const;
    void setShown(int32_t kind, float value);
    // Adds to the shown value of a kind and asks the bar to move its counters.
    void addToShown(int32_t kind, int32_t amount);

    // Flight targets from the bar's icons; the crowns' icon moves with the
    // main page, the clan crowns' sits on the social page.
    void bind(f::UINode* barRoot, f::UINode* mainPage, f::UINode* socialPage);
    void unbind();

    void add(int32_t kind, int32_t amount, const float source[3]);
    void addTrophies(int32_t amount, bool animate);
    void addLevels(int32_t points, int32_t levels);
    void setSourceToCentre();
    // Where the next gains start (a tapped shop cell, world units).
    void setSource(float x, float y, float z)
    {
        m_source[0] = x;
        m_source[1] = y;
        m_source[2] = z;
    }
    // One kind's launch a frame; level-ups once nothing flies.
    void update(float dt);
    // Waiting (its flight or its popup) plus still flying.
    int32_t pendingTotal(int32_t kind) const;
    // A received amount whose popup will start its flight: the bar leaves
    // it out until then.
    void holdForPopup(int32_t kind, int32_t amount);
    void releaseFromPopup(int32_t kind, int32_t amount);
    int32_t pending(int32_t kind) const { return validKind(kind) ? m_pending[kind] : 0; }
    void targetOf(int32_t kind, float out[3]);
    // Everything waiting is dropped and the shown values start at 0.
    void reset();

    // The avatar listener's effects.
    void flyIn(int32_t kind, int32_t amount) override;
    void centreFlyInOrigin() override;
    bool spawnResourceFlight(int32_t kind, int32_t amount, float spread) override;
    // Receipts wait for their popup, which the menus own.
    void holdPopupQueue(bool hold) override;
    void enqueuePopup(int32_t kind, int32_t amount) override;
    // A shop purchase changed the offer's purchases left.
    void refreshShop() override;
    // The avatar's clan chest changed (added, collected, seen): the social
    // screen rebuilds its chest panel on a coming update.
    void refreshClanChest() override;

private:
    static bool validKind(int32_t kind) { return kind >= 0 && kind < KindCount; }

    float m_trophies = 0.0f;
    float m_clanCrowns = 0.0f;
    int32_t m_pending[KindCount] = {};
    int32_t m_held[KindCount] = {};
    float m_delay[KindCount] = {};
    float m_source[3] = {};
    float m_targets[KindCount][3] = {};
    f::UINode* m_mainPage = nullptr;
};

// The process's fly-in (the application installs its avatar effects, which
// are one; null puts the built-in one back).
ResourceFlyIn& resourceFlyIn();
void setResourceFlyIn(ResourceFlyIn* flyIn);

// Starts the tokens of a gain from source to the kind's counter; false when
// nothing could fly (the caller shows the gain at once).
bool spawnResourceFlight(int32_t kind, int32_t amount, const float source[3], float spread);

// A node's x on the screen while its hub page shows (the page centred on the
// screen), wherever the hub's page strip stands now.
float xWhilePageShows(const f::UINode& node, const f::UINode& page);

// Reached when a flight starts (the bar shows the part the tokens fly to).
using FlightStartHook = void (*)();
void setFlightStartHook(FlightStartHook hook);

// A value as a count, saturated to the 32-bit range (NaN: 0).
int32_t saturateCount(double value);
// Saturating sum of two counts.
int32_t addCounts(int32_t a, int32_t b);

}  // namespace kv
