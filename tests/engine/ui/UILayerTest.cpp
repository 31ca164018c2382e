// The keyboard and popup-list layers, on our sample layouts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIKeyboard.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIPopupList.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "platform/text/KeyInput.h"
#include "support/ui/RecordingUIHost.h"
#include "support/ui/TestFont.h"

namespace {

using f::UILayerKeyboard;
using f::UINode;

// Stores what the keyboard reports, in order of arrival, so a test can tell edits made while
// typing from the finished text. The id is kept for finished texts only.
class RecordingKeyboardListener : public f::UIKeyboardListener {
public:
    void onTextEntered(const std::string& text, int32_t id) override
    {
        entered.push_back(text);
        ids.push_back(id);
    }
    void onTextEdited(const std::string& text, int32_t) override { edited.push_back(text); }
    std::vector<std::string> entered;
    std::vector<std::string> edited;
    std::vector<int32_t> ids;
};

// Gives a test the built data pack, the UI definitions and an empty root. Layers are created under
// root and driven by touches, key codes or frame(); removals they schedule wait for
// processDeferred.
class UILayerFixture : public uitest::UITest {
protected:
    void SetUp() override
    {
        uitest::UITest::SetUp();
        f::setScreenSize(480, 320, 1.0f);  // the keyboard layout's width
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        // A failed ASSERT ends SetUp with root still null; TearDown runs all the same, and
        // deleting null does nothing.
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0) << KV_BUILD_DATA_DIR;
        ASSERT_TRUE(f::Ui::loadDefs("/ui/uiDefs.txt", nullptr));
        root = new UINode();
        root->setName("4294967295");
    }
    void TearDown() override
    {
        delete root;
        // The queue of removals is static, so whatever a test left in it is run now, before the
        // pack and host go away, and not in the next test.
        UINode::processDeferred();
        f::ResourcePack::close(0);
        f::File::setBundleDirectory(nullptr);
        uitest::UITest::TearDown();
    }
    // Draws one frame in plain white. Drawing is also what moves the popup's fade and the
    // keyboard's cursor on, so tests call this to let them progress.
    void frame() { UINode::render(root, f::Matrix4::identity(), 1, 1, 1, 1); }
    // Key nodes: numbered ones by their number, the others by name.
    static UINode* key(UILayerKeyboard* k, const char* name)
    {
        // A numbered key has the number itself as its hash, so "11" is looked up as 11 and not by
        // hashing the two characters.
        if (name[0] >= '0' && name[0] <= '9') {
            return k->findChildByHash(static_cast<uint32_t>(std::atoi(name)));
        }
        return k->findChild(name, true);
    }
    static std::string label(UILayerKeyboard* k, const char* name)
    {
        // The key's caption must be its first child and a text node: the cast below is not checked
        // at run time. A missing key or caption gives "(missing)", which no key is labelled with.
        UINode* node = key(k, name);
        if (node == nullptr || node->getChildren().empty()) {
            return "(missing)";
        }
        return static_cast<f::UINodeItemText*>(node->getChildren().front())->text;
    }
    UINode* root = nullptr;
    // A member rather than a local, so it outlives the keyboards that report to it: TearDown
    // deletes root before the fixture's members are destroyed.
    RecordingKeyboardListener screen;
};

using UIKeyboardLayer = UILayerFixture;

TEST_F(UIKeyboardLayer, StartsInLowerCaseAndShiftGivesCapitals)
{
    // After the parent come the list that runs the slide (null for none), the start text, the
    // greatest length, the listener, the id handed back with the text, and the flags.
    UILayerKeyboard* k = UILayerKeyboard::create(root, nullptr, "", 10, &screen, 7, 0);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(UINode::modalLayer, k);
    EXPECT_EQ(label(k, "11"), "q");
    EXPECT_EQ(label(k, "37"), ".");
    EXPECT_FLOAT_EQ(k->findChild("SHIFT", true)->a, 0.5f);
    // Code 20 toggles shift. The SHIFT key shows the state by its alpha, 0.5 when off and 1 when
    // on.
    k->keyDown(20);
    EXPECT_EQ(label(k, "11"), "Q");
    EXPECT_EQ(label(k, "37"), "_");
    EXPECT_EQ(label(k, "1"), "1");
    EXPECT_FLOAT_EQ(k->findChild("SHIFT", true)->a, 1.0f);
    // Every key of the table is in the layout; the last ten are "-" either way.
    for (int32_t shift : {1, 0}) {
        k->keyDown(20);
        // Shift is on when the loop starts, so the first pass (shift = 1) switches it off and
        // expects 0, and the second switches it on again and expects 1.
        EXPECT_EQ(k->shift(), 1 - shift);
        for (int32_t index = 1; index <= 47; ++index) {
            const std::string name = std::to_string(index);
            EXPECT_NE(label(k, name.c_str()), "(missing)") << index;
            if (index >= 38) {
                EXPECT_EQ(label(k, name.c_str()), "-") << index;
            }
        }
    }
}

