/*
 * Keeps the news host and the borrowed menu listener in one function-local static, which the
 * setters fill and each request reads at the moment it is queued.
 */
#include "online/web/NewsFeed.h"

#include "online/web/NetworkEngine.h"
#include "online/web/OnlineController.h"

namespace kv {
namespace {

struct NewsFeedGlobals {
    std::string host = "https://news.korvane.net";
    f::NetworkDataListener* menu = nullptr;
};

NewsFeedGlobals& newsGlobals()
{
    static NewsFeedGlobals globals;
    return globals;
}

} // namespace

void setNewsHost(const std::string& host)
{
    // A trailing slash would double the path's own.
    std::string trimmed = host;
    // The loop also turns "host//" into "host"; a host made of slashes alone ends up empty, and
    // requestNewsFeed then queues nothing.
    while (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    newsGlobals().host = trimmed;
}

const std::string& newsHost() { return newsGlobals().host; }

void setNewsMenu(f::NetworkDataListener* menu) { newsGlobals().menu = menu; }

f::NetworkRequest* requestNewsFeed(f::NetworkEngine* engine)
{
    NewsFeedGlobals& globals = newsGlobals();
    if (engine == nullptr)
        engine = Online::networkEngine();
    if (globals.menu == nullptr || globals.host.empty() || engine == nullptr)
        return nullptr;
    const std::string url = globals.host + "/news.json";
    return engine->request(globals.menu, url.c_str(), 0, 0, 0);
}

} // namespace kv
