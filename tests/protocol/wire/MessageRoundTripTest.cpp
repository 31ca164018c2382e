#include <gtest/gtest.h>

#include <string>

#include "support/StaticDataFixture.h"
#include "protocol/wire/WireBuilders.h"
#include "protocol/wire/WireRandom.h"
#include "protocol/wire/WireTestSupport.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/factory/MessageTypeTable.h"
#include "protocol/wire/session/SectorHeartbeatMessage.h"

namespace {

// Every class, filled from several seeds: encode, decode into a fresh
// object, encode again; the bytes must match and the decoder must take the
// whole payload.
TEST(MessageRoundTrip, EveryClassReencodesItsOwnBytes)
{
    // Link codes are as long as the rules allow.
    ASSERT_TRUE(statictest::loadSample());
    int32_t count = 0;
    const MessageTypeRow* rows = MessageTypeTable::getRows(&count);
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].className);
        // Whether any seed encodes differently from the first.
        Bytes firstBytes;
        bool differs = false;
        bool filled = false;
        for (uint32_t seed = 1; seed <= 24; ++seed) {
            WireRandom random(seed * 7919u + static_cast<uint32_t>(rows[i].type));
            OwnedMessage first(rows[i].create());
            filled = fillRandomMessage(*first.message, random);
            const Bytes bytes = encodedBytes(*first.message);
            if (seed == 1)
                firstBytes = bytes;
            else
                differs = differs || bytes != firstBytes;

            OwnedMessage second(rows[i].create());
            ASSERT_EQ(decodeBytes(*second.message, bytes, first.message->getMessageVersion()),
                      MessageDecodeResult::Ok)
                << "seed " << seed;
            EXPECT_EQ(second.message->getByteStream().getBytesLeft(), 0) << "seed " << seed;
            EXPECT_EQ(encodedBytes(*second.message), bytes) << "seed " << seed;
        }
        // A class with fields of its own must actually have been varied.
        EXPECT_EQ(differs, filled);
    }
}

} // namespace

// A message's stream, rewound after encoding, decodes what was written.
TEST(MessageRoundTrip, ARewoundMessageStreamDecodesWhatWasEncoded)
{
    SectorHeartbeatMessage heartbeat;
    heartbeat.setTurn(12);
    heartbeat.setStateBytes(std::vector<uint8_t>{4, 5, 6});
    ASSERT_TRUE(heartbeat.encode());
    heartbeat.getByteStream().resetOffset();
    ASSERT_EQ(heartbeat.decode(), MessageDecodeResult::Ok);
    EXPECT_EQ(heartbeat.getTurn(), 12);
    EXPECT_EQ(heartbeat.getStateBytes(), (std::vector<uint8_t>{4, 5, 6}));
    heartbeat.destruct();
}