TEST_F(UIKeyboardLayer, KeysTypeUpToTheMaximumAndDeleteRemovesOne)
{
    UILayerKeyboard* k = UILayerKeyboard::create(root, nullptr, "", 3, &screen, 7, 0);
    ASSERT_NE(k, nullptr);
    // Key codes do not carry the case: 65 gives "a", then "A" once shift is on. With 49 the text
    // is "aA1", which fills the limit of 3.
    k->keyDown(65);
    k->keyDown(20);
    k->keyDown(65);
    k->keyDown(49);
    EXPECT_EQ(k->typedText(), "aA1");
    for (int32_t key : {66, 32, 190, 50}) {
        k->keyDown(key);
    }
    EXPECT_EQ(k->typedText(), "aA1");
    k->keyDown(8);
    EXPECT_EQ(k->typedText(), "aA");
    // Deleting reports an edit just as typing does, while nothing counts as entered until the text
    // is handed over.
    EXPECT_EQ(screen.edited.back(), "aA");
    EXPECT_TRUE(screen.entered.empty());
}

TEST_F(UIKeyboardLayer, TouchesTypeAndDoneHandsTheTextOverOnce)
{
    UILayerKeyboard* k = UILayerKeyboard::create(root, nullptr, "", 10, &screen, 7, 0);
    ASSERT_NE(k, nullptr);
    // Presses a key by touching its centre, so hit testing and the modal layer are covered too.
    // World positions serve as pixels only because the scale is 1. A failed ASSERT leaves just the
    // lambda, and the presses after it still run.
    auto press = [&](const char* name) {
        UINode* node = key(k, name);
        ASSERT_NE(node, nullptr) << name;
        const f::Vector3 c = node->getWorldPosition();
        ASSERT_TRUE(kv::UIInput::touchDown(root, 0, static_cast<int32_t>(c.x), static_cast<int32_t>(c.y), false, 1))
            << name;
        kv::UIInput::touchUp(0, static_cast<int32_t>(c.x), static_cast<int32_t>(c.y));
    };
    press("SHIFT");
    press("21");  // a
    press("SHIFT");
    press("30");  // z
    press("1");
    press("47");  // the bottom row of keys
    press("DONE");
    EXPECT_EQ(screen.entered, (std::vector<std::string>{"Az1-"}));
    EXPECT_EQ(screen.ids, (std::vector<int32_t>{7}));
    EXPECT_EQ(screen.edited.back(), "Az1-");
    // DONE gives up the modal layer at once, but the keyboard stays in the tree until
    // processDeferred, which is why its key can still be pressed below.
    EXPECT_EQ(UINode::modalLayer, nullptr);
    press("DONE");  // a second DONE before the removal runs changes nothing
    EXPECT_EQ(screen.entered.size(), 1u);
    UINode::processDeferred();
    EXPECT_TRUE(root->getChildren().empty());
}

TEST_F(UIKeyboardLayer, ATapOutsideWithASlideKeepsTheTextForTheListener)
{
    f::UIAnimList slides;
    UILayerKeyboard* k = UILayerKeyboard::create(root, &slides, "hey", 10, &screen, 3, 0);
    ASSERT_NE(k, nullptr);
    // 120 steps of 1/60 s make 2 s, enough for the slide in to end before the tap; the same wait
    // after it covers the slide out.
    for (int i = 0; i < 120; ++i) {
        slides.update(1.0f / 60.0f);
    }
    ASSERT_TRUE(kv::UIInput::touchDown(root, 0, 5, 5, false, 1));  // above the keys
    // No key lies there, so the keyboard itself takes the touch and treats it as a request to
    // close.
    EXPECT_EQ(UINode::capturedNode, k);
    kv::UIInput::touchUp(0, 5, 5);
    EXPECT_EQ(k->textNode->text, "");  // emptied at once
    for (int i = 0; i < 120; ++i) {
        slides.update(1.0f / 60.0f);
    }
    // The listener gets the text as it was before the text node was emptied, not the empty string
    // now on the node.
    EXPECT_EQ(screen.entered, (std::vector<std::string>{"hey"}));
}

