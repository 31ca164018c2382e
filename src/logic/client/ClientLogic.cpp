/*
 * Holds the client's current home and battle and turns player actions into commands for the server
 * session. An action builds a command, in some cases runs it against the home in check mode, and
 * submitCommand() then encodes it and hands it to the session in a begin and finish pair.
 * Purchases short of gold are wrapped in a second command that covers the gap with diamonds.
 * Connection loss, time in the background and local notifications are handled here too, through
 * the session, application and platform services. Home and battle are owned here and released with
 * destruct() before delete.
 */
#include "logic/client/ClientLogic.h"
#include "logic/client/ClientBattleHome.h"

#include <algorithm>

#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/Debugger.h"
#include "foundation/text/BonusMultiplier.h"
#include "foundation/text/SafeFormat.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/chests/LogicChest.h"
#include "logic/chests/LogicClanChest.h"
#include "logic/client/ClientAppFlow.h"
#include "logic/client/ClientBattleView.h"
#include "logic/client/ClientPlatform.h"
#include "logic/client/ClientSession.h"
#include "logic/commands/home/LogicBoostChestCommand.h"
#include "logic/commands/home/LogicBuyChestCommand.h"
#include "logic/commands/home/LogicBuyResourcePackCommand.h"
#include "logic/commands/home/LogicBuyResourcesCommand.h"
#include "logic/commands/home/LogicBuyShopCycleItemCommand.h"
#include "logic/commands/home/LogicClaimAchievementRewardCommand.h"
#include "logic/commands/home/LogicCollectBattleChestCommand.h"
#include "logic/commands/home/LogicCollectChallengeChestCommand.h"
#include "logic/commands/home/LogicCollectClanChestCommand.h"
#include "logic/commands/home/LogicCollectFreeChestCommand.h"
#include "logic/commands/home/LogicCollectMultiWinChestCommand.h"
#include "logic/commands/home/LogicCollectProgressChestCommand.h"
#include "logic/commands/home/LogicCollectSeasonChestCommand.h"
#include "logic/commands/home/LogicCompleteChallengeHomeCommand.h"
#include "logic/commands/home/LogicCompleteTutorialHomeCommand.h"
#include "logic/commands/home/LogicResetChallengeLosesCommand.h"
#include "logic/commands/home/LogicSelectDeckCommand.h"
#include "logic/commands/home/LogicShopOpenedCommand.h"
#include "logic/commands/home/LogicSocialButtonPressedCommand.h"
#include "logic/commands/home/LogicSpeedUpBattleChestCommand.h"
#include "logic/commands/home/LogicSpellPageOpenedCommand.h"
#include "logic/commands/home/LogicSwapSpellsCommand.h"
#include "logic/commands/home/LogicUnlockBattleChestCommand.h"
#include "logic/commands/home/LogicUpdateLastSeenClanCrownChestCommand.h"
#include "logic/commands/home/LogicUpgradeSpellCommand.h"
#include "logic/commands/home/LogicVisitStoryHomeCommand.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/time/LogicDonationTimers.h"
#include "codec/ByteStream.h"

#include <memory>

namespace {

// Codes of the carried commands when only the gold is missing: the check
// before a gold purchase lets these through, since the purchase covers them.
constexpr int32_t kUpgradeGoldShortCode = 16;
constexpr int32_t kShopItemGoldShortCode = 9;

// The do-nothing form of a seam the caller left out.
template <class Seam>
Seam& nullClientSeam()
{
    // One static object per seam type, made on first use and shared by each logic that lacks that
    // service, so anything it stored would be shared between them.
    static Seam seam;
    return seam;
}

// Lets a unique_ptr free a heap command on each return path with the same two steps as the home
// and the battle: destruct(), then delete.
struct CommandReleaser {
    void operator()(LogicCommand* command) const
    {
        command->destruct();
        delete command;
    }
};
using OwnedClientCommand = std::unique_ptr<LogicCommand, CommandReleaser>;

// Inverts a result: code 0 becomes 1 and any other code becomes 0, so callers must not read this
// flag as a command code.
int32_t passedToFlag(int32_t code) { return code == 0 ? 1 : 0; }

// A state stack that never reaches login must not hold the loop forever.
constexpr int32_t kMaxStatePops = 64;
constexpr uint32_t kToastWhite = 0xFFFFFFFFu;
constexpr int32_t kConnectionLostText = 1001;
constexpr float kToastClockSeconds = 2.0f;

const String& clientText(int32_t index) { return kv::Localization::getTextByIndex(index); }

// " (x1.5)": the bonus text in brackets, appended to a title.
String bonusSuffix(int32_t percent)
{
    const String multiplier = kv::formatBonusMultiplier(percent);
    return " (" + f::SafeFormat::format(clientText(1691).c_str(), {multiplier}) + ")";
}

// Text index of the title for a chest that becomes ready; types without a case of their own share
// 107.
int32_t unlockingChestTitle(int32_t type)
{
    switch (type) {
    case 4:
        return 108;
    case 6:
        return 109;
    case 7:
        return 110;
    default:
        return 107;
    }
}

} // namespace

