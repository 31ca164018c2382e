// Headless run of the client: opens the packed data, loads the language and
// the static rules, encodes a record the way the wire does, and runs the
// deterministic physics. Prints what it did and a digest of the results, so
// two runs (or two compilers) can be compared at a glance. With --server
// HOST:PORT it then logs in to that game server (kv_testpeer is one) and
// prints the outcome, which the digest leaves out.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include "app/core/AppSettings.h"
#include "app/core/StartupCheck.h"
#include "app/analytics/AnalyticsRun.h"
#include "battle/match/ReplayReader.h"
#include "battle/runner/HeadlessBattle.h"
#include "foundation/system/AppError.h"
#include "foundation/system/File.h"
#include "foundation/localisation/Localization.h"
#include "foundation/data/tables/LogicArenaData.h"
#include "foundation/util/Fnv1a.h"
#include "foundation/util/LogicRandom.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicUnitData.h"
#include "foundation/util/MD5.h"
#include "logic/commands/debug/LogicDebugCommand.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/text/String.h"
#include "physics/dynamics/b2Body.h"
#include "platform/analytics/Analytics.h"
#include "physics/collision/b2Collision.h"
#include "physics/collision/shapes/b2EdgeShape.h"
#include "physics/dynamics/b2Fixture.h"
#include "physics/common/b2Math.h"
#include "physics/common/b2Timer.h"
#include "physics/collision/shapes/b2PolygonShape.h"
#include "physics/dynamics/b2World.h"
#include "codec/ByteStream.h"
#include "protocol/session/FixedDeviceIdentity.h"
#include "protocol/session/MemoryKeyStore.h"
#include "protocol/session/MessageManager.h"
#include "protocol/session/Session.h"
#include "protocol/session/SessionCallbacks.h"
#include "protocol/session/SessionServices.h"
#include "protocol/session/ZentharInitData.h"

