/*
 * Runs a whole game server in one process: it logs accounts in, keeps their homes, replays each
 * client's home commands on the saved home, pairs players and steps their battles. Frames arrive
 * on the connections' reader threads, which lock m_mutex through lockForFrame(), change players,
 * accounts and rooms, and queue their answers. A single worker thread does what depends on time:
 * matchmaking, challenge expiry, battle ticks and the clearing of closed connections. Answers are
 * gathered in m_outbox under the lock and sent by flush() after it is released. Methods ending in
 * Locked expect the caller to hold m_mutex. A home is stored as bytes; it is opened into objects,
 * changed, and closed into bytes again for each use.
 */
#include "server/LocalServer.h"

#include <json/json.h>

#include <ctime>

#include "protocol/wire/account/LogicDeviceLinkConfirmYesMessage.h"
#include "protocol/wire/account/LogicDeviceLinkDoneMessage.h"
#include "protocol/wire/account/LogicDeviceLinkEnterCodeMessage.h"
#include "protocol/wire/account/LogicDeviceLinkErrorMessage.h"
#include "protocol/wire/account/LogicDeviceLinkResponseMessage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sodium.h>

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/resources/ResourcePack.h"
#include "server/SocialStandIn.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/cards/LogicSpell.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopItemInfo.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/commands/LogicCommand.h"
#include "logic/commands/LogicServerCommand.h"
#include "logic/commands/LogicCommandFactory.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "logic/commands/server/LogicAvatarTournamentResultCommand.h"
#include "logic/chests/LogicChest.h"
#include "logic/chests/LogicChestRewardGenerator.h"
#include "logic/client/ClientLogic.h"
#include "logic/commands/home/LogicChallengeCommand.h"
#include "logic/commands/home/LogicKickAllianceMemberCommand.h"
#include "protocol/wire/clan/AllianceMemberRemovedMessage.h"
#include "protocol/wire/home/PlayersOnlineMessage.h"
#include "logic/commands/home/LogicRequestSpellsCommand.h"
#include "logic/commands/home/LogicSendAllianceMailCommand.h"
#include "logic/commands/home/LogicShareReplayCommand.h"
#include "logic/commands/home/LogicShareTvReplayCommand.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryRemovedMessage.h"
#include "protocol/wire/matchmaking/AcceptChallengeMessage.h"
#include "protocol/wire/matchmaking/CancelFriendlyChallengeDoneMessage.h"
#include "protocol/wire/matchmaking/CancelFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/DeclineFriendlyChallengeMessage.h"
#include "protocol/wire/matchmaking/FriendlyChallengeAcceptedMessage.h"
#include "protocol/wire/matchmaking/FriendlyChallengeFailedMessage.h"
#include "protocol/wire/matchmaking/NotFriendFriendlyChallengeMessage.h"
#include "logic/commands/home/LogicCollectBattleChestCommand.h"
#include "logic/commands/home/LogicCollectClanChestCommand.h"
#include "logic/commands/home/LogicCollectFreeChestCommand.h"
#include "logic/commands/home/LogicCollectMultiWinChestCommand.h"
#include "logic/commands/server/LogicClaimRewardCommand.h"
#include "logic/commands/server/LogicShopItemPurchaseCommand.h"
#include "logic/commands/server/LogicShopSeedChangedCommand.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/time/LogicMinuteClock.h"
#include "logic/commands/server/LogicAddBattleRewardsCommand.h"
#include "logic/commands/server/LogicChangeAvatarNameCommand.h"
#include "logic/home/LogicGameHome.h"
#include "protocol/wire/home/VisitedHomeDataMessage.h"
#include "protocol/wire/home/VisitedHomeDeck.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "logic/commands/home/LogicStartMatchmakeCommand.h"
#include "logic/sim/LogicProgressSimulator.h"
#include "codec/ByteStream.h"
#include "server/BattleScript.h"
#include "server/LoginScript.h"
#include "server/PeerConnection.h"
#include "server/PeerFrame.h"
#include "server/PeerFriendlyChallenges.h"
#include "battle/match/Match.h"
#include "server/PeerMatch.h"
#include "server/PeerReplays.h"
#include "server/PeerServices.h"
#include "server/PeerMessages.h"
#include "server/GamePeer.h"
#include "server/LocalWebServer.h"
#include "protocol/wire/home/BattleResultMessage.h"
#include "protocol/wire/matchmaking/CancelChallengeMessage.h"
#include "protocol/wire/matchmaking/CancelMatchmakeDoneMessage.h"
#include "protocol/wire/matchmaking/CancelMatchmakeMessage.h"
#include "protocol/wire/matchmaking/MatchmakeInfoMessage.h"
#include "protocol/wire/session/BattleEventMessage.h"
#include "protocol/wire/session/EndClientTurnMessage.h"
#include "protocol/wire/session/HomeLogicStoppedMessage.h"
#include "protocol/wire/session/LoginMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "protocol/wire/session/SendBattleEventMessage.h"
#include "protocol/wire/session/SectorCommandMessage.h"
#include "protocol/wire/session/SectorHeartbeatMessage.h"
#include "protocol/wire/session/SectorStateMessage.h"
#include "protocol/wire/session/StopHomeLogicMessage.h"
#include "protocol/wire/session/AvailableServerCommandMessage.h"
#include "protocol/wire/social/AvatarNameChangeFailedMessage.h"
#include "protocol/wire/social/ChangeAvatarNameMessage.h"

namespace {

// The local server's clan world and recorded battles.
constexpr uint32_t kLocalServicesSeed = 20261215u;
// A claim's reward sources: a slot's chest, the free and the crown chest.
constexpr int32_t kClaimSlotChest = 1;
constexpr int32_t kClaimFreeChest = 2;
constexpr int32_t kClaimCrownChest = 3;
constexpr int32_t kClaimClanChest = 12;

constexpr int32_t kServerLoginType = 10101;
constexpr int32_t kServerGoHomeType = 14101;
constexpr int32_t kServerStateRequestType = 12903;
// A turn that carries a command of this type puts the player into the opponent search, provided
// the player is at home.
constexpr int32_t kServerMatchmakeCommand = 525;
constexpr int32_t kServerChallengePostedType = 24312; // AllianceStreamEntryMessage
// How often a posted friendly battle left to clan mates looks for them again.
constexpr std::chrono::milliseconds kServerMatesLookInterval(500);
constexpr int32_t kServerAvatarStreamType = 24411;    // AvatarStreamMessage
// Clan mails' inbox entry ids: this base and a count of this run.
constexpr int32_t kServerClanMailEntryBase = 80000;

// A message built while a turn's commands are read and sent to the player only after the turn has
// been applied and saved.
struct ServerPost {
    int32_t type = 0;
    int32_t version = 0;
    std::vector<uint8_t> payload;
};

// What a home command posts to the player's streams: a friendly battle's
// message, a shared replay's entry, the clan mates' donations to a card
// request.
void noteClanPost(int32_t accountLow, const LogicCommand& command, std::string& challengeText,
                  std::vector<ServerPost>& shared)
{
    // The clan mates' donations answer the first card of the request; an empty request posts
    // nothing.
    if (const auto* request = dynamic_cast<const LogicRequestSpellsCommand*>(&command)) {
        if (request->getSpells().size() > 0) {
            ServerPost post{kServerAvatarStreamType, 0, {}};
            post.payload = PeerServices::donationsPayload(request->getSpells().get(0), &post.version);
            shared.push_back(std::move(post));
        }
        return;
    }
    // A challenge posts nothing from here. It only replaces the caller's default text, and an
    // empty message leaves that default in place.
    if (const auto* posted = dynamic_cast<const LogicChallengeCommand*>(&command)) {
        if (!posted->getMessage().isEmpty())
            challengeText = posted->getMessage().c_str();
        return;
    }
    // Both share commands lead to the same kind of entry, so only the replay id and the text are
    // picked out. Any other command returns before a post is made.
    const LogicLong* replay = nullptr;
    const String* text = nullptr;
    if (const auto* share = dynamic_cast<const LogicShareReplayCommand*>(&command)) {
        replay = share->getReplayId();
        text = share->getMessage();
    } else if (const auto* tv = dynamic_cast<const LogicShareTvReplayCommand*>(&command)) {
        replay = tv->getReplayId();
        text = tv->getMessage();
    } else {
        return;
    }
    // A share without a replay id is posted with id 0, and one without a message with an empty
    // text.
    ServerPost post{kServerChallengePostedType, 0, {}};
    post.payload = PeerServices::replaySharedPayload(accountLow, replay != nullptr ? replay->lowerInt : 0,
                                                     text != nullptr ? text->c_str() : "", &post.version);
    shared.push_back(std::move(post));
}
// The one command type onSectorCommand lets into a battle; the rest are counted as refused.
constexpr int32_t kServerSpellCommand = 1;
// A battle that never ends by its rules stops here (ten minutes of play).
constexpr int32_t kServerBattleTickCap = 36000;
// Checksums of ticks kept to compare the clients' reports with.
constexpr size_t kServerChecksumHistory = 4096;
// Home ticks one turn may move the server's home (a hostile tick is clamped).
constexpr int32_t kServerMaxTurnTicks = 60 * 60 * 60;
// How far ahead of the room a client's checksum report may be. With the room at tick 100, a report
// for tick 700 is kept and one for 701 is dropped.
constexpr int32_t kServerMaxReportLead = 600;
// Caps, separately, the checksum reports and the commands a room holds for its clients, so a flood
// of either cannot grow its memory without end.
constexpr size_t kServerMaxPending = 256;
// Battle events (aims, emojis) a player may have relayed per battle tick.
constexpr int32_t kServerEventsPerTick = 2;
// Used as a modulus, so chest seeds run from 0 to 268435454 and fit a signed 32-bit value.
constexpr int32_t kServerChestSeedRange = 268435455;

bool decodeServerFrame(QuillonMessage& message, const PeerFrame& frame)
{
    // One byte more than the payload, so even an empty frame gives the decoder a real buffer. The
    // buffer is handed over with the call and is not freed here.
    auto* bytes = new uint8_t[frame.payload.size() + 1];
    if (!frame.payload.empty())
        std::memcpy(bytes, frame.payload.data(), frame.payload.size());
    // The frame's own version goes to the decoder, since the layout may depend on it. Callers take
    // what they need out of the message before they call destruct() on it.
    return message.decodePayload(frame.version, bytes, static_cast<int32_t>(frame.payload.size())) ==
           MessageDecodeResult::Ok;
}

// Makes 16 random bytes into 32 lowercase hex characters, for example byte 0xA7 into "a7". It
// serves for pass tokens and for link nonces, and relies on the sodium_init() call in start().
std::string serverNewToken()
{
    unsigned char raw[16];
    randombytes_buf(raw, sizeof(raw));
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : raw) {
        token.push_back(kHex[byte >> 4]);
        token.push_back(kHex[byte & 15]);
    }
    return token;
}

using ServerOwnedHome = OwnHomeDataMessage::OwnedHome;

// A home and its avatar, linked, from the home-data payload; false when the
// bytes do not decode.
bool openServerHome(const std::vector<uint8_t>& payload, ServerOwnedHome& home,
                    std::unique_ptr<LogicClientAvatar>& avatar)
{
    // The saved bytes are exactly the payload of the home message, so opening a home means
    // decoding that message from a frame made up here.
    OwnHomeDataMessage message;
    PeerFrame frame;
    frame.type = OwnHomeDataMessage::MESSAGE_TYPE;
    frame.payload = payload;
    const bool ok = decodeServerFrame(message, frame);
    if (ok) {
        // Home and avatar leave the message with the caller as owner. The home keeps only a plain
        // pointer to the avatar, so the caller has to hold the avatar for as long as it uses the
        // home.
        home = message.takeHome();
        avatar = message.takeAvatar();
        home->setAvatar(avatar.get());
    }
    message.destruct();
    return ok && home && avatar;
}

// The reverse of openServerHome(). Both objects are used up by the call, so a caller that needs
// them again has to open the returned bytes, as finishRoomLocked does.
std::vector<uint8_t> closeServerHome(ServerOwnedHome home, std::unique_ptr<LogicClientAvatar> avatar)
{
    OwnHomeDataMessage message;
    message.setHome(std::move(home));
    message.setAvatar(std::move(avatar));
    return PeerMessages::payloadOf(message);
}

// Builds the bytes of a home for a player who has none: a new avatar with the account's id, and a
// home reset by the game's own rules.
std::vector<uint8_t> newServerHome(int32_t idHigh, int32_t idLow, bool tutorialDone)
{
    std::unique_ptr<LogicClientAvatar> avatar(LogicClientAvatar::createNewAvatar());
    avatar->setAccountId(LogicLong(idHigh, idLow));
    ServerOwnedHome home(new LogicGameHome());
    home->setAvatar(avatar.get());
    {
        // The simulator works on the home by reference, so it gets a scope of its own and is gone
        // before the home is closed into bytes.
        LogicProgressSimulator rules(*home);
        rules.resetToNewPlayer();
    }
    // Skipping the tutorial also has to give a name, since the step that asks for one is skipped
    // with it. Account 7 becomes "Player 7", marked as named by its user.
    if (tutorialDone && home->getTutorialProgress() != nullptr) {
        // The tutorial's naming step is behind them too.
        home->getTutorialProgress()->setFinished();
        avatar->setName(String(("Player " + std::to_string(idLow)).c_str()));
        avatar->setNameSetByUser(true);
    }
    return closeServerHome(std::move(home), std::move(avatar));
}

// A player's side of a battle as the saved home has it: its deck, level and
// trophies; false when the home or its deck does not read.
bool serverSideOf(const std::vector<uint8_t>& homeBytes, int32_t ids[LogicSpellDeck::SIZE], PeerMatch::Side& side)
{
    ServerOwnedHome home;
    std::unique_ptr<LogicClientAvatar> avatar;
    if (!openServerHome(homeBytes, home, avatar) || home->getSpellDeck() == nullptr)
        return false;
    // A battle deck needs every slot filled. One empty slot makes the home unusable for a battle,
    // and startRoomLocked then turns to the sample decks.
    for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot) {
        const LogicSpell* spell = home->getSpellDeck()->getSpell(slot);
        if (spell == nullptr)
            return false;
        ids[slot] = spell->getDataId();
    }
    // The side only points at the caller's array, so that array has to outlive each use of the
    // side.
    side.deck = ids;
    side.expLevel = avatar->getExpLevel();
    side.score = avatar->getScore();
    side.name = avatar->getName().c_str();
    // Without a clan the clan fields keep the defaults the side came with.
    if (const LogicLong* clan = avatar->getAllianceId()) {
        side.clanLow = clan->lowerInt;
        side.clanName = avatar->getAllianceName().c_str();
        side.badge = avatar->getAllianceBadge();
    }
    return true;
}

} // namespace

// A side as its players' battle logs name it: who, and its deck with the
// cards' levels.
struct LoggedSide {
    int32_t account = 0;
    std::string name;
    std::string clanName;
    int32_t badge = 0;
    int32_t score = 0;
    int32_t deckScore = 0;
    std::vector<std::pair<int32_t, int32_t>> cards; // id, level
};

// Copies what the log needs out of the side and the home, because both may have changed by the
// time the battle ends. Null bytes or a home that does not open still give the names and scores,
// only without cards or deck score.
LoggedSide loggedSideOf(const PeerMatch::Side& side, const std::vector<uint8_t>* homeBytes)
{
    LoggedSide logged;
    logged.account = side.account;
    logged.name = side.name;
    logged.clanName = side.clanName;
    logged.badge = side.badge;
    logged.score = side.score;
    ServerOwnedHome home;
    std::unique_ptr<LogicClientAvatar> avatar;
    if (homeBytes != nullptr && openServerHome(*homeBytes, home, avatar) && home->getSpellDeck() != nullptr) {
        const LogicSpellDeck* deck = home->getSpellDeck();
        logged.deckScore = deck->getTotalScore();
        for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot) {
            if (const LogicSpell* spell = deck->getSpell(slot))
                logged.cards.emplace_back(spell->getDataId(), spell->getLevel());
        }
    }
    return logged;
}