namespace kv {

// A service left out is replaced by its null form, so the methods below can call the services
// without a null test.
ClientLogic::ClientLogic(const ClientServices& services)
    : m_session(services.session != nullptr ? services.session : &nullClientSeam<kv::ClientSession>()),
      m_appFlow(services.appFlow != nullptr ? services.appFlow : &nullClientSeam<kv::ClientAppFlow>()),
      m_platform(services.platform != nullptr ? services.platform : &nullClientSeam<kv::ClientPlatform>()),
      m_messaging(services.messaging != nullptr ? services.messaging : &nullClientSeam<kv::ClientMessaging>()),
      m_battleView(services.battleView != nullptr ? services.battleView : &nullClientSeam<kv::ClientBattleView>()), m_home(nullptr),
      m_battle(nullptr), m_publishedBattle(nullptr), m_logicType(0), m_clientState(STATE_NONE),
      m_backgroundSince(0)
{
}

// The shared battle home is cleared only when it still points here, since another logic may have
// registered itself in the meantime.
ClientLogic::~ClientLogic()
{
    releaseHomeAndBattle(true);
    // A match may outlive this logic: its home then answers as the empty base.
    if (ClientBattleHome::instance().logic() == this) {
        ClientBattleHome::instance().setLogic(nullptr);
    }
}

// Sends one command and returns SEND_OK or the session's refusal. The executor id is set before
// encode(), so it is in place when the bytes are made. A refusal from beginCommandSend() returns
// with nothing to cancel, while a failure after it has to be cancelled. The command is not
// executed here and stays the caller's.
int32_t ClientLogic::submitCommand(LogicCommand& command)
{
    const int32_t type = command.getCommandType();
    const int32_t code = m_session->beginCommandSend(type);
    if (code != ClientSession::SEND_OK) {
        return code;
    }
    LogicLong executor;
    executor.setInt64(m_session->getAccountId());
    command.setExecutorAccountId(executor);
    ByteStream stream(64);
    command.encode(stream);
    const int32_t attached = m_session->finishCommandSend(type, stream.getByteArray(), stream.getOffset());
    if (attached != ClientSession::SEND_OK) {
        // A half-sent command must not block every later one.
        m_session->cancelCommandSend();
        Debugger::warning(String::format("CommandSend: attach of %d failed (%d)", type, attached));
    }
    return attached;
}

void ClientLogic::reset()
{
    releaseHomeAndBattle(true);
    m_clientState = STATE_NONE;
}

// Takes ownership of home. Passing null or the held home keeps the current one and only resets the
// timers and the state; a different one deletes the old home but leaves a running battle alone.
void ClientLogic::enterHome(LogicGameHome* home)
{
    m_session->resetServerTimers();
    m_logicType.store(LOGIC_TYPE_HOME);
    m_clientState = STATE_HOME;
    if (home != nullptr && home != m_home) {
        releaseHomeAndBattle(false);
        m_home = home;
    }
}

void ClientLogic::enterLoading()
{
    m_logicType.store(LOGIC_TYPE_LOADING);
    m_clientState = STATE_LOADING;
}

void ClientLogic::releaseHomeAndBattle(bool withBattle)
{
    if (m_home != nullptr) {
        // The home releases its change listener with itself.
        m_home->destruct();
        delete m_home;
        m_home = nullptr;
    }
    if (withBattle) {
        destroyBattle();
    }
}

void ClientLogic::tickGlobalTimer() { m_globalTimer.tick(); }

// Without a home the offset is 0 and this is the plain platform clock, so the result can jump when
// a home arrives or goes.
int64_t ClientLogic::getServerSeconds() const
{
    return m_platform->getUnixSeconds() + (m_home != nullptr ? m_home->getServerTimeOffset() : 0);
}

// Takes ownership of battle; null ends the current one. Setting the held battle again must not
// destroy it, so it is only published once more. The old battle goes first, because
// destroyBattle() works on m_battle and would take down the new one if it ran later.
void ClientLogic::setBattle(LogicRealtimeListener* battle)
{
    if (battle != m_battle) {
        destroyBattle();
    }
    m_battle = battle;
    m_publishedBattle.store(battle);
    m_session->publishBattle(battle);
}

void ClientLogic::destroyBattle()
{
    LogicRealtimeListener* battle = m_battle;
    if (battle == nullptr) {
        return;
    }
    // Unpublished first: the session's threads must not see a dead battle.
    m_publishedBattle.store(nullptr);
    m_session->publishBattle(nullptr);
    m_battle = nullptr;
    battle->destruct();
    delete battle;
}

// Without a home the answer is a wait of 1000 seconds and not 0, so a request does not look ready.
int32_t ClientLogic::getSpellRequestCooldownSeconds() const
{
    if (m_home == nullptr) {
        return 1000;
    }
    return m_home->getDonationTimers()->getRequestRemainingSeconds();
}

// The membership flag and the id pointer are both tested before comparing, so an avatar outside an
// alliance matches no id.
bool ClientLogic::isOwnAlliance(const LogicLong& id) const
{
    const LogicClientAvatar* avatar = m_home != nullptr ? m_home->getAvatar() : nullptr;
    if (avatar == nullptr || !avatar->isInAlliance() || avatar->getAllianceId() == nullptr) {
        return false;
    }
    return avatar->getAllianceId()->equals(&id);
}

// The first reason that applies wins, so the order of the tests is part of the result: a card not
// owned comes before a refusal, a waiting time before a full request, and the player's own request
// last. Without an avatar the default status comes back.
ClientLogic::DonationStatus ClientLogic::getDonationStatus(int64_t requester, int32_t spell, int32_t received) const
{
    DonationStatus out;
    const LogicClientAvatar* avatar = m_home != nullptr ? m_home->getAvatar() : nullptr;
    if (avatar == nullptr) {
        return out;
    }
    const LogicSpell* owned = m_home->getSpellByData(spell);
    if (owned == nullptr || owned->getCount() < 1) {
        out.status = DONATE_NOT_OWNED;
        return out;
    }
    // Upgrade cost in the high 32 bits, owned count in the low ones: cost 50 and count 7 give 50 *
    // 2^32 + 7. The unsigned cast keeps the count from spreading sign bits over the cost.
    out.cards = (static_cast<int64_t>(owned->getUpgradeCost()) << 32) | static_cast<uint32_t>(owned->getCount());
    const LogicDonationTimers* timers = m_home->getDonationTimers();
    const int32_t arena = avatar->getArena();
    if (!timers->canDonate(avatar, spell)) {
        out.status = DONATE_REFUSED;
    } else if (timers->getSecondsUntilDonate(arena) >= 1) {
        out.status = DONATE_WAITING;
    } else if (received >= LogicStaticData::getArenaDonateCount(arena, LogicStaticData::getUnitRarity(spell))) {
        out.status = DONATE_REQUEST_FULL;
    } else if (requester == avatar->getAccountId()->toInt64()) {
        out.status = DONATE_OWN_REQUEST;
    } else {
        out.status = DONATE_OK;
    }
    return out;
}

int32_t ClientLogic::getSeasonChest() const
{
    return m_home != nullptr ? m_home->getClientHome()->getSeasonChest() : 0;
}

int32_t ClientLogic::getSeasonBoost() const
{
    return m_home != nullptr ? m_home->getClientHome()->getSeasonBoost() : 0;
}

int32_t ClientLogic::getUnitDisplayLevel(int32_t unit) const
{
    const LogicSpell* card = m_home != nullptr ? m_home->getSpellByData(unit) : nullptr;
    // Level 0's slot is the rarity's offset alone.
    return BattleConfig::getLevelSlot(unit, card != nullptr ? card->getLevel() : 0);
}

// A missing home counts as complete. isTutorialFinishedForConnection() rests on a different test,
// isFinished(), so one must not be swapped for the other.
bool ClientLogic::isTutorialComplete() const
{
    if (m_home == nullptr) {
        return true;
    }
    // The last battle's step counts as done once it is the one chosen next.
    const LogicTutorialProgress* progress = m_home->getTutorialProgress();
    return progress->getCurrentStep() == LogicTutorialProgress::LAST_STEP || progress->getChosenNextStep() == 40;
}

// Sends without a local check. Code 1 stands for a missing home, here and in the two helpers
// below.
int32_t ClientLogic::submitAtHome(LogicCommand& command)
{
    return m_home != nullptr ? submitCommand(command) : 1;
}

// Runs the command in check mode and sends it only when that gives 0, so an action the home
// refuses costs no message.
int32_t ClientLogic::checkThenSubmit(LogicCommand& command)
{
    if (m_home == nullptr) {
        return 1;
    }
    const int32_t code = command.execute(m_home, LogicCommand::MODE_CHECK);
    return code != 0 ? code : submitCommand(command);
}

// With checkOnly set, a caller can ask whether the action would pass and nothing is sent. Without
// it the command goes out with no check made here, so a caller that needs one makes it first, as
// upgradeSpell() does.
int32_t ClientLogic::checkOrSubmit(LogicCommand& command, bool checkOnly)
{
    if (m_home == nullptr) {
        return 1;
    }
    return checkOnly ? command.execute(m_home, LogicCommand::MODE_CHECK) : submitCommand(command);
}

// Takes ownership of command and needs a home. Returns it unchanged when the gold suffices, a
// purchase carrying it when diamonds can cover the gap, or null after releasing it. With a cost of
// 100 and 70 gold, only the missing 30 are priced in diamonds. A missing avatar counts as 0 gold
// and no diamonds.
LogicCommand* ClientLogic::coverGoldCost(LogicCommand* command, int32_t goldCost)
{
    const LogicClientAvatar* avatar = m_home->getAvatar();
    const int32_t gold = avatar != nullptr ? avatar->getGold() : 0;
    if (gold >= goldCost) {
        return command;
    }
    const int32_t diamonds = LogicStaticData::getResourceDiamondCost(goldCost - gold);
    if (avatar == nullptr || !avatar->hasEnoughDiamonds(diamonds)) {
        OwnedClientCommand release(command);
        return nullptr;
    }
    auto* purchase = new LogicBuyResourcesCommand();
    purchase->setCommand(command);
    return purchase;
}

// The command is on the heap because it may end up inside a purchase. A failed check releases it
// here; otherwise it passes through coverGoldCost(), and the unique_ptr frees the result after the
// check or the send.
int32_t ClientLogic::upgradeSpell(int32_t spell, bool checkOnly)
{
    const LogicSpell* owned = m_home != nullptr ? m_home->getSpellByData(spell) : nullptr;
    if (owned == nullptr) {
        return 1;
    }
    auto* upgrade = new LogicUpgradeSpellCommand();
    upgrade->setSpell(spell);
    // The carried command must pass but for its gold: the purchase would
    // otherwise spend diamonds on gold the player never asked for.
    const int32_t own = upgrade->execute(m_home, LogicCommand::MODE_CHECK);
    if (own != 0 && own != kUpgradeGoldShortCode) {
        OwnedClientCommand release(upgrade);
        return own;
    }
    // The price is that of the next level: a card at level 3 is priced for level 4.
    const int32_t cost = LogicStaticData::getUnitUpgradeCost(owned->getLevel() + 1, spell);
    OwnedClientCommand command(coverGoldCost(upgrade, cost));
    if (command == nullptr) {
        return CANNOT_AFFORD;
    }
    return checkOrSubmit(*command, checkOnly);
}

// Buys gold alone, with the same command that coverGoldCost() wraps around another one.
int32_t ClientLogic::buyResources(int32_t amount, bool checkOnly)
{
    if (m_home == nullptr) {
        return 1;
    }
    LogicBuyResourcesCommand command;
    command.setGold(amount);
    return checkOrSubmit(command, checkOnly);
}

// A missing home, shop or item answers CANNOT_AFFORD here, and not 1 as in the other purchases.
int32_t ClientLogic::buyShopCycleItem(const LogicShopCycleItem* item, bool checkOnly)
{
    if (m_home == nullptr || m_home->getShop() == nullptr || item == nullptr) {
        return CANNOT_AFFORD;
    }
    const LogicClientAvatar* avatar = m_home->getAvatar();
    auto* purchase = new LogicBuyShopCycleItemCommand();
    purchase->setItem(*item);
    const int32_t price = item->getCost();
    LogicCommand* built = purchase;
    // An item priced below 1 skips the payment tests. A gold price can be bridged with diamonds
    // once the item's own check passes or fails for gold alone. Any other currency is tested
    // against the diamonds, which must cover the whole price.
    if (price >= 1) {
        if (item->getCurrency() == LogicStaticData::getGoldCurrencyType()) {
            const int32_t own = purchase->execute(m_home, LogicCommand::MODE_CHECK);
            if (own != 0 && own != kShopItemGoldShortCode) {
                OwnedClientCommand release(purchase);
                return own;
            }
            built = coverGoldCost(purchase, price);
        } else if (avatar == nullptr || !avatar->hasEnoughDiamonds(price)) {
            OwnedClientCommand release(purchase);
            built = nullptr;
        }
    }
    // Null here means the price could not be paid, and the command has already been released.
    OwnedClientCommand command(built);
    if (command == nullptr) {
        return CANNOT_AFFORD;
    }
    return checkOrSubmit(*command, checkOnly);
}

int32_t ClientLogic::spellPageOpened(int32_t value)
{
    LogicSpellPageOpenedCommand command;
    command.addSpell(value);
    return submitAtHome(command);
}

int32_t ClientLogic::selectDeck(int32_t index)
{
    LogicSelectDeckCommand command;
    // The index is held to 0..4: 7 selects deck 4 and -1 selects deck 0.
    command.setDeckIndex(std::clamp(index, 0, 4));
    return submitAtHome(command);
}

int32_t ClientLogic::swapSpells(int32_t collectionIndex, int32_t slot)
{
    LogicSwapSpellsCommand command;
    command.setFromCollection(collectionIndex, slot);
    return submitAtHome(command);
}

int32_t ClientLogic::sendSocialButtonPressedCommand(int32_t button)
{
    LogicSocialButtonPressedCommand command;
    command.setButton(button);
    return submitAtHome(command);
}

int32_t ClientLogic::shopOpened()
{
    LogicShopOpenedCommand command;
    return submitAtHome(command);
}

// Returns a flag, 1 when sent and 0 when not, unlike the methods that return a command code with 0
// for success. The home is asked first, so nothing is sent when there is no chest to collect.
int32_t ClientLogic::collectFreeChest()
{
    if (m_home == nullptr || !m_home->getClientHome()->hasFreeChest()) {
        return 0;
    }
    LogicCollectFreeChestCommand command;
    return passedToFlag(submitCommand(command));
}

int32_t ClientLogic::collectMultiWinChest()
{
    if (m_home == nullptr || !m_home->getClientHome()->hasStarChest()) {
        return 0;
    }
    LogicCollectMultiWinChestCommand command;
    return passedToFlag(submitCommand(command));
}

int32_t ClientLogic::claimAchievementReward(int32_t achievement)
{
    LogicClaimAchievementRewardCommand command;
    command.setEntryId(achievement);
    return checkThenSubmit(command);
}

int32_t ClientLogic::unlockBattleChest(int32_t slot)
{
    LogicUnlockBattleChestCommand command;
    command.setChestId(slot);
    return submitAtHome(command);
}

int32_t ClientLogic::speedUpBattleChest(int32_t slot, bool open, bool raiseTier)
{
    LogicSpeedUpBattleChestCommand command;
    command.setChestId(slot);
    command.setOpen(open);
    command.setRaiseTier(raiseTier);
    return submitAtHome(command);
}

int32_t ClientLogic::sendCollectBattleChestCommand(int32_t slot)
{
    LogicCollectBattleChestCommand command;
    command.setChestId(slot);
    return submitAtHome(command);
}

int32_t ClientLogic::visitStoryHome(int32_t story)
{
    LogicVisitStoryHomeCommand command;
    command.setStoryId(story);
    command.setSecondValue(0);
    return submitAtHome(command);
}

int32_t ClientLogic::completeChallenge(int32_t challenge, int32_t outcome)
{
    LogicCompleteChallengeHomeCommand command;
    command.setChallenge(challenge, outcome);
    return submitAtHome(command);
}

// The step travels through setCrowns(). The step shown afterwards is read from the home once the
// command is sent, and not taken from the argument. The bubble is cleared whether or not the send
// worked, but stays when there is no home.
int32_t ClientLogic::completeTutorialStep(int32_t step)
{
    if (m_home == nullptr) {
        return 1;
    }
    LogicCompleteTutorialHomeCommand command;
    command.setCrowns(step);
    const int32_t code = submitCommand(command);
    // A refused step never reaches the home: expecting it would hold the hub
    // until the next home.
    if (code == ClientSession::SEND_OK) {
        m_appFlow->setTutorialStep(m_home->getTutorialProgress()->getChosenNextStep());
    }
    m_appFlow->clearTutorialBubble();
    return code;
}

// Uses the index a fresh command starts with, so that default is kept in the command class alone.
int32_t ClientLogic::collectProgressChest(int32_t& code)
{
    return collectProgressChest(LogicCollectProgressChestCommand().getIndex(), code);
}

// Reports twice: the return value is a 1 or 0 flag, and code receives the reason, which is 1 for a
// missing home.
int32_t ClientLogic::collectProgressChest(int32_t index, int32_t& code)
{
    LogicCollectProgressChestCommand command;
    command.setIndex(index);
    code = checkThenSubmit(command);
    return code == 0 ? 1 : 0;
}

// This method and the chest collectors below check against the home first and return the flag
// form, so a failed check and a failed send both come back as 0.
int32_t ClientLogic::boostChest()
{
    LogicBoostChestCommand command;
    return passedToFlag(checkThenSubmit(command));
}

int32_t ClientLogic::collectSeasonChest()
{
    LogicCollectSeasonChestCommand command;
    return passedToFlag(checkThenSubmit(command));
}

int32_t ClientLogic::collectChallengeChest()
{
    LogicCollectChallengeChestCommand command;
    return passedToFlag(checkThenSubmit(command));
}

int32_t ClientLogic::collectClanChest()
{
    LogicCollectClanChestCommand command;
    return passedToFlag(checkThenSubmit(command));
}

int32_t ClientLogic::updateLastSeenClanCrownChest(const LogicClanChest& clanChest, bool value)
{
    LogicUpdateLastSeenClanCrownChestCommand command;
    command.setClearClaimed(value);
    // The command gets a copy of its own, so the caller's record may change or go away afterwards.
    command.setClanChest(clanChest.clone());
    return passedToFlag(checkThenSubmit(command));
}

// Returns the code itself, with 0 for success, where the methods just above return a flag.
int32_t ClientLogic::resetChallengeLoses()
{
    LogicResetChallengeLosesCommand command;
    return checkThenSubmit(command);
}

int32_t ClientLogic::buyChest(int32_t chest, int32_t arena, int32_t shopItem, bool checkOnly)
{
    LogicBuyChestCommand command;
    command.setChestId(chest);
    command.setArena(arena);
    command.setSpecialOffer(false);
    command.setShopItemId(shopItem);
    return checkOrSubmit(command, checkOnly);
}

// Differs from buyChest() only in marking the purchase as a special offer.
int32_t ClientLogic::buyChestAlternative(int32_t chest, int32_t arena, int32_t shopItem, bool checkOnly)
{
    LogicBuyChestCommand command;
    command.setChestId(chest);
    command.setArena(arena);
    command.setSpecialOffer(true);
    command.setShopItemId(shopItem);
    return checkOrSubmit(command, checkOnly);
}

int32_t ClientLogic::buyResourcePack(int32_t pack, bool checkOnly)
{
    LogicBuyResourcePackCommand command;
    command.setPackId(pack);
    return checkOrSubmit(command, checkOnly);
}

void ClientLogic::requestVisitHome(int32_t high, int32_t low)
{
    if (m_home != nullptr) {
        m_appFlow->requestVisitHome(high, low);
    }
}

bool ClientLogic::isTutorialFinishedForConnection() const
{
    return m_home == nullptr || m_home->getTutorialProgress()->isFinished();
}

// Brings the client back to login after the connection drops. The client state is set before the
// later early returns, so it says connection lost even when a transition or a tutorial battle puts
// off the rest. Otherwise the screens are left or reset, the loss is shown and reported where that
// applies, and then home, battle and connection are taken down.
void ClientLogic::handleConnectionLost()
{
    if (m_session->getState() == 0) {
        return;
    }
    m_clientState = STATE_CONNECTION_LOST;
    if (m_appFlow->isTransitioning()) {
        return;
    }
    const bool switching = m_appFlow->isAccountSwitching();
    // A lost connection during the tutorial battle lets the battle finish.
    if (!isTutorialFinishedForConnection() && !switching && m_appFlow->isStateInStack(ClientAppFlow::STATE_BATTLE)) {
        return;
    }
    bool atLogin = false;
    if (m_appFlow->getTopState() == ClientAppFlow::STATE_LOGIN) {
        // A disconnect the client asked for while at login ends here, with no progress reset and
        // no report.
        if (m_appFlow->isSelfDisconnect()) {
            m_appFlow->clearSelfDisconnect();
            releaseHomeAndBattle(true);
            m_appFlow->teardownServerConnection();
            return;
        }
        m_appFlow->resetLoginProgress();
        atLogin = true;
    } else {
        // The top state is read again before each pop, since popping changes it; login or an empty
        // stack (-1) ends the loop.
        for (int32_t pops = 0; pops < kMaxStatePops; ++pops) {
            const int32_t top = m_appFlow->getTopState();
            if (top == ClientAppFlow::STATE_LOGIN || top == -1) {
                break;
            }
            m_appFlow->popState();
        }
        // No toast on an account switch, nor when the last clock sample is 2 seconds old or newer.
        if (m_platform->getSecondsSinceClockSample() > kToastClockSeconds && !switching) {
            m_platform->showToast(1, kConnectionLostText, kToastWhite, 0.3f);
        }
    }
    if (!m_appFlow->isSelfDisconnect()) {
        m_platform->reportConnectionLost(atLogin);
    }
    // Cleared only after the test above has read it, so the next lost connection is judged afresh.
    m_appFlow->clearSelfDisconnect();
    releaseHomeAndBattle(true);
    m_appFlow->teardownServerConnection();
}

// Going to the background stores the time and coming back uses it up. Zero means no stored time,
// so a return without a logged-in departure only resets the server timers.
void ClientLogic::onAppStateChanged(bool background)
{
    m_session->resetServerTimers();
    if (background) {
        if (m_session->isLoggedIn()) {
            m_backgroundSince = m_platform->getUnixSeconds();
        }
        return;
    }
    if (m_backgroundSince == 0) {
        return;
    }
    // A clock set back counts as no time away.
    const int64_t away = m_platform->getUnixSeconds() - m_backgroundSince;
    m_backgroundSince = 0;
    // A longer absence drops the connection; a shorter one, the limit itself included, is made up
    // by the session. Testing the limit first also bounds the value before it is narrowed to 32
    // bits.
    if (away > MAX_BACKGROUND_SECONDS) {
        m_appFlow->disconnectServer();
    } else {
        m_session->catchUp(static_cast<int32_t>(away > 0 ? away : 0));
    }
}

// Rebuilds the whole set of reminders from the current home. Pending ones are cancelled first, so
// repeated calls do not pile up, and a client without a home or shop ends with none. Delays are in
// seconds from now; the blocks that follow a running timer add their later reminders to the time
// left on it.
void ClientLogic::scheduleLocalNotifications()
{
    ClientPlatform& platform = *m_platform;
    platform.cancelAllNotifications();
    if (m_home == nullptr || m_home->getShop() == nullptr) {
        return;
    }
    const LogicClientAvatar* avatar = m_home->getAvatar();
    const LogicClientHome* chests = m_home->getClientHome();
    const LogicShop* shop = m_home->getShop();
    auto schedule = [&platform](int32_t text, int32_t delay) { platform.scheduleNotification(clientText(text), delay); };
    auto scheduleTitled = [&platform](const String& title, int32_t text, int32_t delay) {
        platform.scheduleNotification(title, clientText(text), delay);
    };

    // This extra reminder after one day is for a player whose battle count equals the tutorial's.
    // The four after it have no condition and come at 2, 5 and 14 days and at 208 days 8 hours.
    if (avatar != nullptr && avatar->getBattleCount() == LogicTutorialProgress::getTutorialBattleCount()) {
        schedule(531, 86400);
    }
    schedule(531, 172800);
    scheduleTitled(clientText(532), 533, 432000);
    scheduleTitled(clientText(532), 534, 1209600);
    scheduleTitled(clientText(532), 535, 18000000);

    // The free chest: when the running one is ready and when the next one is.
    String freeTitle = clientText(519);
    String freeText = clientText(520);
    // Both strings get the bonus, since one is the title of the ready notice and the other the
    // text of the reminder a day later.
    if (chests->getFreeChestsBoosted() > 0) {
        const String suffix = bonusSuffix(LogicClientHome::FREE_CHEST_BOOST);
        freeTitle += suffix;
        freeText += suffix;
    }
    // With 600 seconds left and an unlock time of 14400, notices come at 600 and 15000 and again a
    // day after each. When no time is left, only the second pair is set.
    const int32_t freeLeft = chests->getFreeChestTimer().getRemainingSeconds();
    const int32_t freeNext = freeLeft + LogicStaticData::getChestUnlockSeconds(2, 0, 0);
    if (freeLeft > 0) {
        platform.scheduleNotification(freeTitle, clientText(884), freeLeft);
        platform.scheduleNotification(freeText, freeLeft + 86400);
    }
    if (freeNext > 0) {
        platform.scheduleNotification(freeTitle, clientText(884), freeNext);
        platform.scheduleNotification(freeText, freeNext + 86400);
    }

    // One pass finds the unlocking chest that is ready soonest, and notes whether there is any
    // chest at all and any still waiting to be started. On equal times the lower slot wins.
    const LogicChest* unlocking = nullptr;
    bool anyChest = false;
    bool anyLocked = false;
    for (int32_t slot = 0; slot < LogicClientHome::getChestSlotCount(); ++slot) {
        const LogicChest* chest = chests->getChestSlot(slot);
        if (chest == nullptr) {
            continue;
        }
        anyChest = true;
        if (chest->isUnlocking()) {
            if (unlocking == nullptr || chest->getRemainingUnlockSeconds() < unlocking->getRemainingUnlockSeconds()) {
                unlocking = chest;
            }
        } else if (!chest->isUnlocked()) {
            anyLocked = true;
        }
    }
    if (unlocking != nullptr) {
        String title = clientText(unlockingChestTitle(unlocking->getType()));
        if (unlocking->getBoost() > 0) {
            title += bonusSuffix(unlocking->getBoost());
        }
        const int32_t left = unlocking->getRemainingUnlockSeconds();
        // The repeats come 6 hours, 36 hours, 12.5 days and 187.5 days after the chest is ready:
        // 3600 seconds left give 3600, 25200, 133200, 1083600 and 16203600.
        for (int32_t after : {0, 21600, 129600, 1080000, 16200000}) {
            scheduleTitled(title, 884, left + after);
        }
    } else if (anyLocked) {
        // Reached only when nothing is unlocking: a player with a chest left to start is reminded
        // after 5 minutes, 6 hours and 4 days.
        scheduleTitled(clientText(514), 516, 300);
        schedule(518, 21600);
        schedule(518, 345600);
    }
    // The slots are all empty. These reminders, at 6 hours, 1 day and 3 days 14 hours, wait for a
    // finished tutorial.
    if (!anyChest && m_home->getTutorialProgress()->isFinished()) {
        for (int32_t delay : {21600, 86400, 309600}) {
            scheduleTitled(clientText(958), 959, delay);
        }
    }

    const int32_t starLeft = chests->getStarTimerSeconds();
    // The timer alone is not enough: it must also be in its cooldown. The repeats come 1, 3 and 12
    // days after it ends.
    if (starLeft > 0 && chests->isStarCooldown()) {
        scheduleTitled(clientText(521), 522, starLeft);
        for (int32_t after : {86400, 259200, 1036800}) {
            schedule(523, starLeft + after);
        }
    }

    const LogicDonationTimers* donations = m_home->getDonationTimers();
    const int32_t requestLeft = donations->getRequestRemainingSeconds();
    // These need an avatar in an alliance, a request wait still running and a donation limit not
    // yet reached.
    if (avatar != nullptr && requestLeft > 0 && !donations->isDonateLimitReached(avatar->getArena()) &&
        avatar->isInAlliance()) {
        schedule(524, requestLeft);
        schedule(525, requestLeft + 86400);
        schedule(525, requestLeft + 259200);
    }

    const int64_t serverNow = getServerSeconds();
    // Computed in 64 bits and bounded before the cast. An event that has started, or starts within
    // 300 seconds, gets no reminder.
    const int64_t eventIn = static_cast<int64_t>(m_home->getSurvivalProgress()->getEventStart()) - serverNow;
    if (eventIn > 300 && eventIn <= INT32_MAX) {
        schedule(1912, static_cast<int32_t>(eventIn));
    }

    const int32_t shopLeft = shop->getRemainingSeconds();
    const int32_t offerDays = platform.getSpecialOfferDays();
    if (isTutorialComplete() && offerDays > 0) {
        // The offer's days plus the shop time left, less 16 hours: 1 day with 3600 seconds left
        // gives 32400.
        schedule(874, offerDays * 86400 + shopLeft - 57600);
        platform.reportSpecialOffer(offerDays, platform.getSpecialOffer());
    }
    // The shop time left plus 7 days 8 hours, less one day for each shop day: day 2 with 3600
    // seconds left gives 464400.
    schedule(1860, shopLeft - shop->getShopDay() * 86400 + 633600);
}

} // namespace kv
