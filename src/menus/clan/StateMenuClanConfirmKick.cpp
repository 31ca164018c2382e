/*
 * Asks for the message that goes with a kick and submits the kick when confirmed. The member is
 * handed over in a static slot by setTarget, so that call must come before the menu opens and
 * onOpen builds the header from it. Reason buttons and the keyboard both write into the message
 * node, and confirm reads the text back from there, so the node is the only store of the message.
 * m_closingKick lets the menu close once, and an open keyboard blocks both OK and cancel.
 */
#include "menus/clan/StateMenuClanConfirmKick.h"

#include <utf8.h>

#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/util/LogicLong.h"
#include "online/services/Alliance.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"
#include "screens/profile/PlayerUI.h"
#include "screens/social/SocialNodes.h"

namespace kv {

namespace {

struct KickTarget {
    // Not owned and may be null; a panel given here has to outlive the menu, since confirm calls
    // it after the kick.
    PlayerUI* panel = nullptr;
    std::string name;
    int64_t id = 0;
};

// A static inside a function, so setTarget works without an instance of the menu.
KickTarget& target()
{
    static KickTarget kick;
    return kick;
}

constexpr int32_t HeaderText = 1121;
constexpr int32_t DefaultText = 619;
constexpr int32_t ReasonText = 1132;

}  // namespace

StateMenuClanConfirmKick::StateMenuClanConfirmKick() : MenuState(Id, "", "/ui/menu/clan/popConfirmKick.txt")
{
    // An outside tap is handled by this class's touchUp, which plays the close sound itself.
    m_closeForm = CloseForm::B;
    m_closeSound = false;
    m_closeOnOutsideTap = false;
}

// The keyboard holds this menu as its listener, so it is released before the menu goes.
StateMenuClanConfirmKick::~StateMenuClanConfirmKick() { closeKeyboard(); }

void StateMenuClanConfirmKick::setTarget(PlayerUI* panel, const std::string& memberName, int64_t memberId)
{
    target() = {panel, memberName, memberId};
}

void StateMenuClanConfirmKick::bindNodes()
{
    f::UINode* templates = bind("TEMPLATE_BASE", panel());
    bind("TEMPLATE_HEADER", templates);
    for (int32_t index = 0; index < ReasonCount; ++index) {
        // The names run from TEMPLATE0 to TEMPLATE2, and onReason reads the index back from the
        // last digit, so layout names and ReasonCount must stay in step. A single digit limits
        // this to ten reasons.
        const std::string name = "TEMPLATE" + std::to_string(index);
        f::UINode* reason = bind(name.c_str(), templates);
        bindUIFunctor(reason, this, &StateMenuClanConfirmKick::onReason);
        m_reasons[index] = mainnodes::textOf(reason != nullptr ? reason->findChild("TEXT", true) : nullptr);
    }
    f::UINode* messageNode = bind("MESSAGE_NODE", templates);
    m_header = bind("MESSAGE_HEADER", messageNode);
    f::UINode* background = bind("MESSAGE_BG", messageNode);
    bindUIFunctor(background, this, &StateMenuClanConfirmKick::onEdit);
    m_message = bind("MESSAGE", background);
    mainnodes::setText(m_message, socialnodes::textByIndex(DefaultText));
    bindUIFunctor(bind("OK", panel()), this, &StateMenuClanConfirmKick::onOk);
    bindUIFunctor(bind("CANCEL", panel()), this, &StateMenuClanConfirmKick::onCancel);
}

void StateMenuClanConfirmKick::onOpen(bool resumed)
{
    // Coming back from a state above keeps the header and the closing guard as they were.
    if (resumed) {
        return;
    }
    // Each placeholder once: a name holding "<name>" is not replaced again.
    mainnodes::setText(m_header, socialnodes::replaced(socialnodes::textByIndex(HeaderText), "<name>", target().name));
    m_closingKick = false;
    m_keyboard = nullptr;
}

void StateMenuClanConfirmKick::exit(bool removed)
{
    closeKeyboard();
    MenuState::exit(removed);
}

void StateMenuClanConfirmKick::unload()
{
    closeKeyboard();
    m_header = nullptr;
    m_message = nullptr;
    MenuState::unload();
}

std::string StateMenuClanConfirmKick::message() const { return mainnodes::textOf(m_message); }

void StateMenuClanConfirmKick::onReason(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || sender == nullptr) {
        return;
    }
    const std::string name = sender->getName();
    // "TEMPLATE2" gives '2' - '0' = 2. A name ending in a letter gives a number far above the
    // range, for example 'E' gives 21, and is ignored like an empty name.
    const int32_t index = name.empty() ? -1 : name.back() - '0';
    if (index >= 0 && index < ReasonCount) {
        // Picking a reason replaces the whole message, including one typed before.
        mainnodes::setText(m_message, socialnodes::textByIndex(ReasonText) + " " + m_reasons[index]);
    }
}