namespace {

// The battle log of a one-on-one battle played here: both sides named, their
// crowns, trophies after and change, level (as the recording's header holds
// it, which a replay starts the players at) and deck.
std::string playedBattleLog(const LoggedSide sides[2], const int32_t crowns[2], const int32_t levels[2],
                            const int32_t changes[2], int32_t winner)
{
    Json::Value log(Json::objectValue);
    log["pcount"] = 2;
    log["tournament"] = false;
    log["content"] = 0;
    log["content_alt"] = 0;
    log["winner"] = winner;
    log["crowns"].append(crowns[0]);
    log["crowns"].append(crowns[1]);
    for (int32_t i = 0; i < 2; ++i) {
        // The entries are named "player0" and "player1", in the order of the room's sides.
        Json::Value& player = log["player" + std::to_string(i)];
        player["home_hi"] = 0;
        player["home_lo"] = sides[i].account;
        player["name"] = sides[i].name;
        player["alliance"] = sides[i].clanName;
        player["badge"] = sides[i].badge;
        player["lvl"] = levels[i];
        player["stars"] = crowns[i];
        // The score shown is the one after the battle: 3000 before it with a change of 30 is
        // written as 3030, next to the 30 itself.
        player["score"] = sides[i].score + changes[i];
        player["score_p"] = changes[i];
        player["score_t"] = sides[i].deckScore;
        Json::Value& spells = player["spells"];
        // Set to an array outright, so a side without cards is written as [] and not as null.
        spells = Json::Value(Json::arrayValue);
        for (const auto& [id, level] : sides[i].cards) {
            Json::Value card(Json::objectValue);
            card["d"] = id;
            card["l"] = level;
            spells.append(card);
        }
    }
    Json::StreamWriterBuilder writer;
    // An empty indentation makes jsoncpp write the log on one line.
    writer["indentation"] = "";
    return Json::writeString(writer, log);
}

// The battle's outcome on one player's home, as the shared rules reward it:
// the counters, then a reward record (the server command the client runs on
// the same home) with a won battle's chest (when a slot is free) and daily
// gold, and the score exchange against an opponent of the same score and
// deck spread over the deck's cards. The record is filled, not run. The
// two score changes go into changes (own, opponent's).
void serverBattleOutcome(LogicGameHome& home, LogicClientAvatar& avatar, int32_t ownCrowns, int32_t opponentCrowns,
                         uint32_t seed, LogicAddBattleRewardsCommand& rewards, int32_t changes[2])
{
    // A draw leaves both flags false: no score moves and neither the win nor the loss counter
    // grows, but the battle itself is still counted.
    const bool won = ownCrowns > opponentCrowns;
    const bool lost = ownCrowns < opponentCrowns;
    avatar.setCrownCount(ownCrowns);
    int32_t gold = 0;
    // The daily counter is raised on the avatar now, while the gold only travels in the reward
    // record. Once the limit is reached a win brings no gold.
    if (won && avatar.getDailyWinRewardCount() < LogicStaticData::getDailyWinRewardLimit()) {
        avatar.setDailyWinRewardCount(avatar.getDailyWinRewardCount() + 1);
        gold = std::max(0, LogicStaticData::getArenaBattleRewardGold(avatar.getArena()));
    }
    // The exchange as it would move this score, measured on stand-ins: the
    // home's score follows its cards when the record runs.
    std::unique_ptr<LogicClientAvatar> self(LogicClientAvatar::createNewAvatar());
    // Two blank avatars get the player's score and arena and take the exchange in its place, so
    // the real score stays put and can be subtracted afterwards.
    std::unique_ptr<LogicClientAvatar> opponent(LogicClientAvatar::createNewAvatar());
    for (LogicClientAvatar* side : {self.get(), opponent.get()}) {
        side->setScore(avatar.getScore());
        side->setArena(avatar.getArena());
    }
    const LogicSpellDeck* deck = home.getSpellDeck();
    LogicGameBattle battle(2, false);
    if (won) {
        battle.applyScoreExchange(self.get(), opponent.get(), deck, deck);
        avatar.setBattleWinCount(avatar.getBattleWinCount() + 1);
    } else if (lost) {
        battle.applyScoreExchange(opponent.get(), self.get(), deck, deck);
        avatar.setBattleLoseCount(avatar.getBattleLoseCount() + 1);
    }
    avatar.setBattleCount(avatar.getBattleCount() + 1);
    rewards.setRewards(won ? 1 : 0, ownCrowns, true, avatar.getChestArena(), nullptr, gold, 0);
    // The remainder keeps the unsigned seed inside the chest range, so the conversion to a signed
    // value cannot turn it negative.
    rewards.setChestSeed(static_cast<int32_t>(seed % kServerChestSeedRange));
    changes[0] = self->getScore() - avatar.getScore();
    changes[1] = opponent->getScore() - avatar.getScore();
    if (deck != nullptr)
        rewards.distributeSpellScore(*deck, changes[0]);
}

// The PvP challenge every home takes part in: the sample event (its first
// mode) opened an hour before the player's first login and running three
// days, kept as saved from then on. The window lives only in the home's
// bytes, so a home made from a file gets it here.
constexpr int32_t kServerSurvivalEvent = 1;
// Seconds, like the length below: the window opens this long before the login that creates it, so
// the event is already running when the player first sees it.
constexpr int64_t kServerSurvivalLead = 3600;
constexpr int64_t kServerSurvivalLength = 3 * 86400;
// The game type of a PvP challenge search and the reward record's mode of
// its battles.
constexpr int32_t kServerSurvivalGameType = 2;
// The built-in AI's name in the battles it plays.
constexpr const char* kComputerName = "Trainer";
constexpr int32_t kServerSurvivalRewardMode = 5;

// A clan mail the sender's home accepted, kept for the clan's members.
void noteClanMail(int32_t senderLow, const LogicClientAvatar& sender, const LogicSendAllianceMailCommand& command,
                  std::vector<PeerClanMail>& mails)
{
    // A mail needs a clan to go to and a text; without either nothing is noted.
    const LogicLong* clan = sender.getAllianceId();
    if (clan == nullptr || command.getMailText() == nullptr)
        return;
    // Everything is copied by value, because the command and the avatar are gone by the time
    // deliverClanMailLocked reads the mail.
    PeerClanMail mail;
    mail.clanHigh = clan->higherInt;
    mail.clanLow = clan->lowerInt;
    mail.clanName = sender.getAllianceName().c_str();
    mail.badge = sender.getAllianceBadge();
    mail.senderLow = senderLow;
    mail.senderName = sender.getName().c_str();
    mail.text = command.getMailText()->c_str();
    mails.push_back(std::move(mail));
}

// Rewrites the payload only when it opens a window. An empty payload, such as the home before
// rewards when no rewards are pending, passes through untouched.
void openSurvivalEvent(std::vector<uint8_t>& payload, int64_t now)
{
    ServerOwnedHome home;
    std::unique_ptr<LogicClientAvatar> avatar;
    if (payload.empty() || !openServerHome(payload, home, avatar))
        return;
    LogicSurvivalProgress* run = home->getSurvivalProgress();
    // Any window already saved is kept, even one that has passed; only a home with both ends at
    // zero gets a new one.
    if (run == nullptr || (run->getEventStart() != 0 || run->getEventEnd() != 0))
        return;
    if (run->getActiveId() == 0) {
        run->setActiveId(kServerSurvivalEvent);
        run->tick(nullptr);
    }
    if (run->getModeData() == nullptr)
        run->setModeIndex(0);
    // With now at 1000000 the window starts at 996400 and ends 259200 seconds later, at 1255600.
    const int64_t start = now - kServerSurvivalLead;
    run->setEventWindow(static_cast<int32_t>(start), static_cast<int32_t>(start + kServerSurvivalLength));
    payload = closeServerHome(std::move(home), std::move(avatar));
}

// The day number (days since 1970, UTC) of a shop clock's time.
int64_t shopDayNumber(int64_t date) { return (date - ((date % 86400) + 86400) % 86400) / 86400; }

// The shop's day runs on the shop's clock, a new one at midnight UTC. A
// home without a day's items, or whose day is of another date, gets the
// date's day: the shop's own rules draw its items from a seed of the
// account and the date. The day counts down to the next midnight, so the
// shop's timers show the clock's time. A day made by hand (no date) keeps
// its items and what was bought. A new day is also written into the day
// command, for the player's game and a second home of the account to take
// the same items.
void openShopDay(std::vector<uint8_t>& payload, int64_t date, int32_t accountLow, int32_t fixedSeed,
                 LogicShopSeedChangedCommand& madeDay)
{
    // The payload is replaced only when a day was made or its countdown restarted. On the other
    // paths the bytes stay as they were and madeDay stays without items, which callers read as no
    // new day.
    ServerOwnedHome home;
    std::unique_ptr<LogicClientAvatar> avatar;
    if (payload.empty() || !openServerHome(payload, home, avatar))
        return;
    LogicShop* shop = home->getShop();
    if (shop == nullptr)
        return;
    // Rounds down to whole days, also before 1970: 90000 seconds is day 1, and -1 is day -1 and
    // not day 0.
    const int64_t dayNumber = shopDayNumber(date);
    const std::time_t at = static_cast<std::time_t>(dayNumber * 86400);
    std::tm calendar{};
    gmtime_r(&at, &calendar);
    // The C calendar counts Sunday as 0; the shop counts Monday as 1 to Sunday as 7.
    const int32_t weekday = calendar.tm_wday == 0 ? 7 : calendar.tm_wday;
    // The C calendar counts days of the year from 0. Adding 1 keeps 0 free to mean a day without a
    // date, which the test below relies on.
    const int32_t dayOfYear = calendar.tm_yday + 1;
    // Unsigned arithmetic, so overflow simply wraps. The same account, day and fixed seed give the
    // same number each time, so the day can be recognised again later by its seed alone.
    const uint32_t mixed = uint32_t(accountLow) * 2654435761u ^ uint32_t(dayNumber) * 40503u ^ uint32_t(fixedSeed) * 97u;
    // Clearing the top bit keeps the seed from being negative.
    const int32_t seed = int32_t(mixed & 0x7FFFFFFFu);
    const bool dated = shop->getDayOfYear() >= 1;
    // The stored seed doubles as the mark of the date: a dated shop whose seed differs from
    // today's is on another day. An undated shop is replaced only when it has no items at all.
    const bool newDay = shop->getCycleItems().size() == 0 || (dated && shop->getShopSeed() != seed);
    // Seconds to the next midnight. At 90000, one hour into day 1, that is 82800; the value lies
    // between 1 and 86400.
    const int32_t left = static_cast<int32_t>(86400 - (date - dayNumber * 86400));
    if (newDay) {
        // The home's special offer stays as it is (it follows the player's
        // arena and purchases, which this server decides elsewhere); the
        // day brings its deals.
        LogicShopItemInfo* keptOffer = LogicShopItemInfo::clone(shop->getSpecialOffer());
        // Dated first: the day's items carry its date.
        home->setShopDay(left, weekday, dayOfYear);
        // Draws the items from the seed. The offer was cloned above beforehand, so it can be put
        // back whatever this step does to it.
        home->updateShopDay(seed, weekday);
        madeDay.setDay(left, weekday, dayOfYear);
        const LogicShopItems& items = shop->getCycleItems();
        // The command gets clones, because the home keeps its own items and both are released
        // separately.
        for (int32_t i = 0; i < items.size(); ++i) {
            if (items.get(i) != nullptr)
                madeDay.addItem(items.get(i)->clone());
        }
        madeDay.setOffer(keptOffer);
        // The command also runs on this home, so the saved home goes through the same step as the
        // client that receives it, the kept offer included.
        madeDay.execute(home.get(), LogicCommand::MODE_EXECUTE);
    } else if (shop->getRemainingSeconds() > 0) {
        return;
    } else {
        // The same day with its countdown used up: only the time is set again. Weekday and day of
        // the year stay, so the items and what was bought of them stay too.
        home->setShopDay(left, shop->getShopDay(), shop->getDayOfYear());
    }
    payload = closeServerHome(std::move(home), std::move(avatar));
}

// A challenge battle's outcome: only a win or a loss of the run, no chest,
// gold or trophies. A challenge has no draws: a battle not won is lost.
void serverSurvivalOutcome(LogicClientAvatar& avatar, int32_t ownCrowns, int32_t opponentCrowns,
                           LogicAddBattleRewardsCommand& rewards)
{
    // Equal crowns count as a loss here, unlike in the ladder, where a draw is an outcome of its
    // own.
    const int32_t result = ownCrowns > opponentCrowns ? 1 : -1;
    rewards.setRewards(result, ownCrowns, false, avatar.getChestArena(), nullptr, 0, 0);
    rewards.setGameMode(kServerSurvivalRewardMode);
}

// A friendly battle's outcome: nothing to win or lose, the result and the
// crowns only for the results screen.
void serverFriendlyOutcome(LogicClientAvatar& avatar, int32_t ownCrowns, int32_t opponentCrowns,
                           LogicAddBattleRewardsCommand& rewards)
{
    rewards.setRewards(ownCrowns > opponentCrowns ? 1 : 0, ownCrowns, false, avatar.getChestArena(), nullptr, 0, 0);
}

// Names compare without letter case.
std::string foldServerName(std::string name)
{
    // Only the letters A to Z are changed. The bytes of other letters in UTF-8 pass through, so
    // those still compare with their case.
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

} // namespace

// An account as the server holds it while its player is connected. The home stays in its saved
// form, so a change that fails halfway is dropped simply by not writing the opened objects back.
struct LocalServer::Account {
    int32_t idHigh = 0;
    int32_t idLow = 0;
    // Only the hash is kept and saved. The token itself exists here just while it is made or
    // compared.
    std::vector<uint8_t> tokenHash;
    std::vector<uint8_t> home;
    // How many ticks the home has run since it was last sent. onTurn moves it forward, and
    // onGoHome sets it to 0 with the new home.
    int32_t homeTick = 0;
    // A battle's rewards the next home shows as they arrive: the home before
    // them and the server command (its message payload) that adds them.
    std::vector<uint8_t> homeBeforeRewards;
    // Filled together with the home before the rewards, and cleared together with it by
    // forgetRewardsLocked. sendHomeLocked looks at this one to choose between the two ways of
    // sending a home.
    std::vector<uint8_t> rewardsCommand;
};

// One logged-in connection. It is created by onLogin, found by the connection's index, and removed
// by dropClosedLocked once the connection is closed.
struct LocalServer::Player {
    // A search goes from Home to Waiting and, with an opponent, to Matched; friendly battles go
    // from Home straight to Matched. Battle begins when the client reports its home logic stopped,
    // and onGoHome leads back to Home.
    enum class Stage { Home, Waiting, Matched, Battle };
    std::shared_ptr<PeerConnection> connection;
    std::shared_ptr<Account> account;
    Stage stage = Stage::Home;
    std::chrono::steady_clock::time_point waitingSince;
    // Stays set after the battle has ended, until the player goes home, so handlers test the
    // room's finished flag as well as the pointer.
    std::shared_ptr<Room> room;
    // The player's index in the arrays of the room; the opponent is the same value with its lowest
    // bit flipped.
    int32_t side = 0;
    // The battle tick the event counter below belongs to. It starts at -1, a tick no room has, so
    // the first event resets the counter.
    int32_t eventTick = -1;
    int32_t eventsThisTick = 0;
    // The game type of the search (0 ladder, 2 PvP challenge).
    int32_t gameType = 0;
    // A friendly battle posted to the clan that the built-in AI takes once
    // the opponent wait has passed (the player may withdraw it meanwhile).
    bool challengeOpen = false;
    std::chrono::steady_clock::time_point challengeSince;
    std::string challengeText;
    // When the clan mates who leave the posted battle to no AI were last
    // looked for (each look reads every home).
    std::chrono::steady_clock::time_point matesSeen;
    // The player (or seeded friend) this one challenged to a friendly battle
    // (low id; 0: none), and since when.
    int32_t challenged = 0;
    std::chrono::steady_clock::time_point challengedSince;
    // Seeded friends' challenges to this player standing open (the friend's
    // low id) and when each friend withdraws its own.
    std::vector<std::pair<int32_t, std::chrono::steady_clock::time_point>> seededChallenges;
    // A link code this player entered, its account and the nonce its
    // confirmation must bring back.
    std::string linkCode;
    // Where the entered code leads. Both stay at -1 until a code has been accepted, and the
    // confirmation has to name the same pair.
    int32_t linkHigh = -1, linkLow = -1;
    std::string linkNonce;
    // The shop day (days since 1970) the player's home was last dealt.
    int64_t shopDay = 0;
};

// One battle with what surrounds it: the simulation, its players and the commands and checksums in
// transit. The worker steps it under m_mutex, and reader threads only add to its queues under the
// same lock.
struct LocalServer::Room {
    BattleReport report;
    PeerMatch match;
    // Names, scores and decks as they stood at the start, kept here because the homes change when
    // the rewards run.
    LoggedSide logged[2];
    // A null side is played by the built-in AI. Players and rooms point at each other with shared
    // pointers, so these have to be reset at the end or neither would be freed.
    std::shared_ptr<Player> sides[2];
    // No tick runs until both are true. The AI's side is set when the room is made, a person's
    // when its client has stopped its home logic.
    bool joined[2] = {false, false};
    int32_t gameType = 0;
    int32_t tick = 0;
    bool finished = false;
    // Left at the clock's zero until the first step, which takes that as the sign to start
    // counting from now.
    std::chrono::steady_clock::time_point nextTick;
    // Commands received since the last heartbeat. They are not run yet, as the clients have to be
    // told the tick first.
    std::vector<std::unique_ptr<LogicEncodedCommand>> toEcho;
    // Commands already echoed to the clients, waiting for their given tick plus the command delay.
    std::vector<std::unique_ptr<LogicEncodedCommand>> scheduled;
    std::deque<std::pair<int32_t, int32_t>> checksums; // tick, checksum
    std::multimap<int32_t, int32_t> pendingReports;    // tick, client checksum
};

LocalServer::LocalServer(const Options& options, const TransportSettings& settings)
    : m_options(options)
    , m_peer(std::make_unique<GamePeer>(settings))
{
    // Nothing here reads frames back from the peer, so keeping them would only let memory grow
    // over a long run.
    m_peer->setRecordFrames(false);
    m_peer->setKeptCloseRecords(64);
    // The server's own decisions to end a client are worth a line: a client
    // that stopped reading or stalled looks to it like a lost connection.
    m_peer->setCloseLogger([this](const PeerCloseRecord& record) {
        // The reason is plain text, so the three cases are recognised by a phrase in it. Other
        // closes, such as a client leaving, go unlogged.
        if (record.reason.find("not reading") != std::string::npos ||
            record.reason.find("stalled") != std::string::npos || record.reason.find("idle") != std::string::npos)
            say("connection " + std::to_string(record.connection) + " closed: " + record.reason);
    });
    // A closed connection's player leaves and its battle ends on the
    // worker's next pass.
    m_peer->setClosedListener([this] {
        // Runs on the closing connection's thread, so it only leaves a mark and wakes the worker.
        // Setting the flag under the lock keeps the worker from missing it between its check and
        // its sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_workerCalled = true;
        m_changed.notify_all();
    });
}

LocalServer::~LocalServer()
{
    // The worker and the peer's callbacks hold a pointer to this object, so they have to end
    // before its members go.
    stop();
}

void LocalServer::say(const std::string& line) const
{
    if (m_options.log)
        m_options.log(line);
}

int32_t LocalServer::getPort() const
{
    return m_peer->getPort();
}

// The gate matters only to an accelerated server, where stepRoomLocked calls it with m_mutex held.
// It therefore must not call back into a method that takes the lock.
void LocalServer::setTickGate(std::function<int32_t()> gate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_gate = std::move(gate);
}

void LocalServer::serveContentFolder()
{
    // Needs the web server, which start() creates only when a content pack is given.
    if (m_options.contentFolder.empty() || m_web == nullptr) {
        return;
    }
    std::error_code error;
    // With an error code a folder that cannot be opened gives an empty walk in place of an
    // exception, so the server starts without these files.
    for (const auto& item : std::filesystem::directory_iterator(m_options.contentFolder, error)) {
        const std::string name = item.path().filename().string();
        // Only the story files: nothing else of the folder reaches a client.
        if (!item.is_regular_file(error) || name.rfind("story_", 0) != 0 || item.path().extension() != ".bin") {
            continue;
        }
        // Each file is read once, at the start; later changes in the folder are not picked up by a
        // running server.
        std::ifstream in(item.path(), std::ios::binary);
        localweb::LoopbackHttpServer::Reply reply;
        reply.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The file name becomes the last part of the path, so "story_1.bin" is answered at
        // "/content/story_1.bin".
        m_web->server().script("/content/" + name, reply);
    }
}

namespace {

// The content version of the rules this server plays: the "minor=" line of
// the core pack's version file (0 without one). The login tells it to the
// client as the server's data version, which replays are checked against.
int32_t ownContentVersion()
{
    uint32_t length = 0;
    std::string error;
    // The bytes carry no terminating zero, so the text below is built with the length.
    std::unique_ptr<uint8_t[]> bytes(f::ResourcePack::readWhole("/version.number", 0, 0, length, error));
    if (!bytes)
        return 0;
    const std::string text(reinterpret_cast<const char*>(bytes.get()), length);
    const std::string key = "minor=";
    // Walks line by line, so the key counts only at the start of a line and not inside another
    // one.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(start, key.size(), key) == 0) {
            int64_t value = 0;
            // Stops at the first character that is no digit, a carriage return included, and after
            // 16 characters at most.
            for (size_t i = start + key.size(); i < end && i < start + key.size() + 16; ++i) {
                if (text[i] < '0' || text[i] > '9')
                    break;
                // "42" is read as 4 and then 4 * 10 + 2. Capping at INT32_MAX in each round keeps
                // the 64-bit product from overflowing and the later cast in range.
                value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
            }
            return static_cast<int32_t>(value);
        }
        start = end + 1;
    }
    return 0;
}

}  // namespace

