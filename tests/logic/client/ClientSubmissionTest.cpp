/*
 * Exercises the path from a player action to a queued command. An action on ClientLogic returns a
 * check code or sends an encoded record through the session, and the command manager holds the
 * work until its tick. The tests read session.sent for what left, the manager's count for what
 * waits and, after runTick, the listener's codes for the outcome. Within a test the avatar, home
 * and session are shared by the steps, so balances and card counts must be set before the action
 * that depends on them. Passing true as the last argument of an upgrade or purchase asks for the
 * answer alone and sends nothing.
 */
#include "support/logic/ClientLogicFixture.h"

#include "logic/cards/LogicSpell.h"
#include "logic/chests/LogicClanChest.h"
#include "logic/commands/home/LogicBuyResourcesCommand.h"
#include "logic/commands/home/LogicBuyShopCycleItemCommand.h"
#include "logic/commands/home/LogicShopOpenedCommand.h"
#include "logic/commands/home/LogicUpgradeSpellCommand.h"
#include "logic/home/LogicGameHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycle.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "codec/ByteStream.h"

#include <functional>
#include <memory>

namespace {

using clienttest::ClientLogicTest;

// Commands need destruct() before delete, so a plain unique_ptr would skip a step. This deleter
// keeps the two together on each exit from a test, including an early return from a failed ASSERT.
struct SubmittedCommandDeleter {
    void operator()(LogicCommand* command) const
    {
        command->destruct();
        delete command;
    }
};
using SubmittedOwnedCommand = std::unique_ptr<LogicCommand, SubmittedCommandDeleter>;

// The command a sent record carries, decoded by the game's table.
SubmittedOwnedCommand decodeSent(const LogicEncodedCommand& record)
{
    // The decoded command is a new object the caller must release, hence the owning wrapper. The
    // tests check it against null before use.
    return SubmittedOwnedCommand(
        kv::ClientLogic::decodeCommand(record.getType(), record.getPayload(), record.getPayloadLength()));
}

} // namespace

// Each refusal must come before any side effect: nothing sent, the pending slot as it was, and
// nothing queued for a later tick.
TEST_F(ClientLogicTest, SubmissionRefusalsLeaveNoTrace)
{
    // setUp spoils one condition of a session that could otherwise send, and code is the refusal
    // expected from submitCommand.
    struct Case {
        const char* name;
        std::function<void(clienttest::RecordingClientSession&)> setUp;
        int32_t code;
    };
    // The last case takes the pending slot with a real beginCommandSend, which has to succeed with
    // 0 for the following refusal with 5 to mean anything.
    const Case cases[] = {
        {"not running", [](auto& s) { s.state = 1; }, 2},
        {"full update pending", [](auto& s) { s.fullUpdatePending = true; }, 3},
        {"no connection", [](auto& s) { s.connected = false; }, 4},
        {"already pending", [](auto& s) { ASSERT_EQ(s.beginCommandSend(520), 0); }, 5},
    };
    for (const Case& c : cases) {
        // A new session for each case keeps one broken condition from leaking into the next. The
        // level and manager are the fixture's own and stay shared.
        clienttest::RecordingClientSession refusing;
        refusing.level = &level;
        refusing.manager = &manager;
        c.setUp(refusing);
        // Read after setUp, because the "already pending" case has by then filled the slot.
        // Comparing with this value instead of null also proves that a refused submission does not
        // release a send already in progress.
        const LogicEncodedCommand* const pendingBefore = refusing.pending;
        kv::ClientLogic client(kv::ClientServices{&refusing, &appFlow, &platform});
        LogicShopOpenedCommand command;
        EXPECT_EQ(client.submitCommand(command), c.code) << c.name;
        EXPECT_TRUE(refusing.sent.empty()) << c.name;
        EXPECT_EQ(refusing.pending, pendingBefore) << c.name;
        // The manager outlives the loop, so a record queued by an earlier case would still show up
        // here.
        EXPECT_EQ(manager.getCommandCount(), 0) << c.name;
    }
}

