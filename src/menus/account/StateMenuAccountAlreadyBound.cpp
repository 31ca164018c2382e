/*
 * Runs the popup for a platform login that already belongs to another game account, and carries
 * out the player's choice. The binding service's callback, or a decline, fills one process-wide
 * record through setAccountData, and opening the popup turns that record into texts. Accepting
 * either binds the login to the current account or stores the held account and reconnects as it.
 * Declining the offer to load drops the held credentials and raises a hub flag for a second offer.
 * The record must be filled before the popup opens, since the texts are set only on a fresh entry.
 */
#include "menus/account/StateMenuAccountAlreadyBound.h"

#include "engine/ui/UIText.h"
#include "engine/ui/UIWidgets.h"
#include "menus/hub/StateMain.h"
#include "online/services/Binding.h"
#include "online/social/LoginProviders.h"
#include "platform/analytics/Analytics.h"
#include "screens/ScreenServices.h"

namespace kv {

namespace {

// An idHigh of -1 or an empty token means that no account is held; platform 0 means a login of no
// known kind.
struct BoundAccount {
    int32_t situation = 0;
    int32_t platform = 0;
    int32_t switchValue = 0;
    int32_t idHigh = -1;
    int32_t idLow = -1;
    std::string token;
    std::string name;
    std::string secondText;
    int32_t count = 0;
};
BoundAccount g_bound;

void setLabel(f::UINode* node, const std::string& text)
{
    // The cast gives null for a missing node as well as for another node type, so a layout without
    // this label is simply left alone.
    if (auto* label = dynamic_cast<f::UINodeItemText*>(node)) {
        label->setText(text);
    }
}

// Reverses the mapping in setAccountData: Facebook (1) gives 5, which setAccountData turns back
// into 1. The 255 for an unknown platform lies outside 5 to 7 and comes back as 0.
int32_t loginKindOf(int32_t platform)
{
    switch (platform) {
        case StateMenuAccountAlreadyBound::Google:
            return 7;
        case StateMenuAccountAlreadyBound::GameCenter:
            return 6;
        case StateMenuAccountAlreadyBound::Facebook:
            return 5;
        default:
            return 255;
    }
}

}  // namespace

StateMenuAccountAlreadyBound::StateMenuAccountAlreadyBound()
    : MenuState(Id, "Account Already Bound", "/ui/menu/popup/popupAccountAlreadyBound.txt")
{
    m_closeForm = CloseForm::B;
    m_backgroundUpdate = true;
    // The lambda captures nothing and fills only the process-wide record, so it does not depend on
    // this object's members. Adding 4 turns platforms 1 to 3 into login kinds 5 to 7, the range
    // setAccountData accepts.
    th::Binding::setAlreadyBoundCallback([](const th::Binding::AlreadyBound& account) {
        setAccountData(account.idHigh, account.idLow, account.passToken, account.name, account.number,
                       account.secondText, account.platform + 4, account.situation);
    });
}

StateMenuAccountAlreadyBound::~StateMenuAccountAlreadyBound() { th::Binding::setAlreadyBoundCallback(nullptr); }

void StateMenuAccountAlreadyBound::setAccountData(int32_t idHigh, int32_t idLow, const std::string& passToken,
                                                  const std::string& name, int32_t count,
                                                  const std::string& secondText, int32_t loginKind,
                                                  int32_t situation)
{
    // The reset clears what the previous account left behind. The string parameters are
    // references, so they must not refer to the record's own strings, which are emptied here
    // before the copies are made.
    g_bound = BoundAccount{};
    g_bound.situation = situation;
    g_bound.platform = loginKind >= 5 && loginKind <= 7 ? loginKind - 4 : 0;
    g_bound.idHigh = idHigh;
    g_bound.idLow = idLow;
    g_bound.token = passToken;
    g_bound.name = name;
    g_bound.count = count;
    g_bound.secondText = secondText;
}

const char* StateMenuAccountAlreadyBound::platformName(int32_t platform)
{
    switch (platform) {
        case Facebook:
            return "Facebook";
        case GameCenter:
            return "GameCenter";
        case Google:
            return "Google";
        default:
            return "";
    }
}

int32_t StateMenuAccountAlreadyBound::situation() { return g_bound.situation; }
int32_t StateMenuAccountAlreadyBound::platform() { return g_bound.platform; }
bool StateMenuAccountAlreadyBound::holdsAccount() { return g_bound.idHigh >= 0 && !g_bound.token.empty(); }

void StateMenuAccountAlreadyBound::bindNodes()
{
    f::UINode* base = panel();
    m_header = bind("HEADER", base);
    m_message = bind("MESSAGE", base);
    f::UINode* accept = bind("BUTTON_ACCEPT", base);
    m_acceptText = accept != nullptr ? bind("TEXT", accept) : nullptr;
    bindUIFunctor(accept, this, &StateMenuAccountAlreadyBound::onAccept);
    bindUIFunctor(bind("BUTTON_CANCEL", base), this, &StateMenuAccountAlreadyBound::onDecline);
}

void StateMenuAccountAlreadyBound::enter(bool resumed)
{
    // On a resume the labels keep the texts of the first entry, even if the record has changed
    // since.
    if (!resumed) {
        refresh();
    }
    MenuState::enter(resumed);
}

void StateMenuAccountAlreadyBound::refresh()
{
    const AlreadyBoundTexts texts =
        alreadyBoundTexts(g_bound.platform, g_bound.situation, g_bound.name, g_bound.count, g_bound.secondText);
    setLabel(m_header, texts.header);
    if (auto* area = dynamic_cast<f::UINodeItemTextArea*>(m_message)) {
        // The clan's name is coloured.
        area->setText(f::Ui::parseRichText(texts.message));
    }
    setLabel(m_acceptText, texts.button);
}

std::string StateMenuAccountAlreadyBound::heldAccountId()
{
    // holdsAccount does not look at the low half, so it is tested here: 3 and 1204 give "3-1204",
    // 3 and -1 give an empty string.
    if (!holdsAccount() || g_bound.idLow < 0) {
        return std::string();
    }
    return std::to_string(g_bound.idHigh) + "-" + std::to_string(g_bound.idLow);
}

bool StateMenuAccountAlreadyBound::storeHeldAccount(const std::string& accountId)
{
    ScreenServices& services = screenServices();
    // The test for an empty id is needed because heldAccountId is empty when nothing is held, and
    // two empty ids would match.
    if (accountId.empty() || accountId != heldAccountId() || !services.serverConnectionExists()) {
        return false;
    }
    // The switch is announced while the current connection still exists. The record is emptied
    // only after its ids and token have been used; a repeated call with the same id then returns
    // false.
    th::Binding::accountSwitched(g_bound.idHigh, g_bound.idLow, g_bound.switchValue != 0);
    services.storeAccount(g_bound.idHigh, g_bound.idLow, g_bound.token);
    g_bound = BoundAccount{};
    services.clearExpectedTutorialStep();
    Analytics::logAccountSwitchedDisconnect();
    return true;
}

void StateMenuAccountAlreadyBound::loadOldAccount()
{
    if (!storeHeldAccount(heldAccountId())) {
        return;
    }
    // The coming loss of the connection is the switch, not a failure.
    screenServices().reconnectAsStoredAccount(true);
}

void StateMenuAccountAlreadyBound::onAccept(f::UINode*, int32_t event, void*)
{
    // A tap while the popup is closing is dropped, so one choice cannot be carried out twice.
    if (event != f::UIFunctorBase::Up || closing()) {
        return;
    }
    const char* name = platformName(g_bound.platform);
    switch (g_bound.situation) {
        case Bind:
        case BindAfterDecline:
            Analytics::logAccountAlreadyBound("Yes", g_bound.situation == Bind ? "BindAccount" : "BindAccountAfterSwitch",
                                              name);
            if (g_bound.platform == Facebook) {
                LoginProviders::bindAccount(LoginProviders::kFacebook, true);
            } else if (g_bound.platform == GameCenter) {
                LoginProviders::bindAccount(LoginProviders::kGameCenter, true);
            }
            break;
        case LoadOther:
            Analytics::logAccountAlreadyBound("Yes", "LoadOldAccount", name);
            // When the account cannot be stored, for example without a connection, nothing is
            // switched and the popup still closes.
            loadOldAccount();
            break;
        default:
            break;
    }
    close();
}

void StateMenuAccountAlreadyBound::onDecline(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || closing()) {
        return;
    }
    const char* name = platformName(g_bound.platform);
    if (g_bound.situation == Bind || g_bound.situation == BindAfterDecline) {
        Analytics::logAccountAlreadyBound("No", g_bound.situation == Bind ? "BindAccount" : "BindAccountAfterSwitch",
                                          name);
    } else if (g_bound.situation == LoadOther) {
        Analytics::logAccountAlreadyBound("No", "LoadOldAccount", name);
        // The copy keeps the strings alive through the reset in setAccountData. Ids of -1 and an
        // empty token give up the held account, while the name, count and second text stay for the
        // next offer.
        const BoundAccount declined = g_bound;
        setAccountData(-1, -1, std::string(), declined.name, declined.count, declined.secondText,
                       loginKindOf(declined.platform), BindAfterDecline);
        // The hub opens the popup again, now offering the bind.
        hubflags::raise(hubflags::AlreadyBound);
    }
    close();
}

}  // namespace kv