void StateMenuClanConfirmKick::onEdit(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || m_keyboard != nullptr) {
        return;
    }
    screenServices().playSound(EditSound, 1.0f);
    // The keyboard starts with the current message, so the player edits it rather than starting
    // over; the result arrives in onTextEntered.
    m_keyboard = f::UILayerKeyboard::create(root(), screenServices().animList(), message(), MaxMessageLength, this, 0,
                                            f::UILayerKeyboard::Platform);
}

void StateMenuClanConfirmKick::onTextEntered(const std::string& text, int32_t)
{
    closeKeyboard();
    // Invalid UTF-8 is refused; an empty text (a dismissed keyboard) keeps
    // the message.
    if (!text.empty() && utf8::is_valid(text.begin(), text.end())) {
        mainnodes::setText(m_message, text);
    }
}

void StateMenuClanConfirmKick::closeKeyboard() { releaseKeyboard(m_keyboard); }

void StateMenuClanConfirmKick::onOk(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        confirm(true);
    }
}

void StateMenuClanConfirmKick::onCancel(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        confirm(false);
    }
}

void StateMenuClanConfirmKick::confirm(bool send)
{
    if (m_closingKick || m_keyboard != nullptr) {
        return;
    }
    // Set before anything else happens, so a second tap during the hide animation cannot send the
    // kick twice.
    m_closingKick = true;
    bool kicked = false;
    if (send) {
        const KickTarget& kick = target();
        // The id travels as two ints, and the message is read from its node before the panel is
        // hidden.
        kicked = th::Alliance::kickMember(LogicLong::getHigherInt(kick.id), LogicLong::getLowerInt(kick.id),
                                          message().c_str());
    }
    // The hide animation carries the menu's id as its result; without a list or panel there is
    // nothing to animate, so the pop is requested directly.
    if (f::UIAnimList* list = screenServices().animList(); list != nullptr && panel() != nullptr) {
        list->hideWithResult(panel(), Id);
    } else {
        f::StateMachine::requestPop();
    }
    if (!send) {
        return;
    }
    // The member's row goes only when the kick was really submitted.
    if (kicked) {
        if (target().panel != nullptr) {
            target().panel->notifyKicked();
        }
    } else {
        socialnodes::toast(socialnodes::textByIndex(RefusedText));
    }
}

void StateMenuClanConfirmKick::touchUp(int32_t id, int32_t x, int32_t y)
{
    if (f::StateMachine::isTransitioning()) {
        return;
    }
    // Widgets get the touch first. A tap none of them took closes the menu without sending, and
    // sets the same guard as confirm so that a later OK does nothing.
    const bool taken = UIInput::touchUp(id, x, y);
    if (!taken && !m_closingKick && m_keyboard == nullptr) {
        m_closingKick = true;
        screenServices().playSound(CloseSound, 1.0f);
        if (f::UIAnimList* list = screenServices().animList(); list != nullptr && panel() != nullptr) {
            list->play(panel(), false, 0.0f);
        }
        f::StateMachine::requestPop();
    }
}

}  // namespace kv