namespace {

// FNV-1a over everything the run computes. It starts from its own value, not
// the standard basis, so digests printed by earlier runs still compare.
using Digest = Fnv1a64;
constexpr uint64_t kDigestStart = 1469598103934665603ull;

// Opens the five packs and checks each whole, checksum included (the
// game's own start-up rule).
bool openPacks()
{
    std::printf("data: %s\n", f::File::getBundleDirectory().c_str());
    return kv::StartupCheck::openPacks(stdout);
}

// Hashes the texts in index order, so the digest changes with their wording and with their order.
// A failed load still runs through the loop, but main then stops before the digest is printed.
bool showLanguage(Digest& digest)
{
    // English, or a whole language instead when its pack is refused.
    const int32_t shown = kv::Localization::loadWithFallback(0, f::ResourcePack::SlotLive);
    // Only NO_LANGUAGE counts as a failure. A fallback language passes, and the line below then
    // prints the code of the language that was really loaded.
    const bool whole = shown != kv::Localization::NO_LANGUAGE;
    const int32_t count = kv::Localization::getTextCount();
    std::printf("language %s: %d texts%s\n", whole ? kv::Localization::getLanguageCode(shown) : "en", count,
                whole ? "" : ", FAILED");
    for (int32_t i = 0; i < count; ++i) {
        const String& text = kv::Localization::getStoredText(i);
        digest.addBytes(text.c_str(), static_cast<size_t>(text.getByteLength()));
    }
    return whole;
}

// Counts the usable entries of both tables and hashes one value from each: the needed points of an
// arena and the rarity of a unit. Other columns can change without changing the digest.
bool showRules(Digest& digest)
{
    if (!LogicStaticData::load()) {
        std::printf("static rules: FAILED (%s)\n", LogicStaticData::getLoadError());
        return false;
    }
    int32_t arenas = 0;
    int32_t units = 0;
    for (int32_t i = 0; i < LogicStaticData::ARENA_COUNT; ++i) {
        // An empty slot is skipped: it is not counted and adds nothing to the digest.
        if (const LogicArenaData* arena = LogicStaticData::getArena(i)) {
            ++arenas;
            digest.addInt64(arena->m_neededPoints);
        }
    }
    for (int32_t i = 0; i < LogicStaticData::UNIT_COUNT; ++i) {
        const LogicUnitData* unit = LogicStaticData::getUnit(i);
        // A unit needs more than a non-null pointer, because a slot can hold an entry that is not
        // marked present.
        if (unit && unit->m_present) {
            ++units;
            digest.addInt64(unit->m_rarity);
        }
    }
    std::printf("static rules: %d arenas, %d units\n", arenas, units);
    return true;
}

// Writes a string, sixteen variable-length integers and a boolean, then hashes the bytes and the
// stream's checksum. Only the string is read back, and the outcome is printed without affecting
// the exit code.
void showCodec(Digest& digest)
{
    // A record in the wire form, read back, with the running checksum.
    LogicRandom random;
    // A fixed seed gives the same sixteen numbers in each run, without which two digests could not
    // be compared.
    random.setIteratedRandomSeed(20261214);
    ByteStream stream(64);
    const String name("Korvane");
    stream.writeString(&name);
    for (int i = 0; i < 16; ++i) {
        // Taking away 524288, half of the bound 1048576, centres the numbers on zero, so that
        // negative values are encoded too. A draw of 0, for example, is written as -524288.
        stream.writeVInt(random.rand(1 << 20) - (1 << 19));
    }
    stream.writeBoolean(true);
    // Taken right after the last write, so it is the length of the record. The hash and the reader
    // below both depend on it.
    const int32_t bytes = stream.getOffset();
    digest.addBytes(stream.getByteArray(), static_cast<size_t>(bytes));
    digest.addInt64(stream.getCheckSum());

    ByteStream reader(stream.getByteArray(), bytes);
    // The string read back belongs to this method, which deletes it after the comparison. It may
    // be null, hence the test before equals; deleting null does nothing.
    String* back = reader.readString(900000);
    const bool same = back && back->equals(name);
    delete back;
    std::printf("wire record: %d bytes, checksum %d, read back %s\n", bytes, stream.getCheckSum(),
                same && !reader.hasReadError() ? "ok" : "FAILED");

    MD5 md5(String("korvane"));
    std::printf("md5(korvane) = %s\n", md5.hexdigest().c_str());
}

// No world is stepped here. Box A stays at the origin while box B is placed on a computed path, so
// each step tests the collision routine alone and owes nothing to the step before.
void showPhysics(Digest& digest)
{
    // Two boxes sliding into each other: the contact manifold every step.
    b2PolygonShape boxA;
    b2PolygonShape boxB;
    boxA.SetAsBox(b2Fixed::fromInt(1), b2Fixed::fromInt(1));
    // SetAsBox takes half sizes, and a raw value of 65536 is 1.0. Raw 32768 is therefore 0.5,
    // which makes box B 2 wide and 1 high, against 2 by 2 for box A.
    boxB.SetAsBox(b2Fixed::fromInt(1), b2Fixed::fromRaw(32768));
    int32_t touching = 0;
    for (int step = 0; step < 120; ++step) {
        b2Transform xfA;
        b2Transform xfB;
        xfA.SetIdentity();
        // Box B moves left, rises and turns, in exact integer steps. At step 0 it is at (4, 0)
        // with no rotation; at step 64 the raw values are 131072, 32768 and 25600, that is (2,
        // 0.5) turned by about 0.39 radians; at step 119 x is down to about 0.28.
        xfB.Set(b2Vec2(b2Fixed::fromRaw(4 * 65536 - step * 2048), b2Fixed::fromRaw(step * 512)),
                b2Fixed::fromRaw(step * 400));
        b2Manifold manifold;
        b2CollidePolygons(&manifold, &boxA, xfA, &boxB, xfB);
        touching += manifold.pointCount > 0 ? 1 : 0;
        // Only the first pointCount entries describe contacts, so the loop must not run over the
        // whole array.
        for (int32_t i = 0; i < manifold.pointCount; ++i) {
            digest.addInt64(manifold.points[i].localPoint.x.raw());
            digest.addInt64(manifold.points[i].localPoint.y.raw());
        }
        digest.addInt64(manifold.localNormal.x.raw());
        digest.addInt64(manifold.localNormal.y.raw());
    }
    std::printf("physics: 120 collision steps, touching in %d\n", touching);
}

void showWorld(Digest& digest)
{
    // A pyramid of 10 rows of boxes, stepped for 10 s the way a battle steps.
    b2World world(b2Vec2(b2Fixed(), b2Fixed::fromInt(-10)));
    // A default body definition is a static body, so the ground stays in place under the pyramid.
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2EdgeShape edge;
    edge.Set(b2Vec2(b2Fixed::fromInt(-40), b2Fixed()), b2Vec2(b2Fixed::fromInt(40), b2Fixed()));
    ground->CreateFixture(&edge, b2Fixed());

    // Half a unit: the boxes are 1 by 1, and the centres of the bottom row lie at 0.5, which puts
    // their lower sides exactly on the ground line at y = 0.
    const b2Fixed half = b2Fixed::fromRaw(32768);
    b2PolygonShape box;
    box.SetAsBox(half, half);
    b2FixtureDef fixtureDef;
    // One shape and one definition serve all the boxes, because CreateFixture makes its own copy
    // of the shape.
    fixtureDef.shape = &box;
    fixtureDef.density = b2Fixed::fromInt(1);
    fixtureDef.friction = b2Fixed::fromRaw(39322);
    const int rows = 10;
    for (int row = 0; row < rows; ++row) {
        // Row 0 has 10 boxes and row 9 has 1, which makes 55. In row 0 the first x is -368640 raw,
        // or -5.625, and the tenth is 294912, or 4.5. Row 1 starts 36864 raw further right, at
        // -5.0625, so each of its boxes sits over a gap.
        for (int i = 0; i < rows - row; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            // Boxes 1.125 apart, each row shifted by half a step and raised by one.
            def.position.Set(b2Fixed::fromRaw(-rows * 36864 + row * 36864 + i * 73728),
                             b2Fixed::fromRaw(half.raw() + row * 65536));
            world.CreateBody(&def)->CreateFixture(&fixtureDef);
        }
    }
    // 1/60 s is 1092.27 in raw units and is cut to 1092, so the 600 steps cover about 9.998 s.
    const b2Fixed dt = b2Fixed::fromRaw(1092);
    for (int step = 0; step < 600; ++step) {
        world.Step(dt, 8, 1, 1);
    }
    int32_t awake = 0;
    // Starts at ground level and follows the highest body centre, not its upper side. For the
    // pyramid as built that would be 9.5, so a much lower printed value means that it collapsed.
    int32_t topRaw = 0;
    // The order of the world's list goes into the digest, so creating the bodies in another order
    // changes it even if they come to rest in the same places. The ground body is in the list as
    // well.
    for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
        awake += body->IsAwake() ? 1 : 0;
        if (body->GetPosition().y.raw() > topRaw) {
            topRaw = body->GetPosition().y.raw();
        }
        digest.addInt64(body->GetPosition().x.raw());
        digest.addInt64(body->GetPosition().y.raw());
        digest.addInt64(body->GetAngle().raw());
        digest.addInt64(body->GetLinearVelocity().x.raw());
        digest.addInt64(body->GetLinearVelocity().y.raw());
    }
    // The division into a double is for printing only; the digest took the raw integers, which
    // keeps floating point out of the comparison.
    std::printf("world: %d bodies after 600 steps, %d awake, top at y = %.3f\n", world.GetBodyCount(), awake,
                topRaw / 65536.0);
}

