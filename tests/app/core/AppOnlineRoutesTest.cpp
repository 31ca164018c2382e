// Every message type the session hands whole to the client services reaches
// a service of the game's client: none is dropped as unhandled.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/AppOnline.h"
#include "foundation/text/String.h"
#include "menus/hub/StateMain.h"
#include "online/web/WebProfile.h"
#include "online/services/ClientServiceHandlers.h"
#include "protocol/session/MessageManager.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionLog.h"
#include "protocol/session/SessionServices.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/factory/MessageTypeTable.h"

namespace {

class LogLines : public Zenthar::SessionLog {
public:
    void write(Zenthar::SessionLogLevel, const String& text) override { lines.emplace_back(text.c_str()); }
    std::vector<std::string> lines;
};

TEST(AppOnlineRoutes, EveryServiceMessageTypeHasAHandler)
{
    LogLines log;
    Zenthar::SessionServices services;
    services.log = &log;
    Zenthar::setServices(services);
    kv::AppOnline online;
    online.registerReceivers();
    ASSERT_FALSE(Zenthar::serviceMessageTypes().empty());
    for (const int32_t type : Zenthar::serviceMessageTypes()) {
        SCOPED_TRACE(type);
        const MessageTypeRow* row = MessageTypeTable::findCreatable(type);
        ASSERT_NE(row, nullptr) << "a routed type is one the client receives";
        SCOPED_TRACE(row->className);
        std::unique_ptr<QuillonMessage> message(row->create());
        ASSERT_NE(message, nullptr);
        log.lines.clear();
        online.serviceHandlers().onServiceMessage(*message);
        for (const std::string& line : log.lines)
            EXPECT_EQ(line.find("No service handles"), std::string::npos) << line;
        message->destruct();
    }
    // The answers reached the game's stores (an account bound elsewhere asks
    // the hub for its popup); the session's end takes what it raised, or the
    // next game's hub would open that popup over its own play.
    EXPECT_NE(kv::webProfile().flags & int32_t(kv::hubflags::AlreadyBound), 0);
    online.unregister();
    EXPECT_EQ(kv::webProfile().flags & int32_t(kv::hubflags::AlreadyBound), 0);
    Zenthar::setServices(Zenthar::SessionServices());
}

}  // namespace
