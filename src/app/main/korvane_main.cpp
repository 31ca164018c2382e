// korvane: the game. An SDL2 window with an OpenGL ES 2.0 context over the
// desktop shell, or SDL's offscreen driver with --headless or without a
// display (the same code path). Without --server HOST:PORT it starts the
// local server in this process on an ephemeral loopback port. Options of its
// own (the shell's --width, --height, --headless, --script FILE, --frames N
// and the rest pass through):
//   --server HOST:PORT       play on another server
//   --screenshot-at NAME:T   write NAME.png when T happens: state:CLASS (a
//                            state entered; CLASS+N: N frames after),
//                            mark:MARK[+N] (a script mark raised),
//                            tick:N (a battle tick), frame:N, script:N
//                            (frame N less the frames script waits held)
//   --screenshot-dir DIR     where the pictures go (default ".")
//   --autoplay               the built-in AI plays our side through the
//                            card and sling input a person uses, and the
//                            rest of the flow is answered as a player would
//   --autoplay-battles       only the battles are played for us
//   --accelerated            the local server's battles follow the client's
//                            ticks as fast as both compute (no 60 Hz pacing);
//                            headless, one tick a frame, and a script's
//                            clock counts the battle's ticks while it runs
//   --draw-all-frames        a headless run draws every frame to its window
//                            (to time them as a window's); otherwise only the
//                            frames it takes a picture of reach the window
//   --cheats                 the local server runs the players' debug
//                            commands (the cheats menu, "debug push 49")
//   --friend-challenges      a sample clan friend challenges the player to
//                            a friendly battle after the player's first look
//                            at the sample clan (the clan tab)
//   --fullscreen             the window covers the desktop
//   --link-code HIGH-LOW     the local server's accounts (this user's) give
//                            that account a device link code, printed as
//                            "link code for account HIGH-LOW: CODE"; then
//                            the run ends (another device enters the code)
//   --expect-flow            the run ends once login, hub, matchmaking,
//                            results and the hub again were entered, and
//                            exits 3 when it ended before that
//   --data DIR               the packs folder
//   --seed N                 the local server's first battle seed, also its
//                            chests' draw (default: a new one each battle,
//                            counted with its saves; chests by their tick)
//   --shop-date SECONDS      the time (seconds since 1970, UTC) the local
//                            server's shop clock starts at, in place of the
//                            clock's (the deals then stay the same)
//   --battle-ticks N         the local server ends its battles after N ticks
//                            (0: by the match's own end)
//   --opponent-wait MS       how long the local server keeps a searching
//                            player for a second client before the AI (2000)
//   --challenge-wait MS      how long a friendly battle posted to the clan
//                            stands open before the local server's AI takes it (0)
//   --damaged-replays        the local server sends its stored replays
//                            damaged (data that cannot be read)
//   --cut-replays KIND       the local server sends its stored replays
//                            ending early: packed (the sent bytes cut in
//                            half) or recording (half the recording, whole)
//   --look-audit             each picture also reads its frame as a player
//                            would: one "look:" line per text under the
//                            floor, under 4.5:1 against its ground, cut by
//                            the screen's edge, over another text or under
//                            the navigation bar
//   --video-feed KIND        the replays tab's video feed the local server
//                            serves: disabled (default), enabled, new, broken
//   --measure-passes         the renderer is waited for (glFinish) at each
//                            change of frame pass, so the report at exit
//                            gives each pass's own time and the process's CPU
//                            time in it (slower frames: for measuring only)
// SIGUSR1 prints one "query:" line with the battle's own state (top state,
// tick, units of each side, own mana), the smallest text of the last frame
// drawn, the results' phase, the search's status and whether a fade runs,
// for scripts that drive the window; with --screenshot-dir the frame's
// picture (query-N.png) is written first.
// Exit status: 0 after a normal close, 1 when no window or context could be
// made, the game data did not load or the server could not start, 2 on bad options or a refused script,
// 3 when --expect-flow was asked and the flow did not complete, 4 when a
// game shader was not built (the error record names it).
#include <GLES2/gl2.h>
#include <SDL.h>
#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <deque>
#include <mutex>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/MainApp.h"
#include "app/core/SessionClock.h"
#include "app/core/StartupCheck.h"
#include "protocol/session/MonotonicClock.h"
#include "protocol/session/Session.h"
#include "app/visual/AppVisuals.h"
#include "app/flow/FlowServices.h"
#include "app/flow/StateGameMatchMake.h"
#include "app/fight/AutoPlay.h"
#include "app/server/GameConnection.h"
#include "app/results/StateGameResults.h"
#include "menus/frame/MenuState.h"
#include "menus/hub/StateMain.h"
#include "visual/world/Rewards.h"
#include "screens/bars/ResourceBarMain.h"
#include "engine/ui/UIAnimList.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "menus/shop/ShopSupport.h"
#include "logic/cards/LogicSpell.h"
#include "logic/home/LogicGameHome.h"
#include "app/core/AppShellHooks.h"
#include "app/states/StateRegistry.h"
#include "app/fight/StateProtoFootball.h"
#include "platform/input/ScriptMarks.h"
#include "platform/shell/ShellHooks.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/runner/BattleRunner.h"
#include "battle/runner/HeadlessBattle.h"
#include "engine/gfx/FatalErrorScreen.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/ui/UIDrawAudit.h"
#include "engine/ui/UIClock.h"
#include "engine/ui/UIHost.h"
#include "engine/ui/UIReadableText.h"
#include "engine/ui/state/StateI.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/AppError.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/Clock.h"
#include "foundation/system/File.h"
#include "foundation/system/Time.h"
#include "foundation/system/TimeSource.h"
#include "platform/device/DeviceProfile.h"
#include "platform/device/SystemVersion.h"
#include "foundation/text/String.h"
#include "platform/identity/Application.h"
#include "platform/input/InputScript.h"
#include "platform/sdl/SdlOverlay.h"
#include "platform/sdl/SdlShell.h"
#include "platform/sink/JsonLinesSink.h"
#include "online/social/SocialService.h"
#include "online/web/NewsFeed.h"
#include "online/web/OnlineController.h"
#include "platform/sdl/text/SdlTextInput.h"
#include "platform/services/Platform.h"
#include "platform/shell/AppDelegate.h"
#include "platform/shell/AppInterface.h"
#include "platform/shell/FramePasses.h"
#include "platform/shell/TouchTable.h"
#include "server/LocalServer.h"
#include "server/LocalWebServer.h"
#include "visual/shaders/GameShaders.h"
#include "visual/world/BattleWorld.h"

