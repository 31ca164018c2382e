/*
 * Draws a node tree owned by the state and feeds touches into it. The tree stays empty until
 * setMode(1) fills it from the error layout, puts the pack's name into the message and connects
 * the help button. unload() and the destructor empty it again.
 */
#include "menus/misc/StateWait.h"

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "menus/frame/MenuState.h"
#include "menus/misc/Support.h"
#include "screens/ScreenServices.h"

namespace kv {

std::string missingPackText(const std::string& packName)
{
    // A plain replacement, not a format: the text comes from a language pack.
    std::string text = Localization::getTextByIndex(StateWait::ErrorTextIndex).c_str();
    // The search resumes behind the inserted name, so a name that itself holds "%s" cannot loop
    // forever. In "Get %s" with the name "ab" the match is at 4 and the next search starts at 6.
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + packName.size())) {
        text.replace(at, 2, packName);
    }
    return text;
}

StateWait::StateWait() { setRootNode(&m_root); }

StateWait::~StateWait() { m_root.removeAllChildren(true, true); }

void StateWait::setMode(int32_t mode)
{
    m_mode = mode;
    // Other modes only store the number and leave the tree as it was.
    if (mode != 1) {
        return;
    }
    // Emptied first, so that setting mode 1 twice does not stack two copies of the layout.
    m_root.removeAllChildren(true, true);
    resetScreenRoot(m_root);
    std::string error;
    f::UILayoutLoader::loadFile(ErrorLayout, &m_root, false, &error);
    f::UINode* text = m_root.findChild("TEXT", true);
    // The cast gives null both for a missing TEXT node and for one of another type; the message is
    // then left out.
    if (auto* area = dynamic_cast<f::UINodeItemTextArea*>(text)) {
        area->setText(f::Ui::parseRichText(missingPackText(screenServices().missingPackName())));
    }
    bindUIFunctor(m_root.findChild("HELP", true), this, &StateWait::onHelp);
}

void StateWait::unload() { m_root.removeAllChildren(true, true); }

void StateWait::render()
{
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    f::UINode::render(&m_root, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    f::Draw2D::end();
}

void StateWait::touchDown(int32_t id, int32_t x, int32_t y, float pressure)
{
    UIInput::touchDown(&m_root, id, x, y, false, pressure);
}

void StateWait::touchUp(int32_t id, int32_t x, int32_t y) { UIInput::touchUp(id, x, y); }

void StateWait::touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure)
{
    UIInput::touchMove(id, x, y, dx, dy, pressure);
}

void StateWait::onHelp(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        openSupport("", nullptr);
    }
}

}  // namespace kv
