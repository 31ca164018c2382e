/*
 * Runs the name entry as a small phase machine that update() steps once a frame. Entering asks for
 * the keyboard, and the next update creates it. onTextEntered() closes it, then sends a long
 * enough name to the server and waits. The answer comes in through avatarDataReceived(), which
 * either starts the typing again or lets update() play the panel out and pop the state. A
 * file-wide pointer tells the outside which entry is listening.
 */
#include "menus/misc/StateMenuProfile.h"

#include "engine/ui/UIAnimList.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "screens/ScreenServices.h"

namespace kv {

namespace {

// Set on the first enter and cleared on removal or destruction, so it does not outlive the state
// it points to.
StateMenuProfile* g_profileListener = nullptr;

void nameToast(int32_t textIndex)
{
    ToastRequest toast;
    toast.style = 1;
    toast.text = Localization::getTextByIndex(textIndex).c_str();
    toast.yOffset = -50.0f;
    screenServices().showToast(toast);
}

}  // namespace

StateMenuProfile::StateMenuProfile() : MenuState(Id, "Profile", "/ui/menu/profile.txt")
{
    m_panelName = "ENTER_NAME";
    m_animType = f::UIAnimList::SlideTop;
    m_dimming = Dimming::Transition;
    m_closeForm = CloseForm::None;
}

StateMenuProfile::~StateMenuProfile()
{
    closeKeyboard();
    // The comparison matters when a newer entry has already registered itself: an older one going
    // away must not clear the newer one's pointer.
    if (g_profileListener == this) {
        g_profileListener = nullptr;
    }
}

StateMenuProfile* StateMenuProfile::listener() { return g_profileListener; }

void StateMenuProfile::enter(bool resumed)
{
    MenuState::enter(resumed);
    screenServices().setClearColour(0.2f, 0.2f, 0.2f, 1.0f);
    if (!resumed) {
        // The keyboard is not created here but in the next update().
        m_phase = OpenKeyboard;
        g_profileListener = this;
    }
}

void StateMenuProfile::exit(bool removed)
{
    MenuState::exit(removed);
    if (removed) {
        closeKeyboard();
        if (g_profileListener == this) {
            g_profileListener = nullptr;
        }
    } else if (m_keyboard != nullptr) {
        // A state over the entry takes the keys: the typing stops and starts
        // again when the entry is back on top.
        closeKeyboard();
        m_phase = OpenKeyboard;
    }
}

void StateMenuProfile::closeKeyboard()
{
    if (m_keyboard != nullptr) {
        f::UILayerKeyboard::destroyIfUnbound(m_keyboard);
        m_keyboard = nullptr;
    }
}

void StateMenuProfile::update(float dt)
{
    MenuState::update(dt);
    switch (m_phase) {
        case OpenKeyboard:
            m_keyboard = f::UILayerKeyboard::create(root(), anims(), "", MaxNameLength, this, NameField,
                                                    f::UILayerKeyboard::Platform);
            // When no keyboard came back the phase stays OpenKeyboard, so the next update tries
            // again.
            if (m_keyboard != nullptr) {
                m_phase = Waiting;
            }
            break;
        case Close:
            // A pop requested during a transition is dropped: the entry would
            // stay up for good. It waits for the transition to end.
            if (f::StateMachine::isTransitioning()) {
                break;
            }
            if (f::UIAnimList* list = anims(); list != nullptr && panel() != nullptr) {
                list->play(panel(), false, 0.0f);
            }
            f::StateMachine::requestPop();
            // Closing matches no case above, so the pop is requested just once even if updates
            // still arrive before the state is gone.
            m_phase = Closing;
            break;
        default:
            break;
    }
}

void StateMenuProfile::onTextEntered(const std::string& text, int32_t fieldId)
{
    closeKeyboard();
    // size() counts bytes: "ab" is 2 and refused, "abc" is 3 and goes on.
    if (text.size() <= 2) {
        nameToast(TooShortText);
        if (fieldId == NameField) {
            m_phase = OpenKeyboard;
        }
        return;
    }
    if (fieldId != NameField) {
        return;
    }
    ScreenServices& services = screenServices();
    services.changeName(text);
    m_phase = Waiting;
    services.setClanRefresh();
    if (services.hasHome()) {
        const int64_t id = services.accountId();
        // The 64-bit id is sent as two 32-bit halves, low half first and unsigned, high half
        // signed. Id 4294967298 (2^32 + 2) with the name "Bob" gives "Bob 2 1".
        services.reportEvent("renameUser", text + " " + std::to_string(static_cast<uint32_t>(id)) + " " +
                                               std::to_string(static_cast<int32_t>(id >> 32)));
    }
}

void StateMenuProfile::avatarDataReceived(int32_t kind, int32_t reason)
{
    if (kind == NameApplied) {
        // No pop from here, since the answer may arrive during a transition; update() picks the
        // right moment.
        m_phase = Close;
    } else if (kind == NameRefused) {
        // Only reason 0 shows the toast; with other reasons the keyboard simply opens again.
        if (reason == 0) {
            nameToast(RefusedText);
        }
        m_phase = OpenKeyboard;
    }
}

}  // namespace kv
