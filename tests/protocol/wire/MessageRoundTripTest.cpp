#include <gtest/gtest.h>

#include <string>

#include "protocol/wire/WireBuilders.h"
#include "protocol/wire/WireRandom.h"
#include "protocol/wire/WireTestSupport.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/factory/MessageTypeTable.h"

namespace {

struct Owned {
    explicit Owned(QuillonMessage* m) : message(m) {}
    ~Owned()
    {
        message->destruct();
        delete message;
    }
    QuillonMessage* message;
};

// Every class, filled from several seeds: encode, decode into a fresh
// object, encode again; the bytes must match and the decoder must take the
// whole payload.
TEST(MessageRoundTrip, EveryClassReencodesItsOwnBytes)
{
    int32_t count = 0;
    const MessageTypeRow* rows = MessageTypeTable::getRows(&count);
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].className);
        for (uint32_t seed = 1; seed <= 24; ++seed) {
            WireRandom random(seed * 7919u + static_cast<uint32_t>(rows[i].type));
            Owned first(rows[i].create());
            fillRandomMessage(*first.message, random);
            ASSERT_TRUE(first.message->encode());
            const Bytes bytes = encodedBytes(*first.message);

            Owned second(rows[i].create());
            ASSERT_EQ(decodeBytes(*second.message, bytes, first.message->getMessageVersion()),
                      MessageDecodeResult::Ok)
                << "seed " << seed;
            EXPECT_EQ(second.message->getByteStream().getBytesLeft(), 0) << "seed " << seed;
            EXPECT_EQ(encodedBytes(*second.message), bytes) << "seed " << seed;
        }
    }
}

} // namespace
