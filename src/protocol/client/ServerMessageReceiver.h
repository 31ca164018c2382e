#pragma once

#include <memory>

class RawMessage;

namespace kv {

class ClientLogic;

// The session's raw-message path into the game: a received message whose
// type the session does not make is decoded through the client logic, handed
// to the game's dispatcher (a relayed battle command is only noted) and
// freed with its bytes.
class ServerMessageReceiver {
public:
    // True when a message was decoded and dispatched.
    static bool receive(ClientLogic& logic, std::unique_ptr<RawMessage> raw);
    // Makes receive the session's raw-message callback; logic must outlive
    // the registration (clear it with Zenthar::setRawMessageCallback(nullptr)).
    static void install(ClientLogic& logic);
};

} // namespace kv
