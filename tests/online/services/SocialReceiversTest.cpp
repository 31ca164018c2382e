/*
 * Drives friend lists and online status updates through the real service handlers and checks what
 * arrives in the social data. Messages go to the handlers, the registered social callbacks store
 * their content, and a refresh builds the merged view the tests read. That data is global, so it
 * is cleared on both sides of a test.
 */
#include <memory>

#include "online/services/Binding.h"
#include "online/services/ClientServiceHandlers.h"
#include "online/social/SocialData.h"
#include "online/web/WebProfile.h"
#include "protocol/wire/social/AvatarOnlineStatusUpdated.h"
#include "protocol/wire/social/FriendListEntry.h"
#include "protocol/wire/social/FriendListMessage.h"
#include "ServicesTestSupport.h"

namespace {

class SocialReceiversTest : public services_test::ServicesFixture {
protected:
    // The base fixture comes first because it sets up the session that the callbacks are
    // registered on; TearDown runs the other way round.
    void SetUp() override
    {
        ServicesFixture::SetUp();
        kv::SocialData::clear();
        kv::webProfile().flags = 0;
        kv::registerSocialCallbacks();
    }
    void TearDown() override
    {
        kv::unregisterSocialCallbacks();
        kv::SocialData::clear();
        kv::webProfile().flags = 0;
        ServicesFixture::TearDown();
    }
    // Derives all fields from the id, so results can be predicted: id 7 becomes "Friend 7" with
    // value 700, which the merge test finds again as the score.
    void receiveFriendList(int32_t kind, std::initializer_list<int32_t> friendIds)
    {
        FriendListMessage message;
        message.setListKind(kind);
        for (int32_t id : friendIds) {
            auto entry = std::make_unique<FriendListEntry>();
            entry->setAvatarId(LogicLong(0, id));
            entry->setSecondId(LogicLong(0, id));
            entry->setName(std::make_unique<String>(("Friend " + std::to_string(id)).c_str()));
            entry->setValueC(100 * id);
            message.getEntries().add(std::move(entry));
        }
        handlers.onServiceMessage(message);
        message.destruct();
    }

    th::ClientServiceHandlers handlers;
};

// Three received entries, 7 and 8 and then 7 again, must give two merged players.
TEST_F(SocialReceiversTest, FriendInListsOneAndTwoIsMergedOnce)
{
    receiveFriendList(1, {7, 8});
    receiveFriendList(2, {7});
    ASSERT_TRUE(kv::SocialData::refresh());
    const auto& merged = kv::SocialData::mergedPlayers();
    ASSERT_EQ(merged.size(), 2u);
    int32_t sevens = 0;
    for (const kv::SocialPlayer& player : merged) {
        if (player.playerId == 7) {
            ++sevens;
            EXPECT_EQ(player.sources, 0x10);
            EXPECT_EQ(player.score, 700);
        }
    }
    EXPECT_EQ(sevens, 1);
}

// Covers zero, a negative and two larger kinds; none may write to a source or index outside them.
TEST_F(SocialReceiversTest, FriendListOfAnUnknownKindSelectsNoSource)
{
    for (int32_t kind : {0, 5, -1, 1000})
        receiveFriendList(kind, {9});
    for (int32_t index = 0; index < kv::SocialData::SOURCE_COUNT; ++index)
        EXPECT_TRUE(kv::SocialData::source(index).empty()) << index;
}

TEST_F(SocialReceiversTest, OnlineStatusReachesTheFriendAndMarksTheList)
{
    receiveFriendList(1, {7});
    kv::SocialData::refresh();
    AvatarOnlineStatusUpdated update;
    update.setAvatarId(LogicLong(0, 7));
    update.setStatus(2);
    handlers.onServiceMessage(update);
    EXPECT_TRUE(kv::SocialData::isMarked());
    // The status is read after a second refresh; the received 2 is then reported as 1.
    kv::SocialData::refresh();
    EXPECT_EQ(kv::SocialData::getSocialStatus(7), 1);
    update.destruct();
}

} // namespace