// Logs in to host:port as a first-time player, frame by frame at 60 Hz for
// at most ten seconds; true when the server accepted the login.
bool runSession(const std::string& server)
{
    std::string host;
    std::string port;
    // The address is checked before anything is registered, so this early return has nothing to
    // undo.
    if (!kv::splitServerAddress(server, host, port)) {
        std::printf("session: --server wants HOST:PORT, not \"%s\"\n", server.c_str());
        return false;
    }
    // The key store and the identity live on this stack frame and the services hold plain pointers
    // to them, so they must be unregistered before the method returns.
    Zenthar::MemoryKeyStore keyStore;
    Zenthar::FixedDeviceIdentity identity;
    Zenthar::SessionServices services;
    services.keyStore = &keyStore;
    services.identity = &identity;
    Zenthar::setServices(services);
    bool loggedIn = false;
    int32_t connectionCode = -1;
    // The callback writes to local variables through references and must be cleared before they go
    // out of scope. Kind 3 reports the login. Kind 2 carries a connection code, of which the first
    // non-negative one is kept and later ones are ignored.
    Zenthar::setSessionEventCallback([&](int32_t kind, int32_t a, int32_t) {
        if (kind == 3)
            loggedIn = true;
        else if (kind == 2 && connectionCode < 0)
            connectionCode = a;
    });
    ZentharInitData data;
    data.environment = Zenthar::ENVIRONMENT_PROD;
    // The pointer refers to the local string, which must stay unchanged and alive while the
    // session can still read it.
    data.host = host.c_str();
    data.overrideHost = host.c_str();
    data.overridePorts.push_back(String(port.c_str()));
    data.transport = TransportSettings::fromEnvironment();
    Zenthar::init(data);
    constexpr float kFrame = 1.0f / 60.0f;
    // Stops at whichever comes first: the login, a connection code or 600 frames. 600 frames of
    // 1/60 s make 10 s of session time; real time runs a little longer, since the work of each
    // frame comes on top of the sleep.
    for (int frame = 0; frame < 600 && !loggedIn && connectionCode < 0; ++frame) {
        Zenthar::update(Zenthar::UPDATE_TURN | Zenthar::UPDATE_CONNECTION, kFrame);
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
    // The login is tested first, so it wins if a connection code arrived in the same update.
    if (loggedIn) {
        std::printf("session: logged in to %s as %s\n", server.c_str(),
                    Zenthar::getMessageManager()->getAccountIdText().c_str());
    } else if (connectionCode >= 0) {
        std::printf("session: no login at %s (connection code %d)\n", server.c_str(), connectionCode);
    } else {
        std::printf("session: no answer from %s in 10 s\n", server.c_str());
    }
    // The session is stopped while its callback and services still exist. Then the callback is
    // removed, and last the services are replaced by empty ones, so nothing keeps a reference to
    // the locals of this method.
    Zenthar::stop(Zenthar::STOP_FULL);
    Zenthar::clearCallbacks();
    Zenthar::setServices(Zenthar::SessionServices());
    return loggedIn;
}

// Options of the battle stage.
struct BattleArgs {
    kv::HeadlessBattleOptions options;
    std::string replayFile;
    std::string recordFile;
    int32_t battles = 0; // a series of seeded battles instead of the one
    int32_t jobs = 1;    // threads playing the series
    bool valid = true;
};

// Reads up to eight comma-separated unit numbers from 0 to 99 and fills the remaining places with
// -1. "3,14" gives 3, 14 and six times -1. On false the deck may be partly overwritten, so the
// caller must not use it.
bool parseDeck(const char* text, int32_t deck[8])
{
    int count = 0;
    const char* p = text;
    while (*p != '\0' && count < 8) {
        char* end = nullptr;
        const long unit = std::strtol(p, &end, 10);
        // Catches a place without a number: in "3,,14" the second read starts at a comma, consumes
        // nothing and leaves end equal to p.
        if (end == p || unit < 0 || unit > 99) {
            return false;
        }
        deck[count++] = static_cast<int32_t>(unit);
        p = *end == ',' ? end + 1 : end;
        // Looks at end, not at p, which has already moved on: a number may be followed only by a
        // comma or the end of the text, so "3x" is refused.
        if (*end != ',' && *end != '\0') {
            return false;
        }
    }
    for (int i = count; i < 8; ++i) {
        deck[i] = -1;
    }
    // Text left over after eight numbers means that the deck is too long, and an empty text has no
    // unit at all; both are refused. A comma after the last number is accepted.
    return count > 0 && *p == '\0';
}

// Reads the options as pairs of key and value. A bad option clears valid but does not end the
// loop, so one run names each unknown option.
BattleArgs parseBattleArgs(int argc, char** argv)
{
    BattleArgs args;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // main reads these three itself; here their values only have to be stepped over, or they
        // would be taken for unknown options.
        if ((key == "--data" || key == "--server" || key == "--analytics") && value != nullptr) {
            ++i;
        } else if (key == "--seed" && value != nullptr) {
            args.options.seed = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
            ++i;
        } else if (key == "--level" && value != nullptr) {
            args.options.level = static_cast<int32_t>(std::strtol(value, nullptr, 10));
            ++i;
        } else if ((key == "--deck0" || key == "--deck1") && value != nullptr) {
            // parseDeck stands before the old flag, so it runs even when an earlier option was
            // bad, and the flag, once false, stays false.
            args.valid = parseDeck(value, args.options.decks[key == "--deck1" ? 1 : 0]) && args.valid;
            ++i;
        } else if (key == "--battles" && value != nullptr) {
            char* end = nullptr;
            const long count = std::strtol(value, &end, 10);
            // The test on end refuses trailing text such as "10x", and an empty value reads as 0
            // and fails the lower bound. The range is checked on the long, before the cast, so a
            // huge number cannot wrap into a valid count.
            args.valid = *end == '\0' && count >= 1 && count <= 1000000 && args.valid;
            args.battles = static_cast<int32_t>(count);
            ++i;
        } else if (key == "--jobs" && value != nullptr) {
            char* end = nullptr;
            const long jobs = std::strtol(value, &end, 10);
            args.valid = *end == '\0' && jobs >= 1 && jobs <= 256 && args.valid;
            args.jobs = static_cast<int32_t>(jobs);
            ++i;
        } else if (key == "--max-ticks" && value != nullptr) {
            char* end = nullptr;
            const long ticks = std::strtol(value, &end, 10);
            args.valid = *end == '\0' && ticks >= 1 && ticks <= 200000 && args.valid;
            args.options.maxTicks = static_cast<int32_t>(ticks);
            ++i;
        } else if (key == "--rating" && value != nullptr) {
            const int32_t rating = static_cast<int32_t>(std::strtol(value, nullptr, 10));
            args.options.ratings[0] = rating;
            args.options.ratings[1] = rating;
            ++i;
        } else if (key == "--replay" && value != nullptr) {
            args.replayFile = value;
            ++i;
        } else if (key == "--record" && value != nullptr) {
            args.recordFile = value;
            ++i;
        } else {
            // A known option given last without its value also ends up here, because each branch
            // above requires one.
            std::printf("unknown option %s\n", key.c_str());
            args.valid = false;
        }
    }
    return args;
}