// Brings the parts up in the order they need each other: the account store, the web server, the
// handlers, the listening socket and at last the worker. A false return fills error with the
// reason.
bool LocalServer::start(std::string& error)
{
    // sodium_init() returns 1 when the library is already running, so only a negative result is a
    // failure.
    if (sodium_init() < 0) {
        error = "libsodium could not start";
        return false;
    }
    m_contentVersion = ownContentVersion();
    const std::string folder = m_options.dataFolder.empty() ? AccountStore::defaultFolder() : m_options.dataFolder;
    m_store = std::make_unique<AccountStore>(folder, m_options.log);
    // New accounts are claimed above this number, so a fresh login starts after the accounts
    // already in the store.
    m_highestAccount = m_store->highestAccountLow();
    // The first number is remembered beside the next one, because battles with a fixed seed are
    // counted from the start of this run.
    m_nextBattle = m_firstBattle = m_store->readBattleCount();
    if (!m_options.contentPackPath.empty()) {
        std::ifstream in(m_options.contentPackPath, std::ios::binary);
        const std::vector<uint8_t> pack((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened has failed without reaching its end, and that is the
        // case refused here.
        if (!in.good() && !in.eof()) {
            error = "cannot read the content pack " + m_options.contentPackPath;
            return false;
        }
        m_web = std::make_unique<localweb::LocalWebServer>(0);
        if (!m_web->ok()) {
            error = "cannot serve the content pack over HTTP on 127.0.0.1";
            return false;
        }
        m_web->setContentPack(pack);
        localweb::LocalWebServer::VideoFeed feed = localweb::LocalWebServer::VideoFeed::Disabled;
        // An unknown feed name stops the start instead of quietly running without videos.
        if (!localweb::LocalWebServer::parseVideoFeed(m_options.videoFeed, feed)) {
            error = "unknown video feed '" + m_options.videoFeed + "'";
            return false;
        }
        m_web->setVideoFeed(feed);
        serveContentFolder();
        m_web->server().route("/api/user/", [this](const localweb::LoopbackHttpServer::Recorded& request) {
            localweb::LoopbackHttpServer::Reply reply;
            reply.contentType = "application/json";
            // Check and resolve arrive under the same path prefix and differ only in this query
            // argument.
            const bool resolve = request.path.find("resolve=1") != std::string::npos;
            reply.body = resolve ? answerUserResolve(request.body) : answerUserCheck(request.body);
            return reply;
        });
        installSocialStandIn();
        // Stored before any login can arrive, since each successful login reply hands this address
        // to the client.
        m_options.contentUrl = m_web->contentBaseUrl();
        say("content pack " + m_options.contentPackPath + " served at " + m_options.contentUrl);
    }
    // All handlers are in place before the peer listens, so the first frame of the first client
    // already finds them.
    install();
    if (!m_peer->start(m_options.host.c_str(), m_options.port)) {
        // A wanted port that is taken is replaced by a free one. When port 0 itself failed, trying
        // it again would gain nothing, so that is an error at once.
        if (m_options.port == 0 || !m_peer->start(m_options.host.c_str(), 0)) {
            error = "cannot listen on " + m_options.host + ":" + std::to_string(m_options.port);
            return false;
        }
        m_portFellBack = true;
        say("port " + std::to_string(m_options.port) + " is in use: listening on " + std::to_string(getPort()) +
            " instead");
    }
    // Set before the thread starts, because the worker's loop ends as soon as it reads false.
    m_running = true;
    m_worker = std::thread([this] { workerLoop(); });
    say("local server on " + m_options.host + ":" + std::to_string(getPort()) + ", accounts in " + folder);
    return true;
}

// Ends the worker first, then the connections, then the web server, and only then drops the shared
// state, when no thread is left to use it.
void LocalServer::stop()
{
    // The exchange lets just one call stop and join the worker. The rest of the method still runs
    // after a start that failed halfway, when there is no worker to join.
    if (m_running.exchange(false)) {
        // Taken once, so a worker between its check and its wait hears it.
        { std::lock_guard<std::mutex> lock(m_mutex); }
        m_changed.notify_all();
        if (m_worker.joinable())
            m_worker.join();
    }
    // Called without m_mutex, because the peer waits for its reader threads and their handlers
    // take that lock.
    m_peer->stop();
    m_peer->setClosedListener({});
    m_web.reset();
    std::lock_guard<std::mutex> lock(m_mutex);
    // A battle the stop cut short counts for no one: the homes stay as saved.
    for (auto& room : m_rooms) {
        // Room and player hold each other, so the sides are let go by hand before the lists are
        // cleared.
        room->sides[0].reset();
        room->sides[1].reset();
    }
    m_rooms.clear();
    m_players.clear();
    m_outbox.clear();
}

void LocalServer::installSocialStandIn()
{
    m_social = std::make_unique<SocialStandIn>(m_web->server(), [this](const std::string& line) { say(line); });
}

// Accepts a request only when it names an account of this store and brings that account's pass
// token. On success idLow is the account; the provider's ids in the body are still unchecked.
bool LocalServer::readUserRequest(const std::string& body, Json::Value& request, int32_t& idLow)
{
    // Larger bodies, above 65536 bytes, are turned away before the parser sees them.
    constexpr size_t kLongestBody = 64 * 1024;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (body.size() > kLongestBody ||
        !reader->parse(body.data(), body.data() + body.size(), &request, &errors) || !request.isObject())
        return false;
    // The types are tested one by one, since the body comes from outside and jsoncpp throws when a
    // value is converted from an unsuitable type.
    const Json::Value& auth = request["Auth0"];
    if (!auth.isObject() || !auth["Account"].isString() || !auth["Pass"].isString() || !request["Auth1"].isObject())
        return false;
    int32_t idHigh = -1;
    idLow = -1;
    // Accounts here have a high part of 0 and a positive low part, so other names cannot belong to
    // this server.
    if (!AccountStore::readAccountName(auth["Account"].asString(), idHigh, idLow) || idHigh != 0 || idLow <= 0)
        return false;
    std::unique_lock<std::mutex> lock = lockForFrame();
    AccountStore::Record record;
    // The stored hash is compared with the hash of the token given. An unknown account and a wrong
    // token give the same answer.
    return m_store->peek(idHigh, idLow, record) && record.tokenHash == AccountStore::tokenHash(auth["Pass"].asString());
}

// Only an account that proves itself (its pass token, as at login) is
// answered, and only about the provider id it brings: the ids of the body
// are never taken on trust. A conflict names the other account.
std::string LocalServer::answerUserCheck(const std::string& body)
{
    static const std::string kRefused = R"({"Status":1,"Code":1})";
    static const std::string kNoConflict = R"({"Status":0,"Code":0})";
    Json::Value request;
    int32_t idLow = 0;
    if (!readUserRequest(body, request, idLow))
        return kRefused;
    const Json::Value& credentials = request["Auth1"];
    // The sample binds Facebook ids only.
    const int32_t provider = request["Provider"].isInt() ? request["Provider"].asInt() : -1;
    // A provider that is not a number became -1 above and ends here, as does a request without the
    // id as text.
    if (provider != 0 || !credentials["FbId"].isString() || m_services == nullptr)
        return kNoConflict;
    const std::string facebookId = credentials["FbId"].asString();
    const int32_t owner = m_services->facebookOwner(facebookId);
    // An owner of 0 means the id is bound to no one. An id bound to the asking account itself is
    // no conflict either.
    if (owner == 0 || owner == idLow)
        return kNoConflict;
    // Stays empty when the other account's home cannot be read; the conflict is reported all the
    // same.
    std::string name;
    {
        // The block ends before m_conflictMutex is taken, so the two locks are not held together.
        std::unique_lock<std::mutex> lock = lockForFrame();
        AccountStore::Record record;
        ServerOwnedHome home;
        std::unique_ptr<LogicClientAvatar> avatar;
        if (m_store->peek(0, owner, record) && openServerHome(record.home, home, avatar) && avatar != nullptr)
            name = avatar->getName().c_str();
    }
    {
        std::lock_guard<std::mutex> lock(m_conflictMutex);
        // Remembers which id this account was told about. answerUserResolve moves only that one,
        // and a newer check replaces the older entry.
        m_toldConflicts[idLow] = facebookId;
    }
    say("account 0-" + std::to_string(idLow) + ": its Facebook id is bound to 0-" + std::to_string(owner));
    Json::Value answer;
    answer["Status"] = 0;
    answer["Code"] = 3;
    answer["Data"]["ID"] = "0-" + std::to_string(owner);
    answer["Data"]["FM"] = "";
    answer["Data"]["N"] = name;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, answer);
}

namespace {

// The challenger and the challenge entry an answer names; false when the
// frame does not decode.
template <class Answer>
bool readChallengeAnswer(const PeerFrame& frame, LogicLong& challenger, LogicLong& entry)
{
    Answer message;
    if (!decodeServerFrame(message, frame))
        return false;
    challenger = message.getChallengerId();
    entry = message.getChallengeEntryId();
    message.destruct();
    return true;
}

}  // namespace

// The body's ids are only checked against what this account was told: the
// id that moves is the one its own check found, and only while the account
// it names still holds it.
std::string LocalServer::answerUserResolve(const std::string& body)
{
    static const std::string kRefused = R"({"Status":1,"Code":1})";
    Json::Value request;
    int32_t idLow = 0;
    if (!readUserRequest(body, request, idLow) || m_services == nullptr)
        return kRefused;
    const int32_t provider = request["Provider"].isInt() ? request["Provider"].asInt() : -1;
    std::string facebookId;
    {
        // The id is copied out, so the conflict lock is not held while the services are asked.
        std::lock_guard<std::mutex> lock(m_conflictMutex);
        const auto told = m_toldConflicts.find(idLow);
        if (told != m_toldConflicts.end())
            facebookId = told->second;
    }
    const Json::Value& named = request["Auth1"]["UserId"];
    // The owner is looked up again, because the binding may have moved since the check. Without a
    // remembered conflict it is 0, which the test below refuses.
    const int32_t owner = facebookId.empty() ? 0 : m_services->facebookOwner(facebookId);
    if (provider != 0 || owner == 0 || owner == idLow || !named.isString() ||
        named.asString() != "0-" + std::to_string(owner)) {
        say("account 0-" + std::to_string(idLow) + ": conflict resolve refused");
        return kRefused;
    }
    // The binding moves first and the remembered conflict is erased after it, so a repeated
    // request finds nothing left to resolve.
    m_services->bindFacebookId(facebookId, idLow);
    {
        std::lock_guard<std::mutex> lock(m_conflictMutex);
        m_toldConflicts.erase(idLow);
    }
    say("account 0-" + std::to_string(idLow) + ": takes its Facebook id over from 0-" + std::to_string(owner));
    return R"({"Status":0,"Code":0})";
}

// Creates the services and ties them and the peer's message types to this server. start() calls it
// once the store is open and before the peer listens.
void LocalServer::install()
{
    // Clans, rankings, purchases and replays, from a seeded world.
    m_services = std::make_unique<PeerServices>(*m_peer, kLocalServicesSeed);
    // The Facebook bindings live beside the accounts, across runs.
    m_services->setFacebookBindings(m_store->readFacebookBindings(),
                                    [this](const std::map<std::string, int32_t>& bindings) {
                                        // Called with the changed bindings, so they are written at
                                        // once and not only when the server stops.
                                        m_store->saveFacebookBindings(bindings);
                                    });
    m_services->loadProducts();
    m_services->setAccountCommandHook(
        [this](PeerConnection& link, LogicServerCommand& command) { applyToAccount(link, command); });
    m_services->setLog([this](const std::string& line) { say(line); });
    // The lookups share one pattern: take the lock, find the player of the connection, open a copy
    // of the home and read from it. Unless a hook closes and saves that copy, whatever it changes
    // is thrown away. Here a home that does not open still counts as a known player, and the name
    // is left as it came.
    m_services->setPlayerLookup([this](PeerConnection& link, int32_t& idLow, std::string& name) {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> player = playerOf(link);
        if (!player || !player->account)
            return false;
        idLow = player->account->idLow;
        ServerOwnedHome home;
        std::unique_ptr<LogicClientAvatar> avatar;
        if (openServerHome(player->account->home, home, avatar) && avatar != nullptr)
            name = avatar->getName().c_str();
        return true;
    });
    m_services->setOwnProfileLookup([this](PeerConnection& link, VisitedHomeDataMessage& reply) {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> player = playerOf(link);
        ServerOwnedHome home;
        std::unique_ptr<LogicClientAvatar> avatar;
        if (!player || !player->account || !openServerHome(player->account->home, home, avatar) || avatar == nullptr)
            return false;
        auto deck = std::make_unique<LogicSpellDeck>();
        if (const LogicSpellDeck* own = home->getSpellDeck()) {
            for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot) {
                const LogicSpell* spell = own->getSpell(slot);
                if (spell == nullptr)
                    continue;
                // The cards are copied one by one, because the home that owns them is destroyed
                // when this lookup returns, while the reply lives on.
                auto* copy = new LogicSpell();
                copy->setDataId(spell->getDataId());
                copy->setLevel(spell->getLevel());
                copy->setCount(spell->getCount());
                deck->putSpell(slot, copy);
            }
        }
        auto shown = std::make_unique<VisitedHomeDeck>();
        shown->setHomeId(LogicLong(player->account->idHigh, player->account->idLow));
        shown->setDeck(std::move(deck));
        // The card played most, as the avatar notes it after each battle.
        const int32_t favourite =
            avatar->getCommodityCount(LogicAvatar::TYPE_STATISTICS, LogicAvatar::MAX_SPELL_COUNT) -
            LogicClientAvatar::SPELL_CLASS;
        // The statistic holds the card with a class offset, which was subtracted above. An avatar
        // with no battle noted would come out at or below zero and is shown as 0.
        reply.setValue(favourite > 0 ? favourite : 0);
        // A starting score and the starting cards count as reached and found.
        if (avatar->getMaxScore() < avatar->getScore())
            avatar->setCommodityCount(LogicAvatar::TYPE_STATISTICS, LogicAvatar::MAX_SCORE, avatar->getScore());
        // Like the score above, this raises only the opened copy that goes into the reply; the
        // saved home stays as it is.
        if (avatar->getMaxSpellsFound() < home->getSpellCount())
            avatar->setMaxSpellsFound(home->getSpellCount());
        reply.setHomeDeck(std::move(shown));
        // The avatar moves to the reply while the home ends here, so the home's plain pointer to
        // it is cleared first.
        home->setAvatar(nullptr);
        reply.setAvatar(std::move(avatar));
        return true;
    });
    m_services->setPurchasedChestHook([this](PeerConnection& link) {
        std::vector<std::vector<uint8_t>> claims;
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> player = playerOf(link);
        ServerOwnedHome home;
        std::unique_ptr<LogicClientAvatar> avatar;
        if (!player || !player->account || !openServerHome(player->account->home, home, avatar))
            return std::vector<uint8_t>();
        // A command that collects no chest of its own, so openCollectedChest goes on to look for a
        // bought one.
        LogicShopItemPurchaseCommand none;
        openCollectedChest(*player->account, *home, none, claims);
        none.destruct();
        // No claim means there was no chest to open or its claim failed, and the account is then
        // left untouched.
        if (claims.empty())
            return std::vector<uint8_t>();
        Account& account = *player->account;
        account.home = closeServerHome(std::move(home), std::move(avatar));
        m_store->save(AccountStore::Record{0, account.idLow, account.tokenHash, account.home});
        forgetRewardsLocked(account);
        // openCollectedChest adds one claim at most, so the first is the whole result. The home
        // was saved before it is handed out.
        return std::move(claims.front());
    });
    m_services->setRoleLookup([this](PeerConnection& link) {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> player = playerOf(link);
        ServerOwnedHome home;
        std::unique_ptr<LogicClientAvatar> avatar;
        // A connection without a readable home has no role, which is different from the -1 given
        // to players outside the sample clan.
        if (!player || !player->account || !openServerHome(player->account->home, home, avatar) || avatar == nullptr)
            return 0;
        // A home outside the sample clan sees the stand-in clan as its
        // co-leader, as the clan's data shows it.
        if (avatar->getAllianceId() == nullptr || avatar->getAllianceId()->lowerInt != PeerServices::SAMPLE_CLAN_ID)
            return -1;
        return avatar->getAllianceRole();
    });
    m_services->setClanMatesLookup([this](PeerConnection& link) {
        std::vector<std::pair<int32_t, std::string>> mates;
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> asking = playerOf(link);
        for (const auto& entry : m_players) {
            const Player& other = *entry.second;
            // Closed connections stay in the map until the worker's next pass, so they are skipped
            // here. The asking player itself is left out of its own list.
            if (entry.second == asking || !other.account || other.connection->isClosed())
                continue;
            ServerOwnedHome home;
            std::unique_ptr<LogicClientAvatar> avatar;
            if (openServerHome(other.account->home, home, avatar) && avatar != nullptr &&
                avatar->getAllianceId() != nullptr && avatar->getAllianceId()->lowerInt == PeerServices::SAMPLE_CLAN_ID)
                mates.emplace_back(other.account->idLow, avatar->getName().c_str());
        }
        return mates;
    });
    m_services->setGoldLookup([this](PeerConnection& link, int32_t& gold) {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> player = playerOf(link);
        ServerOwnedHome home;
        std::unique_ptr<LogicClientAvatar> avatar;
        if (!player || !player->account || !openServerHome(player->account->home, home, avatar) || avatar == nullptr)
            return false;
        // Reads the saved home, so it reflects the commands of the turns already handled.
        gold = avatar->getGold();
        return true;
    });
    m_services->setOfferLookup([this](PeerConnection& link, int32_t& shopItemId) {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> player = playerOf(link);
        ServerOwnedHome home;
        std::unique_ptr<LogicClientAvatar> avatar;
        if (!player || !player->account || !openServerHome(player->account->home, home, avatar) || home == nullptr)
            return false;
        const LogicShop* shop = home->getShop();
        const LogicShopItemInfo* offer = shop != nullptr ? shop->getSpecialOffer() : nullptr;
        // A home without a special offer answers false and leaves shopItemId as it came.
        if (offer == nullptr)
            return false;
        shopItemId = offer->getId();
        return true;
    });
    m_services->setBoundOwnerLookup([this](int32_t idLow, PeerServices::BoundOwner& owner) {
        std::unique_lock<std::mutex> lock = lockForFrame();
        AccountStore::Record record;
        ServerOwnedHome home;
        std::unique_ptr<LogicClientAvatar> avatar;
        if (!m_store->peek(0, idLow, record) || !openServerHome(record.home, home, avatar) || avatar == nullptr)
            return false;
        owner.idLow = idLow;
        owner.name = avatar->getName().c_str();
        owner.score = avatar->getScore();
        owner.clanName = avatar->getAllianceName().c_str();
        owner.passToken = serverNewToken();
        // Only a candidate: the account keeps its own token until someone logs in with this one,
        // when onLogin makes it the account's. Asking again replaces the earlier offer.
        m_offeredTokens[idLow] = AccountStore::tokenHash(owner.passToken);
        say("account 0-" + std::to_string(idLow) + ": offered to another login (its Facebook id)");
        return true;
    });
    // Made after the services but handed to them below, since they answer replay requests with it.
    m_replays = std::make_unique<PeerReplays>(*m_peer, kLocalServicesSeed, PeerReplays::REPLAY_COUNT, 0,
                                              PeerReplays::TEAM_REPLAY_TICKS);
    m_replays->setDamaged(m_options.damagedReplays);
    m_replays->setLog([this](const std::string& line) { say(line); });
    m_replays->setCut(m_options.cutReplays == 1   ? PeerReplays::Cut::Packed
                      : m_options.cutReplays == 2 ? PeerReplays::Cut::Recording
                                                  : PeerReplays::Cut::None);
    m_replays->setTvAskedHook([this](int32_t connection, const PeerReplays::Versions& v) {
        onTvAsked(connection, v.major, v.build, v.content);
    });
    m_services->setReplays(m_replays.get());
    m_services->setFriendChallenges(m_options.friendChallenges);
    m_services->setFriendlyAcceptHook([this](PeerConnection& link) { startFriendlyBattle(link); });
    m_services->setFacebookFriendsAskedHook(
        [this](PeerConnection& link, const std::vector<int32_t>& ranks) { onFacebookFriendsAsked(link, ranks); });
    m_services->setPlayerChallengeAcceptHook(
        [this](PeerConnection& link, const LogicLong& challenger, const LogicLong& entry) {
            acceptPlayerChallenge(link, challenger, entry);
        });
    // These handlers run on the reader thread of the connection, so several may run at once; the
    // methods they call take m_mutex for what they share.
    m_peer->onType(kServerLoginType, [this](PeerConnection& c, const PeerFrame& f) { onLogin(c, f); });
    // A turn and the report that home logic has stopped carry the same content, a tick and
    // commands, so one method handles both. The flag tells it that a matched player may now join
    // the battle.
    m_peer->onType(EndClientTurnMessage::MESSAGE_TYPE,
                   [this](PeerConnection& c, const PeerFrame& f) { onTurn(c, f, false); });
    m_peer->onType(HomeLogicStoppedMessage::MESSAGE_TYPE,
                   [this](PeerConnection& c, const PeerFrame& f) { onTurn(c, f, true); });
    m_peer->onType(SectorCommandMessage::MESSAGE_TYPE,
                   [this](PeerConnection& c, const PeerFrame& f) { onSectorCommand(c, f); });
    m_peer->onType(SendBattleEventMessage::MESSAGE_TYPE,
                   [this](PeerConnection& c, const PeerFrame& f) { onBattleEvent(c, f); });
    m_peer->onType(kServerStateRequestType, [this](PeerConnection& c, const PeerFrame&) { onStateRequest(c); });
    m_peer->onType(kServerGoHomeType, [this](PeerConnection& c, const PeerFrame&) { onGoHome(c); });
    m_peer->onType(CancelMatchmakeMessage::MESSAGE_TYPE,
                   [this](PeerConnection& c, const PeerFrame&) { onCancelMatchmake(c); });
    m_peer->onType(CancelChallengeMessage::MESSAGE_TYPE,
                   [this](PeerConnection& c, const PeerFrame&) { onCancelChallenge(c); });
    m_peer->onType(AcceptChallengeMessage::MESSAGE_TYPE,
                   [this](PeerConnection& c, const PeerFrame& f) { onAcceptClanChallenge(c, f); });
    m_peer->onType(DeclineFriendlyChallengeMessage::MESSAGE_TYPE, [this](PeerConnection& c, const PeerFrame& f) {
        LogicLong challenger, entry;
        if (readChallengeAnswer<DeclineFriendlyChallengeMessage>(f, challenger, entry))
            onChallengeAnswer(c, challenger, entry, peerfriendly::DECLINED);
    });
    // A challenger the challenged player does not know as a friend: no battle.
    m_peer->onType(NotFriendFriendlyChallengeMessage::MESSAGE_TYPE, [this](PeerConnection& c, const PeerFrame& f) {
        LogicLong challenger, entry;
        if (readChallengeAnswer<NotFriendFriendlyChallengeMessage>(f, challenger, entry))
            onChallengeAnswer(c, challenger, entry, peerfriendly::NOT_STARTED);
    });
    m_peer->onType(CancelFriendlyChallengeMessage::MESSAGE_TYPE,
                   [this](PeerConnection& c, const PeerFrame&) { onCancelFriendly(c); });
    m_peer->onType(ChangeAvatarNameMessage::MESSAGE_TYPE,
                   [this](PeerConnection& c, const PeerFrame& f) { onChangeName(c, f); });
    m_peer->onType(LogicDeviceLinkEnterCodeMessage::MESSAGE_TYPE,
                   [this](PeerConnection& c, const PeerFrame& f) { onLinkCode(c, f); });
    m_peer->onType(LogicDeviceLinkConfirmYesMessage::MESSAGE_TYPE,
                   [this](PeerConnection& c, const PeerFrame& f) { onLinkConfirm(c, f); });
    // Everything else is read and let be (the services this server has not).
    m_peer->onOtherTypes([](PeerConnection&, const PeerFrame&) {});
}

