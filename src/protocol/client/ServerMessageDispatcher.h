#pragma once

class QuillonMessage;

namespace kv {

// The game's dispatcher of the server messages that reach the game (battle
// results, the own home, a visited player's home); it belongs to the
// application above. This base is the null dispatcher: it handles nothing.
class ServerMessageDispatcher {
public:
    ServerMessageDispatcher() = default;
    virtual ~ServerMessageDispatcher();
    ServerMessageDispatcher(const ServerMessageDispatcher&) = delete;
    ServerMessageDispatcher& operator=(const ServerMessageDispatcher&) = delete;

    // The message stays the caller's and is valid during the call; the
    // dispatcher may take owned fields out of it.
    virtual void dispatchServerMessage(QuillonMessage& message);
};

} // namespace kv
