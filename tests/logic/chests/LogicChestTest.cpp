/*
 * Covers the life of a chest, from starting the unlock through opening early to reporting the
 * change, and the stored forms of chests and clan chests. Round trips compare the encoded result
 * with the first one, bytes and checksum or JSON text, so a field lost on the way shows up without
 * a check of its own. The refusal tests cut or patch a good stream by hand, because the normal
 * setters would not let bad values in.
 */
#include "support/CodecRoundTrip.h"
#include "support/LogicJSONTestSupport.h"

#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/util/LogicLong.h"
#include "logic/cards/LogicSpell.h"
#include "logic/chests/LogicChest.h"
#include "logic/chests/LogicClanChest.h"
#include "logic/chests/LogicRewardBundle.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/time/LogicTimer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Keeps only the latest notification, and points at the chest without owning it.
class ChestRecorder : public LogicHomeChangeListener {
public:
    void chestChanged(LogicChest* chest, int32_t reason) override
    {
        changed = chest;
        lastReason = reason;
    }
    LogicChest* changed = nullptr;
    int32_t lastReason = 0;
};

// A chest with every field of both forms set.
std::unique_ptr<LogicChest> fullChest()
{
    auto chest = std::make_unique<LogicChest>(1, 4, 7);
    chest->setId(12);
    chest->setSlot(2);
    chest->setSource(14);
    chest->setBoost(300);
    chest->setNew(true);
    chest->setSurvival(true, 3);
    chest->setCrownCount(9);
    chest->setRank(5, new LogicLong(-2, 77));
    // Shows up in the JSON check below as 600 * 20 = 12000 ticks and the end timestamp 1234 + 600
    // = 1834.
    chest->startTimer(600, 1234);
    chest->addCardReward(15, 4);
    chest->addCardReward(2, 30);
    chest->openAtNextTier(11);
    LogicRewardBundle* reward = new LogicRewardBundle();
    reward->setGold(250);
    reward->setDiamonds(3);
    chest->setReward(reward);
    return chest;
}

std::string jsonOf(const LogicChest& chest)
{
    jsontest::Owned<LogicJSONObject> object(new LogicJSONObject());
    chest.saveToJSON(object.get());
    return jsontest::write(object.get());
}

// The text has to hold an object, since the parsed root is cast without a check. The parsed tree
// is freed on return, so the chest can't rely on it afterwards.
std::unique_ptr<LogicChest> chestFromJSON(const std::string& text)
{
    jsontest::Owned<> json = jsontest::parse(text);
    auto chest = std::make_unique<LogicChest>();
    chest->loadFromJSON(static_cast<LogicJSONObject*>(json.get()));
    return chest;
}

} // namespace

TEST(LogicChest, UnlockingFollowsTheBoostTiers)
{
    LogicChest chest(1, 3, 0);
    ASSERT_TRUE(chest.canStartUnlocking());
    // Starting gives the first boost tier, 100, and 10800 seconds for type 3. The second call
    // below must not move the chest on to a further tier.
    chest.startUnlocking(-1);
    EXPECT_EQ(chest.getBoost(), 100);
    EXPECT_EQ(chest.getRemainingUnlockSeconds(), 10800);
    EXPECT_FALSE(chest.canStartUnlocking());
    chest.startUnlocking(-1); // refused: already unlocking
    EXPECT_EQ(chest.getBoost(), 100);

    // Opening at the next tier unlocks at once while the timer runs on.
    chest.openAtNextTier(4);
    EXPECT_EQ(chest.getBoost(), 300);
    EXPECT_TRUE(chest.isUnlocked());
    EXPECT_TRUE(chest.isUnlocking());
    // The argument of `openAtNextTier` is what comes back as the speed-up cost.
    EXPECT_EQ(chest.getSpeedUpCost(), 4);
    // Leaves one second of the 10800, which is 20 ticks, so the loop below runs the timer out
    // exactly.
    chest.fastForward(nullptr, 10799, -1);
    EXPECT_TRUE(chest.isUnlocking());
    for (int i = 0; i < 20; ++i) {
        chest.tick(nullptr);
    }
    EXPECT_FALSE(chest.isUnlocking());

    LogicChest tutorial(1, 0, 0);
    // Type 0 has no unlock phase: the start is refused and the boost stays 0.
    EXPECT_FALSE(tutorial.canStartUnlocking());
    tutorial.startUnlocking(-1);
    EXPECT_FALSE(tutorial.isUnlocking());
    EXPECT_EQ(tutorial.getBoost(), 0);

    LogicChest early(1, 4, 0);
    early.startUnlocking(-1);
    early.fastForward(nullptr, 100, -1);
    EXPECT_TRUE(early.openWithTimer(9));
    EXPECT_TRUE(early.isOpenedEarly());
    // Type 4 needs 28800 seconds, of which 100 have passed. Opening early records the 28700 still
    // open and the cost of 9, then stops the timer, unlike opening at the next tier, which lets it
    // run.
    EXPECT_EQ(early.getSpeedUpSeconds(), 28800 - 100);
    EXPECT_EQ(early.getSpeedUpCost(), 9);
    EXPECT_TRUE(early.isUnlocked());
    EXPECT_FALSE(early.isUnlocking());

    ChestRecorder recorder;
    early.notifyChanged(&recorder, 2);
    EXPECT_EQ(recorder.changed, &early);
    EXPECT_EQ(recorder.lastReason, 2);
    // Notifying also marks the chest as reported, besides passing the chest and the reason to the
    // listener.
    EXPECT_TRUE(early.isReported());
}

