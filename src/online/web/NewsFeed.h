#pragma once

#include <string>

namespace f {
class NetworkDataListener;
class NetworkEngine;
struct NetworkRequest;
} // namespace f

namespace kv {

// The news feed: a GET of "<news host>/news.json" whose reply the news menu
// reads. The menu registers itself while it exists; the hub asks.
void setNewsHost(const std::string& host);
const std::string& newsHost();
// Borrowed; null when the news menu is gone.
void setNewsMenu(f::NetworkDataListener* menu);

// Queues the request (tag 0, sub-tag 0) with the news menu as listener on
// engine (null: the web side's engine). Null, and nothing queued, without a
// news menu, a news host or an engine.
f::NetworkRequest* requestNewsFeed(f::NetworkEngine* engine = nullptr);

} // namespace kv
