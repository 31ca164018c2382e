#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "battle/modes/ModeScreen.h"

namespace f {
class UINode;
}

namespace kv {

class UINodeItemToolTip;

// The tutorial battles' tips on the battle screen: copies of the pointer
// nodes of the modes' tutorial layouts, shown as tooltips of the screen at a
// field point, the sling, a hand card slot or a named node of the screen,
// each under a handle. They draw with the screen and go with it.
class BattleTutorialTips {
public:
    BattleTutorialTips();
    ~BattleTutorialTips();
    BattleTutorialTips(const BattleTutorialTips&) = delete;
    BattleTutorialTips& operator=(const BattleTutorialTips&) = delete;

    // Layouts that cannot be read are reported; their tips show nothing.
    void loadLayouts(const char* const* files, int count);
    // Drops the layouts and every tip.
    void clear();
    // A handle above 0, or 0 when the tip's node is not in the layouts or
    // no battle screen shows it.
    int32_t show(const ModeScreen::Tip& tip);
    void move(int32_t handle, const float world[3]);
    void dismiss(int32_t handle);
    bool exists(int32_t handle) const;
    void update(float dt);

    int32_t count() const { return static_cast<int32_t>(m_tips.size()); }
    // The tip's tooltip (null once gone).
    UINodeItemToolTip* tip(int32_t handle) const;

    // A field point seen flat on the screen (UI units), as the battle
    // screen's touch mapping without a view.
    static void fieldToScreen(const float world[3], float out[2]);

private:
    struct Shown;
    void place(Shown& shown);

    f::UINode* m_root = nullptr;
    std::map<int32_t, std::unique_ptr<Shown>> m_tips;
    int32_t m_next = 1;
};

// The battle screen's tips (one per process).
BattleTutorialTips& battleTutorialTips();

}  // namespace kv