// Needs m_mutex. The peer does not reuse an index while it runs, so a new connection cannot be
// taken for an older player. The result is null before the login and after the player was dropped.
std::shared_ptr<LocalServer::Player> LocalServer::playerOf(PeerConnection& connection)
{
    auto it = m_players.find(connection.getIndex());
    return it != m_players.end() ? it->second : nullptr;
}

// Only notes the frame, with m_mutex held by the caller; sending may block and waits for flush().
// A null connection drops the frame.
void LocalServer::queue(const std::shared_ptr<PeerConnection>& connection, int32_t type, int32_t version,
                        std::vector<uint8_t> payload)
{
    if (connection)
        m_outbox.push_back(Outgoing{connection, type, version, std::move(payload)});
}

// Must be called without m_mutex, which it takes itself for a moment. Handlers therefore end their
// locked block before they call it.
void LocalServer::flush()
{
    // One sender at a time keeps each connection's frames in order.
    std::lock_guard<std::mutex> sending(m_sendMutex);
    // The outbox is emptied in one swap while m_sendMutex is held. Another thread has to wait with
    // its later frames until these are sent, so the queued order is the sent order.
    std::vector<Outgoing> out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        out.swap(m_outbox);
    }
    for (Outgoing& frame : out) {
        // A close is queued like a frame, so a refusal queued before it is still sent first.
        if (frame.close)
            frame.connection->close();
        else if (!frame.connection->isClosed())
            frame.connection->sendFrame(frame.type, frame.version, frame.payload);
    }
}

// The entry for the services: it adds the lock and the search for the player around
// applyToAccountLocked. A connection without a player is ignored, and nothing is sent from here.
void LocalServer::applyToAccount(PeerConnection& connection, LogicServerCommand& command)
{
    std::unique_lock<std::mutex> lock = lockForFrame();
    std::shared_ptr<Player> player = playerOf(connection);
    if (player && player->account)
        applyToAccountLocked(*player->account, command);
}

// A chest the player collected (a slot's, the free, the crown or the clan's chest) is
// opened here: its rewards, drawn from the account, the tick (or the run's
// seed) and the chest,
// run on the saved home and go to the client as the claim it runs too.
void LocalServer::openCollectedChest(Account& account, LogicGameHome& home, const LogicCommand& collected,
                                     std::vector<std::vector<uint8_t>>& claims)
{
    // Works on the opened home of the caller, who still has to close and save it. It is meant to
    // run after the collecting command has succeeded.
    LogicClientHome* chests = home.getClientHome();
    if (chests == nullptr)
        return;
    // The type of the command tells which chest is meant and which source its claim names.
    const int32_t type = collected.getCommandType();
    const LogicChest* chest = nullptr;
    int32_t source = 0;
    if (type == LogicCollectBattleChestCommand::TYPE) {
        chest = chests->getChestById(static_cast<const LogicCollectBattleChestCommand&>(collected).getChestId());
        source = kClaimSlotChest;
    } else if (type == LogicCollectFreeChestCommand::TYPE) {
        chest = chests->getFreeChest();
        source = kClaimFreeChest;
    } else if (type == LogicCollectMultiWinChestCommand::TYPE) {
        chest = chests->getStarChest();
        source = kClaimCrownChest;
    } else if (type == LogicCollectClanChestCommand::TYPE) {
        chest = chests->getClanCrownChest();
        source = kClaimClanChest;
    } else if (chests->getPurchasedChest() != nullptr) {
        // A chest bought (or won) by the command: its reason is its claim's source.
        chest = chests->getPurchasedChest();
        source = chest->getDataId();
    }
    // The usual way out, since a home command as a rule leaves no chest to open.
    if (chest == nullptr)
        return;
    // A run with a fixed seed draws from it in place of the tick, which
    // follows the machine's pace: its scripted chests give the same rewards.
    const uint32_t tick = m_options.seed != 0 ? uint32_t(m_options.seed) : uint32_t(account.homeTick);
    // Unsigned products that wrap on overflow. Account, tick and chest each change the number, so
    // two chests opened at the same tick draw different rewards, while the same three values give
    // the same ones again.
    const uint32_t mixed = uint32_t(account.idLow) * 2654435761u ^ tick * 40503u ^ uint32_t(chest->getId()) * 97u;
    // Keeps the lowest 28 bits, a value from 0 to 268435455.
    const int32_t seed = int32_t(mixed & 0x0FFFFFFFu);
    LogicChestRewardGenerator generator(LogicMinuteClock::system());
    LogicClaimRewardCommand claim;
    claim.setBundle(generator.generateRewards(*chest, seed, home));
    claim.setChest(chest->getId(), source);
    // Runs on the server's home first. Only a claim that worked is passed on, so the client is not
    // told of rewards the saved home does not have.
    const int32_t failed = claim.execute(&home, LogicCommand::MODE_EXECUTE);
    if (failed != 0) {
        say("account 0-" + std::to_string(account.idLow) + ": chest claim failed (" + std::to_string(failed) + ")");
    } else {
        claims.push_back(PeerMessages::serverCommandPayload(claim, m_services->nextServerCommandId()));
    }
    claim.destruct();
}

// After this the next home is sent whole, without a separate reward record. It has to follow each
// saved change made after a battle, or the client would start from a home that lacks the change.
void LocalServer::forgetRewardsLocked(Account& account)
{
    account.homeBeforeRewards.clear();
    account.rewardsCommand.clear();
}

// Runs the command on an opened copy and puts the bytes back only on success. After false the
// account is exactly as before, and callers then do not send the command to the client.
bool LocalServer::applyToAccountLocked(Account& account, LogicServerCommand& command)
{
    ServerOwnedHome home;
    std::unique_ptr<LogicClientAvatar> avatar;
    if (!openServerHome(account.home, home, avatar))
        return false;
    const int32_t failed = command.execute(home.get(), LogicCommand::MODE_EXECUTE);
    if (failed != 0) {
        say("account 0-" + std::to_string(account.idLow) + ": server command " +
            std::to_string(command.getCommandType()) + " failed (" + std::to_string(failed) + ")");
        return false;
    }
    account.home = closeServerHome(std::move(home), std::move(avatar));
    // Saved at once, so the change is already stored when the client hears of it.
    m_store->save(AccountStore::Record{0, account.idLow, account.tokenHash, account.home});
    // The home before the last battle's rewards lacks this change: the next
    // home is the whole saved one.
    forgetRewardsLocked(account);
    return true;
}

// Takes the first clock there is: the one given in the options, then a set date that moves on from
// m_shopClockStart, then the system's time. All are seconds since 1970.
int64_t LocalServer::shopClockLocked() const
{
    if (m_options.shopClock)
        return m_options.shopClock();
    // The steady clock adds the time passed, so a set date advances evenly even when the system's
    // clock is changed.
    if (m_options.shopDate != 0)
        return m_options.shopDate + std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::steady_clock::now() - m_shopClockStart)
                                        .count();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The shop's timer only counts down to 0: the day after it comes from here,
// as the day command the player's game runs on its home (a new login would
// also deal it).
void LocalServer::dealShopDayLocked(Player& player)
{
    const int64_t date = shopClockLocked();
    // Called on each turn at home, so the common case ends here with a comparison of day numbers
    // and without opening the home.
    if (shopDayNumber(date) == player.shopDay)
        return;
    // Noted before the deal, so a home that gets no new day is not opened again on each turn.
    player.shopDay = shopDayNumber(date);
    Account& account = *player.account;
    LogicShopSeedChangedCommand day;
    openShopDay(account.home, date, account.idLow, m_options.seed, day);
    // No items in the command means openShopDay drew no new day, so there is nothing to send.
    if (day.getItemCount() == 0)
        return;
    m_store->save(AccountStore::Record{0, account.idLow, account.tokenHash, account.home});
    forgetRewardsLocked(account);
    say("account 0-" + std::to_string(account.idLow) + ": new shop day");
    queue(player.connection, AvailableServerCommandMessage::MESSAGE_TYPE, 0,
          PeerMessages::serverCommandPayload(day, m_services->nextServerCommandId()));
}

void LocalServer::sendSeasonEndLocked(Player& player)
{
    const Options::SeasonResult& season = m_options.endedSeason;
    LogicAvatarTournamentResultCommand result;
    result.setResult(season.id, season.score, season.rank, season.prestigeGain);
    // The client gets the result only if the saved home accepted it, so both run the same command
    // on the same state.
    if (applyToAccountLocked(*player.account, result))
        queue(player.connection, AvailableServerCommandMessage::MESSAGE_TYPE, 0,
              PeerMessages::serverCommandPayload(result, m_services->nextServerCommandId()));
}

// Returns a refusal code, or -1 when the account may take the name. The empty name is refused
// first, which also covers a request that did not decode.
int32_t LocalServer::nameRefusalLocked(int32_t accountLow, const std::string& name)
{
    if (name.empty())
        return NAME_REFUSED;
    // Folded once and used for both tests, so neither a refused name nor a taken one gets through
    // with other letter case.
    const std::string folded = foldServerName(name);
    for (const std::string& refused : m_options.refusedNames) {
        if (foldServerName(refused) == folded)
            return NAME_REFUSED;
    }
    // The index is built on the first name change, by reading the home of each saved account.
    // After that onChangeName keeps it current, so the store is not read again for this.
    if (!m_namesRead) {
        // Read as saved, never moved aside: the accounts' owners may be playing.
        for (const int32_t low : m_store->accountLows()) {
            AccountStore::Record record;
            ServerOwnedHome home;
            std::unique_ptr<LogicClientAvatar> avatar;
            if (m_store->peek(0, low, record) && openServerHome(record.home, home, avatar) &&
                !avatar->getName().isEmpty())
                m_names[foldServerName(avatar->getName().c_str())] = low;
        }
        m_namesRead = true;
    }
    const auto owner = m_names.find(folded);
    // A name held by the account itself is free to it, so "Anna" may become "ANNA".
    return owner != m_names.end() && owner->second != accountLow ? NAME_IN_USE : -1;
}

// Renames the account on its saved home and sends the client the same command, or tells it why the
// name was refused.
void LocalServer::onChangeName(PeerConnection& connection, const PeerFrame& frame)
{
    ChangeAvatarNameMessage message;
    const bool decoded = decodeServerFrame(message, frame);
    // A name over the message's limit does not decode: refused as no name.
    const std::string name = decoded && message.getName() != nullptr
                                 ? std::string(message.getName()->c_str(),
                                               static_cast<size_t>(message.getName()->getByteLength()))
                                 : std::string();
    message.destruct();
    {
        // The lock ends with this block, because flush() below takes the same mutex.
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> player = playerOf(connection);
        if (!player || !player->account)
            return;
        Account& account = *player->account;
        const std::string who = "account 0-" + std::to_string(account.idLow);
        const int32_t refusal = nameRefusalLocked(account.idLow, name);
        if (refusal >= 0) {
            say(who + ": name change refused (" + std::to_string(refusal) + ")");
            AvatarNameChangeFailedMessage failed;
            failed.setErrorCode(refusal);
            queue(player->connection, AvatarNameChangeFailedMessage::MESSAGE_TYPE, failed.getMessageVersion(),
                  PeerMessages::payloadOf(failed));
        } else {
            ServerOwnedHome home;
            std::unique_ptr<LogicClientAvatar> avatar;
            // Counts the changes from the avatar's state, taking a negative state as 0: -1 and 0
            // give 1, and 1 gives 2. A home that does not open also counts as the first change.
            const int32_t changes = openServerHome(account.home, home, avatar)
                                        ? std::max(0, avatar->getNameChangeState()) + 1
                                        : 1;
            LogicChangeAvatarNameCommand rename;
            rename.setName(String(name.c_str()));
            rename.setNameSetByUser(true);
            rename.setNameChangeState(changes);
            if (applyToAccountLocked(account, rename)) {
                // The account's earlier names leave the index before the new one goes in, so
                // others can take them. The loop uses the iterator returned by erase, since the
                // erased one is no longer valid.
                for (auto it = m_names.begin(); it != m_names.end();)
                    it = it->second == account.idLow ? m_names.erase(it) : std::next(it);
                m_names[foldServerName(name)] = account.idLow;
                say(who + ": named " + name);
                queue(player->connection, AvailableServerCommandMessage::MESSAGE_TYPE, 0,
                      PeerMessages::serverCommandPayload(rename, m_services->nextServerCommandId()));
            }
        }
    }
    flush();
}

namespace {

int64_t linkClock() { return static_cast<int64_t>(std::time(nullptr)); }

std::string wireText(const String& text)
{
    // Uses the byte length and not the terminating zero, so a text with a zero inside keeps its
    // full length and cannot match a shorter code. A negative length counts as empty.
    return std::string(text.c_str(), static_cast<size_t>(std::max(0, text.getByteLength())));
}

}  // namespace

// Called from outside the frame handlers, so it takes the lock itself and needs no pass of the
// worker. An empty result means no code was issued.
std::string LocalServer::issueLinkCode(int32_t idHigh, int32_t idLow)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string code = m_store->issueLinkCode(idHigh, idLow, linkClock());
    if (!code.empty())
        say("account " + std::to_string(idHigh) + "-" + std::to_string(idLow) + ": link code issued");
    return code;
}

void LocalServer::sendLinkErrorLocked(Player& player, int32_t error)
{
    // An error ends the attempt: code and nonce are forgotten, so the player has to enter a code
    // again before a confirmation can succeed.
    player.linkCode.clear();
    player.linkNonce.clear();
    LogicDeviceLinkErrorMessage refused;
    refused.setErrorCode(error);
    queue(player.connection, LogicDeviceLinkErrorMessage::MESSAGE_TYPE, refused.getMessageVersion(),
          PeerMessages::payloadOf(refused));
}

// The frame around the link handlers: lock, find the player, call, unlock, send. The callback runs
// with m_mutex held, so it may queue answers but must not flush or lock. The text it gets is the
// account's name for the log.
void LocalServer::onPlayerFrame(PeerConnection& connection,
                                const std::function<void(Player&, const std::string&)>& handle)
{
    {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> player = playerOf(connection);
        if (!player || !player->account)
            return;
        handle(*player, "account 0-" + std::to_string(player->account->idLow));
    }
    flush();
}

void LocalServer::onLinkCode(PeerConnection& connection, const PeerFrame& frame)
{
    LogicDeviceLinkEnterCodeMessage message;
    // Decoded before the lock is taken. A message that does not decode becomes an empty code,
    // which is answered as a wrong one.
    const std::string code = decodeServerFrame(message, frame) ? wireText(message.getLinkCode()) : std::string();
    message.destruct();
    onPlayerFrame(connection, [&](Player& player, const std::string& who) {
        int32_t high = -1, low = -1;
        // The store decides by the time whether the code still stands, and fills high and low with
        // the account it belongs to.
        if (code.empty() || !m_store->findLinkCode(code, linkClock(), high, low)) {
            say(who + ": link code refused (unknown or expired)");
            sendLinkErrorLocked(player, LINK_WRONG_CODE);
        } else if (high == player.account->idHigh && low == player.account->idLow) {
            say(who + ": link code refused (its own)");
            sendLinkErrorLocked(player, LINK_OWN_ACCOUNT);
        } else {
            // The latest code replaces any earlier one of this connection, so only one link can be
            // under way for it.
            player.linkCode = code;
            player.linkHigh = high;
            player.linkLow = low;
            // A nonce made for this attempt. It travels in the pass token field of the response
            // but is not the account's token, which is made only after the confirmation.
            player.linkNonce = serverNewToken();
            LogicDeviceLinkResponseMessage response;
            response.setResult(0);
            response.setLinkCode(String(code.c_str()));
            response.setPassToken(String(player.linkNonce.c_str()));
            response.setAccountId(LogicLong(high, low));
            queue(player.connection, LogicDeviceLinkResponseMessage::MESSAGE_TYPE, response.getMessageVersion(),
                  PeerMessages::payloadOf(response));
        }
    });
}

