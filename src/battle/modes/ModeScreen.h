#pragma once

#include <cstdint>
#include <string>

namespace kv {

// The battle screen as the game modes see it: the intro panel, tutorial
// bubbles, pointer tips and card hints, HUD markers, toasts, emotes and the
// player's card selection. Nothing here feeds back into the simulation
// except what the screen answers about the player's aiming, which only the
// tutorial pointer reads. The base shows nothing and answers "done", "not
// aiming", "nothing selected" (headless battles and tests that do not look).
class ModeScreen {
public:
    // Where a pointer tip is pinned: a world point, the sling's launch point,
    // a hand card slot, or a named node of the battle screen.
    enum TipAnchor { TIP_WORLD = 0, TIP_SLING = 1, TIP_CARD_SLOT = 2, TIP_NODE = 3 };

    struct Tip {
        const char* clone = "";  // the layout node shown ("POINTER_HAND", ...)
        TipAnchor anchor = TIP_WORLD;
        const char* node = "";   // TIP_NODE: the battle screen node
        int slot = 0;            // TIP_CARD_SLOT
        float world[3] = {0.0f, 0.0f, 0.0f};
        float offsetY = 0.0f;
        float rotation = 0.0f;
        int style = 0;
    };

    virtual ~ModeScreen();

    // The intro panel of the mode; one per battle. keptCards: the hand cards
    // (from the first) that stay in their slots; the others are introduced.
    virtual void showIntro(int keptCards, const std::string& title, const std::string& text,
                           const std::string& subtext, const float colour[4], float seconds);
    // Keeps the card slots hidden until the panel reveals them.
    virtual void hideIntroCards();
    virtual void updateIntro(float dt);
    virtual void finishIntro();
    virtual void speedUpIntro(float factor);
    virtual bool isIntroDone() const;

    // The light colour of a card rarity (0 common, 1 rare, 2 epic).
    virtual void rarityLightColour(int rarity, float out[4]) const;

    virtual void showBubble(int kind, int value);
    virtual void dismissBubble();
    virtual bool isBubbleOpen() const;

    virtual void showToast(const std::string& text, int style, const float colour[4], float seconds, float fade);
    virtual void showHintText(int textIndex);
    virtual void hideTurnMarkers();
    virtual void hidePlayerMarker(int playerIndex);
    virtual void showEmoji(int playerIndex, int emoji);

    virtual void refreshCardSlots();
    virtual void cancelCardSelection();
    virtual void showCardTapHints(bool shown);
    virtual void setAimHint(int value);
    virtual bool isAiming() const;
    // The pulse of the battle progress bar (0 when still).
    virtual float progressPulse() const;
    // The unit type of the selected card, -1 when none is selected.
    virtual int selectedCard() const;

    // The layout files the tutorial tips are cloned from; cleared with the mode.
    virtual void loadTutorialLayouts(const char* const* files, int count);
    virtual void clearTutorialLayouts();
    // A handle above 0 for a shown tip, 0 when nothing was shown.
    virtual int32_t showTip(const Tip& tip);
    virtual void moveTip(int32_t handle, const float world[3]);
    virtual void dismissTip(int32_t handle);
    virtual bool tipExists(int32_t handle) const;
};

} // namespace kv
