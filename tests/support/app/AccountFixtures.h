// Accounts made before a test starts, as the local server and the game keep
// them: the server's save (AccountStore) and the client's stored account (its
// key store in the user documents), from a fixture file. A fixture is
//
//   {"home": <a home as kv_progresssim --json writes it, edited>,
//    "avatar": {"name": "", "name_set": false, "score": 921, "arena": 2,
//               "level": 5, "gold": 154, "diamonds": 50,
//               "wins": 31, "losses": 25, "battles": 56, "prestige": 0,
//               "season_gain": 0, "season_rank": 0, "season_score": 0,
//               "clan": {"id": 999, "name": "Keepers", "badge": 7, "role": 4}}}
//
// where every avatar field may be left out: a new player's, the score the
// total of the home's card scores, the arena the score's. Fixtures live in
// tests/data/accounts/. A home that does not load is refused with its reason
// and nothing is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/platform/ApplicationSeams.h"
#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONParser.h"
#include "foundation/system/File.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/commands/server/LogicDiamondsAddedCommand.h"
#include "logic/home/LogicGameHome.h"
#include "server/AccountStore.h"
#include "server/LocalServer.h"
#include "server/PeerConnection.h"
#include "server/PeerMessages.h"
#include "server/GamePeer.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/avatarstream/DonationReceivedStreamEntry.h"
#include "protocol/wire/avatarstream/FriendlyChallengeAvatarStreamEntry.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "support/BuildPaths.h"