namespace {

using KorvaneClock = std::chrono::steady_clock;
// The results state's id.
constexpr int32_t kKorvaneResultsState = 28;

struct Screenshot {
    std::string name;
    enum class Kind { State, Tick, Frame, Mark, Script } kind = Kind::Frame;
    std::string state;  // the state's class, or the mark's name
    long value = 0;
    bool taken = false;
    long markFrame = -1;  // the frame the mark was first seen raised
};

struct KorvaneOptions {
    std::string server;
    std::vector<Screenshot> screenshots;
    std::string screenshotDir = ".";
    bool screenshotDirGiven = false;
    bool autoplay = false;
    bool autoplayBattles = false;
    bool accelerated = false;
    bool cheats = false;
    bool friendChallenges = false;
    bool fullscreen = false;
    // An account to issue a device link code for (high word -1: none).
    int32_t linkHigh = -1;
    int32_t linkLow = -1;
    bool expectFlow = false;
    // New accounts of the in-process server start in the tutorial.
    bool tutorial = false;
    // A league season the in-process server ends at every login (id 0: none).
    LocalServer::Options::SeasonResult endedSeason;
    std::string dataDir;
    int32_t seed = 0;  // 0: the local server's own count
    int64_t shopDate = 0;  // 0: the shop's days follow the clock
    int32_t battleTicks = 0;
    int32_t opponentWaitMs = 2000;
    int32_t challengeWaitMs = 0;
    bool damagedReplays = false;
    int32_t cutReplays = 0;
    // Each picture also reads its frame as a player would (look lines).
    bool lookAudit = false;
    std::string videoFeed = "disabled";
    bool drawOnlyCaptures = false;
    bool measurePasses = false;
    // Headless: the window's own draws only in frames a picture is read from.
    bool screenOnlyForPictures = false;
    bool drawAllFrames = false;
    // A scripted headless run: its frames at the display's pace (undrawn,
    // they would come far faster), but an accelerated run's battles.
    bool paceScript = false;
    // A scripted run: its UI, millisecond and session clocks count frames.
    bool scripted = false;
};

bool parseScreenshot(const std::string& text, Screenshot& shot, std::string& error)
{
    const size_t colon = text.find(':');
    const size_t second = colon == std::string::npos ? std::string::npos : text.find(':', colon + 1);
    if (colon == 0 || second == std::string::npos || second + 1 >= text.size()) {
        error = "--screenshot-at takes NAME:state:CLASS, NAME:mark:MARK, NAME:tick:N or NAME:frame:N, not '" + text + "'";
        return false;
    }
    shot.name = text.substr(0, colon);
    if (shot.name.find('/') != std::string::npos || shot.name[0] == '.') {
        error = "--screenshot-at: the name '" + shot.name + "' must be a plain file name";
        return false;
    }
    const std::string kind = text.substr(colon + 1, second - colon - 1);
    const std::string value = text.substr(second + 1);
    if (kind == "state" || kind == "mark") {
        shot.kind = kind == "state" ? Screenshot::Kind::State : Screenshot::Kind::Mark;
        shot.state = value;
        // CLASS+N: N frames after the state was entered.
        const size_t plus = value.rfind('+');
        if (plus != std::string::npos && plus > 0) {
            char* end = nullptr;
            const long frames = std::strtol(value.c_str() + plus + 1, &end, 10);
            if (end == value.c_str() + plus + 1 || *end != '\0' || frames < 0) {
                error = "--screenshot-at: '" + value + "' is not NAME or NAME+FRAMES";
                return false;
            }
            shot.state = value.substr(0, plus);
            shot.value = frames;
        }
        return true;
    }
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    if ((kind != "tick" && kind != "frame" && kind != "script") || end == value.c_str() || *end != '\0' ||
        number < 0) {
        error = "--screenshot-at: '" + kind + ":" + value + "' is not state:CLASS, tick:N, frame:N or script:N";
        return false;
    }
    shot.kind = kind == "tick"     ? Screenshot::Kind::Tick
                : kind == "script" ? Screenshot::Kind::Script
                                   : Screenshot::Kind::Frame;
    shot.value = number;
    return true;
}

// Takes our options out of argv; the rest goes to the shell.
bool parseKorvaneArguments(int argc, char** argv, KorvaneOptions& options, std::vector<const char*>& rest,
                           std::string& error)
{
    rest.push_back(argv[0]);
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        const bool hasValue = k + 1 < argc;
        if (arg == "--server" && hasValue) {
            options.server = argv[++k];
            std::string host;
            std::string port;
            if (!kv::splitServerAddress(options.server, host, port)) {
                error = "--server takes HOST:PORT, not '" + options.server + "'";
                return false;
            }
        } else if (arg == "--screenshot-at" && hasValue) {
            Screenshot shot;
            if (!parseScreenshot(argv[++k], shot, error))
                return false;
            options.screenshots.push_back(shot);
        } else if (arg == "--screenshot-dir" && hasValue) {
            options.screenshotDir = argv[++k];
            options.screenshotDirGiven = true;
        } else if ((arg == "--seed" || arg == "--battle-ticks" || arg == "--opponent-wait" || arg == "--challenge-wait") &&
                   hasValue) {
            const std::string value = argv[++k];
            char* end = nullptr;
            const long number = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || number < 0 || number > 1000000000) {
                error = arg + " takes a number from 0 to 1000000000, not '" + value + "'";
                return false;
            }
            (arg == "--seed"             ? options.seed
             : arg == "--battle-ticks"   ? options.battleTicks
             : arg == "--challenge-wait" ? options.challengeWaitMs
                                         : options.opponentWaitMs) = int32_t(number);
        } else if (arg == "--shop-date" && hasValue) {
            const std::string value = argv[++k];
            char* end = nullptr;
            const long long seconds = std::strtoll(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || seconds <= 0 || seconds > 4102444800LL) {
                error = "--shop-date takes seconds since 1970 up to the year 2100, not '" + value + "'";
                return false;
            }
            options.shopDate = seconds;
        } else if (arg == "--data" && hasValue) {
            options.dataDir = argv[++k];
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--autoplay-battles") {
            options.autoplayBattles = true;
        } else if (arg == "--accelerated") {
            options.accelerated = true;
        } else if (arg == "--draw-all-frames") {
            options.drawAllFrames = true;
        } else if (arg == "--cheats") {
            options.cheats = true;
        } else if (arg == "--friend-challenges") {
            options.friendChallenges = true;
        } else if (arg == "--link-code" && hasValue) {
            const std::string value = argv[++k];
            int high = -1;
            int low = -1;
            char tail = 0;
            if (std::sscanf(value.c_str(), "%d-%d%c", &high, &low, &tail) != 2 || high < 0 || low <= 0) {
                error = "--link-code takes an account HIGH-LOW, not '" + value + "'";
                return false;
            }
            options.linkHigh = high;
            options.linkLow = low;
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg == "--damaged-replays") {
            options.damagedReplays = true;
        } else if (arg == "--cut-replays" && hasValue) {
            const std::string kind = argv[++k];
            options.cutReplays = kind == "packed" ? 1 : kind == "recording" ? 2 : 0;
            if (options.cutReplays == 0) {
                error = "--cut-replays takes packed or recording, not '" + kind + "'";
                return false;
            }
        } else if (arg == "--look-audit") {
            options.lookAudit = true;
        } else if (arg == "--video-feed" && hasValue) {
            options.videoFeed = argv[++k];
            localweb::LocalWebServer::VideoFeed feed;
            if (!localweb::LocalWebServer::parseVideoFeed(options.videoFeed, feed)) {
                error = "--video-feed takes disabled, enabled, new or broken, not '" + options.videoFeed + "'";
                return false;
            }
        } else if (arg == "--end-season" && hasValue) {
            const std::string value = argv[++k];
            LocalServer::Options::SeasonResult season;
            char tail = 0;
            if (std::sscanf(value.c_str(), "%d,%d,%d,%d%c", &season.id, &season.score, &season.rank,
                            &season.prestigeGain, &tail) != 4 ||
                season.id <= 0 || season.score < 0 || season.rank <= 0 || season.prestigeGain < 0) {
                error = "--end-season takes SEASON,SCORE,RANK,PRESTIGE (season and rank above 0), not '" + value + "'";
                return false;
            }
            options.endedSeason = season;
        } else if (arg == "--measure-passes") {
            options.measurePasses = true;
        } else if (arg == "--tutorial") {
            options.tutorial = true;
        } else if (arg == "--expect-flow") {
            options.expectFlow = true;
        } else {
            rest.push_back(argv[k]);
        }
    }
    return true;
}

// A scripted point must fall inside the window (a script written for
// another size would press nothing, silently) and every key must exist.
bool checkScriptPoints(const f::ShellSettings& settings, std::string& error)
{
    if (settings.scriptFile.empty())
        return true;
    std::vector<f::ScriptEvent> events;
    f::ScriptError scriptError;
    if (!f::InputScript::load(settings.scriptFile, events, scriptError)) {
        error = settings.scriptFile + ": " + scriptError.describe();
        return false;
    }
    using Kind = f::ScriptEvent::Kind;
    for (const f::ScriptEvent& event : events) {
        if (event.kind == Kind::Debug) {
            const std::string where = settings.scriptFile + ": line " + std::to_string(event.line) + ": ";
#if KV_DEBUG_COMMANDS
            int32_t state = 0;
            int32_t flag = 0;
            std::string reason;
            std::string user;
            std::string userReason;
            if (!kv::parseDebugPush(event.text, state, flag, reason) &&
                !kv::parseDebugFacebookSignIn(event.text, user, userReason)) {
                error = where + (event.text.rfind("facebook-sign-in", 0) == 0 ? userReason : reason);
                return false;
            }
#else
            error = where + "'debug " + event.text + "' needs a build with KV_DEBUG_COMMANDS";
            return false;
#endif
        }
        const bool pointed = event.kind == Kind::TouchDown || event.kind == Kind::TouchMove ||
                             event.kind == Kind::TouchUp || event.kind == Kind::MouseDown ||
                             event.kind == Kind::MouseMove || event.kind == Kind::MouseUp;
        if ((event.kind == Kind::KeyDown || event.kind == Kind::KeyUp) &&
            SDL_GetKeyFromName(event.text.c_str()) == SDLK_UNKNOWN) {
            error = settings.scriptFile + ": line " + std::to_string(event.line) + ": unknown key name '" +
                    event.text + "'";
            return false;
        }
        if (pointed && (event.x < 0 || event.y < 0 || event.x >= float(settings.width) ||
                        event.y >= float(settings.height))) {
            error = settings.scriptFile + ": line " + std::to_string(event.line) + ": point (" +
                    std::to_string(int(event.x)) + ", " + std::to_string(int(event.y)) + ") is outside the " +
                    std::to_string(settings.width) + "x" + std::to_string(settings.height) + " window";
            return false;
        }
    }
    return true;
}

