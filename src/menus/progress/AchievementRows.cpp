/*
 * Draws achievement rows by refilling one template node per row, and turns a touch on its claim
 * button into a claim. The touch callbacks store the finger position; drawItem, which knows where
 * the pressed row lies, tests it against the button and records a hit, and onTouchUp claims if the
 * last such test hit. The list is borrowed, so its owner must keep it alive while attached.
 */
#include "menus/progress/AchievementRows.h"

#include <cmath>
#include <string>

#include "engine/ui/UILayoutLoader.h"
#include "logic/client/ClientLogic.h"
#include "screens/ScreenServices.h"
#include "screens/bars/ResourceFlyIn.h"

namespace kv {

namespace {

void setGrid(f::UINode* node, const char* grid)
{
    auto* nine = dynamic_cast<f::UINodeItem9Grid*>(node);
    f::Ui::Grid9Def* def = f::Ui::findGrid9(grid);
    if (nine != nullptr && def != nullptr) nine->grid = def;
}

}  // namespace

AchievementRows::~AchievementRows() { release(); }

void AchievementRows::loadTemplate(const char* layout)
{
    release();
    std::string error;
    f::UILayoutLoader::loadFile(layout, &m_templates, true, &error);
    m_item = m_templates.findChild("ITEM_MEMBER", true);
    m_claimButton = m_item != nullptr ? m_item->findChild("BUT_CLAIM", true) : nullptr;
}

// Detaches first so that the list node stops asking for rows before the template goes; the cached
// pointers lead into the template's nodes and are cleared with them.
void AchievementRows::release()
{
    detach();
    m_item = nullptr;
    m_claimButton = nullptr;
    m_templates.removeAllChildren(true, true);
}

void AchievementRows::attach(f::UINode* listNode, AchievementList* list)
{
    m_list = list;
    m_claimPressed = -1;
    m_claimScale = m_claimTarget = 1.0f;
    auto* node = dynamic_cast<f::UINodeItemList*>(listNode);
    if (node == nullptr || list == nullptr || list->empty()) return;
    m_listNode = node;
    // The node learns the row count here, so a list whose size changes needs attaching again.
    node->setProvider(this, static_cast<int32_t>(list->size()), 1, false);
    node->gap = 2.0f;
}

void AchievementRows::detach()
{
    // Another provider may have taken the node since; that one is left in place.
    if (m_listNode != nullptr && m_listNode->provider == this) m_listNode->setProvider(nullptr, 0, 1, false);
    m_listNode = nullptr;
}

bool AchievementRows::claim(const AchievementList& list, int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(list.size())) return false;
    const AchievementEntry& entry = list[static_cast<size_t>(index)];
    ClientLogic* logic = screenServices().clientLogic();
    if (!entry.claimable || logic == nullptr) return false;
    resourceFlyIn().setSourceToCentre();
    // A result other than 0 counts as a refused claim and gives no haptic.
    if (logic->claimAchievementReward(entry.achievementId) != 0) return false;
    if (screenServices().hapticsOn()) screenServices().haptic(HapticSuccess);
    return true;
}

float AchievementRows::getItemHeight(int32_t) { return m_item != nullptr ? m_item->h : 0.0f; }

void AchievementRows::drawItem(int32_t index, const f::Vector3& position, f::Size2, const float colour[4],
                               bool pressed, float scale)
{
    if (m_item == nullptr || m_list == nullptr || index < 0 || index >= static_cast<int32_t>(m_list->size())) return;
    if (m_claimButton != nullptr) {
        // The button's x and y are its centre: with x 200, width 100, scale 0.5 and the row at
        // 300, a finger between 375 and 425 is inside.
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
            // Covers 30% of the remaining way per pressed draw: 1.0, 0.985, 0.9745, towards 0.95.
            m_claimScale += (m_claimTarget - m_claimScale) * 0.3f;
            m_claimButton->scale = m_claimScale;
        } else {
            // Rows share one button, so the scale left by a pressed row must not carry over.
            m_claimButton->scale = 1.0f;
        }
    }
    achievements::fillRow(m_item, (*m_list)[static_cast<size_t>(index)], m_bar);
    setGrid(m_item, index % 2 == 0 ? "AchievementBG:0" : "AchievementBG:1");
    m_item->a = colour[3];
    m_item->x = position.x;
    m_item->y = position.y;
    m_item->scale = scale;
    f::UINode::render(m_item, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
}

bool AchievementRows::onTouchDown(int32_t, float x, float y)
{
    m_touch[0] = x;
    m_touch[1] = y;
    return false;
}

bool AchievementRows::onTouchMove(int32_t, float x, float y, float, float)
{
    m_touch[0] = x;
    m_touch[1] = y;
    return false;
}

bool AchievementRows::onTouchUp(int32_t, float, float)
{
    m_touch[0] = m_touch[1] = 0.0f;
    // A lift before any pressed draw, or after a last test outside the button, claims nothing.
    if (m_claimPressed == 0 && m_listNode != nullptr && m_list != nullptr) claim(*m_list, m_listNode->pressedItem);
    m_claimPressed = -1;
    return false;
}

}  // namespace kv
