#pragma once

#include <cstdint>

#include "engine/ui/UIWidgets.h"
#include "menus/frame/MenuState.h"
#include "menus/leaderboard/SocialPlayerList.h"

namespace kv {

// Friend scores (8): a plain list of rank, name and score in the bitmap
// font. Its process-wide list is filled by no one yet, so only a debug push
// shows it.
class StateMenuFriendScores : public MenuState, public f::UINodeItemList::Provider {
public:
    static constexpr int32_t Id = 8;
    static constexpr float RowHeight = 36.0f;
    static constexpr float FontScale = 0.25f;
    static constexpr int32_t TrophyFrame = 273;
    static constexpr float TrophySize = 96.0f;

    StateMenuFriendScores();

    static SocialPlayerList& scores();

    void enter(bool resumed) override;
    void load() override;
    void unload() override;
    void update(float dt) override;

    float getItemHeight(int32_t) override { return RowHeight; }
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;

private:
    f::UINode* m_list = nullptr;
    f::UINodeItemSprite m_trophy;
};

}  // namespace kv