// The code goes into the accounts' folder, where the in-process server of
// any later run finds it.
int issueLinkCode(int32_t high, int32_t low)
{
    if (sodium_init() < 0) {
        std::fprintf(stderr, "korvane: no random source for a link code\n");
        return 1;
    }
    AccountStore store(AccountStore::defaultFolder(), [](const std::string& line) {
        std::printf("server: %s\n", line.c_str());
    });
    if (!std::filesystem::is_directory(store.accountFolder(high, low))) {
        std::fprintf(stderr, "korvane: account %d-%d is not known here\n", high, low);
        return 1;
    }
    const std::string code = store.issueLinkCode(high, low, static_cast<int64_t>(std::time(nullptr)));
    if (code.empty()) {
        std::fprintf(stderr, "korvane: the link code could not be stored\n");
        return 1;
    }
    std::printf("link code for account %d-%d: %s\n", high, low, code.c_str());
    return 0;
}

const char* stateClassName(int32_t id)
{
    int32_t count = 0;
    const kv::StateRegistration* registrations = kv::stateRegistrations(count);
    for (int32_t i = 0; i < count; ++i) {
        if (registrations[i].id == id)
            return registrations[i].className;
    }
    return "?";
}

// This thread's CPU time in milliseconds: a frame's cost, not the wait for
// the display.
double threadCpuMs()
{
    return getThreadCpuSeconds() * 1000.0;
}

// The process's CPU time in milliseconds, every thread's.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

void* sdlGlProc(const char* name, void*)
{
    return SDL_GL_GetProcAddress(name);
}

// Nobody sees a headless window: its frames run whole (the screens'
// animations step as they draw, and targets a later frame reads are drawn),
// but the clears and draws that reach the window itself, most of a frame on
// a software rasteriser, are dropped in frames no picture is read from.
namespace screendraws {
f::GlApi g_real;
bool g_dropped = false;

bool toWindow()
{
    GLint bound = 0;
    g_real.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound == 0;
}
void GL_APIENTRY clear(GLbitfield mask)
{
    if (!g_dropped || !toWindow())
        g_real.Clear(mask);
}
void GL_APIENTRY drawArrays(GLenum mode, GLint first, GLsizei count)
{
    if (!g_dropped || !toWindow())
        g_real.DrawArrays(mode, first, count);
}
void GL_APIENTRY drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    if (!g_dropped || !toWindow())
        g_real.DrawElements(mode, count, type, indices);
}
// Wraps the loaded table's clear and draws.
void install()
{
    g_real = f::gl();
    f::gl().Clear = &clear;
    f::gl().DrawArrays = &drawArrays;
    f::gl().DrawElements = &drawElements;
}
}  // namespace screendraws

// The client's battle tick as the frame loop last saw it, for the
// in-process server's worker thread (-1: no battle).
std::atomic<int32_t> g_korvaneBattleTick{-1};
// The battle commands this client sent, with their ticks, that the
// in-process server may not have read yet: an unpaced server holds its
// battle before the oldest of them, or it would run past the command's tick
// and move it later (so a battle would depend on thread timing).
class SentCommands {
public:
    // Before the send; sent false takes a failed one back.
    void sending(int32_t tick, bool sent)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (sent)
            m_ticks.push_back(tick);
        else if (!m_ticks.empty())
            m_ticks.pop_back();
    }
    // The gate for a server that has read `received` commands in all.
    int32_t gate(int32_t clientTick, int32_t received)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (m_base < received && !m_ticks.empty()) {
            m_ticks.pop_front();
            ++m_base;
        }
        m_base = std::max(m_base, received);
        return m_ticks.empty() ? clientTick : std::min(clientTick, m_ticks.front());
    }

private:
    std::mutex m_mutex;
    std::deque<int32_t> m_ticks;
    int32_t m_base = 0;
};
SentCommands g_korvaneSentCommands;

// Game time of the frames run so far (the session clock of unpaced runs).
double g_korvaneGameSeconds = 0.0;
// A scripted run's frames do not keep the wall clock's pace (accelerated
// ones come as fast as they compute, others fall behind on a busy machine):
// its UI and its millisecond clock count their time (1/60 s a frame), from
// the clocks' readings at start, so a scripted press is held as long on any
// machine. Read on other threads too.
std::atomic<int64_t> g_korvaneFrameMs{0};
double g_korvaneFrameSeconds = 0.0;
int64_t g_korvaneUiClockBase = 0;
uint32_t g_korvaneMillisecondBase = 0;
int64_t korvaneUiClock() { return g_korvaneUiClockBase + g_korvaneFrameMs.load(); }
uint32_t korvaneMillisecondClock() { return g_korvaneMillisecondBase + uint32_t(g_korvaneFrameMs.load()); }
// A scripted run's connection ages its keep-alive replies (the lag icon) on
// its frames where they fall behind the wall clock: on a busy machine a slow
// frame is not a slow server. Where the frames run ahead (an accelerated
// battle) the wall clock holds, as the server answers in real time. The
// smaller of two steady counts never goes back.
class KorvaneSessionClock : public Zenthar::MonotonicClock {
public:
    int64_t nowMilliseconds() override
    {
        const int64_t wall = m_steady.nowMilliseconds() - m_wallBase;
        return m_wallBase + std::min(wall, g_korvaneFrameMs.load());
    }

private:
    Zenthar::SteadyMonotonicClock m_steady;
    const int64_t m_wallBase = m_steady.nowMilliseconds() - g_korvaneFrameMs.load();
};
// A script asked for the battle's state (SIGUSR1).
volatile std::sig_atomic_t g_korvaneQuery = 0;

void onQuerySignal(int) { g_korvaneQuery = 1; }

// The context lacked functions the engine needs.
bool g_korvaneNoGl = false;

long currentBattleTick()
{
    kv::BattleRunner& runner = kv::battleRunner();
    const kv::Match* match = runner.isRunning() ? runner.currentMatch() : nullptr;
    return match != nullptr ? long(match->tick) : -1;
}

// A replay's end, in the step that finishes it (the world idles on after
// it): its tick, crowns and checksum, what the recorded battle ended with.
void printReplayEnd(int32_t, void*)
{
    static uint32_t printedGeneration = 0;
    const kv::Match* match = kv::getBattleMatch();
    if (match == nullptr || match->mode != 3 || match->state != kv::Match::FINISHED ||
        printedGeneration == kv::battleWorldGeneration())
        return;
    printedGeneration = kv::battleWorldGeneration();
    int32_t result[4];
    match->getResult(result);
    std::printf("replay: ended at tick %d, crowns %d-%d, final checksum %u\n", result[3], result[1], result[2],
                match->getChecksum());
    std::fflush(stdout);
}

// The frames of one kind (the battle's, the hub's) for the report at exit.
struct FrameSeries {
    // The main thread's CPU time of each frame's update and drawing.
    std::vector<double> cpuMs;
    // Each frame start to the next one's.
    std::vector<double> wholeMs;
    // The passes' times summed over the whole frames.
    f::FramePasses::Times passes;
    long cpuPassFrames = 0;

    void addWhole(double ms, const f::FramePasses::Times& frame)
    {
        wholeMs.push_back(ms);
        for (int k = 0; k < f::FramePasses::kCount; ++k) {
            passes.ms[k] += frame.ms[k];
            passes.cpuMs[k] += frame.cpuMs[k];
        }
        if (frame.cpuMeasured)
            ++cpuPassFrames;
    }

    static double quantile(std::vector<double> values, double q)
    {
        std::sort(values.begin(), values.end());
        return values[std::min(values.size() - 1, size_t(q * double(values.size())))];
    }

