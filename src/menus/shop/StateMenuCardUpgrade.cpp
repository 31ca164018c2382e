/*
 * Celebrates a card upgrade with the card's new level and statistics that count up from the old
 * values. The one registered instance is reached through g_upgradeMenu, so the static prepare can
 * fill it before anyone pushes the state. After that, update advances the clock and refills the
 * rows each frame, while enter and exit start and stop the menu's own background world. A back and
 * a tap that no control takes both end in onClose.
 */
#include "menus/shop/StateMenuCardUpgrade.h"

#include <algorithm>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "logic/cards/LogicSpell.h"
#include "logic/home/LogicGameHome.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "menus/hub/StateMain.h"
#include "menus/shop/ShopSupport.h"
#include "online/social/ClanStream.h"
#include "online/web/OnlineController.h"
#include "online/web/WebProfile.h"
#include "screens/UICard.h"
#include "screens/main/MainNodes.h"

namespace kv {

namespace {

constexpr int32_t kTutorialBubbleState = 33;
constexpr uint32_t kShopRefresh = 0x1000;
// The clan timeline's card requests show the new level.
constexpr int32_t kSocialCardRequests = 0x8;

StateMenuCardUpgrade* g_upgradeMenu = nullptr;

std::string levelText(int32_t level)
{
    std::string out = shop::text(StateMenuCardUpgrade::LevelText);
    const std::string number = std::to_string(level);
    // Replaces each "<NUMBER>", 8 characters long, and resumes the search behind the inserted
    // digits, so the replaced text is not scanned again.
    for (size_t at = out.find("<NUMBER>"); at != std::string::npos; at = out.find("<NUMBER>", at + number.size())) {
        out.replace(at, 8, number);
    }
    return out;
}

}  // namespace

StateMenuCardUpgrade::StateMenuCardUpgrade() : MenuState(Id, "Card Upgrade", "/ui/menu/card/cardUpgrade.txt")
{
    m_closeForm = CloseForm::None;
    m_closeOnOutsideTap = true;
    m_dimming = Dimming::None;
    g_upgradeMenu = this;
}

StateMenuCardUpgrade::~StateMenuCardUpgrade()
{
    m_world.stop();
    // Clears the pointer only if it is still this menu's, so destroying an older instance does not
    // unregister a newer one.
    if (g_upgradeMenu == this) {
        g_upgradeMenu = nullptr;
    }
}

// The level is read and the menu filled before the upgrade is sent, so m_level holds the old level
// that the counting starts from. Missing client logic also returns 1; otherwise the result is
// whatever upgradeSpell gives. With no registered menu the upgrade is still sent.
int32_t StateMenuCardUpgrade::prepare(int32_t unit)
{
    LogicGameHome* game = shop::home();
    ClientLogic* logic = screenServices().clientLogic();
    const LogicSpell* card = game != nullptr ? game->getSpellByData(unit) : nullptr;
    if (card == nullptr || logic == nullptr) {
        return 1;
    }
    if (g_upgradeMenu != nullptr) {
        g_upgradeMenu->m_unit = unit;
        g_upgradeMenu->m_level = card->getLevel();
        g_upgradeMenu->m_statsTime = -StatsWait;
        g_upgradeMenu->fill();
    }
    return logic->upgradeSpell(unit, false);
}

void StateMenuCardUpgrade::fill()
{
    f::UINode* base = panel();
    if (base == nullptr) {
        return;
    }
    mainnodes::setText(bind("NAME", base), screenServices().cardName(m_unit));
    // m_level is the level before the upgrade, so a stored 4 is shown as 6.
    mainnodes::setText(bind("LEVEL", base), levelText(m_level + 2));
    UICard::setCardPicture(bind("PIC", base), m_unit);
    if (auto* frame = dynamic_cast<f::UINodeItemSprite*>(bind("FRAME", base))) {
        frame->frame = UICard::rarityFrame(UICard::unitRarity(m_unit));
    }
    fillStatistics();
}

int32_t StateMenuCardUpgrade::fillStatistics()
{
    f::UINode* rows = panel() != nullptr ? bind("PROPS", panel()) : nullptr;
    // Without a panel, a PROPS node or a prepared unit the row count falls to 0 instead of keeping
    // an old value.
    m_statRows = rows != nullptr && m_unit >= 0
                     ? StateMenuCardInfo::fillProperties(rows, m_unit, m_level, 1, 1, statsProgress())
                     : 0;
    return m_statRows;
}

// The clock starts at -0.75, so progress stays 0 for 0.75 s and then takes one second to reach 1:
// after 1.25 s of updates it is 0.5.
float StateMenuCardUpgrade::statsProgress() const { return std::clamp(m_statsTime, 0.0f, 1.0f); }

void StateMenuCardUpgrade::enter(bool resumed)
{
    // Only a first entry swaps the worlds; a resume finds this menu's world still running, because
    // exit stops it only on removal.
    if (!resumed) {
        if (f::StateMachine::findInStack(kTutorialBubbleState) >= 0) {
            f::StateMachine::removeFromStack(kTutorialBubbleState, false);
        }
        if (StateMain* hub = StateMain::instance()) {
            hub->unloadBgWorld();
        }
        m_world.start(2, 0, "upgrade");
    }
    MenuState::enter(resumed);
    screenServices().playSound(OpenSound, 1.0f);
}

void StateMenuCardUpgrade::exit(bool removed)
{
    MenuState::exit(removed);
    if (removed) {
        // A shop answer arriving after the celebration has no one to tell.
        Online::controller().setListener(Online::Api::TypeShop, nullptr);
        m_world.stop();
    }
}

void StateMenuCardUpgrade::update(float dt)
{
    m_statsTime += dt;
    MenuState::update(dt);
    m_world.update(dt, 0.0f, 0.0f);
    fillStatistics();
}

void StateMenuCardUpgrade::render()
{
    // The world is drawn first so that the menu lies over it.
    m_world.render();
    MenuState::render();
}

void StateMenuCardUpgrade::touchUp(int32_t id, int32_t x, int32_t y)
{
    if (!UIInput::touchUp(id, x, y) && !f::StateMachine::isTransitioning()) {
        onClose();
    }
}

void StateMenuCardUpgrade::onClose()
{
    // Dropping the call during a transition keeps a second tap or back from asking for another
    // pop.
    if (f::StateMachine::isTransitioning()) {
        return;
    }
    webProfile().flags |= kShopRefresh;
    socialRefreshFlags() |= kSocialCardRequests;
    // The card information is taken out from below while this menu still covers it, so the pop
    // does not come back to it.
    if (f::StateMachine::findInStack(shop::CardInfoState) >= 0) {
        f::StateMachine::removeFromStack(shop::CardInfoState, false);
    }
    if (f::UIAnimList* list = anims(); list != nullptr && panel() != nullptr) {
        list->play(panel(), false, 0.0f);
    }
    f::StateMachine::requestPop();
}

}  // namespace kv
