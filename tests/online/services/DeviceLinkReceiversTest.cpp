// The device-link answers reach the registered listener through the game's
// receivers, in full; without a listener they are logged as not handled,
// and unregistering clears the listener.
#include "ServicesTestSupport.h"

#include "foundation/util/LogicLong.h"
#include "online/services/Avatar.h"
#include "protocol/wire/account/LogicDeviceLinkDoneMessage.h"
#include "protocol/wire/account/LogicDeviceLinkErrorMessage.h"
#include "protocol/wire/account/LogicDeviceLinkResponseMessage.h"

namespace {

// Turns each call into one line of text, so a single vector comparison checks the order of the
// calls and all their arguments. An id of high 0 and low 2 is written as 0-2.
class RecordingDeviceListener : public th::DeviceLink::Listener {
public:
    void onDeviceLinkResponseMessageReceived(int32_t result, int32_t idHigh, int32_t idLow, const char* linkCode,
                                             const char* passToken) override
    {
        // The chain starts with a std::string, so every + joins text. Both C strings must be
        // non-null, since they are appended directly.
        calls.push_back("response " + std::to_string(result) + " " + std::to_string(idHigh) + "-" +
                        std::to_string(idLow) + " " + linkCode + " " + passToken);
    }
    void onDeviceLinkErrorMessageReceived(int32_t errorCode) override
    {
        calls.push_back("error " + std::to_string(errorCode));
    }
    void onDeviceLinkDoneMessageReceived(int32_t idHigh, int32_t idLow, const char* passToken) override
    {
        calls.push_back("done " + std::to_string(idHigh) + "-" + std::to_string(idLow) + " " + passToken);
    }
    std::vector<std::string> calls;
};

class DeviceLinkReceivers : public services_test::ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        // Registered after the base SetUp and taken away again before the base TearDown, so the
        // receivers live inside the fixture's own lifetime.
        kv::registerDeviceLinkCallbacks();
    }
    void TearDown() override
    {
        // The listener is a local of the test body and is already gone at this point;
        // unregistering also drops the pointer to it.
        kv::unregisterDeviceLinkCallbacks();
        ServicesFixture::TearDown();
    }
    // The three answers as the server sends them.
    void receiveAll()
    {
        LogicDeviceLinkResponseMessage response;
        response.setResult(0);
        response.setLinkCode(String("abcdefghjk23"));
        response.setPassToken(String("nonce"));
        response.setAccountId(LogicLong(0, 2));
        // True says that the message was taken, not that a listener got it: the same checks hold
        // in the test that runs without a listener.
        EXPECT_TRUE(th::DeviceLink::handleMessage(response));
        LogicDeviceLinkErrorMessage error;
        error.setErrorCode(4);
        EXPECT_TRUE(th::DeviceLink::handleMessage(error));
        LogicDeviceLinkDoneMessage done;
        done.setPassToken(String("token"));
        done.setAccountId(LogicLong(0, 2));
        EXPECT_TRUE(th::DeviceLink::handleMessage(done));
        // The two messages that were given strings are destructed by hand; the error carries just
        // a number.
        response.destruct();
        done.destruct();
    }
};

TEST_F(DeviceLinkReceivers, AnswersReachTheListener)
{
    RecordingDeviceListener listener;
    th::DeviceLink::setListener(&listener);
    receiveAll();
    EXPECT_EQ(listener.calls,
              (std::vector<std::string>{"response 0 0-2 abcdefghjk23 nonce", "error 4", "done 0-2 token"}));
    EXPECT_FALSE(log.contains("NOT HANDLED"));
}

TEST_F(DeviceLinkReceivers, WithoutAListenerTheyAreLoggedAsNotHandled)
{
    RecordingDeviceListener listener;
    th::DeviceLink::setListener(&listener);
    // Unregistering clears the listener and registering again brings back the receivers alone. The
    // messages then reach a receiver that has nobody to pass them to, which is the case that gets
    // logged.
    kv::unregisterDeviceLinkCallbacks();
    EXPECT_EQ(th::DeviceLink::getListener(), nullptr);
    kv::registerDeviceLinkCallbacks();
    receiveAll();
    // The earlier listener must not come back with the second registration.
    EXPECT_TRUE(listener.calls.empty());
    for (const char* line : {"onDeviceLinkResponseMessageReceived, BUT NOT HANDLED!!!",
                             "onDeviceLinkErrorMessageReceived, BUT NOT HANDLED!!!",
                             "onDeviceLinkDoneMessageReceived, BUT NOT HANDLED!!!"})
        EXPECT_TRUE(log.contains(line)) << line;
}

}  // namespace
