/*
 * Builds the season's closing summary when the popup is first entered and animates it afterwards.
 * build() picks a layout by whether a season chest is waiting, fills in the chest's contents, rank
 * and score, and sets the start and end of the prestige count. update() waits out a delay, then
 * moves m_shown towards m_target and derives the gain, prestige and score texts from the distance
 * left. Taps go to the controls first; one that none takes collects the chest or closes the popup.
 * exit() drops the node pointers along with the tree, so each fresh entry builds anew.
 */
#include "menus/progress/StateMenuSeasonEnd.h"

#include <cmath>
#include <string>

#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/SafeFormat.h"
#include "foundation/text/String.h"
#include "foundation/text/TimeSpan.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "menus/shop/StateMenuShopConfirm.h"
#include "online/services/LeaderBoard.h"
#include "screens/ScreenServices.h"
#include "screens/UICard.h"
#include "screens/bars/ResourceBarMain.h"
#include "screens/main/MainNodes.h"
#include "visual/menu/UINodeItemChest.h"

namespace kv {

namespace {

constexpr int32_t kTextLeagueLevel = 1676;
constexpr int32_t kChestVariant = 8;
constexpr const char* kNoRank = "-";

}  // namespace

StateMenuSeasonEnd::StateMenuSeasonEnd() : MenuState(Id, "Season End", nullptr)
{
    // The layout (and its panel) comes on entry, by whether a chest waits.
    m_panelName = nullptr;
    // touchUp() decides itself what a tap beside the controls does, since the first one may have
    // to collect the chest.
    m_closeOnOutsideTap = false;
    m_hubRuns = true;
}

void StateMenuSeasonEnd::build()
{
    ClientLogic* logic = screenServices().clientLogic();
    LogicGameHome* home = logic != nullptr ? logic->getHome() : nullptr;
    const LogicClientAvatar* avatar = home != nullptr ? home->getAvatar() : nullptr;
    // A negative value means no chest. It is also the fallback without client logic, so the layout
    // without a chest is loaded then.
    const int32_t level = logic != nullptr ? logic->getSeasonChest() : -1;
    const int32_t bonus = logic != nullptr ? logic->getSeasonBoost() : 0;
    resetScreenRoot(*root());
    // Nodes from an earlier entry have to go before the layout is loaded into the same root.
    root()->removeAllChildren(true, true);
    std::string error;
    f::UILayoutLoader::loadFile(level >= 0 ? "/ui/menu/leaderboard/seasonEnd.txt"
                                           : "/ui/menu/leaderboard/seasonEndNoEgg.txt",
                                root(), true, &error);
    setPanel(bind("BASE"));
    f::UINode* base = panel();
    if (f::UINode* egg = base != nullptr ? base->findChild("EGG_NODE", false) : nullptr) {
        m_chest = UINodeItemChest::create(egg, kChestVariant, SeasonChest, 1, 2.0f);
        const std::string label =
            f::SafeFormat::format(Localization::getTextByIndex(kTextLeagueLevel).c_str(), {level + 1}).c_str();
        mainnodes::setText(mainnodes::find(base, "LEVEL_EGG"), Localization::getText(label.c_str()));
        // The card count comes first because both gold limits are computed from it.
        const int32_t n = LogicStaticTables::getChestCardCount(SeasonChest, level, bonus);
        const int32_t minGold = LogicStaticTables::getChestMinGold(SeasonChest, level, n);
        const int32_t maxGold = LogicStaticTables::getChestMaxGold(SeasonChest, level, n);
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        StateMenuShopConfirm::setInfoRow(mainnodes::find(base, "INFO_UNIT"), "x" + std::to_string(n), 1, -1, -1,
                                         white);
        // Equal limits show as one number, different ones as a range such as 200-350.
        const std::string gold = minGold == maxGold ? std::to_string(minGold)
                                                    : std::to_string(minGold) + "-" + std::to_string(maxGold);
        StateMenuShopConfirm::setInfoRow(mainnodes::find(base, "INFO_GOLD"), gold, 2, -1, -1, white);
    }
    f::UINode* info = mainnodes::find(base, "INFO");
    m_prestige = bind("PRESTIGE", info);
    m_add = bind("PRESTIGE_ADD", info);
    m_prestigeIcon = bind("PRESTIGE_ICON", info);
    m_rank = bind("RANK", info);
    m_timer = info != nullptr ? info->findChild("SEASONTIMER", false) : nullptr;
    m_score = bind("SCORE", info);
    m_scoreIcon = bind("SCORE_ICON", info);
    const int32_t prestige = avatar != nullptr ? avatar->getPrestige() : 0;
    m_gain = avatar != nullptr ? avatar->getLastSeasonPrestigeGain() : 0;
    m_lastScore = avatar != nullptr ? avatar->getLastSeasonScore() : 0;
    // The avatar's prestige already includes the gain. With 5000 prestige and a gain of 120, the
    // count starts at 4880 and ends at 5000.
    m_target = static_cast<float>(prestige);
    // Without a chest there is nothing to count up to.
    m_shown = level >= 0 ? static_cast<float>(prestige - m_gain) : m_target;
    m_time = 0.0f;
    m_collected = false;
    // Ranks start at 1: 0 is a player who ended no season in the league
    // (the progress path opens this popup for any player past the last arena).
    const int32_t rank = avatar != nullptr ? avatar->getLastSeasonRank() : 0;
    mainnodes::setText(m_rank, rank > 0 ? std::to_string(rank) : std::string(kNoRank));
    showScore(m_lastScore);
    bindUIFunctor(base != nullptr ? base->findChild("OPEN", false) : nullptr, this, &StateMenuSeasonEnd::onOpenButton);
}

// The icon is aligned again after every change of text, as the width changes with the digits.
void StateMenuSeasonEnd::showScore(int32_t score)
{
    mainnodes::setText(m_score, std::to_string(score));
    UICard::alignIconAndText(m_score, m_scoreIcon, false, 4.0f);
}

void StateMenuSeasonEnd::layoutPrestige()
{
    const float width = UICard::alignIconAndText(m_prestige, m_prestigeIcon, false, 4.0f);
    // Puts the gain 4 units right of the centred icon and number, by half widths: with a width of
    // 60 and a gain box 40 wide, its x is 30 + 4 + 20 = 54 past the prestige node's.
    if (m_add != nullptr && m_prestige != nullptr) m_add->x = m_prestige->x + width * 0.5f + 4.0f + m_add->w * 0.5f;
}

void StateMenuSeasonEnd::enter(bool resumed)
{
    if (!resumed) {
        screenServices().playSound(OpenSound, 1.0f);
        // The tree and panel are in place before the base class enters; a resumed popup keeps
        // those it has.
        build();
    }
    MenuState::enter(resumed);
    if (!resumed) screenServices().playSound(ShowSound, 1.0f);
}

void StateMenuSeasonEnd::exit(bool removed)
{
    MenuState::exit(removed);
    if (!removed) return;
    if (m_chest != nullptr) {
        // The animation is cleared and the pointers are dropped before the children are removed,
        // so none is left pointing into the old tree.
        m_chest->clearAnimation();
        m_chest = nullptr;
    }
    setPanel(nullptr);
    m_prestige = m_timer = m_add = m_rank = m_score = m_prestigeIcon = m_scoreIcon = nullptr;
    root()->removeAllChildren(true, true);
}

void StateMenuSeasonEnd::update(float dt)
{
    MenuState::update(dt);
    m_time += dt;
    // Without a chest, or with no gain, this holds from the first frame: the gain stays hidden and
    // the score keeps the value build() gave it.
    if (m_shown == m_target) {
        mainnodes::setText(m_prestige, std::to_string(static_cast<int32_t>(m_target)));
        mainnodes::show(m_add, false);
    } else {
        // The short circuit matters: during the delay the approach is not called, so m_shown stays
        // at its start while the full gain is on show.
        const bool counting = m_time < CountDelay || ResourceBarMain::approachEitherWay(m_shown, m_target);
        if (!counting) {
            mainnodes::setText(m_prestige, std::to_string(static_cast<int32_t>(m_shown)));
            mainnodes::show(m_add, false);
        } else {
            // Rounds the distance left to a whole number: a target of 5000 with 4880.7 shown
            // leaves 119, next to a prestige text of 4881.
            const int32_t remaining = static_cast<int32_t>(m_target + 0.5f - m_shown);
            mainnodes::show(m_add, true);
            mainnodes::setText(m_add, "+" + std::to_string(remaining));
            // Sounds when the whole number changes and not on every frame.
            if (remaining != m_lastShownGain) {
                screenServices().playSound(CountSound, 1.0f);
                m_lastShownGain = remaining;
            }
            mainnodes::setText(m_prestige, std::to_string(static_cast<int32_t>(m_shown + 0.5f)));
            // The score gives up what the prestige takes on. With a last score of 4300 and a gain
            // of 120 it starts at 4300 and runs down towards 4180.
            showScore(remaining + m_lastScore - m_gain);
        }
    }
    // Runs every frame after the texts are set, because the gain's place depends on the width of
    // the current number.
    layoutPrestige();
    if (m_timer != nullptr) {
        const int32_t seconds = LeaderBoardTimer::getRemainingTicks() / LeaderBoardTimer::TICKS_PER_SECOND;
        mainnodes::setText(m_timer, Localization::getText(formatTimeSpan(seconds, true).c_str()));
    }
}

// Acts on release and closes straight away whatever the collection returns, unlike a tap beside
// the chest, which leaves the popup open after collecting.
void StateMenuSeasonEnd::onOpenButton(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) return;
    if (ClientLogic* logic = screenServices().clientLogic()) logic->collectSeasonChest();
    close();
}

void StateMenuSeasonEnd::touchUp(int32_t id, int32_t x, int32_t y)
{
    if (f::StateMachine::isTransitioning()) return;
    if (UIInput::touchUp(id, x, y)) return;
    // A tap beside it collects a waiting chest first; the next one closes.
    // (The home shows the collection only once the server's tick ran it:
    // the popup remembers it sent one.)
    ClientLogic* logic = screenServices().clientLogic();
    // m_collected is tested first, so a second tap closes even while the home still reports the
    // chest. A collection that returns anything but 1 also falls through to the close.
    if (!m_collected && logic != nullptr && logic->getSeasonChest() >= 0 && logic->collectSeasonChest() == 1) {
        m_collected = true;
        return;
    }
    close();
}

}  // namespace kv
