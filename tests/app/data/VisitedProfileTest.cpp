// A visited player's home, from the wire to the profile panel's record through
// the game's dispatcher.
#include "support/StaticDataFixture.h"

#include <cstring>
#include <memory>
#include <vector>

#include "online/social/VisitedProfile.h"
#include "app/server/AppServerDispatcher.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/client/ClientLogic.h"
#include "protocol/wire/home/VisitedHomeDataMessage.h"
#include "protocol/wire/home/VisitedHomeDeck.h"

namespace {

// Checks that a visited player's home keeps its values through encoding, decoding and dispatch,
// and that they land in a profile shared through free functions in kv. The fixture derives card
// ids and counts from slot numbers, so a test can recompute what it expects. Requests and answers
// meet in that shared state: a request names an account, and an answer for a different account
// does not raise the received flag. Tests that make requests therefore reset the state first.
class VisitedProfileTest : public ::testing::Test {
protected:
    // The arena expected for 1500 trophies is looked up in the static data, so the sample has to
    // be loaded before the first test.
    static void SetUpTestSuite() { ASSERT_TRUE(statictest::loadSample()); }

    // A visited home with cards in the given slots (data id = 3 x slot).
    static std::unique_ptr<VisitedHomeDataMessage> visitedHome(const std::vector<int32_t>& slots, int32_t idLow = 77)
    {
        auto message = std::make_unique<VisitedHomeDataMessage>();
        auto deck = std::make_unique<LogicSpellDeck>();
        for (int32_t slot : slots) {
            auto* spell = new LogicSpell();
            // The id and count follow the slot while level and score stay the same: slot 6 gives
            // id 18 and count 7. A card that ends up in the wrong slot therefore shows.
            spell->setDataId(slot * 3);
            spell->setLevel(2);
            spell->setCount(slot + 1);
            spell->setScore(10);
            deck->putSpell(slot, spell);
        }
        auto home = std::make_unique<VisitedHomeDeck>();
        home->setDeck(std::move(deck));
        message->setHomeDeck(std::move(home));
        auto avatar = std::unique_ptr<LogicClientAvatar>(LogicClientAvatar::createNewAvatar());
        avatar->setName(String("Visited"));
        avatar->setAccountId(LogicLong(1, idLow));
        avatar->setPrestige(3);
        avatar->setLastSeasonScore(4100);
        avatar->setBestSeasonScore(4300);
        message->setValue(26000004);
        // Clan fields travel only for a member of a clan.
        avatar->setAllianceId(new LogicLong(0, 42));
        avatar->setAllianceName(String("Clan"));
        avatar->setAllianceBadge(7);
        avatar->setScore(1500);
        avatar->setBattleWinCount(12);
        message->setAvatar(std::move(avatar));
        return message;
    }
};

TEST_F(VisitedProfileTest, ADecodedVisitedHomeFillsTheProfileThroughTheDispatcher)
{
    // A full deck, one with gaps and an empty one. The gaps show that cards keep their slot
    // numbers instead of closing up.
    const struct {
        std::vector<int32_t> slots;
        int32_t cards;
    } cases[] = {{{0, 1, 2, 3, 4, 5, 6, 7}, 8}, {{1, 6}, 2}, {{}, 0}};
    for (const auto& c : cases) {
        std::unique_ptr<VisitedHomeDataMessage> sent = visitedHome(c.slots);
        ASSERT_TRUE(sent->encode());
        const ByteStream& bytes = sent->getByteStream();
        const int32_t length = bytes.getLength();
        // The decoder gets a heap copy separate from the sent message's buffer, and nothing here
        // deletes it after the call.
        auto* payload = new uint8_t[length];
        std::memcpy(payload, bytes.getByteArray(), static_cast<size_t>(length));
        VisitedHomeDataMessage received;
        ASSERT_EQ(received.decodePayload(0, payload, length), MessageDecodeResult::Ok);

        kv::ClientLogic logic;
        kv::AppServerDispatcher dispatcher(&logic);
        // The profile outlives a pass of this loop, so each case starts from a reset before it
        // makes its request.
        kv::resetVisitedProfile();
        // The high half sits above the low one: LogicLong(1, 77) is 4294967296 + 77 = 4294967373.
        // It has to match the avatar's account for the answer to be taken.
        kv::requestPlayerProfile(nullptr, (int64_t{1} << 32) | 77);
        EXPECT_FALSE(kv::visitedProfileReceived());
        dispatcher.dispatchServerMessage(received);
        EXPECT_TRUE(kv::visitedProfileReceived());
        EXPECT_EQ(dispatcher.messagesDropped(), 0);
        const kv::VisitedProfile& profile = kv::visitedProfile();
        ASSERT_TRUE(profile.valid);
        EXPECT_EQ(profile.name, "Visited");
        EXPECT_EQ(profile.clanName, "Clan");
        EXPECT_EQ(profile.clanBadge, 7);
        EXPECT_EQ(profile.trophies, 1500);
        EXPECT_EQ(profile.arena, LogicStaticData::getArenaForScore(1500));
        EXPECT_EQ(profile.wins, 12);
        EXPECT_EQ(profile.playerId, (int64_t{1} << 32) | 77);
        EXPECT_EQ(profile.clanId, 42);
        EXPECT_EQ(profile.favouriteCard, 26000004);
        EXPECT_EQ(profile.prestige, 3);
        EXPECT_EQ(profile.previousSeasonTrophies, 4100);
        EXPECT_EQ(profile.bestSeasonTrophies, 4300);
        // Each card scores 10, so the three cases give 80, 20 and 0.
        EXPECT_EQ(profile.deckScore, 10 * c.cards);
        int32_t filled = 0;
        for (int32_t slot = 0; slot < kv::VisitedProfile::DeckSize; ++slot) {
            const kv::VisitedCard& card = profile.deck[slot];
            // The card in slot 0 has id 0, so only a negative id can mean an empty slot.
            if (card.cardId < 0) {
                // An empty slot is -1 throughout.
                EXPECT_EQ(card.level, -1);
                EXPECT_EQ(card.count, -1);
                continue;
            }
            ++filled;
            EXPECT_EQ(card.cardId, slot * 3);
            EXPECT_EQ(card.level, 2);
            EXPECT_EQ(card.count, slot + 1);
        }
        // Without this count a profile with no cards at all would pass the loop above.
        EXPECT_EQ(filled, c.cards);
        received.destruct();
    }
}

TEST_F(VisitedProfileTest, WithoutAnAvatarTheProfileIsCleared)
{
    std::unique_ptr<VisitedHomeDataMessage> full = visitedHome({0});
    kv::VisitedProfile profile;
    // The record is filled first, so the second read has to clear old values and not just leave a
    // fresh record alone.
    ASSERT_TRUE(kv::readVisitedProfile(*full, profile));
    VisitedHomeDataMessage empty;
    EXPECT_FALSE(kv::readVisitedProfile(empty, profile));
    EXPECT_FALSE(profile.valid);
    EXPECT_TRUE(profile.name.empty());
    // Slot 0 held card id 0 after the first read, so -1 shows that the slot itself was cleared.
    EXPECT_EQ(profile.deck[0].cardId, -1);
}

TEST_F(VisitedProfileTest, AnAnswerForAnotherPlayerThanTheOneAskedIsIgnored)
{
    kv::resetVisitedProfile();
    std::unique_ptr<VisitedHomeDataMessage> first = visitedHome({0}, 5);
    std::unique_ptr<VisitedHomeDataMessage> second = visitedHome({0, 1}, 6);
    // Asked for 6 after 5: the late answer for 5 leaves the flag down.
    kv::requestPlayerProfile(nullptr, (int64_t{1} << 32) | 5);
    kv::requestPlayerProfile(nullptr, (int64_t{1} << 32) | 6);
    // Account 5 was asked for and then replaced by 6, so its answer is refused without counting as
    // a failure.
    EXPECT_FALSE(kv::receiveVisitedHome(*first));
    EXPECT_FALSE(kv::visitedProfileReceived());
    EXPECT_FALSE(kv::visitedProfileFailed()) << "a late answer to the earlier request";
    EXPECT_TRUE(kv::receiveVisitedHome(*second));
    EXPECT_TRUE(kv::visitedProfileReceived());
    EXPECT_EQ(kv::visitedProfile().playerId, (int64_t{1} << 32) | 6);
    // A new request drops the flag until its own answer.
    kv::requestPlayerProfile(nullptr, (int64_t{1} << 32) | 5);
    EXPECT_FALSE(kv::visitedProfileReceived());
    // Any other account's answer fails it: it will not come.
    EXPECT_FALSE(kv::receiveVisitedHome(*visitedHome({0}, 9)));
    // Here 5 is pending and 9 has not been asked for since the reset, which is what sets this
    // apart from the late answer above.
    EXPECT_TRUE(kv::visitedProfileFailed());
    EXPECT_FALSE(kv::visitedProfileReceived());
    // The state is shared, so the failure is not left behind for a later test.
    kv::resetVisitedProfile();
}

}  // namespace
