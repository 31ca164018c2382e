#pragma once

#include "battle/modes/ModeChallenge.h"
#include "battle/modes/TutorialPointer.h"

#include <cstdint>

namespace kv {

// The shared part of the scripted tutorial battles: the pointer, the layout
// files its tips come from, the opponent's scripted plays and the stage
// times reported to analytics.
class TutorialChallenge : public ModeChallenge {
public:
    ~TutorialChallenge() override;
    void onStop(Match& match) override;
    bool keepsCardSelected() const override;
    float getHudIntroTime() const override;

    const TutorialPointer& pointer() const { return m_pointer; }

protected:
    // Binds the match and loads the layouts once.
    void bindTutorial(Match& match, const char* const* layouts, int count);
    // The scripted opponent plays a card (no pay); false when there is no opponent.
    static bool opponentPlays(Match& match, int32_t unit, int32_t placement, int32_t level, float aimX, float aimY);
    static int opponentTeam(const Match& match);
    static void showOpponentEmoji(Match& match, int emoji);
    static bool unitExists(const Match& match, int32_t unitType);
    static void killSide(Match& match, int side);
    // The stage's whole seconds since the pointer's stage start.
    uint32_t stageSeconds(Match& match) const;
    void startStage(Match& match, const char* name);
    // The intro panel of a stage: title text, text 1701, white, 12 s.
    void showStageIntro(int titleIndex);
    // Deck entry and hand slot become the card; the deck is recounted.
    static void setCard(MatchPlayer& player, int entry, int32_t unit, int32_t level);

    TutorialPointer m_pointer;
    bool m_keepsSelection = false;
    float m_hudIntroTime = -36.0f;

private:
    bool m_layoutsLoaded = false;
};

} // namespace kv