void printBattle(const char* what, const kv::HeadlessBattleResult& r)
{
    std::printf("%s: winner %d, crowns %d-%d, %d ticks, %d plays, checksum %u, tick digest %016" PRIx64 "\n", what,
                r.winner, r.crowns[0], r.crowns[1], r.ticks, r.plays, r.finalChecksum, r.checksumDigest);
}

// N seeded battles of the default AI against itself, one digest over all.
bool showSeries(const BattleArgs& args)
{
    // Timed from here, after the packs and rules loaded: ticks per second of
    // processor time and the share of it in world steps.
    const auto cpuSeconds = [] {
        // Processor time is summed over the threads of the process, so playing with more jobs does
        // not by itself raise the speed printed below.
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    };
    // The physics clock runs only during the series, and its total is read after it has been
    // stopped.
    b2StepClock::SetRunning(true);
    const double start = cpuSeconds();
    kv::HeadlessBattleOptions options = args.options;
    options.timed = true;
    const kv::HeadlessBattle::Series series = kv::HeadlessBattle::runSeries(options, args.battles, args.jobs);
    // The small floor keeps the divisions below from dividing by zero.
    const double spent = std::max(cpuSeconds() - start, 1e-9);
    b2StepClock::SetRunning(false);
    std::printf("battles: %d from seed %u, wins %d-%d, %d draws, %lld ticks, %lld plays, %d refused, "
                "checksum digest %016" PRIx64 "\n",
                series.battles, args.options.seed, series.wins[0], series.wins[1], series.draws,
                static_cast<long long>(series.ticks), static_cast<long long>(series.plays), series.failed,
                series.digest);
    const int32_t played = series.battles - series.failed;
    // The index is the lead in crowns. Index 0 is part of the sum but is not printed, so the three
    // printed numbers can add up to less than the total.
    const int32_t regular =
        series.regularWins[0] + series.regularWins[1] + series.regularWins[2] + series.regularWins[3];
    std::printf("decided in regular time: %d of %d (%.0f%%), by 1, 2 and 3 crowns: %d, %d, %d; "
                "into overtime: %d\n",
                regular, played, played > 0 ? 100.0 * regular / played : 0.0, series.regularWins[1],
                series.regularWins[2], series.regularWins[3], series.overtimes);
    // 60 ticks are one second of play. 180000 ticks in 2 s of processor time, for example, are
    // 90000 ticks per second, or 1500 times real time.
    std::printf("battle speed: %.0f ticks per second of processor time (%.0fx real time), %.1f%% in physics steps\n",
                static_cast<double>(series.ticks) / spent, static_cast<double>(series.ticks) / 60.0 / spent,
                100.0 * static_cast<double>(b2StepClock::Nanoseconds()) * 1e-9 / spent);
    // The ticks alone (each battle's set-up left out), summed over the threads.
    const kv::HeadlessBattleTiming& t = series.timing;
    // Here ticks is a time in seconds, while series.ticks is a count. Zero means that nothing was
    // timed, and the shares would divide by it. With 4 s of ticks, percent is 25, so 1 s of
    // physics prints as 25%.
    if (t.ticks > 0.0) {
        const double percent = 100.0 / t.ticks;
        std::printf("battle ticks: %.0f ticks per second net of start-up (%.0fx real time): physics %.1f%%, "
                    "units and rules %.1f%%, AI %.1f%%, checksum %.1f%%\n",
                    static_cast<double>(series.ticks) / t.ticks, static_cast<double>(series.ticks) / 60.0 / t.ticks,
                    t.physics * percent, t.unitsAndRules() * percent, t.ai * percent, t.checksum * percent);
    }
    return series.failed == 0;
}