TEST(LogicChest, FormsKeepEverythingButTheRewardInTheStream)
{
    const std::unique_ptr<LogicChest> chest = fullChest();
    const codectest::Encoded first = codectest::encode([&](ByteStream& s) { chest->encode(s); });

    LogicChest read;
    // Given before decoding so that the check further down can tell a reward left alone from one
    // cleared by the stream.
    read.setReward(new LogicRewardBundle());
    ASSERT_TRUE(read.decode(*codectest::reader(first.bytes)));
    const codectest::Encoded second = codectest::encode([&](ByteStream& s) { read.encode(s); });
    EXPECT_EQ(second.bytes, first.bytes);
    EXPECT_EQ(second.checksum, first.checksum);
    EXPECT_NE(read.getReward(), nullptr); // the stream does not touch the rewards
    EXPECT_EQ(read.getGroupId()->lowerInt, 77);
    EXPECT_EQ(read.getSpells()->get(1)->getCount(), 30);

    std::unique_ptr<LogicChest> copy(chest->clone());
    // A clone leaves the reward behind but encodes to the same bytes, as the stream does not carry
    // the reward.
    EXPECT_EQ(copy->getReward(), nullptr);
    EXPECT_EQ(codectest::encode([&](ByteStream& s) { copy->encode(s); }).bytes, first.bytes);

    // JSON keeps the rewards too and reads back to the same text.
    const std::string json = jsonOf(*chest);
    EXPECT_EQ(jsonOf(*chestFromJSON(json)), json);
    // `rfind` with start position 0 can match only at the beginning, so this is a prefix test:
    // timer first, then rewards, then the data id.
    EXPECT_EQ(json.rfind(R"({"t":{"ticks":12000,"remaining":12000,"timestamp":1834},"r":{"gold":250,"diamonds":3},"d":1,)",
                         0),
              0u);

    // Every cut is refused and leaves the chest as it was.
    for (size_t cut = 0; cut < first.bytes.size(); ++cut) {
        LogicChest kept(2, 1, 3);
        std::vector<uint8_t> part(first.bytes.begin(), first.bytes.begin() + static_cast<long>(cut));
        EXPECT_FALSE(kept.decode(*codectest::reader(part))) << cut;
        EXPECT_EQ(kept.getDataId(), 2);
        EXPECT_EQ(kept.getSpells(), nullptr);
    }
}

