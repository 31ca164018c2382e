/*
 * Decides whether a Facebook or Discord reminder is due and runs the popup that shows it. The
 * static checks write their result into one file-level record, and a fresh entry copies it into
 * the members, so a check that returned true has to be followed by the push before another check
 * replaces the record. From then on the kind number drives the texts, icons, buttons and closing
 * rules. The buttons save the reminder state, send client commands and log, while the per-frame
 * update can turn the open popup into a Facebook claim once the login state changes.
 */
#include "menus/account/StateMenuPopupReminder.h"

#include <string>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "logic/client/ClientLogic.h"
#include "online/social/LoginProviders.h"
#include "platform/analytics/Analytics.h"
#include "platform/services/Platform.h"
#include "screens/ScreenServices.h"
#include "screens/bars/ResourceBarMain.h"
#include "screens/bars/ResourceFlyIn.h"

namespace kv {

namespace {

// Filled by the checks before a push: the popup reads them on its refresh.
struct Prepared {
    int32_t kind = StateMenuPopupReminder::None;
    ReminderClaim claim;
    bool cancelHidden = false;
};
// Shared by both checks: one that gets past its first guard resets it, so it holds the latest
// result and not one per service.
Prepared g_prepared;

// The Facebook provider's state the popup saw last (process-wide, set the
// first time a popup updates).
bool g_providerSeen = false;
// Means nothing until g_providerSeen is set; update compares against it to notice a change of
// login state.
int32_t g_providerState = 0;

// The four numbers are localisation text indexes. An action of -1 marks a kind whose action button
// gets no label, and claim selects the claim button instead of the action button.
struct KindRow {
    const char* name;
    bool facebook;
    int32_t header, rewardLabel, message, action;
    bool claim;
};
// Kinds 1-4 (index 0 unused).
const KindRow kKinds[5] = {{"", false, 0, 0, 0, 0, false},
                           {"FacebookShow", true, 924, 922, 925, 780, false},
                           {"FacebookShowClaim", true, 926, 923, 927, -1, true},
                           {"DiscordShow", false, 928, 922, 929, 555, false},
                           {"DiscordShowClaim", false, 930, 923, 931, -1, true}};

void setLabel(f::UINode* node, int32_t textIndex)
{
    // The cast yields null for a missing node or one of another type, so a layout without this
    // label is simply skipped.
    if (auto* text = dynamic_cast<f::UINodeItemText*>(node)) {
        text->setText(Localization::getTextByIndex(textIndex).c_str());
    }
}

ClientLogic* logic() { return screenServices().clientLogic(); }

}  // namespace

const char* const StateMenuPopupReminder::DiscordInvite = "https://discord.example.invalid/korvane";

StateMenuPopupReminder::StateMenuPopupReminder()
    : MenuState(Id, "StateMenuPopupReminder", "/ui/menu/popup/popupReminder.txt")
{
    m_closeForm = CloseForm::B;
    m_hubRuns = true;
    m_touchesStopWhenClosing = true;
}

StateMenuPopupReminder* StateMenuPopupReminder::instance()
{
    return dynamic_cast<StateMenuPopupReminder*>(f::StateMachine::getState(Id));
}

void StateMenuPopupReminder::bindNodes()
{
    f::UINode* base = panel();
    m_header = bind("HEADER", base);
    m_message = bind("MESSAGE", base);
    m_iconFacebook = bind("ICON_FACEBOOK", base);
    m_iconDiscord = bind("ICON_DISCORD", base);
    m_rewardLabel = bind("REWARD_GEMS_TEX", base);
    m_reward = bind("REWARD_GEMS", base);
    m_action = bind("BUT_ACTION", base);
    // TEXT is looked up below the button itself, hence the null test on the button first.
    m_actionText = m_action != nullptr ? bind("TEXT", m_action) : nullptr;
    m_claimButton = bind("BUT_CLAIM", base);
    m_cancel = bind("BUT_CANCEL", base);
    bindUIFunctor(m_action, this, &StateMenuPopupReminder::onAction);
    bindUIFunctor(m_claimButton, this, &StateMenuPopupReminder::onClaim);
    bindUIFunctor(m_cancel, this, &StateMenuPopupReminder::onCancel);
}

bool StateMenuPopupReminder::prepare(int32_t which, bool force)
{
    // Leaves g_prepared untouched when it fails, so a popup about to enter keeps the values
    // prepared for it.
    if (f::StateMachine::isTransitioning() || f::StateMachine::findInStack(Id) >= 0 || instance() == nullptr) {
        return false;
    }
    ScreenServices& services = screenServices();
    const bool facebook = which == reminders::Facebook;
    // Clears the kind and claim of an earlier check before any of the exits below.
    g_prepared = Prepared{};
    // A forced reminder opens without its cancel button, whichever kind it turns out to be.
    g_prepared.cancelHidden = force;
    const int32_t stored = services.reminderState(which);
    const ReminderResult result =
        getSocialReminderCode(facebook ? reminders::FacebookKind : reminders::DiscordKind, stored, force,
                              facebook ? FacebookMinimumBattles : DiscordMinimumBattles);
    g_prepared.claim = result.claim;
    int32_t code = result.code;
    // Code 4 ends the reminder for good: Done is saved once, and the comparison avoids writing it
    // again on later checks.
    if (code == 4) {
        if (stored != reminders::Done) {
            services.setReminderState(which, reminders::Done);
        }
        return false;
    }
    if (code == 1) {
        if (!facebook) {
            g_prepared.kind = DiscordShow;
            return true;
        }
        g_prepared.kind = FacebookShow;
        if (LoginProviders::getState(LoginProviders::kFacebook) != Login::Provider::StateConnected) {
            return true;
        }
        // Already connected: the button press counts and the reward is due.
        if (ClientLogic* client = logic()) {
            client->sendSocialButtonPressedCommand(0);
        }
        // Continues into the next block, which replaces the FacebookShow kind set above with
        // FacebookClaim and hides the cancel button.
        code = 3;
    }
    if (code == 3) {
        g_prepared.kind = facebook ? FacebookClaim : DiscordClaim;
        g_prepared.cancelHidden = true;
        return true;
    }
    return false;
}

bool StateMenuPopupReminder::prepareFacebook(bool force) { return prepare(reminders::Facebook, force); }
bool StateMenuPopupReminder::prepareDiscord(bool force) { return prepare(reminders::Discord, force); }

bool StateMenuPopupReminder::shouldShow(bool force)
{
    if (f::StateMachine::isTransitioning() || f::StateMachine::findInStack(Id) >= 0) {
        return false;
    }
    // The Discord check must not run after a successful Facebook one, because it would overwrite
    // the prepared record; the short-circuit keeps that order.
    return prepareFacebook(force) || prepareDiscord(force);
}

void StateMenuPopupReminder::enter(bool resumed)
{
    // A resumed popup keeps its members: its kind may have become a claim since the push, and
    // g_prepared would no longer match it.
    if (!resumed) {
        m_kind = g_prepared.kind;
        m_claim = g_prepared.claim;
        m_cancelHidden = g_prepared.cancelHidden;
        // Has to come before refresh, which hides the cancel button again for claim kinds.
        f::UINode::setShown(m_cancel, !m_cancelHidden);
        refresh();
    }
    MenuState::enter(resumed);
}

void StateMenuPopupReminder::refresh()
{
    // Restarts the close guard on each fill, so a popup that turns into a claim also stays up for
    // its first half second.
    m_mayClose = false;
    m_shownTime = 0.0f;
    ResourceBarMain::setTextInt(m_reward, m_claim.gems);
    f::UINode::setShown(m_iconFacebook, false);
    f::UINode::setShown(m_iconDiscord, false);
    // Keeps the table index within 1 to 4; any other kind leaves both icons hidden and the texts
    // as they were.
    if (m_kind < FacebookShow || m_kind > DiscordClaim) {
        return;
    }
    const KindRow& row = kKinds[m_kind];
    f::UINode::setShown(row.facebook ? m_iconFacebook : m_iconDiscord, true);
    setLabel(m_header, row.header);
    setLabel(m_rewardLabel, row.rewardLabel);
    if (auto* area = dynamic_cast<f::UINodeItemTextArea*>(m_message)) {
        area->setText(Localization::getTextByIndex(row.message).c_str());
    }
    if (row.action >= 0) {
        setLabel(m_actionText, row.action);
    }
    // Exactly one of the two buttons is visible for a valid kind.
    f::UINode::setShown(m_action, !row.claim);
    f::UINode::setShown(m_claimButton, row.claim);
    if (row.claim) {
        f::UINode::setShown(m_cancel, false);
    } else {
        // Saves that the reminder was seen; the next check passes this stored state to
        // getSocialReminderCode.
        screenServices().setReminderState(row.facebook ? reminders::Facebook : reminders::Discord, reminders::Shown);
    }
    Analytics::logReminderAction(row.name);
}

void StateMenuPopupReminder::update(float dt)
{
    // The whole hub runs below; it opens no popup over this one.
    MenuState::update(dt);
    if (!m_mayClose) {
        m_shownTime += dt;
        // The comparison is strict: with frames of 0.125 s the sum is exactly 0.5 after four, and
        // the fifth frame opens the guard.
        if (m_shownTime > CloseGuardSeconds) {
            m_mayClose = true;
        }
    }
    // A login finished from the Facebook reminder turns it into the claim.
    const int32_t state = LoginProviders::getState(LoginProviders::kFacebook);
    // The first update just records the current state, so a connection that already existed is not
    // taken for a new login.
    if (!g_providerSeen) {
        g_providerSeen = true;
        g_providerState = state;
    }
    if (state != g_providerState) {
        // Stored before the test below, so one change is acted on once, and changes to other
        // states are merely remembered.
        g_providerState = state;
        if (state == Login::Provider::StateConnected) {
            LoginProviders::loadAllFriends();
            if (ClientLogic* client = logic()) {
                client->sendSocialButtonPressedCommand(0);
            }
            Analytics::logFacebookConnected("Reminder");
            m_kind = FacebookClaim;
            refresh();
        }
    }
}

void StateMenuPopupReminder::closePopup()
{
    // A request during the guard time is dropped, not queued; the player has to ask again.
    if (!closing() && m_mayClose) {
        close();
    }
}

void StateMenuPopupReminder::touchUp(int32_t id, int32_t x, int32_t y)
{
    if (closing()) {
        return;
    }
    // The claim kinds do not close on an outside tap.
    if (!UIInput::touchUp(id, x, y) && m_kind != FacebookClaim && m_kind != DiscordClaim) {
        closePopup();
    }
}

void StateMenuPopupReminder::onAction(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    ScreenServices& services = screenServices();
    if (m_kind == DiscordShow) {
        services.setReminderState(reminders::Discord, reminders::Acted);
        if (ClientLogic* client = logic()) {
            client->sendSocialButtonPressedCommand(1);
        }
        Analytics::logSocialMediaButton("Discord", "Reminder");
        Analytics::logReminderAction("DiscordJoin");
        f::Platform::openUrl(DiscordInvite);
        closePopup();
    } else if (m_kind == FacebookShow) {
        // This branch does not close the popup: it stays open until update sees the provider
        // connected and swaps in the claim.
        services.setReminderState(reminders::Facebook, reminders::Acted);
        if (LoginProviders::getState(LoginProviders::kFacebook) != Login::Provider::StateConnected) {
            LoginProviders::connect(LoginProviders::kFacebook, true);
        }
        Analytics::logReminderAction("FacebookConnect");
    } else {
        closePopup();
    }
}

void StateMenuPopupReminder::onClaim(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    if (m_kind == FacebookClaim || m_kind == DiscordClaim) {
        Analytics::logReminderAction(m_kind == DiscordClaim ? "DiscordClaim" : "FacebookClaim");
        if (ClientLogic* client = logic()) {
            client->claimAchievementReward(m_claim.achievement);
        }
        // The claimed gems fly from the button into the bar.
        if (sender != nullptr) {
            // The position is read before closePopup, while the button is still in place.
            const f::Vector3 at = sender->getWorldPosition();
            resourceFlyIn().setSource(at.x, at.y, at.z);
        } else {
            resourceFlyIn().setSourceToCentre();
        }
    }
    closePopup();
}

void StateMenuPopupReminder::onCancel(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        closePopup();
    }
}

}  // namespace kv
