/*
 * Shows the clan badges in a grid and hands the picked one to a callback set by other code.
 * bindNodes() clones one node per badge from a template and builds a cell for each; the list
 * widget then asks for cells by index to draw or select them. A pick is reported first and then
 * closes the picker, while closing without a pick reports -1. Reports go out only while the clan
 * form is on the state stack.
 */
#include "menus/clan/StateMenuPopupSelectClanIcon.h"

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "menus/clan/ClanNodes.h"
#include "screens/ScreenServices.h"

namespace kv {

namespace {

StateMenuPopupSelectClanIcon::BadgeSink g_badgeSink = nullptr;

}  // namespace

// There is a single sink for all instances; a new one replaces the old, and null turns reports
// off.
void StateMenuPopupSelectClanIcon::setBadgeSink(BadgeSink sink) { g_badgeSink = sink; }

StateMenuPopupSelectClanIcon::StateMenuPopupSelectClanIcon()
    : MenuState(Id, "Popup Select Clan Icon", "/ui/menu/clan/popSelectIcon.txt")
{
    m_animType = f::UIAnimList::SlideBottom;
    m_closeForm = CloseForm::A;
    m_closeSound = false;
    m_dimming = Dimming::None;
}

StateMenuPopupSelectClanIcon::~StateMenuPopupSelectClanIcon()
{
    clearBadges();
    m_templateRoot.removeAllChildren(true, true);
}

// The clones hang under no parent node, so they are deleted one by one here. The cells go with
// them because they refer to badges by index.
void StateMenuPopupSelectClanIcon::clearBadges()
{
    for (f::UINode* badge : m_badges) {
        f::UINode::deleteTree(badge);
    }
    m_badges.clear();
    m_cells.clear();
}

void StateMenuPopupSelectClanIcon::bindNodes()
{
    // A repeated bind would otherwise append a second set of badges and cells to the first.
    clearBadges();
    m_templateRoot.removeAllChildren(true, true);
    std::string error;
    f::UILayoutLoader::loadFile("/ui/menu/clan/clanIcon.txt", &m_templateRoot, true, &error);
    const f::UINode* iconBase = m_templateRoot.findChild("ICON_BASE", true);
    m_templateHeight = iconBase != nullptr ? iconBase->h : 0.0f;
    // If the template did not load, the loop makes no cells and the list is set up with 0 items.
    for (int32_t badge = 0; badge < clannodes::BadgeCount && iconBase != nullptr; ++badge) {
        f::UINode* copy = iconBase->clone();
        clannodes::setFrame(copy->findChild("ICON", true), badge);
        m_badges.push_back(copy);
        Cell cell;
        cell.badge = badge;
        cell.kind = 2;
        cell.height = m_templateHeight + 34.0f;
        m_cells.push_back(cell);
    }
    // Fills the last row with blank cells. With 4 columns, for example, 10 badges would get 2
    // fillers.
    while (m_cells.size() % Columns != 0) {
        Cell filler;
        filler.height = m_templateHeight + 34.0f;
        m_cells.push_back(filler);
    }
    m_list = dynamic_cast<f::UINodeItemList*>(bind("COLLECTION_LIST"));
    if (m_list != nullptr) {
        m_list->setProvider(this, static_cast<int32_t>(m_cells.size()), Columns, false);
        m_list->gap = 0.0f;
        m_list->clip = 1;
        bindUIFunctor(static_cast<f::UINode*>(m_list), this, &StateMenuPopupSelectClanIcon::onCellSelected);
    }
}

void StateMenuPopupSelectClanIcon::unload()
{
    // Clones and template are released and the list pointer cleared before the base class unloads
    // the layout.
    clearBadges();
    m_templateRoot.removeAllChildren(true, true);
    m_list = nullptr;
    MenuState::unload();
}

void StateMenuPopupSelectClanIcon::onOpen(bool resumed)
{
    if (!resumed) {
        // Starts a new opening with nothing reported yet; a resumed one keeps its state.
        m_chosen = false;
    }
}

void StateMenuPopupSelectClanIcon::render()
{
    // The clan form below stays undimmed.
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    f::UINode::render(root(), f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    f::Draw2D::end();
}

void StateMenuPopupSelectClanIcon::touchUp(int32_t id, int32_t x, int32_t y)
{
    // A touch that no widget handled counts as leaving without a pick.
    if (!UIInput::touchUp(id, x, y)) {
        closePicker();
    }
}

float StateMenuPopupSelectClanIcon::getItemHeight(int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(m_cells.size()) ? m_cells[static_cast<size_t>(index)].height
                                                                      : m_templateHeight;
}

void StateMenuPopupSelectClanIcon::drawItem(int32_t index, const f::Vector3& position, f::Size2, const float*,
                                            bool pressed, float)
{
    if (index < 0 || index >= static_cast<int32_t>(m_cells.size())) {
        return;
    }
    Cell& cell = m_cells[static_cast<size_t>(index)];
    // Fillers have no badge to draw, so they are left blank.
    if (cell.kind != 2 || cell.badge < 0 || cell.badge >= static_cast<int32_t>(m_badges.size())) {
        return;
    }
    cell.position = position;
    cell.pressed = pressed;
    cell.targetScale = pressed ? PressedScale : 1.0f;
    // Growing covers 0.4 of the remaining distance per draw, shrinking 0.2, so a release reacts
    // faster than a press. From 0.9 back to 1.0 the first draw gives 0.9 + 0.4 * 0.1 = 0.94.
    const float rate = cell.targetScale > cell.scale ? 0.4f : 0.2f;
    cell.scale += rate * (cell.targetScale - cell.scale);
    f::UINode* badge = m_badges[static_cast<size_t>(cell.badge)];
    badge->x = position.x;
    badge->y = position.y;
    badge->scale = cell.scale;
    f::UINode::render(badge, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
}

void StateMenuPopupSelectClanIcon::report(int32_t badge)
{
    // Without the clan form on the stack there is no one to take the badge, so the report is
    // dropped.
    if (g_badgeSink != nullptr && f::StateMachine::findInStack(ClanFormState) >= 0) {
        g_badgeSink(badge);
    }
}

void StateMenuPopupSelectClanIcon::onCellSelected(f::UINode*, int32_t index, void*)
{
    if (index < 0 || index >= static_cast<int32_t>(m_cells.size())) {
        return;
    }
    const Cell& cell = m_cells[static_cast<size_t>(index)];
    if (cell.kind == 2 && f::StateMachine::findInStack(ClanFormState) >= 0) {
        report(cell.badge);
        // Set before closePicker(), which would otherwise follow the badge with a -1. A tapped
        // filler leaves it unset and so closes with -1.
        m_chosen = true;
    }
    closePicker();
}

void StateMenuPopupSelectClanIcon::closePicker()
{
    // Nothing is reported or closed during a state transition. A pick made then is already
    // reported, and m_chosen keeps a later close from adding -1.
    if (f::StateMachine::isTransitioning()) {
        return;
    }
    // Every opening ends with one report: the badge, or -1 (keep it).
    if (!m_chosen) {
        report(-1);
        m_chosen = true;
    }
    close();
}

}  // namespace kv
