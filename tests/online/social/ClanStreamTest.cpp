/*
 * Checks the clan's message stream: which records add a message, which update one already there,
 * and what the listener and host are told. Records with a body go through kv::onClanStreamData,
 * short numeric reports through kv::onClanStreamDirect. Both work on global state that the fixture
 * clears before and after a test. The host supplies a fixed clock and texts, so that times, toasts
 * and event lines can be compared exactly.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "online/services/Alliance.h"
#include "online/services/ClientServices.h"
#include "online/social/ClanStream.h"
#include "online/web/WebProfile.h"

namespace {

using th::Alliance::StreamHeaderRecord;

// The clock stands still at 10000, which makes message times exact. A text that was not registered
// comes back as "#" and its index, so a test can see which text was asked for without defining it.
class ClanStreamRecordingHost : public kv::ClanStreamHost {
public:
    int32_t nowSeconds() override { return 10000; }
    bool isHubOnTop() override { return hubOnTop; }
    void showToast(int32_t style, int32_t, float, const std::string& text) override
    {
        toasts.push_back(std::to_string(style) + " " + text);
    }
    std::string localizedText(int32_t index) override
    {
        auto found = texts.find(index);
        return found != texts.end() ? found->second : "#" + std::to_string(index);
    }
    bool hubOnTop = true;
    std::vector<std::string> toasts;
    std::map<int32_t, std::string> texts;
};

// Logs the kind passed with the call, which can differ from the one the message ends up with. The
// removal callback passes none, so it is taken from the message, which must still be alive at that
// point.
class ClanStreamRecordingListener : public kv::ClanListener {
public:
    void onSocialMessageAdded(kv::SocialMessage* message, int32_t kind) override { note("added", message, kind); }
    void onSocialMessageUpdated(kv::SocialMessage* message, int32_t kind) override { note("updated", message, kind); }
    void onSocialMessagesChanged(kv::SocialMessage* message) override { note("removed", message, message->kind); }
    void note(const char* what, kv::SocialMessage* message, int32_t kind)
    {
        calls.push_back(std::string(what) + " " + std::to_string(kind) + " " + message->text);
    }
    std::vector<std::string> calls;
};

class ClanStreamTest : public testing::Test {
protected:
    void SetUp() override
    {
        kv::clearClanData();
        kv::setClanStreamHost(&host);
        kv::setClanListener(&listener);
        kv::webProfile().flags = 0;
    }
    void TearDown() override
    {
        // Host and listener are detached before the data is cleared, so the clean-up cannot call
        // into them.
        kv::setClanStreamHost(nullptr);
        kv::setClanListener(nullptr);
        kv::clearClanData();
        kv::webProfile().flags = 0;
    }
    // The id is what decides between a new message and an update, so tests choose it themselves.
    // The age of 30 seconds is subtracted from the host's clock: 10000 - 30 gives a message time
    // of 9970.
    static StreamHeaderRecord header(int32_t idLow, const char* sender = "Ann")
    {
        StreamHeaderRecord record;
        record.idHigh = 0;
        record.idLow = idLow;
        record.senderName = sender;
        record.senderHigh = 0;
        record.senderLow = 5;
        record.ageSeconds = 30;
        return record;
    }

    ClanStreamRecordingHost host;
    ClanStreamRecordingListener listener;
};

TEST_F(ClanStreamTest, CardRequestTwiceIsOneMessageUpdated)
{
    const StreamHeaderRecord entry = header(11);
    th::Alliance::CardRequestRecord first{1, 0, 0, 26000001};
    th::Alliance::CardRequestRecord second{1, 4, 2, 26000001};
    // Both calls use the same header, so the second finds the first message by id and replaces its
    // donation numbers, 0 and 0, with 4 and 2.
    kv::onClanStreamData(th::Alliance::DATA_CARD_REQUEST, &entry, &first);
    kv::onClanStreamData(th::Alliance::DATA_CARD_REQUEST, &entry, &second);
    ASSERT_EQ(kv::socialMessages().size(), 1u);
    auto* message = static_cast<kv::SocialMessageRequestSpell*>(kv::socialMessages()[0].get());
    EXPECT_EQ(message->kind, 11);
    EXPECT_EQ(message->donatedCapacity, 4);
    EXPECT_EQ(message->ownDonationCount, 2);
    EXPECT_EQ(message->time, 10000 - 30);
    // The 11 here is the message kind, which happens to equal the id chosen above. The trailing
    // space is there because a card request has an empty text.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"added 11 ", "updated 11 "}));
}

// Chat and join request share id 12 but have kinds 0 and 9. Matching on the id alone would find
// the chat line and treat it as a join request, a different type of message.
TEST_F(ClanStreamTest, UpdateByIdTouchesOnlyAMessageOfTheSameKind)
{
    const StreamHeaderRecord entry = header(12);
    th::Alliance::ChatRecord chat{"hello", 6};
    kv::onClanStreamData(th::Alliance::DATA_CHAT, &entry, &chat);
    th::Alliance::JoinRequestRecord request{1, nullptr, "let me in"};
    kv::onClanStreamData(th::Alliance::DATA_JOIN_REQUEST, &entry, &request);
    ASSERT_EQ(kv::socialMessages().size(), 2u);
    EXPECT_EQ(kv::socialMessages()[0]->kind, 0);
    EXPECT_EQ(kv::socialMessages()[0]->text, "hello");
    EXPECT_EQ(kv::socialMessages()[1]->kind, 9);
    EXPECT_EQ(kv::socialMessages()[1]->text, "let me in");
}

// The first taken record meets the open challenge with id 13 and updates it in place, reported as
// kind 6 when added and 7 when updated. The second one carries id 14, where only a chat line
// exists, so that line stays as it is and a third message is added.
TEST_F(ClanStreamTest, TakenChallengeUpdatesTheOpenOneOnlyWhenItIsAFriendlyBattle)
{
    const StreamHeaderRecord posted = header(13);
    th::Alliance::ChallengeRecord open;
    open.message = "fight me";
    open.flag = 1;
    kv::onClanStreamData(th::Alliance::DATA_OPEN_CHALLENGE, &posted, &open);
    th::Alliance::ChallengeRecord taken = open;
    taken.secondText = "Bob";
    taken.opponentLow = 9;
    kv::onClanStreamData(th::Alliance::DATA_TAKEN_CHALLENGE, &posted, &taken);
    // A chat line with the next id: a taken challenge for it is a new message.
    const StreamHeaderRecord chatEntry = header(14);
    th::Alliance::ChatRecord chat{"hi", 3};
    kv::onClanStreamData(th::Alliance::DATA_CHAT, &chatEntry, &chat);
    kv::onClanStreamData(th::Alliance::DATA_TAKEN_CHALLENGE, &chatEntry, &taken);

    ASSERT_EQ(kv::socialMessages().size(), 3u);
    // The cast relies on the stream having made this object as a friendly battle when the open
    // challenge arrived; the update keeps the object and fills in the opponent.
    auto* battle = static_cast<kv::SocialMessageFriendlyBattle*>(kv::socialMessages()[0].get());
    EXPECT_EQ(battle->kind, kv::SocialMessage::KIND_FRIENDLY_BATTLE);
    EXPECT_EQ(battle->opponentName, "Bob");
    EXPECT_EQ(battle->flag, 1);
    EXPECT_EQ(battle->challengeFlag, 1);
    EXPECT_EQ(kv::socialMessages()[1]->text, "hi");
    auto* second = static_cast<kv::SocialMessageFriendlyBattle*>(kv::socialMessages()[2].get());
    EXPECT_EQ(second->kind, kv::SocialMessage::KIND_FRIENDLY_BATTLE);
    // The same record that gave "Bob" on the update leaves the name empty here: a message newly
    // made from a taken challenge does not get its opponent's name.
    EXPECT_TRUE(second->opponentName.empty());
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"added 6 fight me", "updated 7 fight me", "added 0 hi",
                                                        "added 7 fight me"}));
}

// Sender "Ann" and the event's "Bo" are the arguments. A format may use fewer, as "%s left" does,
// but one asking for more than there are is shown unformatted, since filling it would read
// arguments that were never passed.
TEST_F(ClanStreamTest, EventLinesUseCheckedFormats)
{
    host.texts[1751] = "%s promoted %s";
    host.texts[1750] = "%s left";
    host.texts[1749] = "%s %s %s %n"; // a broken translation: more conversions than arguments
    struct EventCase {
        int32_t eventKind;
        const char* text;
        int32_t kind;
    };
    const EventCase cases[] = {
        {1, "Ann promoted Bo", 3},
        {4, "Ann left", 3},
        {2, "%s %s %s %n", 2},
        {9, "MISSING EVENT NAME", 1},
    };
    int32_t id = 100;
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.eventKind);
        // A fresh id for each case, 101 to 104, keeps the messages apart, so back() is the one
        // just added.
        const StreamHeaderRecord entry = header(++id);
        th::Alliance::EventRecord event{c.eventKind, "Bo", 0, 6};
        kv::onClanStreamData(th::Alliance::DATA_EVENT, &entry, &event);
        ASSERT_FALSE(kv::socialMessages().empty());
        EXPECT_EQ(kv::socialMessages().back()->text, c.text);
        EXPECT_EQ(kv::socialMessages().back()->kind, c.kind);
    }
    EXPECT_NE(kv::webProfile().flags & kv::WebProfile::FlagClanChanged, 0);
}

// The counts run 3, 5, 4, 6. Only the step from 3 to 5 is a rise seen with the hub on top: 4 is a
// fall, and the rise to 6 comes after the hub was covered. The logged "7 5 online" is style 7
// followed by the text with <count> replaced by 5.
TEST_F(ClanStreamTest, OnlineCountToastOnlyWhenTheCountRisesOnTheHub)
{
    host.texts[1806] = "<count> online";
    kv::onClanStreamDirect(0, 3, 0); // first report: nothing to compare with
    kv::onClanStreamDirect(0, 5, 0);
    kv::onClanStreamDirect(0, 4, 0);
    host.hubOnTop = false;
    kv::onClanStreamDirect(0, 6, 0);
    EXPECT_EQ(host.toasts, (std::vector<std::string>{"7 5 online"}));
}

// Five reports lead to three toasts, so two of them must stay silent. No texts are registered, so
// the expected strings show the style and the text index.
TEST_F(ClanStreamTest, JoinFailuresShowTheirToasts)
{
    kv::onClanStreamDirect(3, 0, 0);
    for (int32_t status : {0, 1, 5, 6})
        kv::onClanStreamDirect(4, status, 0);
    EXPECT_EQ(host.toasts, (std::vector<std::string>{"0 #983", "1 #978", "1 #982"}));
}

TEST_F(ClanStreamTest, RemovalTellsTheListenerAndLeavingEmptiesTheStream)
{
    th::Alliance::ChatRecord chat{"a", 2};
    for (int32_t id : {1, 2, 3}) {
        const StreamHeaderRecord entry = header(id);
        kv::onClanStreamData(th::Alliance::DATA_CHAT, &entry, &chat);
    }
    listener.calls.clear();
    // For code 7 the last argument is the message id. After 2 is removed the message with id 3
    // moves up to index 1, and the unknown id 99 causes no listener call.
    kv::onClanStreamDirect(7, 0, 2);
    kv::onClanStreamDirect(7, 0, 99); // unknown: nothing
    ASSERT_EQ(kv::socialMessages().size(), 2u);
    EXPECT_EQ(kv::socialMessages()[1]->messageId, 3);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"removed 0 a"}));
    kv::onClanStreamDirect(6, 0, 0);
    EXPECT_TRUE(kv::socialMessages().empty());
}

// The order is the point: an entry sent before the announcement is not in the list afterwards,
// while the same entry sent after it is. The announcement also sets bit 4 in the refresh flags.
TEST_F(ClanStreamTest, ClanListFollowsTheAnnouncement)
{
    th::Alliance::ClanHeaderRecord clan;
    clan.name = "Kings";
    kv::onClanStreamData(th::Alliance::DATA_LIST_ENTRY, &clan, nullptr);
    kv::onClanStreamDirect(2, 2, 1);
    EXPECT_TRUE(kv::clanList().empty());
    EXPECT_NE(kv::socialRefreshFlags() & 4, 0);
    kv::onClanStreamData(th::Alliance::DATA_LIST_ENTRY, &clan, nullptr);
    ASSERT_EQ(kv::clanList().size(), 1u);
    EXPECT_EQ(kv::clanList()[0].name, "Kings");
}

} // namespace
