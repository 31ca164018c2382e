// The clan tab on a client logic at home: its layouts from the packs, a
// recording screen services and UI host, and the clan service's requests
// recorded instead of sent. Covers the no-clan page, the unread rule, the
// stream's item building and sliding, the stream's buttons, the chat input
// and the clan chest panel's progress.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/common/BattleStats.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/chests/LogicClientHome.h"
#include "online/services/Alliance.h"
#include "online/services/ReplayPlayback.h"
#include "protocol/wire/replay/HomeBattleReplayMessage.h"
#include "online/services/ClientServices.h"
#include "online/social/ClanStream.h"
#include "protocol/session/Session.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/clan/AskForJoinableAlliancesListMessage.h"
#include "protocol/wire/clan/DonateAllianceUnitMessage.h"
#include "protocol/wire/clanstream/ChatToAllianceStreamMessage.h"
#include "online/web/WebProfile.h"
#include "protocol/wire/matchmaking/CancelChallengeMessage.h"
#include "screens/ScreenServices.h"
#include "screens/bars/ResourceFlyIn.h"
#include "screens/social/SocialNodes.h"
#include "screens/main/MainNodes.h"
#include "screens/social/ScreenSocial.h"
#include "support/logic/ClientLogicFixture.h"
#include "support/ui/MenuPacks.h"
#include "support/ui/RecordingUIHost.h"
#include "visual/menu/UINodeItemChest.h"