TEST_F(UIKeyboardLayer, TheNumericPadKeepsItsLabelsAndTheCursorFollowsTheText)
{
    f::BitmapFont font;
    uitest::makeMonospaceFont(font);
    UILayerKeyboard* k = UILayerKeyboard::create(root, nullptr, "12", 10, &screen, 1, UILayerKeyboard::Numeric);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(label(k, "10"), "0");
    EXPECT_EQ(k->shift(), 1);
    const float white[4] = {1, 1, 1, 1};
    f::Ui::addTextDef("MonoKeys", &font, 1, white, 1);
    k->textNode->textDef = f::Ui::findTextDef("MonoKeys");
    host.ms = 250;
    frame();
    // The cursor's left edge sits at the end of the text: two characters of 10 units make 20, and
    // half its own width is added because x is its centre.
    EXPECT_FLOAT_EQ(k->cursorNode->x, k->cursorNode->w * 0.5f + 20);
    EXPECT_EQ(k->cursorNode->flags & UINode::Hidden, 0u);
    // The cursor blinks by the host's clock: shown at 250 ms, hidden at 1700 ms. The flag changes
    // only when a frame is drawn.
    host.ms = 1700;
    frame();
    EXPECT_NE(k->cursorNode->flags & UINode::Hidden, 0u);
}

TEST_F(UIKeyboardLayer, ALayoutWithoutItsNamedNodesIsRefused)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kv_ui_keyboard_layout";
    std::filesystem::create_directories(dir / "ui" / "common");
    // The stream is a temporary, closed at the end of the statement, so the layout is fully
    // written before create reads it.
    std::ofstream(dir / "ui" / "common" / "nodeKeyboard.txt")
        << R"({"childs": [{"Node": {"name": "BG"}}, {"Text": {"name": "TEXT"}}]})";
    // The pack must be closed first: slot 0 is searched before the bundle, and its own keyboard
    // layout would be found instead of this one.
    f::ResourcePack::close(0);
    f::File::setBundleDirectory(dir.c_str());
    EXPECT_EQ(UILayerKeyboard::create(root, nullptr, "", 10, &screen, 1, 0), nullptr);
    EXPECT_TRUE(root->getChildren().empty());
    EXPECT_EQ(UINode::modalLayer, nullptr);
    std::filesystem::remove_all(dir);
    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
}

class UIKeyboardTestHost : public TextInputHost {
public:
    void keyboardShown(KeyInput&) override { ++shown; }
    void keyboardHidden(KeyInput&) override { ++hidden; }
    int shown = 0, hidden = 0;
};

TEST_F(UIKeyboardLayer, PlatformModeConfiguresTheScreensTextInput)
{
    // No text input host is set yet, and platform mode cannot work without one, so create returns
    // null.
    EXPECT_EQ(UILayerKeyboard::create(root, nullptr, "x", 12, &screen, 9, UILayerKeyboard::Platform), nullptr);
    UIKeyboardTestHost textHost;
    TextInputHost::setCurrent(&textHost);
    UILayerKeyboard* k = UILayerKeyboard::create(root, nullptr, "name", 12, &screen, 9, UILayerKeyboard::Platform);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(root->getChildren().empty());  // nothing joins the tree
    EXPECT_EQ(screen.view().maxTextLength(), 12u);
    EXPECT_EQ(screen.fieldId, 9);
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(screen.view().getText(), "name");
    EXPECT_TRUE(screen.usesAccessoryBar());
    screen.onTextChanged("named");
    EXPECT_EQ(screen.edited, (std::vector<std::string>{"named"}));
    screen.onReturnPressed();
    screen.onFocusLost();  // the platform's focus loss after a return adds nothing
    EXPECT_EQ(screen.entered, (std::vector<std::string>{"named"}));
    EXPECT_FALSE(screen.isVisible());
    // The keyboard joined no tree, so deleting root would not reach it and the test has to give it
    // up itself.
    UILayerKeyboard::destroyIfUnbound(k);
    // The host lives on this test's stack and must not stay current after the test returns.
    TextInputHost::setCurrent(nullptr);
}