void LocalServer::onLinkConfirm(PeerConnection& connection, const PeerFrame& frame)
{
    LogicDeviceLinkConfirmYesMessage message;
    const bool decoded = decodeServerFrame(message, frame);
    const std::string code = decoded ? wireText(message.getLinkCode()) : std::string();
    const std::string nonce = decoded ? wireText(message.getPassToken()) : std::string();
    // Copied before the message is destroyed. For an undecoded message the code is empty as well,
    // so the comparison below refuses it.
    const LogicLong id = decoded ? message.getAccountId() : LogicLong(-1, -1);
    message.destruct();
    onPlayerFrame(connection, [&](Player& player, const std::string& who) {
        int32_t high = -1, low = -1;
        // Only the code this connection entered, with its nonce and account,
        // still valid.
        if (player.linkCode.empty() || code != player.linkCode || nonce != player.linkNonce ||
            id.higherInt != player.linkHigh || id.lowerInt != player.linkLow ||
            !m_store->findLinkCode(code, linkClock(), high, low) || high != id.higherInt || low != id.lowerInt) {
            say(who + ": link confirmation refused");
            sendLinkErrorLocked(player, LINK_WRONG_CODE);
            return;
        }
        AccountStore::Record record;
        // Loaded afresh, so the new token is written beside the home as it is saved now.
        const AccountStore::LoadResult loaded = m_store->load(high, low, record);
        const std::string token = serverNewToken();
        record.tokenHash = AccountStore::tokenHash(token);
        // The save is reached only after a successful load, as || stops at the first true part, so
        // an account that could not be read is not overwritten.
        if ((loaded != AccountStore::LoadResult::Loaded && loaded != AccountStore::LoadResult::LoadedPrevious) ||
            !m_store->save(record)) {
            say(who + ": link failed (account 0-" + std::to_string(low) + " could not be read or saved)");
            sendLinkErrorLocked(player, LINK_TRY_LATER);
            return;
        }
        // A session of that account still playing saves with the new token
        // from now on.
        for (auto& entry : m_players) {
            // A running session has its own copy of the hash and would write the old one back with
            // its next save, undoing the link.
            if (entry.second->account && entry.second->account->idHigh == high && entry.second->account->idLow == low)
                entry.second->account->tokenHash = record.tokenHash;
        }
        // A code works once. It is removed only after the account was saved, so a failure that
        // asks the player to try later leaves it usable.
        m_store->removeLinkCode(code, linkClock());
        player.linkCode.clear();
        player.linkNonce.clear();
        say(who + ": linked to account 0-" + std::to_string(low));
        LogicDeviceLinkDoneMessage done;
        // The new token goes to this client alone. A device that still has the old one no longer
        // matches the saved hash at its next login.
        done.setPassToken(String(token.c_str()));
        done.setAccountId(LogicLong(high, low));
        queue(player.connection, LogicDeviceLinkDoneMessage::MESSAGE_TYPE, done.getMessageVersion(),
              PeerMessages::payloadOf(done));
    });
}

// Brings the event and the shop up to date, then queues the home in one of two ways: whole, or as
// the home before the last battle's rewards followed by the command that adds them. Login and the
// return from a battle both come through here.
void LocalServer::sendHomeLocked(Player& player)
{
    Account& account = *player.account;
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // Both homes get the same time, so a window opened in each is the same in both.
    openSurvivalEvent(account.home, now);
    openSurvivalEvent(account.homeBeforeRewards, now);
    const int64_t date = shopClockLocked();
    player.shopDay = shopDayNumber(date);
    LogicShopSeedChangedCommand day;
    openShopDay(account.home, date, account.idLow, m_options.seed, day);
    if (day.getItemCount() > 0 && !account.homeBeforeRewards.empty()) {
        // The home the last battle's rewards lead to has the day: the one
        // before them shows the same.
        ServerOwnedHome before;
        std::unique_ptr<LogicClientAvatar> avatar;
        // The very command that changed the saved home runs on the older one too, so both hold the
        // same items. If either step fails the older home stays as it was.
        if (openServerHome(account.homeBeforeRewards, before, avatar) &&
            day.execute(before.get(), LogicCommand::MODE_EXECUTE) == 0)
            account.homeBeforeRewards = closeServerHome(std::move(before), std::move(avatar));
    } else {
        // The day this makes is not passed on: the older home either is empty or brings itself to
        // the same date with the same seed.
        LogicShopSeedChangedCommand unused;
        openShopDay(account.homeBeforeRewards, date, account.idLow, m_options.seed, unused);
    }
    // Without a pending record the saved home is all there is to send.
    if (account.rewardsCommand.empty()) {
        queue(player.connection, OwnHomeDataMessage::MESSAGE_TYPE, 0, account.home);
        return;
    }
    // The last battle's rewards arrive as the record the home runs, so the
    // client's results show them.
    queue(player.connection, OwnHomeDataMessage::MESSAGE_TYPE, 0, std::move(account.homeBeforeRewards));
    // Queued after the home, because the client runs the record on that home. What it then holds
    // equals the saved home, which already has the rewards.
    queue(player.connection, AvailableServerCommandMessage::MESSAGE_TYPE, 0, std::move(account.rewardsCommand));
    // The rewards are shown once: a second request for the home gets the whole saved one.
    forgetRewardsLocked(account);
}

void LocalServer::deliverClanMailLocked(const PeerClanMail& mail)
{
    // The counter is raised before use, so the first mail of a run is entry 80001.
    const int32_t entry = kServerClanMailEntryBase + ++m_clanMails;
    int32_t version = 0;
    // The same for each receiver, so it is built once and copied into each queue entry.
    const std::vector<uint8_t> payload = PeerServices::clanMailPayload(mail, entry, &version);
    // Every member online hears it, the sender too; the others' saved homes
    // say whether they are in the clan.
    for (const auto& [index, player] : m_players) {
        if (!player || !player->account || !player->connection)
            continue;
        ServerOwnedHome home;
        std::unique_ptr<LogicClientAvatar> avatar;
        if (!openServerHome(player->account->home, home, avatar))
            continue;
        // High and low part both have to agree. A player without a clan has no id and is skipped.
        const LogicLong* clan = avatar->getAllianceId();
        if (clan != nullptr && clan->higherInt == mail.clanHigh && clan->lowerInt == mail.clanLow)
            queue(player->connection, kServerAvatarStreamType, version, payload);
    }
}

// Notes on the saved home which version of the TV lists the client has seen. Nothing is queued, so
// there is no flush().
void LocalServer::onTvAsked(int32_t connection, int32_t major, int32_t build, int32_t content)
{
    std::unique_lock<std::mutex> lock = lockForFrame();
    const auto found = m_players.find(connection);
    if (found == m_players.end() || !found->second || !found->second->account)
        return;
    Account& account = *found->second->account;
    ServerOwnedHome home;
    std::unique_ptr<LogicClientAvatar> avatar;
    // A home already at this version ends here, which spares a save each time the list is asked
    // for.
    if (!openServerHome(account.home, home, avatar) || home->isTvVersion(major, build, content))
        return;
    // The client forgets the seen marks of the older lists with its own
    // commands; from now on its home is of this version.
    home->setTvVersion(major, build, content);
    account.home = closeServerHome(std::move(home), std::move(avatar));
    m_store->save(AccountStore::Record{0, account.idLow, account.tokenHash, account.home});
    say("account 0-" + std::to_string(account.idLow) + ": TV version " + std::to_string(major) + "." +
        std::to_string(build) + "." + std::to_string(content));
}

// Finds or creates the account, then makes the Player and queues the reply, the home and what
// follows them. A refused login leaves the new account without home bytes, and the last step takes
// that as its sign to create no player.
void LocalServer::onLogin(PeerConnection& connection, const PeerFrame& frame)
{
    LoginMessage login;
    const bool decoded = decodeServerFrame(login, frame);
    // An undecoded message counts as id 0 with no token. It is turned away below, so it does not
    // create an account.
    const LogicLong id = decoded ? login.getAccountId() : LogicLong(0, 0);
    const std::string token = decoded && login.getPassToken() != nullptr
                                  ? std::string(login.getPassToken()->c_str(),
                                                static_cast<size_t>(login.getPassToken()->getByteLength()))
                                  : std::string();
    // The server plays the client's own content: its data version is the one
    // the client logged in with, and the replays it lists carry it.
    const PeerReplays::Versions versions{decoded ? login.getMajorVersion() : 0, decoded ? login.getBuildVersion() : 0,
                                         decoded ? login.getContentVersion() : 0};
    if (decoded)
        m_replays->noteClientVersions(connection.getIndex(), versions);
    login.destruct();
    // The handler has only a reference, while the outbox and the player need shared ownership, so
    // the pointer is fetched from the peer by index.
    std::shared_ptr<PeerConnection> link = m_peer->connection(connection.getIndex());
    if (!decoded || !link) {
        PeerLoginReply refusal;
        refusal.kind = PeerLoginReply::Kind::Failed;
        refusal.errorCode = REFUSED_LOGIN_CODE;
        const PeerOutgoing answer = LoginScript::loginFailed(refusal);
        // Sent directly and not through the outbox, because the shared pointer the outbox needs
        // may be null here.
        connection.sendFrame(answer.type, answer.version, answer.payload);
        connection.closeWithReason("login could not be decoded");
        return;
    }
    auto account = std::make_shared<Account>();
    std::string newToken;
    {
        std::unique_lock<std::mutex> lock = lockForFrame();
        // A client with no account yet sends no usable id or no token; both lead to a new account,
        // as does an id from another high range.
        bool fresh = id.higherInt != 0 || id.lowerInt <= 0 || token.empty();
        if (!fresh) {
            AccountStore::Record record;
            const AccountStore::LoadResult loaded = m_store->load(id.higherInt, id.lowerInt, record);
            const std::string name = "account 0-" + std::to_string(id.lowerInt);
            if (loaded == AccountStore::LoadResult::Loaded || loaded == AccountStore::LoadResult::LoadedPrevious) {
                const std::vector<uint8_t> given = AccountStore::tokenHash(token);
                const auto offered = m_offeredTokens.find(id.lowerInt);
                // A token from an accepted offer is compared before the account's own. On a match
                // it replaces the stored hash, and the offer is used up.
                if (offered != m_offeredTokens.end() && offered->second == given) {
                    // The offered account is taken: its token from now on.
                    record.tokenHash = given;
                    m_offeredTokens.erase(offered);
                }
                if (record.tokenHash != given) {
                    say(name + ": login refused (pass token does not match)");
                    PeerLoginReply refusal;
                    refusal.kind = PeerLoginReply::Kind::Failed;
                    refusal.errorCode = REFUSED_LOGIN_CODE;
                    const PeerOutgoing answer = LoginScript::loginFailed(refusal);
                    queue(link, answer.type, answer.version, answer.payload);
                    // Marks the connection for closing behind the refusal just queued, so the
                    // client gets the reason first.
                    m_outbox.push_back(Outgoing{link, 0, 0, {}, true});
                } else {
                    // The id and the token hash are taken over only after the token matched.
                    account->idLow = id.lowerInt;
                    account->tokenHash = std::move(record.tokenHash);
                    ServerOwnedHome home;
                    std::unique_ptr<LogicClientAvatar> avatar;
                    if (openServerHome(record.home, home, avatar)) {
                        account->home = std::move(record.home);
                        say(name + ": loaded " +
                            (loaded == AccountStore::LoadResult::Loaded ? "its save" : "the save before the last"));
                    } else {
                        account->home = newServerHome(0, id.lowerInt, m_options.newPlayersPastTutorial);
                        say(name + ": the saved home does not decode: a new home");
                    }
                }
            } else if (loaded == AccountStore::LoadResult::Damaged) {
                // Every copy is kept aside; the player keeps the id with a new home.
                account->idLow = id.lowerInt;
                account->tokenHash = AccountStore::tokenHash(token);
                account->home = newServerHome(0, id.lowerInt, m_options.newPlayersPastTutorial);
                say(name + ": every save was damaged: a new home");
            } else {
                say(name + " is not known here: a new account");
                fresh = true;
            }
        }
        if (fresh) {
            // Asks the store for the next id above the highest known one. A negative answer means
            // none could be claimed, and the login is refused.
            const int32_t claimed = m_store->claimAccountAfter(m_highestAccount);
            if (claimed < 0) {
                PeerLoginReply refusal;
                refusal.kind = PeerLoginReply::Kind::Failed;
                refusal.errorCode = REFUSED_LOGIN_CODE;
                const PeerOutgoing answer = LoginScript::loginFailed(refusal);
                queue(link, answer.type, answer.version, answer.payload);
                m_outbox.push_back(Outgoing{link, 0, 0, {}, true});
                // Cleared so the block below does not create an account without an id.
                fresh = false;
            } else {
                m_highestAccount = claimed;
            }
        }
        if (fresh) {
            account->idLow = m_highestAccount;
            // The only place where a login makes a token. The client gets the text in the reply
            // and only the hash is kept, so it cannot be told again later.
            newToken = serverNewToken();
            account->tokenHash = AccountStore::tokenHash(newToken);
            account->home = newServerHome(0, account->idLow, m_options.newPlayersPastTutorial);
            ++m_accountsCreated;
            say("account 0-" + std::to_string(account->idLow) + ": new");
        }
        // Filled home bytes mean the login was accepted; each refusal above left them empty.
        if (!account->home.empty()) {
            // Saved at once, so a new account, a replaced home or a taken offer is stored before
            // the client hears of it.
            m_store->save(AccountStore::Record{0, account->idLow, account->tokenHash, account->home});
            // A second login of the same account replaces the first.
            for (auto& entry : m_players) {
                if (entry.second->account && entry.second->account->idLow == account->idLow) {
                    // The older connection is closed by the outbox, and its player leaves the map
                    // when the worker sees it closed. A battle still running is given up now,
                    // without waiting for that.
                    m_outbox.push_back(Outgoing{entry.second->connection, 0, 0, {}, true});
                    if (entry.second->room && !entry.second->room->finished)
                        finishRoomLocked(*entry.second->room, entry.second->side);
                }
            }
            auto player = std::make_shared<Player>();
            player->connection = link;
            player->account = account;
            m_players[connection.getIndex()] = player;
            PeerLoginReply reply;
            reply.idHigh = 0;
            reply.idLow = account->idLow;
            // A new account is told its new token. A known one gets back the one it brought, which
            // has just been found to match.
            reply.passToken = newToken.empty() ? token : newToken;
            reply.contentUrl = m_options.contentUrl;
            reply.valueB = m_contentVersion;
            const PeerOutgoing ok = LoginScript::loginOk(reply);
            queue(link, ok.type, ok.version, ok.payload);
            // Queued after the login reply, since the client needs to be logged in before a home
            // arrives. The season's result comes last, because its command runs on that home.
            sendHomeLocked(*player);
            PlayersOnlineMessage online;
            online.setPlayersOnline(static_cast<int32_t>(m_players.size()));
            queue(link, PlayersOnlineMessage::MESSAGE_TYPE, online.getMessageVersion(), PeerMessages::payloadOf(online));
            if (m_options.endedSeason.id > 0)
                sendSeasonEndLocked(*player);
        }
    }
    flush();
}

