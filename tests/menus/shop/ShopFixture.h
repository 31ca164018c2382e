// The shop's menus on a client logic at home (the played-in sample home):
// the confirmation, missing gold and card upgrade registered, every other
// state noting, a 1334 x 750 screen, recording screen services.
#pragma once

#include "battle/common/BattleStats.h"
#include "menus/MenuTestSupport.h"
#include "menus/shop/StateMenuCardUpgrade.h"
#include "menus/shop/StateMenuPopupMissingGold.h"
#include "menus/shop/StateMenuShopConfirm.h"
#include "screens/main/MainScreenFixture.h"
#include "support/SampleBattleRules.h"

namespace shoptest {

using kv::StateMenuShopConfirm;

// Runs the shop's menus in the real state machine: set-up points the global screen services, UI
// host and state table at this fixture's members, then a test opens a state, steps frames and
// reads its nodes and the recorded calls. Order matters in set-up, because the noting states take
// only the ids that the real menus and registerMenus() have left free. The helpers for nodes,
// clicks and touches act on whichever state is on top, so open() comes before them.
class ShopMenus : public clienttest::ClientLogicTest {
protected:
    static void SetUpTestSuite() { uitest::openMenuPacks(); }
    static void TearDownTestSuite() { uitest::closeMenuPacks(); }
    void SetUp() override
    {
        clienttest::ClientLogicTest::SetUp();
        f::setScreenSize(1334, 750, 1.0f);
        kv::webProfile().flags = 0;
        services.logic = &logic;
        services.anims = &anims;
        kv::setScreenServices(&services);
        f::setUIHost(&host);
        f::StateMachine::init(67);
        confirm = new StateMenuShopConfirm();
        missingGold = new kv::StateMenuPopupMissingGold();
        upgrade = new kv::StateMenuCardUpgrade();
        f::StateMachine::registerState(StateMenuShopConfirm::Id, confirm);
        f::StateMachine::registerState(kv::StateMenuPopupMissingGold::Id, missingGold);
        f::StateMachine::registerState(kv::StateMenuCardUpgrade::Id, upgrade);
        registerMenus();
        // Covers ids 0 to 66, the size given to init(67); the two numbers must change together.
        // The null check keeps the menus registered above.
        for (int32_t id = 0; id < 67; ++id) {
            if (f::StateMachine::getState(id) == nullptr) {
                f::StateMachine::registerState(id, new menutest::NoteState(id, &log));
            }
        }
        // State 0 is the bottom of the stack, so it must be registered before this push.
        f::StateMachine::pushInitial(0);
        clientHome()->getAvatar()->setDiamonds(1000);
        clientHome()->getAvatar()->setArena(4);
    }
    void TearDown() override
    {
        menutest::tearDownMenus(anims);
        clienttest::ClientLogicTest::TearDown();
    }
    // A suite's own menus, registered before the noting stand-ins fill the rest.
    virtual void registerMenus() {}
    void setChests(const std::string& slots) { maintest::loadChests(clientHome(), slots, ""); }
    // Clearing the calls first makes services.called() speak of this opening alone. A failed
    // ASSERT here leaves only this helper, and the test goes on.
    void open(int32_t id = StateMenuShopConfirm::Id)
    {
        services.calls.clear();
        f::StateMachine::push(id, 1);
        frames(30);
        ASSERT_EQ(f::StateMachine::topStateId(), id);
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            f::StateMachine::update(1.0f / 60.0f);
        }
    }
    // 60 steps of 1/60 give a closing menu one second; a negative index means it is nowhere in the
    // stack, not merely covered.
    bool closedAfterFrames(int32_t id = StateMenuShopConfirm::Id)
    {
        frames(60);
        return f::StateMachine::findInStack(id) < 0;
    }
    // A node of the state on top.
    f::UINode* node(const char* name) const
    {
        f::StateI* top = f::StateMachine::topState();
        return top != nullptr && top->rootNode() != nullptr ? top->rootNode()->findChild(name, false) : nullptr;
    }
    static bool shown(const f::UINode* n) { return kv::mainnodes::shown(n); }
    std::string text(const char* name) const { return kv::mainnodes::textOf(node(name)); }
    // Calls the node's listener directly, Down then Up, so the node's place on the screen plays no
    // part; touch() goes through the state instead.
    void click(const char* name)
    {
        f::UINode* target = node(name);
        ASSERT_NE(target, nullptr) << name;
        ASSERT_NE(target->getListener(), nullptr) << name;
        target->getListener()->invoke(target, f::UIFunctorBase::Down, nullptr);
        target->getListener()->invoke(target, f::UIFunctorBase::Up, nullptr);
    }
    // A touch at the screen's pixel (the popup's middle is over its nodes, a
    // corner outside them).
    void touch(int32_t x, int32_t y)
    {
        f::StateI* top = f::StateMachine::topState();
        top->touchDown(0, x, y, 1.0f);
        top->touchUp(0, x, y);
    }
    // Tests the condition before each frame, so one that already holds costs none; the default
    // limit is 600 / 60 = 10 seconds.
    template <class Condition>
    bool framesUntil(Condition condition, int limit = 600)
    {
        for (int i = 0; i < limit && !condition(); ++i) {
            frames(1);
        }
        return condition();
    }
    int32_t gems() const { return logic.getHome()->getAvatar()->getDiamonds(); }

    kv::RecordingScreenServices services;
    f::UIAnimList anims;
    f::StateMachineUIHost host;
    std::vector<std::string> log;
    StateMenuShopConfirm* confirm = nullptr;
    kv::StateMenuPopupMissingGold* missingGold = nullptr;
    kv::StateMenuCardUpgrade* upgrade = nullptr;
};


// The same over the sample's battle rules (the cards' units and arenas).
class RulesShopMenus : public ShopMenus {
protected:
    // Hides the base's static function of the same name, so the base must be called by hand or the
    // menu packs stay closed.
    static void SetUpTestSuite()
    {
        ShopMenus::SetUpTestSuite();
        sampletest::loadSampleRules();
    }
    static void TearDownTestSuite()
    {
        // The rules are shared by the whole process; without this the sample's would reach later
        // suites.
        kv::BattleConfig::resetDefaults();
        ShopMenus::TearDownTestSuite();
    }
};

}  // namespace shoptest