// Without flag 4 the keyboard carries the send bar, up with the field's start
// text; what is sent there reaches the screen as entered. Flag 4 types in
// place, without a bar.
TEST_F(UIKeyboardLayer, PlatformModeShowsTheSendBarUnlessAskedNotTo)
{
    UIKeyboardTestHost textHost;
    TextInputHost::setCurrent(&textHost);
    struct Case {
        int32_t flags;
        bool bar;
    };
    for (const Case c : {Case{UILayerKeyboard::Platform, true},
                         Case{UILayerKeyboard::Platform | UILayerKeyboard::NoAccessoryBar, false}}) {
        SCOPED_TRACE(c.flags);
        // A new listener for each case, so the text entered through the bar in the first does not
        // show up in the second.
        RecordingKeyboardListener field;
        UILayerKeyboard* k = UILayerKeyboard::create(root, nullptr, "our clan", 100, &field, 2, c.flags);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(field.usesAccessoryBar(), c.bar);
        KeyboardNativeTextfield* bar = field.view().existingAccessoryView();
        // Without a bar the pointer may be null, which counts as not shown. With one, this also
        // proves it is not null before the block below uses it.
        ASSERT_EQ(bar != nullptr && bar->isShown(), c.bar);
        if (c.bar) {
            EXPECT_EQ(KeyboardNativeTextfield::shownBar(), bar);
            EXPECT_EQ(bar->textUtf8(), "our clan");
            bar->typeText(u" rocks");
            EXPECT_TRUE(field.entered.empty());  // nothing reaches the game before it is sent
            bar->sendText();
            EXPECT_EQ(field.entered, (std::vector<std::string>{"our clan rocks"}));
            EXPECT_FALSE(bar->isShown());
            EXPECT_FALSE(field.isVisible());
        }
        UILayerKeyboard::destroyIfUnbound(k);
    }
    EXPECT_EQ(KeyboardNativeTextfield::shownBar(), nullptr);
    TextInputHost::setCurrent(nullptr);
}

// ---- Popup list --------------------------------------------------------------

class UIPopupLayer : public UILayerFixture {
protected:
    void SetUp() override
    {
        UILayerFixture::SetUp();
        // Replaces the keyboard's screen size. The height of 640 limits a list to 624 units, 16
        // less, before it has to scroll.
        f::setScreenSize(960, 640, 1.0f);
        uitest::makeMonospaceFont(font);
        const float white[4] = {1, 1, 1, 1};
        f::Ui::addTextDef("MonoPopup", &font, 1, white, 1);
        anchor = uitest::makeNode(root, "CHOOSER", 0, 0, 200, 40, UINode::Touchable);
    }
    // Opens a list of count entries on the anchor and puts a new listener on its inner list, so
    // listener belongs to the popup opened last.
    f::UILayerPopupList* open(int32_t count, uint8_t pop = 0)
    {
        f::UILayerPopupList::Style style;
        style.popStateOnClose = pop;
        auto* p = f::UILayerPopupList::create(anchor, f::Ui::findGrid9("Panel"), f::Ui::findTextDef("MonoPopup"),
                                              count, style);
        listener = new uitest::CountingListener();
        p->list.setListener(listener);
        return p;
    }
    f::BitmapFont font;
    UINode* anchor = nullptr;
    uitest::CountingListener* listener = nullptr;
};

