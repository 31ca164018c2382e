// The render pass: placement, culling, colours and the refitted root, first
// recorded, then drawn on the headless context against a golden.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "support/gfx/GfxTestFixture.h"
#include "support/gfx/GoldenImage.h"
#include "support/ui/RecordingUIHost.h"

namespace {

using f::UINode;
using uitest::makeNode;

// Records each draw: node name, world centre and colour.
class UiRecordingRenderer : public f::UINodeCustomRenderer {
public:
    // One recorded call. The colour is the one handed to the renderer, after alpha has been
    // combined down the tree, and not the node's own fields.
    struct Draw {
        std::string name;
        float x, y;
        float colour[4];
        float scaleX;
    };
    void render(UINode* node, f::Matrix4& m, const float colour[4]) override
    {
        // Elements 12 and 13 are the matrix translation. The horizontal scale is the length of the
        // first column, so a rotation doesn't change it.
        draws.push_back(Draw{node->name, m.m[12], m.m[13], {colour[0], colour[1], colour[2], colour[3]},
                             std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1])});
    }
    // Returns the first draw of that name, or null when the node was not drawn, which is how the
    // tests detect culling. The pointer goes into the vector, so another render or a clear makes
    // it invalid.
    const Draw* find(const std::string& name) const
    {
        for (const Draw& d : draws) {
            if (d.name == name) {
                return &d;
            }
        }
        return nullptr;
    }
    std::vector<Draw> draws;
};

// Walks the whole tree, because a custom renderer applies only to the node it is set on. Nodes
// added afterwards have none and would not be recorded.
void uiAttachRenderer(UINode* node, f::UINodeCustomRenderer* renderer)
{
    node->setCustomRenderer(renderer);
    for (UINode* c : node->getChildren()) {
        uiAttachRenderer(c, renderer);
    }
}

class UIRenderPass : public uitest::UITest {};

TEST_F(UIRenderPass, PlacesCullsAndColoursTheTree)
{
    UINode* root = new UINode();
    // The digits hash to 0xFFFFFFFF, and the pass refits this root to the 400 x 300 screen: x goes
    // from 5 to 200, the centre, and w becomes 400.
    root->setName("4294967295");
    root->x = 5;  // refitted on every pass
    UINode* panel = makeNode(root, "PANEL", 0, 0, 0.5f, 100, UINode::RelativeWidth);
    panel->r = 0.5f;
    panel->a = 0.5f;
    UINode* kid = makeNode(panel, "KID", 10, 0, 20, 20);
    kid->g = 0.25f;
    kid->a = 0.5f;
    // An empty node is skipped with its subtree. ZEROKID is 500 units wide and would reach well
    // into the screen, so its absence comes from the parent and not from its own position.
    UINode* zero = makeNode(root, "ZERO", 0, 0, 0, 0);
    zero->anchorX = 0;
    makeNode(zero, "ZEROKID", 50, 0, 500, 500);
    // Only the parent carries the flag. The child is left out because the pass doesn't descend
    // into a hidden node.
    UINode* hidden = makeNode(root, "HIDDEN", 0, 0, 10, 10, UINode::Hidden);
    makeNode(hidden, "HIDDENKID", 0, 0, 10, 10);
    UINode* grow = makeNode(root, "GROW", 0, 0, 10, 10, UINode::AnimatedScale);
    // On an animated node this sets the target, so after one pass the scale has left 1 but not yet
    // reached 2.
    grow->setScale(2.0f);

    UiRecordingRenderer recorder;
    uiAttachRenderer(root, &recorder);
    UINode::render(root, f::Matrix4::identity(), 1, 1, 1, 1);

    EXPECT_EQ(root->x, 200.0f);
    EXPECT_EQ(root->w, 400.0f);
    ASSERT_NE(recorder.find("KID"), nullptr);
    EXPECT_FLOAT_EQ(recorder.find("PANEL")->x, 200);
    // The panel is centred at 200, and the child's offset of 10 counts from there. The kid keeps
    // its own red of 1 although the panel's is 0.5, while alpha is 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(recorder.find("KID")->x, 210);
    EXPECT_FLOAT_EQ(recorder.find("KID")->y, 150);
    // Own colour, alpha multiplied down the tree.
    EXPECT_FLOAT_EQ(recorder.find("KID")->colour[0], 1);
    EXPECT_FLOAT_EQ(recorder.find("KID")->colour[1], 0.25f);
    EXPECT_FLOAT_EQ(recorder.find("KID")->colour[3], 0.25f);
    EXPECT_EQ(recorder.find("ZERO"), nullptr);
    EXPECT_EQ(recorder.find("ZEROKID"), nullptr);
    EXPECT_EQ(recorder.find("HIDDEN"), nullptr);
    EXPECT_EQ(recorder.find("HIDDENKID"), nullptr);
    // Animated nodes are updated once per pass with the frame time.
    EXPECT_GT(grow->scale, 1.0f);
    EXPECT_LT(grow->scale, 2.0f);

    // A node moved out of the clip rectangle is skipped with its subtree.
    recorder.draws.clear();
    // The centre moves to 150 - 300 = -150, so the 100-unit panel spans -200 to -100, wholly above
    // the screen. The earlier draws had to be cleared first, or find would return those of the
    // first pass.
    panel->y = -300;
    UINode::render(root, f::Matrix4::identity(), 1, 1, 1, 1);
    EXPECT_EQ(recorder.find("PANEL"), nullptr);
    EXPECT_EQ(recorder.find("KID"), nullptr);
    delete root;
}