// Follows one accepted command all the way: stamped, encoded, sent, queued, then executed with
// code 0.
TEST_F(ClientLogicTest, SubmittedCommandCarriesTheAccountAndRunsAtItsTick)
{
    LogicShopOpenedCommand command;
    ASSERT_EQ(logic.submitCommand(command), 0);
    ASSERT_EQ(session.sent.size(), 1u);
    const LogicEncodedCommand& record = *session.sent[0];
    EXPECT_EQ(record.getType(), 520);
    EXPECT_EQ(record.getExecuteTick(), 10);
    // The account is written into the caller's own command object. The check on the decoded copy
    // below proves that it was there before encoding, so the payload carries it too.
    EXPECT_EQ(command.getExecutorAccountId().toInt64(), session.accountId);
    SubmittedOwnedCommand decoded = decodeSent(record);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->getExecutorAccountId().toInt64(), session.accountId);
    // The slot is free again as soon as submission returns. If it stayed taken, the next command
    // would be refused with 5.
    EXPECT_EQ(session.pending, nullptr);

    // Submitting does not execute: the record waits in the manager until runTick, which removes it
    // and reports a single result code.
    EXPECT_EQ(manager.getCommandCount(), 1);
    runTick();
    EXPECT_EQ(manager.getCommandCount(), 0);
    EXPECT_EQ(listener->codes, (std::vector<int32_t>{0}));
}

// An error from the session's finishing step goes back to the caller unchanged, and the slot must
// still be released, or one failure would block all later commands.
TEST_F(ClientLogicTest, FailedAttachIsReturnedAndFreesTheSlot)
{
    session.finishCode = 7;
    LogicShopOpenedCommand command;
    EXPECT_EQ(logic.submitCommand(command), 7);
    EXPECT_EQ(session.pending, nullptr);
    session.finishCode = 0;
    // The same command object can be submitted again after a failure. One entry in sent afterwards
    // shows that the failed attempt left no record there.
    EXPECT_EQ(logic.submitCommand(command), 0);
    EXPECT_EQ(session.sent.size(), 1u);
}

// When gold is short but diamonds cover the gap, one buy-resources command carries the upgrade
// inside it, so the purchase and the upgrade run together at one tick.
TEST_F(ClientLogicTest, UpgradeShortOfGoldBuysTheGoldInTheSameCommand)
{
    LogicSpell* spell = clientHome()->getSpellByData(0);
    spell->setCount(1000);
    // Raises the card until its next upgrade costs more than 150 gold, so that cost - 150 below is
    // a positive balance. With a cost of 400 the avatar gets 250 gold and is short by exactly 150.
    // The loop also ends at the maximum level, which the assertions after it rule out.
    while (LogicStaticData::getUnitUpgradeCost(spell->getLevel() + 1, 0) <= 150 && !spell->isMaxLevel()) {
        spell->setLevel(spell->getLevel() + 1);
    }
    const int32_t cost = LogicStaticData::getUnitUpgradeCost(spell->getLevel() + 1, 0);
    ASSERT_GT(cost, 150);
    ASSERT_TRUE(spell->canUpgrade());
    avatar->setCommodityCount(0, LogicAvatar::GOLD, cost - 150);
    // The price covers the missing 150 gold, not the whole upgrade cost.
    const int32_t price = LogicStaticData::getResourceDiamondCost(150);
    // One diamond below the price is the tightest refusal; the exact price further down is the
    // tightest success.
    avatar->setDiamonds(price - 1);
    avatar->setFreeDiamonds(0);

    EXPECT_EQ(logic.upgradeSpell(0, false), kv::ClientLogic::CANNOT_AFFORD);
    EXPECT_TRUE(session.sent.empty());

    avatar->setDiamonds(price);
    // The check-only call gives the same 0 as the real one but sends nothing, so the real call
    // after it still finds the balance and the slot untouched.
    EXPECT_EQ(logic.upgradeSpell(0, true), 0);
    EXPECT_TRUE(session.sent.empty());
    ASSERT_EQ(logic.upgradeSpell(0, false), 0);
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0]->getType(), LogicBuyResourcesCommand::TYPE);
    SubmittedOwnedCommand decoded = decodeSent(*session.sent[0]);
    ASSERT_NE(decoded, nullptr);
    // The static_cast relies on the record type compared just above; the decoded object has to be
    // a LogicBuyResourcesCommand for getCommand to be valid.
    const LogicCommand* inner = static_cast<const LogicBuyResourcesCommand&>(*decoded).getCommand();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getCommandType(), 504);
    EXPECT_EQ(static_cast<const LogicUpgradeSpellCommand*>(inner)->getSpell(), 0);

    // Run at its tick: the gold is bought, the card rises, the diamonds are gone.
    const int32_t levelBefore = spell->getLevel();
    runTick();
    EXPECT_EQ(listener->codes, (std::vector<int32_t>{0}));
    EXPECT_EQ(spell->getLevel(), levelBefore + 1);
    EXPECT_EQ(avatar->getDiamonds(), 0);
}