namespace {

// Drives the clan screen from both ends and checks what comes out. Stream and chest records are
// handed in as the clan service would deliver them, and taps are invoked straight on the nodes'
// listeners. The results are read from the node tree, the timeline's items, the recorded services
// and the list of sent messages. Much of the state is global (clan data, profile flags, fly-ins,
// the message sender), so the fixture resets it around each test. A test normally joins a clan,
// enters the tab, hands in records and then steps frames.
constexpr int64_t kOwnId = 42;

// Owns the node tree, the screen and the recorders for one test. The packs and UI definitions are
// shared by the whole suite, while the global clan state is cleared both before and after each
// test, so neither an earlier suite nor an earlier test can leave entries behind.
class ScreenSocialTest : public clienttest::ClientLogicTest {
protected:
    // With the UI definitions: the buttons' looks are their 9-grids.
    static void SetUpTestSuite()
    {
        // The packs are opened before the definitions are read through their path, and the suite's
        // teardown goes the other way round.
        uitest::openMenuPacks();
        f::Ui::initDefs();
        f::Ui::loadDefs("/ui/uiDefs.txt", nullptr);
    }
    static void TearDownTestSuite()
    {
        f::Ui::freeDefs();
        uitest::closeMenuPacks();
    }
    void SetUp() override
    {
        clienttest::ClientLogicTest::SetUp();
        f::setScreenSize(1334, 750, 1.0f);
        kv::clearClanData();
        kv::webProfile().flags = 0;
        kv::resourceFlyIn().reset();
        th::setOwnAvatarId(kOwnId);
        services.logic = &logic;
        services.account = kOwnId;
        kv::setScreenServices(&services);
        f::setUIHost(&host);
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        // The sender takes ownership of each message, so a request ends up in sent and can be
        // examined after the tap that caused it. The lambda captures this fixture, which is why
        // TearDown has to take it out again.
        th::setMessageSender([this](std::unique_ptr<QuillonMessage> message) { sent.push_back(std::move(message)); });
        std::string error;
        ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/menu/screen/social.txt", &root, true, &error)) << error;
        page = root.findChild("SCREEN3", true);
        ASSERT_NE(page, nullptr);
        // The page for players without a clan is loaded under the tab's page before the screen is
        // attached, so both layouts are in the tree when loadIntoParent runs.
        ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/menu/clan/clanNotaMember.txt", page, true, &error)) << error;
        screen = std::make_unique<kv::ScreenSocial>();
        screen->loadIntoParent(page, 1.0f);
    }
    void TearDown() override
    {
        // The screen is unloaded while its nodes still exist. After that the tree is emptied and
        // the deferred node work is run, with the UI host and the screen services still set.
        screen->unload();
        screen.reset();
        root.removeAllChildren(true, true);
        f::UINode::processDeferred();
        for (auto& message : sent) {
            // Each recorded message gets destruct() before its unique_ptr releases it. Tests that
            // empty sent halfway through have to do the same.
            message->destruct();
        }
        th::setMessageSender(nullptr);
        Zenthar::setState(Zenthar::RUN_STATE_NONE);
        th::setOwnAvatarId(-1);
        kv::clearClanData();
        kv::webProfile().flags = 0;
        kv::resourceFlyIn().reset();
        f::setUIHost(nullptr);
        kv::setScreenServices(nullptr);
        clienttest::ClientLogicTest::TearDown();
    }
    // Writes clan 0:999 into the avatar, the same id that the chest records below carry, so those
    // count as the own clan's. It tells the screen nothing: call it before enter(), or raise the
    // clan-changed flag afterwards. The default role 4 is one that may accept join requests.
    void joinClan(int32_t role = 4)
    {
        LogicClientAvatar* own = clientHome()->getAvatar();
        own->setAllianceId(new LogicLong(0, 999));
        own->setAllianceName(String("Keepers"));
        own->setAllianceRole(role);
    }
    void enter()
    {
        screen->enter(false);
        screen->onShow(0);
    }
    // Steps the screen by fixed sixtieths of a second, so 600 frames are 10 s of animation. The
    // host's clock, host.ms, is not moved here; a test that depends on it sets it itself.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            screen->update(1.0f / 60.0f);
        }
    }
    f::UINode* node(const char* name) const { return root.findChild(name, false); }
    static bool shown(const f::UINode* n) { return kv::mainnodes::shown(n); }
    static std::string text(const f::UINode* n) { return kv::mainnodes::textOf(n); }
    // A press and release on the same node. Whether it counts as a drag is decided by
    // host.fingerMoved, which the test sets beforehand. The assertions only leave this helper, so
    // a node without a listener fails the test but does not stop it.
    static void tap(f::UINode* target)
    {
        ASSERT_NE(target, nullptr);
        ASSERT_NE(target->getListener(), nullptr) << target->getName();
        target->getListener()->invoke(target, f::UIFunctorBase::Down, nullptr);
        target->getListener()->invoke(target, f::UIFunctorBase::Up, nullptr);
    }
    template <class Message>
    int count() const
    {
        int n = 0;
        for (const auto& message : sent) {
            n += message->getMessageType() == Message::MESSAGE_TYPE ? 1 : 0;
        }
        return n;
    }
    // A stream entry as the clan service hands it over.
    static th::Alliance::StreamHeaderRecord header(int32_t id, int64_t sender, const char* name, int32_t age = 0)
    {
        th::Alliance::StreamHeaderRecord record;
        record.idHigh = 0;
        record.idLow = id;
        record.senderName = name;
        record.senderHigh = th::highWord(sender);
        record.senderLow = th::lowWord(sender);
        record.ageSeconds = age;
        return record;
    }
    static void chat(int32_t id, int64_t sender, const char* name, const char* line)
    {
        const auto head = header(id, sender, name);
        th::Alliance::ChatRecord body{line, 0};
        kv::onClanStreamData(th::Alliance::DATA_CHAT, &head, &body);
    }
    // The two amounts are in donation capacity, not in cards. The item divides them by the card's
    // capacity per unit: 10 * capacity requested and 3 * capacity received shows as "3/10". The
    // sender is account 7, so the request is never the player's own.
    static void cardRequest(int32_t id, int32_t card, int32_t requested, int32_t received)
    {
        const auto head = header(id, 7, "Bo");
        th::Alliance::CardRequestRecord body;
        body.card = card;
        body.requestValue = requested;
        body.donatedCapacity = received;
        kv::onClanStreamData(th::Alliance::DATA_CARD_REQUEST, &head, &body);
    }
    // A battle log of count players (ids 500 + i, or kOwnId at ownAt).
    static std::string battleLog(int32_t count, int32_t ownAt = -1, const char* ownClan = "")
    {
        std::string log = "{\"pcount\":" + std::to_string(count);
        for (int32_t i = 0; i < count; ++i) {
            const int64_t id = i == ownAt ? kOwnId : 500 + i;
            log += ",\"player" + std::to_string(i) + "\":{\"home_hi\":0,\"home_lo\":" + std::to_string(id) +
                   ",\"name\":\"" + (i == ownAt ? std::string("Me") : "P" + std::to_string(i)) +
                   "\",\"alliance\":\"" + (i == ownAt ? std::string(ownClan) : "Clan" + std::to_string(i)) +
                   "\",\"stars\":" + std::to_string(i + 1) + ",\"lvl\":" + std::to_string(4 + i) + "}";
        }
        return log + "}";
    }
    // The replay's id and key are derived from the entry's id but differ from it, so a mix-up of
    // the three shows: entry 30 has replay 7030 and key 130. The version given goes into the third
    // version slot.
    static void sharedReplay(int32_t id, const std::string& log, int32_t views = 1234, int32_t version = 0)
    {
        const auto head = header(id, 9, "Di");
        th::Alliance::ReplayShareRecord body;
        body.replayHigh = 0;
        body.replayLow = 7000 + id;
        body.replayKey = 100 + id;
        body.message = "look at this";
        body.battleLog = log.c_str();
        body.versions[2] = version;
        body.views = views;
        kv::onClanStreamData(th::Alliance::DATA_REPLAY, &head, &body);
    }
    // Uses the same 7000 and 100 offsets as sharedReplay, so one entry id must not be used for
    // both kinds in a test unless the clash is what is being tested.
    static void challengeResult(int32_t id, const std::string& log, bool withReplay = true)
    {
        const auto head = header(id, 9, "Di");
        th::Alliance::ChallengeResultRecord body;
        body.battleLog = log.c_str();
        body.views = 42;
        body.hasReplay = withReplay ? 1 : 0;
        body.replayHigh = 0;
        body.replayLow = 7000 + id;
        body.replayKey = 100 + id;
        kv::onClanStreamData(th::Alliance::DATA_CHALLENGE_RESULT, &head, &body);
    }

    // The own clan's active chest record with these points.
    static th::Alliance::ChestRecord ownChest(int32_t points)
    {
        th::Alliance::ChestRecord record;
        record.present = 1;
        record.clanHigh = 0;
        record.clanLow = 999;
        record.state = 1;
        record.points = points;
        record.timeLeft = 3600;
        record.chestId = 1;
        return record;
    }

    // Gives null when the entry has no item on show, which several tests expect for refused
    // records. The pointer leads into the timeline's own items, so look the item up again after
    // the stream has changed.
    const kv::UISocialTimeline::Item* item(int64_t id) const
    {
        for (const auto& entry : screen->timeline().items()) {
            if (entry.messageId == id) {
                return &entry;
            }
        }
        return nullptr;
    }

    kv::RecordingScreenServices services;
    uitest::RecordingUIHost host;
    f::UINode root;
    // Borrowed from root's tree; it dangles once TearDown has removed root's children.
    f::UINode* page = nullptr;
    std::unique_ptr<kv::ScreenSocial> screen;
    std::vector<std::unique_ptr<QuillonMessage>> sent;
};

