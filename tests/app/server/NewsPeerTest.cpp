// The news in the game: the news menu opened over the hub reads the news
// host's page for the player's language (the local web server's items) and
// shows its words under the web view.
#include "support/app/GamePeerFixture.h"

#include <string>

#include "engine/ui/state/StateMachine.h"
#include "menus/options/StateMenuNews.h"
#include "online/web/NewsFeed.h"
#include "screens/main/MainNodes.h"
#include "server/LocalWebServer.h"

namespace {

class NewsPeer : public gamepeer::GamePeerFixture {};

TEST_F(NewsPeer, TheNewsMenuShowsTheServersItems)
{
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    localweb::LocalWebServer web;
    ASSERT_TRUE(web.ok());
    const std::string host = kv::newsHost();
    kv::setNewsHost("http://" + web.host());
    f::StateMachine::push(kv::StateMenuNews::Id, 1);
    auto page = [] {
        f::StateI* top = f::StateMachine::topState();
        auto* news = dynamic_cast<kv::StateMenuNews*>(top);
        f::UINode* node = news != nullptr ? news->root()->findChild("PAGE", true) : nullptr;
        return node != nullptr ? kv::mainnodes::textOf(node) : std::string();
    };
    const bool shown = framesUntil([&] { return !page().empty(); });
    kv::setNewsHost(host);
    ASSERT_TRUE(shown);
    std::string expected;
    for (const auto& item : localweb::LocalWebServer::NEWS_EN)
        expected += (expected.empty() ? "" : "\n\n") + std::string(item.headline) + "\n" + item.text;
    EXPECT_EQ(page(), expected);
}

}  // namespace
