#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UIKeyboard.h"
#include "menus/frame/MenuState.h"

namespace kv {

// The name entry (4): a player past the tutorial's naming step without a
// name types one; it goes to the server and the state closes only when the
// server applied it. No back, no outside tap.
class StateMenuProfile : public MenuState, public f::UIKeyboardListener {
public:
    static constexpr int32_t Id = 4;
    static constexpr int32_t MaxNameLength = 15;
    static constexpr int32_t NameField = 1;
    // Its own message: the clan form's (992) speaks of a clan name.
    static constexpr int32_t TooShortText = 975;
    static constexpr int32_t RefusedText = 1870;
    // The avatar service's answers.
    static constexpr int32_t NameRefused = 0;
    static constexpr int32_t NameApplied = 1;
    enum Phase : int32_t { Waiting = 0, OpenKeyboard = 1, Close = 2, Closing = 3 };

    StateMenuProfile();
    ~StateMenuProfile() override;

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void update(float dt) override;
    void onBack() override {}

    void onTextEntered(const std::string& text, int32_t fieldId) override;
    // The avatar service's answer to a name change (kind 0 refused with its
    // reason, 1 applied).
    void avatarDataReceived(int32_t kind, int32_t reason);
    // The listening name entry, or null (set while it is on the stack).
    static StateMenuProfile* listener();

    int32_t phase() const { return m_phase; }
    f::UILayerKeyboard* keyboard() const { return m_keyboard; }

private:
    void closeKeyboard();

    f::UILayerKeyboard* m_keyboard = nullptr;
    int32_t m_phase = Waiting;
};

}  // namespace kv
