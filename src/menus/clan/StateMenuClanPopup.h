#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UIKeyboard.h"
#include "menus/frame/MenuState.h"

namespace f {
class UILayerKeyboard;
}

namespace kv {

// The clan popup (7): posts a friendly battle (mode 0), an own battle's
// replay (1) or a TV replay (2) to the clan's stream with an optional
// message; without a clan it only explains and closes.
class StateMenuClanPopup : public MenuState, public f::UIKeyboardListener {
public:
    static constexpr int32_t Id = 7;
    static constexpr int32_t ClickSound = 168;
    static constexpr int32_t CancelSound = 166;
    static constexpr int32_t EditSound = 132;
    static constexpr int32_t ChallengeText = 742;
    static constexpr int32_t ShareText = 741;
    static constexpr int32_t MaxMessageLength = 128;
    static constexpr int32_t MessageField = 1;

    enum Mode : int32_t { FriendlyBattle = 0, ShareReplay = 1, ShareTvReplay = 2 };

    StateMenuClanPopup();
    ~StateMenuClanPopup() override;

    // The opener's mode and the item's values (replay id high and low, and
    // for a TV replay two values of its entry); kept until the next opener.
    static void setParameters(int32_t mode, int32_t a, int32_t b, int32_t c, int32_t d);

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void load() override {}
    void unload() override;
    void onBack() override { closePopup(); }
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    void onTextEntered(const std::string& text, int32_t fieldId) override;

    void onOk(f::UINode* sender, int32_t event, void* extra);
    void onCancel(f::UINode* sender, int32_t event, void* extra);
    void onText(f::UINode* sender, int32_t event, void* extra);
    void closePopup();

    const std::string& message() const { return m_message; }
    bool keyboardOpen() const { return m_keyboard != nullptr; }
    static int32_t mode();

private:
    void closeKeyboard();

    std::string m_message;
    f::UILayerKeyboard* m_keyboard = nullptr;
    f::UINode* m_data = nullptr;
    bool m_closingPopup = false;
};

}  // namespace kv