// Covers which refusal wins when several apply, and the plain upgrade that needs no purchase.
TEST_F(ClientLogicTest, UpgradeRefusals)
{
    // Ample gold rules out a shortage as the reason for the next two refusals.
    avatar->setCommodityCount(0, LogicAvatar::GOLD, 1000000);
    EXPECT_EQ(logic.upgradeSpell(99, false), 1); // not owned
    // Too few cards: the carried command's own code, even when gold is short.
    clientHome()->getSpellByData(0)->setCount(0);
    EXPECT_EQ(logic.upgradeSpell(0, false), 5);
    avatar->setCommodityCount(0, LogicAvatar::GOLD, 0);
    // Diamonds could now pay for the missing gold, yet the result is still 5: the card count
    // decides before any conversion is offered.
    avatar->setDiamonds(100000);
    EXPECT_EQ(logic.upgradeSpell(0, false), 5);
    EXPECT_TRUE(session.sent.empty());

    // With enough gold the upgrade goes alone.
    clientHome()->getSpellByData(0)->setCount(100);
    avatar->setCommodityCount(0, LogicAvatar::GOLD, 1000000);
    ASSERT_EQ(logic.upgradeSpell(0, false), 0);
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0]->getType(), 504);
}

// A shop item is paid in its own currency, and a gold shortfall can be covered with diamonds in
// the same way as for an upgrade.
TEST_F(ClientLogicTest, ShopItemPaidInGoldOrDiamonds)
{
    nextShopDay();
    const LogicShopCycle* cycle = clientHome()->getShop()->getCycle();
    const LogicShopCycleItem* inGold = nullptr;
    const LogicShopCycleItem* inDiamonds = nullptr;
    for (int32_t i = 0; i < cycle->getItemCount(); ++i) {
        const LogicShopCycleItem* item = cycle->getItem(i);
        // A cost of at least 2 leaves a non-zero balance when one unit is taken off for the
        // refusal checks. Items whose slot index differs from their position are passed over.
        if (item->getSlotIndex() != i || item->getCost() < 2) {
            continue;
        }
        // The first match of each kind is kept, since the assignment below falls back to the
        // pointer already stored. Whatever is not priced in gold lands in inDiamonds.
        const bool gold = item->getCurrency() == LogicStaticData::getGoldCurrencyType();
        (gold ? inGold : inDiamonds) = (gold ? inGold : inDiamonds) != nullptr ? (gold ? inGold : inDiamonds) : item;
    }
    // A gold item is required, while a diamond item is optional and its checks are skipped when
    // the day has none.
    ASSERT_NE(inGold, nullptr);

    EXPECT_EQ(logic.buyShopCycleItem(nullptr, false), kv::ClientLogic::CANNOT_AFFORD);
    avatar->setCommodityCount(0, LogicAvatar::GOLD, inGold->getCost() - 1);
    avatar->setDiamonds(0);
    avatar->setFreeDiamonds(0);
    EXPECT_EQ(logic.buyShopCycleItem(inGold, false), kv::ClientLogic::CANNOT_AFFORD);
    // Only one gold is missing, so the price of one gold is enough. Exactly that amount is
    // granted, and the balance of 0 after the tick proves that nothing more was taken.
    avatar->setDiamonds(LogicStaticData::getResourceDiamondCost(1));
    ASSERT_EQ(logic.buyShopCycleItem(inGold, false), 0);
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0]->getType(), LogicBuyResourcesCommand::TYPE);
    runTick();
    EXPECT_EQ(listener->codes, (std::vector<int32_t>{0}));
    EXPECT_TRUE(cycle->isItemPurchased(inGold));
    EXPECT_EQ(avatar->getDiamonds(), 0);

    if (inDiamonds != nullptr) {
        avatar->setDiamonds(inDiamonds->getCost() - 1);
        EXPECT_EQ(logic.buyShopCycleItem(inDiamonds, false), kv::ClientLogic::CANNOT_AFFORD);
        avatar->setDiamonds(inDiamonds->getCost());
        EXPECT_EQ(logic.buyShopCycleItem(inDiamonds, true), 0);
        // The diamond purchase goes out as the bare shop command, with no resource purchase around
        // it.
        ASSERT_EQ(logic.buyShopCycleItem(inDiamonds, false), 0);
        EXPECT_EQ(session.sent.back()->getType(), LogicBuyShopCycleItemCommand::TYPE);
    }
}

