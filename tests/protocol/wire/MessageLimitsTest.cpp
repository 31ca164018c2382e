/*
 * Checks what decoding does at the edges: counts and lengths at their limit and one past it,
 * absent or empty values, cut payloads and huge counts. Payloads are built by hand with Payload or
 * by encoding a message, then decoded into a fresh message whose fields and result are compared.
 * Two outcomes have to be kept apart: some oversized values are dropped while the message still
 * decodes as Ok, others make the whole message a read error. The last test goes through the type
 * table, so a class added there is covered without a new case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/text/String.h"
#include "protocol/wire/WireBuilders.h"
#include "protocol/wire/WireRandom.h"
#include "protocol/wire/WireTestSupport.h"
#include "protocol/wire/account/BindGamecenterAccountMessage.h"
#include "protocol/wire/account/GamecenterAccountAlreadyBoundMessage.h"
#include "protocol/wire/account/SetDeviceTokenMessage.h"
#include "protocol/wire/billing/AppleBillingRequestMessage.h"
#include "protocol/wire/billing/BillingRequestFailedMessage.h"
#include "protocol/wire/clan/AllianceFullEntryUpdateMessage.h"
#include "protocol/wire/clan/AllianceListMessage.h"
#include "protocol/wire/clan/CreateAllianceMessage.h"
#include "protocol/wire/factory/LogicGameMessageFactory.h"
#include "protocol/wire/factory/LogicZentharMessageFactory.h"
#include "protocol/wire/factory/MessageTypeTable.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "protocol/wire/home/VisitHomeMessage.h"
#include "protocol/wire/home/VisitedHomeDataMessage.h"
#include "protocol/wire/home/VisitedHomeDeck.h"
#include "protocol/wire/replay/QuorlTVContentMessage.h"
#include "protocol/wire/social/AskForPlayingFacebookFriendsMessage.h"
#include "protocol/wire/social/AvatarListMessage.h"
#include "protocol/wire/social/ChangeAvatarNameMessage.h"

namespace {

// Payload writer: header flag, then whatever the case adds.
struct Payload {
    Payload() { s.writeBoolean(true); }
    ~Payload() { s.destruct(); }
    // Copies the bytes out, since the stream is released together with the Payload.
    Bytes bytes() const { return Bytes(s.getByteArray(), s.getByteArray() + s.getLength()); }
    // Plain ASCII, so length is the number of bytes as well as of characters.
    void text(int32_t length) { s.writeStringReference(String(std::string(static_cast<size_t>(length), 'x').c_str())); }
    void array(int32_t length)
    {
        const std::string data(static_cast<size_t>(length), 'y');
        s.writeBytes(reinterpret_cast<const uint8_t*>(data.data()), length);
    }
    ByteStream s{0};
};

// Decodes into a fresh message and hands it to check whatever the result was, so a check must also
// hold for a refused message. The result goes back to the caller for comparison.
template <class T>
MessageDecodeResult decodeAs(const Bytes& bytes, const std::function<void(T&)>& check)
{
    Msg<T> m;
    const MessageDecodeResult result = decodeBytes(m.m, bytes);
    check(m.m);
    return result;
}

// Limits as written: at the limit the value is read, one past it the
// written result (a null list, an absent token) or, for texts and arrays
// over their maximum, a refusal of the whole message.
TEST(MessageLimits, AtTheLimitAndOnePast)
{
    // Each block runs at the limit (past 0) and one over it (past 1). The first five blocks expect
    // Ok in both rounds and look at the value; the blocks after overMax expect the second round to
    // be refused.
    for (int32_t past = 0; past <= 1; ++past) {
        SCOPED_TRACE(past);
        {
            Payload p;
            p.s.writeVInt(10000 + past);
            for (int32_t i = 0; i < 10000 + past; ++i) {
                p.s.writeString(nullptr);
            }
            EXPECT_EQ(decodeAs<AskForPlayingFacebookFriendsMessage>(p.bytes(), [&](auto& m) {
                          // With 10001 announced ids the list is null, not cut down to 10000, and
                          // the decode still answers Ok.
                          EXPECT_EQ(m.getFriendIds().isNull(), past == 1);
                          EXPECT_EQ(m.getFriendIds().size(), past == 1 ? 0 : 10000);
                      }),
                      MessageDecodeResult::Ok);
        }
        {
            Payload p;
            p.s.writeVInt(1000 + past);
            for (int32_t i = 0; i < 1000 + past; ++i) {
                p.s.writeLong(i);
            }
            EXPECT_EQ(decodeAs<AvatarListMessage>(p.bytes(), [&](auto& m) {
                          EXPECT_EQ(m.getAvatarIds().size(), past == 1 ? 0 : 1000);
                      }),
                      MessageDecodeResult::Ok);
        }
        {
            Msg<AllianceListMessage> list;
            list.m.getEntries().makeEmpty();
            for (int32_t i = 0; i < 10000 + past; ++i) {
                list.m.getEntries().add(std::make_unique<AllianceHeaderEntry>());
            }
            EXPECT_EQ(decodeAs<AllianceListMessage>(encodedBytes(list.m), [&](auto& m) {
                          EXPECT_EQ(m.getEntries().size(), past == 1 ? 0 : 10000);
                      }),
                      MessageDecodeResult::Ok);
        }
        {
            Payload p;
            p.array(1000 + past);
            // The value after the token shows where reading ends: behind a token that is too long
            // the 4 does not arrive and the value is 0, though the result is Ok.
            p.s.writeVInt(4);
            EXPECT_EQ(decodeAs<SetDeviceTokenMessage>(p.bytes(), [&](auto& m) {
                          EXPECT_EQ(m.getToken().has_value(), past == 0);
                          EXPECT_EQ(m.getValue(), past == 0 ? 4 : 0);
                      }),
                      MessageDecodeResult::Ok);
        }
        {
            Payload p;
            for (int32_t i = 0; i < 4; ++i) {
                p.text(3);
            }
            p.array(300000 + past);
            EXPECT_EQ(decodeAs<AppleBillingRequestMessage>(p.bytes(), [&](auto& m) {
                          EXPECT_EQ(m.getReceipt().has_value(), past == 0);
                      }),
                      MessageDecodeResult::Ok);
        }
        const MessageDecodeResult overMax = past == 0 ? MessageDecodeResult::Ok : MessageDecodeResult::ReadError;
        {
            Payload p;
            p.text(60 + past);
            p.s.writeBoolean(true);
            EXPECT_EQ(decodeAs<ChangeAvatarNameMessage>(p.bytes(), [](auto&) {}), overMax);
        }
        {
            // Tests the two texts one at a time, so each refusal has one cause: in the second
            // round the lengths are 61 and 512, then 60 and 513.
            for (int32_t which = 0; which < 2; ++which) {
                Payload p;
                p.text(60 + (which == 0 ? past : 0));
                p.text(512 + (which == 1 ? past : 0));
                for (int32_t i = 0; i < 4; ++i) {
                    p.s.writeVInt(i);
                }
                EXPECT_EQ(decodeAs<CreateAllianceMessage>(p.bytes(), [](auto&) {}), overMax);
            }
        }
        {
            Payload p;
            p.text(1000 + past);
            for (int32_t i = 0; i < 6; ++i) {
                p.s.writeVInt(i);
            }
            p.s.writeBoolean(false);
            EXPECT_EQ(decodeAs<AllianceFullEntryUpdateMessage>(p.bytes(), [](auto&) {}), overMax);
        }
        {
            Payload p;
            p.s.writeBoolean(true); // force
            p.s.writeString(nullptr);
            p.s.writeString(nullptr);
            p.s.writeString(nullptr);
            p.array(1000 + past);
            // This array and the next keep their 1000 and 8 bytes in both rounds, so a refusal can
            // come from the first array alone.
            p.array(1000);
            p.array(8);
            EXPECT_EQ(decodeAs<BindGamecenterAccountMessage>(p.bytes(), [](auto&) {}), overMax);
        }
    }
}

TEST(MessageLimits, WrittenResultsOfAbsentValues)
{
    // An empty receipt is four zero bytes and reads back empty; an absent
    // one is refused as a length and leaves the receipt absent.
    Msg<AppleBillingRequestMessage> billing;
    billing.m.setReceipt(std::vector<uint8_t>());
    Bytes bytes = encodedBytes(billing.m);
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(decodeAs<AppleBillingRequestMessage>(bytes, [](auto& m) {
                  // Guards the access through the optional on the next line. On failure it leaves
                  // just this lambda, and the result is still compared outside.
                  ASSERT_TRUE(m.getReceipt().has_value());
                  EXPECT_TRUE(m.getReceipt()->empty());
              }),
              MessageDecodeResult::Ok);
    billing.m.setReceipt(std::nullopt);
    bytes = encodedBytes(billing.m);
    // Absent is written as the length -1, which keeps it distinct from an empty receipt with
    // length 0.
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(decodeAs<AppleBillingRequestMessage>(bytes, [](auto& m) { EXPECT_FALSE(m.getReceipt().has_value()); }),
              MessageDecodeResult::Ok);

    // A null transaction id reads as the empty text.
    Payload failed;
    failed.s.writeVInt(1);
    failed.s.writeString(nullptr);
    // Stands behind the null text: reading this 1 back shows that decoding went on after it.
    failed.s.writeVInt(1);
    EXPECT_EQ(decodeAs<BillingRequestFailedMessage>(failed.bytes(), [](auto& m) {
                  EXPECT_TRUE(m.getTransactionId().isEmpty());
                  EXPECT_EQ(m.getFinishFlag(), 1);
              }),
              MessageDecodeResult::Ok);

    // The last text of the Game Center reply is read only when sent.
    Msg<GamecenterAccountAlreadyBoundMessage> bound;
    bound.m.setExtraText(std::make_unique<String>("x"));
    bytes = encodedBytes(bound.m);
    // The text x takes five bytes, a four-byte length and one letter, so dropping five removes the
    // whole field and not a part of it.
    EXPECT_EQ(decodeAs<GamecenterAccountAlreadyBoundMessage>(Bytes(bytes.begin(), bytes.end() - 5),
                                                             [](auto& m) { EXPECT_EQ(m.getExtraText(), nullptr); }),
              MessageDecodeResult::Ok);

    // Without its id the visit cannot be encoded.
    Msg<VisitHomeMessage> visit;
    // encode() reports the missing id through its result, and setting the id on the same message
    // is enough for the next call to succeed.
    EXPECT_FALSE(visit.m.encode());
    visit.m.setAvatarId(LogicLong(1, 2));
    EXPECT_TRUE(visit.m.encode());
    Msg<VisitedHomeDataMessage> visited;
    EXPECT_FALSE(visited.m.encode());
    visited.m.setHomeDeck(std::make_unique<VisitedHomeDeck>());
    visited.m.setAvatar(std::make_unique<LogicClientAvatar>());
    EXPECT_FALSE(visited.m.encode()); // the record holds no deck
}

// Every class, every cut of a filled payload and a flood of huge counts:
// decoding answers, never reads outside the payload, and a refused payload
// says so.
TEST(MessageLimits, TruncatedAndHostilePayloadsAreRefusedOrRead)
{
    int32_t count = 0;
    const MessageTypeRow* rows = MessageTypeTable::getRows(&count);
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].className);
        WireRandom random(static_cast<uint32_t>(rows[i].type));
        std::unique_ptr<QuillonMessage> full(rows[i].create());
        fillRandomMessage(*full, random);
        const Bytes bytes = encodedBytes(*full);
        full->destruct();
        // Covers the lengths 0 to size - 1. A payload of 200 bytes is decoded 200 times, each time
        // into a new message, so nothing carries over from the cut before.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            std::unique_ptr<QuillonMessage> m(rows[i].create());
            const MessageDecodeResult result =
                decodeBytes(*m, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)), full->getMessageVersion());
            // The result is left unchecked, because a cut can fall just before an optional tail
            // and still be Ok. What must hold for each cut is that the offset stays within the
            // bytes given.
            EXPECT_LE(m->getByteStream().getOffset(), static_cast<int32_t>(cut));
            (void)result;
            m->destruct();
        }
        // A header byte and the largest counts a VInt or an int can carry.
        for (const Bytes& hostile : {Bytes{0x01, 0xBF, 0xFF, 0xFF, 0xFF, 0x0F}, Bytes{0x01, 0x7F, 0xFF, 0xFF, 0xFF},
                                     Bytes{0x01, 0x00, 0xBF, 0xFF, 0xFF, 0xFF, 0x0F}}) {
            // 0xBF, 0xFF, 0xFF, 0xFF, 0x0F is 2147483647 as a VInt, and 0x7F, 0xFF, 0xFF, 0xFF is
            // the same number as a four-byte int. The third payload has a zero byte before the
            // count, so that the count can meet a later field than the first.
            std::unique_ptr<QuillonMessage> m(rows[i].create());
            decodeBytes(*m, hostile);
            EXPECT_LE(m->getByteStream().getOffset(), static_cast<int32_t>(hostile.size()));
            m->destruct();
        }
    }
}

} // namespace
