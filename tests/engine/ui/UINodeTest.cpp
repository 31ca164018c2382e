/*
 * Builds small UINode trees by hand and checks what the tree code keeps: lookup, sizing,
 * ownership, deferred deletion, touch reactions, scale animation and the release of idle text
 * textures. Nodes come from makeNode, which hangs them under a parent, or stand on the stack when
 * a test needs to own them itself. Deferred operations, the modal, captured and last touched nodes
 * and the list of offscreen textures are static in UINode, so tests share them, and each test that
 * fills them also empties them. Animation runs only through update, with the step given by the
 * test, so frame counts are repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/gfx/TextureOffscreen.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/system/AppError.h"
#include "foundation/util/MurmurHash2.h"
#include "support/ui/RecordingUIHost.h"

namespace {

using f::UINode;
using uitest::makeNode;

class UINodeTree : public uitest::UITest {};

TEST_F(UINodeTree, FactoryMakesEveryTypeWithItsNameAndNothingElse)
{
    // The index is the type number, so the order is fixed: 6 is "Sprite" and 13 is "Progress". The
    // loop runs to TYPE_COUNT, so a new type needs its name added here, or names[type] reads past
    // the end.
    const char* const names[] = {"Node",     "Text",      "3Grid",  "9Grid",     "Slider",      "List",     "Sprite",
                                 "CheckBox", "ScrollBar", "Filler", "Scrolling", "TextDynamic", "TextArea", "Progress"};
    for (int type = 0; type < UINode::TYPE_COUNT; ++type) {
        UINode* node = UINode::create(type);
        ASSERT_NE(node, nullptr) << type;
        EXPECT_EQ(node->getType(), type);
        EXPECT_STREQ(node->getTypeName(), names[type]);
        EXPECT_EQ(node->scale, 1.0f);
        EXPECT_EQ(node->anchorX, 0.5f);
        EXPECT_EQ(node->a, 1.0f);
        EXPECT_EQ(node->blendMode, 1);
        delete node;
    }
    // Types run from 0 to 13. The numbers just outside that range give null instead of a default
    // node.
    EXPECT_EQ(UINode::create(14), nullptr);
    EXPECT_EQ(UINode::create(-1), nullptr);
}

TEST_F(UINodeTree, NamesHashByDigitsOrMurmurAndKeepFifteenBytes)
{
    // A name that starts with digits hashes to their value, up to the first other character:
    // "12ab" gives 12. Other names go through murmurHash2, and the empty name gives 0.
    struct Case {
        const char* name;
        uint32_t hash;
        const char* stored;
    };
    // The hash covers all 20 bytes while only the first 15 are stored, so two long names with the
    // same stored text can still differ in nameHash.
    const std::string longName = "ABCDEFGHIJKLMNOPQRST";  // 20 bytes
    const Case cases[] = {
        {"0042", 42u, "0042"},
        {"12ab", 12u, "12ab"},
        {"4294967295", 0xFFFFFFFFu, "4294967295"},
        {"", 0u, ""},
        {"BUTTON", f::murmurHash2("BUTTON"), "BUTTON"},
        {longName.c_str(), f::murmurHash2(longName.c_str()), "ABCDEFGHIJKLMNO"},
    };
    for (const Case& c : cases) {
        UINode node;
        node.setName(c.name);
        EXPECT_EQ(node.nameHash, c.hash) << c.name;
        EXPECT_STREQ(node.name, c.stored) << c.name;
    }
}

TEST_F(UINodeTree, LookupsSearchPreOrderAndNumericNamesOnlyByHash)
{
    // The tree is root with children A and TWIN, where A holds another TWIN and 0042. Pre-order
    // visits the TWIN inside A before the one directly under root.
    UINode root;
    UINode* a = makeNode(&root, "A", 0, 0, 10, 10);
    UINode* deep = makeNode(a, "TWIN", 0, 0, 10, 10);
    makeNode(&root, "TWIN", 0, 0, 10, 10);
    UINode* numbered = makeNode(a, "0042", 0, 0, 1, 1);

    EXPECT_EQ(root.findChild("TWIN", false), deep);  // deeper under an earlier sibling wins
    EXPECT_EQ(root.findDirectChild("TWIN"), root.getChildren()[1]);
    // A lookup by the text "0042" finds nothing, though the node exists. Its hash is 42, and
    // findChildByHash reaches it by that number.
    EXPECT_EQ(root.findChild("0042", false), nullptr);
    EXPECT_EQ(root.findChildByHash(42), numbered);
    // The search covers descendants only, so a node is not found by its own hash.
    EXPECT_EQ(root.findChildByHash(root.nameHash), nullptr);

    // The observer writes through a raw pointer to this local string. It has to be cleared before
    // the test returns, or a later error would write to a dead object.
    std::string reported;
    f::AppError::instance().setObserver(
        [](int, const char* text, void* ctx) { *static_cast<std::string*>(ctx) = text; }, &reported);
    root.setName("ROOT");
    // Passing true as the second argument makes a miss report an error with the wanted name and
    // the parent's name. The result is still null.
    EXPECT_EQ(root.findChild("MISSING", true), nullptr);
    f::AppError::instance().setObserver(nullptr, nullptr);
    EXPECT_EQ(reported, "UINode not found: \"MISSING\" (parent: \"ROOT\")");
}

TEST_F(UINodeTree, RelativeSizesAndWorldPositionFollowTheParents)
{
    UINode root;
    root.w = 300;
    root.h = 200;
    root.x = 150;
    root.y = 100;
    // With a relative flag, w or h is a fraction of the parent's resolved size: 0.5 * 300 = 150
    // and 0.25 * 200 = 50. The next level multiplies the 150, not the 0.5, so its width is 75,
    // while its height without the flag stays at 10 units.
    UINode* half = makeNode(&root, "HALF", 0, 0, 0.5f, 0.25f, UINode::RelativeWidth | UINode::RelativeHeight);
    UINode* quarter = makeNode(half, "Q", 0, 0, 0.5f, 10, UINode::RelativeWidth);
    EXPECT_EQ(half->getSize().x, 150.0f);
    EXPECT_EQ(half->getSize().y, 50.0f);
    EXPECT_EQ(quarter->getSize().x, 75.0f);
    EXPECT_EQ(quarter->getSize().y, 10.0f);

    // Anchored at the parent's top-left corner, 10 units right and down.
    UINode* corner = makeNode(&root, "C", 10, 10, 20, 20);
    corner->anchorX = 0;
    corner->anchorY = 0;
    // The root's position is its centre, because its anchor is 0.5. Half its size is taken off to
    // reach the corner, then the child's offset is added: 150 - 150 + 10 = 10.
    const f::Vector3 p = corner->getWorldPosition();
    EXPECT_EQ(p.x, 150.0f - 150.0f + 10.0f);
    EXPECT_EQ(p.y, 100.0f - 100.0f + 10.0f);
}

TEST_F(UINodeTree, ChildrenHaveOneParentAndRemovalClearsIt)
{
    UINode first;
    UINode second;
    UINode* child = makeNode(&first, "C", 0, 0, 1, 1);
    // Adding a child that already has a parent moves it: it leaves the first list, so no node is
    // ever held, and later freed, by two parents.
    second.addChild(child);
    EXPECT_TRUE(first.getChildren().empty());
    ASSERT_EQ(second.getChildren().size(), 1u);
    EXPECT_EQ(child->getParent(), &second);

    // removeChild only detaches. The node is alive afterwards and belongs to the caller, which is
    // why the test deletes it.
    second.removeChild(child);
    EXPECT_EQ(child->getParent(), nullptr);
    delete child;

    UINode* last = makeNode(&first, "L", 0, 0, 1, 1);
    UINode* front = makeNode(&first, "F", 0, 0, 1, 1);
    // The front is the end of the child list. Moving a node there reorders the list without adding
    // an entry, so the size stays at 2.
    front->bringToFront();
    EXPECT_EQ(first.getChildren().back(), front);
    last->bringToFront();
    EXPECT_EQ(first.getChildren().back(), last);
    EXPECT_EQ(first.getChildren().size(), 2u);
}

TEST_F(UINodeTree, CloneCopiesTheTreeSharesTheListenerAndHasNoParent)
{
    int deleted = 0;
    UINode root;
    auto* row = new f::UINodeItemSprite();
    row->setName("ROW");
    row->w = 40;
    row->frame = 3;
    // The value needs more than 32 bits, so a copy through a narrower type would show.
    row->userValue = 0x123456789ull;
    root.addChild(row);
    makeNode(row, "ICON", 1, 2, 3, 4);
    auto* listener = new uitest::CountingListener(&deleted);
    row->setListener(listener);

    // The clone is deep and belongs to the caller. It isn't added to the source's parent, so root
    // still has one child and the test must delete the copy itself.
    UINode* copy = row->clone();
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getType(), 6);
    EXPECT_EQ(static_cast<f::UINodeItemSprite*>(copy)->frame, 3);
    EXPECT_EQ(copy->userValue, 0x123456789ull);
    ASSERT_EQ(copy->getChildren().size(), 1u);
    EXPECT_EQ(copy->getChildren()[0]->getParent(), copy);
    EXPECT_EQ(copy->findChild("ICON", false)->h, 4.0f);
    EXPECT_EQ(copy->getListener(), listener);
    EXPECT_EQ(root.getChildren().size(), 1u);

    // Source and copy hold the same listener, which goes away with its last holder: deleting the
    // copy leaves the count at 0, and deleting the source brings it to 1.
    delete copy;
    EXPECT_EQ(deleted, 0);  // the source still holds it
    root.removeAllChildren(true, true);
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(root.getChildren().empty());
}

TEST_F(UINodeTree, DeferredRemovalDetachesThenDeletesAndForgetsReferences)
{
    UINode root;
    UINode* panel = makeNode(&root, "PANEL", 0, 0, 1, 1);
    UINode* button = makeNode(panel, "BUTTON", 0, 0, 1, 1);
    // These three static pointers refer to nodes about to be deleted. The pass has to clear them,
    // or the next touch would reach freed memory.
    UINode::modalLayer = panel;
    UINode::capturedNode = button;
    UINode::lastTouchedNode = button;

    // Only queues the work. The tree stays intact until processDeferred, so a node can ask for its
    // own removal while code is still running on it.
    panel->scheduleRemove(true, UINode::DeleteTree);
    EXPECT_EQ(root.getChildren().size(), 1u);  // nothing happens before the pass
    // A later operation names a node the first one deletes: dropped.
    UINode::queueDeferred(button, UINode::DeleteNode);
    UINode::processDeferred();
    EXPECT_TRUE(root.getChildren().empty());
    EXPECT_EQ(UINode::modalLayer, nullptr);
    EXPECT_EQ(UINode::capturedNode, nullptr);
    EXPECT_EQ(UINode::lastTouchedNode, nullptr);
    EXPECT_EQ(UINode::deferredCount(), 0u);
}

TEST_F(UINodeTree, DeleteNodeOnlyLeavesMemberChildrenToTheirOwner)
{
    // This child lives on the stack, so deleting it along with the layer would be an error.
    // deleteNodeOnly frees the layer and merely detaches the child.
    UINode member;
    UINode* layer = new UINode();
    layer->addChild(&member);
    UINode::deleteNodeOnly(layer);
    EXPECT_EQ(member.getParent(), nullptr);

    // The deferred detach clears the parent too.
    UINode root;
    UINode* child = makeNode(&root, "C", 0, 0, 1, 1);
    // With 0 for the delete options the pass detaches the node but keeps it alive, so the test
    // still has to delete it.
    child->scheduleRemove(false, 0);
    UINode::processDeferred();
    EXPECT_EQ(child->getParent(), nullptr);
    delete child;
}

TEST_F(UINodeTree, TouchSlotsNotifyTheListenerAndPressScale)
{
    UINode node;
    auto* listener = new uitest::CountingListener();
    node.setListener(listener);
    node.touchDown(0, 0, 0, 1);
    // Without AnimatedScale the press scale of 1.1 applies at once, with no update in between.
    EXPECT_EQ(node.scale, 1.1f);
    node.touchMove(0, 0, 0, 1, 1, 1);
    node.touchUp(0, 0, 0);
    EXPECT_EQ(node.scale, 1.0f);
    node.flags = UINode::NoPressScale;
    node.touchDown(0, 0, 0, 1);
    EXPECT_EQ(node.scale, 1.0f);
    node.touchCancel(0, 0, 0);
    // The codes are 0 for down, 1 for move, 2 for up and 3 for cancel. NoPressScale suppresses
    // only the scaling, so the second press still sends its 0.
    EXPECT_EQ(listener->events, (std::vector<int32_t>{0, 1, 2, 0, 3}));
    EXPECT_EQ(listener->senders[0], &node);
}

TEST_F(UINodeTree, PressOnAnimatedScaleEasesFastUpAndSlowlyBack)
{
    UINode node;
    node.flags = UINode::AnimatedScale;
    node.touchDown(0, 0, 0, 1);
    // With AnimatedScale a press changes only targetScale. The visible scale follows in update.
    EXPECT_EQ(node.scale, 1.0f);
    EXPECT_EQ(node.targetScale, 1.1f);
    const float dt = 1.0f / 60.0f;
    // Each frame closes about 46 percent of the remaining gap: 0.1 leaves 0.0541, then 0.0293,
    // then 0.0158.
    const float expected[] = {1.0459f, 1.0707f, 1.0842f};
    for (float e : expected) {
        node.update(dt);
        EXPECT_NEAR(node.scale, e, 1e-4f);
    }
    int frames = 3;
    // The exact comparison ends the loop only when update lands on the target itself. The frame
    // limit keeps a scale that never lands from hanging the test.
    while (node.scale != 1.1f && frames < 100) {
        node.update(dt);
        ++frames;
    }
    EXPECT_EQ(frames, 12);
    node.touchUp(0, 0, 0);
    frames = 0;
    while (node.scale != 1.0f && frames < 200) {
        node.update(dt);
        ++frames;
    }
    // The way back covers the same 0.1 but takes 46 frames instead of 12, so release eases at a
    // slower rate than press.
    EXPECT_EQ(frames, 46);
}

TEST_F(UINodeTree, ScaleToWaitsForANegativeStartThenLands)
{
    UINode node;
    // The negative start counts in durations, not seconds: 0.5 * 0.25 s gives a wait of 0.125 s,
    // or five steps of 0.025 s. The sixth step is the first to change the scale, and 16 steps (0.4
    // s) are more than the 0.375 s needed to finish.
    node.startScaleTo(0, 0.25f, 2.0f, -0.5f);
    const float dt = 0.025f;
    for (int i = 0; i < 5; ++i) {  // 0.125 s: still waiting
        node.update(dt);
        EXPECT_EQ(node.scale, 1.0f) << i;
    }
    node.update(dt);
    EXPECT_GT(node.scale, 1.0f);
    for (int i = 0; i < 10; ++i) {
        node.update(dt);
    }
    EXPECT_EQ(node.scale, 2.0f);
    EXPECT_EQ(node.targetScale, 2.0f);
    EXPECT_EQ(node.anim.phase, 0);
}

TEST_F(UINodeTree, RepeatingPulseAlternatesAndAOneShotEndsAtOne)
{
    UINode node;
    node.startScaleAnimation(0, 0, 1, 0.1f, 0.1f, 1.5f, 1.0f, 0.0f);
    float highest = 0;
    float lowestAfterPeak = 10;
    for (int i = 0; i < 40; ++i) {  // two cycles at 0.2 s each
        node.update(0.01f);
        highest = std::max(highest, node.scale);
        // The low point is recorded only once the peak is reached. Otherwise the starting scale of
        // 1 would satisfy the check without any descent.
        if (highest >= 1.5f) {
            lowestAfterPeak = std::min(lowestAfterPeak, node.scale);
        }
    }
    EXPECT_NEAR(highest, 1.5f, 1e-5f);
    EXPECT_NEAR(lowestAfterPeak, 1.0f, 0.06f);
    EXPECT_NE(node.anim.phase, 0);

    UINode once;
    // The third argument is 0 here and 1 above, and it decides whether the pulse repeats. After
    // 0.3 s the single 0.2 s cycle is over, and both scale and target are back at exactly 1.
    once.startScaleAnimation(0, 0, 0, 0.1f, 0.1f, 1.5f, 1.0f, 0.0f);
    for (int i = 0; i < 30; ++i) {
        once.update(0.01f);
    }
    EXPECT_EQ(once.anim.phase, 0);
    EXPECT_EQ(once.scale, 1.0f);
    EXPECT_EQ(once.targetScale, 1.0f);
}

// Stands in for a GPU texture and counts release and restore calls, so the idle rule can be tested
// without a graphics context.
class UiCountingOffscreen : public f::TextureOffscreen {
public:
    void init(int32_t, int32_t, uint8_t) override {}
    void destroy() override {}
    void beginRender(Size, const float*) override {}
    void endRender() override {}
    void bindFramebuffer() override {}
    void bindAsTexture(uint32_t) override {}
    int releaseGpu() override { return ++released; }
    int restoreGpu() override { return ++restored; }
    int released = 0;
    int restored = 0;
};

TEST_F(UINodeTree, TextTexturesUnusedForElevenSecondsAreReleased)
{
    UiCountingOffscreen fresh;
    UiCountingOffscreen stale;
    // The two textures sit on either side of the limit: idle for 10 seconds is kept, 11 is
    // released and dropped from the list.
    fresh.lastUse = static_cast<int32_t>(host.now - 10);
    stale.lastUse = static_cast<int32_t>(host.now - 11);
    UINode::trackOffscreenTexture(&fresh);
    UINode::trackOffscreenTexture(&stale);
    // Tracking the same texture twice leaves one entry and one restore in all.
    UINode::trackOffscreenTexture(&fresh);
    EXPECT_EQ(fresh.restored, 1);
    ASSERT_EQ(UINode::offscreenTextures().size(), 2u);
    UINode::processDeferred();
    EXPECT_EQ(fresh.released, 0);
    EXPECT_EQ(stale.released, 1);
    ASSERT_EQ(UINode::offscreenTextures().size(), 1u);
    // The list holds raw pointers to these stack objects, so the remaining one must be taken out
    // before the test ends.
    UINode::untrackOffscreenTexture(&fresh);
    EXPECT_TRUE(UINode::offscreenTextures().empty());
}

}  // namespace
