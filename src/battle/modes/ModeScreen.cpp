/*
 * Supplies do-nothing defaults, so a derived screen overrides just what it can show and the modes
 * can call it without checks. No call is remembered: showBubble doesn't make isBubbleOpen true.
 */
#include "battle/modes/ModeScreen.h"

namespace kv {

ModeScreen::~ModeScreen() = default;

void ModeScreen::showIntro(int, const std::string&, const std::string&, const std::string&, const float*, float) {}
void ModeScreen::hideIntroCards() {}
void ModeScreen::updateIntro(float) {}
void ModeScreen::finishIntro() {}
void ModeScreen::speedUpIntro(float) {}

bool ModeScreen::isIntroDone() const
{
    // Answering true keeps code that waits for the intro from waiting forever on a screen that
    // never plays one.
    return true;
}

void ModeScreen::rarityLightColour(int, float out[4]) const
{
    // All four entries are written because showChallengeIntro passes in an array it hasn't
    // initialised.
    for (int i = 0; i < 4; ++i) {
        out[i] = 1.0f;
    }
}

void ModeScreen::showBubble(int, int) {}
void ModeScreen::dismissBubble() {}

bool ModeScreen::isBubbleOpen() const
{
    return false;
}

void ModeScreen::showToast(const std::string&, int, const float*, float, float) {}
void ModeScreen::showHintText(int) {}
void ModeScreen::hideTurnMarkers() {}
void ModeScreen::hidePlayerMarker(int) {}
void ModeScreen::showEmoji(int, int) {}
void ModeScreen::refreshCardSlots() {}
void ModeScreen::cancelCardSelection() {}
void ModeScreen::showCardTapHints(bool) {}
void ModeScreen::setAimHint(int) {}

bool ModeScreen::isAiming() const
{
    return false;
}

float ModeScreen::progressPulse() const
{
    return 0.0f;
}

int ModeScreen::selectedCard() const
{
    return -1;
}

void ModeScreen::loadTutorialLayouts(const char* const*, int) {}
void ModeScreen::clearTutorialLayouts() {}

int32_t ModeScreen::showTip(const Tip&)
{
    // Zero is the "no tip" handle, so TutorialPointer holds nothing to move or dismiss.
    return 0;
}

void ModeScreen::moveTip(int32_t, const float*) {}
void ModeScreen::dismissTip(int32_t) {}

bool ModeScreen::tipExists(int32_t) const
{
    return false;
}

} // namespace kv
