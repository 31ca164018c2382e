// A scripted day of player actions goes through kv::ClientLogic, which
// submits them to the recording session; the client's home runs them at their
// tick. A second home from the same start receives the sent records as the
// server does and runs them through its own command manager. Both must end
// byte for byte the same.

#include "support/logic/ClientLogicFixture.h"

#include "logic/cards/LogicSpell.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycle.h"
#include "logic/shop/LogicShopCycleItem.h"

#include <functional>

namespace {

// Holds the server's side next to the client's side of the base fixture: its own avatar, home,
// level and command manager. Commands reach it only as clones of what the session recorded, so any
// difference at the end comes from running them.
class ClientServerDay : public clienttest::ClientLogicTest {
protected:
    void SetUp() override
    {
        clienttest::ClientLogicTest::SetUp();
        serverAvatar.reset(LogicClientAvatar::createNewAvatar());
        serverAvatar->setChangeListener(new RecordingAvatarChangeListener());
        serverHome.reset(new LogicGameHome());
        serverHome->setAvatar(serverAvatar.get());
        ASSERT_TRUE(hometest::scriptHome(*serverHome, *serverAvatar));
        serverListener = new clienttest::ServerCommandListener();
        serverManager.setListener(serverListener);
        serverLevel.level = serverHome.get();
        // Commands run at their tick, so both sides must count from the same one.
        serverLevel.tick = level.tick;
        for (LogicClientAvatar* a : {avatar.get(), serverAvatar.get()}) {
            a->setCommodityCount(0, LogicAvatar::GOLD, 30);
            a->setDiamonds(400);
            a->setFreeDiamonds(100);
        }
        for (LogicGameHome* h : {clientHome(), serverHome.get()}) {
            LogicDebugCommand day(LogicDebugCommand::ACTION_CHANGE_SHOP_SEED);
            // Executed directly on each home, past both managers, so it appears neither among the
            // sent commands nor in the result codes.
            ASSERT_EQ(day.execute(h, LogicCommand::MODE_EXECUTE), 0);
            h->getSpellByData(0)->setCount(40);
            h->getSpellByData(3)->setCount(40);
        }
        // If the two sides differed here, the comparison at the end of the day would mean nothing.
        ASSERT_EQ(stateOf(*clientHome(), *avatar), stateOf(*serverHome, *serverAvatar));
    }
    void TearDown() override
    {
        // The manager goes first because its level points at the home, and the home goes before
        // the avatar it refers to.
        serverManager.destruct();
        serverHome.reset();
        serverAvatar.reset();
        clienttest::ClientLogicTest::TearDown();
    }

    // Joins the encoded home and the encoded avatar into one byte string, so a difference in
    // either shows. Only the bytes up to the stream's offset are taken, not its whole buffer.
    static hometest::HomeBytes stateOf(LogicGameHome& home, const LogicClientAvatar& who)
    {
        hometest::HomeBytes bytes = hometest::encodeHome(home);
        ByteStream stream(64);
        EXPECT_TRUE(who.encode(stream));
        bytes.bytes.insert(bytes.bytes.end(), stream.getByteArray(), stream.getByteArray() + stream.getOffset());
        bytes.checksum = home.getChecksum();
        return bytes;
    }

    // One tick on both sides; the server receives what was sent so far.
    void tickBoth()
    {
        // The index persists between ticks, so each sent command is forwarded once. The server
        // gets a clone because the session keeps its own record. Forwarding comes before the tick,
        // so that a command due in this tick is there on both sides.
        while (forwarded < session.sent.size()) {
            serverManager.addCommand(session.sent[forwarded++]->clone(), 0);
        }
        runTick();
        serverManager.executeCommands();
        serverHome->tick();
        ++serverLevel.tick;
    }

    // Returns -1 for an empty slot, and the action is then still called with that id.
    int32_t chestIdInSlot(int32_t slot) const
    {
        const LogicChest* chest = clientHome()->getClientHome()->getChestSlot(slot);
        return chest != nullptr ? chest->getId() : -1;
    }
    const LogicShopCycleItem* shopItem(int32_t index) const
    {
        const LogicShopCycle* cycle = clientHome()->getShop()->getCycle();
        return index < cycle->getItemCount() ? cycle->getItem(index) : nullptr;
    }

    std::unique_ptr<LogicClientAvatar> serverAvatar;
    hometest::OwnedHome serverHome;
    commandtest::TestCommandLevel serverLevel;
    // Takes the address of serverLevel, which therefore has to be declared above it.
    LogicCommandManager serverManager{&serverLevel};
    clienttest::ServerCommandListener* serverListener = nullptr; // owned by the manager
    size_t forwarded = 0;
};

} // namespace

TEST_F(ClientServerDay, ClientAndServerEndTheSame)
{
    const hometest::HomeBytes start = stateOf(*clientHome(), *avatar);
    // Actions of a day, each followed by some ticks; an hour passes between
    // rounds on both sides.
    const std::vector<std::function<void()>> actions = {
        [&] { logic.shopOpened(); },
        [&] { logic.unlockBattleChest(chestIdInSlot(0)); },
        [&] { logic.upgradeSpell(0, false); },
        [&] { logic.spellPageOpened(40); },
        [&] { logic.buyShopCycleItem(shopItem(0), false); },
        [&] { logic.speedUpBattleChest(chestIdInSlot(2), true, false); },
        [&] { logic.sendCollectBattleChestCommand(chestIdInSlot(2)); },
        [&] { logic.sendSocialButtonPressedCommand(1); },
        [&] { logic.upgradeSpell(3, false); },
        [&] { logic.buyResources(300, false); },
        [&] { logic.collectFreeChest(); },
        [&] { logic.collectMultiWinChest(); },
        [&] { logic.boostChest(); },
        [&] { logic.buyShopCycleItem(shopItem(1), false); },
        [&] { logic.sendCollectBattleChestCommand(chestIdInSlot(0)); },
        [&] { logic.buyShopCycleItem(shopItem(2), false); },
    };
    for (int32_t hour = 0; hour < 24; ++hour) {
        // There are 16 actions for 24 hours, so the first eight run twice: hour 16 starts again at
        // index 0.
        actions[hour % actions.size()]();
        // Gives the command time to run on both sides before the clock jumps an hour.
        for (int32_t t = 0; t < 40; ++t) {
            tickBoth();
        }
        clientHome()->fastForward(3600, -1);
        serverHome->fastForward(3600, -1);
    }
    tickBoth();

    EXPECT_EQ(manager.getCommandCount(), 0);
    EXPECT_EQ(serverManager.getCommandCount(), 0);
    EXPECT_EQ(listener->codes, serverListener->codes);
    const auto succeeded = std::count(serverListener->codes.begin(), serverListener->codes.end(), 0);
    // Two sides that reject every command would also end the same, so at least 12 of them must
    // succeed.
    EXPECT_GE(succeeded, 12) << "the day must change the home";
    // The server must report one result for each command sent, with none lost or run twice.
    EXPECT_EQ(serverListener->codes.size(), session.sent.size());
    const hometest::HomeBytes client = stateOf(*clientHome(), *avatar);
    EXPECT_NE(client, start);
    EXPECT_EQ(client, stateOf(*serverHome, *serverAvatar));
}
