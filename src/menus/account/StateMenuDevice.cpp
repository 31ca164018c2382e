/*
 * Moves an account to this device by a typed link code and shows the outcome in a second popup. OK
 * tries the field's text as the wipe code, then as a replay entry, and sends whatever is left as a
 * link code. The request goes from Idle to CodeSent to Confirmed as the server answers, and each
 * outcome returns it to Idle. The outcome is first written to a process-wide slot, then the
 * response popup is pushed and takes it over on entry. Only OK in that popup stores the account
 * and reconnects.
 */
#include "menus/account/StateMenuDevice.h"

#include <cctype>
#include <climits>
#include <vector>

#include "engine/ui/UIText.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/StringFunctions.h"
#include "online/services/ActivityLog.h"
#include "online/services/ClientServices.h"
#include "platform/analytics/Analytics.h"
#include "screens/ScreenServices.h"

namespace kv {

namespace {

// The response popup's contents, filled before its push.
struct PreparedResponse {
    int32_t mode = StateMenuDeviceResponse::Idle;
    int32_t title = 0;
    int32_t message = 0;
    int32_t idHigh = -1;
    int32_t idLow = -1;
    std::string token;
};
// A single slot for the next opening: each show call replaces it whole, and the popup empties it
// on entry.
PreparedResponse g_response;

// Strict decimal: digits only, no sign, no overflow.
bool readDecimal(const std::string& text, int32_t& value)
{
    if (text.empty()) {
        return false;
    }
    // The limit is tested after each digit, so the 64-bit number stays far from its own overflow:
    // "2147483647" passes, while "2147483648" fails at its last digit. The output is written only
    // on success.
    int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + (c - '0');
        if (number > INT32_MAX) {
            return false;
        }
    }
    value = static_cast<int32_t>(number);
    return true;
}

}  // namespace

const char* const StateMenuDevice::WipeCode = "WIPE!LOCAL";
const char* const StateMenuDevice::ReplayPrefix = "KR";

StateMenuDevice::StateMenuDevice() : MenuState(Id, "Device", "/ui/menu/device.txt")
{
    m_closeForm = CloseForm::B;
    m_backgroundUpdate = true;
    m_closeOnOutsideTap = true;
    m_touchesStopWhenClosing = true;
}

StateMenuDevice::~StateMenuDevice()
{
    closeKeyboard();
    // The listener is cleared only if it is still this menu, so one registered by another object
    // in the meantime is kept.
    if (th::DeviceLink::getListener() == this) {
        th::DeviceLink::setListener(nullptr);
    }
}

void StateMenuDevice::bindNodes()
{
    f::UINode* base = panel();
    m_linkCode = bind("LINK_CODE", base);
    m_text = m_linkCode != nullptr ? bind("TEXT", m_linkCode) : nullptr;
    m_loading = bind("LOADING", base);
    f::UINode::setShown(m_loading, false);
    f::UINode::setShown(bind("HEADER", base), false);
    f::UINode::setShown(bind("CODE_TXT", base), false);
    bindUIFunctor(m_linkCode, this, &StateMenuDevice::onCodeField);
    bindUIFunctor(bind("BUTTON_OK", base), this, &StateMenuDevice::onOk);
}

void StateMenuDevice::enter(bool resumed)
{
    // A fresh entry starts with no request and registers for the server's answers. A resume keeps
    // both the registration and the request as they were.
    if (!resumed) {
        th::DeviceLink::setListener(this);
        f::UINode::setShown(m_loading, false);
        m_request = Idle;
        m_typed.clear();
        m_sent.clear();
    }
    MenuState::enter(resumed);
}

void StateMenuDevice::exit(bool removed)
{
    MenuState::exit(removed);
    // When the menu is left without being removed, it stays the listener and can still receive
    // answers.
    if (removed) {
        closeKeyboard();
        if (th::DeviceLink::getListener() == this) {
            th::DeviceLink::setListener(nullptr);
        }
    }
}

