// The account conflict screen: its texts by the conflict's kind, the three
// ways out (the old account, the provider left with it, the provider moved
// here), and that nothing else closes it.
#include "menus/MenuLogicFixture.h"

#include "menus/options/StateUserCollision.h"

namespace {

using kv::StateUserCollision;

// Opens the screen on a conflict placed in the fake services and follows each choice to its end.
// The first panel, BASE_COL, chooses between the accounts; keeping this one leads on to
// BASE_OWNER, which asks about the provider. Tests press the buttons through their listeners and
// read the state's result and the recorded calls. Order matters: the conflict has to be in place
// before the screen opens, and its record is cleared by the final choice, not by the first step
// towards it.
class UserCollision : public menutest::MenuLogicTest<StateUserCollision> {
protected:
    void openWith(int32_t kind)
    {
        // The two ids come back in the expected call "switch device-7 0-7", and the name is the
        // one shown on the button for the old account.
        services.conflict = {kind, "0-7", "device-7", "Old Hand"};
        services.collision = kind;
        open();
    }
    std::string label(const char* panel, const char* name)
    {
        f::UINode* at = node(panel);
        auto* text = dynamic_cast<f::UINodeItemText*>(at != nullptr ? at->findChild(name, true) : nullptr);
        if (text != nullptr)
            return text->text;
        auto* area = dynamic_cast<f::UINodeItemTextArea*>(at != nullptr ? at->findChild(name, true) : nullptr);
        return area != nullptr ? area->text : "<none>";
    }
    void pressIn(const char* panel, const char* name)
    {
        f::UINode* button = node(panel)->findChild(name, true);
        // ASSERT_NE leaves only this helper, and the calling test goes on after it. The panel
        // itself must exist, since it is used unchecked.
        ASSERT_NE(button, nullptr);
        button->getListener()->invoke(button, f::UIFunctorBase::Up, nullptr);
    }
    bool popped()
    {
        return framesUntil([] { return f::StateMachine::topStateId() == 0; });
    }
};

TEST_F(UserCollision, TextsByKind)
{
    const struct {
        int32_t kind;
        const char* collision;
        const char* owner;
    } cases[] = {{2, "Old GameCenter account was found", "Only one user can link to GameCenter"},
                 {3, "Old FaceBook account was found", "Only one user can link to FaceBook"},
                 {5, "Another account was found for this login.", "The login can be linked to one account only."}};
    for (const auto& c : cases) {
        // One state object serves all the cases, so its layout is loaded afresh for each kind.
        state->unload();
        state->load();
        openWith(c.kind);
        EXPECT_EQ(f::StateMachine::topStateId(), StateUserCollision::Id);
        EXPECT_EQ(services.collisionRecord().state, c.kind);
        EXPECT_EQ(label("BASE_COL", "DESC"), c.collision) << c.kind;
        EXPECT_EQ(label("BASE_OWNER", "DESC"), c.owner) << c.kind;
        EXPECT_EQ(label("USE_PREV", "NAME"), "Old Hand");
        f::StateMachine::pop();
    }
}

TEST_F(UserCollision, TheOldAccountResetsTheRecordAndSendsTheHubToTheLogin)
{
    openWith(2);
    frames(40);
    pressIn("BASE_COL", "USE_PREV");
    EXPECT_TRUE(services.called("switch device-7 0-7"));
    EXPECT_TRUE(services.called("collision cleared")) << "before the screen closes";
    // The press settles the result at once. The closing itself takes frames, which popped() runs.
    EXPECT_EQ(state->result(), StateUserCollision::LeaveForLogin);
    ASSERT_TRUE(popped());
    EXPECT_TRUE(services.called("collision 6")) << "only at exit";
}

TEST_F(UserCollision, KeepingThisAccountAsksAboutTheProvider)
{
    // When the provider moves here, kinds 5 and 2 expect "resolve 1" and kind 3 expects "resolve
    // 0". The last row leaves the provider with the old account, which only needs a save.
    const struct {
        int32_t kind;
        bool move;
        const char* call;
    } cases[] = {{5, true, "resolve 1"}, {2, true, "resolve 1"}, {3, true, "resolve 0"}, {5, false, "save"}};
    for (const auto& c : cases) {
        openWith(c.kind);
        frames(40);
        pressIn("BASE_COL", "USE_THIS");
        EXPECT_EQ(state->result(), StateUserCollision::KeepThisAccount);
        EXPECT_FALSE(services.called("collision cleared")) << "the record stays until the second choice";
        // Gives the second panel time to take the place of the first before it is pressed.
        frames(60);
        pressIn("BASE_OWNER", c.move ? "USE_THIS" : "USE_PREV");
        EXPECT_TRUE(services.called(c.call)) << c.kind;
        EXPECT_TRUE(services.called("collision cleared"));
        ASSERT_TRUE(popped()) << c.kind;
        EXPECT_FALSE(services.called("collision 6")) << "the game stays in the hub";
        EXPECT_FALSE(services.called("switch device-7 0-7"));
    }
}

TEST_F(UserCollision, OnlyAChoiceClosesIt)
{
    openWith(3);
    frames(40);
    state->onBack();
    state->touchDown(0, 5, 5, 1.0f);
    state->touchUp(0, 5, 5);
    frames(60);
    EXPECT_EQ(f::StateMachine::topStateId(), StateUserCollision::Id);
    // A resume changes nothing: the result stays.
    pressIn("BASE_COL", "USE_THIS");
    // Entering with true is the resume, which must not reset a choice already made.
    state->enter(true);
    EXPECT_EQ(state->result(), StateUserCollision::KeepThisAccount);
}

}  // namespace
