#pragma once

#include <cstdint>
#include <vector>

#include "menus/frame/MenuState.h"
#include "menus/shop/UIGemRenderer.h"

namespace f {
struct Color;
}

namespace kv {

// Received gems or gold (24): a tumbling gem or coin, after 3 s a toast of
// the amount, 0.65 s later the amount flies to the bar as the popup fades.
// Receipts wait in a queue the hub asks every frame; one popup starts only
// over the bare hub, not while held, and 2.2 s after the last one left.
class StateMenuPopupGems : public MenuState {
public:
    static constexpr int32_t Id = 24;
    static constexpr int32_t MaxWaiting = 64;
    static constexpr float ToastAt = 3.0f;
    static constexpr float FlightAfter = 0.65f;
    static constexpr float NextDelay = 2.2f;
    static constexpr float HoldDelay = 1.0f;
    enum Phase : int32_t { Showing = 0, Toasted = 1, Flying = 2 };
    struct Receipt {
        int32_t kind = 0;
        int32_t amount = 0;
    };

    StateMenuPopupGems();
    ~StateMenuPopupGems() override;

    // Queue a receipt (0 gems, 1 gold). Beyond MaxWaiting a receipt adds to
    // the last waiting one of its kind.
    static void enqueue(int32_t kind, int32_t amount);
    static void holdQueue(bool hold);
    // The hub's frame: pushes the next popup when it may.
    static void updateQueue(float dt);
    static const std::vector<Receipt>& waiting();
    // The receipt the next push shows (the queue sets it as it pushes).
    static void prepareNext(int32_t kind, int32_t amount);
    // Forgets the queue, hold and delays (a new session).
    static void resetQueue();
    // A flight of a reward kind from a point (UI units) to its counter; when
    // none can start the bar shows the amount at once.
    static bool spawnResourceFlight(int32_t kind, int32_t amount, const float point[3], float delay);

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void update(float dt) override;
    void render() override;
    void onBack() override;

    int32_t phase() const { return m_phase; }
    // The screen dimming under the panel: black while it shows (and when
    // backed out), white as the reward flies off.
    f::Color dimming() const;
    float timer() const { return m_timer; }
    int32_t kind() const { return m_kind; }
    int32_t amount() const { return m_amount; }
    UIGemRenderer& renderer() { return m_renderer; }

protected:
    void bindNodes() override;

private:
    f::UINode* m_gem = nullptr;
    float m_timer = 0.0f;
    int32_t m_phase = Showing;
    bool m_backedOut = false;
    int32_t m_kind = 0;
    int32_t m_amount = 0;
    UIGemRenderer m_renderer;
};

}  // namespace kv
