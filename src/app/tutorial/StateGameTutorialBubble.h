#pragma once

#include <cstdint>

#include "engine/ui/state/StateI.h"

namespace f {
class UINode;
}

namespace kv {

// One tutorial hint: what it shows, how its pointer moves, when it closes and
// where the touches go.
struct TutorialHint {
    float time = 0.0f;
    int32_t frames = 0;
    int32_t category = 0;
    int32_t step = 0;
    int32_t page = 0;
    int32_t pages = 0;        // 0: no bubble
    int32_t firstText = 0;
    int32_t popup = 0;        // pointer layout number, 0 none
    float motionX = 0.0f;
    float motionY = 0.0f;
    int32_t motion = 0;
    int32_t dismiss = 0;      // > 0 frames; -1 never by itself; -2 when the step's condition holds
    uint8_t touchMode = 0;    // 0 taken, 1 passed below, 2 passed only on the target
    uint8_t idleWorld = 0;
    int8_t hubTab = -1;
    uint8_t dim = 0;
    uint8_t closing = 0;
    int16_t below = -1;       // -1: the hub
    f::UINode* target = nullptr;
};

// One row of the hint table. cardTaps: -1 untouched, 0 off, 1 on.
struct TutorialHintRow {
    int32_t category;
    int32_t step;
    int32_t pages;
    int32_t firstText;
    int32_t popup;
    int32_t motion;
    int32_t dismiss;
    int32_t touchMode;
    int32_t idleWorld;
    int32_t hubTab;
    int32_t dim;
    int32_t below;
    int32_t cardTaps;
};
const TutorialHintRow* tutorialHintRows(int32_t& count);
// Resets the hint and configures it from the table; false for a pair the
// table does not hold (the hint then shows nothing). cardTaps gets the row's
// card tap setting.
bool configureTutorialHint(TutorialHint& hint, int32_t category, int32_t step, int32_t* cardTaps = nullptr);

// State 33: a tutorial hint over whatever runs below it, which it keeps
// updating and may pass the touches to.
class StateGameTutorialBubble : public f::StateI {
public:
    static constexpr int32_t Id = 33;
    static constexpr int32_t BattleScreenId = 45;
    static constexpr int32_t HubId = 0;
    static constexpr int32_t TextFrame = 20;
    static constexpr float ToastInterval = 2.0f;
    static constexpr int32_t OffTargetText = 985;

    StateGameTutorialBubble();
    ~StateGameTutorialBubble() override;

    // Chooses the hint; the caller pushes state 33 next.
    static void show(int32_t category, int32_t step);
    static void setMotion(int32_t kind);
    static TutorialHint& getHint();
    static void dismissIfOpen();
    static bool close();
    // The battle screen's four card tap areas answer touches or not.
    static void setCardTapHints(bool enabled);
    // The step's own closing condition (dismiss -2); replaceable by tests.
    using Condition = bool (*)(const TutorialHint& hint);
    static void setCondition(Condition condition);

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void unload() override;
    void update(float dt) override;
    void render() override;
    void onBack() override {}
    void touchDown(int32_t id, int32_t x, int32_t y, float pressure) override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;
    void touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure) override;

    // Read by tests.
    f::UINode* node(const char* name) const;
    float targetX() const { return m_target[0]; }
    float targetY() const { return m_target[1]; }
    int32_t toastsShown() const { return m_toasts; }
    // The text box shows (or fades in); the dark veil's alpha now.
    bool bubbleBoxShown() const;
    float veilAlpha() const;
    bool pressed() const { return m_pressed; }

private:
    void loadHint();
    void placeTarget();
    void placeBattleTarget(const char* name, int32_t key, float dx, float dy, bool centre);
    void setPageText();
    void movePointer();
    bool onTarget(float x, float y) const;
    f::StateI* passTarget() const;
    // Updates what lies below the hint, or holds the battle still under it;
    // false when no state below ran.
    bool keepBelowAlive(float dt);
    // A hint over the battle with no state below named: the battle waits.
    bool holdsBattle() const;
    bool closeNow();
    // The tutorial's last hint closes: reminders, the hub's tips, the report.
    static void endTutorial();
    void showBubbleBox(bool shown);
    void leaveAnimations();
    // Motion 1 of the card hints walks the hand; step 19 follows its card.
    void followTarget();

    f::UINode* m_root = nullptr;
    f::UINode* m_baseBubble = nullptr;
    f::UINode* m_bubble = nullptr;
    f::UINode* m_basePopup = nullptr;
    float m_bubbleRest[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // x, y, w, h at load
    float m_textRestX = 0.0f;
    float m_target[3] = {0.0f, 0.0f, 0.0f};
    f::StateI* m_downTarget = nullptr;
    bool m_pressed = false;
    float m_lastToast = -100.0f;
    int32_t m_toasts = 0;
    int32_t m_bounces = 0;
    int32_t m_cardCycle = 0;
    int32_t m_swipes = 0;
};

StateGameTutorialBubble* tutorialBubbleState();

// Swaps the stand-in of state 33 for the tutorial bubble.
void registerTutorialStates();

}  // namespace kv
