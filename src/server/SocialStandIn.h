#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace localweb {
class LoopbackHttpServer;
}

// The local social network the client's Facebook sign-in talks to, on the
// local server's HTTP side. A sign-in ("/login", "user" naming one of the
// users below, else the first) gets a new token; "/me/friends" answers the
// token's friends; "/<id>/picture" is each friend's picture, a small PNG
// made here. Friends "fb-<n>" are ranked players who play the game.
class SocialStandIn {
public:
    struct User {
        const char* id;
        const char* name;
    };
    // Who can sign in.
    static constexpr User USERS[] = {{"100000000000001", "Stand In"}, {"100000000000002", "Second Stand In"}};
    // Every user's friends: three with pictures, one whose picture is not a
    // picture and one whose picture is larger than a client takes.
    static constexpr User FRIENDS[] = {
        {"fb-1", "Ranked 1"}, {"fb-2", "Ranked 2"}, {"fb-3", "Ranked 3"}, {"fb-4", "Ranked 4"}, {"fb-5", "Ranked 5"}};
    static constexpr int32_t PICTURE_SIDE = 48;
    static constexpr int32_t DAMAGED_PICTURE = 3;
    static constexpr int32_t OVERSIZED_PICTURE = 4;
    static constexpr int32_t OVERSIZED_SIDE = 2048;

    using Log = std::function<void(const std::string& line)>;
    SocialStandIn(localweb::LoopbackHttpServer& server, Log log);

    // Friend index's picture: a PNG of side pixels, its own colours.
    static std::vector<uint8_t> picturePng(int32_t index, int32_t side);
    // The value of name in a request target's query ("" when absent).
    static std::string queryValue(const std::string& target, const std::string& name);

private:
    // The friend's picture (its PNG, or what a damaged one leaves), made on
    // its first request and kept.
    std::string pictureBody(int32_t index);
    std::string signIn(const std::string& target);
    std::string friendsOf(const std::string& authorization, int& status);

    Log m_log;
    std::mutex m_mutex;
    // Tokens handed out and the user each signed in.
    std::map<std::string, std::string> m_tokens;
    std::mutex m_pictureMutex;
    std::map<int32_t, std::string> m_pictures;
};
