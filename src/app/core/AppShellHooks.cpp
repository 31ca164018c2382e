/*
 * Forwards the shell's calls to the client's audio, state machine, save, alert and support code,
 * and runs debug commands. Pause and resume reach only the top state and do nothing when there is
 * none. A debug command is tried as a push first, then as a Facebook sign-in. Before a push,
 * prepareDebugPush fills in what the menu will show, because the state is pushed right afterwards.
 */
#include "app/core/AppShellHooks.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "menus/misc/Support.h"
#include "app/states/StateRegistry.h"
#include "engine/ui/state/StateMachine.h"

#include "app/core/AppServices.h"
#include "app/data/ClientScreen.h"
#include "app/flow/FlowServices.h"
#include "app/save/LocalSave.h"
#include "app/server/ServerEvents.h"
#include "audio/Audio.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateI.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "menus/progress/StateMenuPlayerLevelUp.h"
#include "menus/shop/StateMenuPopupMissingGold.h"
#include "screens/ScreenServices.h"
#include "online/social/LoginProviders.h"
#include "online/social/SocialService.h"

namespace kv {

void AppShellHooks::audioPause() { Audio::pause(); }
void AppShellHooks::audioResume() { Audio::resume(); }
bool AppShellHooks::hasStateMachine() { return f::StateMachine::isActive(); }

void AppShellHooks::topStatePause()
{
    if (f::StateI* top = f::StateMachine::topState()) {
        top->onPause();
    }
}

void AppShellHooks::topStateResume()
{
    if (f::StateI* top = f::StateMachine::topState()) {
        top->onResume();
    }
}

bool onRewardedVideoFinished()
{
    ClientLogic* logic = flowServices().clientLogic();
    return logic != nullptr && logic->boostChest() != 0;
}

// The kv:: qualifier picks the free function; without it the hook would find its own name and call
// itself without end. The result, whether a chest was boosted, is dropped here.
void AppShellHooks::onRewardedVideoFinished() { kv::onRewardedVideoFinished(); }

void AppShellHooks::saveLocalData() { kv::saveLocalData(); }
void AppShellHooks::scheduleLocalNotifications() { appServices().scheduleLocalNotifications(); }
float AppShellHooks::uiScale() { return f::g_screenMetrics.uiScale; }

void AppShellHooks::updateScreenMetrics(const f::ViewMetrics& metrics)
{
    kv::updateScreenMetrics(metrics.pixelWidth, metrics.pixelHeight);
    // Web views are placed in the view's points.
    f::g_screenMetrics.viewWidthPoints = metrics.pointWidth;
    f::g_screenMetrics.viewHeightPoints = metrics.pointHeight;
}

void AppShellHooks::onSystemAlertButton(int value) { SystemAlerts::onButton(value); }

void AppShellHooks::openSupport(int faqSection) { kv::openSupport(std::to_string(faqSection), nullptr); }

// Reads the text word by word, so extra blanks do not matter. state and flag are written only
// after every check has passed, so a refused command leaves the caller's values as they were.
// "push 12 2" gives state 12 and flag 2, "push 12" gives flag 1.
bool parseDebugPush(const std::string& text, int32_t& state, int32_t& flag, std::string& reason)
{
    std::istringstream in(text);
    std::string verb;
    in >> verb;
    if (verb != "push") {
        reason = "unknown debug command '" + verb + "' (push STATE [FLAG], facebook-sign-in ID)";
        return false;
    }
    long long id = -1;
    long long mode = 1;
    // The id is read as a long long, so a number too large for int32_t is refused by the range
    // check instead of being cut down by the cast below.
    if (!(in >> id) || id < 0 || id >= StateCount) {
        reason = "push takes a state id from 0 to " + std::to_string(StateCount - 1);
        return false;
    }
    // A missing flag and a word that is no number both end here. A failed read overwrites mode, so
    // the default is set again, and clear lets the next read go on: in "push 5 now" the word is
    // still there and is refused as a leftover.
    if (!(in >> mode)) {
        mode = 1;
        in.clear();
    } else if (mode < 0 || mode > 2) {
        reason = "push takes a flag from 0 to 2";
        return false;
    }
    std::string rest;
    if (in >> rest) {
        reason = "push takes STATE [FLAG], not '" + text + "'";
        return false;
    }
    state = static_cast<int32_t>(id);
    flag = static_cast<int32_t>(mode);
    return true;
}

// user is filled while reading, before the checks, so it may hold text even when the result is
// false; use it only after true.
bool parseDebugFacebookSignIn(const std::string& text, std::string& user, std::string& reason)
{
    std::istringstream in(text);
    std::string verb;
    std::string rest;
    in >> verb >> user;
    if (verb != "facebook-sign-in") {
        reason = "unknown debug command '" + verb + "' (push STATE [FLAG], facebook-sign-in ID)";
        return false;
    }
    constexpr size_t kLongestId = 64;
    // An empty id needs its own test, since a search for a forbidden character finds none in it.
    // 64 characters pass, 65 do not.
    const bool plain = !user.empty() && user.size() <= kLongestId &&
                       user.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_.") ==
                           std::string::npos;
    if (!plain || (in >> rest)) {
        reason = "facebook-sign-in takes one id (letters, digits, '-', '_', '.'; at most 64)";
        return false;
    }
    return true;
}

namespace {

// The gold a card upgrade lacks, as the card information finds it: first a
// card with the cards for its next level, else any card below its top
// level; else what a clan lacks, or costs when the player could pay it (no
// menu of the game asks for missing gold then).
void prepareDebugMissingGold(LogicGameHome* home)
{
    const int32_t gold = home->getAvatar()->getGold();
    // The first pass takes only cards that canUpgrade accepts, the second takes them all; in each,
    // the first unit whose next level costs more than the player's gold ends the search.
    for (const bool needCards : {true, false}) {
        for (int32_t unit = 0; unit < BattleConfig::UNIT_COUNT; ++unit) {
            const LogicSpell* spell = home->getSpellByData(unit);
            if (spell == nullptr || spell->getLevel() >= spell->getMaxLevel() || (needCards && !spell->canUpgrade()))
                continue;
            const int32_t cost = LogicStaticData::getUnitUpgradeCost(spell->getLevel() + 1, unit);
            // With 300 gold and a cost of 400, the menu is given 100 as missing. A cost equal to
            // the gold lacks nothing, so the search goes on.
            if (cost > gold) {
                StateMenuPopupMissingGold::prepareCardUpgrade(cost - gold, unit);
                return;
            }
        }
    }
    const int32_t clan = LogicStaticData::getAllianceCreateCost();
    // A clan cost of 1000 against 300 gold gives 700; with 1000 gold or more the full 1000 is
    // passed. The lower bound of 1 keeps a zero cost from giving an amount of zero.
    StateMenuPopupMissingGold::prepareAmount(clan > gold ? clan - gold : std::max(clan, 1));
}

}  // namespace

// Without client logic, a home or an avatar nothing is prepared, yet the caller's push still goes
// ahead.
void prepareDebugPush(int32_t state)
{
    ClientLogic* logic = flowServices().clientLogic();
    LogicGameHome* home = logic != nullptr ? logic->getHome() : nullptr;
    if (home == nullptr || home->getAvatar() == nullptr)
        return;
    switch (state) {
    case StateMenuPlayerLevelUp::Id:
        // Every player starts at level 1: the first level reached is 2.
        screenServices().prepareLevelUp(std::max(2, home->getAvatar()->getExpLevel()));
        break;
    case StateMenuPopupMissingGold::Id:
        prepareDebugMissingGold(home);
        break;
    default:
        break;
    }
}

void AppShellHooks::onDebugCommand(const std::string& text)
{
#if KV_DEBUG_COMMANDS
    int32_t state = 0;
    int32_t flag = 1;
    std::string reason;
    std::string user;
    // An id within range may still have no state behind it. Such a push falls through to the
    // sign-in parser, which refuses the verb, so nothing happens.
    if (parseDebugPush(text, state, flag, reason) && f::StateMachine::getState(state) != nullptr) {
        prepareDebugPush(state);
        f::StateMachine::push(state, flag);
    } else if (parseDebugFacebookSignIn(text, user, reason)) {
        // As a tap on a Facebook button with this account picked on the
        // stand-in's sign-in page; a signed-in provider signs out first.
        setFacebookStandInUser(user);
        if (LoginProviders::getState(LoginProviders::kFacebook) == Login::Provider::StateConnected) {
            LoginProviders::logout(LoginProviders::kFacebook);
        }
        LoginProviders::connect(LoginProviders::kFacebook, true);
    }
#else
    (void)text;
#endif
}

}  // namespace kv
