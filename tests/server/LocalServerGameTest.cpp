#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <set>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "logic/avatar/LogicClientAvatar.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "codec/ByteStream.h"
#include "server/AccountStore.h"
#include "server/BattleScript.h"
#include "server/LocalServer.h"
#include "server/PeerMatch.h"
#include "protocol/wire/avatarstream/AskForAvatarStreamMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/replay/InboxCountMessage.h"
#include "protocol/wire/home/BattleResultMessage.h"
#include "protocol/wire/matchmaking/CancelMatchmakeDoneMessage.h"
#include "protocol/wire/matchmaking/CancelMatchmakeMessage.h"
#include "protocol/wire/matchmaking/MatchmakeInfoMessage.h"
#include "protocol/wire/session/LoginFailedMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "protocol/wire/session/SectorCommandMessage.h"
#include "protocol/wire/session/StopHomeLogicMessage.h"
#include "logic/commands/server/LogicAddBattleRewardsCommand.h"
#include "logic/home/LogicGameHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/sim/LogicHomeDigest.h"
#include "protocol/wire/session/AvailableServerCommandMessage.h"
#include "support/HeadlessDataFixture.h"
#include "support/SoakDriver.h"
#include "support/StaticDataFixture.h"

#if defined(__SANITIZE_THREAD__)
#define KV_GAME_TEST_THREAD_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KV_GAME_TEST_THREAD_CHECKER 1
#endif
#endif