void StateMenuDevice::update(float dt)
{
    MenuState::update(dt);
    if (m_loading != nullptr && (m_loading->flags & f::UINode::Hidden) == 0) {
        // Scaling by the elapsed time keeps the spinner's speed independent of the frame rate.
        m_loading->rotation += 4.0f * dt;
    }
}

// With a code under way the menu has to stay, since it is the listener that receives the answer.
bool StateMenuDevice::outsideTapAllowed() const { return m_request == Idle && MenuState::outsideTapAllowed(); }

void StateMenuDevice::closeKeyboard()
{
    // The pointer is dropped after the call, so closing again does nothing; several paths rely on
    // that, such as OK followed by the removal of the menu.
    if (m_keyboard != nullptr) {
        f::UILayerKeyboard::destroyIfUnbound(m_keyboard);
        m_keyboard = nullptr;
    }
}

std::string StateMenuDevice::fieldText() const
{
    if (const auto* text = dynamic_cast<const f::UINodeItemTextDynamic*>(m_text)) {
        return text->text;
    }
    return std::string();
}

void StateMenuDevice::setFieldText(const std::string& value)
{
    if (auto* text = dynamic_cast<f::UINodeItemTextDynamic*>(m_text)) {
        // Alignment and size are passed back from the node itself, so only the text changes.
        text->setText(value, nullptr, text->alignment, text->pointSize);
    }
}

void StateMenuDevice::onTextEntered(const std::string&, int32_t)
{
    // The layer is done; the field already shows the text.
    closeKeyboard();
}

void StateMenuDevice::onTextEdited(const std::string& text, int32_t fieldId)
{
    if (fieldId == CodeField) {
        setFieldText(text);
    }
}

void StateMenuDevice::onCodeField(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || m_request != Idle) {
        return;
    }
    screenServices().playSound(ButtonSound, 1.0f);
    // An earlier keyboard is closed first, because m_keyboard holds just one and would lose track
    // of it.
    closeKeyboard();
    // Room for a blank between the code's groups, as players copy it: the
    // blanks go before the code is sent.
    m_keyboard = f::UILayerKeyboard::create(root(), anims(), fieldText(), maxTypedLength(),
                                            this, CodeField, f::UILayerKeyboard::Platform);
}

// A code length of 12 would allow 24 typed characters.
int32_t StateMenuDevice::maxTypedLength() { return 2 * LogicStaticData::getDeviceLinkCodeLength(); }

std::string StateMenuDevice::normaliseCode(const std::string& code)
{
    std::string out;
    out.reserve(code.size());
    for (char c : code) {
        // The cast matters: isspace and tolower are undefined for negative char values, which
        // bytes outside ASCII can be. "AB cD" becomes "abcd".
        const auto byte = static_cast<unsigned char>(c);
        if (std::isspace(byte) == 0) {
            out.push_back(static_cast<char>(std::tolower(byte)));
        }
    }
    return out;
}

