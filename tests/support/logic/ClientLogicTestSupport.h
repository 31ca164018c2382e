/*
 * Lets tests drive the client logic without a network, app or battle screen: public fields set the
 * answers and vectors keep what was asked. A command starts in beginCommandSend, which allocates
 * and stamps a record, and ends in finishCommandSend, which fills in the payload, stores a copy
 * and passes the record to the command manager, or in cancelCommandSend. When the manager hands a
 * record to the server listener, the listener rebuilds a command from the type and payload bytes,
 * runs it and notes the result code. The session only borrows its manager and level, so the test
 * must keep both alive while commands are sent.
 */
#pragma once

// Stand-ins around kv::ClientLogic: a session with one pending slot that
// stamps records at a level's tick and queues them in a command manager (as
// the real session does at home), an app flow with a state stack and flags,
// and a platform whose clocks are set by the test. Each records its calls.

#include "support/logic/CommandTestSupport.h"

#include "foundation/text/String.h"
#include "logic/LogicBattleEvent.h"
#include "logic/client/ClientAppFlow.h"
#include "logic/client/ClientBattleView.h"
#include "logic/client/ClientLogic.h"
#include "logic/client/ClientPlatform.h"
#include "logic/client/ClientSession.h"
#include "logic/commands/LogicCommand.h"
#include "logic/commands/LogicCommandFactory.h"
#include "logic/commands/LogicCommandManager.h"
#include "logic/commands/LogicCommandManagerListener.h"
#include "logic/commands/LogicEncodedCommand.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace clienttest {

// Owns at most one unfinished record. A successful begin must be followed by finish or cancel
// before the next begin.
class RecordingClientSession : public kv::ClientSession {
public:
    // Frees a record that was begun but never finished.
    ~RecordingClientSession() override { cancelCommandSend(); }

    // The order of the checks decides which code comes back when several conditions hold: with no
    // connection and a record pending, the result is SEND_NO_CONNECTION. A refused begin leaves
    // the slot as it was.
    int32_t beginCommandSend(int32_t type) override
    {
        if (!connected) {
            return SEND_NO_CONNECTION;
        }
        // Without this check a second begin would overwrite the pointer and leak the first record.
        if (pending != nullptr) {
            return SEND_ALREADY_PENDING;
        }
        if (state != 2) {
            return SEND_NOT_RUNNING;
        }
        if (fullUpdatePending) {
            return SEND_FULL_UPDATE_PENDING;
        }
        const int32_t now = level != nullptr ? level->getLogicTick() : 0;
        // Server types keep the tick as it is, others are raised to at least 1. At tick 0 a server
        // type is stamped 0 and any other type 1; at tick 10 both get 10. A null level counts as
        // tick 0.
        const int32_t tick = LogicCommand::isServerType(type) || now >= 1 ? now : 1;
        pending = commandtest::makeRecord(type, tick, tick);
        LogicLong executor;
        executor.setInt64(accountId);
        pending->setExecutor(executor);
        return SEND_OK;
    }
    // Every refusal returns before the slot is touched, so after a forced code or a type mismatch
    // the record is still pending. The next begin then gives SEND_ALREADY_PENDING until
    // cancelCommandSend is called.
    int32_t finishCommandSend(int32_t type, const uint8_t* payload, int32_t length) override
    {
        if (finishCode != SEND_OK) {
            return finishCode;
        }
        if (pending == nullptr) {
            return SEND_NONE_PENDING;
        }
        if (pending->getType() != type) {
            return SEND_TYPE_MISMATCH;
        }
        pending->setPayload(payload, length);
        // Cloned after the payload is set and before the handover, so tests can read the complete
        // record whatever the manager later does with the original.
        sent.emplace_back(pending->clone());
        if (manager != nullptr) {
            manager->addCommand(pending, 0);
        } else {
            delete pending;
        }
        // Cleared without a delete because the manager now has the record, or it was deleted just
        // above. A stale pointer here would be freed again by cancelCommandSend.
        pending = nullptr;
        return SEND_OK;
    }
    // Does nothing harmful on an empty slot, since deleting null has no effect.
    void cancelCommandSend() override
    {
        delete pending;
        pending = nullptr;
    }
    int64_t getAccountId() const override { return accountId; }
    int32_t getState() const override { return state; }
    void setState(int32_t value) override { state = value; }
    bool isLoggedIn() const override { return loggedIn; }
    void resetServerTimers() override { calls.push_back("resetTimers"); }
    void catchUp(int32_t seconds) override { calls.push_back("catchUp " + std::to_string(seconds)); }

    // Where attached records are queued (null: dropped once copied).
    LogicCommandManager* manager = nullptr;
    const LogicCommandLevel* level = nullptr;
    bool connected = true;
    // beginCommandSend accepts only the value 2.
    int32_t state = 2;
    bool fullUpdatePending = false;
    bool loggedIn = true;
    // High half 3, low half 77.
    int64_t accountId = (int64_t{3} << 32) | 77;
    // Forced result of the attach (0: the normal checks).
    int32_t finishCode = SEND_OK;

    LogicEncodedCommand* pending = nullptr;
    std::vector<std::unique_ptr<LogicEncodedCommand>> sent;
    std::vector<std::string> calls;
};

