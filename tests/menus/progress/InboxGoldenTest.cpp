// The inbox as the player sees it: a row grows with its message and a
// message of ten thousand characters is cut, never taller than the screen;
// the sender's name hugs the right of its box with the flag or the support
// icon just left of it, also where the readable floor draws it larger.
#include <gtest/gtest.h>

#include <utility>

#include "engine/ui/UIDefs.h"
#include "engine/ui/UIDrawAudit.h"
#include "engine/ui/UIReadableText.h"
#include "engine/ui/UIWidgets.h"
#include "menus/MenuGoldenFixture.h"
#include "menus/progress/StateMenuInbox.h"
#include "online/web/Inbox.h"
#include "screens/main/MainNodes.h"

namespace {

using kv::StateMenuInbox;

class InboxPicture : public menutest::MenuGoldenTest {
protected:
    void arrive(StateMenuInbox& inbox, int64_t id, int32_t kind, const std::string& text, const std::string& name,
                int32_t flag)
    {
        kv::InboxMessage message;
        message.messageId = id;
        message.time = 5000 + static_cast<int32_t>(id);
        message.kind = kind;
        message.text = text;
        message.senderName = name;
        message.detail = name.empty() ? "" : "Clan";
        message.value = flag;
        inbox.onInboxMessage(&message, kind);
    }
};

// The left and right edges of a node, from its parent's left edge.
std::pair<float, float> edges(const f::UINode* node)
{
    const float parentW = node->parent != nullptr ? node->parent->w : 0.0f;
    const float centre = node->x + node->anchorX * parentW;
    return {centre - node->w * 0.5f, centre + node->w * 0.5f};
}

TEST_F(InboxPicture, RowsGrowWithTheirTextUpToACutAndTheSenderHugsTheRight)
{
    StateMenuInbox inbox;
    inbox.load();
    arrive(inbox, 1, 0, "short", "Ann", 3);
    const f::UINode* shortRow = inbox.rows().front().node;
    const float shortH = shortRow->h;
    std::string longText;
    for (int32_t i = 0; i < 30; ++i) longText += "a longer message line ";
    arrive(inbox, 2, 1, longText, "Bartholomew", 4);
    const f::UINode* longRow = inbox.rows().front().node;
    EXPECT_GT(longRow->h, shortH + 20.0f) << "the row grows with its text";
    const f::UINode* body = longRow->findChild("MESSAGE_BASE", false);
    EXPECT_EQ(longRow->h, body->h);
    const f::UINode* text = body->findChild("TEXT", false);
    EXPECT_LE(text->y + text->h * 0.5f, body->h * 0.5f) << "the text stays inside its box";
    EXPECT_GE(text->y - text->h * 0.5f, -body->h * 0.5f);
    // The rows stand apart by their own heights.
    EXPECT_NEAR(inbox.rows()[1].targetY - inbox.rows()[0].targetY,
                (longRow->h + shortH) * 0.5f + StateMenuInbox::RowGap, 0.01f);

    // Ten thousand characters are cut, never a row taller than the screen.
    arrive(inbox, 3, 2, std::string(10000, 'w') + " end", "", -1);
    const f::UINode* huge = inbox.rows().front().node;
    EXPECT_LT(huge->h, 600.0f);
    const auto* area = dynamic_cast<const f::UINodeItemTextArea*>(huge->findChild("TEXT", true));
    ASSERT_NE(area, nullptr);
    EXPECT_LE(area->lines.size(), static_cast<size_t>(StateMenuInbox::MaxTextLines));

    // The name ends 6 from the right of its box, the flag 6 left of the name;
    // a system message puts the support icon there instead.
    for (const f::UINode* row : {shortRow, longRow, huge}) {
        const f::UINode* sender = row->findChild("SENDER_BASE", false);
        const f::UINode* name = sender->findChild("NAME", false);
        const auto [nameLeft, nameRight] = edges(name);
        EXPECT_NEAR(nameRight, sender->w - StateMenuInbox::NameInset, 0.01f);
        const bool system = row == huge;
        const f::UINode* mark = sender->findChild(system ? "SUPPORT_ICON" : "FLAG", false);
        EXPECT_TRUE(kv::mainnodes::shown(mark));
        EXPECT_FALSE(kv::mainnodes::shown(sender->findChild(system ? "FLAG" : "SUPPORT_ICON", false)));
        EXPECT_NEAR(edges(mark).second, nameLeft - (StateMenuInbox::MarkGap - StateMenuInbox::NameInset), 0.01f);
    }
    const auto [shortLeft, shortRight] = edges(shortRow->findChild("NAME", true));
    const auto [longLeft, longRight] = edges(longRow->findChild("NAME", true));
    EXPECT_LT(shortRight - shortLeft, longRight - longLeft) << "the name is fitted to its text";

    // Opened, the long message stands whole in its row.
    inbox.enter(false);
    for (int32_t i = 0; i < 120; ++i) inbox.update(1.0f / 60.0f);
    clearFrame();
    inbox.render();
    EXPECT_TRUE(kvtest::matchesGolden(readScreen(), "menus/golden/inbox_long_message.png",
                                      kvtest::GoldenTolerance{3, 0.003}));
    inbox.exit(true);
    inbox.unload();
}

// The readable floor draws the small sender names larger than their layout
// size: each still ends 6 in from the right of its sender box with its mark
// left of it, and a name past the room there ends in "..." inside it.
TEST_F(InboxPicture, SenderNamesAtTheReadableFloorStayInTheirBox)
{
    struct Reset {
        ~Reset()
        {
            f::Ui::setReadableTextPixels(0.0f);
            f::Ui::setDrawAudit(false);
        }
    } reset;
    const f::Ui::TextDef* small = f::Ui::findTextDef("Small");
    ASSERT_NE(small, nullptr);
    const float k = f::g_screenMetrics.uiScale;
    f::Ui::setReadableTextPixels(1.6f * small->scale[1] * small->font->digitHeight() / k);
    StateMenuInbox inbox;
    inbox.load();
    arrive(inbox, 1, 2, "Maintenance is over.", "", -1);
    arrive(inbox, 2, 0, "Good luck!", "Ada Leader", 3);
    arrive(inbox, 3, 1, "Donate!", "Bartholomew Maximilian Augustus of the Very Long Name Indeed", 4);
    inbox.enter(false);
    for (int32_t i = 0; i < 120; ++i) inbox.update(1.0f / 60.0f);
    f::Ui::setDrawAudit(true);
    f::Ui::beginAuditFrame();
    clearFrame();
    inbox.render();
    ASSERT_EQ(inbox.rows().size(), 3u);
    for (const auto& row : inbox.rows()) {
        const f::UINode* sender = row.node->findChild("SENDER_BASE", false);
        const auto* name = dynamic_cast<const f::UINodeItemText*>(sender->findChild("NAME", false));
        const f::UINode* mark = sender->findChild(row.kind == 2 ? "SUPPORT_ICON" : "FLAG", false);
        const float senderRight = (sender->getWorldPosition().x + sender->w * 0.5f) / k;
        const float markRight = (mark->getWorldPosition().x + mark->w * 0.5f) / k;
        const f::Ui::AuditedText* drawn = nullptr;
        for (const f::Ui::AuditedText& t : f::Ui::auditedTexts()) {
            if (t.text == name->text) drawn = &t;
        }
        ASSERT_NE(drawn, nullptr) << name->text;
        EXPECT_NEAR(drawn->box[2], senderRight - StateMenuInbox::NameInset / k, 1.0f) << name->text;
        EXPECT_GE(drawn->box[0], markRight) << name->text;
    }
    const std::string cut = kv::mainnodes::textOf(inbox.rows().front().node->findChild("NAME", true));
    EXPECT_EQ(cut.substr(0, 11), "Bartholomew");
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    inbox.exit(true);
    inbox.unload();
}

}  // namespace