// Fills the node's rectangle, under its world matrix, with its colour.
class UiFillRenderer : public f::UINodeCustomRenderer {
public:
    void render(UINode* node, f::Matrix4& m, const float colour[4]) override
    {
        // Uses the resolved size, since w and h may be fractions of the parent. The size matrix
        // goes on the right, so it scales the unit mesh in the node's own axes before the world
        // matrix places it.
        const f::UIPoint size = node->getSize();
        f::Matrix4 s = f::Matrix4::identity();
        s.m[0] = size.x;
        s.m[5] = size.y;
        f::Draw2D::drawTexturedMesh(nullptr, m * s, f::UvRect{}, f::Color{colour[0], colour[1], colour[2], colour[3]});
    }
};

class UIPlacementGolden : public kvtest::GfxTest {
protected:
    void SetUp() override
    {
        kvtest::GfxTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be
        // checked here before going on without a working context.
        if (HasFatalFailure()) {
            return;
        }
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0) << KV_BUILD_DATA_DIR;
        startGraphics(0, true);
        f::Draw2D::init();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: Draw2D shuts down before the base class takes the graphics
        // context away.
        f::Draw2D::shutdown();
        f::ResourcePack::close(0);
        f::File::setBundleDirectory(nullptr);
        kvtest::GfxTest::TearDown();
    }
    // This fixture derives from GfxTest and not from UITest, so it brings its own UI host for the
    // nodes to use.
    uitest::RecordingUIHost host;
};

TEST_F(UIPlacementGolden, PlacementLayoutMatchesItsGolden)
{
    UINode parent;
    std::string error;
    ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/dev/placement.txt", &parent, false, &error)) << error;
    ASSERT_EQ(parent.getChildren().size(), 1u);
    UINode* root = parent.getChildren()[0];
    UiFillRenderer fill;
    uiAttachRenderer(root, &fill);
    root->findChild("SCALED", true)->scale = 1.5f;

    // The fill renderer draws through Draw2D, so the pass has to run between begin and end, and
    // the screen is read only after end.
    f::Draw2D::begin(0, 1);
    UINode::render(root, f::Matrix4::identity(), 1, 1, 1, 1);
    f::Draw2D::end();
    const f::ImageBuffer screen = readScreen();
    EXPECT_TRUE(kvtest::matchesGolden(screen, "engine/ui/golden/placement.png", {2, 0.002}));
}

}  // namespace