namespace {

// The battle's own state of an uncompressed sector state payload, restored
// into match: the record holds a tick, a checksum, a marker and the tick
// again before it. What restore answers (-1 when refused).
int32_t restoreSectorState(const std::vector<uint8_t>& payload, PeerMatch& match)
{
    if (payload.size() < 2)
        return -1;
    ByteStream head(payload.data() + 1, static_cast<int32_t>(payload.size() - 1));
    for (int32_t i = 0; i < 4; ++i)
        head.readVInt();
    const int32_t skip = 1 + head.getOffset();
    return match.restore(payload.data() + skip, static_cast<int32_t>(payload.size()) - skip);
}

namespace fs = std::filesystem;
using soak_test::SoakClient;

constexpr std::chrono::seconds kGameWait(30);


// What a client holds of its account after a login.
struct GameLogin {
    bool ok = false;
    int32_t idLow = 0;
    std::string token;
    int32_t score = -1;
    int32_t battles = -1;
    int32_t shopSeconds = -1;  // left of the shop's day
};

int32_t readHomeScore(const std::vector<uint8_t>& payload, int32_t* battles, int32_t* shopSeconds = nullptr)
{
    OwnHomeDataMessage home;
    int32_t score = -1;
    if (soak_test::decodeSoakPayload(home, payload) && home.getAvatar() != nullptr) {
        score = home.getAvatar()->getScore();
        *battles = home.getAvatar()->getBattleCount();
        if (shopSeconds != nullptr && home.getHome() != nullptr && home.getHome()->getShop() != nullptr) {
            *shopSeconds = home.getHome()->getShop()->getRemainingSeconds();
        }
    }
    home.destruct();
    return score;
}

GameLogin logInAs(SoakClient& client, int32_t idLow, const std::string& token)
{
    LoginMessage login;
    login.setAccountId(LogicLong(0, idLow));
    if (!token.empty())
        login.setPassToken(std::make_unique<String>(token.c_str()));
    GameLogin out;
    std::vector<uint8_t> payload;
    int32_t type = 0;
    if (!client.send(login) || !client.readAnyFrame(&type, &payload, kGameWait) || type != 20104)
        return out;
    LoginOkMessage ok;
    if (soak_test::decodeSoakPayload(ok, payload)) {
        out.idLow = ok.getAccountId().lowerInt;
        out.token = ok.getPassToken() != nullptr ? ok.getPassToken()->c_str() : "";
    }
    ok.destruct();
    if (!client.readFrameOfType(OwnHomeDataMessage::MESSAGE_TYPE, &payload, kGameWait))
        return out;
    out.score = readHomeScore(payload, &out.battles, &out.shopSeconds);
    // The game asks for its avatar stream (the inbox) once home; what the
    // tests read comes after.
    std::vector<uint8_t> inbox;
    AskForAvatarStreamMessage ask;
    out.ok = out.score >= 0 && client.send(ask) &&
             client.readFrameOfType(AvatarStreamMessage::MESSAGE_TYPE, &inbox, kGameWait) &&
             client.readFrameOfType(InboxCountMessage::MESSAGE_TYPE, &inbox, kGameWait);
    return out;
}

class LocalServerGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { headlessdata::load(); }
    static void TearDownTestSuite() { headlessdata::release(); }
    void SetUp() override
    {
        ASSERT_TRUE(statictest::loadSample());
        char pattern[] = "/tmp/kv_local_server_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    std::unique_ptr<LocalServer> startServer(LocalServer::Options options = {})
    {
        options.dataFolder = folder;
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            log.push_back(line);
            if (std::getenv("KV_SERVER_LOG") != nullptr)
                std::fprintf(stderr, "server: %s\n", line.c_str());
        };
        auto server = std::make_unique<LocalServer>(options, settings);
        std::string error;
        EXPECT_TRUE(server->start(error)) << error;
        return server;
    }
    // A server whose lone searchers wait a minute for each other (battles of
    // 60 ticks), and two new players logged in to it; null when one could
    // not.
    std::unique_ptr<LocalServer> startWithTwoPlayers(SoakClient& a, SoakClient& b)
    {
        LocalServer::Options options;
        options.accelerated = true;
        options.opponentWaitMilliseconds = 60000;
        options.battleTicks = 60;
        auto server = startServer(options);
        for (SoakClient* client : {&a, &b}) {
            if (!client->connect(server->getPort()) || !logInAs(*client, 0, "").ok)
                return nullptr;
        }
        return server;
    }
    // Two matched players (told to stop their home logic) say it stopped,
    // get the battle's state and play it to its result.
    // Each state read is kept in states (a's, then b's) when given.
    void playMatchedBattle(SoakClient& a, SoakClient& b, std::vector<std::vector<uint8_t>>* states = nullptr)
    {
        std::vector<uint8_t> payload;
        for (SoakClient* client : {&a, &b}) {
            HomeLogicStoppedMessage stopped;
            ASSERT_TRUE(client->send(stopped));
            ASSERT_TRUE(client->readFrameOfType(SectorStateMessage::MESSAGE_TYPE, &payload, kGameWait));
            if (states != nullptr)
                states->push_back(payload);
        }
        for (SoakClient* client : {&a, &b})
            ASSERT_TRUE(client->readFrameOfType(BattleResultMessage::MESSAGE_TYPE, &payload, kGameWait));
    }
    bool logged(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(logMutex);
        for (const std::string& line : log) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    void playOneBattleAgainstTheAi(int32_t seed)
    {
        LocalServer::Options options;
        options.accelerated = true;
        options.opponentWaitMilliseconds = 0;
        options.battleTicks = 900;
        options.seed = seed;
        std::atomic<int32_t> clientTick{0};
        auto server = startServer(options);
        server->setTickGate([&] { return clientTick.load(); });
        SoakClient client(settings);
        ASSERT_TRUE(client.connect(server->getPort()));
        const GameLogin login = logInAs(client, 0, "");
        ASSERT_TRUE(login.ok);

        ASSERT_TRUE(soak_test::askForAMatch(client, 10));
        std::vector<uint8_t> payload;
        ASSERT_TRUE(client.readFrameOfType(MatchmakeInfoMessage::MESSAGE_TYPE, &payload, kGameWait));
        ASSERT_TRUE(client.readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kGameWait));
        HomeLogicStoppedMessage stopped;
        ASSERT_TRUE(client.send(stopped));
        ASSERT_TRUE(client.readFrameOfType(SectorStateMessage::MESSAGE_TYPE, &payload, kGameWait));
        ASSERT_FALSE(payload.empty());
        PeerMatch mine;
        ASSERT_GE(restoreSectorState(payload, mine), 0);
        mine.letRestoredComputersPlay();

        std::vector<std::unique_ptr<LogicEncodedCommand>> due;
        int32_t agreeing = 0;
        int32_t tick = 0;
        int32_t plays = 0;
        int32_t ownCrowns = -1;
        for (;;) {
            int32_t type = 0;
            ASSERT_TRUE(client.readAnyFrame(&type, &payload, kGameWait));
            if (type == BattleResultMessage::MESSAGE_TYPE) {
                BattleResultMessage result;
                ASSERT_TRUE(soak_test::decodeSoakPayload(result, payload));
                ownCrowns = result.getValue9();
                result.destruct();
                break;
            }
            if (type != SectorHeartbeatMessage::MESSAGE_TYPE)
                continue;
            SectorHeartbeatMessage heartbeat;
            ASSERT_TRUE(soak_test::decodeSoakPayload(heartbeat, payload));
            WireCommandList echoed = heartbeat.takeCommands();
            for (int32_t i = 0; i < echoed.size(); ++i)
                due.push_back(echoed.remove(i--));
            const int32_t target = heartbeat.getTurn() * LocalServer::HEARTBEAT_INTERVAL;
            const int32_t checksum = heartbeat.getChecksum();
            heartbeat.destruct();
            for (; tick < target; ++tick) {
                for (auto it = due.begin(); it != due.end();) {
                    if ((*it)->getGivenTick() + LocalServer::COMMAND_DELAY <= tick) {
                        mine.executeCommand((*it)->getType(), (*it)->getPayload(), (*it)->getPayloadLength(), 2);
                        it = due.erase(it);
                    } else {
                        ++it;
                    }
                }
                mine.tick();
            }
            EXPECT_EQ(mine.getChecksum(), checksum) << "tick " << target;
            agreeing += mine.getChecksum() == checksum ? 1 : 0;
            // Cards of ours once the mana allows: one on time, one given so
            // long ago that its tick has passed at the server before the
            // echo (a slow link); and a checksum report.
            SectorCommandMessage report;
            report.setTick(tick);
            report.setChecksum(mine.getChecksum());
            if (plays < 2 && tick >= 240 * (plays + 1) && mine.getHandCard(0, 0) >= 0) {
                const std::vector<uint8_t> spell = PeerMatch::spellPayload(login.idLow, mine.getHandCard(0, 0), 0, 0);
                auto command = std::make_unique<LogicEncodedCommand>();
                command->setType(PeerMatch::SPELL_COMMAND_TYPE);
                command->setGivenTick(plays == 0 ? tick : tick - LocalServer::COMMAND_DELAY + 5);
                command->setPayload(spell.data(), static_cast<int32_t>(spell.size()));
                report.setCommand(std::move(command));
                ++plays;
            }
            ASSERT_TRUE(client.send(report));
            // Once, the state asked for again (a client that lost its way):
            // the server counts it.
            if (tick == 450) {
                ASSERT_TRUE(client.sendEmpty(12903));
            }
            clientTick = tick;
        }
        EXPECT_GE(agreeing, 900 / LocalServer::HEARTBEAT_INTERVAL - 1);
        EXPECT_EQ(plays, 2);
        ASSERT_TRUE(server->waitForBattleReports(1, kGameWait));
        const LocalServer::BattleReport report = server->battleReports().at(0);
        EXPECT_TRUE(report.againstComputer);
        EXPECT_EQ(report.checksumMismatches, 0);
        EXPECT_GT(report.checksumsCompared, 50);
        // Both ran: the executor is the payload's (records carry none).
        EXPECT_EQ(report.commandsRun, 2);
        EXPECT_EQ(report.commandsRefused, 0);
        EXPECT_EQ(report.statesResent, 1);
        EXPECT_EQ(report.crowns[0], ownCrowns);

        ASSERT_TRUE(client.sendEmpty(14101)); // go home
        ASSERT_TRUE(client.readFrameOfType(OwnHomeDataMessage::MESSAGE_TYPE, &payload, kGameWait));
        int32_t battles = 0;
        readHomeScore(payload, &battles);
        EXPECT_EQ(battles, login.battles + 1);
    }

