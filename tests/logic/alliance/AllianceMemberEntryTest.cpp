/*
 * Pins the byte layout of an alliance member entry and checks that decoding restores what encoding
 * wrote. The tests fill an entry with distinct values, encode it to bytes and then compare those
 * bytes, decode them again or cut them short. Entries without an account id and damaged input must
 * be refused.
 */
#include "support/logic/CommandTestSupport.h"

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/alliance/AllianceMemberEntry.h"

#include <gtest/gtest.h>

namespace {

// The ids and strings are locals passed by address, so later encoding works only if the entry
// keeps its own copies. Value n becomes 100 + n, which makes a swapped pair visible in the bytes.
// The second flag is left at its default, false.
void fill(AllianceMemberEntry& entry, bool withExtra)
{
    const LogicLong account(3, 4);
    const LogicLong extra(5, 6);
    const String first("first");
    const String second("second");
    entry.setAccountId(&account);
    entry.setExtraId(withExtra ? &extra : nullptr);
    entry.setText1(&first);
    entry.setText2(&second);
    for (int32_t number = 1; number <= AllianceMemberEntry::VALUE_COUNT; ++number) {
        entry.setValue(number, 100 + number);
    }
    entry.setFlag1(true);
}

std::vector<uint8_t> encoded(const AllianceMemberEntry& entry)
{
    ByteStream stream(64);
    EXPECT_TRUE(entry.encode(stream));
    return commandtest::bytesOf(stream);
}

} // namespace

TEST(AllianceMemberEntry, WireOrderPutsValue9FirstAndValue8AfterTheFlags)
{
    AllianceMemberEntry entry;
    fill(entry, false);
    ByteStream expected(64);
    expected.writeInt(3);
    expected.writeInt(4);
    const String first("first");
    const String second("second");
    expected.writeString(&first);
    expected.writeString(&second);
    // The numbers here are value numbers in wire order, so 109 is written before 101.
    for (int32_t number : {9, 1, 2, 3, 4, 5, 6, 7}) {
        expected.writeVInt(100 + number);
    }
    expected.writeBoolean(true);
    expected.writeBoolean(false);
    for (int32_t number : {8, 10, 11, 12, 13}) {
        expected.writeVInt(100 + number);
    }
    // This false says that no extra id follows; value 14 comes straight after it.
    expected.writeBoolean(false);
    expected.writeVInt(114);
    EXPECT_EQ(encoded(entry), commandtest::bytesOf(expected));
}

TEST(AllianceMemberEntry, RoundTripsWithAndWithoutTheExtraId)
{
    for (bool withExtra : {false, true}) {
        SCOPED_TRACE(withExtra);
        AllianceMemberEntry entry;
        fill(entry, withExtra);
        const std::vector<uint8_t> bytes = encoded(entry);
        AllianceMemberEntry decoded;
        // The target starts with the opposite extra id state, so decoding must remove an old id in
        // one pass and create one in the other.
        fill(decoded, !withExtra); // replaced, not leaked
        ByteStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
        ASSERT_TRUE(decoded.decode(in));
        EXPECT_TRUE(decoded.equals(entry));
        EXPECT_EQ(decoded.getExtraId() != nullptr, withExtra);
        // Encoding again also catches a field that equals might not compare.
        EXPECT_EQ(encoded(decoded), bytes);
    }
}

TEST(AllianceMemberEntry, ClearEqualsAFreshEntryAndNoAccountIdIsRefused)
{
    AllianceMemberEntry fresh;
    EXPECT_EQ(fresh.getValue(9), -1);
    EXPECT_EQ(fresh.getValue(12), -1);
    EXPECT_EQ(fresh.getValue(13), -1);
    EXPECT_EQ(fresh.getValue(14), 0);
    EXPECT_EQ(fresh.getText1(), nullptr);

    AllianceMemberEntry entry;
    fill(entry, true);
    entry.clear();
    EXPECT_TRUE(entry.equals(fresh));

    // A refused encode must leave the stream empty, with no partial entry in it.
    ByteStream stream(16);
    EXPECT_FALSE(fresh.encode(stream));
    EXPECT_EQ(stream.getLength(), 0);
}

TEST(AllianceMemberEntry, CutOrOverlongInputFailsTheDecode)
{
    AllianceMemberEntry entry;
    fill(entry, true);
    const std::vector<uint8_t> bytes = encoded(entry);
    // Each proper prefix is tried, from no bytes to one byte short, so a cut inside any field must
    // fail.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        AllianceMemberEntry decoded;
        ByteStream in(bytes.data(), static_cast<int32_t>(cut));
        EXPECT_FALSE(decoded.decode(in)) << cut;
    }
    ByteStream overlong(16);
    overlong.writeInt(0);
    overlong.writeInt(1);
    // Only the length of the first text is written, one above the limit, and no text bytes follow.
    // The text must stay null after the failure.
    overlong.writeIntToByteArray(AllianceMemberEntry::MAX_TEXT_BYTES + 1);
    const std::vector<uint8_t> input = commandtest::bytesOf(overlong);
    ByteStream in(input.data(), static_cast<int32_t>(input.size()));
    AllianceMemberEntry decoded;
    EXPECT_FALSE(decoded.decode(in));
    EXPECT_EQ(decoded.getText1(), nullptr);
}