bool StateMenuDevice::parseReplayEntry(const std::string& code, int32_t& high, int32_t& low)
{
    const std::string prefix = ReplayPrefix;
    // The prefix is case sensitive, so "kr-12-345" is no replay entry.
    if (code.size() <= 1 || code.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    std::string copy;
    for (char c : code) {
        if (c == ' ') {
            continue;
        }
        // Blanks vanish while '_' and ':' become '-': "KR_12:345" turns into "KR-12-345" and
        // yields 12 and 345. "KR 12 345" turns into "KR12345", lacks the marker tested below and
        // is refused.
        copy.push_back(c == '_' || c == ':' ? '-' : c);
    }
    const std::string marker = prefix + "-";
    if (copy.compare(0, marker.size(), marker) != 0) {
        return false;
    }
    replaceAll(copy, marker, "");
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= copy.size()) {
        const size_t end = copy.find('-', start);
        const std::string part = copy.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Empty parts are skipped, so doubled or trailing separators do no harm: "KR-12--345-"
        // still gives two parts.
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    int32_t first = 0;
    int32_t second = 0;
    if (parts.size() != 2 || !readDecimal(parts[0], first) || !readDecimal(parts[1], second)) {
        return false;
    }
    // Both outputs are written only once both numbers are valid, so a refused entry leaves the
    // caller's values alone.
    high = first;
    low = second;
    return true;
}

void StateMenuDevice::onOk(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || m_request != Idle) {
        return;
    }
    ScreenServices& services = screenServices();
    services.playSound(ButtonSound, 1.0f);
    closeKeyboard();
    m_typed = fieldText();
    // The wipe, compared as typed (case and blanks count): the device starts
    // over as a new player.
    if (m_typed == WipeCode) {
        f::StateMachine::requestPop();
        Analytics::logWipeProgressDisconnect();
        services.wipeStoredAccounts();
        return;
    }
    int32_t high = -1;
    int32_t low = -1;
    // Tested before normalising, because lower case would destroy the prefix.
    if (parseReplayEntry(m_typed, high, low)) {
        th::ActivityLog::clearLists();
        th::ActivityLog::askForBattleReplayStream(high, low);
        viewedAccountId() = ViewedAccount{high, low};
        close();
        return;
    }
    if (m_typed.empty()) {
        return;
    }
    m_sent = normaliseCode(m_typed);
    // A field of blanks only ends here, with the request still Idle so the player can type again.
    if (m_sent.empty()) {
        return;
    }
    // A code that cannot go out (no session) would leave the spinner
    // turning for good: the wrong-code message says it did not work.
    if (!th::isRunning("ERROR: Zenthar not running, sendDeviceLinkEnterCodeMessage send failed.")) {
        onDeviceLinkErrorMessageReceived(-1);
        return;
    }
    th::DeviceLink::enterCode(m_sent.c_str());
    f::UINode::setShown(m_loading, true);
    // From here on the code field, OK and outside taps are blocked until finishRequest sets Idle
    // again.
    m_request = CodeSent;
}

void StateMenuDevice::onDeviceLinkResponseMessageReceived(int32_t result, int32_t idHigh, int32_t idLow,
                                                          const char* linkCode, const char* passToken)
{
    // Only the first answer to a sent code counts: once it is Confirmed, a repeated response is
    // ignored.
    if (m_request != CodeSent) {
        return;
    }
    // Compared with what was sent: the typed text may differ in case and
    // blanks from the code the server knows.
    if (result == 0 && linkCode != nullptr && m_sent == linkCode) {
        m_request = Confirmed;
        th::DeviceLink::confirm(idHigh, idLow, linkCode, passToken);
        return;
    }
    // A result of 0 with a missing or different code is passed on as -1, because showError gives 0
    // a different pair of texts.
    onDeviceLinkErrorMessageReceived(result == 0 ? -1 : result);
}

// The outcome must already be prepared with showError or showAccount, since the pushed popup reads
// it when it opens.
void StateMenuDevice::finishRequest()
{
    f::UINode::setShown(m_loading, false);
    m_request = Idle;
    m_typed.clear();
    m_sent.clear();
    f::StateMachine::requestPush(StateMenuDeviceResponse::Id, 1);
}

// Has no test of the request state, unlike the other two answers: onOk calls it while the request
// is still Idle.
void StateMenuDevice::onDeviceLinkErrorMessageReceived(int32_t errorCode)
{
    StateMenuDeviceResponse::showError(errorCode);
    finishRequest();
}

void StateMenuDevice::onDeviceLinkDoneMessageReceived(int32_t idHigh, int32_t idLow, const char* passToken)
{
    // An account is accepted in CodeSent as well as in Confirmed, but not when no request is
    // pending.
    if (m_request == Idle) {
        return;
    }
    setFieldText("");
    // A null token becomes an empty one, which showAccount turns into a plain message instead of a
    // confirmation.
    StateMenuDeviceResponse::showAccount(idHigh, idLow, passToken != nullptr ? passToken : "");
    finishRequest();
}