    TransportSettings settings;
    std::string folder;
    std::mutex logMutex;
    std::vector<std::string> log;
};

// A new player gets an account whose home outlives the server; the next
// server knows it by id and pass token, refuses a wrong token, and a
// damaged save is kept aside with a line saying so before a new home.
TEST_F(LocalServerGame, AccountsPersistAcrossRestartsAndDamageIsKeptAside)
{
    GameLogin first;
    {
        auto server = startServer();
        SoakClient client(settings);
        ASSERT_TRUE(client.connect(server->getPort()));
        first = logInAs(client, 0, "");
        ASSERT_TRUE(first.ok);
        EXPECT_GT(first.idLow, 0);
        EXPECT_EQ(first.token.size(), 32u);
        EXPECT_EQ(server->accountsCreated(), 1);
        // The shop's day counts down to the server's next midnight (UTC).
        EXPECT_GT(first.shopSeconds, 0);
        EXPECT_LE(first.shopSeconds, 86400);
    }
    const std::string saved = folder + "/0-" + std::to_string(first.idLow) + "/home.sav";
    ASSERT_TRUE(fs::exists(saved));
    {
        std::ifstream in(saved, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(first.token), std::string::npos) << "the token is stored only as a hash";
    }
    auto server = startServer();
    {
        SoakClient client(settings);
        ASSERT_TRUE(client.connect(server->getPort()));
        const GameLogin again = logInAs(client, first.idLow, first.token);
        ASSERT_TRUE(again.ok);
        EXPECT_EQ(again.idLow, first.idLow);
        EXPECT_EQ(again.score, first.score);
        EXPECT_EQ(server->accountsCreated(), 0);
    }
    {
        SoakClient client(settings);
        ASSERT_TRUE(client.connect(server->getPort()));
        EXPECT_FALSE(logInAs(client, first.idLow, "not-the-token").ok);
        EXPECT_TRUE(logged("pass token does not match"));
    }
    // Both copies damaged: each kept aside, the same id with a new home.
    for (const std::string& path : {saved, saved + ".prev"}) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "KVSAVE01 damaged";
    }
    SoakClient client(settings);
    ASSERT_TRUE(client.connect(server->getPort()));
    const GameLogin fresh = logInAs(client, first.idLow, first.token);
    ASSERT_TRUE(fresh.ok);
    EXPECT_EQ(fresh.idLow, first.idLow);
    EXPECT_TRUE(fs::exists(saved + ".damaged-1"));
    EXPECT_TRUE(fs::exists(saved + ".prev.damaged-1"));
    EXPECT_TRUE(logged("kept aside as " + saved + ".damaged-1"));
    EXPECT_TRUE(logged("a new home"));
}