TEST_F(ScreenSocialTest, WithoutAClanTheTabInvitesAndTheChestExplainsItself)
{
    enter();
    frames(2);
    EXPECT_TRUE(shown(node("OUT_CLAN")));
    EXPECT_TRUE(shown(node("NO_TRIBE_BASE")));
    EXPECT_FALSE(shown(node("IN_CLAN")));
    EXPECT_FALSE(shown(node("TIMELINE")));
    EXPECT_FALSE(shown(node("TIMENODE")));
    EXPECT_TRUE(screen->timeline().items().empty());
    ASSERT_NE(screen->chestWidget(), nullptr);
    EXPECT_EQ(screen->chestWidget()->progress(), 0.0f);
    EXPECT_EQ(count<AskForJoinableAlliancesListMessage>(), 1);

    // Cleared so that the sound checked below can only come from the tap, not from entering the
    // tab.
    services.calls.clear();
    tap(node("CHEST_BASE"));
    ASSERT_EQ(services.tooltips.size(), 1u);
    const kv::TooltipRequest& tip = services.tooltips.front();
    EXPECT_EQ(tip.text, kv::Localization::getTextByIndex(1776).c_str());
    EXPECT_EQ(tip.side, 3);
    EXPECT_EQ(tip.offset[0], 0.0f);
    EXPECT_EQ(tip.offset[1], 60.0f);
    EXPECT_EQ(tip.minSeconds, 1.0f);
    EXPECT_TRUE(services.called("sound 73"));

    // The joinable clans are asked again only after 61 whole seconds.
    const struct {
        int64_t afterMs;
        int asks;
    } shows[] = {{60000, 1}, {60999, 1}, {61000, 2}};
    // The test has not moved the clock since enter(), so this is also the time of the first
    // request. The expected counts are running totals that include it: 60999 ms is still 60 whole
    // seconds and leaves the count at 1, while 61000 ms sends the second request.
    const int64_t start = host.ms;
    for (const auto& s : shows) {
        host.ms = start + s.afterMs;
        screen->onShow(0);
        EXPECT_EQ(count<AskForJoinableAlliancesListMessage>(), s.asks) << s.afterMs;
    }
}

