#pragma once

#include <cstdint>

#include "online/services/MatchMake.h"

namespace kv {

// The friendly battle's road from the home: an accepted or taken friendly
// challenge comes back from the server as the battle road's codes without a
// search screen; this listener answers them. One instance; the social screen
// and the acceptances register it.
class UISocialFriendlyBattle : public th::MatchMake::Listener {
public:
    static constexpr int32_t OpponentLeftText = 986;
    static constexpr int32_t OpponentRejoinedText = 987;

    static UISocialFriendlyBattle& instance();
    // Makes it the battle road's listener.
    static void listen();
    // A battle the hub asks for goes through its search screen: the road's
    // codes must not reach this listener meanwhile.
    static void stopListening();

    void matchMakeDataReceived(int32_t code, QuillonMessage* message, void* extra) override;
    void matchMakeDirectCallback(int32_t code, int32_t a, int32_t b) override;
    // 2: the home stops (the loading screen tells the server); 5: the battle
    // starts; 8: the opponent left (a 0) or came back (a 1).
    void handleMatchMakeDirect(int32_t code, int32_t a);
};

}  // namespace kv
