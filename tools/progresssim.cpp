// kv_progresssim [options]
// Plays a new player's life on the sample rule set without a server: days
// or years of chests, card upgrades, clan requests and battles won at a
// fixed rate, then prints a summary and the final home's digest.
//
//   --days N | --years N      length of the run (default 7 days)
//   --win-rate P              percent of battles won, 0..100 (default 52)
//   --battles-per-day N       (default 12)
//   --donations-per-day N     (default 3)
//   --sleep-hours N           (default 6)
//   --no-clan                 no card requests or donations
//   --seed S                  the simulator's random seed (default 1)
//   --stop-score S            end the run when a battle would reach S
//   --stop-level L            end the run at experience level L
//   --log                     print the simulator's log lines
//   --json FILE               save the final home as JSON
//   --home FILE               start from this saved home (JSON) instead of a
//                             new player; a home that does not load is
//                             refused with its field and reason (exit 1)
//   --data DIR                read the packs from DIR (default: the build's)
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONParser.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "foundation/text/String.h"
#include "foundation/text/StringBuilder.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "logic/sim/LogicHomeDigest.h"
#include "logic/sim/LogicProgressSimulator.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Runs a progress simulation from the command line and reports where the player ends up. The
// options are parsed into one struct, the rule tables are loaded from the live pack, and a home
// joined to a new avatar is either filled from a saved file or reset by the simulator. The
// simulator then changes that home and avatar in place, so the closing figures and digest are read
// from them, while the battle, chest and donation counts come from the simulator itself. The rules
// must be loaded before the home is used and are unloaded after its teardown.
struct ProgressSimOptions {
    // Kept in 64 bits while parsing; the limits on --days and --years make the later cast to
    // int32_t lossless.
    int64_t seconds = 7LL * LogicProgressSimulator::SECONDS_PER_DAY;
    int32_t winRate = 52;
    int32_t battlesPerDay = 12;
    int32_t donationsPerDay = 3;
    int32_t sleepHours = 6;
    bool inClan = true;
    int32_t seed = 1;
    // The parser accepts -1 as the lowest value for both stop options, so the default can also be
    // given explicitly.
    int32_t stopScore = -1;
    int32_t stopLevel = -1;
    bool logging = false;
    std::string jsonPath;
    std::string homePath;
    std::string dataDir;
};

void printProgressSimUsage()
{
    std::fprintf(stderr, "usage: kv_progresssim [--days N | --years N] [--win-rate P] [--battles-per-day N]\n"
                         "       [--donations-per-day N] [--sleep-hours N] [--no-clan] [--seed S]\n"
                         "       [--stop-score S] [--stop-level L] [--log] [--json FILE] [--home FILE]\n"
                         "       [--data DIR]\n");
}

