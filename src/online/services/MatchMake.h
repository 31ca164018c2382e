#pragma once

#include <cstdint>

class LogicBattleEvent;
class QuillonMessage;

// The battle road's requests and the one registered receiver of its codes.
namespace th::MatchMake {

class Listener {
public:
    virtual ~Listener();
    virtual void matchMakeDataReceived(int32_t code, QuillonMessage* message, void* extra) = 0;
    virtual void matchMakeDirectCallback(int32_t code, int32_t a, int32_t b) = 0;
};

// Null clears it. The listener is borrowed.
void setListener(Listener* listener);
Listener* getListener();

// Command 525 in the next end turn.
void startMatchmaking(int32_t mode);
// Not running: direct code 7 at once, so a waiting screen can close.
void cancelMatchmaking();
// The answer to code 2: no logic runs in realtime, the home's last commands go out.
void stopHomeLogic();
// After matchmaking ended with the home stopped, and after the battle result:
// realtime off, the battle channel closed, home again.
void abandonMatch();
void returnHome();

// Where the other players' battle events (aims, emojis) go while a battle
// runs: the game's client logic applies them. Null drops them.
using BattleEventReceiver = void (*)(const LogicBattleEvent& event);
void setBattleEventReceiver(BattleEventReceiver receiver);

// Fills the session's matchmaking slots with receivers that forward to the
// listener (logging when none is registered); unregister empties them.
void registerCallbacks();
void unregisterCallbacks();

// Codes 6 and 8 (cancel done, opponent left or rejoined); true when handled.
bool handleMessage(QuillonMessage& message);

} // namespace th::MatchMake