// Replays a client's turn on the saved home. Commands run one by one, and what they cause
// elsewhere, such as a search, posts, kicks, mails and chests, is gathered in local lists and
// carried out after the home is saved.
void LocalServer::onTurn(PeerConnection& connection, const PeerFrame& frame, bool homeLogicStopped)
{
    WireCommandList commands;
    int32_t tick = 0;
    bool decoded = false;
    if (homeLogicStopped) {
        HomeLogicStoppedMessage message;
        decoded = decodeServerFrame(message, frame);
        if (decoded) {
            tick = message.getTick();
            commands = message.takeCommands();
        }
        message.destruct();
    } else {
        EndClientTurnMessage message;
        decoded = decodeServerFrame(message, frame);
        if (decoded) {
            tick = message.getTick();
            commands = message.takeCommands();
        }
        message.destruct();
    }
    {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> player = playerOf(connection);
        // A turn before the login is ignored. One that cannot be decoded ends the connection, as
        // the server's home could no longer follow the client's.
        if (!player || !decoded) {
            if (!decoded)
                m_outbox.push_back(Outgoing{m_peer->connection(connection.getIndex()), 0, 0, {}, true});
            return;
        }
        Account& account = *player->account;
        bool matchmake = false;
        bool challenge = false;
        // The text used when the challenge command brings none; noteClanPost replaces it.
        std::string challengeText = "Friendly battle";
        std::vector<ServerPost> shared;
        // A challenge to one friend, not to the clan: (high, low) of the friend.
        std::optional<LogicLong> direct;
        std::vector<std::vector<uint8_t>> chestRewards;
        // Members a kick took out of the player's clan.
        std::vector<LogicLong> kicked;
        std::vector<PeerClanMail> mails;
        // An empty turn that moves no time leaves the home closed, which spares decoding and
        // encoding it.
        if (commands.size() > 0 || tick > account.homeTick) {
            ServerOwnedHome home;
            std::unique_ptr<LogicClientAvatar> avatar;
            if (openServerHome(account.home, home, avatar)) {
                // The home's clock follows the client's turns, never backwards.
                const int32_t target = std::min(tick, account.homeTick + kServerMaxTurnTicks);
                for (; account.homeTick < target; ++account.homeTick)
                    home->tick();
                for (int32_t i = 0; i < commands.size(); ++i) {
                    const LogicEncodedCommand* encoded = commands.get(i);
                    if (encoded == nullptr)
                        continue;
                    const int32_t type = encoded->getType();
                    // Noted before the filters below, so the search starts even if the command
                    // itself is skipped there.
                    if (type == kServerMatchmakeCommand)
                        matchmake = true;
                    challenge = challenge || type == LogicChallengeCommand::TYPE;
                    // Only home commands come from a client.
                    if (LogicCommand::isServerType(type) || (LogicCommand::isDebugType(type) && !m_options.cheats) ||
                        type < 500)
                        continue;
                    std::unique_ptr<LogicCommand> command(LogicCommandFactory::createCommand(type));
                    if (!command) {
                        // The home commands the game issues itself (chests,
                        // purchases): the same rules the client ran.
                        command.reset(kv::ClientLogic::createCommand(type));
                    }
                    if (!command)
                        continue;
                    ByteStream stream(encoded->getPayload(), encoded->getPayloadLength());
                    // A command that does not decode is left out and the rest of the turn goes on.
                    // One without a payload runs with the values it was created with.
                    if (encoded->getPayloadLength() > 0 && !command->decodeChecked(stream)) {
                        command->destruct();
                        continue;
                    }
                    // Copied now, because the command is destroyed at the end of this round.
                    if (const auto* friendly = dynamic_cast<const LogicChallengeCommand*>(command.get());
                        friendly != nullptr && friendly->getTargetId() != nullptr)
                        direct = *friendly->getTargetId();
                    if (const auto* kick = dynamic_cast<const LogicKickAllianceMemberCommand*>(command.get())) {
                        // The server decides who may kick whom, whatever the client let through.
                        const LogicLong* member = kick->getMemberId();
                        const int32_t role =
                            avatar != nullptr && avatar->getAllianceId() != nullptr ? avatar->getAllianceRole() : 0;
                        // Without a clan the role is 0. A refused kick is skipped before it runs,
                        // so the saved home does not take part in it.
                        if (member == nullptr || !m_services->kickSampleMember(role, member->higherInt, member->lowerInt)) {
                            say("account 0-" + std::to_string(account.idLow) + ": kick of 0-" +
                                std::to_string(member != nullptr ? member->lowerInt : 0) + " refused");
                            command->destruct();
                            continue;
                        }
                        say("account 0-" + std::to_string(account.idLow) + ": kicked 0-" +
                            std::to_string(member->lowerInt));
                    }
                    if (const auto* search = dynamic_cast<const LogicStartMatchmakeCommand*>(command.get()))
                        player->gameType = search->getMode() == 2 ? kServerSurvivalGameType : 0;
                    noteClanPost(account.idLow, *command, challengeText, shared);
                    // The client has already run this command on its own home; running it here
                    // with the same rules brings the saved home to the same state. A failure is
                    // logged and the turn goes on.
                    const int32_t failed = command->execute(home.get(), LogicCommand::MODE_EXECUTE);
                    if (failed != 0)
                        say("account 0-" + std::to_string(account.idLow) + ": command " + std::to_string(type) +
                            " failed (" + std::to_string(failed) + ")");
                    else
                        openCollectedChest(account, *home, *command, chestRewards);
                    if (failed == 0 && type == LogicSendAllianceMailCommand::TYPE) {
                        say("account 0-" + std::to_string(account.idLow) + ": clan mail sent");
                        noteClanMail(account.idLow, *avatar,
                                     static_cast<const LogicSendAllianceMailCommand&>(*command), mails);
                    }
                    if (const auto* kick = dynamic_cast<const LogicKickAllianceMemberCommand*>(command.get());
                        failed == 0 && kick != nullptr && kick->getMemberId() != nullptr)
                        kicked.push_back(*kick->getMemberId());
                    command->destruct();
                }
                account.home = closeServerHome(std::move(home), std::move(avatar));
                // Time that only passed is kept in memory and not written to disk. It is saved
                // with the next turn that has commands.
                if (commands.size() > 0) {
                    m_store->save(AccountStore::Record{0, account.idLow, account.tokenHash, account.home});
                    // The saved home has moved past the last battle, so the older home and its
                    // record no longer lead to it.
                    forgetRewardsLocked(account);
                    ++m_homeTurnsSaved;
                }
            }
        }
        // The claims are queued in the order the chests were collected, because the client runs
        // them in that order on its own home.
        for (std::vector<uint8_t>& reward : chestRewards)
            queue(player->connection, AvailableServerCommandMessage::MESSAGE_TYPE, 0, std::move(reward));
        // After the turn's commands: a purchase of the day that ended was
        // made on it.
        if (player->stage == Player::Stage::Home)
            dealShopDayLocked(*player);
        for (const LogicLong& member : kicked) {
            m_services->kickSampleMember(member.lowerInt);
            AllianceMemberRemovedMessage removed;
            removed.setMemberId(member);
            queue(player->connection, AllianceMemberRemovedMessage::MESSAGE_TYPE, removed.getMessageVersion(),
                  PeerMessages::payloadOf(removed));
        }
        for (ServerPost& post : shared)
            queue(player->connection, post.type, post.version, std::move(post.payload));
        for (const PeerClanMail& mail : mails)
            deliverClanMailLocked(mail);
        // A search starts only from home, so a repeated command does not reset the waiting time.
        if (matchmake && player->stage == Player::Stage::Home) {
            player->stage = Player::Stage::Waiting;
            player->waitingSince = std::chrono::steady_clock::now();
            MatchmakeInfoMessage info;
            // The wait is shown in whole seconds and never as 0: 500 milliseconds would divide to
            // 0 and is sent as 1.
            info.setEstimatedWait(std::max(1, m_options.opponentWaitMilliseconds / 1000));
            info.setGameType(player->gameType);
            queue(player->connection, MatchmakeInfoMessage::MESSAGE_TYPE, info.getMessageVersion(),
                  PeerMessages::payloadOf(info));
            // Tried right away, so a second player who searches is paired without waiting for the
            // worker.
            matchmakeLocked(std::chrono::steady_clock::now());
        }
        if (direct) {
            challengeDirectLocked(player, *direct, challengeText);
            // The same command type serves both kinds, and one meant for a friend must not also be
            // posted to the clan.
            challenge = false;
        }
        // A search in the same turn goes before the challenge, which is then dropped.
        if (challenge && !matchmake && player->stage == Player::Stage::Home) {
            // A friendly battle: posted to the clan, and taken by the
            // built-in AI after the opponent wait, going on as a found match does.
            int32_t version = 0;
            std::vector<uint8_t> posted = PeerServices::challengePostedPayload(account.idLow, challengeText, &version);
            // The poster's own entry is built without a name, while the clan mates' copy carries
            // the name from the poster's home.
            queue(player->connection, kServerChallengePostedType, version, std::move(posted));
            // Clan mates here see it under the poster's name and may take it.
            const std::vector<uint8_t> shown =
                PeerServices::challengePostedPayload(account.idLow, challengeText, &version, nameOfLocked(account));
            for (const std::shared_ptr<Player>& mate : clanMatesLocked(*player))
                queue(mate->connection, kServerChallengePostedType, version, shown);
            player->challengeOpen = true;
            player->challengeSince = std::chrono::steady_clock::now();
            player->challengeText = challengeText;
            // With a wait of zero and no clan mate at home the AI takes it at once; otherwise this
            // sets the worker's next look.
            takeChallengesLocked(player->challengeSince);
        }
        // The client stopped its home because it was told of a match. Its side now counts as
        // joined, and the state lets it start; the room begins to tick when both sides have come
        // this far.
        if (homeLogicStopped && player->stage == Player::Stage::Matched && player->room) {
            Room& room = *player->room;
            room.joined[player->side] = true;
            player->stage = Player::Stage::Battle;
            sendStateLocked(room, *player);
        }
    }
    // A joined battle may be ready to run, so the worker is woken after the lock is released.
    m_changed.notify_all();
    flush();
}

// Gives posted challenges to the built-in AI once their wait is over, but only while no clan mate
// is at home to take them.
void LocalServer::takeChallengesLocked(std::chrono::steady_clock::time_point now)
{
    std::vector<std::shared_ptr<Player>> due;
    for (auto& entry : m_players) {
        Player& player = *entry.second;
        if (!player.challengeOpen || player.connection->isClosed())
            continue;
        // The later of two times. Posted at 0 with a wait of 3000 ms, it is looked at first at
        // 3000; if a mate is there, again at 3500, and so on each half second.
        const auto next = std::max(player.challengeSince + std::chrono::milliseconds(m_options.challengeWaitMilliseconds),
                                   player.matesSeen + kServerMatesLookInterval);
        if (now < next) {
            dueAtLocked(next);
            continue;
        }
        // Reads the homes of the connected players, so it comes after the cheap test of the time.
        if (clanMatesLocked(player).empty()) {
            due.push_back(entry.second);
        } else {
            player.matesSeen = now;
            dueAtLocked(now + kServerMatesLookInterval);
        }
    }
    for (const std::shared_ptr<Player>& player : due) {
        // Closed before anything else, so the next pass does not take it a second time.
        player->challengeOpen = false;
        // Gone to a search or a battle meanwhile: the challenge lapses.
        if (player->stage != Player::Stage::Home)
            continue;
        int32_t version = 0;
        std::vector<uint8_t> taken =
            PeerServices::challengeTakenPayload(player->account->idLow, player->challengeText, COMPUTER_ACCOUNT, &version);
        queue(player->connection, kServerChallengePostedType, version, std::move(taken));
        say("account 0-" + std::to_string(player->account->idLow) + ": challenge taken by the AI");
        // Friendly battles count as ladder type here, clearing what an earlier search may have
        // left.
        player->gameType = 0;
        startRoomLocked(player, nullptr, true);
    }
}

void LocalServer::onCancelChallenge(PeerConnection& connection)
{
    {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> player = playerOf(connection);
        // Nothing is answered when no challenge is open, for example because someone took it a
        // moment earlier.
        if (!player || !player->challengeOpen)
            return;
        player->challengeOpen = false;
        int32_t type = 0;
        int32_t version = 0;
        std::vector<uint8_t> removed = PeerServices::challengeRemovedPayload(player->account->idLow, &type, &version);
        // The mates get copies and the poster's own entry is queued last, because it moves the
        // payload away.
        for (const std::shared_ptr<Player>& mate : clanMatesLocked(*player))
            queue(mate->connection, type, version, removed);
        queue(player->connection, type, version, std::move(removed));
        say("account 0-" + std::to_string(player->account->idLow) + ": challenge withdrawn");
    }
    flush();
}

// Pairs waiting players within each game type and gives the one left over to the built-in AI when
// its wait has run out.
void LocalServer::matchmakeLocked(std::chrono::steady_clock::time_point now)
{
    std::vector<std::shared_ptr<Player>> waiting;
    for (auto& entry : m_players) {
        if (entry.second->stage == Player::Stage::Waiting && !entry.second->connection->isClosed())
            waiting.push_back(entry.second);
    }
    // The longest wait comes first, so the player left over in an odd group is the one who came
    // last.
    std::sort(waiting.begin(), waiting.end(),
              [](const auto& a, const auto& b) { return a->waitingSince < b->waitingSince; });
    // Players meet only in the game type they searched.
    for (int32_t gameType : {0, kServerSurvivalGameType}) {
        std::vector<std::shared_ptr<Player>> same;
        for (const auto& player : waiting) {
            if (player->gameType == gameType)
                same.push_back(player);
        }
        size_t next = 0;
        // Five players make the pairs 0 with 1 and 2 with 3, and leave number 4.
        for (; next + 1 < same.size(); next += 2)
            startRoomLocked(same[next], same[next + 1]);
        if (next < same.size()) {
            // Before its time is up the player stays waiting, and the worker is asked to wake at
            // that moment. A second searcher in between wakes it earlier.
            const auto due = same[next]->waitingSince + std::chrono::milliseconds(m_options.opponentWaitMilliseconds);
            if (now >= due)
                startRoomLocked(same[next], nullptr);
            else
                dueAtLocked(due);
        }
    }
}

// Skips closed connections, so an account that has logged in anew is found under its live
// connection.
std::shared_ptr<LocalServer::Player> LocalServer::playerOfAccountLocked(int32_t idLow)
{
    for (auto& entry : m_players) {
        if (entry.second->account && entry.second->account->idLow == idLow && !entry.second->connection->isClosed())
            return entry.second;
    }
    return nullptr;
}

std::string LocalServer::nameOfLocked(const Account& account)
{
    ServerOwnedHome home;
    std::unique_ptr<LogicClientAvatar> avatar;
    // A home that does not open still needs something to show, so the name is made from the
    // account's number.
    if (!openServerHome(account.home, home, avatar) || avatar == nullptr)
        return "Player " + std::to_string(account.idLow);
    return avatar->getName().c_str();
}

// The challenged player says yes. Both sides are checked again, since the challenger may have
// left, started a battle or withdrawn meanwhile.
void LocalServer::acceptPlayerChallenge(PeerConnection& connection, const LogicLong& challenger,
                                        const LogicLong& entry)
{
    {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> accepting = playerOf(connection);
        if (!accepting || !accepting->account || accepting->stage != Player::Stage::Home)
            return;
        std::shared_ptr<Player> challenging =
            challenger.higherInt == 0 ? playerOfAccountLocked(challenger.lowerInt) : nullptr;
        // The entry's id is the base plus the challenger's low id, so the two ids in the answer
        // have to fit each other.
        const bool named = entry.higherInt == 0 && challenger.higherInt == 0 &&
                           entry.lowerInt == peerfriendly::PLAYER_CHALLENGE_ENTRY_BASE + challenger.lowerInt;
        // Only the open challenge of a player still at home, to this player;
        // a late acceptance is told why nothing starts.
        int32_t reason = -1;
        // The order matters: the null test has to come before the tests that read the challenger.
        // The first reason that applies is the one told.
        if (!named || challenging == accepting)
            reason = peerfriendly::NOT_STARTED;
        else if (!challenging)
            reason = peerfriendly::OFFLINE;
        else if (challenging->challenged != accepting->account->idLow)
            reason = peerfriendly::EXPIRED;
        else if (challenging->stage != Player::Stage::Home)
            reason = peerfriendly::IN_BATTLE;
        if (reason >= 0) {
            sendFriendlyFailureLocked(*accepting, reason, challenger, entry);
        } else {
            // With -1 the challenge ends without a failure message, and its entry leaves the
            // accepting player's stream.
            endDirectChallengeLocked(*challenging, -1);
            FriendlyChallengeAcceptedMessage accepted;
            accepted.setFirstId(challenger);
            accepted.setSecondId(entry);
            const std::vector<uint8_t> payload = PeerMessages::payloadOf(accepted);
            // Both clients get the same two ids, the challenger's first.
            for (const auto& side : {challenging, accepting})
                queue(side->connection, FriendlyChallengeAcceptedMessage::MESSAGE_TYPE, accepted.getMessageVersion(),
                      payload);
            // Only the first player's game type decides that of the room, so the challenger's is
            // the one reset.
            challenging->gameType = 0;
            startRoomLocked(challenging, accepting, true);
        }
    }
    m_changed.notify_all();
    flush();
}

// The connected players of the same clan who are at home. It decodes the home of each candidate,
// so callers that repeat it space their calls.
std::vector<std::shared_ptr<LocalServer::Player>> LocalServer::clanMatesLocked(const Player& player)
{
    std::vector<std::shared_ptr<Player>> mates;
    const auto clanOf = [](const Account& account) {
        ServerOwnedHome home;
        std::unique_ptr<LogicClientAvatar> avatar;
        // No clan and an unreadable home both give (-1, -1), which the test on the high part below
        // sorts out.
        if (!openServerHome(account.home, home, avatar) || avatar == nullptr || avatar->getAllianceId() == nullptr)
            return LogicLong(-1, -1);
        return *avatar->getAllianceId();
    };
    if (!player.account)
        return mates;
    const LogicLong clan = clanOf(*player.account);
    if (clan.higherInt < 0)
        return mates;
    for (const auto& entry : m_players) {
        const Player& other = *entry.second;
        // Players in a search or a battle cannot take a challenge, so they do not count.
        if (&other == &player || !other.account || other.connection->isClosed() ||
            other.stage != Player::Stage::Home)
            continue;
        const LogicLong otherClan = clanOf(*other.account);
        if (otherClan.higherInt == clan.higherInt && otherClan.lowerInt == clan.lowerInt)
            mates.push_back(entry.second);
    }
    return mates;
}

void LocalServer::sendFriendlyFailureLocked(Player& player, int32_t reason, const LogicLong& first,
                                            const LogicLong& second)
{
    // The two ids let the client find the challenge the failure belongs to: first the challenger,
    // then the target or the entry.
    FriendlyChallengeFailedMessage failed;
    failed.setReason(reason);
    failed.setFirstId(first);
    failed.setSecondId(second);
    queue(player.connection, FriendlyChallengeFailedMessage::MESSAGE_TYPE, failed.getMessageVersion(),
          PeerMessages::payloadOf(failed));
    say("account 0-" + std::to_string(player.account->idLow) + ": friendly challenge failed (" +
        std::to_string(reason) + ")");
}

// Sends a challenge to one friend. There are three cases: a player connected here, a seeded friend
// with a set answer, and anyone else, who counts as offline.
void LocalServer::challengeDirectLocked(const std::shared_ptr<Player>& player, const LogicLong& targetId,
                                        const std::string& text)
{
    Account& account = *player->account;
    const LogicLong own(0, account.idLow);
    std::shared_ptr<Player> target = targetId.higherInt == 0 ? playerOfAccountLocked(targetId.lowerInt) : nullptr;
    // A player can be the target of only one open challenge, so the others' targets are searched
    // for this id.
    const auto challengedBySomeone = [this](int32_t idLow) {
        for (const auto& entry : m_players) {
            if (entry.second->challenged == idLow)
                return true;
        }
        return false;
    };
    int32_t reason = -1;
    // A challenger must be at home, have no other challenge open and not name itself. The reasons
    // are tried in order and the first that fits is sent.
    if (player->stage != Player::Stage::Home || player->challenged != 0 || target == player)
        reason = peerfriendly::NOT_STARTED;
    else if (target && target->stage != Player::Stage::Home)
        reason = peerfriendly::IN_BATTLE;
    else if (target && (target->challenged != 0 || challengedBySomeone(target->account->idLow)))
        reason = peerfriendly::BUSY;
    if (reason < 0 && target) {
        // A player here at home: the challenge goes to that player's avatar
        // stream; the answer (or its expiry) ends it.
        player->challenged = target->account->idLow;
        player->challengedSince = std::chrono::steady_clock::now();
        int32_t type = 0;
        int32_t version = 0;
        std::vector<uint8_t> entry = PeerServices::friendChallengePayload(
            peerfriendly::PLAYER_CHALLENGE_ENTRY_BASE + account.idLow, account.idLow, nameOfLocked(account), text,
            &type, &version);
        queue(target->connection, type, version, std::move(entry));
        say("account 0-" + std::to_string(account.idLow) + ": challenged 0-" +
            std::to_string(target->account->idLow));
        return;
    }
    // Zero for an id that is not one of the seeded ranked friends. It is reached only when the
    // target is not connected or a reason already stands.
    const int32_t rank =
        targetId.higherInt == 0 ? peerfriendly::facebookRank(targetId.lowerInt, PeerServices::RANKED_PLAYERS) : 0;
    if (reason < 0 && rank > 0) {
        const peerfriendly::FriendAnswer answer = peerfriendly::answerOf(rank);
        if (answer.answer == peerfriendly::Answer::Accept) {
            // The friend is no player here: the built-in AI plays in its place.
            FriendlyChallengeAcceptedMessage accepted;
            accepted.setFirstId(own);
            accepted.setSecondId(targetId);
            queue(player->connection, FriendlyChallengeAcceptedMessage::MESSAGE_TYPE, accepted.getMessageVersion(),
                  PeerMessages::payloadOf(accepted));
            say("account 0-" + std::to_string(account.idLow) + ": challenge accepted by fb-" + std::to_string(rank));
            player->gameType = 0;
            startRoomLocked(player, nullptr, true);
            return;
        }
        if (answer.answer == peerfriendly::Answer::LetExpire) {
            // No message goes out: the challenge just stays open until expireChallengesLocked ends
            // it.
            player->challenged = targetId.lowerInt;
            player->challengedSince = std::chrono::steady_clock::now();
            return;
        }
        reason = answer.reason;
    }
    // Anyone else is a friend offline.
    sendFriendlyFailureLocked(*player, reason >= 0 ? reason : peerfriendly::OFFLINE, own, targetId);
}