// Accepts a whole decimal number within low..high, both ends included, and leaves out untouched
// otherwise. "12x" is refused because end stops at the x, and an empty text because end never
// moves. A number too long for strtoll comes back as the largest or smallest long long, which lies
// outside the ranges used here.
bool parseProgressSimInt(const char* text, int64_t low, int64_t high, int64_t& out)
{
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// False (with a message) for an unknown option or a value out of range.
bool parseProgressSimOptions(int argc, char** argv, ProgressSimOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const char* name = argv[i];
        if (std::strcmp(name, "--no-clan") == 0) {
            options.inClan = false;
            continue;
        }
        if (std::strcmp(name, "--log") == 0) {
            options.logging = true;
            continue;
        }
        // Every option past this point takes a value, so a new option without one must be handled
        // above. An unknown word at the end of the line is therefore reported as needing a value.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "kv_progresssim: %s needs a value\n", name);
            return false;
        }
        const char* text = argv[++i];
        if (std::strcmp(name, "--json") == 0) {
            options.jsonPath = text;
            continue;
        }
        if (std::strcmp(name, "--home") == 0) {
            options.homePath = text;
            continue;
        }
        if (std::strcmp(name, "--data") == 0) {
            options.dataDir = text;
            continue;
        }
        int64_t value = 0;
        // The longest run whose seconds still fit in int32_t. With 86400 seconds a day that is
        // 24855 days, and 24855 / 365 limits --years to 68.
        const int64_t maxDays = INT32_MAX / LogicProgressSimulator::SECONDS_PER_DAY;
        // Tells a bad value from an unknown name. A matching name with a bad value sets ok to
        // false, so its branch is not entered, no later name matches, and the final else-if is
        // skipped too; the test after the chain then reports the value. If no name matches, ok is
        // still true and the option is reported as unknown.
        bool ok = true;
        if (std::strcmp(name, "--days") == 0 && (ok = parseProgressSimInt(text, 0, maxDays, value))) {
            options.seconds = value * LogicProgressSimulator::SECONDS_PER_DAY;
        } else if (std::strcmp(name, "--years") == 0 && (ok = parseProgressSimInt(text, 0, maxDays / 365, value))) {
            options.seconds = value * 365 * LogicProgressSimulator::SECONDS_PER_DAY;
        } else if (std::strcmp(name, "--win-rate") == 0 && (ok = parseProgressSimInt(text, 0, 100, value))) {
            options.winRate = static_cast<int32_t>(value);
        } else if (std::strcmp(name, "--battles-per-day") == 0 && (ok = parseProgressSimInt(text, 0, 1000, value))) {
            options.battlesPerDay = static_cast<int32_t>(value);
        } else if (std::strcmp(name, "--donations-per-day") == 0 && (ok = parseProgressSimInt(text, 0, 1000, value))) {
            options.donationsPerDay = static_cast<int32_t>(value);
        } else if (std::strcmp(name, "--sleep-hours") == 0 && (ok = parseProgressSimInt(text, 0, 24, value))) {
            options.sleepHours = static_cast<int32_t>(value);
        } else if (std::strcmp(name, "--seed") == 0 && (ok = parseProgressSimInt(text, INT32_MIN, INT32_MAX, value))) {
            options.seed = static_cast<int32_t>(value);
        } else if (std::strcmp(name, "--stop-score") == 0 && (ok = parseProgressSimInt(text, -1, INT32_MAX, value))) {
            options.stopScore = static_cast<int32_t>(value);
        } else if (std::strcmp(name, "--stop-level") == 0 && (ok = parseProgressSimInt(text, -1, INT32_MAX, value))) {
            options.stopLevel = static_cast<int32_t>(value);
        } else if (ok) {
            std::fprintf(stderr, "kv_progresssim: unknown option %s\n", name);
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "kv_progresssim: bad value for %s: %s\n", name, text);
            return false;
        }
    }
    return true;
}

bool loadProgressSimRules(const ProgressSimOptions& options)
{
    if (!options.dataDir.empty()) {
        // Has to happen before the open below, so that live.bin is looked for in the chosen
        // folder.
        f::File::setBundleDirectory(options.dataDir.c_str());
    }
    const int error = f::ResourcePack::open("live.bin", f::ResourcePack::SlotLive);
    if (error != 0) {
        std::fprintf(stderr, "kv_progresssim: cannot open live.bin in %s (error %d: %s)\n",
                     f::File::getBundleDirectory().c_str(), error, f::ResourcePack::describeError(error));
        return false;
    }
    const bool loaded = LogicStaticData::load();
    // The pack is needed only while the tables load, so the slot is closed on success and failure
    // alike.
    f::ResourcePack::close(f::ResourcePack::SlotLive);
    if (!loaded) {
        std::fprintf(stderr, "kv_progresssim: rules: %s\n", LogicStaticData::getLoadError());
    }
    return loaded;
}

bool saveProgressSimJson(const LogicGameHome& home, const std::string& path)
{
    LogicJSONObject object;
    home.saveToJSON(&object);
    StringBuilder builder;
    object.writeToString(builder);
    // The string from toString is owned here and freed on return.
    std::unique_ptr<String> text(builder.toString());
    std::ofstream out(path, std::ios::binary);
    // If the file could not be opened the stream is already in a failed state, this line writes
    // nothing, and the test below reports it.
    out << text->c_str() << '\n';
    if (!out) {
        std::fprintf(stderr, "kv_progresssim: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The saved home, checked as the client checks it; false with the reason.
bool loadProgressSimHome(LogicGameHome& home, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read from the stream buffer directly and do not set the stream's eof flag, so
    // a normal read leaves it good. A file that did not open has the fail flag without eof and is
    // caught here.
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "kv_progresssim: cannot read %s\n", path.c_str());
        return false;
    }
    // The parsed object belongs to this function and is freed when it returns; null means the text
    // did not parse as an object.
    std::unique_ptr<LogicJSONObject> object(LogicJSONParser::parseObject(String(text.c_str())));
    if (object == nullptr) {
        std::fprintf(stderr, "kv_progresssim: %s: not a JSON object\n", path.c_str());
        return false;
    }
    const bool loaded = home.loadFromJSON(object.get());
    if (!loaded) {
        std::fprintf(stderr, "kv_progresssim: %s refused: %s\n", path.c_str(), home.getLoadRefusal().text().c_str());
    }
    return loaded;
}

// Has the shape the simulator's log sink expects; the second argument is the context pointer,
// which main passes as null.
void printProgressSimLine(const char* line, void*)
{
    std::printf("%s\n", line);
}

} // namespace

