// The clan form: the trophy steps and their sounds, the name check, the gold
// check, what a creation and an edit send, the server's answers and the
// region list over the form.
#include "menus/MenuLogicFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UIDrawAudit.h"
#include "foundation/data/tables/LogicRegionData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "logic/avatar/LogicAvatar.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "menus/clan/StateMenuClanCreate.h"
#include "menus/shop/StateMenuPopupMissingGold.h"
#include "online/services/Alliance.h"
#include "online/services/ClientServices.h"
#include "online/social/SocialReceivers.h"
#include "protocol/session/Session.h"
#include "protocol/wire/clan/ChangeAllianceSettingsMessage.h"
#include "protocol/wire/clan/CreateAllianceMessage.h"
#include "screens/main/MainNodes.h"
#include "screens/social/SocialNodes.h"

namespace {

using kv::StateMenuClanCreate;

// One outgoing creation or settings change, copied into plain values because the message itself is
// destroyed when the sender returns. The sender fills it by position, so the order of the fields
// must match its initialiser lists. hasName tells a null name from an empty one, which text()
// would both turn into "".
struct Sent {
    bool create = false;
    bool hasName = false;
    std::string name;
    std::string description;
    int32_t joinType = 0;
    int32_t requiredTrophies = 0;
    int32_t region = -1;
    int32_t badge = -1;
};

class ClanCreate : public menutest::MenuLogicTest<StateMenuClanCreate> {
protected:
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        // The sender owns the message and drops any other type, so the counts in sent cover
        // creations and settings changes alone.
        th::setMessageSender([this](std::unique_ptr<QuillonMessage> message) {
            Sent record;
            if (auto* create = dynamic_cast<CreateAllianceMessage*>(message.get())) {
                record = {true, create->getName() != nullptr, text(create->getName()), text(create->getDescription()),
                          create->getAllianceType(), create->getRequiredScore(), create->getLocation(),
                          create->getBadge()};
            } else if (auto* change = dynamic_cast<ChangeAllianceSettingsMessage*>(message.get())) {
                record = {false, false, "", text(change->getDescription()), change->getAllianceType(),
                          change->getRequiredScore(), change->getLocation(), change->getBadge()};
            } else {
                return;
            }
            sent.push_back(record);
        });
        // Enough for a creation, which costs 1000, so only tests that lower the gold can run
        // short.
        setGold(5000);
        // Each case starts from a fresh form's values.
        state->setMode(StateMenuClanCreate::CreateMode);
        // Mode and edited clan are static and survive a form, so an edit test would otherwise leak
        // its clan into the next case.
        StateMenuClanCreate::setEditedClan({});
    }
    void TearDown() override
    {
        th::setMessageSender(nullptr);
        Zenthar::setState(Zenthar::RUN_STATE_NONE);
        MenuLogicTest::TearDown();
    }
    static std::string text(const String* value) { return value != nullptr ? value->c_str() : ""; }
    void setGold(int32_t gold)
    {
        clientHome()->getAvatar()->setCommodityCount(LogicAvatar::TYPE_RESOURCES, LogicAvatar::GOLD, gold);
    }
    // The form in edit mode over a clan with these values.
    void openEdit(int32_t requiredTrophies, int32_t joinType = 1, int32_t region = 3)
    {
        kv::ClanSettingsRequest clan;
        clan.name = "Keepers";
        clan.description = "Old friends";
        clan.joinType = joinType;
        clan.requiredTrophies = requiredTrophies;
        clan.region = region;
        clan.badge = 4;
        StateMenuClanCreate::setEditedClan(clan);
        // Clan and mode are both in place before open(), so the form starts out with the clan's
        // values.
        StateMenuClanCreate::setMode(StateMenuClanCreate::EditMode);
        open();
    }
    std::string shownText(const char* parent, const char* child = "TEXT") const
    {
        return kv::mainnodes::textOf(node(parent)->findChild(child, true));
    }
    std::string lastSound() const
    {
        // Searches from the newest call backwards and skips pushes and other entries, so a sound
        // is found even when something was recorded after it. The result is empty if no sound was
        // played.
        for (auto it = services.calls.rbegin(); it != services.calls.rend(); ++it) {
            if (it->rfind("sound ", 0) == 0) {
                return *it;
            }
        }
        return "";
    }
    static std::string textAt(int32_t index) { return kv::socialnodes::textByIndex(index); }

    std::vector<Sent> sent;
};

