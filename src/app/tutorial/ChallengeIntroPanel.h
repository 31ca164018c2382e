#pragma once

#include <cstdint>
#include <string>


namespace f {
class UINode;
}

namespace kv {

class Match;

// A challenge battle's opening: a panel with the subject, text and sub-text
// over the battle screen, and the lent hand cards popping in a centred row
// one after another before they fly to their hand slots.
class ChallengeIntroPanel {
public:
    static constexpr int32_t Cards = 4;
    static constexpr int32_t RevealTick = 300;

    ChallengeIntroPanel();
    ~ChallengeIntroPanel();
    ChallengeIntroPanel(const ChallengeIntroPanel&) = delete;
    ChallengeIntroPanel& operator=(const ChallengeIntroPanel&) = delete;

    // given: hand cards that stay where they are; the others are introduced.
    void show(Match& match, int32_t given, const std::string& subject, const std::string& text,
              const std::string& subText, const float subTextColour[4], float delay);
    void update(Match& match, float dt);
    bool isDone() const { return m_shown && m_time >= m_delay + 2.0f; }
    void finish(Match& match);
    void hide();
    // Drops the trees built from the UI's definitions: called before they
    // are freed, or a later show would draw from freed atlases.
    void release();
    // A tap speeds the pop-in up (the modes pass 30).
    void setSpeed(float factor) { m_speed = factor; }

    // Read by tests and the battle screen.
    bool active() const { return m_shown && !isDone(); }
    bool tooltipShown() const;
    float time() const { return m_time; }
    int32_t cardState(int32_t i) const { return i >= 0 && i < Cards ? m_state[i] : -1; }
    f::UINode* card(int32_t i) const { return i >= 0 && i < Cards ? m_cards[i] : nullptr; }
    // The shown copy of the panel (null when closed).
    f::UINode* panel() const;
    int32_t tooltipId() const { return m_tooltip; }
    // Draws the panel when no battle screen holds it (inside a 2-D drawing);
    // on the battle screen it draws with the screen.
    void render();

    static constexpr float TooltipOffsetY = -118.0f;
    static constexpr float TooltipSeconds = 4.0f;

private:
    void closeTooltip();
    bool cardAlive(int32_t i) const;

    f::UINode* m_root = nullptr;   // holds the panel's layout
    f::UINode* m_stage = nullptr;  // the anchor without a battle screen
    int32_t m_tooltip = 0;
    bool m_shown = false;
    float m_time = 0.0f;
    float m_delay = 0.0f;
    float m_speed = 1.0f;
    int32_t m_count = 0;
    f::UINode* m_cards[Cards] = {};
    float m_start[Cards][3] = {};
    float m_startScale[Cards] = {};
    float m_row[Cards][3] = {};
    float m_rowScale[Cards] = {};
    int32_t m_state[Cards] = {};
};

// The battle screen's panel (one per process; the modes reach it through
// the screen's side of the mode seam).
ChallengeIntroPanel& challengeIntroPanel();

}  // namespace kv
