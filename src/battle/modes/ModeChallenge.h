#pragma once

#include "battle/match/Challenge.h"

#include <string>

namespace kv {

class AiPlayer;
class ModeScreen;

// The shared part of the single-player modes: the battle they run in, the
// screen their intro panel shows on, and the panel's title, difficulty
// text and colour.
class ModeChallenge : public Challenge {
public:
    void onStop(Match& match) override;
    bool isIntroDone(const Match& match) const override;
    void onTouchDown(int touchId, float x, float y, float pressure) override;

    // The modes lend the whole hand: every card of it is introduced.
    static constexpr int IntroKeptCards = 0;

    // Text 1098, the title of the modes' intro panel.
    static std::string getIntroTitle();
    // "TID_NORMAL", "TID_CHALLENGING" or "TID_EXPERT" for the difficulty tier
    // the home reports for the match's challenge; empty without a challenge.
    static std::string getDifficultyTextId(const Match& match);
    // White without a challenge; else the light colour of rarity 0, 1 or 2 by tier.
    static void getDifficultyColour(const Match& match, float out[4]);

protected:
    // Remembers the match; every mode's setup calls it first.
    void bind(Match& match) { m_match = &match; }
    ModeScreen& screen() const;
    // The opponent the match's AI plays with, null when there is none.
    static AiPlayer* opponent(Match& match);
    // The intro panel with the title, text 961, the difficulty text and colour, for 5 s.
    void showChallengeIntro(Match& match);

    Match* m_match = nullptr;
};

} // namespace kv
