// The player's name as the game changes it against the local server: a
// refusal comes back with its reason, an accepted name is set by the
// server's command and kept with the account.
#include "support/app/GamePeerFixture.h"

#include "online/services/Avatar.h"
#include "online/social/AvatarReceivers.h"
#include "protocol/session/SessionCallbacks.h"

namespace {

class NameChangePeer : public gamepeer::GamePeerFixture {
protected:
    // The game's avatar receivers, with the name answers noted first: a
    // failed change (code 0) and the server's command applied (code 1).
    void watchNameAnswers()
    {
        th::Avatar::setCallbacks(
            [this](int32_t code, const void* record, const void* second) {
                const auto* check = static_cast<const th::Avatar::NameCheckRecord*>(record);
                if (code == th::Avatar::DATA_NAME_CHECK && check != nullptr && check->name == nullptr &&
                    check->valid == 0)
                    failures.push_back(check->errorCode);
                const auto* named = static_cast<const Zenthar::AvatarNameRecord*>(record);
                if (code == 1 && named != nullptr && named->name != nullptr && named->nameSet)
                    names.emplace_back(named->name);
                kv::onAvatarData(code, record, second);
            },
            kv::onAvatarDirect);
    }
    static std::string ownName() { return ownAvatar() != nullptr ? ownAvatar()->getName().c_str() : "?"; }

    std::vector<int32_t> failures;
    std::vector<std::string> names;
};

TEST_F(NameChangePeer, ARefusedNameReportsItsReasonAndAnAcceptedOneStaysWithTheAccount)
{
    startServer();
    startGame();
    watchNameAnswers();
    th::Avatar::changeName("Moderator");
    ASSERT_TRUE(framesUntil([this] { return !failures.empty(); }));
    EXPECT_EQ(failures, std::vector<int32_t>{LocalServer::NAME_REFUSED});
    EXPECT_EQ(ownName(), "");

    th::Avatar::changeName("Ilse");
    // The server's command runs at the home's next tick and reports the name.
    ASSERT_TRUE(framesUntil([this] { return !names.empty(); }));
    EXPECT_EQ(names, std::vector<std::string>{"Ilse"});
    EXPECT_EQ(failures.size(), 1u);

    stopGame();
    startGame();
    EXPECT_EQ(ownName(), "Ilse") << "the next home has the name";
    EXPECT_TRUE(ownAvatar()->isNameSetByUser());
}

}  // namespace
