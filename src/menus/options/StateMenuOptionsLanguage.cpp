/*
 * A tap does not change the language on the spot: the handler reads the index out of the button's
 * node name, parks it in m_pending, and the next update hands it to the screen services. bindNodes
 * hooks the buttons for the indices 0 to LastLanguage to that one handler, so the node name alone
 * tells them apart. Back, or a release that no button takes, asks the state machine to put the
 * options menu in this one's place.
 */
#include "menus/options/StateMenuOptionsLanguage.h"

#include <cstdio>
#include <cstring>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "screens/ScreenServices.h"

namespace kv {

namespace {
constexpr int32_t kOpenSound = 167;
}

StateMenuOptionsLanguage::StateMenuOptionsLanguage()
    : MenuState(Id, "OptLang", "/ui/menu/options_lang.txt")
{
    m_hubRuns = true;
}

int32_t StateMenuOptionsLanguage::languageOfName(const char* name)
{
    if (name == nullptr || std::strncmp(name, "LANG_", 5) != 0) {
        return -1;
    }
    int64_t value = 0;
    int32_t digits = 0;
    // Reading stops at the first character that is no digit and after ten digits at most, so the
    // 64-bit value cannot overflow. "LANG_07" gives 7, "LANG_21" is above LastLanguage and gives
    // -1, and "LANG_" without digits gives -1 too.
    for (const char* at = name + 5; *at >= '0' && *at <= '9' && digits < 10; ++at, ++digits) {
        value = value * 10 + (*at - '0');
    }
    return digits > 0 && value <= LastLanguage ? static_cast<int32_t>(value) : -1;
}

void StateMenuOptionsLanguage::bindNodes()
{
    for (int32_t index = 0; index <= LastLanguage; ++index) {
        char name[16];
        std::snprintf(name, sizeof name, "LANG_%02d", index);
        // A layout may offer fewer languages: absent buttons are no error.
        f::UINode* button = root()->findChild(name, true);
        bindUIFunctor(button, this, &StateMenuOptionsLanguage::onLanguage);
        // The settings' language table names its languages; the layout's
        // caption stays for those it leaves out.
        const String& native = LogicStaticData::getLanguageNativeName(String(Localization::getLanguageCode(index)));
        // dynamic_cast turns a null child into null, so a button without a "TEXT" child, or with
        // one of another type, keeps what the layout gave it.
        auto* caption = button != nullptr ? dynamic_cast<f::UINodeItemText*>(button->findChild("TEXT", false)) : nullptr;
        if (caption != nullptr && native.getByteLength() > 0) {
            caption->setText(native.c_str());
        }
    }
    // Vietnamese and Thai are not offered.
    f::UINode::setShown(root()->findChild("LANG_12", true), false);
    f::UINode::setShown(root()->findChild("LANG_13", true), false);
}

void StateMenuOptionsLanguage::onOpen(bool resumed)
{
    if (!resumed) {
        m_pending = -1;
        screenServices().playSound(kOpenSound, 1.0f);
    }
}

void StateMenuOptionsLanguage::onLanguage(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || sender == nullptr) {
        return;
    }
    // Applied on the next update: of two taps in one frame the last wins.
    const int32_t language = languageOfName(sender->getName());
    if (language >= 0) {
        m_pending = language;
    }
}

void StateMenuOptionsLanguage::update(float dt)
{
    MenuState::update(dt);
    if (m_pending != -1) {
        const int32_t language = m_pending;
        // Cleared before the call, so one tap asks for one change; left in place, the value would
        // ask again on each later update.
        m_pending = -1;
        screenServices().changeLanguage(language);
    }
}

void StateMenuOptionsLanguage::render()
{
    const float w = f::g_screenMetrics.uiWidth;
    const float h = f::g_screenMetrics.uiHeight;
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    // The dimming goes first because the layout is drawn over it.
    f::Draw2D::drawRect(f::Vector3{w * 0.5f, h * 0.5f, 0.0f}, f::Size2{w, h}, f::Color{0.0f, 0.0f, 0.0f, DimmingAlpha});
    f::UINode::render(root(), f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    f::Draw2D::end();
}

void StateMenuOptionsLanguage::onBack()
{
    screenServices().playSound(CloseSound, 1.0f);
    if (f::UIAnimList* list = anims(); list != nullptr && panel() != nullptr) {
        list->play(panel(), false, 0.0f);
    }
    f::StateMachine::requestReplace(OptionsId, f::StateMachine::KeepFlag);
}

void StateMenuOptionsLanguage::touchUp(int32_t id, int32_t x, int32_t y)
{
    const bool taken = UIInput::touchUp(id, x, y);
    // A release during a transition is ignored; otherwise a second tap while the menu leaves would
    // repeat the sound and the replace request.
    if (!taken && !f::StateMachine::isTransitioning()) {
        onBack();
    }
}

}  // namespace kv
