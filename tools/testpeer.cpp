// kv_testpeer: the server side standing alone on a host and port (port 0
// picks a free one, printed at start). Keys come from the same settings as
// the client's (KV_NETWORK_KEY, KV_NETWORK_NONCE).
//
// --game DATA_DIR runs the game's local server (accounts, homes,
// matchmaking, battles) from the packs in DATA_DIR, its accounts under the
// XDG data home or --accounts DIR; another client can then play on it with
// korvane --server HOST:PORT. --accelerated drops the 60 Hz pacing;
// --battle-ticks N ends its battles at tick N (0: by their own end);
// --cheats runs the players' debug commands on their homes.
//
// Without --game it is the bare test peer: it answers keep-alives, answers
// every login with a login-ok for a new account, prints the type and version
// of every other frame, and why it closed each connection. --http-port N
// also serves the client's web side on 127.0.0.1:N (0 picks a free port):
// the content pack, news, web API and sign-in stand-ins, and the login
// replies name it as the content address.
#include <csignal>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>

#include "battle/runner/HeadlessBattle.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "server/LocalServer.h"
#include "server/LoginScript.h"
#include "server/PeerConnection.h"
#include "server/GamePeer.h"
#include "server/LocalWebServer.h"

namespace {

int waitForStopSignal(sigset_t& stopSignals)
{
    int signal = 0;
    sigwait(&stopSignals, &signal);
    return signal;
}

int runGameServer(const char* host, int32_t port, const std::string& dataDir, const std::string& accounts,
                  bool accelerated, bool cheats, int32_t battleTicks, sigset_t& stopSignals)
{
    f::File::setBundleDirectory(dataDir.c_str());
    std::string error;
    if (f::ResourcePack::open("data.bin", 0) != 0 || f::ResourcePack::open("live.bin", 4) != 0) {
        std::fprintf(stderr, "kv_testpeer: the packs data.bin and live.bin cannot be opened in %s\n", dataDir.c_str());
        return 1;
    }
    if (!LogicStaticData::load() || !kv::HeadlessBattle::loadData(error)) {
        std::fprintf(stderr, "kv_testpeer: the rules or the battle data do not load: %s %s\n",
                     LogicStaticData::getLoadError(), error.c_str());
        return 1;
    }
    LocalServer::Options options;
    options.host = host;
    options.port = port;
    options.dataFolder = accounts;
    options.accelerated = accelerated;
    options.cheats = cheats;
    options.battleTicks = battleTicks;
    options.contentPackPath = dataDir + "/live.bin";
    options.log = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    LocalServer server(options, TransportSettings::fromEnvironment());
    if (!server.start(error)) {
        std::fprintf(stderr, "kv_testpeer: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s:%d\n", host, server.getPort());
    std::fflush(stdout);
    waitForStopSignal(stopSignals);
    server.stop();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* host = "127.0.0.1";
    int32_t port = 0;
    int httpPort = -1;
    std::string gameData;
    std::string accounts;
    bool accelerated = false;
    bool cheats = false;
    int32_t battleTicks = 0;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--host") == 0 && k + 1 < argc) {
            host = argv[++k];
        } else if (std::strcmp(argv[k], "--port") == 0 && k + 1 < argc) {
            port = std::atoi(argv[++k]);
        } else if (std::strcmp(argv[k], "--game") == 0 && k + 1 < argc) {
            gameData = argv[++k];
        } else if (std::strcmp(argv[k], "--accounts") == 0 && k + 1 < argc) {
            accounts = argv[++k];
        } else if (std::strcmp(argv[k], "--accelerated") == 0) {
            accelerated = true;
        } else if (std::strcmp(argv[k], "--cheats") == 0) {
            cheats = true;
        } else if (std::strcmp(argv[k], "--battle-ticks") == 0 && k + 1 < argc) {
            char* end = nullptr;
            const long ticks = std::strtol(argv[++k], &end, 10);
            if (end == argv[k] || *end != '\0' || ticks < 0 || ticks > 1000000000) {
                std::fprintf(stderr, "kv_testpeer: --battle-ticks takes 0 to 1000000000\n");
                return 2;
            }
            battleTicks = int32_t(ticks);
        } else if (std::strcmp(argv[k], "--http-port") == 0 && k + 1 < argc) {
            httpPort = std::atoi(argv[++k]);
            if (httpPort < 0 || httpPort > 65535) {
                std::fprintf(stderr, "kv_testpeer: --http-port takes 0 to 65535\n");
                return 2;
            }
        } else {
            std::fprintf(stderr,
                         "usage: %s [--host HOST] [--port PORT] [--http-port PORT]\n"
                         "       %s --game DATA_DIR [--accounts DIR] [--accelerated] [--cheats] [--battle-ticks N]\n"
                         "          [--host HOST]\n"
                         "          [--port PORT]\n",
                         argv[0], argv[0]);
            return 2;
        }
    }
    // Block the stop signals before any thread starts, then wait for one.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    if (!gameData.empty())
        return runGameServer(host, port, gameData, accounts, accelerated, cheats, battleTicks, stopSignals);

    GamePeer peer(TransportSettings::fromEnvironment());
    // A server that runs for long keeps no copy of every frame.
    peer.setRecordFrames(false);
    peer.setCloseLogger([](const PeerCloseRecord& record) {
        std::printf("closed connection %d from %s: %s\n", record.connection, record.address.c_str(),
                    record.reason.c_str());
        std::fflush(stdout);
    });
    if (!peer.start(host, port)) {
        std::fprintf(stderr, "kv_testpeer: cannot listen on %s:%d\n", host, port);
        return 1;
    }
    std::printf("listening on %s:%d\n", host, peer.getPort());
    std::fflush(stdout);
    GamePeer::Handler print = [](PeerConnection& connection, const PeerFrame& frame) {
        std::printf("frame %d version %d, %zu bytes\n", frame.type, frame.version, frame.payload.size());
        std::fflush(stdout);
        if (frame.type == GamePeer::KEEP_ALIVE)
            connection.sendFrame(GamePeer::KEEP_ALIVE_REPLY, 0, {});
    };
    peer.onType(GamePeer::KEEP_ALIVE, print);
    peer.onOtherTypes(print);
    LoginScript logins(peer);
    logins.setKeepLogins(false);
    std::unique_ptr<localweb::LocalWebServer> web;
    if (httpPort >= 0) {
        web = std::make_unique<localweb::LocalWebServer>(httpPort);
        if (!web->ok()) {
            std::fprintf(stderr, "kv_testpeer: cannot serve http on 127.0.0.1:%d\n", httpPort);
            peer.stop();
            return 1;
        }
        PeerLoginReply reply;
        reply.contentUrl = web->contentBaseUrl();
        logins.setDefault(reply);
        std::printf("http on 127.0.0.1:%d\n", web->port());
        std::fflush(stdout);
    }
    waitForStopSignal(stopSignals);
    web.reset();
    peer.stop();
    return 0;
}
