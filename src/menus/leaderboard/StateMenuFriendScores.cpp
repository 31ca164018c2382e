/*
 * Draws the friend scores as rows of bitmap text with a trophy at the right end. The rows come
 * from one process-wide list: enter hands its size to the list widget, which then calls back into
 * drawItem for a row's index. While a hub exists, its update runs in place of the menu's own.
 */
#include "menus/leaderboard/StateMenuFriendScores.h"

#include <string>

#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/ui/UIDefs.h"
#include "menus/hub/StateMain.h"

namespace kv {

StateMenuFriendScores::StateMenuFriendScores() : MenuState(Id, "Friend Scores", "/ui/menu/friendScoreList.txt")
{
    m_panelName = "FRIEND_SCORES";
    m_closeForm = CloseForm::B;
    m_closeSound = false;
    m_closeOnOutsideTap = true;
}

SocialPlayerList& StateMenuFriendScores::scores()
{
    static SocialPlayerList list;
    return list;
}

void StateMenuFriendScores::load()
{
    MenuState::load();
    // Stays a plain node here; enter casts it to a list and does nothing more when the cast fails.
    m_list = bind("TOPLIST");
    m_trophy.atlas = f::Ui::findAtlas("UI:Menu");
    m_trophy.frame = TrophyFrame;
    m_trophy.w = m_trophy.h = TrophySize * 0.33f;
}

void StateMenuFriendScores::unload()
{
    m_list = nullptr;
    MenuState::unload();
}

void StateMenuFriendScores::enter(bool resumed)
{
    MenuState::enter(resumed);
    if (!resumed) {
        if (auto* list = dynamic_cast<f::UINodeItemList*>(m_list)) {
            // The row count is read once, on a fresh entry. Entries added later are not counted
            // until the state is entered anew.
            list->setProvider(this, scores().size(), 1, false);
        }
    }
}

void StateMenuFriendScores::update(float dt)
{
    // The hub's update runs beneath: the shared animations and its timers.
    if (StateMain* hub = StateMain::instance()) {
        hub->update(dt);
    } else {
        MenuState::update(dt);
    }
}

void StateMenuFriendScores::drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float*, bool,
                                     float)
{
    const SocialPlayerEntry* entry = scores().at(index);
    // The list may have shrunk since enter counted it, so an index outside it draws nothing.
    if (entry == nullptr) {
        return;
    }
    f::BitmapFont& font = f::mainFont();
    const f::Color white{1.0f, 1.0f, 1.0f, 1.0f};
    const f::Vector3 corner{position.x - size.w / 2.0f, position.y - size.h / 2.0f, 0.0f};
    const std::string rank = std::to_string(entry->rank);
    // The name starts 4 units after the drawn width of the rank, so a longer rank pushes it right.
    const float rankWidth = font.drawText(rank.c_str(), corner, FontScale, FontScale, white, 0.0f);
    font.drawText(entry->name.c_str(), {corner.x + rankWidth + 4.0f, corner.y, 0.0f}, FontScale, FontScale, white,
                  0.0f);
    const float right = position.x + size.w / 2.0f - 32.0f;
    font.drawTextRight(std::to_string(entry->score).c_str(), {right, corner.y, 0.0f}, FontScale, FontScale, white);
    // One sprite serves the whole list and is moved to the row just before it is drawn.
    m_trophy.x = right + 18.0f;
    m_trophy.y = corner.y + 0.165f * m_trophy.h - 2.0f;
    f::UINode::render(&m_trophy, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace kv