    void print(const char* kind) const
    {
        if (cpuMs.empty())
            return;
        std::printf("%s frames: %zu, CPU median %.2f ms, p99 %.2f ms\n", kind, cpuMs.size(), quantile(cpuMs, 0.5),
                    quantile(cpuMs, 0.99));
        if (wholeMs.empty())
            return;
        const double median = quantile(wholeMs, 0.5);
        std::printf("%s frames whole (update, draw, swap): median %.2f ms, p99 %.2f ms, %.1f frames a second\n", kind,
                    median, quantile(wholeMs, 0.99), median > 0.0 ? 1000.0 / median : 0.0);
        // Means, so that the passes add up to the frame; what is left of the
        // whole frame is the wait for its turn (pacing) and the events.
        const double frames = double(wholeMs.size());
        double whole = 0.0;
        for (double ms : wholeMs)
            whole += ms;
        std::string line;
        double drawn = 0.0;
        char part[64];
        for (int k = 0; k < f::FramePasses::kCount; ++k) {
            std::snprintf(part, sizeof part, "%s%s %.2f", k > 0 ? ", " : "", f::FramePasses::name(f::FramePass(k)),
                          passes.ms[k] / frames);
            line += part;
            drawn += passes.ms[k];
        }
        std::printf("%s frame passes (mean ms): %s; waiting %.2f of %.2f\n", kind, line.c_str(),
                    (whole - drawn) / frames, whole / frames);
        if (cpuPassFrames > 0) {
            line.clear();
            for (int k = 0; k < f::FramePasses::kCount; ++k) {
                std::snprintf(part, sizeof part, "%s%s %.2f", k > 0 ? ", " : "",
                              f::FramePasses::name(f::FramePass(k)), passes.cpuMs[k] / double(cpuPassFrames));
                line += part;
            }
            std::printf("%s frame passes, process CPU (mean ms, every thread): %s\n", kind, line.c_str());
        }
    }
};

// The main application with the run's own bookkeeping around it: states
// entered, start-up times and the screenshots.
class KorvaneApp : public f::AppInterface {
public:
    KorvaneApp(KorvaneOptions& options, KorvaneClock::time_point started)
        : m_options(options)
        , m_started(started)
    {
    }

