/*
 * Lets the player pick one of two ways into a 2v2 battle and passes the choice to the screen
 * services. Both buttons go through choose(), which accepts one choice per opening and takes the
 * popup off the stack before any battle is requested. update() keeps the clan-mate button in step
 * with clan membership through arm(), which acts only when the state changes.
 */
#include "menus/clan/StateMenuPopup2V2Type.h"

#include <cstdio>

#include "engine/ui/UIText.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "online/services/Alliance.h"
#include "online/social/SocialData.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"
#include "screens/social/SocialNodes.h"

namespace kv {

namespace {

constexpr int32_t BonusText = 1880;
constexpr int32_t ChallengeText = 1881;
constexpr int32_t OnlineText = 1929;
constexpr int32_t RefusedText = 991;
// How a disarmed button looks without an action.
constexpr float GreyShade = 0.5f;

// The number goes in before the rich text is parsed. snprintf cuts the result to 255 characters.
std::string formatted(int32_t index, int32_t value)
{
    char text[256];
    std::snprintf(text, sizeof text, socialnodes::textByIndex(index).c_str(), value);
    return f::Ui::parseRichText(text);
}

}  // namespace

StateMenuPopup2V2Type::StateMenuPopup2V2Type() : MenuState(Id, "Popup 2V2 Type", "/ui/menu/clan/pop2v2type.txt")
{
    m_closeForm = CloseForm::B;
    m_closeOnOutsideTap = true;
    m_backgroundUpdate = true;
}

void StateMenuPopup2V2Type::bindNodes()
{
    bindUIFunctor(bind("B_QUICK", panel()), this, &StateMenuPopup2V2Type::onQuick);
    m_clanMate = bind("B_W_CLAN_M", panel());
    // arm() skips a state it already has, so the flag is reset first. This makes arm(true) attach
    // the handler to the newly bound button.
    m_armed = false;
    arm(true);
    for (const char* name : {"B_W_FRIEND", "B_CANCEL"}) {
        if (f::UINode* hidden = bind(name, panel())) {
            mainnodes::show(hidden, false);
            // Hidden buttons also lose their listener, so they cannot report a press.
            hidden->setListener(nullptr);
        }
    }
}

void StateMenuPopup2V2Type::onOpen(bool resumed)
{
    if (!resumed) {
        m_chosen = false;
        fillInfo();
    }
}

void StateMenuPopup2V2Type::fillInfo()
{
    const LogicClientAvatar* avatar = socialnodes::ownAvatar();
    // Without a clan or with a negative badge the sprite keeps the frame from the layout.
    if (avatar != nullptr && avatar->isInAlliance() && avatar->getAllianceBadge() >= 0) {
        if (auto* icon = dynamic_cast<f::UINodeItemSprite*>(bind("CLAN_ICON"))) {
            icon->frame = avatar->getAllianceBadge();
        }
    }
    const int32_t bonus = LogicStaticData::getClanChestBonusWithClanMate();
    f::UINode* info = bind("CLAN_INFO");
    mainnodes::setText(info, formatted(BonusText, bonus));
    // A bonus of 0 hides the whole line.
    mainnodes::show(info, bonus > 0);
    // The player is among the online ones the count finds.
    const int32_t online = SocialData::countOnlineFriends(false, true);
    // Leaves the player out: 3 online shows 2, and 0 stays 0 instead of becoming -1.
    mainnodes::setText(bind("FRIENDS_ONLINE"), formatted(OnlineText, online > 0 ? online - 1 : 0));
}

void StateMenuPopup2V2Type::arm(bool on)
{
    // Without the button m_armed is left unchanged, so clanMateArmed() does not report a button
    // that is not there.
    if (m_clanMate == nullptr || m_armed == on) {
        return;
    }
    m_armed = on;
    const float shade = on ? 1.0f : GreyShade;
    m_clanMate->r = shade;
    m_clanMate->g = shade;
    m_clanMate->b = shade;
    if (on) {
        bindUIFunctor(m_clanMate, this, &StateMenuPopup2V2Type::onClanMate);
    } else {
        m_clanMate->setListener(nullptr);
    }
}

void StateMenuPopup2V2Type::update(float dt)
{
    MenuState::update(dt);
    arm(socialnodes::inClan());
}

bool StateMenuPopup2V2Type::choose()
{
    // Stops a second press, or one made while the popup is closing, from requesting another
    // battle. onOpen() clears the flag for a new opening.
    if (m_chosen || closing()) {
        return false;
    }
    m_chosen = true;
    screenServices().playSound(ChoiceSound, 1.0f);
    // Pops only when this popup is on top, since pop() would otherwise remove another state.
    if (f::StateMachine::topStateId() == Id) {
        f::StateMachine::pop();
    }
    return true;
}

void StateMenuPopup2V2Type::onQuick(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up && choose()) {
        screenServices().requestBattle(QuickBattle);
    }
}

void StateMenuPopup2V2Type::onClanMate(f::UINode*, int32_t event, void*)
{
    // choose() runs before the challenge is sent, so the popup closes even when the challenge is
    // refused and only a toast follows.
    if (event != f::UIFunctorBase::Up || !choose()) {
        return;
    }
    // Without the posted challenge no clan mate could join: no battle then.
    if (th::Alliance::sendChallenge(1, socialnodes::textByIndex(ChallengeText).c_str())) {
        screenServices().requestBattle(ClanMateBattle);
    } else {
        socialnodes::toast(socialnodes::textByIndex(RefusedText));
    }
}

}  // namespace kv
