#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UINode.h"
#include "engine/ui/state/StateI.h"

namespace kv {

// The wait screen (35). Mode 1 is the error shown instead of the login when
// the compressed-texture pack did not open: the message names the missing
// pack, and its help button opens support.
class StateWait : public f::StateI {
public:
    static constexpr int32_t Id = 35;
    static constexpr const char* ErrorLayout = "/ui/misc/bsod.txt";
    // Its message: every "%s" names the missing pack.
    static constexpr int32_t ErrorTextIndex = 1874;

    StateWait();
    ~StateWait() override;

    void setMode(int32_t mode);
    int32_t mode() const { return m_mode; }

    void unload() override;
    void render() override;
    void touchDown(int32_t id, int32_t x, int32_t y, float pressure) override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;
    void touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure) override;
    void buttonInput(int32_t, int32_t) override {}
    void keyInput(int32_t) override {}

    void onHelp(f::UINode* sender, int32_t event, void* extra);

private:
    f::UINode m_root;
    int32_t m_mode = 0;
};

// The error's message: text 1874 with the pack's name in place of each "%s".
std::string missingPackText(const std::string& packName);

}  // namespace kv