    void init() override
    {
        // The engine calls GL through its own table, filled from the
        // context the shell made.
        std::string missing;
        if (!f::loadGlApi(&sdlGlProc, nullptr, &missing)) {
            const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            std::fprintf(stderr,
                         "korvane: the OpenGL ES 2.0 functions asked for are missing (%s); the driver offers %s\n",
                         missing.c_str(), version != nullptr ? version : "no GL version");
            // The run ends through the shell, so the server still stops.
            g_korvaneNoGl = true;
            SDL_Event quit;
            SDL_zero(quit);
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            return;
        }
        if (m_options.screenOnlyForPictures)
            screendraws::install();
        if (m_refused) {
            // The data was refused: the record's reasons on the fatal error
            // screen until the window closes; nothing else starts, so
            // nothing is written to the saves.
            f::setShellHooks(&m_fatalHooks);
            return;
        }
        m_connection = std::make_unique<kv::GameConnection>(kv::appSettings().server);
        if (m_options.scripted)
            m_connection->setSessionClock(&m_sessionClock);
        m_connection->install();
        if (kv::appSettings().autoplay || m_options.autoplayBattles)
            kv::setAutoPlayEnabled(true);
        m_app.init();
        // The window was laid out before the application installed its
        // hooks: hand it the drawable's size, or the UI measures a 0 x 0 screen.
        if (f::g_screenMetrics.pixelWidth <= 0 || f::g_screenMetrics.pixelHeight <= 0) {
            GLint viewport[4] = {0, 0, 0, 0};
            glGetIntegerv(GL_VIEWPORT, viewport);
            f::shellHooks().updateScreenMetrics(f::ViewMetrics{viewport[2], viewport[3], float(viewport[2]), float(viewport[3])});
        }
        // The shell's mouse and fingers reach the screens through us.
        f::TouchTable::instance().setSink(this);
        m_ready = true;
    }
    void deinit() override
    {
        if (m_refused) {
            m_fatalScreen.release();
            if (&f::shellHooks() == &m_fatalHooks)
                f::setShellHooks(nullptr);
            return;
        }
        printBattleFrameTimes();
        if (m_options.screenOnlyForPictures)
            std::printf("window: %ld of %ld frames drawn (headless: only those pictured)\n", m_windowFrames, m_frames);
        if (f::TouchTable::instance().sink() == this)
            f::TouchTable::instance().setSink(nullptr);
        if (m_ready)
            m_app.deinit();
        m_ready = false;
        kv::setAutoPlayEnabled(false);
        if (m_connection) {
            m_connection->uninstall();
            m_connection.reset();
        }
    }
    void update() override
    {
        if (!m_ready)
            return;
        // On the accelerated clock the battle runs as fast as it computes;
        // the rest of a scripted run waits on the server at a player's pace.
        if (m_options.paceScript &&
            !(m_options.accelerated && f::StateMachine::topStateId() == kv::StateProtoFootball::Id))
            paceScriptFrame();
        g_korvaneFrameSeconds += double(f::frameDeltaTime);
        g_korvaneFrameMs.store(std::llround(g_korvaneFrameSeconds * 1000.0));
        m_frameStartCpu = threadCpuMs();
        // The whole frame, start to start: update, drawing, the buffer swap
        // (where the software rasteriser finishes) and any pacing wait; with
        // it the passes of that frame, whose record closed at its swap.
        const KorvaneClock::time_point frameStart = KorvaneClock::now();
        if (m_lastFrameSeries != nullptr)
            m_lastFrameSeries->addWhole(std::chrono::duration<double, std::milli>(frameStart - m_lastFrameStart).count(),
                                        f::FramePasses::last());
        m_lastFrameStart = frameStart;
        m_lastFrameSeries = nullptr;
        // Unpaced, the battle would outrun the server and take its own
        // commands back late: it runs at most one heartbeat past the last
        // (the server at most as far past it, so an echo is never late). A
        // turn catching up runs up to 2.5 times a frame's ticks, plus one
        // carried over.
        const int32_t heartbeat = Zenthar::getHeartbeatTick();
        const int32_t frameTicks = std::max(1, int32_t(std::lround(f::frameDeltaTime * 60.0f)));
        const int32_t mostTicks = (frameTicks * 5 + 1) / 2 + 1;
        if (heartbeat < 0 || Zenthar::getCurrentTick() + mostTicks <= heartbeat + kAcceleratedLead)
            g_korvaneGameSeconds += double(f::frameDeltaTime);
        const long tickBefore = currentBattleTick();
        if (kv::appSettings().autoplay)
            answerAlertForThePlayer();
        m_app.update();
        m_connection->update(f::frameDeltaTime);
        if (kv::appSettings().autoplay) {
            tapBattleForThePlayer();
            continueResultsForThePlayer();
        }
        kv::autoPlayFrame();
        if (m_options.drawOnlyCaptures)
            f::ScriptMarks::setFrameTicks(scriptTicksOfFrame(tickBefore));
        if (g_korvaneQuery != 0) {
            g_korvaneQuery = 0;
            // Answered once this frame is drawn, with its picture.
            m_queryPending = true;
        }
        if (m_connection->resultsReceived() != m_resultsPrinted) {
            m_resultsPrinted = m_connection->resultsReceived();
            const int32_t own = m_connection->ownCrowns();
            const int32_t other = m_connection->opponentCrowns();
            std::printf("battle: %s, %d-%d crowns at %lld ms\n", own > other ? "won" : own < other ? "lost" : "draw",
                        own, other, elapsedMs());
        }
        g_korvaneBattleTick.store(int32_t(currentBattleTick()));
        printTowersFallen();
        const int32_t top = f::StateMachine::topStateId();
        if (top != m_lastState && top >= 0) {
            m_lastState = top;
            m_stateEntered = stateClassName(top);
            m_stateFrame = m_frames;
            // A script can wait for the state ("wait mark state CLASS").
            f::ScriptMarks::lowerAll("state ");
            f::ScriptMarks::lowerAll("settled ");
            f::ScriptMarks::raise("state " + m_stateEntered);
            m_settledMark = "settled " + m_stateEntered;
            std::printf("state: %s (%d) at %lld ms\n", m_stateEntered.c_str(), top, elapsedMs());
            if (m_flowStep < kFlowLength && top == kFlowStates[m_flowStep] && ++m_flowStep == kFlowLength) {
                std::printf("flow: complete at %lld ms\n", elapsedMs());
                if (m_options.expectFlow) {
                    SDL_Event quit;
                    SDL_zero(quit);
                    quit.type = SDL_QUIT;
                    SDL_PushEvent(&quit);
                }
            }
            if (top == kv::StateIdMain && !m_hubSeen) {
                m_hubSeen = true;
                std::printf("start-up to the hub: %lld ms\n", elapsedMs());
                std::printf("start-up CPU to the hub: %.0f ms (every thread)\n", processCpuMs());
            }
            std::fflush(stdout);
        }
        // "settled CLASS": the state on top has come to rest, for a script
        // to wait on or a picture to take, however late a loaded machine
        // brought what moves it.
        if (top >= 0) {
            if (topStateSettled())
                f::ScriptMarks::raise(m_settledMark);
            else
                f::ScriptMarks::lower(m_settledMark);
        }
    }
    void render() override
    {
        if (!m_ready)
            return;
        ++m_frames;
        const long tick = currentBattleTick();
        for (Screenshot& shot : m_options.screenshots) {
            if (shot.kind == Screenshot::Kind::Mark && shot.markFrame < 0 && f::ScriptMarks::isRaised(shot.state))
                shot.markFrame = m_frames;
        }
        bool anyNear = false;
        for (Screenshot& shot : m_options.screenshots)
            anyNear = anyNear || (!shot.taken && isDue(shot, tick, leadFrames()));
        // An accelerated headless run draws only the battle's frames around
        // its captures (and the first): nobody sees the others. The world's
        // frame reads what the frame before it left (shadows, trails); the
        // other screens are drawn, as their cloths and animations step with
        // their frames.
        const bool drawn = !m_options.drawOnlyCaptures || m_frames == 1 || anyNear ||
                           f::StateMachine::topStateId() != kv::StateProtoFootball::Id;
        if (drawn) {
            // The window's picture only where one is read: the first frame
            // (start-up's measure), a capture due now, a query's.
            bool pictured = m_frames == 1 || m_queryPending;
            for (const Screenshot& shot : m_options.screenshots)
                pictured = pictured || (!shot.taken && isDue(shot, tick, 0));
            screendraws::g_dropped = m_options.screenOnlyForPictures && !pictured;
            m_windowFrames += screendraws::g_dropped ? 0 : 1;
            f::Ui::takeSmallestTextPixels();
            f::Ui::beginAuditFrame();
            m_app.render();
            screendraws::g_dropped = false;
            m_smallestText = f::Ui::takeSmallestTextPixels();
            // A state read from the server replaces the world; its drawing
            // lists fill at the steps after the frame that wired it in.
            const kv::Match* match = kv::battleRunner().currentMatch();
            const void* world = match != nullptr ? static_cast<const void*>(match->world) : nullptr;
            if (world != m_drawnWorld)
                m_drawnWithWorld = 0;
            else if (tick != m_drawnTick)
                ++m_drawnWithWorld;
            m_drawnWorld = world;
            m_drawnTick = tick;
        }
        if (m_frames == 1) {
            // The window's size in pixels as the first frame drew it (the
            // battle's world leaves other viewports and metrics behind).
            GLint viewport[4] = {0, 0, 0, 0};
            glGetIntegerv(GL_VIEWPORT, viewport);
            m_windowPixels[0] = viewport[2];
            m_windowPixels[1] = viewport[3];
            std::printf("start-up to the first frame: %lld ms\n", elapsedMs());
            // The work itself, which a loaded machine stretches less.
            std::printf("start-up CPU to the first frame: %.0f ms (every thread)\n", processCpuMs());
            std::fflush(stdout);
        }
        for (Screenshot& shot : m_options.screenshots) {
            if (!shot.taken && isDue(shot, tick, 0) &&
                (shot.kind != Screenshot::Kind::Tick || m_drawnWithWorld >= kCaptureLeadFrames)) {
                shot.taken = true;
                m_dueCaptures.push_back(&shot);
            }
        }
        // The battle's frames, update and drawing, while it runs; the hub's
        // while it is on top and settled.
        const int32_t top = f::StateMachine::topStateId();
        FrameSeries* series = !drawn ? nullptr
                              : tick >= 0 && top == kv::StateProtoFootball::Id ? &m_battleFrameSeries
                              : top == kv::StateIdMain && !f::StateMachine::isTransitioning() ? &m_hubFrameSeries
                                                                                              : nullptr;
        if (series != nullptr) {
            series->cpuMs.push_back(threadCpuMs() - m_frameStartCpu);
            m_lastFrameSeries = series;
        }
    }
    // An unpaced battle runs as fast as the frames come, and how many ticks a
    // frame runs depends on the threads' timing: while the battle screen
    // shows a battle with the server, to its end, the script's clock counts
    // the battle's ticks (none before its first), so a script's touches land
    // at the same ticks on any machine. Elsewhere (a replay, whose world
    // idles on after its end, too) a frame counts as one.
    long scriptTicksOfFrame(long tickBefore) const
    {
        if (Zenthar::getHeartbeatTick() < 0 || f::StateMachine::topStateId() != kv::StateProtoFootball::Id)
            return 1;
        const kv::Match* match = kv::battleRunner().isRunning() ? kv::battleRunner().currentMatch() : nullptr;
        if (match != nullptr && ((match->mode != 0 && match->mode != 1) || match->state >= kv::Match::ENDED_LOCALLY))
            return 1;
        const long tick = currentBattleTick();
        return tick < 0 ? 0 : std::max(0L, tick - std::max(0L, tickBefore));
    }
    // No transition runs; a popup's panel is fully in and what it shows has
    // come (see MenuState::filling); the hub has its home
    // from the server, no show, battle start or reward flight under way, its
    // pages rest on their tab and its bars and side buttons are in place.
    static bool topStateSettled()
    {
        if (f::StateMachine::isTransitioning())
            return false;
        const f::UIAnimList* list = kv::uiAnimList();
        // A node or one it stands in has a slide or fade in the animation
        // list short of its end (a show just begun or still waiting reads
        // 0 or less, a hide 1 or more).
        const auto moving = [list](const f::UINode* node) {
            for (const f::UINode* at = node; list != nullptr && at != nullptr; at = at->getParent()) {
                if (!list->contains(at))
                    continue;
                const float shown = list->getVisibility(at);
                if (list->getDirection(at) == 0 ? shown != 1.0f : shown != 0.0f)
                    return true;
            }
            return false;
        };
        f::StateI* top = f::StateMachine::topState();
        if (const auto* menu = dynamic_cast<const kv::MenuState*>(top); menu != nullptr && menu->panel() != nullptr)
            return !moving(menu->panel()) && (list == nullptr || list->getDirection(menu->panel()) != 1) &&
                   !menu->filling();
        kv::StateMain* hub = kv::StateMain::instance();
        if (hub == nullptr || top != hub)
            return true;
        if (!kv::flowServices().hasHome() || hub->arenaPhase() != 0 || hub->pendingBattle() >= 0 ||
            kv::hasFlyingRewards() ||
            std::fabs(hub->scrollCurrent() - hub->scrollTarget()) > 0.5f)
            return false;
        kv::ResourceBarMain& bar = hub->resourceBar();
        for (const f::UINode* part : {bar.node("BASE_1"), bar.node("BASE_2"), bar.node("OPTIONS_NODE"),
                                      bar.node("INBOX_NODE"), hub->mainTopNode(),
                                      hub->getNavigationRoot()->findChild("NAVBAR", false),
                                      hub->getTabEntry(kv::StateMain::MainTab).page}) {
            if (moving(part))
                return false;
        }
        return true;
    }
    // Each tower's fall once, at the tick the battle took it: a script's
    // check of when a battle was decided.
    void printTowersFallen()
    {
        const kv::Match* match = kv::battleRunner().isRunning() ? kv::battleRunner().currentMatch() : nullptr;
        if (match == nullptr) {
            m_towersPrinted[0] = m_towersPrinted[1] = -1;
            return;
        }
        for (int side = 0; side < 2; ++side) {
            const int32_t tick = match->teams[side].lastTowerDestroyedTick;
            if (tick >= 0 && tick > m_towersPrinted[side]) {
                m_towersPrinted[side] = tick;
                std::printf("tower: side %d lost a tower at tick %d\n", side, tick);
                std::fflush(stdout);
            }
        }
    }
    // A scripted run's frames come no faster than the display's (a frame's
    // time, 1/60 s): its script was written against a player's pace, and the
    // server's answers and its own work take the time they take. A run that
    // falls behind (a busy machine) goes on from where it is.
    void paceScriptFrame()
    {
        const KorvaneClock::time_point now = KorvaneClock::now();
        if (m_nextScriptFrame > now)
            std::this_thread::sleep_until(m_nextScriptFrame);
        m_nextScriptFrame = std::max(m_nextScriptFrame, now) +
                            std::chrono::duration_cast<KorvaneClock::duration>(
                                std::chrono::duration<double>(std::max(double(f::frameDeltaTime), 1.0 / 60.0)));
    }
    // Median and 99th percentile of the battle's and the hub's frames, and
    // where their time went, pass by pass.
    void printBattleFrameTimes()
    {
        m_battleFrameSeries.print("battle");
        m_hubFrameSeries.print("hub");
        std::fflush(stdout);
    }
    // Frames drawn before a capture where the others are skipped (a
    // state's capture waits for them after its entry).
    long leadFrames() const { return m_options.drawOnlyCaptures ? kCaptureLeadFrames : 0; }
    // Due now (lead 0), or within lead frames of it.
    bool isDue(const Screenshot& shot, long tick, long lead) const
    {
        return (shot.kind == Screenshot::Kind::Frame && m_frames + lead >= shot.value) ||
               (shot.kind == Screenshot::Kind::Script && f::ScriptMarks::scriptFrame() + lead >= shot.value) ||
               (shot.kind == Screenshot::Kind::Tick && tick >= 0 && tick + lead * kTicksPerLeadFrame >= shot.value) ||
               (shot.kind == Screenshot::Kind::State && shot.state == m_stateEntered &&
                m_frames - m_stateFrame + lead >= leadFrames() + shot.value) ||
               (shot.kind == Screenshot::Kind::Mark && shot.markFrame >= 0 &&
                m_frames - shot.markFrame + lead >= leadFrames() + shot.value);
    }
    // Start-up refused the data: init shows the fatal error screen only.
    void setRefused() { m_refused = true; }

