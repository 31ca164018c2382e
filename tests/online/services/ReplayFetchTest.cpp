/*
 * Hands replay answers to the client handlers and checks what ActivityLog makes of them. A
 * recording is packed by packReplayForTest, wrapped in a message by receiveReplay, and read back
 * unpacked from fetchedReplay, with replayStartMode telling success from failure. That playback
 * state is kept by ActivityLog and shared between tests, so it is reset around each test and
 * between cases.
 */
#include <zlib.h>

#include <vector>

#include "online/services/ActivityLog.h"
#include "online/services/ClientServiceHandlers.h"
#include "protocol/wire/replay/HomeBattleReplayDataMessage.h"
#include "protocol/wire/replay/HomeBattleReplayFailedMessage.h"
#include "protocol/wire/replay/HomeBattleReplayMessage.h"
#include "ServicesTestSupport.h"

namespace {

// A recording in the length-prefixed zlib form.
std::vector<uint8_t> packReplayForTest(const std::vector<uint8_t>& recording)
{
    // The bound is the worst case, so the buffer is large enough; compress2 then overwrites
    // packedLength with the real size, and the resize cuts off the rest.
    uLongf packedLength = compressBound(recording.size());
    std::vector<uint8_t> packed(4 + packedLength);
    const uint32_t length = static_cast<uint32_t>(recording.size());
    // The length goes in lowest byte first: 5000 is 0x1388 and gives 88 13 00 00.
    for (int32_t i = 0; i < 4; ++i)
        packed[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    compress2(packed.data() + 4, &packedLength, recording.data(), recording.size(), 6);
    packed.resize(4 + packedLength);
    return packed;
}

class ReplayFetchTest : public services_test::ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        th::ActivityLog::resetReplayPlayback();
        th::ActivityLog::registerReplayPlayback();
    }
    void TearDown() override
    {
        // Sinks may capture locals of a test that has already ended, so they are dropped here.
        th::ActivityLog::setReplayCallbacks(nullptr, nullptr);
        th::ActivityLog::resetReplayPlayback();
        ServicesFixture::TearDown();
    }
    void receiveReplay(std::optional<std::vector<uint8_t>> bytes)
    {
        HomeBattleReplayDataMessage message;
        message.setReplayData(std::move(bytes));
        handlers.onServiceMessage(message);
        message.destruct();
    }

    th::ClientServiceHandlers handlers;
};

TEST_F(ReplayFetchTest, FetchedRecordingEqualsTheServersBytes)
{
    std::vector<uint8_t> recording(5000);
    for (size_t i = 0; i < recording.size(); ++i)
        recording[i] = static_cast<uint8_t>(i * 31 + 7);
    receiveReplay(packReplayForTest(recording));
    EXPECT_EQ(th::ActivityLog::fetchedReplay(), recording);
    EXPECT_EQ(th::ActivityLog::replayStartMode(), 0);
}

TEST_F(ReplayFetchTest, DamagedOversizedOrMissingDataFailsWithStartModeFour)
{
    std::vector<uint8_t> damaged = packReplayForTest(std::vector<uint8_t>(300, 9));
    // The middle byte lies behind the four length bytes, so the zlib stream is damaged and the
    // stated length stays right.
    damaged[damaged.size() / 2] ^= 0xff;
    // A valid stream of about a kilobyte that unpacks to a million bytes.
    const std::vector<uint8_t> oversized = packReplayForTest(std::vector<uint8_t>(1000000, 0));
    const std::optional<std::vector<uint8_t>> cases[] = {damaged, oversized, std::vector<uint8_t>{1, 2}, std::nullopt};
    for (const auto& bytes : cases) {
        // Without the reset, the failure of the previous case would pass for this one.
        th::ActivityLog::resetReplayPlayback();
        receiveReplay(bytes);
        EXPECT_EQ(th::ActivityLog::replayStartMode(), th::ActivityLog::START_MODE_REPLAY_FAILED);
        EXPECT_TRUE(th::ActivityLog::fetchedReplay().empty());
    }
    th::ActivityLog::resetReplayPlayback();
    HomeBattleReplayFailedMessage failed;
    failed.setErrorCode(3);
    handlers.onServiceMessage(failed);
    EXPECT_EQ(th::ActivityLog::replayStartMode(), th::ActivityLog::START_MODE_REPLAY_FAILED);
}

TEST_F(ReplayFetchTest, RequestCarriesTheSourceCodeAndItsFlag)
{
    th::ActivityLog::requestBattleReplay(3, 0, 77, 5, 12);
    th::ActivityLog::requestBattleReplay(9, 0, 77, 5, 12); // no such source
    ASSERT_EQ(sent.size(), 1u);
    auto* request = sentAs<HomeBattleReplayMessage>(0);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->getReplayId().lowerInt, 77);
    EXPECT_EQ(request->getReplayValue(), 5);
    EXPECT_EQ(request->getEntryValue(), 12);
    // The first argument 3 leaves as source code 2 with the value -1, while 77, 5 and 12 travel
    // unchanged.
    EXPECT_EQ(request->getSourceCode(), 2);
    EXPECT_EQ(request->getValue(), -1);
}

} // namespace

TEST_F(ReplayFetchTest, SinksHearTheRecordingOrTheFailure)
{
    std::vector<uint8_t> heard;
    int32_t failures = 0;
    th::ActivityLog::registerReplayPlayback([&heard](const std::vector<uint8_t>& bytes) { heard = bytes; },
                                            [&failures] { ++failures; });
    const std::vector<uint8_t> recording(700, 5);
    receiveReplay(packReplayForTest(recording));
    EXPECT_EQ(heard, recording);
    EXPECT_EQ(failures, 0);
    // Emptied so that the first recording cannot be taken for a result of the bad data.
    heard.clear();
    receiveReplay(std::vector<uint8_t>{1, 2});
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(failures, 1);
}