// A writer killed at random moments over twenty runs never leaves a save
// that does not load: the newest whole one or the one before it.
TEST_F(LocalServerGame, SigkillDuringSavesNeverDamagesTheSave)
{
    std::mt19937 random(12345);
    for (int run = 0; run < 20; ++run) {
        const pid_t child = fork();
        if (child == 0) {
            AccountStore store(folder);
            for (uint32_t round = 1;; ++round) {
                AccountStore::Record record{0, 7, std::vector<uint8_t>(32, 1),
                                            std::vector<uint8_t>(4096 + round % 4096, static_cast<uint8_t>(round))};
                store.save(record);
            }
        }
        ASSERT_GT(child, 0);
        usleep(static_cast<useconds_t>(5000 + random() % 40000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        AccountStore store(folder);
        AccountStore::Record record;
        const AccountStore::LoadResult result = store.load(0, 7, record);
        ASSERT_TRUE(result == AccountStore::LoadResult::Loaded || result == AccountStore::LoadResult::Missing) << run;
        if (result == AccountStore::LoadResult::Loaded) {
            EXPECT_EQ(record.tokenHash.size(), 32u);
            ASSERT_FALSE(record.home.empty());
            EXPECT_EQ(std::count(record.home.begin(), record.home.end(), record.home[0]),
                      static_cast<std::ptrdiff_t>(record.home.size()));
        }
        std::error_code none;
        for (const auto& entry : fs::directory_iterator(folder + "/0-7", none))
            EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos);
    }
}

// Two servers on one accounts folder never hand out the same new id, even
// when each believes the same id is next.
TEST_F(LocalServerGame, NewAccountIdsAreClaimedOnDisk)
{
    AccountStore first(folder), second(folder);
    std::set<int32_t> ids;
    for (int i = 0; i < 5; ++i) {
        ids.insert(first.claimAccountAfter(0));
        ids.insert(second.claimAccountAfter(0));
    }
    EXPECT_EQ(ids.size(), 10u);
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(first.highestAccountLow(), 10);
}

// The Facebook bindings file: read back as written; a file that is not one
// (a bad line anywhere) is kept aside and reads as no bindings; an id that
// would not read back is never written.
TEST_F(LocalServerGame, FacebookBindingsReadBackAndADamagedListIsKeptAside)
{
    AccountStore store(folder);
    EXPECT_TRUE(store.readFacebookBindings().empty()) << "no file: none";
    const std::map<std::string, int32_t> bindings = {{"100000000000001", 2}, {"fb-7", 1}};
    ASSERT_TRUE(store.saveFacebookBindings(bindings));
    EXPECT_EQ(AccountStore(folder).readFacebookBindings(), bindings);
    for (const char* id : {"", "two words", "../up", "line\nbreak"}) {
        EXPECT_FALSE(store.saveFacebookBindings({{id, 1}})) << id;
        EXPECT_EQ(store.readFacebookBindings(), bindings) << "the kept list stays: " << id;
    }
    const char* damaged[] = {"fb-1 2\nfb-2\n", "fb-1 0\n", "fb-1 -3\n", "fb-1 2x\n", "fb/1 2\n", "fb-1 99999999999\n"};
    for (const char* text : damaged) {
        std::ofstream(folder + "/facebook", std::ios::binary | std::ios::trunc) << text;
        EXPECT_TRUE(store.readFacebookBindings().empty()) << text;
        EXPECT_FALSE(std::filesystem::exists(folder + "/facebook")) << text;
    }
    size_t aside = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        aside += item.path().filename().string().rfind("facebook.damaged-", 0) == 0 ? 1 : 0;
    EXPECT_EQ(aside, std::size(damaged));
}

TEST_F(LocalServerGame, SaveDecoderRefusesEveryDamagedForm)
{
    const std::vector<uint8_t> whole = AccountStore::encode({0, 3, {1, 2, 3}, {9, 8, 7, 6}});
    AccountStore::Record record;
    std::string reason;
    ASSERT_TRUE(AccountStore::decode(whole, record, reason)) << reason;
    EXPECT_EQ(record.idLow, 3);
    EXPECT_EQ(record.home, (std::vector<uint8_t>{9, 8, 7, 6}));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {{"empty", {}}, {"cut", {whole.begin(), whole.end() - 1}}, {"longer", whole}};
    cases[2].bytes.push_back(0);
    Case flipped{"flipped", whole};
    flipped.bytes[20] ^= 1;
    cases.push_back(flipped);
    Case magic{"magic", whole};
    magic.bytes[0] = 'X';
    cases.push_back(magic);
    for (const Case& c : cases)
        EXPECT_FALSE(AccountStore::decode(c.bytes, record, reason)) << c.name;
}

// The server process killed at random moments while a player's turns are
// saved, twenty times: every next start logs the player in from a whole
// save, and no save was ever damaged.
TEST_F(LocalServerGame, KillingTheServerAtAnyMomentLeavesAWholeSave)
{
#ifdef KV_GAME_TEST_THREAD_CHECKER
    GTEST_SKIP() << "the thread checker ends a forked child that starts threads";
#endif
    std::mt19937 random(777);
    GameLogin account;
    for (int run = 0; run < 20; ++run) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            ::close(ready[0]);
            LocalServer::Options options;
            options.dataFolder = folder;
            LocalServer server(options, settings);
            std::string error;
            const int32_t port = server.start(error) ? server.getPort() : -1;
            (void)!::write(ready[1], &port, sizeof(port));
            for (;;)
                pause();
        }
        ::close(ready[1]);
        int32_t port = -1;
        ASSERT_EQ(::read(ready[0], &port, sizeof(port)), static_cast<ssize_t>(sizeof(port)));
        ::close(ready[0]);
        ASSERT_GT(port, 0);
        {
            SoakClient client(settings);
            ASSERT_TRUE(client.connect(port));
            const GameLogin login = logInAs(client, account.idLow, account.token);
            ASSERT_TRUE(login.ok) << "run " << run;
            if (run == 0)
                account = login;
            EXPECT_EQ(login.idLow, account.idLow) << "run " << run;
            // Turns with a command are saved as they come; the kill lands among them.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5 + random() % 40);
            for (int32_t tick = 10; std::chrono::steady_clock::now() < until; tick += 10) {
                if (!soak_test::sendTurnWithCommand(client, tick, 511))
                    break;
            }
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            ASSERT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
    }
    auto server = startServer();
    SoakClient client(settings);
    ASSERT_TRUE(client.connect(server->getPort()));
    EXPECT_TRUE(logInAs(client, account.idLow, account.token).ok);
    EXPECT_TRUE(logged("account 0-" + std::to_string(account.idLow) + ": loaded its save"));
}

