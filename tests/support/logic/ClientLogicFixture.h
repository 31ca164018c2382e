#pragma once

// A kv::ClientLogic at home with the played-in sample home, the recording
// stand-ins, and the session's home level: the tick, and the command manager
// that runs the submitted records at their tick as the server would.

#include "support/HomeFixture.h"
#include "support/ScriptedHome.h"
#include "support/logic/ClientLogicTestSupport.h"

#include "logic/commands/debug/LogicDebugCommand.h"

#include <gtest/gtest.h>

namespace clienttest {

class ClientLogicTest : public hometest::HomeTest {
protected:
    void SetUp() override
    {
        hometest::HomeTest::SetUp();
        ASSERT_TRUE(hometest::scriptHome(*home, *avatar));
        session.level = &level;
        session.manager = &manager;
        listener = new ServerCommandListener();
        manager.setListener(listener);
        level.tick = 10;
        level.level = home.get();
        logic.enterHome(home.release());
    }
    void TearDown() override
    {
        manager.destruct();
        logic.releaseHomeAndBattle(true);
        hometest::HomeTest::TearDown();
    }

    LogicGameHome* clientHome() const { return logic.getHome(); }
    // Runs the queued records of the current tick, then one home tick.
    void runTick()
    {
        manager.executeCommands();
        clientHome()->tick();
        ++level.tick;
    }
    // A new shop day with its items, as the server's day change brings it.
    void nextShopDay()
    {
        LogicDebugCommand day(LogicDebugCommand::ACTION_CHANGE_SHOP_SEED);
        ASSERT_EQ(day.execute(clientHome(), LogicCommand::MODE_EXECUTE), 0);
    }

    RecordingClientSession session;
    RecordingClientAppFlow appFlow;
    RecordingClientPlatform platform;
    RecordingClientBattleView battleView;
    commandtest::TestCommandLevel level;
    LogicCommandManager manager{&level};
    ServerCommandListener* listener = nullptr; // owned by the manager
    kv::ClientLogic logic{
        kv::ClientServices{.session = &session, .appFlow = &appFlow, .platform = &platform, .battleView = &battleView}};
};

} // namespace clienttest
