#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UIKeyboard.h"
#include "menus/frame/MenuState.h"

namespace kv {

// The friendly challenge popup (59): the request panel sends a challenge to
// a friend (prepare, then push 59); the received panel answers a friend's
// challenge (the hub pushes 59 on its refresh bit 28). Bit 29 is up while a
// panel shows.
class StateMenuFriendlyChallenge : public MenuState, public f::UIKeyboardListener {
public:
    static constexpr int32_t Id = 59;
    static constexpr uint32_t ChallengeWaiting = 0x10000000;
    static constexpr uint32_t PopupUp = 0x20000000;
    static constexpr int32_t MessageField = 1;
    static constexpr int32_t MaxMessageLength = 128;
    static constexpr int64_t SendInterval = 60000;
    enum PopupState : int32_t { Idle, Composing, Sent, Cancelled, RequestClosing, Received, ReceivedClosing };

    // A friend's challenge: who sent it, its id, a value and the message.
    struct Challenge {
        int32_t challengerHigh = -1, challengerLow = -1;
        int32_t challengeHigh = -1, challengeLow = -1;
        std::string name;
        int32_t value = 0;
        std::string message;
    };

    StateMenuFriendlyChallenge();
    ~StateMenuFriendlyChallenge() override;

    static StateMenuFriendlyChallenge* instance();
    static void prepare(int32_t targetHigh, int32_t targetLow, int32_t kind, const std::string& name, bool online);
    static void onChallengeReceived(const Challenge& challenge);
    static void onChallengeCancelled(int32_t challengerHigh, int32_t challengerLow);
    // The challenge's stream entry went (its sender took it back).
    static void onChallengeRemoved(int32_t challengeHigh, int32_t challengeLow);
    // The avatar service's failure: a reason, the challenger (a, b) and the
    // challenge (c, d) it names.
    static void onChallengeFailed(int32_t reason, int32_t a, int32_t b, int32_t c, int32_t d);
    static void onChallengeDone();
    // The send limit's clock (milliseconds, monotonic); tests set their own.
    using Clock = int64_t (*)();
    static void setClock(Clock clock);

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void unload() override;
    void update(float dt) override;
    void onBack() override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;
    void onTextEdited(const std::string& text, int32_t fieldId) override;
    void onTextEntered(const std::string& text, int32_t fieldId) override;

    int32_t popupState() const { return m_state; }
    const std::string& requestMessage() const { return m_message; }
    bool keyboardOpen() const { return m_keyboard != nullptr; }

private:
    void bindNodes() override;
    void onOpen(bool resumed) override;
    void openPopup();
    void closeRequest(bool animated);
    void closeReceived();
    void closeKeyboard();
    void clearRequest();
    std::string defaultMessage();
    void onMessage(f::UINode* sender, int32_t event, void* extra);
    void onSend(f::UINode* sender, int32_t event, void* extra);
    void onCancel(f::UINode* sender, int32_t event, void* extra);
    void onAccept(f::UINode* sender, int32_t event, void* extra);
    void onDecline(f::UINode* sender, int32_t event, void* extra);
    // Accept or decline the received challenge (sent when all its ids are
    // known), then close its panel.
    void answer(bool accept);
    bool allIdsSet() const;

    int32_t m_state = Idle;
    f::UINode* m_requestBase = nullptr;
    f::UINode* m_requestMessage = nullptr;
    f::UINode* m_send = nullptr;
    f::UINode* m_cancel = nullptr;
    f::UINode* m_loading = nullptr;
    int64_t m_nextSend = 0;
    f::UINode* m_receivedBase = nullptr;
    f::UINode* m_friendName = nullptr;
    f::UINode* m_receivedMessage = nullptr;
    int32_t m_targetHigh = -1, m_targetLow = -1;
    int32_t m_kind = -1;
    std::string m_targetName;
    std::string m_message;
    bool m_online = false;
    Challenge m_received;
    f::UILayerKeyboard* m_keyboard = nullptr;
    bool m_panelClosing = false;
    bool m_ownText = false;
    bool m_panelShown = false;
    bool m_requestMode = false;
    bool m_leaveEmpty = false;
};

}  // namespace kv
