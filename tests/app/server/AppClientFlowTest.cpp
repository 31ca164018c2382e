/*
 * Checks the application's side of the client flow: state stack questions, connection calls, the
 * stored tutorial step and messages sent with no server connected. The flow works on global state,
 * namely the state machine, the save providers, the local data and the user directories. The
 * fixture sets these up for each test and puts them back afterwards, using a temporary folder for
 * the save file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/save/LocalSave.h"
#include "app/server/AppClientFlow.h"
#include "app/states/StandInStates.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/system/File.h"
#include "logic/LogicBattleEvent.h"
#include "protocol/wire/session/SendBattleEventMessage.h"
#include "support/app/RecordingAppServices.h"
#include "support/app/SaveFileGenerator.h"

namespace {

class AppClientFlowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into this array, so it has to be a writable copy and not a
        // pointer to the literal.
        char pattern[] = "/tmp/kv_flow_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        f::File::setUserDirectories(m_dir.c_str(), m_dir.c_str());
        f::StateMachine::init(67);
        // These are the ids the stack test pushes or asks about. The states are handed over here
        // and released by deleteAllStates in TearDown.
        for (int32_t id : {0, 20, 34, 45}) {
            f::StateMachine::registerState(id, new kv::StandInState(id, "stand-in"));
        }
        // Both providers must be set, since saveLocalData writes nothing and returns -1 when one
        // is missing.
        kv::setSaveProviders(&social, &centre);
        kv::localData() = kv::LocalData{};
    }
    void TearDown() override
    {
        f::StateMachine::deleteAllStates();
        kv::setSaveProviders(nullptr, nullptr);
        kv::localData() = kv::LocalData{};
        f::File::setUserDirectories(nullptr, nullptr);
        std::filesystem::remove_all(m_dir);
    }
    apptest::RecordingAppServices services;
    savetest::RecordingSaveProvider social;
    kv::NullSaveProvider centre;
    kv::AppClientFlow flow;
    std::string m_dir;
};

TEST_F(AppClientFlowFixture, StackQuestionsAndConnectionGoThroughTheApplication)
{
    f::StateMachine::pushInitial(34);
    f::StateMachine::push(0, 0);
    f::StateMachine::push(20, 1);
    EXPECT_EQ(flow.getTopState(), 20);
    EXPECT_TRUE(flow.isStateInStack(34));
    EXPECT_FALSE(flow.isStateInStack(45));
    // The stack holds 34, 0, 20 from the bottom. The first two pops leave 34 alone, and the third
    // changes nothing.
    flow.popState();
    flow.popState();
    flow.popState();  // the last entry stays
    EXPECT_EQ(flow.getTopState(), 34);
    f::StateMachine::requestPush(45, 0);
    EXPECT_TRUE(flow.isTransitioning());

    flow.disconnectServer();
    flow.teardownServerConnection();
    EXPECT_EQ(services.calls, (std::vector<std::string>{"drop", "teardown 0"}));
    flow.markSelfDisconnect();
    EXPECT_TRUE(flow.isSelfDisconnect());
    flow.clearSelfDisconnect();
    EXPECT_FALSE(flow.isSelfDisconnect());
}

TEST_F(AppClientFlowFixture, TutorialStepIsKeptInTheSaveFile)
{
    // No save is called here, so setTutorialStep has to write the file itself. Resetting the data
    // before loading means 105 can come only from the file.
    flow.setTutorialStep(105);
    kv::localData() = kv::LocalData{};
    kv::loadLocalData();
    EXPECT_EQ(kv::localData().pendingTutorialStep, 105);
}

TEST_F(AppClientFlowFixture, MessagesWithoutAConnectionAreFreed)
{
    // Under the address sanitizer a leak here fails the run.
    EXPECT_FALSE(kv::sendMessageToServer(new SendBattleEventMessage()));
    EXPECT_FALSE(kv::sendMessageToServer(nullptr));
    // These two calls have no result to check; they must simply return without a connection and
    // leave nothing allocated.
    flow.requestVisitHome(1, 2);
    flow.sendBattleEvent(LogicBattleEvent(LogicLong(0, 8)), true);
}

}  // namespace