TEST(LogicChest, HostileStreamsAndJSON)
{
    // A card count past the bound, or a card id past the unit table, is refused.
    for (int32_t count : {LogicChest::MAX_SPELLS + 1, 100}) {
        LogicChest chest;
        chest.addCardReward(3, 1);
        std::vector<uint8_t> bytes = codectest::encode([&](ByteStream& s) { chest.encode(s); }).bytes;
        // With one card in the list, the count sits nine bytes from the end and the card takes the
        // last eight. A two-byte VInt has the low six bits with 0x80 set in front and the rest in
        // the next byte: 100 becomes 0x80 | 36, then 1.
        bytes[bytes.size() - 9] = static_cast<uint8_t>(0x80 | (count & 0x3F));
        bytes.insert(bytes.end() - 8, static_cast<uint8_t>(count >> 6));
        EXPECT_FALSE(LogicChest().decode(*codectest::reader(bytes))) << count;
    }
    LogicChest badCard;
    // The setter already turns down card 200, so a valid card 3 is added and its id patched in the
    // bytes.
    EXPECT_FALSE(badCard.addCardReward(200, 1));
    badCard.addCardReward(3, 1);
    std::vector<uint8_t> bytes = codectest::encode([&](ByteStream& s) { badCard.encode(s); }).bytes;
    // 200 & 0x3F is 8 and 200 >> 6 is 3. The id is the first of the card's eight bytes, so the
    // second VInt byte goes in right after it.
    bytes[bytes.size() - 8] = 0x80 | 8; // id 200 as a two-byte VInt
    bytes.insert(bytes.end() - 7, 3);
    EXPECT_FALSE(LogicChest().decode(*codectest::reader(bytes)));

    // A battle chest saved before boosts: first tier and, without a timer, unlocked.
    const std::unique_ptr<LogicChest> old = chestFromJSON(R"({"d":1,"ty":3,"l":2})");
    EXPECT_EQ(old->getBoost(), 100);
    EXPECT_TRUE(old->isUnlocked());
    EXPECT_TRUE(old->isBoostEnabled());
    // The same old form with a timer, here 20 ticks or one second, is still unlocking, so a
    // missing boost alone does not open the chest.
    const std::unique_ptr<LogicChest> timed = chestFromJSON(R"({"d":1,"ty":3,"t":{"ticks":20,"remaining":20}})");
    EXPECT_FALSE(timed->isUnlocked());
    EXPECT_TRUE(timed->isUnlocking());

    // A rank without both id halves is no rank; wrong types read as defaults.
    const std::unique_ptr<LogicChest> ranked = chestFromJSON(R"({"d":"x","rnk":4,"gr_id_hi":1,"x":1})");
    EXPECT_FALSE(ranked->hasRank());
    EXPECT_EQ(ranked->getRank(), 0);
    EXPECT_EQ(ranked->getDataId(), -1);
    // This text names no chest type, and then the missing timer does not count as unlocked, unlike
    // for the battle chest above.
    EXPECT_FALSE(ranked->isUnlocked());
}

TEST(LogicClanChest, FormsRoundTrip)
{
    LogicClanChest clan;
    clan.setState(2);
    clan.setTl(-5);
    clan.setPoints(1400);
    clan.setId(8);
    clan.setStartTime(-100000);
    clan.setEndTime(1700000000);
    clan.setEventTime(3);
    clan.setNextEventTime(4);
    const codectest::Encoded first = codectest::encode([&](ByteStream& s) { clan.encode(s); });
    std::unique_ptr<LogicClanChest> copy(clan.clone());
    const codectest::Encoded second = codectest::encode([&](ByteStream& s) { copy->encode(s); });
    EXPECT_EQ(second.bytes, first.bytes);
    EXPECT_EQ(second.checksum, first.checksum);
    // A stream that ends after its first byte is refused.
    EXPECT_FALSE(LogicClanChest().decode(*codectest::reader({0x02})));

    jsontest::Owned<LogicJSONObject> saved(new LogicJSONObject());
    clan.saveToJSON(saved.get());
    EXPECT_EQ(jsontest::write(saved.get()),
              R"({"state":2,"tl":-5,"p":1400,"st":-100000,"et":1700000000,"id":8,"ev_t":3,"nev_t":4,"ps":0})");
    LogicClanChest loaded;
    loaded.loadFromJSON(saved.get());
    jsontest::Owned<LogicJSONObject> again(new LogicJSONObject());
    loaded.saveToJSON(again.get());
    EXPECT_EQ(jsontest::write(again.get()), jsontest::write(saved.get()));
}
