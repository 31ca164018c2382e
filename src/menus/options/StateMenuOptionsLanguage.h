#pragma once

#include <cstdint>

#include "menus/frame/MenuState.h"

namespace kv {

// The language menu (21): one button a language ("LANG_" and its two-digit
// index); the tapped language is applied on the next update, which sends the
// game back to its login in that language. Back returns to the options.
class StateMenuOptionsLanguage : public MenuState {
public:
    static constexpr int32_t Id = 21;
    static constexpr int32_t OptionsId = 20;
    static constexpr int32_t LastLanguage = 20;

    StateMenuOptionsLanguage();

    void update(float dt) override;
    void render() override;
    void onBack() override;
    void touchMove(int32_t, int32_t, int32_t, int32_t, int32_t, float) override {}
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    // The index a button's name carries ("LANG_07" -> 7), -1 when it carries
    // none or one above the last language.
    static int32_t languageOfName(const char* name);
    int32_t pendingLanguage() const { return m_pending; }

private:
    void bindNodes() override;
    void onOpen(bool resumed) override;
    void onLanguage(f::UINode* sender, int32_t event, void* extra);

    int32_t m_pending = -1;
};

}  // namespace kv