// A recording from a file: a regular file read whole, or false with why.
bool readReplayFile(const std::string& path, std::vector<uint8_t>& out, std::string& why)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        // A missing file comes with an error code; a directory exists and gives none, hence the
        // second text.
        why = error ? error.message() : "not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot open";
        return false;
    }
    // The file is loaded into memory whole, so a very large one can fail to allocate; the
    // exception becomes an ordinary refusal with its text as the reason.
    try {
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
    if (in.bad()) {
        why = "read error";
        return false;
    }
    return true;
}

// The default AI against itself on the seed; then the seeded online battle
// of random players and its recording replayed, which must agree.
bool showBattle(Digest& digest, const BattleArgs& args)
{
    std::string error;
    // Once this has succeeded, each way out below must call releaseData; a failed load returns
    // without it.
    if (!kv::HeadlessBattle::loadData(error)) {
        std::printf("battle: FAILED (%s)\n", error.c_str());
        return false;
    }
    // A series replaces the single battle, the online battle and the replay. It prints its own
    // digest and adds nothing to that of the run.
    if (args.battles > 0) {
        const bool whole = showSeries(args);
        kv::HeadlessBattle::releaseData();
        return whole;
    }
    std::vector<uint8_t> recording;
    kv::HeadlessBattleResult played;
    bool ok = true;
    if (args.replayFile.empty()) {
        kv::Analytics::logMatchFound("1v1", 0.0f);
        const kv::HeadlessBattleResult first = kv::HeadlessBattle::run(args.options);
        // A non-zero result means that the battle could not be set up, so there are no crowns or
        // ticks worth printing.
        if (first.prepareResult != 0) {
            std::printf("battle: FAILED (level %d refused, code %d: %s)\n", args.options.level, first.prepareResult,
                        first.prepareError.c_str());
            kv::HeadlessBattle::releaseData();
            return false;
        }
        std::printf("battle: seed %u, level %d, default AI against default AI\n", args.options.seed,
                    args.options.level);
        printBattle("battle", first);
        // The local player is player 0.
        kv::Analytics::logBattleResult(first.crowns[0], first.crowns[1], first.ticks);
        digest.addInt64(static_cast<int64_t>(first.checksumDigest));
    }
    // Keeps the seed, level, decks and tick limit of the command line and changes only who plays.
    kv::HeadlessBattleOptions online = args.options;
    online.players = kv::HeadlessBattleOptions::RANDOM_ONLINE;
    if (!args.replayFile.empty()) {
        std::string why;
        if (!readReplayFile(args.replayFile, recording, why)) {
            std::printf("replay: cannot read %s (%s)\n", args.replayFile.c_str(), why.c_str());
            kv::HeadlessBattle::releaseData();
            return false;
        }
    } else {
        played = kv::HeadlessBattle::run(online);
        printBattle("online battle", played);
        recording = played.recording;
        if (!args.recordFile.empty()) {
            std::ofstream out(args.recordFile, std::ios::binary);
            out.write(reinterpret_cast<const char*>(recording.data()), static_cast<std::streamsize>(recording.size()));
            // A file that could not be opened is noticed here too, since its stream has already
            // failed. The replay still runs from memory, and ok carries the failure to the return
            // value.
            ok = out.good() && ok;
            std::printf("recording: %zu bytes to %s%s\n", recording.size(), args.recordFile.c_str(), ok ? "" : " FAILED");
        }
    }
    kv::HeadlessBattleOptions replayOptions = online;
    // The options hold only a pointer, so the recording must outlive the run below.
    replayOptions.replay = &recording;
    const kv::HeadlessBattleResult replayed = kv::HeadlessBattle::run(replayOptions);
    // A recording that cannot be read is told apart from a level that cannot be set up, because
    // the two have different causes.
    if (replayed.replayError != 0) {
        std::printf("replay: REFUSED (stream error %d: %s)\n", replayed.replayError,
                    kv::ReplayReader::describe(replayed.replayError));
        ok = false;
    } else if (replayed.prepareResult != 0) {
        std::printf("replay: FAILED (level refused, code %d)\n", replayed.prepareResult);
        ok = false;
    } else {
        printBattle("replay", replayed);
    }
    if (args.replayFile.empty()) {
        // Both the digest of the tick checksums and the number of ticks must agree. A recording
        // from a file has no battle of this run to be compared with, so it only has to play
        // through.
        const bool same = replayed.checksumDigest == played.checksumDigest && replayed.ticks == played.ticks;
        std::printf("replay matches: %s\n", same ? "yes" : "NO");
        ok = ok && same;
        digest.addInt64(static_cast<int64_t>(played.checksumDigest));
    }
    kv::HeadlessBattle::releaseData();
    return ok;
}

} // namespace

