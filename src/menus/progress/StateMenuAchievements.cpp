#include "menus/progress/StateMenuAchievements.h"

#include <cmath>
#include <string>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIWidgets.h"
#include "logic/client/ClientLogic.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "screens/bars/ResourceFlyIn.h"

namespace kv {

namespace {

AchievementList g_main;
AchievementList g_card;

void setGrid(f::UINode* node, const char* grid)
{
    auto* nine = dynamic_cast<f::UINodeItem9Grid*>(node);
    f::Ui::Grid9Def* def = f::Ui::findGrid9(grid);
    if (nine != nullptr && def != nullptr) nine->grid = def;
}

}  // namespace

StateMenuAchievements::StateMenuAchievements()
    : MenuState(Id, "Achievements", "/ui/menu/achievement/achievement.txt")
{
    m_closeForm = CloseForm::B;
    m_closeOnOutsideTap = true;
    m_backgroundUpdate = true;
}

StateMenuAchievements::~StateMenuAchievements() { m_templates.removeAllChildren(true, true); }

AchievementList& StateMenuAchievements::mainList() { return g_main; }
AchievementList& StateMenuAchievements::cardList() { return g_card; }

void StateMenuAchievements::rebuildMainList()
{
    achievements::buildList(g_main, achievements::CategoryGlobal, -1);
}

void StateMenuAchievements::buildCardList(AchievementList& list, int32_t referenceId)
{
    achievements::buildList(list, achievements::CategoryUnit, referenceId);
}

int32_t StateMenuAchievements::countClaimable()
{
    rebuildMainList();
    return achievements::countClaimable(g_main);
}

int32_t StateMenuAchievements::countCompleted(int32_t referenceId)
{
    buildCardList(g_card, referenceId);
    return achievements::countClaimable(g_card);
}

bool StateMenuAchievements::claim(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(g_main.size())) return false;
    const AchievementEntry& entry = g_main[static_cast<size_t>(index)];
    ClientLogic* logic = screenServices().clientLogic();
    if (!entry.claimable || logic == nullptr) return false;
    resourceFlyIn().setSourceToCentre();
    if (logic->claimAchievementReward(entry.achievementId) != 0) return false;
    if (screenServices().hapticsOn()) screenServices().haptic(HapticSuccess);
    return true;
}

void StateMenuAchievements::bindNodes()
{
    m_list = bind("MEMBERLIST", panel());
    m_templates.removeAllChildren(true, true);
    std::string error;
    f::UILayoutLoader::loadFile("/ui/menu/achievement/achievement_itemmember.txt", &m_templates, true, &error);
    m_item = m_templates.findChild("ITEM_MEMBER", true);
    m_claimButton = m_item != nullptr ? m_item->findChild("BUT_CLAIM", true) : nullptr;
    webProfile().flags |= AchievementsRebuild;
}

void StateMenuAchievements::unload()
{
    m_item = nullptr;
    m_claimButton = nullptr;
    m_list = nullptr;
    m_templates.removeAllChildren(true, true);
    MenuState::unload();
}

void StateMenuAchievements::refreshList()
{
    rebuildMainList();
    auto* list = dynamic_cast<f::UINodeItemList*>(m_list);
    if (list != nullptr && !g_main.empty()) {
        list->setProvider(this, static_cast<int32_t>(g_main.size()), 1, false);
        list->gap = 2.0f;
    }
}

void StateMenuAchievements::enter(bool resumed)
{
    MenuState::enter(resumed);
    if (resumed) return;
    refreshList();
    m_claimPressed = -1;
    m_claimScale = m_claimTarget = 1.0f;
}

void StateMenuAchievements::exit(bool removed)
{
    MenuState::exit(removed);
    if (auto* list = dynamic_cast<f::UINodeItemList*>(m_list); removed && list != nullptr) {
        list->setProvider(nullptr, 0, 1, false);
    }
}

float StateMenuAchievements::getItemHeight(int32_t) { return m_item != nullptr ? m_item->h : 0.0f; }

void StateMenuAchievements::drawItem(int32_t index, const f::Vector3& position, f::Size2, const float colour[4],
                                     bool pressed, float scale)
{
    if (m_item == nullptr || index < 0 || index >= static_cast<int32_t>(g_main.size())) return;
    if (m_claimButton != nullptr) {
        if (pressed) {
            // The row draws at the list's scale: so does the button's place.
            const bool inside =
                std::fabs(m_claimButton->x * scale + position.x - m_touch[0]) < m_claimButton->w * scale * 0.5f &&
                std::fabs(m_claimButton->y * scale + position.y - m_touch[1]) < m_claimButton->h * scale * 0.5f;
            if (inside) {
                m_claimTarget = 0.95f;
                m_claimPressed = 0;
            } else {
                if (m_claimPressed == 0) m_claimPressed = -1;
                m_claimScale = m_claimTarget = 1.0f;
            }
            m_claimScale += (m_claimTarget - m_claimScale) * 0.3f;
            m_claimButton->scale = m_claimScale;
        } else {
            m_claimButton->scale = 1.0f;
        }
    }
    achievements::fillRow(m_item, g_main[static_cast<size_t>(index)], m_bar);
    setGrid(m_item, index % 2 == 0 ? "AchievementBG:0" : "AchievementBG:1");
    m_item->a = colour[3];
    m_item->x = position.x;
    m_item->y = position.y;
    m_item->scale = scale;
    f::UINode::render(m_item, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
}

bool StateMenuAchievements::onTouchDown(int32_t, float x, float y)
{
    m_touch[0] = x;
    m_touch[1] = y;
    return false;
}

bool StateMenuAchievements::onTouchMove(int32_t, float x, float y, float, float)
{
    m_touch[0] = x;
    m_touch[1] = y;
    return false;
}

bool StateMenuAchievements::onTouchUp(int32_t, float, float)
{
    m_touch[0] = m_touch[1] = 0.0f;
    auto* list = dynamic_cast<f::UINodeItemList*>(m_list);
    if (m_claimPressed == 0 && list != nullptr) claim(list->pressedItem);
    m_claimPressed = -1;
    return false;
}

}  // namespace kv