namespace accountfixtures {

struct Written {
    bool ok = false;
    // Why nothing was written.
    std::string refusal;
    int32_t idLow = 0;
    std::string passToken;
};

inline std::string fixturePath(const std::string& name)
{
    return std::string(KV_TEST_DATA_DIR) + "/accounts/" + name + ".json";
}

inline std::string readFixtureText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The account 0-idLow of the fixture text: the server's save under
// serverFolder and the client's stored account, both with the same pass
// token. The rules must be loaded (the home is checked against them).
inline Written writeAccount(const std::string& fixture, const std::string& serverFolder, int32_t idLow)
{
    Written out;
    out.idLow = idLow;
    std::unique_ptr<LogicJSONObject> root(LogicJSONParser::parseObject(String(fixture.c_str())));
    const LogicJSONObject* homeJson = root != nullptr ? root->getJSONObject("home") : nullptr;
    if (homeJson == nullptr) {
        out.refusal = "not a fixture: no \"home\" object";
        return out;
    }
    if (idLow <= 0) {
        out.refusal = "account ids start at 1";
        return out;
    }
    std::unique_ptr<LogicClientAvatar> avatar(LogicClientAvatar::createNewAvatar());
    OwnHomeDataMessage::OwnedHome home(new LogicGameHome());
    home->setAvatar(avatar.get());
    if (!home->loadFromJSON(homeJson)) {
        out.refusal = "the home does not load: " + std::string(home->getLoadRefusal().text().c_str());
        return out;
    }
    const LogicJSONObject* fields = root->getJSONObject("avatar");
    const auto field = [fields](const char* key, int32_t fallback) {
        return fields != nullptr ? LogicJSONHelper::getInt(fields, String(key), fallback) : fallback;
    };
    avatar->setAccountId(LogicLong(0, idLow));
    if (fields != nullptr) {
        avatar->setName(LogicJSONHelper::getString(fields, String("name"), String("")));
        avatar->setNameSetByUser(LogicJSONHelper::getBool(fields, String("name_set")));
    }
    avatar->setScore(field("score", home->getTotalSpellScore()));
    avatar->updateArena();
    avatar->setArena(field("arena", avatar->getArena()));
    avatar->setExpLevel(field("level", avatar->getExpLevel()));
    avatar->setCommodityCount(LogicAvatar::TYPE_RESOURCES, LogicAvatar::GOLD, field("gold", avatar->getGold()));
    avatar->setDiamonds(field("diamonds", avatar->getDiamonds()));
    avatar->setBattleWinCount(field("wins", avatar->getBattleWinCount()));
    avatar->setBattleLoseCount(field("losses", avatar->getBattleLoseCount()));
    avatar->setBattleCount(field("battles", avatar->getBattleCount()));
    avatar->setPrestige(field("prestige", avatar->getPrestige()));
    avatar->setLastSeasonPrestigeGain(field("season_gain", avatar->getLastSeasonPrestigeGain()));
    avatar->setLastSeasonRank(field("season_rank", avatar->getLastSeasonRank()));
    avatar->setLastSeasonScore(field("season_score", avatar->getLastSeasonScore()));
    if (const LogicJSONObject* clan = fields != nullptr ? fields->getJSONObject("clan") : nullptr) {
        avatar->setAllianceId(new LogicLong(0, LogicJSONHelper::getInt(clan, String("id"), 0)));
        avatar->setAllianceName(LogicJSONHelper::getString(clan, String("name"), String("")));
        avatar->setAllianceBadge(LogicJSONHelper::getInt(clan, String("badge"), 0));
        avatar->setAllianceRole(LogicJSONHelper::getInt(clan, String("role"), 1));
    }

    OwnHomeDataMessage message;
    message.setHome(std::move(home));
    message.setAvatar(std::move(avatar));
    AccountStore::Record record;
    record.idLow = idLow;
    // Known to the test, as the server's token would be.
    out.passToken = "fixture-token-" + std::to_string(idLow);
    record.tokenHash = AccountStore::tokenHash(out.passToken);
    record.home = PeerMessages::payloadOf(message);
    AccountStore store(serverFolder);
    if (!store.save(record)) {
        out.refusal = "the server's folder " + serverFolder + " refused the save";
        return out;
    }
    kv::ApplicationKeyStore keys;
    Zenthar::ServerConnection::writeAccountKeys(keys, Zenthar::ServerConnection::PROD_ACCOUNT_SLOT,
                                                String(out.passToken.c_str()), 0, idLow);
    out.ok = true;
    return out;
}

inline Written writeAccountFile(const std::string& name, const std::string& serverFolder, int32_t idLow)
{
    const std::string text = readFixtureText(fixturePath(name));
    if (text.empty()) {
        Written refused;
        refused.refusal = "no fixture " + fixturePath(name);
        return refused;
    }
    return writeAccount(text, serverFolder, idLow);
}

// The saved home data of an account of a server's folder, decoded into
// message (false: none whole; the message is then emptied).
inline bool readSavedHome(const std::string& folder, int32_t idLow, OwnHomeDataMessage& message)
{
    AccountStore store(folder);
    AccountStore::Record record;
    if (store.load(0, idLow, record) != AccountStore::LoadResult::Loaded)
        return false;
    auto* bytes = new uint8_t[record.home.size() + 1];  // the message owns them
    std::copy(record.home.begin(), record.home.end(), bytes);
    if (message.decodePayload(0, bytes, static_cast<int32_t>(record.home.size())) != MessageDecodeResult::Ok) {
        message.destruct();
        return false;
    }
    return true;
}

// The saved home of an account of a server's folder (null: none whole).
inline OwnHomeDataMessage::OwnedHome savedHome(const std::string& folder, int32_t idLow,
                                               std::unique_ptr<LogicClientAvatar>* avatar = nullptr)
{
    OwnHomeDataMessage message;
    if (!readSavedHome(folder, idLow, message))
        return nullptr;
    OwnHomeDataMessage::OwnedHome home = message.takeHome();
    if (avatar != nullptr)
        *avatar = message.takeAvatar();
    message.destruct();
    return home;
}

// The saved avatar of an account of a server's folder (null: none whole).
inline std::unique_ptr<LogicClientAvatar> savedAvatar(const std::string& folder, int32_t idLow)
{
    OwnHomeDataMessage message;
    if (!readSavedHome(folder, idLow, message))
        return nullptr;
    std::unique_ptr<LogicClientAvatar> avatar = message.takeAvatar();
    message.destruct();
    return avatar;
}

// The fixture's account for the korvane program run with home as its
// XDG_DATA_HOME: the program's documents are home/korvane (its key store
// there, its server's accounts below). The user folders are home again
// afterwards.
inline Written writeKorvaneAccount(const std::string& name, const std::string& home, int32_t idLow = 1)
{
    const std::string documents = home + "/korvane";
    std::filesystem::create_directories(documents);
    f::File::setUserDirectories(documents.c_str(), documents.c_str());
    Written written = writeAccountFile(name, documents + "/server", idLow);
    f::File::setUserDirectories(home.c_str(), home.c_str());
    return written;
}

// What the stream fixture sends: two clan mates' donations, a friend's
// friendly challenge, then free gems.
struct StreamFixture {
    static constexpr int32_t DONATED_CARD = 3;
    static constexpr int32_t DONATIONS[2] = {2, 1};
    static constexpr int64_t CHALLENGER = 77;
    static constexpr int32_t FREE_GEMS = 25;
};

// The stream fixture to the game's current connection to the server: the
// avatar stream with the donations and the challenge, then the free gems
// (a server command, as the rules grant them). False when no game is there.
inline bool sendStreamFixture(LocalServer& server, int32_t serverCommandId = 9000)
{
    const int32_t count = server.peer().connectionCount();
    std::shared_ptr<PeerConnection> link = count > 0 ? server.peer().connection(count - 1) : nullptr;
    if (link == nullptr)
        return false;
    AvatarStreamMessage stream;
    stream.getEntries().makeEmpty();
    for (int32_t i = 0; i < 2; ++i) {
        auto donation = std::make_unique<DonationReceivedStreamEntry>();
        donation->setEntryId(LogicLong(0, 100 + i));
        donation->setSenderAvatarId(LogicLong(0, 50 + i));
        donation->setSenderName(std::make_unique<String>(i == 0 ? "Clanmate Ada" : "Clanmate Bo"));
        donation->setSecondFlag(true);
        donation->setSpellDataId(StreamFixture::DONATED_CARD);
        donation->setCardCount(StreamFixture::DONATIONS[i]);
        stream.getEntries().add(std::move(donation));
    }
    auto challenge = std::make_unique<FriendlyChallengeAvatarStreamEntry>();
    challenge->setEntryId(LogicLong(0, 110));
    challenge->setSenderAvatarId(LogicLong(0, static_cast<int32_t>(StreamFixture::CHALLENGER)));
    challenge->setSenderName(std::make_unique<String>("Friend Cy"));
    challenge->setMessage(std::make_unique<String>("A friendly battle?"));
    stream.getEntries().add(std::move(challenge));
    if (!PeerMessages::send(*link, stream))
        return false;
    LogicDiamondsAddedCommand gems;
    gems.setFree(true);
    gems.setAmount(StreamFixture::FREE_GEMS);
    return PeerMessages::sendServerCommand(*link, gems, serverCommandId);
}

}  // namespace accountfixtures