StateMenuDeviceResponse::StateMenuDeviceResponse()
    : MenuState(Id, "Device Response", "/ui/menu/deviceresponse.txt")
{
    m_closeForm = CloseForm::A;
    m_backgroundUpdate = true;
}

void StateMenuDeviceResponse::bindNodes()
{
    f::UINode* base = panel();
    m_titleNode = bind("MSG_TITLE", base);
    m_textNode = bind("MSG_TEXT", base);
    f::UINode::setShown(bind("HEADER", base), false);
    bindUIFunctor(bind("BUTTON_OK", base), this, &StateMenuDeviceResponse::onOk);
}

void StateMenuDeviceResponse::showError(int32_t error)
{
    g_response = PreparedResponse{};
    g_response.mode = Message;
    // Errors 0 and 4 share the texts 691 and 692; others, such as the -1 for a code that could not
    // be sent, get 689 and 690.
    g_response.title = error == 0 || error == 4 ? 691 : 689;
    g_response.message = error == 0 || error == 4 ? 692 : 690;
}

void StateMenuDeviceResponse::showAccount(int32_t idHigh, int32_t idLow, const std::string& passToken)
{
    g_response = PreparedResponse{};
    // An incomplete account or a missing connection leaves the mode at Message, so OK then only
    // closes the popup.
    if (idHigh < 0 || idLow < 0 || passToken.empty() || !screenServices().serverConnectionExists()) {
        g_response.mode = Message;
        g_response.title = 693;
        g_response.message = 694;
        return;
    }
    g_response.mode = Confirmation;
    g_response.title = 695;
    g_response.message = 696;
    g_response.idHigh = idHigh;
    g_response.idLow = idLow;
    g_response.token = passToken;
}

void StateMenuDeviceResponse::enter(bool resumed)
{
    if (!resumed) {
        m_mode = g_response.mode;
        m_title = g_response.title;
        m_message = g_response.message;
        m_idHigh = g_response.idHigh;
        m_idLow = g_response.idLow;
        // The token is moved out before the slot is reset, so the popup holds the only copy of the
        // two, and a later opening without preparation finds Idle and no account.
        m_token = std::move(g_response.token);
        g_response = PreparedResponse{};
        // An index of 0 means that no text was prepared; the node then keeps what it shows.
        if (auto* title = dynamic_cast<f::UINodeItemText*>(m_titleNode); title != nullptr && m_title > 0) {
            title->setText(Localization::getTextByIndex(m_title).c_str());
        }
        if (auto* area = dynamic_cast<f::UINodeItemTextArea*>(m_textNode); area != nullptr && m_message > 0) {
            area->setText(Localization::getTextByIndex(m_message).c_str());
        }
    }
    MenuState::enter(resumed);
}

void StateMenuDeviceResponse::switchAccount()
{
    ScreenServices& services = screenServices();
    // The connection is tested again because it may have been lost between the popup's preparation
    // and the tap.
    if (m_idHigh < 0 || m_idLow < 0 || m_token.empty() || !services.serverConnectionExists()) {
        return;
    }
    // The account must be stored before the reconnect, which uses the stored one. Clearing the
    // members in between makes a second call return at the test above.
    services.storeAccount(m_idHigh, m_idLow, m_token);
    m_idHigh = -1;
    m_idLow = -1;
    m_token.clear();
    Analytics::logAccountSwitchedDisconnect();
    services.reconnectAsStoredAccount(true);
}

void StateMenuDeviceResponse::onOk(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    if (m_mode == Confirmation) {
        switchAccount();
    }
    // Setting Idle keeps a further tap on OK from starting the switch again.
    m_mode = Idle;
    close();
}

}  // namespace kv
