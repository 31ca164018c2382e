#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UIKeyboard.h"
#include "menus/frame/MenuState.h"

namespace kv {

class PlayerUI;

// The kick confirmation (18): an officer writes or picks the message that
// goes with removing a member. The profile panel hands over the member with
// setTarget and pushes 18. Only a kick the command path took tells the
// panel; a refused one shows a notice and keeps the member.
class StateMenuClanConfirmKick : public MenuState, public f::UIKeyboardListener {
public:
    static constexpr int32_t Id = 18;
    static constexpr int32_t ReasonCount = 3;
    static constexpr int32_t MaxMessageLength = 128;
    static constexpr int32_t EditSound = 132;
    static constexpr int32_t RefusedText = 991;

    StateMenuClanConfirmKick();
    ~StateMenuClanConfirmKick() override;

    void exit(bool removed) override;
    void unload() override;
    void onBack() override { confirm(false); }
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    static void setTarget(PlayerUI* panel, const std::string& memberName, int64_t memberId);

    // OK (send) or cancel and back (no send); nothing while closing or with
    // the keyboard open.
    void confirm(bool send);
    void onTextEntered(const std::string& text, int32_t fieldId) override;

    std::string message() const;
    bool keyboardOpen() const { return m_keyboard != nullptr; }

private:
    void bindNodes() override;
    void onOpen(bool resumed) override;
    void onReason(f::UINode* sender, int32_t event, void* extra);
    void onEdit(f::UINode* sender, int32_t event, void* extra);
    void onOk(f::UINode* sender, int32_t event, void* extra);
    void onCancel(f::UINode* sender, int32_t event, void* extra);
    void closeKeyboard();

    f::UINode* m_header = nullptr;
    f::UINode* m_message = nullptr;
    std::string m_reasons[ReasonCount];
    f::UILayerKeyboard* m_keyboard = nullptr;
    bool m_closingKick = false;
};

}  // namespace kv