    // The fatal error screen: the record's texts, then the frame's due
    // captures (the screen's own frames count as frames).
    void drawFatalErrorScreen()
    {
        std::string text = "Korvane cannot start: its data was refused.";
        f::AppError& record = f::AppError::instance();
        record.lock();
        for (const f::AppError::Entry& entry : record.getErrors())
            text += "\n" + entry.m_text;
        record.unlock();
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        if (m_windowPixels[0] <= 0) {
            m_windowPixels[0] = viewport[2];
            m_windowPixels[1] = viewport[3];
        }
        m_fatalScreen.draw(text, m_windowPixels[0], m_windowPixels[1]);
        ++m_frames;
        for (Screenshot& shot : m_options.screenshots) {
            if (!shot.taken && shot.kind == Screenshot::Kind::Frame && m_frames >= shot.value)
                capture(shot);
        }
    }

    void touchBegan(int id, int x, int y, float pressure) override { m_app.touchBegan(id, x, y, pressure); }
    void touchEnded(int id, int x, int y) override { m_app.touchEnded(id, x, y); }
    void touchMoved(int id, int x, int y, int dx, int dy, float pressure) override
    {
        m_app.touchMoved(id, x, y, dx, dy, pressure);
    }
    void onAppStateChanged(int state) override { m_app.onAppStateChanged(state); }
    // The pictures are read once the frame is whole (an alert over it too).
    void frameDrawn() override
    {
        for (Screenshot* shot : m_dueCaptures)
            capture(*shot);
        m_dueCaptures.clear();
        if (m_queryPending) {
            m_queryPending = false;
            if (m_options.screenshotDirGiven) {
                Screenshot shot;
                shot.name = "query-" + std::to_string(++m_queries);
                capture(shot);
            }
            printQuery();
        }
    }
    void keyEvent(const char* name, bool down) override { m_app.keyEvent(name, down); }

private:
    // Autoplay answers what a player would, after reading it a second: an
    // alert's first answer (the notice accepted, a failed login tried again).
    void answerAlertForThePlayer()
    {
        if (!f::Platform::isAlertShown()) {
            m_alertFrames = 0;
            return;
        }
        if (++m_alertFrames < kAlertFramesBeforeAnswer)
            return;
        const std::vector<f::AlertButton>& buttons = f::Platform::alertButtons();
        int index = 0;
        for (size_t k = 0; k < buttons.size(); ++k) {
            if (buttons[k].action == f::AlertButton::Action::SystemValue && buttons[k].value == 0) {
                index = int(k);
                break;
            }
        }
        std::printf("autoplay: alert answered with '%s'\n",
                    buttons.empty() ? "" : buttons[size_t(index)].title.c_str());
        f::Platform::pressAlertButton(index);
    }

    // Autoplay on the results: the phases play, taps skip the later ones as
    // a player's would; once the button shows (and a while after, so a
    // person or a script may press it first) it leads home.
    void continueResultsForThePlayer()
    {
        kv::StateGameResults* results = kv::resultsState();
        if (f::StateMachine::topStateId() != kv::StateGameResults::Id || results == nullptr ||
            f::StateMachine::isTransitioning()) {
            m_resultsFrames = 0;
            m_buttonFrames = 0;
            return;
        }
        ++m_resultsFrames;
        if (results->phase() == kv::StateGameResults::DonePhase) {
            if (++m_buttonFrames == kButtonFramesBeforeContinue)
                results->onContinue();
        } else if (m_resultsFrames > kResultsFramesBeforeTaps && m_resultsFrames % 30 == 0) {
            results->skip();
        }
    }

    // Autoplay on the hub: once the home is in, a tap on the main page's play
    // button, through the same input as the mouse.
    void tapBattleForThePlayer()
    {
        if (f::StateMachine::topStateId() != kv::StateIdMain || f::StateMachine::isTransitioning() ||
            !kv::flowServices().hasHome()) {
            m_hubFrames = 0;
            return;
        }
        if (++m_hubFrames != kHubFramesBeforeBattle)
            return;
        kv::StateMain* hub = kv::StateMain::instance();
        f::UINode* page = hub != nullptr ? hub->getTabEntry(kv::StateMain::MainTab).page : nullptr;
        f::UINode* play = page != nullptr ? page->findChild("PLAY", false) : nullptr;
        if (play == nullptr)
            return;
        if (hub->currentTab() != kv::StateMain::MainTab)
            hub->selectTab(kv::StateMain::MainTab);
        const f::Vector3 at = play->getWorldPosition();
        const float scale = f::g_screenMetrics.uiScale > 0.0f ? f::g_screenMetrics.uiScale : 1.0f;
        const int x = static_cast<int>(at.x / scale);
        const int y = static_cast<int>(at.y / scale);
        m_app.touchBegan(1, x, y, 1.0f);
        m_app.touchEnded(1, x, y);
        // A screen without laid-out metrics takes no tap: the button itself.
        if (hub->pendingBattle() < 0 && play->getListener() != nullptr)
            play->getListener()->invoke(play, f::UIFunctorBase::Up, nullptr);
    }

    void printQuery() const
    {
        const kv::Match* match = kv::battleRunner().currentMatch();
        int32_t units[2] = {0, 0};
        const int32_t ownSide = match != nullptr ? (match->localPlayer & 1) : 0;
        // How far toward the other side an own unit stands (x from the middle
        // of the field, positive on the other half).
        float farthest = -1000.0f;
        if (match != nullptr && match->units != nullptr) {
            for (const kv::GameObject* unit : match->units->units()) {
                if (unit == nullptr || (unit->side != 0 && unit->side != 1))
                    continue;
                ++units[unit->side == ownSide ? 0 : 1];
                if (unit->side == ownSide)
                    farthest = std::max(farthest, unit->transform.position[0] * (ownSide == 0 ? 1.0f : -1.0f));
            }
        }
        const int32_t mana = match != nullptr && match->localPlayer >= 0 ? match->players[match->localPlayer].mana : 0;
        const kv::StateGameResults* results = kv::resultsState();
        const auto* search = dynamic_cast<const kv::StateGameMatchMake*>(f::StateMachine::getState(kv::StateIdMatchMake));
        // The card the card information last showed, at its level in the
        // home now (an upgrade shows here once its command ran).
        const kv::StateMenuCardInfo* cardInfo = kv::StateMenuCardInfo::instance();
        const int32_t card = cardInfo != nullptr ? cardInfo->shownCard() : -1;
        const LogicGameHome* home = kv::shop::home();
        const LogicSpell* spell = home != nullptr && card >= 0 ? home->getSpellByData(card) : nullptr;
        std::printf("query: state %s, battle tick %ld, own units %d, other units %d, own spawned %d, other spawned %d, "
                    "own mana %d, smallest text %.1f px, results phase %d, search status %d, transition %d, "
                    "own farthest %.2f, card %d level %d\n",
                    stateClassName(f::StateMachine::topStateId()), currentBattleTick(), units[0], units[1],
                    kv::appSpawnedUnits(ownSide), kv::appSpawnedUnits(ownSide ^ 1), mana, double(m_smallestText),
                    results != nullptr ? results->phase() : -1, search != nullptr ? search->status() : -1,
                    f::StateMachine::isTransitioning() ? 1 : 0, double(units[0] > 0 ? farthest : 0.0f), card,
                    spell != nullptr ? spell->getLevel() + 1 : 0);
        std::fflush(stdout);
    }

