#pragma once

#include <cstdint>

class LogicRealtimeListener;

namespace kv {

// What the client logic needs of the server session, which lives above the
// rules: the two-step command submission with its one pending slot, the
// logged-in account, the run state and the turn update's timers. This base
// is the null session: no connection, nothing running.
class ClientSession {
public:
    // Submission codes.
    static constexpr int32_t SEND_OK = 0;
    static constexpr int32_t SEND_NOT_RUNNING = 2;
    static constexpr int32_t SEND_FULL_UPDATE_PENDING = 3;
    static constexpr int32_t SEND_NO_CONNECTION = 4;
    static constexpr int32_t SEND_ALREADY_PENDING = 5;
    static constexpr int32_t SEND_NONE_PENDING = 6;
    static constexpr int32_t SEND_TYPE_MISMATCH = 7;

    ClientSession() = default;
    virtual ~ClientSession();
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    // Opens the pending submission for a command of type and queues its
    // stamped record: 0, or a refusal code (2, 3, 4, 5), leaving nothing.
    virtual int32_t beginCommandSend(int32_t type);
    // Copies the encoded command into the pending submission and closes the
    // slot: 0, 6 when nothing is pending, 7 when the type differs.
    virtual int32_t finishCommandSend(int32_t type, const uint8_t* payload, int32_t length);
    // Drops a pending submission that could not be finished.
    virtual void cancelCommandSend();

    // The logged-in account, high half in the upper 32 bits.
    virtual int64_t getAccountId() const;
    // 0 not initialised, 1 initialised, 2 running.
    virtual int32_t getState() const;
    virtual void setState(int32_t state);
    virtual bool isLoggedIn() const;
    virtual void resetServerTimers();
    // Runs the home logic ticks of seconds spent in the background.
    virtual void catchUp(int32_t seconds);
    // The battle whose state the session writes and restores (null: none);
    // told before a battle goes, so the session never holds a dead one.
    virtual void publishBattle(LogicRealtimeListener* battle);
};

} // namespace kv