// Returns 2 for bad options, 1 when loading, the battle or the login fails, and 0 otherwise.
int main(int argc, char** argv)
{
    std::string server;
    std::string analyticsFolder;
    // Each option takes exactly one value, so the keys stand at 1, 3, 5 and so on. This runs
    // before the options are checked, but a line that breaks the pairing is refused below before
    // anything is loaded.
    for (int k = 1; k + 1 < argc; k += 2) {
        if (std::strcmp(argv[k], "--data") == 0) {
            f::File::setBundleDirectory(argv[k + 1]);
        } else if (std::strcmp(argv[k], "--server") == 0) {
            server = argv[k + 1];
        } else if (std::strcmp(argv[k], "--analytics") == 0) {
            analyticsFolder = argv[k + 1];
        }
    }
    const BattleArgs battleArgs = parseBattleArgs(argc, argv);
    if (!battleArgs.valid) {
        std::printf("usage: kv_headless [--data DIR] [--seed N] [--level N] [--deck0 u,u,...] [--deck1 u,u,...] [--max-ticks N] "
                    "[--rating N] [--battles N] [--jobs N] [--record FILE] [--replay FILE] [--server HOST:PORT] "
                    "[--analytics DIR]\n");
        return 2;
    }
    // Must come before the packs are opened, so that reports made while loading are there to be
    // printed afterwards.
    kv::StartupCheck::collectReports();
    // A release build runs against production: the debug command refuses there.
    LogicDebugCommand::setProductionQuery(&LogicDebugCommand::isProductionBuild);
    std::printf("korvane headless run\n");
    // The analytics records of the run, one JSON-lines file per service.
    const kv::AnalyticsRun analytics(analyticsFolder);
    // The stages feed one digest in a fixed order: language, rules, codec, physics, world,
    // battles. Reordering them changes the result even if each computes the same values.
    Digest digest(kDigestStart);
    // Every loader runs even after a failure, so one run names every fault.
    bool ok = openPacks();
    // The call must stay on the left of &&; on the right it would be skipped once ok is false.
    ok = showLanguage(digest) && ok;
    ok = showRules(digest) && ok;
    const std::vector<std::string> reported = kv::StartupCheck::reports();
    if (!reported.empty()) {
        std::printf("reported:\n");
        for (const std::string& line : reported) {
            std::printf("  %s\n", line.c_str());
        }
    }
    if (!ok) {
        // Nothing computed from damaged data would mean anything.
        std::printf("failed: the data did not load whole\n");
        return 1;
    }
    showCodec(digest);
    showPhysics(digest);
    showWorld(digest);
    if (!showBattle(digest, battleArgs)) {
        std::printf("failed: the battle did not run whole\n");
        return 1;
    }
    // Printed before the login, so the digest is available even when the server cannot be reached.
    std::printf("digest %016" PRIx64 "\n", digest.value());
    if (!server.empty() && !runSession(server)) {
        return 1;
    }
    std::printf("done\n");
    return 0;
}
