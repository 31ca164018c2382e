/*
 * Tests the entries of the clan and avatar streams: which type numbers have a class, how a list
 * decodes when it meets a type without one, and how entries change through donations, updates and
 * resets. The factory test fixes the sets of known types, and the list test relies on them when it
 * picks 7 and 8 as types that end a list. Most tests build entries directly, while the list test
 * goes through whole messages and their bytes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/text/String.h"
#include "protocol/wire/WireBuilders.h"
#include "protocol/wire/WireRandom.h"
#include "protocol/wire/WireTestSupport.h"
#include "protocol/wire/avatarstream/AdminMessageAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryFactory.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/avatarstream/BattleReportStreamEntry.h"
#include "protocol/wire/clanstream/AllianceStreamMessage.h"
#include "protocol/wire/clanstream/ChallengeDoneStreamEntry.h"
#include "protocol/wire/clanstream/ChatStreamEntry.h"
#include "protocol/wire/clanstream/DonateStreamEntry.h"
#include "protocol/wire/clanstream/ReplayStreamEntry.h"
#include "protocol/wire/clanstream/StreamEntryFactory.h"
#include "support/StaticDataFixture.h"

namespace {

// Runs one or more steps past both ends of the known ranges, so -1, 0 and 14 must give null from
// both factories.
TEST(StreamEntryFactories, CreateExactlyTheirKinds)
{
    for (int32_t type = -1; type <= 14; ++type) {
        SCOPED_TRACE(type);
        // The two streams number their entries separately. Type 7 exists only for avatars, type 10
        // for both, and type 8 for neither.
        const bool clanKind = (type >= 1 && type <= 6) || type == 10 || type == 11;
        auto clan = StreamEntryFactory::createStreamEntryByType(type);
        // Fatal on a mismatch, which ends the test for the remaining types as well.
        ASSERT_EQ(clan != nullptr, clanKind);
        if (clan) {
            EXPECT_EQ(clan->getStreamEntryType(), type);
        }
        const bool avatarKind = type >= 1 && type <= 13 && type != 8;
        auto avatar = AvatarStreamEntryFactory::createAvatarStreamEntryByType(type);
        ASSERT_EQ(avatar != nullptr, avatarKind);
        if (avatar) {
            EXPECT_EQ(avatar->getAvatarStreamEntryType(), type);
            EXPECT_TRUE(avatar->getSecondFlag());
        }
    }
}

// Three entries whose third has a type without a class: the first two stay.
TEST(StreamEntryLists, UnknownTypeEndsTheListKeepingEarlierEntries)
{
    WireRandom random(5);
    ByteStream payload(0);
    payload.writeBoolean(true);
    payload.writeVInt(3);
    for (int32_t i = 0; i < 3; ++i) {
        ChatStreamEntry chat;
        fillRandomStreamEntry(chat, random);
        // The third entry has an ordinary chat body but is announced as 7, so only its type number
        // can make the decoder stop.
        payload.writeVInt(i == 2 ? 7 : ChatStreamEntry::ENTRY_TYPE);
        chat.encode(payload);
    }
    // The bytes are copied out first, because the stream is destructed on the next line.
    const Bytes bytes(payload.getByteArray(), payload.getByteArray() + payload.getLength());
    payload.destruct();
    Msg<AllianceStreamMessage> cut;
    // An unknown type is not a decode error: the result is Ok although the third entry's body is
    // left unread.
    ASSERT_EQ(decodeBytes(cut.m, bytes), MessageDecodeResult::Ok);
    EXPECT_EQ(cut.m.getEntries().size(), 2);

    // Count 0 is an empty list, -1 a null one, and each encodes back as it came.
    for (const Bytes& list : {Bytes{0x01, 0x00}, Bytes{0x01, 0x7F}}) {
        Msg<AllianceStreamMessage> m;
        ASSERT_EQ(decodeBytes(m.m, list), MessageDecodeResult::Ok);
        // size() is 0 for both lists, so isNull() is the only way to tell them apart, and encoding
        // again depends on that difference.
        EXPECT_EQ(m.m.getEntries().isNull(), list[1] == 0x7F);
        EXPECT_EQ(m.m.getEntries().size(), 0);
        EXPECT_EQ(encodedBytes(m.m), list);
    }

    // The player's stream stops at type 8 the same way.
    Msg<AvatarStreamMessage> avatar;
    ASSERT_EQ(decodeBytes(avatar.m, Bytes{0x01, 0x03, 0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0x00, 0x00, 0x02, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
              MessageDecodeResult::Ok);
    EXPECT_EQ(avatar.m.getEntries().size(), 1);
}

TEST(DonateStreamEntry, DonationOperations)
{
    // Capacities are looked up in the static data, so it has to be loaded before the first
    // donation.
    ASSERT_TRUE(statictest::loadSample());
    DonateStreamEntry entry;
    const LogicLong donator(1, 2);
    const LogicLong other(3, 4);
    EXPECT_EQ(entry.getDonatedCapacity(), 0);
    EXPECT_EQ(entry.getDonationCount(donator), 0);
    // False here because this donator has no record yet.
    EXPECT_FALSE(entry.removeDonation(donator, 5));

    // -1 only creates the donator's record.
    EXPECT_EQ(entry.addDonation(donator, -1), LogicStaticData::getUnitDonateCapacity(-1));
    EXPECT_EQ(entry.getDonations().size(), 1);
    EXPECT_EQ(entry.getDonationCount(donator), 0);

    const int32_t card = 1;
    const int32_t second = 2;
    // The return value is the capacity of the card just given, not the running total.
    EXPECT_EQ(entry.addDonation(donator, card), LogicStaticData::getUnitDonateCapacity(card));
    entry.addDonation(donator, second);
    entry.addDonation(donator, card);
    entry.addDonation(other, second);
    // One record per donator: the first holds cards 1, 2, 1 and the other holds 2. Each card was
    // thus given twice, which is the sum expected below.
    EXPECT_EQ(entry.getDonations().size(), 2);
    EXPECT_EQ(entry.getDonationCount(donator), 3);
    EXPECT_EQ(entry.getDonatedCapacity(), 2 * LogicStaticData::getUnitDonateCapacity(card) +
                                              2 * LogicStaticData::getUnitDonateCapacity(second));

    // The later of two donations of the same card goes; the order stays.
    EXPECT_TRUE(entry.removeDonation(donator, card));
    // Records keep the order in which they were created, so index 0 is the first donator. His
    // cards went from 1, 2, 1 to 1, 2; dropping the earlier 1 would have left 2, 1.
    const LogicList<int32_t>& ids = entry.getDonations().get(0)->getSpellIds();
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids.get(0), card);
    EXPECT_EQ(ids.get(1), second);
    // True although card 99 was never given and nothing is removed: the result says that the
    // donator has a record, not that a card went.
    EXPECT_TRUE(entry.removeDonation(donator, 99));
    EXPECT_EQ(ids.size(), 2);
}

// Updates between two reports are one-sided: a type-1 report takes values from a default one, but
// does not serve as a source for it.
TEST(AvatarStreamEntries, UpdateFromCopiesOwnFieldsOfTheRightKind)
{
    BattleReportStreamEntry npcReport(BattleReportStreamEntry::NPC_ENTRY_TYPE);
    npcReport.setValueK(1);
    npcReport.setAgeSeconds(50);
    BattleReportStreamEntry newer;
    newer.setValueK(7);
    newer.setFlag(true);
    newer.setAgeSeconds(99);
    npcReport.updateFrom(newer);
    // The target keeps its own type as well as its age; only the report's own fields change, here
    // from 1 to 7 for the value.
    EXPECT_EQ(npcReport.getAvatarStreamEntryType(), 1);
    EXPECT_EQ(npcReport.getValueK(), 7);
    EXPECT_TRUE(npcReport.getFlag());
    EXPECT_EQ(npcReport.getAgeSeconds(), 50); // base fields are never copied
    EXPECT_FALSE(npcReport.hasReplay());
    EXPECT_EQ(npcReport.getReplayValue(), -1);

    // A type-1 report is not a source.
    BattleReportStreamEntry target;
    BattleReportStreamEntry source(BattleReportStreamEntry::NPC_ENTRY_TYPE);
    source.setValueK(3);
    target.updateFrom(source);
    EXPECT_EQ(target.getValueK(), 0);

    AdminMessageAvatarStreamEntry admin;
    AdminMessageAvatarStreamEntry update;
    update.setTitle(std::make_unique<String>("title"));
    update.setFlagB(true);
    admin.updateFrom(update);
    // Fatal, since the title is dereferenced on the next line.
    ASSERT_NE(admin.getTitle(), nullptr);
    EXPECT_TRUE(admin.getTitle()->equals(String("title")));
    EXPECT_TRUE(admin.getFlagB());
    admin.updateFrom(newer); // another kind: nothing
    EXPECT_TRUE(admin.getFlagB());
}

TEST(StreamEntries, DefaultsAndOptionalPairs)
{
    ReplayStreamEntry replay;
    EXPECT_EQ(replay.getValueH(), -1);
    replay.setValueH(4);
    // Returns the entry to its defaults, so the 4 set above is back to -1 afterwards.
    replay.destruct();
    EXPECT_EQ(replay.getValueI(), -1);
    EXPECT_EQ(replay.getValueH(), -1);

    // A result without its replay pair keeps the replay value it had.
    ChallengeDoneStreamEntry done;
    ByteStream s(0);
    done.encode(s);
    // The same stream is written and then read, so its position has to go back to the start before
    // decoding.
    s.resetOffset();
    ChallengeDoneStreamEntry back;
    back.decode(s);
    // Shows that the decoder did not try to read a replay pair that was never written.
    EXPECT_FALSE(s.hasReadError());
    EXPECT_FALSE(back.hasReplay());
    EXPECT_EQ(back.getReplayValue(), -1);
    s.destruct();
}

} // namespace
