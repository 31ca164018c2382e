/*
 * Two panels of one layout form a short dialogue over an account conflict. Entry reads the
 * collision record, fills in the texts and plays the first panel; keeping this account leads to
 * the second panel, while the other three buttons clear the collision state, hide their panel and
 * ask for the pop. The choice on the first panel stays in m_result, from which exit decides
 * whether the game goes back to the login. The id of the other account lies in a file-wide string,
 * readable without an instance until the state is destroyed.
 */
#include "menus/options/StateUserCollision.h"

#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "online/social/LoginProviders.h"
#include "screens/ScreenServices.h"

namespace kv {

namespace {

// The text may sit in a label or in a text area, so both types are tried. A null node fails both
// casts and is skipped, which lets callers pass on the result of a search unchecked.
void setCollisionText(f::UINode* node, const std::string& text)
{
    if (auto* label = dynamic_cast<f::UINodeItemText*>(node)) {
        label->setText(text);
    } else if (auto* area = dynamic_cast<f::UINodeItemTextArea*>(node)) {
        area->setText(text);
    }
}

f::UINode* under(f::UINode* parent, const char* name)
{
    return parent != nullptr ? parent->findChild(name, true) : nullptr;
}

std::string g_lastAccount;

}  // namespace

const std::string& StateUserCollision::lastAccount() { return g_lastAccount; }

StateUserCollision::StateUserCollision() : MenuState(Id, "StateUserCollision", "/ui/misc/userCollision.txt")
{
    // No panel is named here: this state binds, plays and removes its two panels itself.
    m_panelName = nullptr;
    m_dimming = Dimming::Transition;
    m_closeForm = CloseForm::None;
}

// What the screen asked goes with the game that showed it: a later game (or
// test) asks again when the server names that account.
StateUserCollision::~StateUserCollision() { g_lastAccount.clear(); }

void StateUserCollision::bindNodes()
{
    m_collision = bind("BASE_COL");
    m_owner = bind("BASE_OWNER");
    // Both panels use the same button names, so each search starts at its own panel; a search from
    // the root could not tell the two pairs apart.
    m_usePrevious = bind("USE_PREV", m_collision);
    m_useThis = bind("USE_THIS", m_collision);
    m_ownerPrevious = bind("USE_PREV", m_owner);
    m_ownerThis = bind("USE_THIS", m_owner);
    bindUIFunctor(m_usePrevious, this, &StateUserCollision::onUsePrevious);
    bindUIFunctor(m_useThis, this, &StateUserCollision::onUseThis);
    bindUIFunctor(m_ownerPrevious, this, &StateUserCollision::onOwnerPrevious);
    bindUIFunctor(m_ownerThis, this, &StateUserCollision::onOwnerThis);
    for (f::UINode* panel : {m_collision, m_owner}) {
        if (panel != nullptr) {
            panel->x = 0.0f;
            panel->y = 0.0f;
            panel->z = 0.0f;
        }
    }
}

void StateUserCollision::enter(bool resumed)
{
    screenServices().reportActiveState("StateUserCollision");
    if (resumed) {
        // A resumed screen keeps its texts, its panels and the choice made so far; running the
        // rest again would reset m_result and play the first panel anew.
        return;
    }
    if (f::UIAnimList* list = anims()) {
        if (m_collision != nullptr) {
            // Both panels join the list now, but only the first is played. The second waits there
            // until onUseThis plays it.
            list->add(m_collision, 3, true, 0.0f);
        }
        if (m_owner != nullptr) {
            list->add(m_owner, 4, true, 0.0f);
        }
        if (m_collision != nullptr) {
            list->play(m_collision, true, 0.0f);
        }
    }
    const ScreenServices::CollisionRecord record = screenServices().collisionRecord();
    // The conflict state is kept from entry, and the second panel's handlers pick the provider
    // from this copy.
    m_state = record.state;
    g_lastAccount = record.userId;
    setCollisionText(under(m_owner, "INFO"), "Let  use this account?");
    const char* collisionText = nullptr;
    const char* ownerText = nullptr;
    // State 2 stands for GameCenter and 3 for Facebook. With other values both pointers stay null
    // and the layout's own descriptions remain.
    if (m_state == 2) {
        collisionText = "Old GameCenter account was found";
        ownerText = "Only one user can link to GameCenter";
    } else if (m_state == 3) {
        collisionText = "Old FaceBook account was found";
        ownerText = "Only one user can link to FaceBook";
    }
    if (collisionText != nullptr) {
        setCollisionText(under(m_collision, "DESC"), collisionText);
        setCollisionText(under(m_owner, "DESC"), ownerText);
    }
    setCollisionText(under(m_usePrevious, "NAME"), record.name);
    m_result = Undecided;
}

void StateUserCollision::exit(bool removed)
{
    // When the state is not removed, the panels stay in the animation list, as a resumed enter
    // does not add them again.
    if (!removed) {
        return;
    }
    if (f::UIAnimList* list = anims()) {
        if (m_owner != nullptr) {
            list->remove(m_owner, true);
        }
        if (m_collision != nullptr) {
            list->remove(m_collision, true);
        }
    }
    // Set here because onUsePrevious clears the collision state before it asks for the pop; a
    // value set ahead of that clear would be lost.
    if (m_result == LeaveForLogin) {
        screenServices().setCollisionState(ReturnToLogin);
    }
}

void StateUserCollision::hide(f::UINode* panel)
{
    if (f::UIAnimList* list = anims(); list != nullptr && panel != nullptr) {
        list->play(panel, false, 0.0f);
    }
}

void StateUserCollision::onUsePrevious(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    ScreenServices& services = screenServices();
    // A copy of the record is taken first, so the ids passed on do not depend on the calls that
    // follow.
    const ScreenServices::CollisionRecord record = services.collisionRecord();
    m_result = LeaveForLogin;
    services.switchAccount(record.deviceId, record.userId);
    services.clearCollisionState();
    hide(m_collision);
    f::StateMachine::requestPop();
}

void StateUserCollision::onUseThis(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    // Nothing is sent or cleared yet: the conflict stays open until a button of the second panel
    // settles it.
    m_result = KeepThisAccount;
    hide(m_collision);
    if (f::UIAnimList* list = anims(); list != nullptr && m_owner != nullptr) {
        // The second panel starts moving half an animation after the first.
        list->play(m_owner, true, -0.5f);
    }
}

void StateUserCollision::onOwnerPrevious(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    ScreenServices& services = screenServices();
    // A state other than 2 or 3 gives -1, so no provider is logged out, but the conflict is still
    // cleared and the screen closed.
    const int32_t provider = m_state == 2 ? LoginProviders::kGameCenter
                             : m_state == 3 ? LoginProviders::kFacebook
                                            : -1;
    if (provider >= 0) {
        LoginProviders::logout(provider);
        if (Login::Provider* login = LoginProviders::get(provider)) {
            login->clearCredentials();
        }
    }
    services.clearCollisionState();
    services.saveLocalData();
    hide(m_owner);
    f::StateMachine::requestPop();
}

void StateUserCollision::onOwnerThis(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    ScreenServices& services = screenServices();
    // States 2 and 5 pass 1, the others 0: a Facebook conflict (3) passes 0.
    services.resolveCollision(m_state == 2 || m_state == 5 ? 1 : 0);
    services.clearCollisionState();
    hide(m_owner);
    f::StateMachine::requestPop();
}

void StateUserCollision::touchUp(int32_t id, int32_t x, int32_t y)
{
    // Touches that no button takes neither close the screen nor pass below.
    UIInput::touchUp(id, x, y);
}

}  // namespace kv
