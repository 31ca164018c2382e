// A friend's friendly challenge in the korvane program against its local
// server: the sample clan's data, asked at login, brings a clan mate's
// challenge, the hub opens its popup once the reminder is gone, the acceptance goes through the loading screen
// and the pre-match into the battle (the built-in AI in the friend's place)
// and its results, and back to the hub; the battle wins or loses nothing.
#include "app/main/KorvaneScriptFixture.h"

#include <cstring>
#include <memory>

#include "logic/avatar/LogicClientAvatar.h"
#include "protocol/localserver/AccountStore.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"

namespace {

struct SavedAvatar {
    bool read = false;
    int32_t wins = -1;
    int32_t battles = -1;
    int32_t gold = -1;
};

SavedAvatar savedAvatar(const std::string& folder)
{
    SavedAvatar out;
    AccountStore store(folder);
    AccountStore::Record record;
    const AccountStore::LoadResult loaded = store.load(0, 1, record);
    if (loaded != AccountStore::LoadResult::Loaded && loaded != AccountStore::LoadResult::LoadedPrevious)
        return out;
    OwnHomeDataMessage message;
    auto* bytes = new uint8_t[record.home.size() + 1];  // the message owns them
    std::memcpy(bytes, record.home.data(), record.home.size());
    if (message.decodePayload(0, bytes, static_cast<int32_t>(record.home.size())) == MessageDecodeResult::Ok) {
        OwnHomeDataMessage::OwnedHome home = message.takeHome();
        std::unique_ptr<LogicClientAvatar> avatar = message.takeAvatar();
        if (avatar != nullptr) {
            out.read = true;
            out.wins = avatar->getBattleWinCount();
            out.battles = avatar->getBattleCount();
            out.gold = avatar->getGold();
        }
    }
    message.destruct();
    return out;
}

class KorvaneFriendlyBattle : public kvtest::KorvaneScriptFixture {};

TEST_F(KorvaneFriendlyBattle, AnAcceptedChallengeIsPlayedToItsResultsAndWinsNothing)
{
    const Run result = runScript("hub_clan", std::string(KV_TEST_DATA_DIR) + "/scripts/friendly_accept.txt",
                                 {"--friend-challenges", "--battle-ticks", "300"},
                                 {"friendly_received:mark:state kv::StateMenuFriendlyChallenge+40",
                                  "friendly_prematch:state:kv::StateGamePreMatch+20",
                                  "friendly_results:mark:results done+20"},
                                 6);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    size_t at = 0;
    for (const char* line : {"state: kv::StateMenuFriendlyChallenge (59)", "server: battle 0 (friendly): 0-1 against the built-in AI",
                             "state: kv::StateGameLoading (29)", "state: kv::StateProtoFootball (45)",
                             "state: kv::StateGameResults (28)", "state: kv::StateMain (0)"}) {
        at = result.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << result.output;
    }
    const SavedAvatar saved = savedAvatar(m_home + "/korvane/server");
    ASSERT_TRUE(saved.read);
    // The fixture's counts: 31 wins of 59 battles, 113 gold.
    EXPECT_EQ(saved.wins, 31);
    EXPECT_EQ(saved.battles, 59);
    EXPECT_EQ(saved.gold, 113);
    for (const char* name : {"friendly_received", "friendly_prematch", "friendly_results"})
        expectGolden("friendly", name);
}

}  // namespace