// One player's battle against the built-in AI, followed heartbeat by
// heartbeat by the client's own battle from the state the server sent (a
// card played on the way): every checksum agrees, the server compared the
// client's reports, and the result reaches the player's next home.
// KV_SERVER_SEEDS=FIRST-LAST plays more seeds (a script's run: 1-20).
TEST_F(LocalServerGame, MatchmakingAgainstTheAiAgreesOnEveryChecksum)
{
    int32_t first = 1, last = 2;
    if (const char* seeds = std::getenv("KV_SERVER_SEEDS")) {
        ASSERT_EQ(std::sscanf(seeds, "%d-%d", &first, &last), 2) << seeds;
    }
    for (int32_t seed = first; seed <= last; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        playOneBattleAgainstTheAi(seed);
    }
}

// Every battle has a seed of its own, also across restarts: the server
// counts its battles beside the accounts. A given seed starts this run's
// count (tests pin battles that way); a damaged count is kept aside.
TEST_F(LocalServerGame, BattleSeedsGoOnFromTheCountKeptWithTheAccounts)
{
    const auto searchOnce = [this](int32_t seed, const std::string& expected) {
        LocalServer::Options options;
        options.opponentWaitMilliseconds = 0;
        options.seed = seed;
        auto server = startServer(options);
        SoakClient client(settings);
        ASSERT_TRUE(client.connect(server->getPort()));
        ASSERT_TRUE(logInAs(client, 0, "").ok);
        EndClientTurnMessage turn;
        turn.setTick(10);
        WireCommandList commands;
        auto matchmake = std::make_unique<LogicEncodedCommand>();
        matchmake->setType(BattleScript::MATCHMAKE_COMMAND_TYPE);
        commands.add(std::move(matchmake));
        turn.setCommands(std::move(commands));
        ASSERT_TRUE(client.send(turn));
        std::vector<uint8_t> payload;
        ASSERT_TRUE(client.readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kGameWait));
        EXPECT_TRUE(logged(expected)) << expected;
        server->stop();
    };
    searchOnce(0, "against the built-in AI, seed 1");
    EXPECT_TRUE(logged("battle 0: "));
    searchOnce(0, "against the built-in AI, seed 2");
    EXPECT_TRUE(logged("battle 1: "));
    searchOnce(40, "against the built-in AI, seed 40");
    EXPECT_TRUE(logged("battle 2: "));
    std::ofstream(folder + "/battles", std::ios::trunc) << "many\n";
    searchOnce(0, "against the built-in AI, seed 1");
    EXPECT_TRUE(logged("is damaged (not a battle count): kept aside"));
}