TEST_F(ClanCreate, TrophiesStepByAHundredAndStopAtTheLimitsWithTheirSound)
{
    // A full step of 100 plays sound 168, while a step cut short or blocked by 0 or 4000 plays
    // 166. From 3900 the step to 4000 is still a full one, but from 3901 only 99 remain. Values
    // are not rounded to hundreds: 150 goes down to 50.
    const struct {
        int32_t start;
        const char* button;
        int32_t expected;
        const char* sound;
    } cases[] = {{3800, "ADD", 3900, "sound 168"}, {3900, "ADD", 4000, "sound 168"}, {3901, "ADD", 4000, "sound 166"},
                 {4000, "ADD", 4000, "sound 166"}, {150, "DEC", 50, "sound 168"},    {100, "DEC", 0, "sound 168"},
                 {99, "DEC", 0, "sound 166"},      {0, "DEC", 0, "sound 166"},        {0, "ADD", 100, "sound 168"}};
    for (const auto& c : cases) {
        openEdit(c.start);
        press(c.button);
        EXPECT_EQ(state->requiredTrophies(), c.expected) << c.start << " " << c.button;
        EXPECT_EQ(lastSound(), c.sound) << c.start << " " << c.button;
        // The label separates thousands with a space, so 3900 reads "3 900", while values below
        // 1000 are shown as they are.
        EXPECT_EQ(kv::mainnodes::textOf(node("COUNT")), c.expected == 3900 ? "3 900" : c.expected == 4000 ? "4 000"
                                                                                     : std::to_string(c.expected));
        // Takes the form off the stack directly, so that the next case opens a new one with its
        // own start value.
        f::StateMachine::pop();
    }
}

TEST_F(ClanCreate, TheNameNeedsThreeBytesAndOnlyAPassingNameIsSent)
{
    // The length is counted in bytes, not characters: the last name is a single euro sign, which
    // passes because UTF-8 stores it in three bytes.
    const struct {
        const char* name;
        bool passes;
    } cases[] = {{"ab", false}, {"", false}, {"abc", true}, {"\xe2\x82\xac", true}};
    for (const auto& c : cases) {
        sent.clear();
        services.toasts.clear();
        open();
        state->onTextEdited(c.name, StateMenuClanCreate::NameField);
        press("BUTTON_CREATE");
        if (c.passes) {
            ASSERT_EQ(sent.size(), 1u) << c.name;
            EXPECT_TRUE(sent[0].create);
            EXPECT_EQ(sent[0].name, c.name);
            // Once the message is sent, the waiting view replaces the form until the server
            // answers.
            EXPECT_TRUE(shown("WAIT"));
            EXPECT_FALSE(shown("FORM"));
            EXPECT_TRUE(services.toasts.empty());
        } else {
            EXPECT_TRUE(sent.empty()) << c.name;
            ASSERT_EQ(services.toasts.size(), 1u) << c.name;
            EXPECT_EQ(services.toasts[0].text, textAt(992));
            EXPECT_TRUE(shown("FORM"));
        }
        f::StateMachine::pop();
    }
}

TEST_F(ClanCreate, ShortOfGoldTheMissingGoldPopupOpensWithTheShortfallAndNothingIsSent)
{
    // One coin below the price of 1000, so the popup must ask for exactly 1.
    setGold(999);
    open();
    state->onTextEdited("Keepers", StateMenuClanCreate::NameField);
    press("BUTTON_CREATE");
    EXPECT_TRUE(sent.empty());
    // The popup has to be the last thing the press caused, and the form stays visible beneath it.
    EXPECT_EQ(services.calls.back(), "push 52 1");
    EXPECT_EQ(kv::StateMenuPopupMissingGold::request().missingGold, 1);
    EXPECT_TRUE(shown("FORM"));
}

