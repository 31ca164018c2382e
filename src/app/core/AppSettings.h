#pragma once

#include <string>

namespace kv {

// What the program that runs the client decides once at start-up (its
// command line), read by the parts that need it instead of the environment.
struct AppSettings {
    // The game server to log in to, "HOST:PORT"; empty: no connection.
    std::string server;
    // The built-in AI plays the player's side of every battle through the
    // battle screen's card and sling input.
    bool autoplay = false;
    // The seed of the visual randomness (particles, idle motions); 0: the
    // time of day. Scripted runs fix it so their pictures repeat.
    unsigned visualSeed = 0;
};

AppSettings& appSettings();

// Splits "HOST:PORT" (the host may itself hold colons, as an IPv6 address
// in brackets does); false unless the port is 1..65535.
bool splitServerAddress(const std::string& address, std::string& host, std::string& port);

}  // namespace kv