TEST_F(UIPopupLayer, LongListsGetAScrollBar)
{
    f::UILayerPopupList* many = open(16);
    // The bar is a member and always exists; having a parent is what puts it in use. Entries are
    // 80 high with gaps of 2, so 16 of them need 16 * 80 + 15 * 2 = 1310.
    EXPECT_EQ(many->scrollBar.getParent(), many);  // 1310 > 624
    EXPECT_FLOAT_EQ(many->scrollBar.contentLength, 1310.0f);
    EXPECT_FLOAT_EQ(many->list.h, 624.0f);
    // The anchor's width of 200, a margin of 16, and 56 more that the scroll bar needs.
    EXPECT_FLOAT_EQ(many->panel.w, 200 + 16 + 56);
    delete many;
    f::UILayerPopupList* few = open(5);
    EXPECT_EQ(few->scrollBar.getParent(), nullptr);
    // 5 * 80 + 4 * 2 = 408 fits in 624, so the list is as high as its entries and the panel adds
    // 16.
    EXPECT_FLOAT_EQ(few->list.h, 408.0f);
    EXPECT_FLOAT_EQ(few->panel.h, 424.0f);
    few->setItem(5, "outside", 1, -1);  // ignored
    few->setItem(-1, "outside", 1, -1);
    few->setItem(4, "last", 1, 3);      // no icon atlas: no icon
    EXPECT_EQ(few->entries[4].icon, -1);
    delete few;
    EXPECT_EQ(UINode::modalLayer, nullptr);
}

TEST_F(UIPopupLayer, TouchesWaitForTheFullFadeThenPickOrTapOutside)
{
    f::UILayerPopupList* popup = open(5);
    for (int i = 0; i < 5; ++i) {
        popup->setItem(i, "entry " + std::to_string(i), i, -1);
    }
    const f::Vector3 c = popup->list.getWorldPosition();
    // The list is 408 high, so its top is 204 above the centre. Row 3 starts 3 * 82 = 246 below
    // that, and 40 more is the middle of its cell.
    const int32_t rowY = static_cast<int32_t>(c.y - 204 + 3 * 82 + 40);
    // The touch comes before the frame, so it is refused after 0 to 8 draws; the ninth draw
    // completes the fade.
    for (int drawn = 1; drawn <= 9; ++drawn) {
        EXPECT_FALSE(popup->progress == 1.0f) << drawn;
        EXPECT_FALSE(kv::UIInput::touchDown(root, 0, static_cast<int32_t>(c.x), rowY, false, 1)) << drawn;
        frame();
    }
    EXPECT_EQ(popup->progress, 1.0f);
    ASSERT_TRUE(kv::UIInput::touchDown(root, 0, static_cast<int32_t>(c.x), rowY, false, 1));
    EXPECT_EQ(UINode::capturedNode, &popup->list);
    host.ms += 100;
    kv::UIInput::touchUp(0, static_cast<int32_t>(c.x), rowY);
    ASSERT_TRUE(kv::UIInput::touchDown(root, 0, 5, 5, false, 1));  // outside the list
    kv::UIInput::touchUp(0, 5, 5);
    // The picked entry is reported by its index, 3, and the tap outside as -1.
    EXPECT_EQ(listener->events, (std::vector<int32_t>{3, -1}));
}

TEST_F(UIPopupLayer, LongEntriesAreSqueezedToTheCell)
{
    f::UILayerPopupList* popup = open(2);
    popup->setItem(0, std::string(40, 'w'), 0, -1);  // 400 wide
    popup->setItem(1, "ok", 0, -1);
    // The text is 40 * 10 = 400 wide and a cell of 200 leaves it 192, so it shrinks to 0.48. The
    // short entry keeps scale 1 and is not stretched.
    EXPECT_FLOAT_EQ(popup->entryScale(0, 200), 192.0f / 400.0f);
    EXPECT_FLOAT_EQ(popup->entryScale(1, 200), 1.0f);
    delete popup;
}

TEST_F(UIPopupLayer, ClosingFadesOutAndPopsTheStateOnlyWhenAsked)
{
    for (uint8_t pop : {0, 1}) {
        host.calls.clear();
        f::UILayerPopupList* popup = open(3, pop);
        // Ten frames are one more than the fade in needs, so the close starts from a fully shown
        // list.
        for (int i = 0; i < 10; ++i) {
            frame();
        }
        popup->close();
        // The modal layer is released as soon as closing starts, while the popup is still drawn
        // fading out.
        EXPECT_EQ(UINode::modalLayer, nullptr);
        for (int i = 0; i < 10; ++i) {
            frame();
        }
        UINode::processDeferred();
        EXPECT_EQ(root->getChildren().size(), 1u);  // the anchor alone
        EXPECT_EQ(host.calls, pop ? std::vector<std::string>{"pop"} : std::vector<std::string>{});
    }
}

}  // namespace
