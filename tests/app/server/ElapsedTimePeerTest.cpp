// A device whose clock is hours off the server's: the web API's replies say
// so, and the inbox still tells how long ago a message came, counted from the
// age the server gave it and the device's own clock.
#include "support/app/GamePeerFixture.h"

#include <memory>
#include <string>

#include "foundation/localisation/Localization.h"
#include "logic/client/ClientHelpers.h"
#include "online/web/Inbox.h"
#include "online/web/OnlineController.h"
#include "online/web/WebJson.h"
#include "protocol/wire/avatarstream/AdminMessageAvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "server/LocalWebServer.h"

namespace {

using ElapsedTimePeer = gamepeer::GamePeerFixture;

const kv::InboxMessage* elapsedTimeListed(const std::string& text)
{
    for (const auto& message : kv::Inbox::messages()) {
        if (message->text == text)
            return message.get();
    }
    return nullptr;
}

TEST_F(ElapsedTimePeer, TheInboxCountsFromAMessagesAgeWhateverTheServersClock)
{
    startServer();
    startGame();
    // The web API of a server whose clock is three hours ahead of the device's.
    localweb::LocalWebServer web;
    const int64_t serverNow = kv::Online::webNow() + 3 * 3600;
    web.server().script("/api/shop/", 200, R"({"Status":1,"Code":3,"Time":)" + std::to_string(serverNow) + "}");
    kv::Online::setApiHost(web.host());
    kv::Online::controller().attach(kv::Online::networkEngine(), "http://" + web.host() + "/");
    ASSERT_NE(kv::Online::controller().shop(), nullptr);
    kv::Online::controller().shop()->buy(0, 0);
    ASSERT_TRUE(framesUntil([&] { return kv::Online::serverTime() == serverNow; }));

    AvatarStreamMessage stream;
    auto admin = std::make_unique<AdminMessageAvatarStreamEntry>();
    admin->setEntryId(LogicLong(0, 21));
    admin->setSenderAvatarId(LogicLong(0, 0));
    admin->setTitle(std::make_unique<String>("Ten minutes ago"));
    admin->setAgeSeconds(600);
    stream.getEntries().add(std::move(admin));
    sendToGame(stream);
    ASSERT_TRUE(framesUntil([] { return elapsedTimeListed("Ten minutes ago") != nullptr; }));

    const std::string expected = kv::ClientHelpers::formatElapsedSeconds(
        600, kv::Localization::getTextByIndex(kv::ClientHelpers::TimeAgoDaysText).c_str(),
        kv::Localization::getTextByIndex(kv::ClientHelpers::TimeAgoHoursText).c_str(),
        kv::Localization::getTextByIndex(kv::ClientHelpers::TimeAgoMinutesText).c_str());
    EXPECT_EQ(kv::ClientHelpers::formatTimeAgo(elapsedTimeListed("Ten minutes ago")->time), expected);
}

}  // namespace
