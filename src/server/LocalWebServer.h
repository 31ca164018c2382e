#pragma once

// Everything the client fetches over HTTP, answered on one loopback port: the
// content pack, the news, the web API and the social-network stand-in. What
// the game peer is to serve beside its game-server port.

#include "server/LoopbackHttpServer.h"

#include <string>
#include <utility>
#include <vector>

namespace localweb {

class LocalWebServer {
public:
    struct Friend {
        std::string id;
        std::string name;
    };

    explicit LocalWebServer(int port = 0) : m_server(port) {
        setContentPack({});
        m_server.script("/news.json", 200, R"({"NewsCount":2})");
        // The shop reply names no server time: this server runs on the
        // device's own clock, and a time of 0 would be refused.
        m_server.script("/api/shop/", 200,
                        R"({"Status":0,"Code":0,"Chest":{"LV":1,"CO":0,"T":1,"SE":3600,"TI":0,"S":0},"Unit":null})");
        m_server.script("/api/user/", 200, R"({"Status":0,"Code":0})");
        m_server.script("/api/timeline/", 200, R"({"Status":0,"Code":0,"RefId":"stand-in"})");
        setSocialAccount("stand-in-token", "100000000000001", "Stand In", {});
        setVideoFeed(VideoFeed::Disabled);
        setNewsPages();
        for (const char* language : {"en", "fr"}) {
            m_server.script(std::string("/vidlark_") + language + ".html", 200,
                            std::string("<!doctype html><title>Videos</title><p>Korvane videos (") + language + ")</p>");
        }
    }

    int port() const { return m_server.port(); }
    bool ok() const { return m_server.port() > 0; }
    // "127.0.0.1:<port>": the web API host and the social service's host.
    std::string host() const { return "127.0.0.1:" + std::to_string(port()); }
    // The content base URL to hand out in the login reply.
    std::string contentBaseUrl() const { return m_server.url(""); }
    std::string url(const std::string& path) const { return m_server.url(path); }
    LoopbackHttpServer& server() { return m_server; }

    void setContentPack(const std::vector<uint8_t>& bytes) {
        LoopbackHttpServer::Reply reply;
        reply.body.assign(bytes.begin(), bytes.end());
        m_server.script("/content/live.bin", reply);
    }
    // The replays tab's video feed: off (the highlight shows), on without a
    // version, on with a version a new save has not seen, or a reply that
    // does not parse.
    enum class VideoFeed { Disabled, Enabled, NewVersion, Broken };
    static bool parseVideoFeed(const std::string& name, VideoFeed& feed) {
        static const std::pair<const char*, VideoFeed> names[] = {{"disabled", VideoFeed::Disabled},
                                                                  {"enabled", VideoFeed::Enabled},
                                                                  {"new", VideoFeed::NewVersion},
                                                                  {"broken", VideoFeed::Broken}};
        for (const auto& [text, value] : names) {
            if (name == text) {
                feed = value;
                return true;
            }
        }
        return false;
    }
    void setVideoFeed(VideoFeed feed) {
        const char* body = feed == VideoFeed::Enabled      ? R"({"Enabled":1})"
                           : feed == VideoFeed::NewVersion ? R"({"Enabled":1,"Version":2})"
                           : feed == VideoFeed::Broken     ? R"({"Enabled":1,"Vers)"
                                                           : R"({"Enabled":0,"Version":1})";
        m_server.script("/vidlark.json", 200, body);
    }
    void setSocialAccount(const std::string& token, const std::string& id, const std::string& name,
                          const std::vector<Friend>& friends) {
        m_server.script("/login", 200,
                        R"({"result":"ok","token":")" + token + R"(","id":")" + id + R"(","name":")" + name +
                            R"(","permissions":["public_profile","user_friends"]})");
        std::string list = R"({"data":[)";
        for (size_t i = 0; i < friends.size(); ++i) {
            list += (i ? "," : "") + std::string(R"({"id":")") + friends[i].id + R"(","name":")" + friends[i].name +
                    R"("})";
        }
        list += "]}";
        m_server.script("/me/friends", 200, list);
    }

    // The news pages the news menu opens, "news_<language>.html" (as many
    // items as news.json counts): one
    // <h2> headline and one <p> text per item, newest first. Other
    // languages are not served (the menu asks for "en" where it has no page
    // of its own).
    struct NewsItem {
        const char* headline;
        const char* text;
    };
    static constexpr NewsItem NEWS_EN[] = {
        {"Season 3 has begun", "Climb the league before the season ends and earn a bigger season chest."},
        {"New card: Frost Slinger", "Unlock it in Arena 5 and slow down every unit it hits."},
    };
    static constexpr NewsItem NEWS_FR[] = {
        {"La saison 3 commence", "Grimpez dans la ligue avant la fin de la saison pour un plus gros coffre."},
        {"Nouvelle carte : Frondeur du givre", "Débloquez-la dans l'arène 5 et ralentissez chaque unité touchée."},
    };
    static std::string newsPage(const char* title, const NewsItem (&items)[2]) {
        std::string page = std::string("<!doctype html><meta charset=\"utf-8\"><title>") + title + "</title>";
        for (const NewsItem& item : items)
            page += std::string("<h2>") + item.headline + "</h2><p>" + item.text + "</p>";
        return page;
    }
    void setNewsPages() {
        m_server.script("/news_en.html", 200, newsPage("Korvane news", NEWS_EN));
        m_server.script("/news_fr.html", 200, newsPage("Nouvelles de Korvane", NEWS_FR));
    }

private:
    LoopbackHttpServer m_server;
};

} // namespace localweb
