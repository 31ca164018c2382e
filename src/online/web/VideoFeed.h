#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace f {
class NetworkDataListener;
class NetworkEngine;
struct NetworkRequest;
} // namespace f

namespace kv {

// The video feed: "<news host>/vidlark.json" says whether the replays tab
// shows the video page and which version of it is current; the pages are
// "<news host>/vidlark_<language>.html".
struct VideoFeedInfo {
    // False: the reply is ignored and nothing changes.
    bool read = false;
    int32_t enabled = 0;
    bool hasVersion = false;
    int32_t version = 0;
};

constexpr int32_t kVideoFeedRequestType = 5;
// The file is a few bytes; a larger reply is not one.
constexpr uint64_t kVideoFeedBodyCeiling = 16 * 1024;
// The file is one flat object: a reply nested deeper is not one either (and
// never reaches the JSON reader's recursion).
constexpr int32_t kVideoFeedDepthLimit = 4;

// A body that does not parse, is no object, lacks "Enabled" (or holds null
// there), carries a member of the wrong type, passes the ceiling or nests
// deeper than the depth limit is not read.
VideoFeedInfo decodeVideoFeed(const uint8_t* body, size_t size);

// Borrowed; the replays screen while it exists.
void setVideoFeedListener(f::NetworkDataListener* listener);
// Queues the feed request (tag 0, sub-tag 5) on engine (null: the web side's
// engine). Null, and nothing queued, without a listener, news host or engine.
f::NetworkRequest* requestVideoFeed(f::NetworkEngine* engine = nullptr);

// The page for a language index: its code, "en" for the index without a page.
std::string videoPageAddress(const std::string& host, int32_t language);

} // namespace kv