    long long elapsedMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(KorvaneClock::now() - m_started).count();
    }

    void capture(Screenshot& shot)
    {
        // The frame's framebuffer (the window's own, or the target that
        // stands in for a window without depth bits) at its full size: a
        // frame may end with another target's viewport set.
        glBindFramebuffer(GL_FRAMEBUFFER, f::SdlOverlay::frameFramebuffer());
        GLint viewport[4] = {0, 0, m_windowPixels[0], m_windowPixels[1]};
        if (viewport[2] <= 0 || viewport[3] <= 0) {
            std::printf("screenshot: no picture for %s (no viewport)\n", shot.name.c_str());
            std::fflush(stdout);
            return;
        }
        std::vector<uint8_t> pixels(size_t(viewport[2]) * size_t(viewport[3]) * 4);
        glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const std::string path = m_options.screenshotDir + "/" + shot.name + ".png";
        // In a battle also the shortest unit the camera shows whole.
        int32_t unitsInView = 0;
        int32_t unitKinds = 0;
        const float smallestUnit = kv::smallestUnitOnScreen(&unitsInView, &unitKinds);
        std::string units;
        if (unitsInView > 0) {
            char text[96];
            std::snprintf(text, sizeof text, ", %d units of %d kinds, the smallest %.1f px tall", int(unitsInView),
                          int(unitKinds), double(smallestUnit));
            units = text;
        }
        if (f::writePng(path.c_str(), pixels.data(), viewport[2], viewport[3], true) == 0)
            std::printf("screenshot: %s (smallest text %.1f px%s)\n", path.c_str(), double(m_smallestText),
                        units.c_str());
        else
            std::printf("screenshot: cannot write %s\n", path.c_str());
        if (f::Ui::drawAuditOn()) {
            // GL's rows run from the bottom.
            const size_t row = size_t(viewport[2]) * 4;
            std::vector<uint8_t> top(pixels.size());
            for (int32_t y = 0; y < viewport[3]; ++y)
                std::copy_n(pixels.data() + size_t(viewport[3] - 1 - y) * row, row, top.data() + size_t(y) * row);
            for (const std::string& fault :
                 f::Ui::lookFaults(top.data(), viewport[2], viewport[3], f::Ui::readableTextPixels()))
                std::printf("look: %s: %s\n", shot.name.c_str(), fault.c_str());
        }
        std::fflush(stdout);
    }

public:
    // The whole game flow: login, hub, matchmaking, results, hub.
    static constexpr int32_t kFlowStates[] = {kv::StateIdLogin, kv::StateIdMain, kv::StateIdMatchMake,
                                              kKorvaneResultsState, kv::StateIdMain};
    static constexpr int32_t kFlowLength = 5;
    static int32_t& flowStepReached()
    {
        static int32_t step = 0;
        return step;
    }

private:
    // The shell's hooks while the data is refused: the fatal error screen.
    class FatalHooks : public f::ShellHooks {
    public:
        explicit FatalHooks(KorvaneApp& app) : m_app(app) {}
        void drawFatalErrorScreen() override { m_app.drawFatalErrorScreen(); }

    private:
        KorvaneApp& m_app;
    };

    KorvaneOptions& m_options;
    KorvaneClock::time_point m_started;
    bool m_refused = false;
    FatalHooks m_fatalHooks{*this};
    f::FatalErrorScreen m_fatalScreen;
    // Outlives the application's deinit, which tears its session down.
    KorvaneSessionClock m_sessionClock;
    std::unique_ptr<kv::GameConnection> m_connection;
    int32_t m_resultsPrinted = 0;
    int32_t m_towersPrinted[2] = {-1, -1};
    // A second of the hub before autoplay taps its battle button.
    static constexpr int32_t kHubFramesBeforeBattle = 60;
    int32_t m_hubFrames = 0;
    static constexpr int32_t kAlertFramesBeforeAnswer = 60;
    int32_t m_alertFrames = 0;
    static constexpr int32_t kResultsFramesBeforeTaps = 300;
    static constexpr int32_t kButtonFramesBeforeContinue = 600;
    int32_t m_resultsFrames = 0;
    int32_t m_buttonFrames = 0;
    GLint m_windowPixels[2] = {0, 0};
    kv::MainApp m_app{0};
    long m_frames = 0;
    // Frames whose picture reached the window.
    long m_windowFrames = 0;
    int32_t m_lastState = -1;
    std::string m_stateEntered;
    std::string m_settledMark;
    long m_stateFrame = 0;
    const void* m_drawnWorld = nullptr;
    // Ticks stepped and drawn since the world was last replaced.
    long m_drawnWithWorld = 0;
    long m_drawnTick = -1;
    double m_frameStartCpu = 0.0;
    FrameSeries m_battleFrameSeries;
    FrameSeries m_hubFrameSeries;
    KorvaneClock::time_point m_lastFrameStart;
    FrameSeries* m_lastFrameSeries = nullptr;
    KorvaneClock::time_point m_nextScriptFrame;
    std::vector<Screenshot*> m_dueCaptures;
    // The smallest text (its digits' height in pixels) of the last frame drawn.
    float m_smallestText = 0.0f;
    bool m_queryPending = false;
    int32_t m_queries = 0;
    static constexpr long kCaptureLeadFrames = 4;
    static constexpr int32_t kAcceleratedLead = 15;
    // Battle captures start drawing half a second of ticks early: a state
    // read from the server shortly before rebuilds the world's drawing lists.
    static constexpr long kTicksPerLeadFrame = 8;
    bool m_hubSeen = false;
    bool m_ready = false;
    int32_t& m_flowStep = flowStepReached();
};

// The packs and the language come first (StartupCheck): every pack opened
// and checked whole, one language whole, the first screens' resources read
// whole; each refusal is reported by file and reason. False with the
// reasons when the game cannot run on what is left.
bool checkGameData(std::string& error)
{
    std::string refused;
    const char* textures = f::DeviceProfile::textureSet == 2 ? "tex_HD/" : "tex_SD/";
    const bool packs = kv::StartupCheck::openPacks(nullptr, textures, &refused);
    // The device's language, or a whole one instead ("en-GB" by its language part).
    std::string device = Application::getPreferredLanguage().c_str();
    device = device.substr(0, device.find('-'));
    const bool language = kv::StartupCheck::loadLanguage(kv::Localization::chooseStartLanguage(-1, device.c_str()));
    if (!packs) {
        error = "packs refused in " + f::File::getBundleDirectory() + ": " + refused;
        return false;
    }
    if (!language) {
        error = "no language pack is whole";
        return false;
    }
    // The first screens cannot be drawn without their fonts and skin.
    if (!kv::StartupCheck::readFirstScreens(&refused)) {
        error = "resources of the first screens refused: " + refused;
        return false;
    }
    return true;
}

// The packs, rules and battle data: the client's battles and home need them
// as much as the in-process server does.
bool loadGameData(std::string& error)
{
    if (!checkGameData(error))
        return false;
    if (!LogicStaticData::load()) {
        error = std::string("the rules do not load: ") + LogicStaticData::getLoadError();
        return false;
    }
    return kv::HeadlessBattle::loadData(error);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
#define KV_KORVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_KORVANE_ASAN 1
#endif
#endif
#ifdef KV_KORVANE_ASAN
// Mesa's software rasteriser keeps a few allocations of its own (more
// threads at larger windows) past the end of the run: not this program's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\n";
}
#endif