// Ends the challenger's open challenge on both sides. A reason of 0 or more is also told to the
// challenger, while -1 ends it quietly, as after an acceptance or a withdrawal.
void LocalServer::endDirectChallengeLocked(Player& challenger, int32_t reason)
{
    // Kept aside, since the field is cleared before the target is looked up. With nothing open the
    // call does nothing, so it may come twice.
    const int32_t targetLow = challenger.challenged;
    if (targetLow == 0 || !challenger.account)
        return;
    challenger.challenged = 0;
    const LogicLong own(0, challenger.account->idLow);
    if (reason >= 0)
        sendFriendlyFailureLocked(challenger, reason, own, LogicLong(0, targetLow));
    // The challenged player's stream forgets it, so a later challenge of the
    // same player is a new one.
    if (std::shared_ptr<Player> target = playerOfAccountLocked(targetLow)) {
        AvatarStreamEntryRemovedMessage removed;
        removed.setEntryId(LogicLong(0, peerfriendly::PLAYER_CHALLENGE_ENTRY_BASE + challenger.account->idLow));
        queue(target->connection, AvatarStreamEntryRemovedMessage::MESSAGE_TYPE, removed.getMessageVersion(),
              PeerMessages::payloadOf(removed));
    }
}

// Goes over two kinds of open challenges, those of seeded friends to a player and the player's own
// to someone else. Whatever is not due yet sets the worker's next waking.
void LocalServer::expireChallengesLocked(std::chrono::steady_clock::time_point now)
{
    for (auto& entry : m_players) {
        Player& player = *entry.second;
        auto& seeded = player.seededChallenges;
        for (auto it = seeded.begin(); it != seeded.end();) {
            // Entries of a closed connection are left alone; they go with the player in
            // dropClosedLocked.
            if (it->second > now || player.connection->isClosed()) {
                if (!player.connection->isClosed())
                    dueAtLocked(it->second);
                ++it;
                continue;
            }
            removeSeededChallengeLocked(player, it->first);
            say("account 0-" + std::to_string(player.account->idLow) + ": 0-" + std::to_string(it->first) +
                " withdrew its challenge");
            // erase returns the next entry, so the loop moves on without an increment here.
            it = seeded.erase(it);
        }
        // Calculated for each player, but it means something only while a challenge is open, which
        // both tests below ask for.
        const auto expiry = player.challengedSince + std::chrono::milliseconds(m_options.friendlyExpiryMilliseconds);
        if (player.challenged != 0 && !player.connection->isClosed() && now < expiry)
            dueAtLocked(expiry);
        if (player.challenged != 0 && !player.connection->isClosed() && now >= expiry) {
            say("account 0-" + std::to_string(player.account->idLow) + ": challenge of 0-" +
                std::to_string(player.challenged) + " expired");
            endDirectChallengeLocked(player, peerfriendly::EXPIRED);
        }
    }
}

void LocalServer::removeSeededChallengeLocked(Player& player, int32_t friendLow)
{
    AvatarStreamEntryRemovedMessage removed;
    // The same sum as when the challenge was sent, so the client removes exactly that entry.
    removed.setEntryId(LogicLong(0, PeerServices::FRIEND_CHALLENGE_ENTRY_BASE + friendLow));
    queue(player.connection, AvatarStreamEntryRemovedMessage::MESSAGE_TYPE, removed.getMessageVersion(),
          PeerMessages::payloadOf(removed));
}

void LocalServer::onFacebookFriendsAsked(PeerConnection& connection, const std::vector<int32_t>& ranks)
{
    {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> player = playerOf(connection);
        if (!player || !player->account || player->stage != Player::Stage::Home)
            return;
        const auto now = std::chrono::steady_clock::now();
        for (const int32_t rank : ranks) {
            // Only two of the seeded friends send challenges: one whose challenge stands for the
            // full expiry time, and one who withdraws its own after a time set in the options.
            if (rank != peerfriendly::CHALLENGING_RANK && rank != peerfriendly::WITHDRAWING_RANK)
                continue;
            const int32_t friendLow = peerfriendly::FACEBOOK_FRIEND_BASE + rank;
            auto& seeded = player->seededChallenges;
            const auto same = [friendLow](const auto& open) { return open.first == friendLow; };
            // The friend list may be asked for again while a challenge is open, and must not bring
            // the same one twice.
            if (std::any_of(seeded.begin(), seeded.end(), same))
                continue;
            const int32_t stands = rank == peerfriendly::WITHDRAWING_RANK ? m_options.seededWithdrawMilliseconds
                                                                          : m_options.friendlyExpiryMilliseconds;
            // Holds the moment the friend gives up. expireChallengesLocked compares it with the
            // clock and removes the entry.
            seeded.emplace_back(friendLow, now + std::chrono::milliseconds(stands));
            int32_t type = 0;
            int32_t version = 0;
            std::vector<uint8_t> entry = PeerServices::friendChallengePayload(
                PeerServices::FRIEND_CHALLENGE_ENTRY_BASE + friendLow, friendLow, "Ranked " + std::to_string(rank),
                peerfriendly::SEEDED_CHALLENGE_TEXT, &type, &version);
            queue(player->connection, type, version, std::move(entry));
            say("account 0-" + std::to_string(player->account->idLow) + ": challenged by fb-" + std::to_string(rank));
        }
    }
    flush();
}

void LocalServer::onChallengeAnswer(PeerConnection& connection, const LogicLong& challenger, const LogicLong& entry,
                                    int32_t reason)
{
    {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> answering = playerOf(connection);
        if (!answering)
            return;
        // A seeded friend's challenge answered: it is over.
        auto& seeded = answering->seededChallenges;
        for (auto it = seeded.begin(); it != seeded.end(); ++it) {
            // All four numbers have to agree: the friend, both high parts and the entry id built
            // from the friend's.
            if (challenger.higherInt == 0 && it->first == challenger.lowerInt && entry.higherInt == 0 &&
                entry.lowerInt == PeerServices::FRIEND_CHALLENGE_ENTRY_BASE + it->first) {
                removeSeededChallengeLocked(*answering, it->first);
                seeded.erase(it);
                // Leaves without a flush() of its own. lockForFrame has already called the worker,
                // whose next pass sends the queued removal.
                return;
            }
        }
        std::shared_ptr<Player> challenging =
            challenger.higherInt == 0 ? playerOfAccountLocked(challenger.lowerInt) : nullptr;
        // Only the challenged player's answer to the open challenge counts.
        if (!answering || !answering->account || !challenging || challenging == answering ||
            challenging->challenged != answering->account->idLow || entry.higherInt != 0 ||
            entry.lowerInt != peerfriendly::PLAYER_CHALLENGE_ENTRY_BASE + challenger.lowerInt)
            return;
        say("account 0-" + std::to_string(answering->account->idLow) +
            (reason == peerfriendly::DECLINED ? ": declined the challenge of 0-" : ": does not know 0-") +
            std::to_string(challenger.lowerInt));
        // The challenger is told the reason, and the entry leaves the answering player's stream.
        endDirectChallengeLocked(*challenging, reason);
    }
    flush();
}

void LocalServer::onCancelFriendly(PeerConnection& connection)
{
    {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> player = playerOf(connection);
        // Silent for the challenger, whose own action it is; only the target's entry is removed.
        if (player && player->challenged != 0) {
            say("account 0-" + std::to_string(player->account->idLow) + ": withdrew the challenge of 0-" +
                std::to_string(player->challenged));
            endDirectChallengeLocked(*player, -1);
        }
        // Answered even with nothing open: the sender's popup closes.
        CancelFriendlyChallengeDoneMessage done;
        // Goes through the peer's pointer, because the player may be null while the answer is
        // still due.
        queue(m_peer->connection(connection.getIndex()), CancelFriendlyChallengeDoneMessage::MESSAGE_TYPE,
              done.getMessageVersion(), PeerMessages::payloadOf(done));
    }
    flush();
}

void LocalServer::onAcceptClanChallenge(PeerConnection& connection, const PeerFrame& frame)
{
    AcceptChallengeMessage message;
    if (!decodeServerFrame(message, frame))
        return;
    const LogicLong entry = message.getChallengeEntryId();
    message.destruct();
    {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> accepting = playerOf(connection);
        if (!accepting || !accepting->account || accepting->stage != Player::Stage::Home || entry.higherInt != 0)
            return;
        // The entry id names the poster: taking away the base leaves the poster's low account id.
        // An id below the base gives a negative number, which no account has.
        std::shared_ptr<Player> poster =
            playerOfAccountLocked(entry.lowerInt - PeerServices::CLAN_CHALLENGE_ENTRY_BASE);
        if (!poster || poster == accepting || !poster->challengeOpen || poster->stage != Player::Stage::Home)
            return;
        // Only a clan mate takes it.
        const std::vector<std::shared_ptr<Player>> mates = clanMatesLocked(*poster);
        // The mates are read from the saved homes, so a player who guesses an entry id of another
        // clan gets nothing.
        if (std::find(mates.begin(), mates.end(), accepting) == mates.end())
            return;
        // Closed under the same lock that checked it, so of two mates who answer at once only the
        // first gets the battle.
        poster->challengeOpen = false;
        const Account& posterAccount = *poster->account;
        const std::string takerName = nameOfLocked(*accepting->account);
        const std::string posterName = nameOfLocked(posterAccount);
        int32_t version = 0;
        std::vector<uint8_t> own = PeerServices::challengeTakenPayload(
            posterAccount.idLow, poster->challengeText, accepting->account->idLow, &version, takerName);
        queue(poster->connection, kServerChallengePostedType, version, std::move(own));
        const std::vector<uint8_t> shown = PeerServices::challengeTakenPayload(
            posterAccount.idLow, poster->challengeText, accepting->account->idLow, &version, takerName, posterName);
        // The list was made while the taker was still at home, so the taker is in it and sees the
        // entry change too.
        for (const std::shared_ptr<Player>& mate : mates)
            queue(mate->connection, kServerChallengePostedType, version, shown);
        say("account 0-" + std::to_string(posterAccount.idLow) + ": challenge taken by 0-" +
            std::to_string(accepting->account->idLow));
        // The battle counts as friendly, and both drop the game type of an earlier search.
        poster->gameType = 0;
        accepting->gameType = 0;
        startRoomLocked(poster, accepting, true);
    }
    m_changed.notify_all();
    flush();
}

// A seeded friend's challenge was accepted. The friend is no player here, so the built-in AI takes
// its side.
void LocalServer::startFriendlyBattle(PeerConnection& connection)
{
    {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> player = playerOf(connection);
        if (!player || player->stage != Player::Stage::Home)
            return;
        // Off to a battle: the friends' challenges are over.
        for (const auto& open : player->seededChallenges)
            removeSeededChallengeLocked(*player, open.first);
        // Cleared after the loop that reads it. The removals are already queued, so
        // expireChallengesLocked finds nothing more to withdraw.
        player->seededChallenges.clear();
        player->gameType = 0;
        startRoomLocked(player, nullptr, true);
    }
    m_changed.notify_all();
    flush();
}

// Sets up a battle between a and b, or between a and the built-in AI when b is null. It ends with
// both players Matched and told to stop their home; ticks begin only after their clients confirm.
void LocalServer::startRoomLocked(std::shared_ptr<Player> a, std::shared_ptr<Player> b, bool friendly)
{
    auto room = std::make_shared<Room>();
    // The number is also the source of the seed. With an option seed of 100 and a run that began
    // at 7, battle 8 gets 101; without the option battle 8 gets 9.
    room->report.id = m_nextBattle++;
    room->report.friendly = friendly;
    // Written before the battle starts, so a restart in the middle of it does not give the number
    // out again.
    m_store->saveBattleCount(m_nextBattle);
    // Given a seed, this run's battles count from it (tests pin them); else
    // the count kept with the accounts gives every battle a seed of its own.
    room->report.seed = m_options.seed != 0 ? m_options.seed + (room->report.id - m_firstBattle) : room->report.id + 1;
    room->report.againstComputer = b == nullptr;
    room->gameType = a->gameType;
    const int32_t opponent = b ? b->account->idLow : COMPUTER_ACCOUNT;
    // Each player as its home stands (deck, level, trophies); the built-in
    // AI plays a mirror of its opponent. A home the battle refuses falls
    // back to the sample decks.
    int32_t decks[2][LogicSpellDeck::SIZE];
    // Each side points into the deck arrays above, so arrays and sides stay alive together until
    // the record is built.
    PeerMatch::Side sides[2];
    sides[0].account = a->account->idLow;
    sides[1].account = opponent;
    const bool haveA = serverSideOf(a->account->home, decks[0], sides[0]);
    // Against the AI the second side depends on the first: without a readable home there is
    // nothing to mirror.
    const bool haveB = b ? serverSideOf(b->account->home, decks[1], sides[1]) : haveA;
    if (!b && haveA) {
        std::copy(decks[0], decks[0] + LogicSpellDeck::SIZE, decks[1]);
        sides[1] = sides[0];
        sides[1].account = opponent;
        // Copying the side also copied its pointer to the first deck. It is set to the AI's own
        // copy here, and then the name and the clan are changed.
        sides[1].deck = decks[1];
        sides[1].name = kComputerName;
        sides[1].clanName.clear();
        sides[1].clanLow = 0;
    }
    std::vector<uint8_t> record = PeerMatch::setUpRecordForSides(room->report.seed, sides);
    // The restore is tried only with two readable homes. A negative result means the battle did
    // not accept the record, and the sample decks get a try of their own.
    if (!haveA || !haveB || room->match.restore(record.data(), static_cast<int32_t>(record.size())) < 0) {
        record = PeerMatch::setUpRecordFor(room->report.seed, a->account->idLow, opponent);
        if (room->match.restore(record.data(), static_cast<int32_t>(record.size())) < 0) {
            say("battle " + std::to_string(room->report.id) + ": the battle state was refused: " +
                room->match.lastError());
            // Neither record was accepted, so no room is listed and no player is moved into a
            // battle.
            return;
        }
        say("battle " + std::to_string(room->report.id) + ": the players' homes were refused: the sample decks");
    }
    if (!b)
        room->match.letComputerPlaySide(1);
    room->logged[0] = loggedSideOf(sides[0], haveA ? &a->account->home : nullptr);
    // The AI's log entry uses its own name but takes the cards from the player's home, as it
    // played that deck.
    room->logged[1] = loggedSideOf(sides[1], b ? (haveB ? &b->account->home : nullptr) : (haveA ? &a->account->home : nullptr));
    room->sides[0] = a;
    room->sides[1] = b;
    // The AI has no client that could confirm, so its side counts as joined from the start.
    room->joined[1] = b == nullptr;
    for (int32_t side = 0; side < 2; ++side) {
        Player* player = room->sides[side].get();
        if (player == nullptr)
            continue;
        player->stage = Player::Stage::Matched;
        // Sets up the double link between room and player that finishRoomLocked and onGoHome take
        // apart again.
        player->room = room;
        player->side = side;
        StopHomeLogicMessage stop;
        // The client answers this with the message that its home logic has stopped, and onTurn
        // takes that as joining the battle.
        queue(player->connection, StopHomeLogicMessage::MESSAGE_TYPE, stop.getMessageVersion(),
              PeerMessages::payloadOf(stop));
    }
    say("battle " + std::to_string(room->report.id) + (friendly ? " (friendly)" : "") + ": 0-" +
        std::to_string(a->account->idLow) + " against " +
        (b ? "0-" + std::to_string(b->account->idLow) : std::string("the built-in AI")) + ", seed " +
        std::to_string(room->report.seed));
    m_rooms.push_back(room);
}

// Sends the whole battle as it stands, written for the given player's side. The scheduled commands
// go with it, since their heartbeat has already passed; those not yet echoed follow with the next
// one.
void LocalServer::sendStateLocked(Room& room, Player& player)
{
    std::vector<uint8_t> payload =
        BattleScript::sectorStatePayload(
            BattleScript::stateRecord(*room.match.getBattle(), room.tick, room.scheduled, player.side), false);
    queue(player.connection, SectorStateMessage::MESSAGE_TYPE, 0, std::move(payload));
}

// One client message does two jobs here: it reports a checksum for a tick and may bring a command
// to play a card.
void LocalServer::onSectorCommand(PeerConnection& connection, const PeerFrame& frame)
{
    SectorCommandMessage message;
    const bool decoded = decodeServerFrame(message, frame);
    // Taken out before the message is destroyed, which would release it too.
    std::unique_ptr<LogicEncodedCommand> command = decoded ? message.takeCommand() : nullptr;
    const int32_t tick = message.getTick();
    const int32_t checksum = message.getChecksum();
    message.destruct();
    // Counted whatever becomes of it, once it is queued and the lock is let
    // go: a client in the process holds the battle until then, and a count
    // taken earlier let the battle pass the command's tick first.
    struct CountWhenDone {
        std::atomic<int32_t>* count;
        ~CountWhenDone()
        {
            if (count != nullptr)
                ++*count;
        }
    } counted{command ? &m_commandsReceived : nullptr};
    // Declared after the counter, so it is released first: C++ destroys locals in reverse order.
    std::unique_lock<std::mutex> lock = lockForFrame();
    std::shared_ptr<Player> player = playerOf(connection);
    if (!decoded || !player || !player->room || player->room->finished)
        return;
    Room& room = *player->room;
    // What a client may have waiting here is bounded: reports of ticks far
    // ahead and commands beyond a heartbeat's worth are dropped.
    if (tick > 0 && tick <= room.tick + kServerMaxReportLead && room.pendingReports.size() < kServerMaxPending)
        room.pendingReports.emplace(tick, checksum);
    // A message without a command is just a checksum report and is done at this point.
    if (!command)
        return;
    if (room.toEcho.size() >= kServerMaxPending) {
        ++room.report.commandsRefused;
        return;
    }
    // A player plays only its own cards, and only spells.
    if (command->getType() != kServerSpellCommand || command->getExecutor().higherInt != 0 || command->getExecutor().lowerInt != player->account->idLow) {
        ++room.report.commandsRefused;
        return;
    }
    // Not run here. The next heartbeat tells both clients its tick, and only then is it scheduled.
    room.toEcho.push_back(std::move(command));
}

void LocalServer::onBattleEvent(PeerConnection& connection, const PeerFrame& frame)
{
    SendBattleEventMessage message;
    const bool decoded = decodeServerFrame(message, frame);
    BattleEventMessage relayed;
    // Copied into the relayed message before the received one is destroyed.
    relayed.getBattleEvent() = message.getBattleEvent();
    message.destruct();
    std::unique_lock<std::mutex> lock = lockForFrame();
    std::shared_ptr<Player> player = playerOf(connection);
    if (!decoded || !player || !player->room || player->room->finished)
        return;
    Room& room = *player->room;
    // Only to a person on the other side (the built-in AI reads no aims),
    // a bounded number per tick, and always under the sender's own account.
    const std::shared_ptr<Player>& other = room.sides[player->side ^ 1];
    // The other player must have joined, since a client still loading has no battle to show the
    // event in.
    if (!other || !other->connection || other->stage != Player::Stage::Battle)
        return;
    // The first event in a new tick starts the count again. Of three events in one tick, the third
    // is dropped.
    if (player->eventTick != room.tick) {
        player->eventTick = room.tick;
        player->eventsThisTick = 0;
    }
    if (++player->eventsThisTick > kServerEventsPerTick)
        return;
    // The sender's id in the event is replaced by the account of the connection, so a client
    // cannot speak for someone else.
    relayed.getBattleEvent().setId(LogicLong(0, player->account->idLow));
    // There is no flush() here; the worker, called by lockForFrame, sends it with its next pass.
    queue(other->connection, BattleEventMessage::MESSAGE_TYPE, relayed.getMessageVersion(),
          PeerMessages::payloadOf(relayed));
}

void LocalServer::onStateRequest(PeerConnection& connection)
{
    {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> player = playerOf(connection);
        if (player && player->room && !player->room->finished) {
            // Counted for the battle's report, where a high number shows a client that kept losing
            // step.
            ++player->room->report.statesResent;
            sendStateLocked(*player->room, *player);
        }
    }
    flush();
}

