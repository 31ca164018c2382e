#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screens/ScreenStateI.h"

namespace f {
class UINode;
}

namespace kv {

// A tab screen until the real one lands: it keeps the page the hub built and
// records the hub's calls ("enter 0", "show 3", ...). The main tab's page
// binds its "PLAY" button to a one-on-one battle request.
class StandInScreen : public ScreenStateI {
public:
    static constexpr int32_t MainTab = 2;
    explicit StandInScreen(int32_t tab) : m_tab(tab) {}
    ~StandInScreen() override;

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void loadIntoParent(f::UINode* parent, float scale) override;
    void unload() override;
    void update(float dt) override;
    void render() override {}
    void onEnterBackground() override;
    void onEnterForeground() override;
    void onShow(int32_t value) override;
    int32_t onHide() override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;
    void touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure) override;

    int32_t tab() const { return m_tab; }
    f::UINode* page() const { return m_page; }
    f::UINode* playButton() const { return m_play; }
    const std::vector<std::string>& calls() const { return m_calls; }
    int32_t updates() const { return m_updates; }
    void clearCalls() { m_calls.clear(); }

private:
    void onPlay(f::UINode* sender, int32_t event, void* extra);

    int32_t m_tab;
    f::UINode* m_page = nullptr;
    f::UINode* m_play = nullptr;
    std::vector<std::string> m_calls;
    int32_t m_updates = 0;
};

}  // namespace kv
