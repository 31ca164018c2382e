#pragma once

#include <cstdint>

#include "logic/client/ClientSession.h"
#include "protocol/session/CommandSendRequest.h"

namespace Zenthar {

// The client logic's view of this session: its two-step submissions go
// through the reserve and attach of the turn synchronisation (the request
// is kept between them for its ticks), a submission that cannot be
// finished is cancelled there, and the account, run state, login, timers
// and background catch-up are the session's.
class ClientSessionAdapter : public kv::ClientSession {
public:
    int32_t beginCommandSend(int32_t type) override;
    int32_t finishCommandSend(int32_t type, const uint8_t* payload, int32_t length) override;
    void cancelCommandSend() override;
    int64_t getAccountId() const override;
    int32_t getState() const override;
    void setState(int32_t state) override;
    bool isLoggedIn() const override;
    void resetServerTimers() override;
    void catchUp(int32_t seconds) override;
    void publishBattle(LogicRealtimeListener* battle) override;

private:
    CommandSendRequest m_request;
};

} // namespace Zenthar