TEST_F(ScreenSocialTest, UnreadCountsMessagesWellPastTheLastSeenOnOtherTabsOnly)
{
    joinClan();
    enter();
    // The base for the limit of two minutes: 1121 is 121 s newer and counts, 1120 is exactly 120 s
    // newer and does not. It is set after enter(), so nothing stored on entering can shift these
    // numbers.
    services.lastSeen = 1000;
    const struct {
        const char* name;
        int32_t tab;
        int32_t time;
        int32_t event;
        int32_t unseenBefore;
        int32_t unseenAfter;
    } cases[] = {{"121 s newer counts", 2, 1121, 0, 0, 1},
                 {"120 s newer does not", 2, 1120, 0, 0, 0},
                 {"card requests never count", 2, 5000, 11, 3, 3},
                 {"capped at 100", 2, 5000, 0, 100, 100},
                 {"a time before the epoch does not wrap", 2, -100, 0, 0, 0},
                 {"the clan tab resets", 3, 5000, 0, 40, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.tab = c.tab;
        // Each row sets its own starting count, so a failed row does not spoil the next one. For
        // the clan tab, 40 has to drop to 0 even though the message itself is new enough to count.
        services.unseen = c.unseenBefore;
        screen->countUnread(c.time, c.event);
        EXPECT_EQ(services.unseen, c.unseenAfter);
    }
    // Leaving the tab keeps the newest time as the last seen one.
    services.calls.clear();
    // 5000 is the highest time handed to countUnread above, so hiding the tab stores that, and the
    // -100 in between has no influence on it.
    EXPECT_EQ(screen->onHide(), 0);
    EXPECT_EQ(services.lastSeen, 5000);
    EXPECT_TRUE(services.called("save"));
}

TEST_F(ScreenSocialTest, AnAddedItemSlidesInAboveAndPushesTheOthersDown)
{
    joinClan();
    enter();
    chat(1, 7, "Bo", "first");
    frames(1);
    ASSERT_EQ(screen->timeline().items().size(), 1u);
    // Both values are taken before the second line arrives, because adding an item changes the
    // targets of those already there at once, without waiting for a frame.
    const float extent = screen->timeline().contentExtent();
    const float firstTarget = item(1)->targetY;

    chat(2, 8, "Cy", "second");
    ASSERT_EQ(screen->timeline().items().size(), 2u);
    const auto* added = item(2);
    ASSERT_NE(added, nullptr);
    const float h = added->node->h;
    EXPECT_EQ(screen->timeline().items().front().messageId, 2);
    // y grows downwards: the older item moves down by h + 8.
    EXPECT_FLOAT_EQ(item(1)->targetY, firstTarget + h + kv::UISocialTimeline::Gap);
    EXPECT_FLOAT_EQ(screen->timeline().contentExtent(), extent + h + kv::UISocialTimeline::Gap);
    // No frame has run since the item was added, so this is its starting place: y grows downwards,
    // and a smaller y means it comes in from above its target.
    EXPECT_LT(added->node->y, added->targetY);
    // Ten seconds of frames, ample for the slide to end within a hundredth of its target.
    frames(600);
    EXPECT_NEAR(added->node->y, added->targetY, 0.01f);

    // Items that must not show: a closed challenge, a card request already
    // full, one for an unknown card.
    const auto challengeHead = header(3, 9, "Di");
    th::Alliance::ChallengeRecord taken;
    taken.message = "fight";
    kv::onClanStreamData(th::Alliance::DATA_TAKEN_CHALLENGE, &challengeHead, &taken);
    const int32_t capacity = LogicStaticData::getUnitDonateCapacity(0);
    // With a capacity of 0 the requested and received amounts below would both be 0, and the full
    // request could not be told from the open one.
    ASSERT_GT(capacity, 0);
    cardRequest(4, 0, 10 * capacity, 10 * capacity);
    cardRequest(5, 100000, 10, 0);
    EXPECT_EQ(item(3), nullptr);
    EXPECT_EQ(item(4), nullptr);
    EXPECT_EQ(item(5), nullptr);
    // The counterpart to the refused requests: the same card and the same amount requested, but 3
    // units of 10 received, so the item does appear and shows the count in units.
    cardRequest(6, 0, 10 * capacity, 3 * capacity);
    ASSERT_NE(item(6), nullptr);
    EXPECT_EQ(text(item(6)->node->findChild("BAR_VALUE", true)), "3/10");
}

TEST_F(ScreenSocialTest, OwnLinesAreToldByAccountIdNotByName)
{
    joinClan();
    // The two lines cross name and account on purpose. The first has the player's id under a
    // foreign name, the second the player's name under id 77, so a comparison by name would get
    // both wrong. The node's name tells which layout was chosen.
    clientHome()->getAvatar()->setName(String("Me"));
    enter();
    chat(1, kOwnId, "Someone else", "mine");
    chat(2, 77, "Me", "a namesake's");
    frames(1);
    ASSERT_NE(item(1), nullptr);
    ASSERT_NE(item(2), nullptr);
    EXPECT_STREQ(item(1)->node->getName(), "ITEM_CHAT_OWN");
    EXPECT_STREQ(item(2)->node->getName(), "ITEM_CHAT_OTHER");
}

TEST_F(ScreenSocialTest, ChatSendsWhatWasTypedAndNothingWhenEmpty)
{
    joinClan();
    enter();
    // Exactly the maximum length, which must still go out whole: the limit is inclusive.
    const std::string longest(kv::UISocialTimeline::MaxChatLength, 'x');
    const struct {
        // The number of the input the text came from. Only text for field 1 is a chat line here;
        // the same "hello" with field 2 must send nothing.
        std::string typed;
        int field;
        int sends;
    } cases[] = {{"", 1, 0}, {"hello", 2, 0}, {"hello", 1, 1}, {longest, 1, 1}};
    for (const auto& c : cases) {
        for (auto& message : sent) {
            message->destruct();
        }
        sent.clear();
        screen->timeline().onTextEntered(c.typed, c.field);
        ASSERT_EQ(count<ChatToAllianceStreamMessage>(), c.sends) << c.typed.size();
        if (c.sends == 1) {
            const auto* line = static_cast<ChatToAllianceStreamMessage*>(sent.front().get());
            ASSERT_NE(line->getMessage(), nullptr);
            EXPECT_EQ(std::string(line->getMessage()->c_str()), c.typed);
        }
    }
}

TEST_F(ScreenSocialTest, JoinRequestsNeedALeaderAndDonationsGoToTheServer)
{
    // Role 1 is refused with a toast and nothing is sent; roles 2 and 4 send exactly one message
    // and show no toast.
    const struct {
        int32_t role;
        bool toast;
    } roles[] = {{1, true}, {2, false}, {4, false}};
    for (const auto& r : roles) {
        SCOPED_TRACE(r.role);
        // Each role reuses entry id 10, so the stored clan data and the timeline's items both have
        // to go first. Otherwise the request from the previous role would still be there under
        // that id.
        kv::clearClanData();
        screen->timeline().clear();
        joinClan(r.role);
        enter();
        const auto head = header(10, 99, "Stranger");
        th::Alliance::JoinRequestRecord request{1, nullptr, "let me in"};
        kv::onClanStreamData(th::Alliance::DATA_JOIN_REQUEST, &head, &request);
        ASSERT_NE(item(10), nullptr);
        services.toasts.clear();
        // Drops whatever entering the tab has sent, because the check below counts messages of any
        // type and must see the tap's alone.
        for (auto& message : sent) {
            message->destruct();
        }
        sent.clear();
        tap(item(10)->node->findChild("BUTTON_OK", true));
        EXPECT_EQ(!services.toasts.empty(), r.toast);
        if (r.toast) {
            EXPECT_EQ(services.toasts.front().text, kv::Localization::getTextByIndex(1137).c_str());
        }
        EXPECT_EQ(sent.size(), r.toast ? 0u : 1u);
    }

    // A tap that was a drag of the list does nothing.
    const int32_t capacity = LogicStaticData::getUnitDonateCapacity(0);
    cardRequest(11, 0, 10 * capacity, 0);
    ASSERT_NE(item(11), nullptr);
    // "You have 14/16": one space after the words (their own), the count and
    // its need joined.
    {
        const f::UINode* line = item(11)->node->findChild("UNITSNODE", true);
        ASSERT_NE(line, nullptr);
        const f::UINode* words = line->findChild("YOUHAVE", false);
        const f::UINode* owned = line->findChild("MY_UNITS", false);
        const f::UINode* needed = line->findChild("MY_UNITS_NEXT", false);
        ASSERT_TRUE(words != nullptr && owned != nullptr && needed != nullptr);
        // A node's x is its centre, so its edges lie half a width to either side: x 50 with width
        // 20 reaches from 40 to 60. The three labels must touch edge to edge whatever their texts
        // measure.
        const auto left = [](const f::UINode* n) { return n->x - n->w * 0.5f; };
        const auto right = [](const f::UINode* n) { return n->x + n->w * 0.5f; };
        EXPECT_FLOAT_EQ(left(owned), right(words));
        EXPECT_FLOAT_EQ(left(needed), right(owned));
        EXPECT_EQ(kv::mainnodes::textOf(needed).front(), '/');
    }
    f::UINode* donate = item(11)->node->findChild("BUTTON_OK", true);
    // The host now reports a moved finger, so the same press and release counts as scrolling the
    // list. It is set back before the second tap, which has to take effect.
    host.fingerMoved = true;
    tap(donate);
    EXPECT_EQ(count<DonateAllianceUnitMessage>(), 0);
    host.fingerMoved = false;
    services.toasts.clear();
    tap(donate);
    // The sample home owns card 0: the donation is sent, or its refusal shown.
    EXPECT_EQ(count<DonateAllianceUnitMessage>() + static_cast<int>(services.toasts.size()), 1);
    EXPECT_TRUE(services.called("sound 160"));
}

TEST_F(ScreenSocialTest, TheChestShowsTheLevelsProgressAndHoldsItsFillBelowFull)
{
    joinClan();
    enter();
    int32_t previous = 0;
    int32_t first = 0;
    LogicStaticData::getClanChestLevelRange(0, &previous, &first);
    int32_t second = 0;
    // Asking with the first threshold itself gives the range after it, so points equal to a
    // threshold already belong to the next level. The call overwrites previous as well, which this
    // test does not use.
    LogicStaticData::getClanChestLevelRange(first, &previous, &second);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    // With a first threshold of 70, the first row is 40 points, "40/70" and a fill of 0.571. The
    // second is 60 points, whose 0.857 is held at 0.75. The third lies in the second level: its
    // text counts from that level's start, and the fill stays at 1.
    const struct {
        int32_t points;
        std::string status;
        float fill;
    } cases[] = {
        {first * 4 / 7, std::to_string(first * 4 / 7) + "/" + std::to_string(first),
         static_cast<float>(first * 4 / 7) / static_cast<float>(first)},
        {first * 6 / 7, std::to_string(first * 6 / 7) + "/" + std::to_string(first), 0.75f},
        {first + (second - first) * 4 / 7,
         std::to_string((second - first) * 4 / 7) + "/" + std::to_string(second - first), 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        th::Alliance::ChestRecord record;
        record.present = 1;
        record.clanHigh = 0;
        record.clanLow = 999;
        record.state = 1;
        record.points = c.points;
        record.timeLeft = 3600;
        record.chestId = 1;
        record.divisor = 0;  // counts as 1
        screen->onOwnClanChest(record);
        // The fill is animated, so 40 frames, two thirds of a second, are given for it to reach
        // its value before it is read.
        frames(40);
        EXPECT_EQ(text(node("STATUS")), c.status);
        EXPECT_NEAR(screen->chestWidget()->progress(), c.fill, 0.001f);
        EXPECT_TRUE(screen->chestWidget()->active());
    }
}

// Past the last threshold the chest is complete (claimed once the home says
// so); hostile points are held at 0.
TEST_F(ScreenSocialTest, TheChestPastItsLastLevelIsCompleteAndBadPointsAreHeld)
{
    joinClan();
    enter();
    int32_t previous = 0;
    int32_t last = 0;
    // Points far beyond any level, so the range returned is the last one and its upper end is the
    // chest's final threshold.
    LogicStaticData::getClanChestLevelRange(1 << 29, &previous, &last);
    ASSERT_GT(last, 0);
    // The rows are evaluated in order, and that matters: the last row's call for 0 points writes
    // the first level's threshold into last. The two rows above have already used last + 50 by
    // then. Moving that row up would give them points of the first level instead of a complete
    // chest.
    const struct {
        const char* name;
        int32_t points;
        int32_t state;
        bool claimed;
        std::string status;
    } cases[] = {{"complete", last + 50, 2, false, kv::Localization::getTextByIndex(1101).c_str()},
                 {"claimed", last + 50, 2, true, kv::Localization::getTextByIndex(1100).c_str()},
                 {"negative points", -500, 1, false, "0/" + std::to_string(LogicStaticData::getClanChestLevelRange(0, &previous, &last))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the record is handed in, since the same points and state give a different
        // text depending on this flag in the home.
        clientHome()->getClientHome()->setLastClanChestClaimed(c.claimed);
        th::Alliance::ChestRecord record;
        record.present = 1;
        record.clanHigh = 0;
        record.clanLow = 999;
        record.state = c.state;
        record.points = c.points;
        record.timeLeft = -20;  // a time that ran out shows 0
        record.chestId = 1;
        screen->onOwnClanChest(record);
        frames(40);
        EXPECT_EQ(text(node("STATUS")), c.status);
        EXPECT_GE(screen->chest().record.points, 0);
    }
    // Belongs to the record of the loop's final row, which has state 1; the two complete rows
    // before it must not linger.
    EXPECT_EQ(screen->reportedChestState(), kv::ScreenSocial::Active);
}

TEST_F(ScreenSocialTest, TheOwnOpenChallengeLocksTheTabsAndTurnsTheButtonsToCancelling)
{
    joinClan();
    enter();
    frames(1);
    // The sender is the own account, which is what makes this open challenge lock the tabs and
    // turn the buttons. The same header is used again below, so the taken record refers to the
    // same entry.
    const auto head = header(20, kOwnId, "Me");
    th::Alliance::ChallengeRecord open;
    open.message = "come and fight";
    kv::onClanStreamData(th::Alliance::DATA_OPEN_CHALLENGE, &head, &open);
    frames(1);
    EXPECT_EQ(kv::selectedSocialEntry(), 20);
    EXPECT_TRUE(services.tabLock);
    EXPECT_TRUE(kv::socialnodes::hasGrid(node("BUTTON_FRIENDLY"), "But:RedSmall"));
    EXPECT_TRUE(kv::socialnodes::hasGrid(node("BUTTON_FIND"), "But:GraySmall"));
    EXPECT_EQ(node("BUTTON_FIND")->flags & f::UINode::Touchable, 0u);
    EXPECT_FALSE(screen->teamButtonArmed());
    EXPECT_EQ(node("BUT_2V2")->getListener(), nullptr);
    ASSERT_NE(item(20), nullptr);
    f::UINode* cancel = item(20)->node->findChild("CANCEL", true);
    EXPECT_TRUE(shown(cancel));
    EXPECT_NE(cancel->flags & f::UINode::AnimatedScale, 0u);
    EXPECT_FALSE(shown(item(20)->node->findChild("ACCEPT", true)));

    // Both the item's accept and the friendly button cancel it.
    tap(item(20)->node->findChild("BUTTON_OK", true));
    // The first tap has only sent a request. Until the service reports a change the challenge
    // still stands, so this button still cancels, and two messages are counted.
    tap(node("BUTTON_FRIENDLY"));
    EXPECT_EQ(count<CancelChallengeMessage>(), 2);

    // Taken: the buttons come back; the closed challenge leaves the stream.
    th::Alliance::ChallengeRecord taken;
    taken.message = "come and fight";
    kv::onClanStreamData(th::Alliance::DATA_TAKEN_CHALLENGE, &head, &taken);
    frames(1);
    // 0 stands for no selected entry, which is why the challenge above has an id other than 0.
    EXPECT_EQ(kv::selectedSocialEntry(), 0);
    EXPECT_FALSE(services.tabLock);
    EXPECT_TRUE(kv::socialnodes::hasGrid(node("BUTTON_FRIENDLY"), "But:YellowSmall"));
    EXPECT_TRUE(kv::socialnodes::hasGrid(node("BUTTON_FIND"), "But:BlueSmall"));
    EXPECT_TRUE(screen->teamButtonArmed());
    EXPECT_NE(node("BUT_2V2")->getListener(), nullptr);
    EXPECT_EQ(item(20), nullptr);
}

TEST_F(ScreenSocialTest, ChestRefreshesFlyTheOwnCrownsInOrBannerTheClansPoints)
{
    joinClan();
    enter();
    screen->onOwnClanChest(ownChest(10));
    // The most crowns that fly in for one refresh. It is worked out from the tables, so the last
    // row's jump of cap + 4 crowns exceeds it whatever the bonus is.
    const int32_t cap = LogicStaticData::getClanChestBonusWithClanMate() + 3;
    const struct {
        const char* name;
        int32_t crowns;
        int32_t points;
        bool hubOnTop;
        int32_t flying;
        bool banner;
    } cases[] = {{"own crowns fly in", 2, 12, true, 2, false},
                 {"three more fly in, no banner", 5, 20, true, 3, false},
                 {"points of clan mates: the banner", 5, 25, true, 0, true},
                 {"not under a menu", 5, 30, false, 0, false},
                 {"many at once fly in up to the cap", 5 + cap + 4, 40, true, cap, false}};
    // The rows build on each other, since each refresh is compared with the record left by the one
    // before. Crowns go 0, 2, 5, so 2 and then 3 fly in. In the third row they stay at 5 while the
    // points rise from 20 to 25, which gives the banner "+5 points". The fourth shows neither but
    // still stores its 30 points. Do not reorder them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the crowns still pending from the previous row, so that the total below is this
        // refresh's alone.
        kv::resourceFlyIn().reset();
        services.toasts.clear();
        services.onTop = c.hubOnTop;
        th::Alliance::ChestRecord refresh;
        refresh.present = 1;
        refresh.state = 1;
        refresh.points = c.points;
        refresh.chestId = 1;
        refresh.ownClanCrowns = c.crowns;
        // Read before the refresh, which overwrites the stored points that the banner's difference
        // is taken from.
        const int32_t before = screen->chest().record.points;
        screen->onClanChestRefresh(refresh);
        EXPECT_EQ(kv::resourceFlyIn().pendingTotal(5), c.flying);
        ASSERT_EQ(services.toasts.size(), c.banner ? 1u : 0u);
        if (c.banner) {
            EXPECT_EQ(services.toasts.front().text, "+" + std::to_string(c.points - before) + " points");
            EXPECT_EQ(services.toasts.front().seconds, 4.0f);
            EXPECT_EQ(services.toasts.front().style, 7);
        }
        EXPECT_EQ(screen->chest().record.points, c.points);
    }
}

// A collected crown chest: the server's claim takes it from the home and
// the avatar's effects flag the panel, which shows the clan's progress again
// once the collect's pause is over.
TEST_F(ScreenSocialTest, ACollectedClanChestGivesWayToTheProgressAfterItsPause)
{
    joinClan();
    LogicClientHome* chests = clientHome()->getClientHome();
    ASSERT_NE(chests, nullptr);
    // The chest to collect is put straight into the home and must be there before enter(), so that
    // the panel first appears with the chest to open and not with the clan's progress.
    chests->setClanCrownChest(chests->createClanCrownChest(clientHome()->getAvatar(), 2, 0));
    ASSERT_NE(chests->getClanCrownChest(), nullptr);
    enter();
    screen->onOwnClanChest(ownChest(40));
    frames(2);
    ASSERT_TRUE(shown(node("OPEN_BASE")));
    tap(node("CHEST_BASE"));
    // The server's claim removes the chest; the avatar's effects flag the panel.
    chests->collectClanCrownChest(clientHome()->getAvatar());
    // The flag is raised once, still within the pause, and has to be kept until the pause is over:
    // the rebuild comes later without a second call.
    kv::resourceFlyIn().refreshClanChest();
    // 20 frames are a third of a second and must still fall within the pause; the 20 after them,
    // two thirds in total, must be past it. A change to the pause's length has to stay between
    // these two.
    frames(20);
    EXPECT_TRUE(shown(node("OPEN_BASE"))) << "no rebuild within the collect's pause";
    frames(20);
    EXPECT_FALSE(shown(node("OPEN_BASE")));
    EXPECT_TRUE(shown(node("STATUS_BASE")));
    // The 40 points handed in above, against the sample tables' first threshold of 70.
    EXPECT_EQ(text(node("STATUS")), "40/70");
}

TEST_F(ScreenSocialTest, AClanChangeRefreshesThePageOnTheNextUpdate)
{
    enter();
    frames(1);
    EXPECT_TRUE(shown(node("OUT_CLAN")));
    // Done after enter() on purpose: the page was built for a player without a clan and has to be
    // turned round by the update alone.
    joinClan();
    // Without the word's bit nothing reads the home again but the membership
    // watch; with it, the header and chest follow too.
    kv::webProfile().flags |= kv::WebProfile::FlagClanChanged;
    frames(1);
    // The update clears the bit it has acted on, so the page is refreshed once and not on each
    // following frame.
    EXPECT_EQ(kv::webProfile().flags & kv::WebProfile::FlagClanChanged, 0u);
    EXPECT_TRUE(shown(node("IN_CLAN")));
    EXPECT_FALSE(shown(node("OUT_CLAN")));
    EXPECT_EQ(text(node("CLAN_NAME")), "Keepers");
}

TEST_F(ScreenSocialTest, ASharedReplayShowsTheViewerLeftAndHandsItsPlayersToThePlayback)
{
    joinClan();
    enter();
    frames(1);
    // The player is the second player: the item swaps the sides.
    sharedReplay(30, battleLog(2, 1));
    ASSERT_NE(item(30), nullptr);
    f::UINode* replayItem = item(30)->node;
    EXPECT_STREQ(replayItem->getName(), "REPLAY_NODE");
    EXPECT_EQ(text(replayItem->findChild("PLAYER", true)), "Me");
    EXPECT_EQ(text(replayItem->findChild("CLAN", true)), kv::socialnodes::textByIndex(757));
    EXPECT_EQ(text(replayItem->findChild("OPPONENT", true)), "P0");
    EXPECT_EQ(text(replayItem->findChild("OPPONENT_CLAN", true)), "Clan0");
    EXPECT_EQ(text(replayItem->findChild("SCORE0", true)), "2");
    EXPECT_EQ(text(replayItem->findChild("SCORE1", true)), "1");
    EXPECT_EQ(replayItem->findChild("PLAYER", true)->userValue, static_cast<uint64_t>(kOwnId));
    EXPECT_EQ(text(replayItem->findChild("VIEWS", true)), std::string(kv::formatGroupedNumber(1234)) + " views");
    EXPECT_FALSE(shown(replayItem->findChild("SHARES", true)));
    EXPECT_FALSE(shown(replayItem->findChild("NO_REPLAY", true)));
    // The lookup goes by the replay's id, 7000 + 30, and not by the id of the stream entry.
    EXPECT_TRUE(kv::isReplayInClanStream(7030));
    EXPECT_FALSE(kv::isReplayInClanStream(7031));
    // The line above, the battle below: the item holds both and the gap.
    const f::UINode* line = replayItem->findChild("ITEM_TEXT", true);
    const f::UINode* battle = replayItem->findChild("ITEM_REPLAY", true);
    EXPECT_FLOAT_EQ(replayItem->h, line->h + kv::UISocialTimeline::Gap + battle->h);
    EXPECT_LT(line->y, battle->y);

    // A drag of the list starts nothing; a tap hands over the record's own order.
    host.fingerMoved = true;
    tap(replayItem->findChild("BUTTON_REPLAY", true));
    EXPECT_FALSE(services.called("replay playback"));
    host.fingerMoved = false;
    tap(replayItem->findChild("BUTTON_REPLAY", true));
    EXPECT_TRUE(services.called("sound 131"));
    EXPECT_TRUE(services.called("replay playback"));
    const kv::ReplayPlayback& playback = kv::replayPlayback();
    ASSERT_EQ(playback.playerCount, 2);
    // Unlike the item on show, the playback keeps the log's order: P0 with id 500 comes first and
    // the player second, with level 4 + 1 = 5.
    EXPECT_EQ(playback.players[0].accountId, 500);
    EXPECT_EQ(playback.players[1].accountId, kOwnId);
    EXPECT_EQ(playback.players[1].level, 5);
    ASSERT_EQ(count<HomeBattleReplayMessage>(), 1);
    // The replay request was the last thing sent, so it is at the back of the list whatever
    // entering the tab sent before it. Its id and value are the 7030 and 130 made by sharedReplay.
    const auto* ask = static_cast<HomeBattleReplayMessage*>(sent.back().get());
    EXPECT_EQ(ask->getReplayId().lowerInt, 7030);
    EXPECT_EQ(ask->getReplayValue(), 130);
    EXPECT_TRUE(ask->getSourceFlag1());

    // Seen again with more views: the same item, its views updated.
    sharedReplay(30, battleLog(2, 1), 2000);
    EXPECT_EQ(screen->timeline().items().size(), 1u);
    EXPECT_EQ(text(replayItem->findChild("VIEWS", true)), std::string(kv::formatGroupedNumber(2000)) + " views");
    // The playback is global and is not reset by TearDown, so a test that starts one clears it
    // itself.
    kv::clearReplayPlayback();
}

TEST_F(ScreenSocialTest, TeamReplaysResultsAndOtherVersionsShowAsTheyCanBePlayed)
{
    joinClan();
    enter();
    frames(1);
    // With four players the sides alternate: P0 and P2 on the left, P1 and P3 on the right. The
    // own account is not among them, so nothing is swapped.
    sharedReplay(40, battleLog(4));
    ASSERT_NE(item(40), nullptr);
    f::UINode* team = item(40)->node;
    EXPECT_STREQ(team->getName(), "REPLAY_NODE_2V2");
    EXPECT_EQ(text(team->findChild("PLAYER2", true)), "P2");
    EXPECT_EQ(text(team->findChild("OPPONENT2", true)), "P3");
    // Partners carry their side's id.
    EXPECT_EQ(team->findChild("PLAYER2", true)->userValue, 500u);

    // Another content version: no replay button.
    services.serverVersion = false;
    sharedReplay(41, battleLog(2), 5, 9);
    challengeResult(42, battleLog(2));
    // Switched back before the checks: whether a replay can be played is settled when the item is
    // built, and the two items must keep their refusal afterwards. The replays used further down
    // need the matching version.
    services.serverVersion = true;
    for (const int64_t id : {41, 42}) {
        ASSERT_NE(item(id), nullptr) << id;
        EXPECT_FALSE(shown(item(id)->node->findChild("BUTTON_REPLAY", true))) << id;
        EXPECT_TRUE(shown(item(id)->node->findChild("NO_REPLAY", true))) << id;
    }
    // A result: its opponent and scores; its replay starts even after a drag.
    challengeResult(43, battleLog(2, 0));
    ASSERT_NE(item(43), nullptr);
    f::UINode* result = item(43)->node;
    EXPECT_STREQ(result->getName(), "ITEM_RESULTS");
    EXPECT_EQ(text(result->findChild("OPPONENT", true)), "P1");
    EXPECT_EQ(text(result->findChild("SCORE0", true)), "1");
    EXPECT_EQ(text(result->findChild("SCORE1", true)), "2");
    EXPECT_EQ(text(result->findChild("VIEWS", true)), "42 views");
    EXPECT_EQ(text(result->findChild("CLAN", true)), kv::socialnodes::textByIndex(757));
    host.fingerMoved = true;
    tap(result->findChild("BUTTON_REPLAY", true));
    // Has to be reset for the team replay tapped below, since a shared replay ignores a tap while
    // the finger counts as moved, and the toast would not come.
    host.fingerMoved = false;
    EXPECT_EQ(services.count("replay playback"), 1);

    // While the own challenge stands a replay only says why it waits.
    kv::setSelectedSocialEntry(99);
    tap(team->findChild("BUTTON_REPLAY", true));
    EXPECT_EQ(services.count("replay playback"), 1);
    ASSERT_FALSE(services.toasts.empty());
    EXPECT_EQ(services.toasts.back().text, kv::socialnodes::textByIndex(1003));
    kv::clearSelectedSocialEntry();
    kv::clearReplayPlayback();
}

TEST_F(ScreenSocialTest, ReplaysWithCountsTheItemCannotShowOrAnotherKindsIdGiveNothing)
{
    joinClan();
    enter();
    frames(1);
    // Shared replays exist for two or four players, so one and three are refused. A result takes
    // two, so a log of four is refused there though it would do as a shared replay. The last row
    // claims nine players and lists none.
    const struct {
        std::string log;
        bool result;
    } refused[] = {{battleLog(3), false}, {battleLog(1), false}, {battleLog(4), true}, {"not json", false},
                   {"{\"pcount\":9}", false}};
    // A fresh id for each row, so that a row wrongly accepted cannot make the next one look like a
    // repeat.
    int32_t id = 50;
    for (const auto& c : refused) {
        if (c.result) {
            challengeResult(id, c.log);
        } else {
            sharedReplay(id, c.log);
        }
        // A refused record must leave nothing in either place: neither in the stored clan data nor
        // as an item in the timeline.
        EXPECT_EQ(kv::findSocialMessage(id), nullptr) << c.log;
        EXPECT_EQ(item(id), nullptr) << c.log;
        ++id;
    }
    // A chat line's id reused by a replay: the line stays what it was.
    chat(60, 7, "Bo", "hello");
    sharedReplay(60, battleLog(2));
    ASSERT_NE(kv::findSocialMessage(60), nullptr);
    EXPECT_EQ(kv::findSocialMessage(60)->kind, kv::SocialMessage::KIND_CHAT);
    EXPECT_EQ(screen->timeline().items().size(), 1u);
    // The clash over entry id 60 must not register the replay either, or 7060 would be reported as
    // shared although no item offers it.
    EXPECT_FALSE(kv::isReplayInClanStream(7060));
}

}  // namespace

namespace {

// A received clan list goes to the clan search's copy, whose count the
// search page's list takes; the rows are the search's to fill.
TEST_F(ScreenSocialTest, TheSearchPageListsTheClanSearchsCopy)
{
    enter();
    frames(1);
    services.calls.clear();
    // The number of rows the recorded clan search reports; the list's itemCount must follow it.
    services.clanSearchRows = 3;
    // Bit 4 announces a received clan list. The next update takes the list over and clears the
    // bit, which the check below relies on.
    kv::socialRefreshFlags() |= 4;
    frames(1);
    EXPECT_TRUE(services.called("take clan list"));
    EXPECT_EQ((kv::socialRefreshFlags() & 4), 0);
    auto* list = dynamic_cast<f::UINodeItemList*>(root.findChild("CONTENTS", true));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemCount, 3);
    const float colour[4] = {1, 1, 1, 1};
    // Rows count from 0, so with three of them index 1 is passed on to the clan search, while 3 is
    // the first one past the end and must be dropped.
    screen->drawItem(1, f::Vector3{0, 0, 0}, f::Size2{100, 70}, colour, false, 1.0f);
    screen->drawItem(3, f::Vector3{0, 0, 0}, f::Size2{100, 70}, colour, false, 1.0f);
    EXPECT_TRUE(services.called("clan row 1"));
    EXPECT_FALSE(services.called("clan row 3")) << "past the count";
}

}  // namespace
