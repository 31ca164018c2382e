/*
 * Builds an avatar with varied field values and checks its wire form in two ways. The first test
 * compares the encoded bytes with a fixed golden text, then sends the avatar through decode and
 * clone and expects the same bytes and checksum. The second test feeds decode short, altered and
 * oversized streams and expects either a full replacement or a refusal. The fullAvatar helper
 * supplies both tests, so a change to one of its values also changes the golden text.
 */
#include "support/CodecRoundTrip.h"
#include "support/RecordingAvatarChangeListener.h"

#include "logic/avatar/LogicAvatarSurvivalData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "codec/ChecksumEncoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// An avatar with every field of the wire form set.
std::unique_ptr<LogicClientAvatar> fullAvatar()
{
    auto avatar = std::make_unique<LogicClientAvatar>();
    avatar->setPlayerId(LogicLong(1, 2));
    // Negative and large halves are used here as well as small ones, so sign handling and longer
    // numbers are part of the golden stream.
    avatar->setAccountId(LogicLong(-1, 300000));
    avatar->setAvatarId(LogicLong(7, -8));
    avatar->setName(String("Korva"));
    avatar->setNameSetByUser(true);
    avatar->setNameChangeState(2);
    avatar->setArena(5);
    avatar->setScore(1750);
    avatar->setReservedInt(0, 11);
    avatar->setReservedInt(1, -12);
    avatar->setPrestige(13);
    // From 11 onward the numbers run on through the later fields up to the extra counters, so two
    // fields written in the wrong order give different bytes.
    avatar->setBestSeasonId(14);
    avatar->setBestSeasonRank(15);
    avatar->setBestSeasonScore(16);
    avatar->setLastSeasonId(17);
    avatar->setLastSeasonRank(18);
    avatar->setLastSeasonScore(19);
    avatar->setLastSeasonPrestigeGain(20);
    for (int32_t type = 0; type < LogicAvatar::COMMODITY_TYPE_COUNT; ++type) {
        // 100 * type - 50 gives -50 for type 0 and 50 for type 1, so the lists hold both signs.
        // The second call uses another id, which gives the type a second entry.
        avatar->setCommodityCount(type, 5000000 + type, 100 * type - 50);
        avatar->setCommodityCount(type, 4000000 + type, 8192);
    }
    avatar->setDiamonds(1234);
    avatar->setFreeDiamonds(234);
    avatar->setExpPoints(77);
    avatar->setExpLevel(9);
    avatar->addPurchasedDiamonds(6000);
    avatar->setReservedFlag(0, true);
    avatar->setReservedFlag(1, false);
    avatar->setReservedFlag(2, true);
    // This id and the survival record further down are handed over as raw pointers, and the helper
    // does not delete them.
    avatar->setAllianceId(new LogicLong(21, 22));
    avatar->setAllianceName(String("Clan"));
    avatar->setAllianceBadge(23);
    avatar->setAllianceRole(4);
    avatar->setBattleCount(24);
    avatar->setReservedCounter(25);
    avatar->setBattleWinCount(26);
    avatar->setBattleLoseCount(27);
    for (int32_t i = 0; i < LogicClientAvatar::EXTRA_COUNTER_COUNT; ++i) {
        avatar->setExtraCounter(i, 28 + i);
    }
    auto* survival = new LogicAvatarSurvivalData();
    survival->m_survivalId = 2;
    survival->m_wins = 5;
    survival->m_losses = 1;
    avatar->setSurvivalData(survival);
    return avatar;
}

std::string hexOf(const std::vector<uint8_t>& bytes)
{
    std::string out;
    // Room for two hex digits and the terminator that snprintf writes.
    char digits[3];
    for (uint8_t byte : bytes) {
        // The zero padding keeps two characters per byte: 5 becomes "05". Without it, different
        // byte sequences could give the same text.
        std::snprintf(digits, sizeof digits, "%02x", byte);
        out += digits;
    }
    return out;
}

// Our encoder's output for fullAvatar(); any change of the wire form shows here.
const char* const kGoldenAvatar =
    "01027fa0cf240778000000054b6f7276610205961b0b740d0e0f1011121314070280ade2044e80a4e8038080010281ad"
    "e2043281a4e8038080010282ade204960282a4e8038080010283ade204ba0383a4e8038080010284ade2049e0584a4e8"
    "038080010285ade204820785a4e8038080010286ade204a60886a4e8038080019213aa038d0109b05d0b151600000004"
    "436c616e170418191a1b1c1d1e03020501";

} // namespace

