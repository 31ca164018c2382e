// The emoji panel on the game's emoji layout: the icon frames, the slot a
// player's bubble shows in, what a received emoji leaves, the mute switch
// (sending unmutes), the results' text emoji and the text rows' wrap.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "screens/ScreenServices.h"
#include "screens/battle/Emojis.h"
#include "screens/main/MainNodes.h"
#include "support/ui/MenuPacks.h"
#include "support/ui/RecordingUIHost.h"

namespace {

class EmojisTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::openMenuPacksWithDefs(); }
    static void TearDownTestSuite() { uitest::closeMenuPacksWithDefs(); }
    void SetUp() override
    {
        kv::Emojis::clearReceived();
        kv::setScreenServices(&services);
        f::setUIHost(&host);
        std::string error;
        ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/game/emojis.txt", &root, true, &error)) << error;
    }
    void TearDown() override
    {
        kv::Emojis::clearReceived();
        root.removeAllChildren(true, true);
        f::UINode::processDeferred();
        kv::setScreenServices(nullptr);
        f::setUIHost(nullptr);
    }
    void click(const char* name)
    {
        f::UINode* node = root.findChild(name, true);
        ASSERT_NE(node, nullptr) << name;
        ASSERT_NE(node->getListener(), nullptr) << name;
        node->getListener()->invoke(node, f::UIFunctorBase::Up, nullptr);
    }
    int32_t frameOf(const char* parent, const char* name) const
    {
        const f::UINode* at = root.findChild(parent, true);
        const auto* sprite = dynamic_cast<const f::UINodeItemSprite*>(name != nullptr ? at->findChild(name, true) : at);
        return sprite != nullptr ? sprite->frame : -1;
    }

    kv::RecordingScreenServices services;
    uitest::RecordingUIHost host;
    f::UINode root;
};

TEST(EmojiTables, IconFramesAndTheSlotOfEachPlayer)
{
    for (int32_t id = 0; id <= 5; ++id)
        EXPECT_EQ(kv::Emojis::emojiFrame(id), 125 - id);
    EXPECT_EQ(kv::Emojis::emojiFrame(6), 0);
    EXPECT_EQ(kv::Emojis::emojiFrame(-1), 0);
    struct Case {
        int32_t player, local, count;
        bool swapped;
        int32_t slot;
    };
    for (const Case& c : {Case{0, 0, 2, false, 0}, Case{1, 0, 2, false, 1}, Case{0, 1, 2, true, 1},
                          Case{1, 1, 2, true, 0}, Case{2, 0, 4, false, 2}, Case{2, 1, 4, true, 3},
                          Case{0, 1, 4, true, 1}, Case{3, 0, 4, true, 2}})
        EXPECT_EQ(kv::Emojis::slotOf(c.player, c.local, c.count, c.swapped), c.slot)
            << c.player << " " << c.local << " " << c.count << " " << c.swapped;
}

// A received emoji shows in its slot's bubble for 2 s; a second one in the
// same slot restarts the time; the results' exit empties every slot.
TEST_F(EmojisTest, AReceivedEmojiShowsTwoSecondsAndTheResultsClearIt)
{
    kv::Emojis panel;
    panel.load(&root, kv::Emojis::Battle);
    panel.enter();
    panel.showReceivedEmoji(1, 3);
    EXPECT_EQ(kv::Emojis::received(1).state, 0);
    EXPECT_EQ(kv::Emojis::received(1).frame, 122);
    panel.update(kv::Emojis::Battle, 1.5f);
    EXPECT_TRUE(kv::mainnodes::shown(panel.bubble(1).bubble));
    panel.showReceivedText(1, "Hi", 2.0f);
    panel.update(kv::Emojis::Battle, 1.5f);
    EXPECT_TRUE(kv::mainnodes::shown(panel.bubble(1).bubble)) << "restarted";
    EXPECT_EQ(kv::Emojis::received(1).text, "Hi");
    panel.update(kv::Emojis::Battle, 0.6f);
    EXPECT_FALSE(kv::mainnodes::shown(panel.bubble(1).bubble));
    EXPECT_EQ(kv::Emojis::received(1).state, 2);
    panel.exit();

    kv::Emojis results;
    results.load(&root, kv::Emojis::Results);
    results.enter();
    results.showReceivedEmoji(0, 0);
    kv::Emojis::setMuted(true);
    results.exit();
    EXPECT_EQ(kv::Emojis::received(0).state, 2);
    EXPECT_FALSE(kv::Emojis::isMuted());
}

// Mute flips the icons; sending an emoji while muted unmutes; the results'
// fourth text emoji is 18.
TEST_F(EmojisTest, SendingWhileMutedUnmutesAndTheResultsOfferTheirOwnText)
{
    kv::Emojis panel;
    panel.load(&root, kv::Emojis::Results);
    panel.enter();
    EXPECT_EQ(panel.textId(3), 18);
    EXPECT_EQ(panel.textId(1), 11);
    click("EMO_MUTE");
    EXPECT_TRUE(kv::Emojis::isMuted());
    EXPECT_EQ(frameOf("BUTTON_EMOJI", "ICON"), kv::Emojis::MutedFrame);
    EXPECT_EQ(frameOf("EMO_MUTE", nullptr), kv::Emojis::ButtonFrame);
    click("EMO2");
    EXPECT_FALSE(kv::Emojis::isMuted());
    EXPECT_EQ(frameOf("BUTTON_EMOJI", "ICON"), kv::Emojis::ButtonFrame);
    EXPECT_EQ(frameOf("EMO_MUTE", nullptr), kv::Emojis::MutedFrame);
    panel.exit();
}

// Text emojis too wide for one row wrap into a second one and the popup
// grows 60 taller; in one row it keeps its size.
TEST_F(EmojisTest, TextEmojisThatDoNotFitWrapIntoTwoRows)
{
    f::UINode* area = root.findChild("EMOTEXTNODE", true);
    f::UINode* popup = root.findChild("POPUP_EMOJI", true);
    ASSERT_NE(area, nullptr);
    const float height = popup->h;
    {
        kv::Emojis wide;
        area->w = 4000.0f;
        wide.load(&root, kv::Emojis::Battle);
        wide.layoutTextEmojis();
        EXPECT_FLOAT_EQ(popup->h, height);
        EXPECT_FLOAT_EQ(wide.textButton(0)->y, wide.textButton(5)->y);
    }
    kv::Emojis narrow;
    area->w = 250.0f;
    narrow.load(&root, kv::Emojis::Battle);
    narrow.layoutTextEmojis();
    EXPECT_FLOAT_EQ(popup->h, height + 60.0f);
    EXPECT_LT(narrow.textButton(0)->y, narrow.textButton(5)->y);
}

}  // namespace
