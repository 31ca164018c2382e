/*
 * One popup serves two panels: a challenge being composed for a friend and one received from a
 * friend, with m_state telling openPopup which to show. The static functions reach the living
 * instance through friendlyPopup() and do nothing without one. Sending, cancelling and answering
 * go out through th::Avatar, and the static callbacks bring the outcome back and close the panel.
 * closeRequest and closeReceived share m_panelClosing, so a panel already on its way out is not
 * closed twice. Sends are spaced by m_nextSend, measured on a clock that setClock can replace.
 */
#include "menus/profile/StateMenuFriendlyChallenge.h"

#include <chrono>

#include <utf8.h>

#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "menus/hub/StateMain.h"
#include "online/services/Avatar.h"
#include "platform/services/Platform.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"
#include "screens/social/SocialNodes.h"
#include "screens/social/UISocialFriendlyBattle.h"

namespace kv {

namespace {

constexpr int32_t CancelText = 501;
constexpr int32_t CancelledText = 502;
constexpr int32_t DefaultText = 751;
constexpr int32_t WaitText = 860;
constexpr int32_t ClickSound = 168;
constexpr int32_t CloseSound = 166;
constexpr const char* ActionEvent = "Friendly Fraxle Direct";

// The pointer is returned by reference, so the constructor and destructor write the same slot that
// the static functions read.
StateMenuFriendlyChallenge*& friendlyPopup()
{
    static StateMenuFriendlyChallenge* popup = nullptr;
    return popup;
}

// A monotonic clock: the send limit never wraps.
int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

StateMenuFriendlyChallenge::Clock& sendClock()
{
    static StateMenuFriendlyChallenge::Clock now = steadyMilliseconds;
    return now;
}

int64_t clockNow() { return sendClock()(); }

}  // namespace

StateMenuFriendlyChallenge::StateMenuFriendlyChallenge()
    : MenuState(Id, "Friendly Challenge", "/ui/menu/popup/popupFriendlyChallengeRequest.txt")
{
    m_panelName = nullptr;
    m_closeForm = CloseForm::None;
    m_dimming = Dimming::Transition;
    // The newest instance takes the slot over from an earlier one.
    friendlyPopup() = this;
}

StateMenuFriendlyChallenge::~StateMenuFriendlyChallenge()
{
    // The keyboard was created with this object as its listener, so it has to go before the object
    // does.
    closeKeyboard();
    // An older popup destroyed after a newer one was built must not unregister the newer one.
    if (friendlyPopup() == this) {
        friendlyPopup() = nullptr;
    }
}

StateMenuFriendlyChallenge* StateMenuFriendlyChallenge::instance() { return friendlyPopup(); }

void StateMenuFriendlyChallenge::setClock(Clock clockFunction)
{
    // Null brings the steady clock back, so the slot holds a callable function at all times.
    sendClock() = clockFunction != nullptr ? clockFunction : steadyMilliseconds;
}

void StateMenuFriendlyChallenge::bindNodes()
{
    std::string error;
    // The received panel comes from a second file loaded into the same root. This has to precede
    // the search for "BASE_RECEIVED" below, which looks in that shared tree.
    f::UILayoutLoader::loadFile("/ui/menu/popup/popupFriendlyChallengeReceived.txt", root(), true, &error);
    m_requestBase = bind("BASE_REQUEST");
    f::UINode* message = mainnodes::find(m_requestBase, "MESSAGE");
    m_requestMessage = mainnodes::find(message, "MESSAGE_TXT");
    bindUIFunctor(message, this, &StateMenuFriendlyChallenge::onMessage);
    m_send = mainnodes::find(m_requestBase, "SEND");
    bindUIFunctor(m_send, this, &StateMenuFriendlyChallenge::onSend);
    m_cancel = mainnodes::find(m_requestBase, "CANCEL");
    bindUIFunctor(m_cancel, this, &StateMenuFriendlyChallenge::onCancel);
    m_loading = mainnodes::find(m_requestBase, "LOADING");
    m_receivedBase = bind("BASE_RECEIVED");
    m_friendName = mainnodes::find(m_receivedBase, "FRIEND_NAME");
    m_receivedMessage = mainnodes::find(mainnodes::find(m_receivedBase, "MESSAGE"), "MESSAGE_TXT");
    bindUIFunctor(mainnodes::find(m_receivedBase, "ACCEPT"), this, &StateMenuFriendlyChallenge::onAccept);
    bindUIFunctor(mainnodes::find(m_receivedBase, "DECLINE"), this, &StateMenuFriendlyChallenge::onDecline);
    mainnodes::show(m_loading, false);
    // Binding wipes the target and the received challenge but leaves m_state alone. prepare and
    // onChallengeReceived must therefore come after the nodes are bound, or their data is lost.
    clearRequest();
    m_received = Challenge();
    mainnodes::show(m_requestBase, false);
    mainnodes::show(m_receivedBase, false);
    // The limit starts at the present moment, so the first send has nothing to wait for.
    m_nextSend = clockNow();
}

void StateMenuFriendlyChallenge::unload()
{
    closeKeyboard();
    m_requestBase = m_receivedBase = nullptr;
    MenuState::unload();
}

void StateMenuFriendlyChallenge::clearRequest()
{
    // -1 marks an unset id, and onSend refuses to send while one of them is negative. m_ownText is
    // not reset here; prepare does that itself.
    m_targetHigh = m_targetLow = -1;
    m_kind = -1;
    m_targetName.clear();
    m_message.clear();
    m_online = false;
}

// Besides returning the text this sets m_ownText when a saved message exists. It does not set the
// flag back to false, so both callers clear it before they call.
std::string StateMenuFriendlyChallenge::defaultMessage()
{
    const std::string saved = screenServices().friendlyText();
    if (saved.empty()) {
        return socialnodes::textByIndex(DefaultText);
    }
    m_ownText = true;
    return saved;
}

// This only fills in the request and marks it as being composed; the panel appears when openPopup
// next runs. Nothing happens when no popup exists.
void StateMenuFriendlyChallenge::prepare(int32_t targetHigh, int32_t targetLow, int32_t kind, const std::string& name,
                                         bool online)
{
    StateMenuFriendlyChallenge* popup = friendlyPopup();
    if (popup == nullptr) {
        return;
    }
    popup->clearRequest();
    popup->m_targetHigh = targetHigh;
    popup->m_targetLow = targetLow;
    popup->m_kind = kind;
    popup->m_targetName = name;
    popup->m_online = online;
    popup->m_ownText = false;
    popup->m_message = popup->defaultMessage();
    popup->m_state = Composing;
}

void StateMenuFriendlyChallenge::onChallengeReceived(const Challenge& challenge)
{
    StateMenuFriendlyChallenge* popup = friendlyPopup();
    if (popup == nullptr) {
        return;
    }
    if (popup->m_state == Composing) {
        // The friend's challenge goes first: the request gives way at once.
        popup->closeKeyboard();
        // Closed without animation, because openPopup shows the other panel within this same call.
        // The close leaves m_panelClosing set and PopupUp cleared; openPopup puts both right
        // again.
        popup->closeRequest(false);
        // The popup shows this challenge itself, so the hub has none left to push.
        hubflags::clear(ChallengeWaiting);
        popup->m_received = challenge;
        popup->m_state = Received;
        popup->openPopup();
        return;
    }
    // In other states the challenge is only recorded, for openPopup to show when it next runs.
    popup->m_received = challenge;
    popup->m_state = Received;
}

void StateMenuFriendlyChallenge::onChallengeCancelled(int32_t challengerHigh, int32_t challengerLow)
{
    StateMenuFriendlyChallenge* popup = friendlyPopup();
    if (popup != nullptr && popup->m_received.challengerHigh == challengerHigh &&
        popup->m_received.challengerLow == challengerLow) {
        popup->closeReceived();
    }
}

void StateMenuFriendlyChallenge::onChallengeFailed(int32_t reason, int32_t a, int32_t b, int32_t c, int32_t d)
{
    StateMenuFriendlyChallenge* popup = friendlyPopup();
    if (popup == nullptr || !popup->m_panelShown) {
        return;
    }
    // A failure closes the panel of the very ids it names (both halves).
    if (popup->m_requestMode) {
        // The sign tests matter because clearRequest leaves the target at -1: without them a
        // failure carrying -1 ids would match a request that has no target.
        if (c >= 0 && d >= 0 && c == popup->m_targetHigh && d == popup->m_targetLow) {
            popup->closeRequest(true);
        }
    } else {
        const Challenge& received = popup->m_received;
        const bool challenger = a >= 0 && b >= 0 && a == received.challengerHigh && b == received.challengerLow;
        const bool challenge = c >= 0 && d >= 0 && c == received.challengeHigh && d == received.challengeLow;
        // Either pair is enough, the challenger's id or the challenge's own. Both tests are
        // settled before closeReceived resets the challenge that the reference points to.
        if (challenger || challenge) {
            popup->closeReceived();
        }
    }
    // The toast appears even when the ids matched no panel. Reasons outside 0 to 4 keep this first
    // text: reason 2 gives 868, reason 9 gives 864.
    int32_t text = 864;
    switch (reason) {
        case 0: text = 863; break;
        case 1: text = 865; break;
        case 2: text = 868; break;
        case 3: text = 866; break;
        case 4: text = 867; break;
        default: break;
    }
    socialnodes::toast(socialnodes::textByIndex(text));
}

void StateMenuFriendlyChallenge::onChallengeRemoved(int32_t challengeHigh, int32_t challengeLow)
{
    StateMenuFriendlyChallenge* popup = friendlyPopup();
    if (popup == nullptr || popup->m_state != Received || popup->m_received.challengeHigh != challengeHigh ||
        popup->m_received.challengeLow != challengeLow) {
        return;
    }
    if (!popup->m_panelShown) {
        // Withdrawn before the hub showed it: nothing is left to push.
        hubflags::clear(ChallengeWaiting);
        popup->m_received = Challenge();
        popup->m_state = Idle;
        return;
    }
    popup->closeReceived();
}

void StateMenuFriendlyChallenge::onChallengeDone()
{
    if (StateMenuFriendlyChallenge* popup = friendlyPopup()) {
        popup->closeRequest(true);
    }
}

void StateMenuFriendlyChallenge::enter(bool resumed)
{
    MenuState::enter(resumed);
    if (!resumed) {
        // Switched on at the first entry only and lifted in exit when the state is removed, so the
        // two calls pair up however often the popup is covered and resumed.
        f::Platform::setIdleTimerDisabled(true);
    }
}

void StateMenuFriendlyChallenge::onOpen(bool resumed)
{
    if (!resumed) {
        openPopup();
        // openPopup leaves m_panelShown false when the state is neither Received nor Composing.
        // update then takes the empty popup down.
        m_leaveEmpty = !m_panelShown;
    }
}

// Called by onOpen, and directly by onChallengeReceived when the panels change places while the
// popup stands. It therefore resets what an earlier panel left behind instead of relying on a
// fresh object.
void StateMenuFriendlyChallenge::openPopup()
{
    hubflags::raise(PopupUp);
    screenServices().playSound(ClickSound, 1.0f);
    // A flag left over from the last close would make the next closeRequest or closeReceived
    // return at once.
    m_panelClosing = false;
    m_panelShown = false;
    m_requestMode = false;
    f::UINode* shown = nullptr;
    if (m_state == Received) {
        mainnodes::show(m_requestBase, false);
        mainnodes::show(m_receivedBase, true);
        mainnodes::setText(m_friendName, m_received.name);
        mainnodes::setText(m_receivedMessage, m_received.message);
        screenServices().reportEvent(ActionEvent, "Received");
        shown = m_receivedBase;
    } else if (m_state == Composing) {
        m_requestMode = true;
        mainnodes::show(m_requestBase, true);
        mainnodes::show(m_receivedBase, false);
        // An earlier request may have ended with the cancel button and the loading sign up in
        // place of send, so all three are set back.
        mainnodes::show(m_send, true);
        mainnodes::show(m_cancel, false);
        mainnodes::show(m_loading, false);
        mainnodes::setText(m_requestMessage, m_message);
        shown = m_requestBase;
    } else {
        return;
    }
    if (f::UIAnimList* list = anims(); list != nullptr && shown != nullptr) {
        list->add(shown, 0, true, 0.0f);
        list->play(shown, true, 0.0f);
    }
    // Reached only with a panel chosen; the branch above returns early and leaves the flag false
    // for onOpen to see.
    m_panelShown = true;
}

void StateMenuFriendlyChallenge::closeRequest(bool animated)
{
    // Several callbacks and taps can ask for the same close. Only the first counts until openPopup
    // resets the flag.
    if (m_panelClosing) {
        return;
    }
    mainnodes::show(m_loading, false);
    m_panelClosing = true;
    clearRequest();
    hubflags::clear(PopupUp);
    m_state = RequestClosing;
    if (f::UIAnimList* list = anims(); list != nullptr && m_requestBase != nullptr) {
        // The animated way leaves the panel in the list, and exit removes it on finding
        // RequestClosing. The immediate way removes and hides it here, so a new panel can take
        // over at once.
        if (animated) {
            list->hideWithResult(m_requestBase, Id);
        } else {
            list->remove(m_requestBase, true);
            mainnodes::show(m_requestBase, false);
        }
    }
    m_panelShown = false;
}

void StateMenuFriendlyChallenge::closeReceived()
{
    if (m_panelClosing) {
        return;
    }
    m_panelClosing = true;
    // The ids are wiped with the close, so whoever needs them must use them before calling this.
    m_received = Challenge();
    hubflags::clear(PopupUp);
    m_state = ReceivedClosing;
    if (f::UIAnimList* list = anims(); list != nullptr && m_receivedBase != nullptr) {
        list->hideWithResult(m_receivedBase, Id);
    }
    m_panelShown = false;
}

void StateMenuFriendlyChallenge::exit(bool removed)
{
    if (!removed) {
        return;
    }
    closeKeyboard();
    f::Platform::setIdleTimerDisabled(false);
    if (f::UIAnimList* list = anims()) {
        // m_state tells which panel was closing, so it is read here before it falls back to Idle
        // below.
        if (m_state == ReceivedClosing && m_receivedBase != nullptr) {
            list->remove(m_receivedBase, true);
        } else if (m_state == RequestClosing && m_requestBase != nullptr) {
            list->remove(m_requestBase, true);
        }
    }
    m_state = Idle;
    m_panelShown = false;
    MenuState::exit(removed);
}

void StateMenuFriendlyChallenge::update(float dt)
{
    MenuState::update(dt);
    // Pushed with nothing to show (the challenge went before the hub's
    // push): the popup leaves instead of standing empty over the hub.
    if (m_leaveEmpty && !f::StateMachine::isTransitioning() && f::StateMachine::topStateId() == Id) {
        // The flag drops before the pop is requested, so the request goes out once and not again
        // on the updates until the state is gone. The condition above waits for a settled state
        // machine with this popup on top, since a pop at another moment could hit another state.
        m_leaveEmpty = false;
        hubflags::clear(PopupUp);
        f::StateMachine::requestPop();
    }
    if (mainnodes::shown(m_loading)) {
        // Scaled by dt, so the turning speed does not hang on the frame rate: a dt of 0.25 adds 1
        // to the rotation.
        m_loading->rotation += dt * 4.0f;
    }
}

void StateMenuFriendlyChallenge::onBack()
{
    // Back, like an outside tap in touchUp, gives up only a request still being composed. Once it
    // is sent the panel stays until a callback such as onChallengeDone or onChallengeFailed closes
    // it, and a received challenge wants an answer.
    if (m_state == Composing) {
        closeRequest(true);
    }
}

void StateMenuFriendlyChallenge::touchUp(int32_t id, int32_t x, int32_t y)
{
    if (!UIInput::touchUp(id, x, y) && m_state == Composing) {
        closeRequest(true);
    }
}

void StateMenuFriendlyChallenge::closeKeyboard() { releaseKeyboard(m_keyboard); }

void StateMenuFriendlyChallenge::onMessage(f::UINode*, int32_t event, void*)
{
    // A keyboard already open blocks a second one, and a message can no longer be edited once it
    // is sent.
    if (event != f::UIFunctorBase::Up || m_state != Composing || m_keyboard != nullptr) {
        return;
    }
    screenServices().playSound(ClickSound, 1.0f);
    // A stock text is wiped so that typing starts from nothing, while the player's own text stays
    // for further editing.
    if (!m_ownText) {
        mainnodes::setText(m_requestMessage, "");
        m_message.clear();
    }
    m_keyboard = f::UILayerKeyboard::create(root(), anims(), mainnodes::textOf(m_requestMessage), MaxMessageLength,
                                            this, MessageField, f::UILayerKeyboard::Platform);
}

void StateMenuFriendlyChallenge::onTextEdited(const std::string& text, int32_t fieldId)
{
    // Invalid UTF-8 never reaches the message.
    if (fieldId == MessageField && utf8::is_valid(text.begin(), text.end())) {
        mainnodes::setText(m_requestMessage, text);
        m_message = text;
    }
}

void StateMenuFriendlyChallenge::onTextEntered(const std::string& text, int32_t)
{
    closeKeyboard();
    // An invalid final text is dropped, so the message stays at the last valid edit.
    if (!utf8::is_valid(text.begin(), text.end())) {
        return;
    }
    // An empty entry falls back to the default: the saved message if there is one, otherwise the
    // stock text. m_ownText goes false first, as defaultMessage only raises it.
    if (text.empty() && mainnodes::textOf(m_requestMessage).empty()) {
        m_ownText = false;
        m_message = defaultMessage();
        mainnodes::setText(m_requestMessage, m_message);
        return;
    }
    m_message = text;
    m_ownText = true;
    // Saved so that defaultMessage offers it again for the next request.
    screenServices().setFriendlyText(text);
}

void StateMenuFriendlyChallenge::onSend(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    screenServices().playSound(ClickSound, 1.0f);
    // An incomplete target cannot be sent to, so the popup closes instead of keeping a request
    // that could not succeed.
    if (m_targetHigh < 0 || m_targetLow < 0 || m_kind < 0) {
        closeRequest(true);
        return;
    }
    const int64_t left = m_nextSend - clockNow();
    if (left > 0) {
        // Whole seconds are rounded down but not below 1: 2500 ms left reads as 2, and 400 ms as 1
        // rather than 0.
        const int64_t seconds = left / 1000 > 0 ? left / 1000 : 1;
        std::string text = socialnodes::replaced(socialnodes::textByIndex(WaitText), "<min>", "1");
        socialnodes::toast(socialnodes::replaced(text, "<sec>", std::to_string(seconds)));
        return;
    }
    // An accepted challenge comes back as the battle road's codes.
    UISocialFriendlyBattle::listen();
    // Without a session the challenge goes nowhere: the player keeps
    // composing and may send again at once.
    if (!th::Avatar::sendFriendlyChallengeToFriend(0, m_targetHigh, m_targetLow, m_kind, m_targetName.c_str(),
                                                   m_message.c_str(), m_online ? 1 : 0)) {
        socialnodes::toast(socialnodes::textByIndex(864));
        return;
    }
    screenServices().reportEvent(ActionEvent, "Sent");
    // Set only after a send that went through. Closing and reopening the panel does not reset it,
    // so the wait also covers a request to another friend.
    m_nextSend = clockNow() + SendInterval;
    mainnodes::show(m_send, false);
    // The button may still carry the cancelled text from an earlier request.
    mainnodes::setText(mainnodes::find(m_cancel, "TXT"), socialnodes::textByIndex(CancelText));
    mainnodes::show(m_cancel, true);
    mainnodes::show(m_loading, true);
    // Leaving Composing locks the message and stops back and outside taps from closing the panel,
    // while it enables onCancel.
    m_state = Sent;
}

void StateMenuFriendlyChallenge::onCancel(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    screenServices().playSound(CloseSound, 1.0f);
    // A further tap after the cancel still clicks, but sends no second cancel.
    if (m_state != Sent) {
        return;
    }
    screenServices().reportEvent(ActionEvent, "Cancelled");
    th::Avatar::cancelFriendlyChallenge();
    mainnodes::setText(mainnodes::find(m_cancel, "TXT"), socialnodes::textByIndex(CancelledText));
    // The panel is not closed here; it shows the cancelled text until a callback ends the request.
    m_state = Cancelled;
}

bool StateMenuFriendlyChallenge::allIdsSet() const
{
    // Both halves of both ids must be there, as the answer sent to the avatar service names the
    // challenge and the challenger.
    return m_received.challengerHigh >= 0 && m_received.challengerLow >= 0 && m_received.challengeHigh >= 0 &&
           m_received.challengeLow >= 0;
}

void StateMenuFriendlyChallenge::onAccept(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        answer(true);
    }
}

void StateMenuFriendlyChallenge::onDecline(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        answer(false);
    }
}

void StateMenuFriendlyChallenge::answer(bool accept)
{
    screenServices().playSound(accept ? ClickSound : CloseSound, 1.0f);
    if (allIdsSet()) {
        // This refers to m_received itself, so the answer has to go out before closeReceived
        // resets it.
        const Challenge& challenge = m_received;
        screenServices().reportEvent(ActionEvent, accept ? "Accepted" : "Declined");
        if (accept) {
            // The battle comes back as the battle road's codes, whatever tab is up then.
            UISocialFriendlyBattle::listen();
        }
        (accept ? th::Avatar::acceptFriendlyChallenge : th::Avatar::declineFriendlyChallenge)(
            challenge.challengeHigh, challenge.challengeLow, challenge.challengerHigh, challenge.challengerLow);
    }
    // Closes even when the ids were incomplete and nothing was sent, because neither back nor an
    // outside tap would dismiss this panel.
    closeReceived();
}

}  // namespace kv
