/*
 * Puts pointer tips on the battle screen and keeps them at their targets. loadLayouts fills a tree
 * of templates under m_root; show copies one of them into a tooltip and files it under a handle,
 * so layouts must be loaded first. place turns a tip's anchor into a screen position, and show,
 * move and update all go through it. The handle map holds only tooltip ids and placement data,
 * while the tooltip manager holds the visible copies.
 */
#include "app/tutorial/BattleTutorialTips.h"

#include <algorithm>
#include <string>

#include "app/fight/FightNodes.h"
#include "app/fight/StateProtoFootball.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIGameHooks.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "foundation/system/AppError.h"
#include "screens/ToolTip.h"
#include "visual/aim/SlingController.h"
#include "visual/world/BattleViewState.h"

namespace kv {

// The tip is kept because place reads its anchor, slot, node and offset again on every update.
// world is a separate copy that move can overwrite.
struct BattleTutorialTips::Shown {
    int32_t tooltip = 0;
    ModeScreen::Tip tip;
    float world[3] = {0.0f, 0.0f, 0.0f};
};

BattleTutorialTips& battleTutorialTips()
{
    static BattleTutorialTips tips;
    return tips;
}

// Defined here rather than in the header because the map's unique_ptr needs the complete Shown
// type, which only this file has; the same goes for the destructor.
BattleTutorialTips::BattleTutorialTips() = default;

BattleTutorialTips::~BattleTutorialTips()
{
    // The tooltips belong to the screen that shows them.
    m_tips.clear();
    if (m_root != nullptr) {
        f::UINode::deleteTree(m_root);
    }
}

// Maps x from -20..20 to the screen width and y from 0..20 to the height, with y turned over; the
// third coordinate is ignored. World (10, 5) lands at 0.75 of the width and 0.75 of the height, or
// at 0.25 of the width when mirrored.
void BattleTutorialTips::fieldToScreen(const float world[3], float out[2])
{
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    float x = (world[0] / 40.0f + 0.5f) * screen.uiWidth;
    if (battleViewState().mirrored) {
        x = screen.uiWidth - x;
    }
    out[0] = x;
    out[1] = (1.0f - world[1] / 20.0f) * screen.uiHeight;
}

// Layouts add to the same root over several calls. One that fails to load is reported and the loop
// goes on with the next.
void BattleTutorialTips::loadLayouts(const char* const* files, int count)
{
    if (m_root == nullptr) {
        m_root = f::UINode::create(0);
    }
    for (int i = 0; i < count && files != nullptr; ++i) {
        std::string error;
        if (!f::UILayoutLoader::loadFile(files[i], m_root, true, &error)) {
            f::reportErrorDetail((std::string("tutorial tips without their layout: ") + files[i]).c_str(),
                                 error.c_str());
        }
    }
}

// The tooltips are dismissed while the entries still hold their ids. m_root stays allocated, only
// emptied, for the next loadLayouts.
void BattleTutorialTips::clear()
{
    for (auto& entry : m_tips) {
        ToolTipManager::dismiss(entry.second->tooltip);
    }
    m_tips.clear();
    if (m_root != nullptr) {
        m_root->removeAllChildren(true, true);
    }
}

int32_t BattleTutorialTips::show(const ModeScreen::Tip& tip)
{
    const f::UINode* templ = m_root != nullptr && tip.clone != nullptr ? m_root->findChild(tip.clone, false) : nullptr;
    if (templ == nullptr) {
        return 0;
    }
    StateProtoFootball* battle = battleScreen();
    ToolTipParams params;
    params.side = 0;
    params.offset[1] = 0;
    params.closingMode = 2;  // the mode dismisses it
    params.minimumTime = 0;
    params.flags = 1 | 4;  // the pointer is its own picture; several share the screen
    auto shown = std::make_unique<Shown>();
    shown->tip = tip;
    std::copy(std::begin(tip.world), std::end(tip.world), std::begin(shown->world));
    shown->tooltip = ToolTipManager::showCopy(battle != nullptr ? battle->root() : nullptr, templ, params);
    // Nothing has been stored yet, so a refused tooltip uses up no handle.
    if (shown->tooltip == 0) {
        return 0;
    }
    // The rotation goes on the copy, leaving the template as it was for other tips.
    if (f::UINode* copy = ToolTipManager::content(shown->tooltip)) {
        copy->rotation = tip.rotation;
    }
    place(*shown);
    // m_next is not reset by clear, so an old handle does not come to mean a newer tip.
    const int32_t handle = m_next++;
    m_tips.emplace(handle, std::move(shown));
    return handle;
}

void BattleTutorialTips::place(Shown& shown)
{
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    // The screen centre is the fallback when a card slot or node cannot be found.
    float at[2] = {screen.uiWidth * 0.5f, screen.uiHeight * 0.5f};
    const StateProtoFootball* battle = battleScreen();
    const f::UINode* node = nullptr;
    switch (shown.tip.anchor) {
        case ModeScreen::TIP_SLING: {
            const Match* m = battleRunner().currentMatch();
            const int32_t side = m != nullptr && m->localPlayer >= 0 ? (m->localPlayer & 1) : 0;
            float world[3];
            slingController().getLaunchPoint(side, world);
            fieldToScreen(world, at);
            break;
        }
        case ModeScreen::TIP_CARD_SLOT:
            if (battle != nullptr && shown.tip.slot >= 0 && shown.tip.slot < 4) {
                node = battle->slot(shown.tip.slot).background;
            }
            break;
        case ModeScreen::TIP_NODE:
            node = shown.tip.node != nullptr ? findNodeInGameState(shown.tip.node, StateProtoFootball::Id) : nullptr;
            break;
        default: fieldToScreen(shown.world, at); break;
    }
    // A node's position replaces the fallback, and is read afresh each time because the node may
    // have moved.
    if (node != nullptr) {
        const f::Vector3 p = node->getWorldPosition();
        at[0] = p.x;
        at[1] = p.y;
    }
    // Both the current and the base position are set, so the tip jumps there at once. On a screen
    // 1000 units wide, a target at x = 750 becomes 250. A tooltip that is already gone is skipped.
    if (UINodeItemToolTip* tooltip = ToolTipManager::find(shown.tooltip)) {
        // Relative to the screen root's centre; the motions run around it.
        tooltip->x = tooltip->basePosition[0] = at[0] - screen.uiWidth * 0.5f;
        tooltip->y = tooltip->basePosition[1] = at[1] + shown.tip.offsetY - screen.uiHeight * 0.5f;
    }
}

// The new point shows only for tips placed by field position; sling, card slot and node anchors
// work out their own place.
void BattleTutorialTips::move(int32_t handle, const float world[3])
{
    auto it = m_tips.find(handle);
    if (it == m_tips.end() || world == nullptr) {
        return;
    }
    std::copy(world, world + 3, std::begin(it->second->world));
    place(*it->second);
}

void BattleTutorialTips::dismiss(int32_t handle)
{
    auto it = m_tips.find(handle);
    if (it != m_tips.end()) {
        ToolTipManager::dismiss(it->second->tooltip);
        m_tips.erase(it);
    }
}

bool BattleTutorialTips::exists(int32_t handle) const { return m_tips.count(handle) != 0; }

// Can be null while exists is still true: an entry stays in the map until dismiss or clear, even
// if its tooltip has closed.
UINodeItemToolTip* BattleTutorialTips::tip(int32_t handle) const
{
    auto it = m_tips.find(handle);
    return it != m_tips.end() ? ToolTipManager::find(it->second->tooltip) : nullptr;
}

void BattleTutorialTips::update(float)
{
    // Card slots and nodes move with the screen: the tips follow them.
    for (auto& entry : m_tips) {
        place(*entry.second);
    }
}

}  // namespace kv