// The digest of a home-data payload's home, after running a command on it
// when one is given; 0 when the payload does not decode.
uint64_t homeDigestAfter(const std::vector<uint8_t>& payload, LogicCommand* command)
{
    OwnHomeDataMessage message;
    uint64_t digest = 0;
    if (soak_test::decodeSoakPayload(message, payload) && message.getHome() != nullptr && message.getAvatar() != nullptr) {
        OwnHomeDataMessage::OwnedHome home = message.takeHome();
        std::unique_ptr<LogicClientAvatar> avatar = message.takeAvatar();
        home->setAvatar(avatar.get());
        if (command == nullptr || command->execute(home.get(), LogicCommand::MODE_EXECUTE) == 0)
            digest = LogicHomeDigest::compute(*home, avatar.get());
    }
    message.destruct();
    return digest;
}

// A won battle's rewards reach the winner as the server's reward record: the
// next home is the one before them and the record that follows it, run on
// it, gives the home the server saved (its chest, gold and card scores).
TEST_F(LocalServerGame, ABattlesRewardsComeAsTheRecordTheNextHomeRuns)
{
    LocalServer::Options options;
    options.opponentWaitMilliseconds = 60000;
    auto server = startServer(options);
    SoakClient a(settings), b(settings);
    ASSERT_TRUE(a.connect(server->getPort()));
    ASSERT_TRUE(logInAs(a, 0, "").ok);
    ASSERT_TRUE(b.connect(server->getPort()));
    const GameLogin winner = logInAs(b, 0, "");
    ASSERT_TRUE(winner.ok);
    std::vector<uint8_t> payload;
    for (SoakClient* client : {&a, &b})
        ASSERT_TRUE(soak_test::askForAMatch(*client, 5));
    for (SoakClient* client : {&a, &b}) {
        ASSERT_TRUE(client->readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kGameWait));
        HomeLogicStoppedMessage stopped;
        ASSERT_TRUE(client->send(stopped));
        ASSERT_TRUE(client->readFrameOfType(SectorStateMessage::MESSAGE_TYPE, &payload, kGameWait));
    }
    // The first leaves at once and loses; the second wins.
    ASSERT_TRUE(a.sendEmpty(14101));
    ASSERT_TRUE(b.readFrameOfType(BattleResultMessage::MESSAGE_TYPE, &payload, kGameWait));
    ASSERT_TRUE(b.sendEmpty(14101));
    ASSERT_TRUE(b.readFrameOfType(OwnHomeDataMessage::MESSAGE_TYPE, &payload, kGameWait));
    const std::vector<uint8_t> before = payload;
    int32_t battles = 0;
    EXPECT_EQ(readHomeScore(before, &battles), winner.score) << "the trophies come with the record";
    EXPECT_EQ(battles, winner.battles + 1);
    ASSERT_TRUE(b.readFrameOfType(AvailableServerCommandMessage::MESSAGE_TYPE, &payload, kGameWait));
    AvailableServerCommandMessage available;
    ASSERT_TRUE(soak_test::decodeSoakPayload(available, payload));
    ASSERT_NE(available.getCommand(), nullptr);
    ASSERT_EQ(available.getCommand()->getType(), 211);
    LogicAddBattleRewardsCommand rewards;
    ByteStream stream(available.getCommand()->getPayload(), available.getCommand()->getPayloadLength());
    ASSERT_TRUE(rewards.decodeChecked(stream));
    available.destruct();
    EXPECT_EQ(rewards.getResult(), 1);
    EXPECT_TRUE(rewards.isRanked());
    EXPECT_GE(rewards.getChestLevel(), 0);
    EXPECT_GT(rewards.getGold(), 0) << "the day's first win";
    int32_t gained = 0;
    for (int32_t i = 0; i < rewards.getSpellScoreCount(); ++i)
        gained += rewards.getSpellScore(i) != nullptr ? rewards.getSpellScore(i)->amount : 0;
    EXPECT_GT(gained, 0);
    const uint64_t client = homeDigestAfter(before, &rewards);
    rewards.destruct();

    // A new login gets the whole saved home, no record.
    b.close();
    SoakClient again(settings);
    ASSERT_TRUE(again.connect(server->getPort()));
    LoginMessage login;
    login.setAccountId(LogicLong(0, winner.idLow));
    login.setPassToken(std::make_unique<String>(winner.token.c_str()));
    ASSERT_TRUE(again.send(login));
    ASSERT_TRUE(again.readFrameOfType(OwnHomeDataMessage::MESSAGE_TYPE, &payload, kGameWait));
    ASSERT_NE(client, 0u);
    EXPECT_EQ(client, homeDigestAfter(payload, nullptr)) << "the record on the home before gives the saved home";
    EXPECT_EQ(readHomeScore(payload, &battles), winner.score + gained);
}