TEST(LogicClientAvatarWire, GoldenStreamRoundTripsByteForByte)
{
    const std::unique_ptr<LogicClientAvatar> avatar = fullAvatar();
    const codectest::Encoded first = codectest::encode([&](ByteStream& s) { EXPECT_TRUE(avatar->encode(s)); });
    EXPECT_EQ(hexOf(first.bytes), kGoldenAvatar);

    LogicClientAvatar read;
    // An assertion, because the comparisons below mean nothing if the stream was not read.
    ASSERT_TRUE(read.decode(*codectest::reader(first.bytes)));
    const codectest::Encoded second = codectest::encode([&](ByteStream& s) { read.encode(s); });
    EXPECT_EQ(second.bytes, first.bytes);
    EXPECT_EQ(second.checksum, first.checksum);
    EXPECT_EQ(read.getChecksum(), avatar->getChecksum());
    // The checksum the avatar reports for itself must equal the one gathered while encoding it,
    // and the decoded avatar must agree with both.
    EXPECT_EQ(avatar->getChecksum(), first.checksum);
    EXPECT_STREQ(read.getAllianceName().c_str(), "Clan");
    EXPECT_EQ(read.getSurvivalData()->m_wins, 5);

    // clone returns a raw pointer, and the unique_ptr takes over deleting it.
    std::unique_ptr<LogicClientAvatar> copy(LogicClientAvatar::clone(*avatar));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(codectest::encode([&](ByteStream& s) { copy->encode(s); }).bytes, first.bytes);

    // The checksum sees every field.
    copy->setReservedFlag(2, false);
    EXPECT_NE(copy->getChecksum(), avatar->getChecksum());
}

TEST(LogicClientAvatarWire, DecodeReplacesOrRefusesWhole)
{
    // No survival record or clan in the stream: a decoded avatar has none.
    LogicClientAvatar plain;
    const std::vector<uint8_t> plainBytes = codectest::encode([&](ByteStream& s) { plain.encode(s); }).bytes;
    const std::unique_ptr<LogicClientAvatar> avatar = fullAvatar();
    // The target starts out full, so the checks below show that decoding clears old data and does
    // not merely add to it.
    ASSERT_TRUE(avatar->decode(*codectest::reader(plainBytes)));
    EXPECT_EQ(avatar->getSurvivalData(), nullptr);
    EXPECT_EQ(avatar->getAllianceId(), nullptr);
    EXPECT_EQ(avatar->getCommodityEntryCount(0), 0);

    // Every cut of the full stream is refused and leaves the avatar as it was.
    const std::vector<uint8_t> full =
        codectest::encode([&](ByteStream& s) { fullAvatar()->encode(s); }).bytes;
    // The checksum stands in for a field-by-field comparison: a refused decode that had already
    // stored something would change it.
    const int32_t before = plain.getChecksum();
    // Stops one byte short of the full size, since the complete stream would be accepted.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<long>(cut));
        EXPECT_FALSE(plain.decode(*codectest::reader(part))) << cut;
    }
    EXPECT_EQ(plain.getChecksum(), before);

    // Hostile values: a name over 200 bytes, a list count past the bound.
    LogicClientAvatar named;
    // One byte over the limit of 200.
    const std::string longName(201, 'x');
    {
        ByteStream stream(64);
        // Six zeros fill both halves of the three ids, which makes the name the next thing decode
        // reads.
        for (int i = 0; i < 6; ++i) {
            stream.writeVInt(0);
        }
        stream.writeStringReference(String(longName.c_str()));
        const std::vector<uint8_t> bytes(stream.getByteArray(), stream.getByteArray() + stream.getLength());
        EXPECT_FALSE(named.decode(*codectest::reader(bytes)));
    }
    std::vector<uint8_t> counted = plainBytes;
    // Three ids (six VInts), an empty name (4 bytes), 13 VInts: the list count is next.
    const size_t listCount = 6 + 4 + 13;
    // Guards the offset 6 + 4 + 13 = 23. If the layout changes, the test stops here instead of
    // altering some unrelated byte below.
    ASSERT_EQ(counted[listCount], 7);
    counted[listCount] = 6; // a wrong list count is reported and seven are read all the same
    EXPECT_TRUE(named.decode(*codectest::reader(counted)));
    // The low six bits of the first byte give 1 and the inserted 0x10 counts in steps of 64, so
    // the value is 1 + 16 * 64 = 1025. The list count is still 6, which was just accepted, so the
    // refusal comes from the entry count.
    counted[listCount + 1] = 0x80 | 0x01; // 1025 entries in the first list
    counted.insert(counted.begin() + static_cast<long>(listCount) + 2, 0x10);
    EXPECT_FALSE(named.decode(*codectest::reader(counted)));
}
