/*
 * Warns before a battle and lets the player start it all the same. prepare leaves its flag in a
 * file-level variable, and the first enter reads it in fill to choose between the gold line and
 * the limit line, so prepare has to run before the popup is pushed. The texts come from formats
 * captured in bindNodes, and the tooltip's figures are worked out anew at each tap.
 */
#include "menus/progress/StateMenuChestSlotsFull.h"

#include <algorithm>
#include <string>

#include "engine/ui/UIText.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/SafeFormat.h"
#include "foundation/text/String.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"

namespace kv {

namespace {

// Shared by all instances, and keeps its value until the next prepare.
bool g_limitReached = false;

// Null when the logic, the home or the avatar is missing; callers then fall back to arena 0.
const LogicClientAvatar* avatarOf(ScreenServices& services)
{
    ClientLogic* logic = services.clientLogic();
    LogicGameHome* home = logic != nullptr ? logic->getHome() : nullptr;
    return home != nullptr ? home->getAvatar() : nullptr;
}

}  // namespace

StateMenuChestSlotsFull::StateMenuChestSlotsFull()
    : MenuState(Id, "Popup Chest Slots Full", "/ui/menu/popup/popupEggSlotsFull.txt")
{
    m_closeForm = CloseForm::B;
    m_closeOnOutsideTap = true;
    m_backgroundUpdate = true;
}

void StateMenuChestSlotsFull::prepare(bool limitReached) { g_limitReached = limitReached; }

// With 20 gold per win, a daily limit of 10 and 4 wins today, this gives 20, 6 and 6 * 20 = 120.
StateMenuChestSlotsFull::DayNumbers StateMenuChestSlotsFull::dayNumbers(int32_t arena, int32_t winsToday)
{
    DayNumbers numbers;
    numbers.gold = LogicStaticData::getArenaBattleRewardGold(arena);
    numbers.winsLeft = LogicStaticData::getDailyWinRewardLimit() - winsToday;
    numbers.goldLeft = numbers.winsLeft * numbers.gold;
    return numbers;
}

void StateMenuChestSlotsFull::bindNodes()
{
    f::UINode* base = panel();
    m_gold = bind("VICTORY_GOLD", base);
    m_goldLimit = bind("VICTORY_GOLD_MA", base);
    // Must be read before fill runs, because fill overwrites the text in these same nodes.
    m_goldFormat = mainnodes::textOf(m_gold);
    m_limitText = mainnodes::textOf(m_goldLimit);
    bindUIFunctor(bind("BUTTON_OK", base), this, &StateMenuChestSlotsFull::onOk);
    bindUIFunctor(bind("BUTTON_INFO", base), this, &StateMenuChestSlotsFull::onInfo);
}

void StateMenuChestSlotsFull::fill()
{
    // Exactly one of the two lines is visible, though both get their text below.
    mainnodes::show(m_gold, !g_limitReached);
    mainnodes::show(m_goldLimit, g_limitReached);
    const LogicClientAvatar* avatar = avatarOf(screenServices());
    const int32_t gold = LogicStaticData::getArenaBattleRewardGold(avatar != nullptr ? avatar->getArena() : 0);
    const std::string format = f::Ui::parseRichText(m_goldFormat);
    mainnodes::setText(m_gold, f::SafeFormat::format(format.c_str(), {gold}).c_str());
    mainnodes::setText(m_goldLimit, f::Ui::parseRichText(m_limitText));
}

void StateMenuChestSlotsFull::enter(bool resumed)
{
    MenuState::enter(resumed);
    if (!resumed) fill();
}

void StateMenuChestSlotsFull::onOk(f::UINode*, int32_t event, void*)
{
    // The closing test keeps a second tap during the close from requesting another battle.
    if (event != f::UIFunctorBase::Up || closing()) return;
    screenServices().requestBattle(0);
    close();
}

void StateMenuChestSlotsFull::onInfo(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) return;
    const LogicClientAvatar* avatar = avatarOf(screenServices());
    // Without an avatar the tooltip shows the numbers of arena 0 with no wins made today.
    const DayNumbers numbers = avatar != nullptr ? dayNumbers(avatar->getArena(), avatar->getDailyWinRewardCount())
                                                 : dayNumbers(0, 0);
    const std::string format = f::Ui::parseRichText(Localization::getTextByIndex(InfoText).c_str());
    TooltipRequest tooltip;
    tooltip.at = sender;
    tooltip.text = f::SafeFormat::format(format.c_str(), {numbers.gold, numbers.winsLeft, numbers.goldLeft}).c_str();
    tooltip.side = 2;
    tooltip.offset[0] = 25.0f;
    tooltip.minSeconds = 1.0f;
    screenServices().showTooltip(tooltip);
}

}  // namespace kv
