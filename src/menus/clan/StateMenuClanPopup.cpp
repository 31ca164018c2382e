/*
 * Builds the popup from one of two layouts picked by the stored mode, then shows either a message
 * form or, without a clan, an explanation with one button. The opener calls setParameters before
 * the state is entered; enter reads the mode, and onOk reads the mode and values again when
 * posting. The message starts as a localised default, may be replaced through onText and
 * onTextEntered, and is handed to the alliance call by onOk. The keyboard pointer and the closing
 * flag together gate the buttons, so nothing is posted or closed while text is being typed.
 */
#include "menus/clan/StateMenuClanPopup.h"

#include <utf8.h>

#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "online/services/Alliance.h"
#include "screens/social/SocialNodes.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"
#include "screens/social/UISocialFriendlyBattle.h"

namespace kv {

namespace {

// How many values count depends on the mode: none for a friendly battle, the first two for an own
// replay, all four for a TV replay.
struct ClanPopupParameters {
    int32_t mode = StateMenuClanPopup::FriendlyBattle;
    int32_t values[4] = {0, 0, 0, 0};
};
ClanPopupParameters g_clanPopup;

}  // namespace

// The base gets no layout path, because enter loads the layout itself once the mode is known.
StateMenuClanPopup::StateMenuClanPopup() : MenuState(Id, "Clan Popup", nullptr)
{
    m_animType = 3;
    m_closeForm = CloseForm::B;
    m_closeSound = false;
}

// The keyboard was given this object as its listener, so it is closed before the object goes.
StateMenuClanPopup::~StateMenuClanPopup() { closeKeyboard(); }

void StateMenuClanPopup::setParameters(int32_t mode, int32_t a, int32_t b, int32_t c, int32_t d)
{
    g_clanPopup.mode = mode;
    g_clanPopup.values[0] = a;
    g_clanPopup.values[1] = b;
    g_clanPopup.values[2] = c;
    g_clanPopup.values[3] = d;
}

int32_t StateMenuClanPopup::mode() { return g_clanPopup.mode; }

void StateMenuClanPopup::enter(bool resumed)
{
    // A resumed popup keeps its tree, typed message and bindings; only a fresh entry rebuilds
    // them, since the mode may have changed.
    if (!resumed) {
        resetScreenRoot(*root());
        root()->removeAllChildren(true, true);
        const bool challenge = g_clanPopup.mode == FriendlyBattle;
        std::string error;
        f::UILayoutLoader::loadFile(challenge ? "/ui/menu/timeline/popFriendlyBattle.txt"
                                              : "/ui/menu/timeline/popShareReplay.txt",
                                    root(), true, &error);
        // This default is what gets posted if the player presses OK without editing.
        m_message = Localization::getTextByIndex(challenge ? ChallengeText : ShareText).c_str();
        f::UINode* base = bind("BASE");
        setPanel(base);
        const bool inClan = socialnodes::inClan();
        f::UINode* text = bind("TEXT", base);
        // One layout holds both sets of nodes; exactly one set is shown, depending on clan
        // membership.
        for (const char* name : {"DESC", "OK", "CANCEL", "TEXT"}) {
            mainnodes::show(bind(name, base), inClan);
        }
        mainnodes::show(bind("DESC_NO_TRIBE", base), !inClan);
        mainnodes::show(bind("OK_NO_TRIBE", base), !inClan);
        if (inClan) {
            bindUIFunctor(bind("OK", base), this, &StateMenuClanPopup::onOk);
            bindUIFunctor(bind("CANCEL", base), this, &StateMenuClanPopup::onCancel);
            bindUIFunctor(text, this, &StateMenuClanPopup::onText);
        } else {
            bindUIFunctor(bind("OK_NO_TRIBE", base), this, &StateMenuClanPopup::onCancel);
        }
        m_data = bind("DATA", text);
        mainnodes::setText(m_data, m_message);
        m_closingPopup = false;
        m_keyboard = nullptr;
    }
    MenuState::enter(resumed);
}

void StateMenuClanPopup::exit(bool removed)
{
    closeKeyboard();
    MenuState::exit(removed);
    // The panel and m_data point into the tree, so they are cleared before its children are
    // removed. When the state is only covered, the tree stays for the resume.
    if (removed) {
        setPanel(nullptr);
        m_data = nullptr;
        root()->removeAllChildren(true, true);
    }
}

void StateMenuClanPopup::unload()
{
    closeKeyboard();
    setPanel(nullptr);
    m_data = nullptr;
    MenuState::unload();
}

void StateMenuClanPopup::onOk(f::UINode*, int32_t event, void*)
{
    // The closing flag keeps a second tap from posting the same message twice while the popup is
    // going away.
    if (event != f::UIFunctorBase::Up || m_keyboard != nullptr || m_closingPopup) {
        return;
    }
    screenServices().playSound(ClickSound, 1.0f);
    const int32_t* v = g_clanPopup.values;
    switch (g_clanPopup.mode) {
        case FriendlyBattle:
            UISocialFriendlyBattle::listen();
            th::Alliance::sendChallenge(0, m_message.c_str());
            break;
        case ShareReplay:
            th::Alliance::shareReplay(v[0], v[1], m_message.c_str());
            break;
        case ShareTvReplay:
            th::Alliance::shareTvReplay(v[0], v[1], v[2], v[3], m_message.c_str());
            break;
        // An unknown mode posts nothing, but the popup still closes below.
        default:
            break;
    }
    closePopup();
}

void StateMenuClanPopup::onCancel(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    // Both buttons share this handler; the sender's name only decides which sound plays.
    const bool noClan = sender != nullptr && sender->getName() == std::string("OK_NO_TRIBE");
    screenServices().playSound(noClan ? ClickSound : CancelSound, 1.0f);
    closePopup();
}

void StateMenuClanPopup::onText(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || m_keyboard != nullptr || m_closingPopup) {
        return;
    }
    screenServices().playSound(EditSound, 1.0f);
    m_keyboard = f::UILayerKeyboard::create(root(), screenServices().animList(), "", MaxMessageLength, this,
                                            MessageField, f::UILayerKeyboard::Platform);
}

void StateMenuClanPopup::onTextEntered(const std::string& text, int32_t fieldId)
{
    closeKeyboard();
    // An empty text (a dismissed keyboard) keeps the message; invalid UTF-8
    // is refused.
    if (fieldId == MessageField && !text.empty() && utf8::is_valid(text.begin(), text.end())) {
        m_message = text;
        mainnodes::setText(m_data, text);
    }
}

void StateMenuClanPopup::closeKeyboard()
{
    if (m_keyboard != nullptr) {
        // The member is cleared first, so a call back into this method during the destruction
        // finds null and does nothing.
        f::UILayerKeyboard* layer = m_keyboard;
        m_keyboard = nullptr;
        f::UILayerKeyboard::destroyIfUnbound(layer);
    }
}

void StateMenuClanPopup::closePopup()
{
    if (m_keyboard != nullptr || m_closingPopup) {
        return;
    }
    // Only a fresh enter resets this flag, so each opening closes at most once.
    m_closingPopup = true;
    close();
}

void StateMenuClanPopup::touchUp(int32_t id, int32_t x, int32_t y)
{
    // A touch that no node takes counts as a tap outside and closes the popup.
    if (!UIInput::touchUp(id, x, y)) {
        closePopup();
    }
}

}  // namespace kv