int main(int argc, char** argv)
{
    ProgressSimOptions options;
    if (!parseProgressSimOptions(argc, argv, options)) {
        printProgressSimUsage();
        return 2;
    }
    if (!loadProgressSimRules(options)) {
        return 1;
    }
    // Declared before the home, which is given only a raw pointer to it, so the avatar is
    // destroyed after the home on every return path.
    std::unique_ptr<LogicClientAvatar> avatar(LogicClientAvatar::createNewAvatar());
    auto home = std::make_unique<LogicGameHome>();
    home->setAvatar(avatar.get());
    if (!options.homePath.empty() && !loadProgressSimHome(*home, options.homePath)) {
        // The unique_ptr only deletes the home, so this early exit has to make the destruct and
        // unload calls itself, as the normal end does.
        home->destruct();
        LogicStaticData::unload();
        return 1;
    }
    int32_t failed = 0;
    {
        // The simulator works on a reference to the home, so this block ends its life before the
        // home is torn down. Its own counters must be read inside the block, and the failure count
        // is copied out for printing later.
        LogicProgressSimulator simulator(*home);
        simulator.setRandomSeed(options.seed);
        simulator.setLogging(options.logging);
        simulator.setLogSink(printProgressSimLine, nullptr);
        simulator.setWinRate(options.winRate);
        simulator.setBattlesPerDay(options.battlesPerDay);
        simulator.setDonationsPerDay(options.donationsPerDay);
        simulator.setSleepHours(options.sleepHours);
        simulator.setInClan(options.inClan);
        simulator.setStopScore(options.stopScore);
        simulator.setStopExpLevel(options.stopLevel);
        // A home loaded from a file skips the reset, so the run continues from the saved state.
        if (options.homePath.empty()) {
            simulator.resetToNewPlayer();
        }
        // With --days 0 nothing is simulated, and the output describes the starting home as it
        // stands. Together with --home this gives the digest of a saved file.
        if (options.seconds > 0) {
            simulator.run(static_cast<int32_t>(options.seconds));
        }
        // Whole days only, as the division drops a started day: at 86400 seconds a day, 200000
        // elapsed seconds print as 2.
        std::printf("days %d%s\n", simulator.getElapsedSeconds() / LogicProgressSimulator::SECONDS_PER_DAY,
                    simulator.isStopped() ? " (stopped)" : "");
        std::printf("battles %d\n", simulator.getBattleCount());
        std::printf("chests %d\n", simulator.getChestsOpened());
        std::printf("donations %d\n", simulator.getDonations());
        failed = simulator.getFailedCommandCount();
    }
    // The total is the sum of two avatar counters, so 40 and 5 print as 45.
    const int32_t wins = avatar->getBattleWinCount() + avatar->getExtraCounter(1);
    std::printf("wins %d\n", wins);
    std::printf("losses %d\n", avatar->getBattleLoseCount());
    std::printf("score %d\n", avatar->getScore());
    std::printf("arena %d\n", avatar->getArena());
    std::printf("level %d\n", avatar->getExpLevel());
    std::printf("gold %d\n", avatar->getGold());
    std::printf("cards %d\n", home->getSpellCount());
    std::printf("failed commands %d\n", failed);
    // Padded with zeros to 16 hex digits, so digests of different runs compare as plain text; 0xab
    // prints as 00000000000000ab.
    std::printf("digest %016" PRIx64 "\n", LogicHomeDigest::compute(*home, avatar.get()));
    int status = 0;
    // A failed save changes only the exit code: the summary is already printed and the teardown
    // below still runs.
    if (!options.jsonPath.empty() && !saveProgressSimJson(*home, options.jsonPath)) {
        status = 1;
    }
    home->destruct();
    home.reset();
    LogicStaticData::unload();
    return status;
}
