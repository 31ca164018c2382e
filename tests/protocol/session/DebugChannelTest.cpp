/*
 * Tests the queue that stands between code writing debug texts and the callback that shows them.
 * Texts may be queued from several threads, and flushDebugMessages hands them to the callback, or
 * leaves them queued if there is none. Setting a callback queues an announcement of its own, which
 * arrives behind the texts already waiting. The queue outlives a single test, so the fixture
 * empties it before each one.
 */
#include <thread>

#include "foundation/system/Debugger.h"
#include "protocol/session/DebugChannel.h"
#include "protocol/session/SessionTestSupport.h"

namespace {

using session_test::SessionFixture;

class DebugChannelTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        Zenthar::clearDebugMessages();
    }
    void installSink()
    {
        Zenthar::setDebugMessageCallback([this](const char* text, int32_t colour) {
            texts.emplace_back(text);
            colours.push_back(colour);
        });
    }
    std::vector<std::string> texts;
    std::vector<int32_t> colours;
};

TEST_F(DebugChannelTest, TextsWaitForTheSinkAndArriveInOrderOnce)
{
    Zenthar::Debug::queueMessage("first", 7);
    Zenthar::Debug::instance().print(String("second"), -1);
    Zenthar::flushDebugMessages(); // no sink: they stay
    EXPECT_EQ(Zenthar::getQueuedDebugMessageCount(), 2);

    installSink();
    Zenthar::flushDebugMessages();
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "Debug Messages Activated"}));
    EXPECT_EQ(colours, (std::vector<int32_t>{7, -1, -1}));
    Zenthar::flushDebugMessages();
    EXPECT_EQ(texts.size(), 3u);
}

TEST_F(DebugChannelTest, InitQueuesItsTextsOnlyWhenAskedAndStopDropsWhatIsQueued)
{
    installSink();
    Zenthar::flushDebugMessages();
    // The sink's announcement has been flushed out by now; clearing it leaves only the texts of
    // init for the comparison below.
    texts.clear();
    Zenthar::init(initData());
    EXPECT_EQ(Debugger::getDebugHud(), nullptr);
    EXPECT_EQ(Zenthar::getQueuedDebugMessageCount(), 0);
    Zenthar::stop(Zenthar::STOP_FULL);

    ZentharInitData data = initData();
    data.debugMessages = true;
    Zenthar::init(data);
    EXPECT_EQ(Debugger::getDebugHud(), &Zenthar::Debug::instance());
    // init only queues its two texts; this update is what delivers them to the sink.
    Zenthar::update(Zenthar::UPDATE_CONNECTION, 0.0f);
    EXPECT_EQ(texts, (std::vector<std::string>{"Zenthar Inited", "Environment: PROD"}));

    Zenthar::Debug::queueMessage("late", -1);
    Zenthar::stop(Zenthar::STOP_FULL);
    EXPECT_EQ(Zenthar::getQueuedDebugMessageCount(), 0);
    EXPECT_EQ(Debugger::getDebugHud(), nullptr);
}

TEST_F(DebugChannelTest, ASinkThatQueuesTextsOfItsOwnGetsThemNextFlush)
{
    Zenthar::setDebugMessageCallback([this](const char* text, int32_t) {
        texts.emplace_back(text);
        // Only the first text is answered. Without this condition each echo would queue another at
        // every flush.
        if (texts.size() == 1)
            Zenthar::Debug::queueMessage("echo", -1);
    });
    Zenthar::flushDebugMessages();
    // The echo was queued during the flush and must wait for the next one, or a sink that always
    // answers would keep a flush going forever.
    EXPECT_EQ(texts, (std::vector<std::string>{"Debug Messages Activated"}));
    Zenthar::flushDebugMessages();
    EXPECT_EQ(texts, (std::vector<std::string>{"Debug Messages Activated", "echo"}));
}

TEST_F(DebugChannelTest, TextsFromSeveralThreadsAllArriveInEachThreadsOrder)
{
    constexpr int kThreads = 4;
    constexpr int kTexts = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int k = 0; k < kTexts; ++k)
                Zenthar::Debug::queueMessage((std::to_string(t) + ":" + std::to_string(k)).c_str(), t);
        });
    }
    installSink();
    for (int round = 0; round < 50; ++round)
        Zenthar::flushDebugMessages(); // while the threads still queue
    for (std::thread& thread : threads)
        thread.join();
    Zenthar::flushDebugMessages();

    // 4 threads with 200 texts each make 800, and the sink's announcement is one more: 801.
    ASSERT_EQ(texts.size(), static_cast<size_t>(kThreads * kTexts + 1));
    int next[kThreads] = {};
    for (size_t k = 0; k < texts.size(); ++k) {
        if (texts[k] == "Debug Messages Activated")
            continue;
        // Each thread queued its own index as the colour. Texts of different threads may mix
        // freely, so order is checked against one counter per thread.
        const int thread = colours[k];
        EXPECT_EQ(texts[k], std::to_string(thread) + ":" + std::to_string(next[thread]));
        ++next[thread];
    }
}

} // namespace
