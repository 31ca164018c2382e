/*
 * Gives service tests a client in the running state whose outgoing traffic ends in memory. SetUp
 * installs the log, the run state, the two senders and an own avatar id; a test then acts and
 * reads what was recorded. TearDown puts the global hooks back, because the senders capture the
 * fixture and the services point at its log.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/text/String.h"
#include "logic/commands/LogicCommand.h"
#include "online/services/ClientServices.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/SessionLog.h"
#include "protocol/session/SessionServices.h"
#include "protocol/wire/base/QuillonMessage.h"

namespace services_test {

// Drops the level, so tests can match on text alone. Each line is copied into a std::string.
class ServiceLogRecorder : public Zenthar::SessionLog {
public:
    void write(Zenthar::SessionLogLevel, const String& text) override { lines.emplace_back(text.c_str()); }
    bool contains(const std::string& text) const
    {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    std::vector<std::string> lines;
};

struct DirectCall {
    int32_t code;
    int32_t a;
    int32_t b;
    bool operator==(const DirectCall& other) const { return code == other.code && a == other.a && b == other.b; }
};

inline std::ostream& operator<<(std::ostream& out, const DirectCall& call)
{
    return out << "(" << call.code << ", " << call.a << ", " << call.b << ")";
}

// Requests are recorded instead of sent; the run state is set by the test.
class ServicesFixture : public testing::Test {
protected:
    void SetUp() override
    {
        Zenthar::SessionServices services;
        services.log = &log;
        Zenthar::setServices(services);
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        th::setMessageSender([this](std::unique_ptr<QuillonMessage> message) { sent.push_back(std::move(message)); });
        // Keeps just the command's type; the caller gets commandResult, which a test can set
        // beforehand to steer the code that sent it.
        th::setCommandSender([this](LogicCommand& command, const char*) {
            commandTypes.push_back(command.getCommandType());
            return commandResult;
        });
        th::setOwnAvatarId(th::joinWords(0, 42));
    }
    void TearDown() override
    {
        // Each message is destructed while the fixture still owns it; the unique_ptrs free the
        // objects later.
        for (auto& message : sent)
            message->destruct();
        th::setMessageSender(nullptr);
        th::setCommandSender(nullptr);
        th::setOwnAvatarId(-1);
        Zenthar::clearCallbacks();
        Zenthar::setState(Zenthar::RUN_STATE_NONE);
        Zenthar::setServices(Zenthar::SessionServices());
    }

    // Returns null when the index is past the end or the type differs, so the cast is reached only
    // on a matching message type. The fixture keeps ownership.
    template <class T>
    T* sentAs(size_t index)
    {
        if (index >= sent.size() || sent[index]->getMessageType() != T::MESSAGE_TYPE)
            return nullptr;
        return static_cast<T*>(sent[index].get());
    }

    ServiceLogRecorder log;
    std::vector<std::unique_ptr<QuillonMessage>> sent;
    std::vector<int32_t> commandTypes;
    int32_t commandResult = 0;
};

} // namespace services_test
