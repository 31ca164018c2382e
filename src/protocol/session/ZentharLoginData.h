#pragma once

#include <cstdint>
#include <optional>

#include "foundation/text/String.h"

// The login reply's data handed to the game (valid during the call). A text
// the reply did not carry is empty; the content URL and the IP text are then
// absent.
struct ZentharLoginData {
    String accountCreatedDate;
    String loginCountry;
    int32_t sessionCount = 0;
    int32_t playTimeSeconds = 0;
    int32_t daysSinceStartedPlaying = 0;
    String facebookId;
    String gamecenterId;
    String googleServiceId;
    std::optional<String> contentUrl;
    std::optional<String> ipAddress;
};

// A refused login that the game acts on: code 7 (new content at the URL in
// text) or 8 (update, with the server's text).
struct ZentharLoginRefusal {
    int32_t errorCode = 0;
    String text;
};