int main(int argc, char** argv)
{
    const KorvaneClock::time_point started = KorvaneClock::now();
    KorvaneOptions options;
    std::vector<const char*> rest;
    std::string error;
    f::ShellSettings settings;
    if (!parseKorvaneArguments(argc, argv, options, rest, error) ||
        !f::parseShellArguments(int(rest.size()), rest.data(), settings, error)) {
        std::fprintf(stderr, "korvane: %s\n%s", error.c_str(), f::shellUsage());
        return 2;
    }
    if (options.linkHigh >= 0)
        return issueLinkCode(options.linkHigh, options.linkLow);
    // The desktop window opens where the last run's was closed.
    settings.windowFile = "window.json";
    // The stand-ins of phone services (support, links, web views) note their
    // calls there, for a run to be checked afterwards.
    f::JsonLinesSink::setFolder(settings.sinkFolder);
    if (!checkScriptPoints(settings, error)) {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        return 2;
    }
    if (settings.headless == -1 && settings.isHeadless()) {
        std::printf("no display (DISPLAY and WAYLAND_DISPLAY are unset): running headless on SDL's offscreen driver\n");
        settings.headless = 1;
    }
    options.drawOnlyCaptures = options.accelerated && settings.isHeadless();
    options.screenOnlyForPictures = settings.isHeadless() && !options.drawAllFrames;
    options.paceScript = options.screenOnlyForPictures && !settings.scriptFile.empty();
    options.scripted = !settings.scriptFile.empty();
    if (!settings.scriptFile.empty()) {
        g_korvaneUiClockBase = f::uiHost().milliseconds();
        g_korvaneMillisecondBase = f::Time::getMilliseconds();
        f::setUIClock(&korvaneUiClock);
        f::setMillisecondSource(&korvaneMillisecondClock);
    }
    // Unpaced frames: the client's battle follows game time, not the wall
    // clock, or it would wait at 60 ticks a second for nothing.
    // One battle tick a frame at most, so that what a frame does (a script's
    // touch, a queued card's launch) happens at the same tick on any machine.
    if (options.drawOnlyCaptures) {
        kv::setTurnClockSource([] { return g_korvaneGameSeconds; });
        Zenthar::setBattleTicksPerUpdate(1);
    }
    if (!options.dataDir.empty())
        f::File::setBundleDirectory(options.dataDir.c_str());
    // Every file and resource refused from here on is named on its own line.
    kv::StartupCheck::collectReports(stdout, "reported: ");
    f::setSystemVersion(settings.systemVersion);
    f::DeviceProfile::detect(settings.model.empty() ? f::machineModelName() : settings.model);

    // The game data and the local server come up on a helper thread while
    // the shell makes the window and its context, the slowest step of
    // start-up; the frame loop waits for both. The helper touches only the
    // packs, the rules, the battle data and the server.
    std::unique_ptr<LocalServer> server;
    std::string preparedServer;
    std::string prepareError;
    std::thread preparing([&options, &server, &preparedServer, &prepareError] {
        std::string failure;
        if (!loadGameData(failure)) {
            prepareError = "the game data does not load: " + failure;
            return;
        }
        if (!options.server.empty())
            return;
        LocalServer::Options serverOptions;
        serverOptions.accelerated = options.accelerated;
        serverOptions.cheats = options.cheats;
        serverOptions.friendChallenges = options.friendChallenges;
        serverOptions.seed = options.seed;
        serverOptions.shopDate = options.shopDate;
        serverOptions.newPlayersPastTutorial = !options.tutorial;
        serverOptions.endedSeason = options.endedSeason;
        serverOptions.battleTicks = options.battleTicks;
        serverOptions.opponentWaitMilliseconds = options.opponentWaitMs;
        serverOptions.damagedReplays = options.damagedReplays;
        serverOptions.cutReplays = options.cutReplays;
        serverOptions.videoFeed = options.videoFeed;
        serverOptions.challengeWaitMilliseconds = options.challengeWaitMs;
        serverOptions.contentPackPath = f::File::getBundleDirectory() + "/live.bin";
        serverOptions.contentFolder = f::File::getBundleDirectory() + "/content";
        serverOptions.log = [](const std::string& line) {
            std::printf("server: %s\n", line.c_str());
            std::fflush(stdout);
        };
        server = std::make_unique<LocalServer>(serverOptions);
        if (options.accelerated) {
            LocalServer* running = server.get();
            server->setTickGate([running] {
                return g_korvaneSentCommands.gate(g_korvaneBattleTick.load(), running->commandsReceived());
            });
            kv::setBattleCommandSentHook([](int32_t tick, bool sent) { g_korvaneSentCommands.sending(tick, sent); });
        }
        if (!server->start(failure)) {
            prepareError = "the local server cannot start: " + failure;
            server.reset();
            return;
        }
        preparedServer = server->getHost() + ":" + std::to_string(server->getPort());
    });

    std::signal(SIGUSR1, onQuerySignal);
    kv::setBattleStepHook(&printReplayEnd, nullptr);
    // The delegate owns the application and deletes it when the run ends.
    f::Ui::setDrawAudit(options.lookAudit);
    KorvaneApp* app = new KorvaneApp(options, started);
    f::AppDelegate::setApp(app);
    int status = 0;
    {
        // Text fields type through SDL's keyboard and input-method events;
        // it outlives the shell, which offers it every event.
        SdlTextInput textInput;
        f::SdlShell shell;
        status = shell.start(settings, error);
        preparing.join();
        if (!prepareError.empty()) {
            std::fprintf(stderr, "korvane: %s\n", prepareError.c_str());
            if (status == f::SdlShell::Started && !settings.isHeadless()) {
                // In a window the player sees why: the fatal error screen,
                // every refusal on it, until the window is closed.
                const std::vector<std::string> reported = kv::StartupCheck::reports();
                for (const std::string& line : reported)
                    f::AppError::instance().addFatal(line.c_str());
                // The reports name every refusal; a failure without one
                // (rules that do not load) says its own.
                if (reported.empty())
                    f::AppError::instance().addFatal(prepareError.c_str());
                app->setRefused();
                shell.forgetWindowPlace();
                std::fflush(stdout);
                shell.run();
            }
            status = 1;
        } else if (status == f::SdlShell::NoWindow) {
            std::fprintf(stderr, "korvane: cannot open a %dx%d %s window with an OpenGL ES 2.0 context: %s\n",
                         settings.width, settings.height, settings.isHeadless() ? "headless" : "desktop",
                         error.c_str());
        } else if (status != f::SdlShell::Started) {
            std::fprintf(stderr, "korvane: %s\n", error.c_str());
        } else {
            if (server) {
                options.server = preparedServer;
                // The news and the web API are answered by the local
                // server's HTTP side.
                const std::string web = server->getContentUrl();
                kv::setNewsHost(web);
                const std::string host = web.rfind("http://", 0) == 0 ? web.substr(7) : web;
                kv::Online::setApiHost(host);
                // So does the Facebook sign-in, our stand-in social network.
                kv::setFacebookServiceUrl(web);
                kv::Online::controller().attach(kv::Online::networkEngine(), "http://" + host + "/");
            }
            // Read once here; the client's set-up and the battle screen follow it.
            kv::appSettings().server = options.server;
            kv::appSettings().autoplay = options.autoplay;
            if (!settings.scriptFile.empty())
                kv::appSettings().visualSeed = 1;
            std::printf("server: %s%s\n", options.server.c_str(), server ? " (local, in this process)" : "");
            std::fflush(stdout);
            if (options.fullscreen && shell.window() != nullptr)
                SDL_SetWindowFullscreen(shell.window(), SDL_WINDOW_FULLSCREEN_DESKTOP);
            // The keyboard's send bar spans the window above its safe area.
            textInput.followWindow(shell.window(), float(settings.insets.left), float(settings.insets.right),
                                   float(settings.insets.bottom));
            if (options.measurePasses)
                f::FramePasses::setSync([] { glFinish(); });
            status = shell.run();
        }
    }
    f::AppDelegate::setApp(nullptr);
    if (!prepareError.empty()) {
        std::printf("korvane: exit 1\n");
        return 1;
    }
    if (options.autoplay || options.autoplayBattles)
        std::printf("autoplay: %d cards played\n", kv::autoPlay().plays());
    if (server) {
        server->stop();
        std::printf("server: stopped, accounts saved\n");
    }
    if (status == 0 && g_korvaneNoGl)
        status = 1;
    if (status == 0 && options.expectFlow && KorvaneApp::flowStepReached() < KorvaneApp::kFlowLength) {
        const int32_t step = KorvaneApp::flowStepReached();
        std::printf("flow: incomplete: %s never entered\n", stateClassName(KorvaneApp::kFlowStates[step]));
        status = 3;
    }
    // A missing game shader leaves parts of the world undrawn: the run fails.
    if (status == 0 && kv::failedGameShaderCount() > 0) {
        std::fprintf(stderr, "korvane: %d game shaders were not built\n", int(kv::failedGameShaderCount()));
        status = 4;
    }
    std::printf("korvane: exit %d\n", status);
    return status;
}