// Runs the actions through one table and compares both the returned code and the record sent. The
// two are independent: the free chest returns 1 and still submits 509, while a missing star chest
// returns 0 and submits nothing.
TEST_F(ClientLogicTest, EveryActionSubmitsItsCommandOrItsCheckCode)
{
    // Balances are high enough that the purchases in the table are not refused for lack of funds.
    avatar->setCommodityCount(0, LogicAvatar::GOLD, 100000);
    avatar->setDiamonds(10000);
    LogicClanChest clanChest;
    int32_t progressCode = -7;
    struct Case {
        const char* name;
        std::function<int32_t()> action;
        int32_t result;
        int32_t type; // -1: nothing submitted
    };
    // The rows share one session and run in this order. runTick is not called, so the submitted
    // commands stay queued and a later row does not see their effects.
    const Case cases[] = {
        {"spell page", [&] { return logic.spellPageOpened(40); }, 0, 513},
        {"social button", [&] { return logic.sendSocialButtonPressedCommand(1); }, 0, 549},
        {"shop opened", [&] { return logic.shopOpened(); }, 0, 520},
        {"unlock", [&] { return logic.unlockBattleChest(1); }, 0, 502},
        {"speed up", [&] { return logic.speedUpBattleChest(1, true, false); }, 0, 505},
        {"collect battle chest", [&] { return logic.sendCollectBattleChestCommand(1); }, 0, 503},
        {"story", [&] { return logic.visitStoryHome(2); }, 0, 553},
        {"challenge", [&] { return logic.completeChallenge(1, 2); }, 0, 550},
        {"tutorial step", [&] { return logic.completeTutorialStep(0); }, 0, 506},
        {"buy resources", [&] { return logic.buyResources(500, false); }, 0, 507},
        {"buy resources, check", [&] { return logic.buyResources(500, true); }, 0, -1},
        {"buy chest", [&] { return logic.buyChest(4, 0, 0, false); }, 0, 516},
        {"buy chest, alternative", [&] { return logic.buyChestAlternative(4, 0, 0, false); }, 0, 516},
        {"resource pack", [&] { return logic.buyResourcePack(0, false); }, 0, 517},
        {"free chest", [&] { return logic.collectFreeChest(); }, 1, 509},
        {"star chest, none", [&] { return logic.collectMultiWinChest(); }, 0, -1},
        {"season chest, none", [&] { return logic.collectSeasonChest(); }, 0, -1},
        {"challenge chest, none", [&] { return logic.collectChallengeChest(); }, 0, -1},
        {"clan chest, none", [&] { return logic.collectClanChest(); }, 0, -1},
        {"progress chest, none", [&] { return logic.collectProgressChest(progressCode); }, 0, -1},
        {"reset challenge loses", [&] { return logic.resetChallengeLoses(); }, 4, -1},
        {"achievement, none", [&] { return logic.claimAchievementReward(7); }, 4, -1},
        {"clan crown chest", [&] { return logic.updateLastSeenClanCrownChest(clanChest, true); }, 0, -1},
    };
    for (const Case& c : cases) {
        // sent keeps growing across the rows, so each one is measured against the size just before
        // its own action.
        const size_t before = session.sent.size();
        EXPECT_EQ(c.action(), c.result) << c.name;
        if (c.type < 0) {
            EXPECT_EQ(session.sent.size(), before) << c.name;
        } else {
            ASSERT_EQ(session.sent.size(), before + 1) << c.name;
            EXPECT_EQ(session.sent.back()->getType(), c.type) << c.name;
        }
    }
    EXPECT_NE(progressCode, 0);
    // Over the whole table the app flow gets these two calls in this order; completing tutorial
    // step 0 is announced as 50.
    EXPECT_EQ(appFlow.calls, (std::vector<std::string>{"tutorialStep 50", "clearBubble"}));
}

// The expected tutorial step is what the hub waits for before it runs the
// guide: a step the session refused never arrives, so it is not expected.
TEST_F(ClientLogicTest, TutorialStepIsExpectedOnlyWhenTheCommandLeft)
{
    // Counts recorded calls that begin with "tutorialStep ". rfind with position 0 can match at
    // the start only, which makes it a prefix test.
    const auto expected = [this] {
        int32_t count = 0;
        for (const std::string& call : appFlow.calls)
            count += call.rfind("tutorialStep ", 0) == 0 ? 1 : 0;
        return count;
    };
    // The same refusal as in the submission table, code 3, here reached through an action that
    // also has a side effect on the app flow.
    session.fullUpdatePending = true;
    EXPECT_EQ(logic.completeTutorialStep(0), 3);
    EXPECT_EQ(expected(), 0);
    EXPECT_TRUE(session.sent.empty());

    session.fullUpdatePending = false;
    ASSERT_EQ(logic.completeTutorialStep(0), 0);
    EXPECT_EQ(expected(), 1);
    EXPECT_EQ(session.sent.size(), 1u);
}
