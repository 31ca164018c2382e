/*
 * Shows a list of regions and passes the chosen one to the clan search menu. Row 0 stands for any
 * region and the table's regions follow, so row() is the one place that turns a list index into a
 * name and code, for drawing and for selection alike. The list asks this object for heights and
 * drawing, and a single template node is refilled for each row. bindNodes must have run before
 * onOpen connects the list.
 */
#include "menus/clan/StateMenuClanRegion.h"

#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicRegionData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "menus/clan/StateMenuClanSearch.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"
#include "screens/social/SocialNodes.h"

namespace kv {

StateMenuClanRegion::StateMenuClanRegion() : MenuState(Id, "Clan Region", "/ui/menu/region/region.txt")
{
    m_panelName = "REG_BASE";
    m_closeForm = CloseForm::B;
    m_closeSound = false;
    m_closeOnOutsideTap = true;
}

StateMenuClanRegion::~StateMenuClanRegion() { m_itemHolder.removeAllChildren(true, true); }

void StateMenuClanRegion::bindNodes()
{
    // The cast gives null if the node is missing or is no item list; showList then leaves the list
    // alone.
    m_list = dynamic_cast<f::UINodeItemList*>(bind("REG_MEMBERLIST"));
    // Clears an earlier template first, so that a repeated bind cannot find the old node.
    m_itemHolder.removeAllChildren(true, true);
    std::string error;
    f::UILayoutLoader::loadFile("/ui/menu/region/regionmember.txt", &m_itemHolder, true, &error);
    m_itemTemplate = m_itemHolder.findChild("REG_ITEM_MEMBER", true);
}

void StateMenuClanRegion::unload()
{
    m_itemHolder.removeAllChildren(true, true);
    // The template pointed into the holder just emptied; with null, drawItem draws nothing and
    // getItemHeight falls back to 60.
    m_itemTemplate = nullptr;
    m_list = nullptr;
    MenuState::unload();
}

void StateMenuClanRegion::onOpen(bool resumed)
{
    if (resumed) {
        return;
    }
    screenServices().playSound(OpenSound, 1.0f);
    showList();
}

void StateMenuClanRegion::showList()
{
    if (m_list != nullptr) {
        m_list->setProvider(this, rowCount(), 1, false);
        m_list->gap = 2.0f;
        bindUIFunctor(static_cast<f::UINode*>(m_list), this, &StateMenuClanRegion::onRegionSelected);
    }
}

void StateMenuClanRegion::hide(bool withSound)
{
    // The back action closes silently, while a tap outside plays the sound.
    if (withSound) {
        screenServices().playSound(CloseSound, 1.0f);
    }
    close();
}

void StateMenuClanRegion::onBack() { hide(false); }

void StateMenuClanRegion::touchUp(int32_t id, int32_t x, int32_t y)
{
    if (!UIInput::touchUp(id, x, y) && !closing()) {
        hide(true);
    }
}

std::string StateMenuClanRegion::regionName(const LogicRegionData& region)
{
    if (region.m_tid.getByteLength() > 0) {
        const std::string text = Localization::getText(region.m_tid.c_str());
        // Getting the key itself back is taken as a missing translation, so the table's display
        // name is used instead.
        if (text != region.m_tid.c_str()) {
            return text;
        }
    }
    return region.m_displayName.c_str();
}

// With 3 regions in the table there are 4 rows: row 0 is any region, and row 3 is table entry 2.
int32_t StateMenuClanRegion::rowCount() { return 1 + LogicStaticTables::getRegionCount(); }

bool StateMenuClanRegion::row(int32_t index, std::string& name, int32_t& code)
{
    if (index < 0 || index >= rowCount()) {
        return false;
    }
    if (index == 0) {
        name = socialnodes::textByIndex(AnyRegionText);
        code = 0;
        return true;
    }
    const LogicRegionData* region = LogicStaticTables::getRegion(index - 1);
    // A null record still yields a row, with no name and code 0, so the row count stays in step
    // with the table.
    name = region != nullptr ? regionName(*region) : "";
    code = region != nullptr ? region->m_code : 0;
    return true;
}

float StateMenuClanRegion::getItemHeight(int32_t) { return m_itemTemplate != nullptr ? m_itemTemplate->h : 60.0f; }

// Every row is drawn with the same node, so whatever differs between rows must be set again on
// each call, or the previous row's value would show.
void StateMenuClanRegion::drawItem(int32_t index, const f::Vector3& position, f::Size2, const float colour[4],
                                   bool pressed, float scale)
{
    std::string name;
    int32_t code = 0;
    if (m_itemTemplate == nullptr || !row(index, name, code)) {
        return;
    }
    const bool light = index % 2 == 0;
    f::UINode* text = m_itemTemplate->findChild("NAME", true);
    mainnodes::setText(text, name);
    if (text != nullptr) {
        // Both row grounds are dark blues: white reads on either.
        text->r = text->g = text->b = 1.0f;
    }
    socialnodes::setGrid(m_itemTemplate, light ? "AchievementBG:0" : "AchievementBG:1");
    // Only the alpha of the given colour is used; without a colour the row is opaque.
    m_itemTemplate->a = colour != nullptr ? colour[3] : 1.0f;
    m_itemTemplate->x = position.x;
    m_itemTemplate->y = position.y;
    // A pressed row shrinks slightly: a scale of 1.0 becomes 0.98.
    m_itemTemplate->scale = scale * (pressed ? 0.98f : 1.0f);
    f::UINode::render(m_itemTemplate, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
}

void StateMenuClanRegion::onRegionSelected(f::UINode*, int32_t index, void*)
{
    std::string name;
    int32_t code = 0;
    // The closing check keeps a second tap from changing the choice while the menu is going away.
    if (closing() || !row(index, name, code)) {
        return;
    }
    m_selectedRegionCode = code;
    // The search menu gets the region only if it is on the state stack; otherwise the code is just
    // kept here.
    if (f::StateMachine::findInStack(SearchState) >= 0) {
        if (auto* search = dynamic_cast<StateMenuClanSearch*>(f::StateMachine::getState(SearchState))) {
            search->setRegion(code, name);
        }
    }
    screenServices().playSound(OpenSound, 1.0f);
    close();
}

}  // namespace kv