class RecordingClientAppFlow : public kv::ClientAppFlow {
public:
    bool isTransitioning() const override { return transitioning; }
    bool isStateInStack(int32_t state) const override
    {
        for (int32_t held : stack) {
            if (held == state) {
                return true;
            }
        }
        return false;
    }
    int32_t getTopState() const override { return stack.empty() ? -1 : stack.back(); }
    // Logged before the pop, so the line names the state being removed. An empty stack logs "pop
    // -1" and stays empty.
    void popState() override
    {
        calls.push_back("pop " + std::to_string(getTopState()));
        if (!stack.empty()) {
            stack.pop_back();
        }
    }
    void resetLoginProgress() override { calls.push_back("resetLogin"); }
    bool isAccountSwitching() const override { return accountSwitching; }
    bool isSelfDisconnect() const override { return selfDisconnect; }
    // Leaves no line in calls; tests see it through the flag.
    void clearSelfDisconnect() override { selfDisconnect = false; }
    void teardownServerConnection() override { calls.push_back("teardown"); }
    void disconnectServer() override { calls.push_back("disconnect"); }
    void setTutorialStep(int32_t step) override { calls.push_back("tutorialStep " + std::to_string(step)); }
    void clearTutorialBubble() override { calls.push_back("clearBubble"); }
    void requestVisitHome(int32_t high, int32_t low) override
    {
        calls.push_back("visit " + std::to_string(high) + " " + std::to_string(low));
    }
    void sendBattleEvent(const LogicBattleEvent& event, bool headerFlag) override
    {
        battleEvents.push_back({event, headerFlag});
    }

    // The back of the vector is the top state.
    std::vector<int32_t> stack;
    bool transitioning = false;
    bool accountSwitching = false;
    bool selfDisconnect = false;
    std::vector<std::string> calls;
    struct SentBattleEvent {
        LogicBattleEvent event;
        bool headerFlag = false;
    };
    std::vector<SentBattleEvent> battleEvents;
};

// Records what the battle screen was asked to show, one line per call.
class RecordingClientBattleView : public kv::ClientBattleView {
public:
    void showBattleEmoji(int32_t player, int32_t emoji) override
    {
        shown.push_back("emoji " + std::to_string(player) + " " + std::to_string(emoji));
    }
    // Reads exactly four values from aim. Player 1, unit 5, level 3, tick 40, aim 1 2 3 4 and flag
    // 0 give "preview 1 5 3 40 1 2 3 4 0".
    void updateLaunchPreview(int32_t player, int32_t unit, int32_t level, int32_t tick, const int32_t aim[4],
                             int32_t flag) override
    {
        std::string line = "preview " + std::to_string(player) + " " + std::to_string(unit) + " " +
                           std::to_string(level) + " " + std::to_string(tick);
        for (int32_t i = 0; i < 4; ++i) {
            line += " " + std::to_string(aim[i]);
        }
        shown.push_back(line + " " + std::to_string(flag));
    }
    void removeLaunchPreview(int32_t player, int32_t unit) override
    {
        shown.push_back("remove " + std::to_string(player) + " " + std::to_string(unit));
    }

    std::vector<std::string> shown;
};

class RecordingClientPlatform : public kv::ClientPlatform {
public:
    struct Notification {
        std::string title;
        std::string text;
        int32_t delay = 0;
    };

    // Empties the list, so notifications holds only what was scheduled since the last cancel.
    void cancelAllNotifications() override
    {
        notifications.clear();
        calls.push_back("cancelAll");
    }
    void scheduleNotification(const String& text, int32_t delay) override
    {
        notifications.push_back({"", text.c_str(), delay});
    }
    void scheduleNotification(const String& title, const String& text, int32_t delay) override
    {
        notifications.push_back({title.c_str(), text.c_str(), delay});
    }
    int64_t getUnixSeconds() const override { return unixSeconds; }
    float getSecondsSinceClockSample() const override { return clockSeconds; }
    void reportConnectionLost(bool atLogin) override
    {
        calls.push_back(std::string("lost ") + (atLogin ? "at login" : "in game"));
    }
    void reportSpecialOffer(int32_t days, int32_t offer) override
    {
        calls.push_back("offer " + std::to_string(days) + " " + std::to_string(offer));
    }
    void showToast(int32_t style, int32_t text, uint32_t colour, float extra) override
    {
        // extra is logged in whole tenths, cut toward zero: 1.5 becomes 15 and 0.25 becomes 2.
        calls.push_back("toast " + std::to_string(style) + " " + std::to_string(text) + " " +
                        std::to_string(colour) + " " + std::to_string(static_cast<int32_t>(extra * 10.0f)));
    }
    int32_t getSpecialOfferDays() const override { return offerDays; }
    int32_t getSpecialOffer() const override { return offer; }

    // Neither clock advances by itself; time passes only when a test changes these fields.
    int64_t unixSeconds = 1700000000;
    float clockSeconds = 0.0f;
    int32_t offerDays = 0;
    int32_t offer = -1;
    std::vector<Notification> notifications;
    std::vector<std::string> calls;
};

// Runs a record as the server does: every type it knows, the session's
// table first, then the game's.
class ServerCommandListener : public LogicCommandManagerListener {
public:
    // Returns 0 when the command succeeds. An unknown type returns 1 without an entry in codes,
    // while a payload that fails to decode also returns 1 but is entered.
    int32_t commandReceived(const LogicEncodedCommand* record, LogicRealtimeListener* level, int32_t mode) override
    {
        LogicCommand* command = LogicCommandFactory::createCommand(record->getType());
        if (command == nullptr) {
            command = kv::ClientLogic::createCommand(record->getType());
        }
        if (command == nullptr) {
            return 1;
        }
        ByteStream stream(record->getPayload(), record->getPayloadLength());
        int32_t code = 1;
        if (command->decodeChecked(stream)) {
            // Set before execute so the command runs under the account stamped on the record.
            command->setExecutorAccountId(record->getExecutor());
            code = command->execute(level, mode);
        }
        // Reached whether or not decoding worked, so the command is released on both paths.
        command->destruct();
        delete command;
        codes.push_back(code);
        return code;
    }

    std::vector<int32_t> codes;
};

} // namespace clienttest