// Two players who ask at once are matched with each other, not the AI.
TEST_F(LocalServerGame, TwoWaitingPlayersAreMatchedTogether)
{
    SoakClient a(settings), b(settings);
    auto server = startWithTwoPlayers(a, b);
    ASSERT_TRUE(server != nullptr);
    std::vector<uint8_t> payload;
    for (SoakClient* client : {&a, &b})
        ASSERT_TRUE(soak_test::askForAMatch(*client, 5));
    for (SoakClient* client : {&a, &b})
        ASSERT_TRUE(client->readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kGameWait));
    std::vector<std::vector<uint8_t>> states;
    playMatchedBattle(a, b, &states);
    ASSERT_TRUE(server->waitForBattleReports(1, kGameWait));
    EXPECT_FALSE(server->battleReports().at(0).againstComputer);
    // Each player's state names its own side (whichever asked first plays
    // side 0): a client on the second side plays and shows that side.
    ASSERT_EQ(states.size(), 2u);
    std::set<int32_t> sides;
    for (const std::vector<uint8_t>& state : states) {
        PeerMatch read;
        ASSERT_GE(restoreSectorState(state, read), 0);
        sides.insert(read.getBattle()->getLocalPlayer());
    }
    EXPECT_EQ(sides, (std::set<int32_t>{0, 1}));
}