// The way back from a battle. Leaving one that still runs gives it up, and then the player gets a
// home again.
void LocalServer::onGoHome(PeerConnection& connection)
{
    {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> player = playerOf(connection);
        if (!player)
            return;
        if (player->room && !player->room->finished)
            finishRoomLocked(*player->room, player->side);
        // Released only after the battle was finished, since that step reads the room.
        player->room.reset();
        player->stage = Player::Stage::Home;
        player->gameType = 0;
        // The client starts the clock of the new home at 0, and the turns it sends are measured
        // from there.
        player->account->homeTick = 0;
        sendHomeLocked(*player);
    }
    flush();
}

void LocalServer::onCancelMatchmake(PeerConnection& connection)
{
    {
        std::unique_lock<std::mutex> lock = lockForFrame();
        std::shared_ptr<Player> player = playerOf(connection);
        if (!player)
            return;
        // Once matched the battle goes on; the client's search takes it.
        if (player->stage == Player::Stage::Matched || player->stage == Player::Stage::Battle)
            return;
        // A player at home is answered as well, so a client that asks late still gets out of its
        // search screen.
        if (player->stage == Player::Stage::Waiting) {
            player->stage = Player::Stage::Home;
            say("account 0-" + std::to_string(player->account->idLow) + ": search cancelled");
        }
        CancelMatchmakeDoneMessage done;
        queue(player->connection, CancelMatchmakeDoneMessage::MESSAGE_TYPE, done.getMessageVersion(),
              PeerMessages::payloadOf(done));
    }
    flush();
}

// Runs one tick of a battle if it is due and returns true when it did. The order inside is fixed:
// due commands, the tick, its checksum, the clients' reports, the heartbeat, and the end.
bool LocalServer::stepRoomLocked(Room& room, std::chrono::steady_clock::time_point now)
{
    if (room.finished || !room.joined[0] || !room.joined[1])
        return false;
    if (!m_options.accelerated) {
        // The first step starts the clock, so the time the clients took to join is not made up.
        if (room.nextTick.time_since_epoch().count() == 0)
            room.nextTick = now;
        if (now < room.nextTick) {
            dueAtLocked(room.nextTick);
            return false;
        }
        // About 60 ticks a second. The step is added to the planned time and not to now, so a late
        // worker catches up: 50 ms behind, it runs three ticks in one pass.
        room.nextTick += std::chrono::microseconds(16667);
    } else if (m_gate) {
        // A client whose battle has not begun yet holds the battle at the
        // lead; its ticks move on no signal of ours, so it is looked at
        // again soon.
        const int32_t gate = std::max(0, m_gate());
        // With the gate at 200 the battle stops at 200 plus the lead, until the client has moved
        // on. A negative gate was raised to 0.
        if (room.tick >= gate + GATE_LEAD) {
            dueAtLocked(now + std::chrono::milliseconds(1));
            return false;
        }
    }
    for (auto it = room.scheduled.begin(); it != room.scheduled.end();) {
        // The delay leaves the echo time to reach the clients before the command runs. It runs
        // ahead of the tick, on each side in the same place.
        if ((*it)->getGivenTick() + COMMAND_DELAY <= room.tick) {
            const int32_t failed =
                room.match.executeCommand((*it)->getType(), (*it)->getPayload(), (*it)->getPayloadLength(), 2);
            ++(failed == 0 ? room.report.commandsRun : room.report.commandsRefused);
            // erase keeps the order of the rest, so commands due at the same tick run in the order
            // they were received.
            it = room.scheduled.erase(it);
        } else {
            ++it;
        }
    }
    room.match.tick();
    ++room.tick;
    // Stored under the number of the tick just finished, the number the clients' reports are
    // looked up by.
    room.checksums.emplace_back(room.tick, room.match.getChecksum());
    if (room.checksums.size() > kServerChecksumHistory)
        room.checksums.pop_front();
    // The clients' reports of ticks we have run.
    while (!room.pendingReports.empty() && room.pendingReports.begin()->first <= room.tick) {
        // Copied before it is erased, as the reference would no longer be valid afterwards.
        const auto report = *room.pendingReports.begin();
        room.pendingReports.erase(room.pendingReports.begin());
        const auto at = std::find_if(room.checksums.begin(), room.checksums.end(),
                                     [&](const auto& entry) { return entry.first == report.first; });
        // Older than the 4096 ticks kept: nothing is left to compare with, and the report counts
        // neither way.
        if (at == room.checksums.end())
            continue;
        ++room.report.checksumsCompared;
        // A difference is counted and logged, but the battle goes on; the server's own state
        // decides.
        if (at->second != report.second) {
            ++room.report.checksumMismatches;
            say("battle " + std::to_string(room.report.id) + ": a client's checksum at tick " +
                std::to_string(report.first) + " differs (" + std::to_string(report.second) + ", ours " +
                std::to_string(at->second) + ")");
        }
    }
    // Everything received since the last heartbeat goes out now in one message. It is sent even
    // without commands, since it also carries the turn and the checksum.
    if (room.tick % HEARTBEAT_INTERVAL == 0) {
        // A command whose tick has passed here runs at the next one, and
        // the echo says so: every side then runs it at the same tick (a
        // client already past it goes back to it).
        for (auto& command : room.toEcho)
            command->setGivenTick(std::max(command->getGivenTick(), room.tick - COMMAND_DELAY));
        // Both clients get the same commands with the same ticks, the sender included, which is
        // how it learns the tick its own command was given.
        for (Player* player : {room.sides[0].get(), room.sides[1].get()}) {
            if (player == nullptr || player->connection->isClosed())
                continue;
            WireCommandList echo;
            // Each message owns its commands, so it gets clones and the room keeps the originals
            // to run.
            for (auto& command : room.toEcho)
                echo.add(std::unique_ptr<LogicEncodedCommand>(command->clone()));
            SectorHeartbeatMessage heartbeat;
            heartbeat.setTurn(room.tick / HEARTBEAT_INTERVAL);
            heartbeat.setChecksum(room.match.getChecksum());
            if (echo.size() > 0)
                heartbeat.setCommands(std::move(echo));
            queue(player->connection, SectorHeartbeatMessage::MESSAGE_TYPE, heartbeat.getMessageVersion(),
                  PeerMessages::payloadOf(heartbeat));
        }
        // Scheduled only after the echo, with the ticks the clients were told. A command raised to
        // room tick 100 less a delay of 20 has tick 80, and is due at the start of the next step.
        for (auto& command : room.toEcho)
            room.scheduled.push_back(std::move(command));
        room.toEcho.clear();
    }
    // A battleTicks option of 0 sets no limit of its own; the general cap applies in each case.
    const bool limit = (m_options.battleTicks > 0 && room.tick >= m_options.battleTicks) ||
                       room.tick >= kServerBattleTickCap;
    // The -1 means no one gave up, so the crowns stand as they are.
    if (room.match.isFinished() || limit)
        finishRoomLocked(room, -1);
    return true;
}

// Ends a battle once: it settles the crowns, gives each player the outcome on its saved home,
// sends the results and records the battle. A forfeitSide of 0 or 1 names the side that left.
void LocalServer::finishRoomLocked(Room& room, int32_t forfeitSide)
{
    if (room.finished)
        return;
    // Set before the work begins, so any further call returns at the test above.
    room.finished = true;
    room.report.ticks = room.tick;
    for (int32_t team = 0; team < 2; ++team)
        room.report.crowns[team] = room.match.getCrowns(team);
    // A player who left loses the battle whatever the crowns said.
    if (forfeitSide == 0 || forfeitSide == 1) {
        // If side 0 leaves at 2-0 the result becomes 0-1: its crowns go and the other side gets at
        // least one, so the outcome counts as a win.
        room.report.crowns[forfeitSide] = 0;
        room.report.crowns[1 - forfeitSide] = std::max(1, room.report.crowns[1 - forfeitSide]);
    }
    // Each side's trophy change as its battle log shows it (the built-in
    // AI's is its opponent's view of the exchange).
    int32_t logChanges[2] = {0, 0};
    for (int32_t side = 0; side < 2; ++side) {
        Player* player = room.sides[side].get();
        if (player == nullptr)
            continue;
        const int32_t own = room.report.crowns[side];
        const int32_t other = room.report.crowns[1 - side];
        Account& account = *player->account;
        ServerOwnedHome home;
        std::unique_ptr<LogicClientAvatar> avatar;
        bool sampleClan = false;
        // The score changes of the two sides and this side's score after.
        int32_t changes[2] = {0, 0};
        int32_t scoreAfter = 0;
        // If the home does not open, no rewards are given and nothing is saved, but the result is
        // still sent with zero changes.
        if (openServerHome(account.home, home, avatar)) {
            sampleClan = avatar->getAllianceId() != nullptr &&
                         avatar->getAllianceId()->lowerInt == PeerServices::SAMPLE_CLAN_ID;
            LogicAddBattleRewardsCommand rewards;
            // Friendly is asked first, so such a battle gives nothing whatever its game type.
            if (room.report.friendly)
                serverFriendlyOutcome(*avatar, own, other, rewards);
            else if (room.gameType == kServerSurvivalGameType)
                serverSurvivalOutcome(*avatar, own, other, rewards);
            else
                serverBattleOutcome(*home, *avatar, own, other,
                                    static_cast<uint32_t>(room.report.seed) * 2654435761u + static_cast<uint32_t>(side),
                                    rewards, changes);
            // The avatar still has its old score here, because the record is only filled so far.
            // For friendly and challenge battles the change stays 0.
            scoreAfter = avatar->getScore() + changes[0];
            logChanges[side] = changes[0];
            // The AI has no home of its own, so its change in the log is the opponent's half of
            // the same exchange.
            if (!room.sides[1 - side])
                logChanges[1 - side] = changes[1];
            // The counters raised for this battle are already in these bytes, the record's rewards
            // are not. Closing uses both objects up, so they are opened again to run the record.
            const std::vector<uint8_t> before = closeServerHome(std::move(home), std::move(avatar));
            // The saved home has the rewards at once; the client runs the
            // record on the home before them, which the next home is.
            if (openServerHome(before, home, avatar) && rewards.execute(home.get(), LogicCommand::MODE_EXECUTE) == 0) {
                // Three things are kept: the home with its rewards, the one without, and the
                // command that leads from one to the other. sendHomeLocked uses the last two.
                account.home = closeServerHome(std::move(home), std::move(avatar));
                account.homeBeforeRewards = before;
                account.rewardsCommand = PeerMessages::serverCommandPayload(rewards, m_services->nextServerCommandId());
            } else {
                // The record did not run, so the home keeps its counters without the rewards, and
                // no command is left for the client.
                account.home = before;
            }
            m_store->save(AccountStore::Record{0, account.idLow, account.tokenHash, account.home});
        }
        // The side that left has no battle screen any more, so it gets no result.
        if (side != forfeitSide) {
            BattleResultMessage result;
            result.setValue2(changes[0]);
            result.setValue3(changes[1]);
            result.setValue4(scoreAfter);
            // A client still behind runs its battle on to this tick.
            result.setValue6(room.tick);
            result.setValue9(own);
            result.setValue10(other);
            queue(player->connection, BattleResultMessage::MESSAGE_TYPE, result.getMessageVersion(),
                  PeerMessages::payloadOf(result));
            // The sample clan's chest fills with its members' crowns; a
            // friendly battle gives nothing.
            if (sampleClan && own > 0 && !room.report.friendly) {
                int32_t type = 0;
                int32_t version = 0;
                // Asked only for a member who won crowns; type and version come back with the
                // payload.
                std::vector<uint8_t> refresh = m_services->sampleChestRefresh(account.idLow, own, &type, &version);
                queue(player->connection, type, version, std::move(refresh));
            }
        }
    }
    say("battle " + std::to_string(room.report.id) + " ended at tick " + std::to_string(room.tick) + ": " +
        std::to_string(room.report.crowns[0]) + "-" + std::to_string(room.report.crowns[1]) + ", " +
        std::to_string(room.report.checksumsCompared) + " checksums compared, " +
        std::to_string(room.report.checksumMismatches) + " differed, " +
        std::to_string(room.report.statesResent) + " states sent again");
    m_reports.push_back(room.report);
    // Has to come before the match is cleared, because the recording lives in it.
    logPlayedBattleLocked(room, logChanges);
    room.match.clear();
    // The players keep the finished room until they go home; it keeps no one.
    room.sides[0].reset();
    room.sides[1].reset();
    // Also wakes waitForBattleReports, which waits on the same condition as the worker.
    m_changed.notify_all();
}

// Turns the finished battle into a replay with a log for the players' lists. changes holds each
// side's trophy change, by side.
void LocalServer::logPlayedBattleLocked(Room& room, const int32_t changes[2])
{
    kv::Match* match = room.match.getMatch();
    // A recording shorter than its header has no levels to read below, so the battle is not
    // logged.
    if (m_replays == nullptr || match == nullptr || match->recorder.size() < kv::EventRecorder::HEADER_SIZE)
        return;
    // A battle cut at the tick limit still gives a whole recording.
    match->recorder.finish();
    const std::vector<uint8_t>& recording = match->recorder.data();
    int32_t levels[2];
    for (int32_t side = 0; side < 2; ++side) {
        // The two levels are the second and third 32-bit words, at bytes 4 and 8, lowest byte
        // first: 0D 00 00 00 is level 13. Putting them together byte by byte works on any
        // machine's byte order.
        const uint8_t* word = recording.data() + 4 + 4 * side;
        levels[side] = static_cast<int32_t>(static_cast<uint32_t>(word[0]) | (static_cast<uint32_t>(word[1]) << 8) |
                                            (static_cast<uint32_t>(word[2]) << 16) |
                                            (static_cast<uint32_t>(word[3]) << 24));
    }
    const int32_t* crowns = room.report.crowns;
    // 0 or 1 names the winning side; -1 is a draw.
    const int32_t winner = crowns[0] > crowns[1] ? 0 : (crowns[1] > crowns[0] ? 1 : -1);
    std::vector<int32_t> accounts;
    for (int32_t side = 0; side < 2; ++side) {
        // The AI has no list of battles, so only people's accounts are passed on.
        if (room.logged[side].account != COMPUTER_ACCOUNT)
            accounts.push_back(room.logged[side].account);
    }
    m_replays->addPlayedBattle(accounts, playedBattleLog(room.logged, crowns, levels, changes, winner), recording);
}

void LocalServer::dropClosedLocked()
{
    // A direct challenge ends with either side gone: the challenged
    // player's stream forgets it, the challenger hears the friend left.
    for (auto& entry : m_players) {
        Player& player = *entry.second;
        if (player.challenged == 0)
            continue;
        // Done before the closed players are erased below, since the challenger's entry is still
        // needed to find the target and clean its stream.
        if (player.connection->isClosed()) {
            endDirectChallengeLocked(player, -1);
        } else if (peerfriendly::facebookRank(player.challenged, PeerServices::RANKED_PLAYERS) == 0) {
            bool gone = true;
            for (const auto& other : m_players) {
                if (other.second->account && other.second->account->idLow == player.challenged &&
                    !other.second->connection->isClosed())
                    gone = false;
            }
            if (gone)
                endDirectChallengeLocked(player, peerfriendly::OFFLINE);
        }
    }
    for (auto it = m_players.begin(); it != m_players.end();) {
        Player& player = *it->second;
        if (!player.connection->isClosed()) {
            ++it;
            continue;
        }
        // A lost connection counts as giving up the battle, just like going home early.
        if (player.room && !player.room->finished)
            finishRoomLocked(*player.room, player.side);
        it = m_players.erase(it);
    }
    // Rooms are removed here and not where they finish, because the worker may be walking the list
    // when a battle ends.
    m_rooms.erase(std::remove_if(m_rooms.begin(), m_rooms.end(), [](const auto& room) { return room->finished; }),
                  m_rooms.end());
}

std::unique_lock<std::mutex> LocalServer::lockForFrame()
{
    // Raised before waiting for the lock and lowered once it is held. The worker watches this
    // number and lets waiting readers go first.
    m_framesWaiting.fetch_add(1);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_framesWaiting.fetch_sub(1);
    // What the frame changes (a search, a joined battle, a challenge) the
    // worker's next pass takes up, once the handler lets go.
    m_workerCalled = true;
    // The worker can go on only after the returned lock is released, so by then it sees everything
    // the handler changed.
    m_changed.notify_all();
    return lock;
}

void LocalServer::workerLoop()
{
    // Each round gives way to readers, handles players and timers, steps the rooms, sends what was
    // queued, and sleeps if no battle moved.
    while (m_running) {
        // A busy worker would take the lock again before a woken reader
        // runs, and a client's commands and reports would wait for hundreds
        // of ticks: readers go first (for a moment at most).
        const auto giveWay = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
        while (m_framesWaiting.load() > 0 && std::chrono::steady_clock::now() < giveWay)
            std::this_thread::yield();
        bool busy = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Cleared at the start of the pass and under the lock, so a call that comes while
            // flush() runs is still there when the worker wants to sleep.
            m_workerCalled = false;
            // Starts with no timer at all; each step below that has something pending lowers it
            // through dueAtLocked.
            m_workerDue = std::chrono::steady_clock::time_point::max();
            m_workerPasses.fetch_add(1);
            const auto now = std::chrono::steady_clock::now();
            // Closed connections go first, so no one is paired with a player who has left. Battles
            // started by the steps after it can run in the same pass.
            dropClosedLocked();
            matchmakeLocked(now);
            takeChallengesLocked(now);
            expireChallengesLocked(now);
            // A slice of ticks per room and pass, so rooms share the worker.
            for (const auto& room : m_rooms) {
                // At most 8 ticks for each room, then the lock is released for the readers. If any
                // ran, the worker starts the next round without sleeping.
                for (int32_t i = 0; i < 8 && stepRoomLocked(*room, now); ++i)
                    busy = true;
            }
        }
        // Outside the lock, since sending may take time and flush() takes the mutex itself.
        flush();
        if (!busy) {
            // Asleep until a frame or a close calls, or the next timer.
            std::unique_lock<std::mutex> lock(m_mutex);
            // Checked again under the lock, so a call made since the pass ended prevents the sleep
            // instead of being lost.
            const auto called = [this] { return m_workerCalled || !m_running; };
            // No timer is pending, so only a call or the stop can end this sleep.
            if (m_workerDue == std::chrono::steady_clock::time_point::max())
                m_changed.wait(lock, called);
            else
                m_changed.wait_until(lock, m_workerDue, called);
        }
    }
}

// The earliest request wins, so several waiting players or rooms need only one time. It counts for
// the coming sleep, as each pass starts over.
void LocalServer::dueAtLocked(std::chrono::steady_clock::time_point due)
{
    m_workerDue = std::min(m_workerDue, due);
}

std::vector<LocalServer::BattleReport> LocalServer::battleReports()
{
    // Returns a copy, so the caller can read it while further battles end.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports;
}

int32_t LocalServer::battlesRunning()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int32_t running = 0;
    // Finished rooms may stay in the list until the worker's next pass, so the flag is asked and
    // not the size.
    for (const auto& room : m_rooms)
        running += room->finished ? 0 : 1;
    return running;
}

bool LocalServer::waitForBattleReports(size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counts all battles ended since the server was created, so a later wait has to ask for a
    // higher number. False means the time ran out first.
    return m_changed.wait_for(lock, timeout, [&] { return m_reports.size() >= count; });
}