TEST_F(ClanCreate, ACreationSendsTheFormWithTheFirstRegionAndTheJoinTypeAsTheServerKnowsIt)
{
    // Must hold before the next lines, which read the first region through its pointer.
    ASSERT_GT(LogicStaticTables::getRegionCount(), 0);
    const LogicRegionData* first = LogicStaticTables::getRegion(0);
    open();
    // Nothing chosen: the first region is shown and sent.
    EXPECT_EQ(shownText("TF_LOCATION"), kv::Localization::getText(first->m_tid).c_str());
    EXPECT_EQ(shownText("TYPE_NODE"), textAt(548));
    // Twenty characters are typed and the form keeps the first 15. The cut falls after "the", and
    // the space there counts as the fifteenth and is not trimmed.
    state->onTextEdited("Keepers of the North", StateMenuClanCreate::NameField);
    state->onTextEdited("We play", StateMenuClanCreate::DescriptionField);
    StateMenuClanCreate::setBadge(9);
    // A negative badge is ignored, so the 9 set just before is the one sent.
    StateMenuClanCreate::setBadge(-1);
    // One press moves the join type on from the initial choice, changing its label from text 548
    // to text 933.
    press("BUTTON");
    EXPECT_EQ(shownText("TYPE_NODE"), textAt(933));
    press("ADD");
    press("BUTTON_CREATE");
    ASSERT_EQ(sent.size(), 1u);
    // The name keeps its 15 characters.
    EXPECT_EQ(sent[0].name, "Keepers of the ");
    EXPECT_EQ(sent[0].description, "We play");
    // The value sent for the choice labelled with text 933. An edited clan whose join type is 0
    // shows the same label and also sends 2.
    EXPECT_EQ(sent[0].joinType, 2);
    EXPECT_EQ(sent[0].requiredTrophies, 100);
    EXPECT_EQ(sent[0].region, first->m_code);
    EXPECT_EQ(sent[0].badge, 9);
}

TEST_F(ClanCreate, InvalidUtf8NeverReachesAField)
{
    open();
    state->onTextEdited("Keepers", StateMenuClanCreate::NameField);
    // The first text ends in the middle of a two-byte sequence, and the bytes FF and FE never
    // occur in UTF-8. A rejected edit leaves the field as it was: the name stays "Keepers" and the
    // description stays empty.
    state->onTextEdited("Bad \xc3", StateMenuClanCreate::NameField);
    state->onTextEdited("\xff\xfe", StateMenuClanCreate::DescriptionField);
    EXPECT_EQ(state->name(), "Keepers");
    EXPECT_EQ(state->description(), "");
}

TEST_F(ClanCreate, AnEditSendsTheSettingsWithoutTheNameAndIgnoresNameTaps)
{
    openEdit(250, 0, 3);
    EXPECT_EQ(state->name(), "Keepers");
    EXPECT_EQ(shownText("TYPE_NODE"), textAt(933));
    EXPECT_TRUE(shown("BUTTON_EDIT"));
    EXPECT_FALSE(shown("BUTTON_CREATE"));
    EXPECT_TRUE(shown("EDIT_HEADER"));
    press("TF_NAME");
    EXPECT_FALSE(state->keyboardOpen());
    // An edit is not charged, so it must go out even with no gold at all.
    setGold(0);
    press("BUTTON_EDIT");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].create);
    EXPECT_FALSE(sent[0].hasName);
    EXPECT_EQ(sent[0].description, "Old friends");
    EXPECT_EQ(sent[0].joinType, 2);
    // Trophies that are no multiple of 100 are sent unchanged as long as neither step button is
    // pressed.
    EXPECT_EQ(sent[0].requiredTrophies, 250);
    EXPECT_EQ(sent[0].region, 3);
    EXPECT_EQ(sent[0].badge, 4);
    EXPECT_EQ(shownText("WAIT", "SUBJ"), textAt(974));
}

TEST_F(ClanCreate, TheServersAnswersCloseTheFormOrShowWhyTheCreationFailed)
{
    // The data flag picks the callback that delivers the answer: onAllianceData with the code, or
    // onAllianceDirect with code and status. Settings data and the direct answer 0 with status 3
    // close the form. Direct code 1 keeps it open with a text chosen by status, and clan data that
    // arrives without a record shows text 1058.
    const struct {
        bool data;
        int32_t code;
        int32_t status;
        bool closes;
        int32_t info;  // shown text when it stays
    } cases[] = {{true, th::Alliance::DATA_SETTINGS, 0, true, 0},
                 {false, 0, 3, true, 0},
                 {false, 1, 1, false, 1799},
                 {false, 1, 2, false, 1798},
                 {true, th::Alliance::DATA_CLAN, 0, false, 1058}};
    for (const auto& c : cases) {
        open();
        state->onTextEdited("Keepers", StateMenuClanCreate::NameField);
        press("BUTTON_CREATE");
        // The form must be the current alliance listener by now, since the answers below name no
        // receiver.
        ASSERT_EQ(kv::currentAllianceListener(), state);
        if (c.data) {
            th::Alliance::SettingsChangeRecord record;
            // Only the settings case passes a record. It lives on this stack frame, so it is valid
            // just for the duration of the call.
            kv::onAllianceData(c.code, c.code == th::Alliance::DATA_SETTINGS ? &record : nullptr, nullptr);
        } else {
            kv::onAllianceDirect(c.code, c.status, 0);
        }
        if (c.closes) {
            EXPECT_EQ(shownText("WAIT", "INFO"), "");
            ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; })) << c.code;
            // A closed form has to deregister, or later answers would reach a state that is gone.
            EXPECT_EQ(kv::currentAllianceListener(), nullptr);
        } else {
            // Closing takes several frames, so an immediate check would pass even if the form had
            // begun to close.
            frames(30);
            EXPECT_EQ(f::StateMachine::topStateId(), StateMenuClanCreate::Id);
            EXPECT_EQ(shownText("WAIT", "INFO"), textAt(c.info));
            // A failed creation leaves the form open, so it is removed by hand before the next
            // case.
            f::StateMachine::pop();
        }
    }
}