// A search the player cancels leaves the queue: the server says the cancel
// is done and makes no battle of it (a second player asking meanwhile is
// not matched with it); the same player's next search is matched. A cancel
// with nothing to cancel is answered too; one that comes after the match
// was made changes nothing, the battle goes on.
TEST_F(LocalServerGame, ACancelledSearchMakesNoBattle)
{
    SoakClient a(settings), b(settings);
    auto server = startWithTwoPlayers(a, b);
    ASSERT_TRUE(server != nullptr);
    const auto search = [](SoakClient& client) { return soak_test::askForAMatch(client, 5); };
    const auto cancel = [](SoakClient& client) {
        CancelMatchmakeMessage message;
        return client.send(message);
    };
    std::vector<uint8_t> payload;
    int32_t type = 0;
    // Nothing to cancel yet: done all the same.
    ASSERT_TRUE(cancel(a));
    ASSERT_TRUE(a.readAnyFrame(&type, &payload, kGameWait));
    EXPECT_EQ(type, CancelMatchmakeDoneMessage::MESSAGE_TYPE);

    ASSERT_TRUE(search(a));
    ASSERT_TRUE(a.readFrameOfType(MatchmakeInfoMessage::MESSAGE_TYPE, &payload, kGameWait));
    ASSERT_TRUE(cancel(a));
    ASSERT_TRUE(a.readAnyFrame(&type, &payload, kGameWait));
    EXPECT_EQ(type, CancelMatchmakeDoneMessage::MESSAGE_TYPE);
    // b asks while a is home: b waits alone (its next frame would be the
    // match's had a still been in the queue).
    ASSERT_TRUE(search(b));
    ASSERT_TRUE(b.readAnyFrame(&type, &payload, kGameWait));
    EXPECT_EQ(type, MatchmakeInfoMessage::MESSAGE_TYPE);
    ASSERT_TRUE(search(a));
    for (SoakClient* client : {&a, &b})
        ASSERT_TRUE(client->readFrameOfType(StopHomeLogicMessage::MESSAGE_TYPE, &payload, kGameWait));
    // Too late: the match is made.
    ASSERT_TRUE(cancel(a));
    playMatchedBattle(a, b);
    ASSERT_TRUE(server->waitForBattleReports(1, kGameWait));
    EXPECT_EQ(server->battleReports().size(), 1u);
    EXPECT_FALSE(server->battleReports().at(0).againstComputer);
    EXPECT_TRUE(logged("search cancelled")) << "the server says so";
}

// A port already taken: the server listens on another one and says so.
TEST_F(LocalServerGame, APortInUseFallsBackToAnotherOne)
{
    const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    socklen_t length = sizeof(address);
    getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
    const int32_t port = ntohs(address.sin_port);
    LocalServer::Options options;
    options.port = port;
    auto server = startServer(options);
    EXPECT_TRUE(server->portFellBack());
    EXPECT_NE(server->getPort(), port);
    EXPECT_GT(server->getPort(), 0);
    EXPECT_TRUE(logged("port " + std::to_string(port) + " is in use"));
    SoakClient client(settings);
    ASSERT_TRUE(client.connect(server->getPort()));
    EXPECT_TRUE(logInAs(client, 0, "").ok);
    ::close(taken);
}

// The content pack goes out over HTTP beside the game port, and the login
// reply names where.
TEST_F(LocalServerGame, TheContentPackIsServedWhereTheLoginSays)
{
    const std::string pack = folder + "/live.bin";
    std::ofstream(pack, std::ios::binary) << "pack bytes";
    LocalServer::Options options;
    options.contentPackPath = pack;
    auto server = startServer(options);
    SoakClient client(settings);
    ASSERT_TRUE(client.connect(server->getPort()));
    LoginMessage login;
    ASSERT_TRUE(client.send(login));
    std::vector<uint8_t> payload;
    ASSERT_TRUE(client.readFrameOfType(20104, &payload, kGameWait));
    LoginOkMessage ok;
    ASSERT_TRUE(soak_test::decodeSoakPayload(ok, payload));
    const std::string url = ok.getContentUrl() != nullptr ? ok.getContentUrl()->c_str() : "";
    ok.destruct();
    EXPECT_EQ(url, server->getContentUrl());
    ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
    httplib::Client web(url.substr(0, url.find('/', 7)));
    const auto reply = web.Get("/content/live.bin");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "pack bytes");
}

// The login tells the server's own data version (its core pack says
// minor=4), whatever the client logged in with: replays are checked against
// it, so a client of other content must not be told its own back.
TEST_F(LocalServerGame, TheLoginTellsTheServersOwnContentVersion)
{
    auto server = startServer();
    EXPECT_EQ(server->contentVersion(), 4);
    for (const int32_t clientContent : {0, 4, 99}) {
        SCOPED_TRACE(clientContent);
        SoakClient client(settings);
        ASSERT_TRUE(client.connect(server->getPort()));
        LoginMessage login;
        login.setMajorVersion(1);
        login.setBuildVersion(12);
        login.setContentVersion(clientContent);
        std::vector<uint8_t> payload;
        ASSERT_TRUE(client.send(login));
        ASSERT_TRUE(client.readFrameOfType(LoginOkMessage::MESSAGE_TYPE, &payload, kGameWait));
        LoginOkMessage ok;
        ASSERT_TRUE(soak_test::decodeSoakPayload(ok, payload));
        EXPECT_EQ(ok.getValueB(), 4);
        ok.destruct();
    }
}

} // namespace
