#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "screens/battle/EmoteBubble.h"

namespace f {
class UINode;
}

namespace kv {

class Match;

// The emoji exchange of a battle: a button opening a popup of six icon
// emojis, up to six text emojis and a mute switch, and a speech bubble per
// player slot. The pre-match (mode 2), the battle screen (mode 0) and the
// results (mode 1) each own one; what was received, the mute switch and the
// popup's state carry across the three.
class Emojis {
public:
    enum Mode : int32_t { Battle = 0, Results = 1, PreMatch = 2 };
    static constexpr int32_t Slots = 4;
    static constexpr float ShowSeconds = 2.0f;
    // Text emojis 1 and 2 change after this many ticks (12 s).
    static constexpr int32_t LateTick = 720;
    static constexpr int32_t ButtonFrame = 178;
    static constexpr int32_t MutedFrame = 177;
    static constexpr int32_t LeaveFrame = 179;

    struct Received {
        int32_t state = 2; // 0 emoji, 1 text, 2 empty
        float time = 0.0f;
        int32_t frame = -1;
        std::string text;
    };

    Emojis() = default;
    ~Emojis();
    Emojis(const Emojis&) = delete;
    Emojis& operator=(const Emojis&) = delete;

    void load(f::UINode* parent, int32_t mode);
    void enter();
    void exit();
    void update(int32_t mode, float dt);

    void setPopupOpen(bool open, bool local);
    void closePopup() { setPopupOpen(false, false); }
    bool popupOpen() const { return m_popupOpen; }
    void setButtonVisible(bool visible);
    // Slides the button in or out: battle only in the battle screen's panel,
    // otherwise only in the pre-match's.
    void animateButton(bool show, bool battleOnly);
    void refreshButtonIcon();
    void refreshMuteIcon();
    void hideBubbles();
    void forgetParent() { m_parent = nullptr; }
    void layoutTextEmojis();
    // What a replay's emoji button does instead (the host's leave action).
    void setLeaveAction(std::function<void()> leave) { m_leave = std::move(leave); }

    void showReceivedEmoji(int32_t player, int32_t id);
    void showReceivedText(int32_t player, const std::string& text, float seconds);

    // The bubble of a slot and the text id a text button carries.
    const EmoteBubble& bubble(int32_t slot) const { return m_bubbles[slot & 3]; }
    int32_t textId(int32_t button) const { return m_textIds[button % 6]; }
    f::UINode* textButton(int32_t button) const { return m_textButtons[button % 6]; }
    f::UINode* popup() const { return m_popup; }
    f::UINode* button() const { return m_button; }

    // The panel of the state on top (the last entered); null when none.
    static Emojis* top();
    static bool isMuted();
    static void setMuted(bool muted);
    static void clearReceived();
    static const Received& received(int32_t slot);
    // Icon emoji id 0..5 to its sprite frame (others 0).
    static int32_t emojiFrame(int32_t id);
    static std::string emojiText(int32_t id);
    // The slot a player's bubble shows in: slot 0 is always the local side.
    static int32_t slotOf(int32_t player, int32_t localPlayer, int32_t playerCount, bool swapped);
    // The results state's banners are up: bubbles sit by the screen's sides.
    static void setBannerPhase(bool on);
    static bool bannerPhase();

private:
    void placePopup();
    void placeBubble(int32_t slot, const Match* match);
    void onButton(f::UINode* sender, int32_t event, void* extra);
    void onIcon(f::UINode* sender, int32_t event, void* extra);
    void onText(f::UINode* sender, int32_t event, void* extra);
    void onMute(f::UINode* sender, int32_t event, void* extra);
    bool replayPlayback() const;
    void setIcons();

    EmoteBubble m_bubbles[Slots];
    f::UINode* m_popup = nullptr;
    f::UINode* m_button = nullptr;
    f::UINode* m_iconRow = nullptr;
    f::UINode* m_textArea = nullptr;
    float m_textAreaSize[2] = {0.0f, 0.0f};
    float m_textAreaX = 0.0f;
    float m_textY = 0.0f;
    float m_popupSize[2] = {0.0f, 0.0f};
    f::UINode* m_icons[6] = {};
    f::UINode* m_mute = nullptr;
    f::UINode* m_textButtons[6] = {};
    int32_t m_textIds[6] = {10, 11, 12, 13, 14, 15};
    bool m_popupOpen = false;
    int32_t m_mode = Battle;
    f::UINode* m_parent = nullptr;
    bool m_textFinal = false;
    std::function<void()> m_leave;
};

}  // namespace kv