TEST_F(ClanCreate, AnOutsideTapWithTheRegionListOpenClosesOnlyTheList)
{
    open();
    frames(30);
    press("TF_LOCATION");
    EXPECT_TRUE(state->regionListOpen());
    frames(30);
    state->touchDown(0, 2, 2, 1.0f);
    state->touchUp(0, 2, 2);
    EXPECT_FALSE(state->regionListOpen());
    // Gives a wrongly started close time to finish before the form is checked to be still on top.
    frames(30);
    EXPECT_EQ(f::StateMachine::topStateId(), StateMenuClanCreate::Id);
    // A row picks its region and closes the list with sound 167.
    press("TF_LOCATION");
    // The row is passed as an index, but the form stores the region's code, hence the table lookup
    // in the check below.
    state->onRegionRow(nullptr, 2, nullptr);
    EXPECT_FALSE(state->regionListOpen());
    EXPECT_EQ(state->region(), LogicStaticTables::getRegion(2)->m_code);
    EXPECT_EQ(lastSound(), "sound 167");
    // Rows past the loaded table pick nothing.
    state->onRegionRow(nullptr, LogicStaticTables::getRegionCount(), nullptr);
    // Valid rows end at the count minus one, so the count itself is the first index outside the
    // table. The earlier choice must survive it.
    EXPECT_EQ(state->region(), LogicStaticTables::getRegion(2)->m_code);
    // With the list closed an outside tap closes the form.
    state->touchDown(0, 2, 2, 1.0f);
    state->touchUp(0, 2, 2);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }));
}

// The form's region rows in French: the French names, picked into the
// location field too, in letters that read on both row grounds.
TEST_F(ClanCreate, RegionRowsShowTheLocalisedNameReadableOnBothGrounds)
{
    // Loaded before the form opens, so the labels it builds are already French.
    ASSERT_TRUE(kv::Localization::load("/gen/lang/fr.bin", nullptr, 4));
    open();
    frames(30);
    press("TF_LOCATION");
    // The rows share one node that drawItem refills, so its text and colour must be read after
    // each draw and before the next.
    f::UINode* row = state->rowTemplate();
    ASSERT_NE(row, nullptr);
    const LogicRegionData* first = LogicStaticTables::getRegion(0);
    ASSERT_NE(first, nullptr);
    // The French name, not the English display name.
    const std::string french = kv::Localization::getText(first->m_tid).c_str();
    // Guards the test itself: if both names were equal, showing the wrong one would go unnoticed.
    ASSERT_NE(french, first->m_displayName.c_str());
    const float colour[4] = {1, 1, 1, 1};
    // The two row backgrounds, with each channel divided by 255 to fit the colour range from 0 to
    // 1.
    const f::Color grounds[] = {{0x2C / 255.0f, 0x4C / 255.0f, 0x74 / 255.0f, 1}, {0x30 / 255.0f, 0x38 / 255.0f, 0x48 / 255.0f, 1}};
    for (int32_t i = 0; i < 2; ++i) {
        state->drawItem(i, f::Vector3{0, 0, 0}, f::Size2{100, 60}, colour, false, 1.0f);
        const f::UINode* text = row->findChild("NAME", true);
        ASSERT_NE(text, nullptr);
        // Each row's letters are held against both backgrounds, whichever one the row is drawn on.
        // 4.5 is the minimum contrast WCAG asks for normal text at level AA.
        for (const f::Color& ground : grounds)
            EXPECT_GE(f::Ui::contrastRatio(f::Color{text->r, text->g, text->b, 1}, ground), 4.5f) << i;
        if (i == 0) {
            EXPECT_EQ(kv::mainnodes::textOf(text), french);
        }
    }
    // Picking a row writes the location field by a separate path from drawing the list, so the
    // French name is checked there too.
    state->onRegionRow(nullptr, 0, nullptr);
    EXPECT_EQ(kv::mainnodes::textOf(node("TF_LOCATION")->findChild("TEXT", true)), french);
}

}  // namespace
