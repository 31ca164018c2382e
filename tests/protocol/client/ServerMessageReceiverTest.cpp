#include <memory>

#include "protocol/session/SessionTestSupport.h"
#include "support/RecordingServerMessageDispatcher.h"
#include "support/StaticDataFixture.h"
#include "logic/client/ClientLogic.h"
#include "protocol/client/ClientMessageDecoder.h"
#include "protocol/client/ServerMessageReceiver.h"
#include "protocol/wire/WireBuilders.h"
#include "protocol/wire/WireRandom.h"
#include "protocol/wire/factory/LogicGameMessageFactory.h"
#include "protocol/wire/factory/MessageTypeTable.h"
#include "protocol/wire/home/PlayersOnlineMessage.h"

namespace {

constexpr int32_t kReceivedHomeDataType = 24101;
constexpr int32_t kReceivedBattleResultType = 20225;

// The game's messages over a real connection: the session forwards the
// types it does not make, the client logic decodes them with the game's
// factory, and the dispatcher receives them in the order sent, interleaved
// with messages the session keeps for itself.
class ServerMessageReceiverTest : public session_test::SessionFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(statictest::loadSample());
        SessionFixture::SetUp();
    }
    void sendFilled(int32_t type, uint32_t seed)
    {
        std::unique_ptr<QuillonMessage> message(MessageTypeTable::findCreatable(type)->create());
        WireRandom random(seed);
        fillRandomMessage(*message, random);
        peerSends(*message);
        message->destruct();
    }

    LogicGameMessageFactory gameFactory;
    RecordingServerMessageDispatcher dispatcher;
    kv::ClientMessageDecoder decoder{&gameFactory, &dispatcher};
    kv::ClientLogic logic{kv::ClientServices{.messaging = &decoder}};
};

TEST_F(ServerMessageReceiverTest, GameMessagesFromTheServerReachTheDispatcherInOrder)
{
    initAndLogIn(initData());
    kv::ServerMessageReceiver::install(logic);
    sendFilled(kReceivedBattleResultType, 1);
    PlayersOnlineMessage online;
    online.setPlayersOnline(5);
    peerSends(online);
    sendFilled(kReceivedHomeDataType, 2);
    sendFilled(kReceivedBattleResultType, 3);
    ASSERT_TRUE(pumpUntil([&] { return dispatcher.messages.size() == 3; }));
    EXPECT_EQ(dispatcher.types(), (std::vector<int32_t>{kReceivedBattleResultType, kReceivedHomeDataType, kReceivedBattleResultType}));
    EXPECT_EQ(decoder.getRefusedCount(), 0);
}

} // namespace
