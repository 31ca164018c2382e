/*
 * Drives the login as a chain of phases held in m_phase: check the content pack, open a server
 * session, wait for its answer, check the player's name if needed, then push the main screen. Each
 * frame update() does one step of the current phase, and the web API's callback can move the wait
 * on as well. Failures lead to phases that show an alert, count down and start again from the
 * content check. m_errorTimer ties this together: zero means the failure has not been announced
 * yet, and a larger value is the running countdown.
 */
#include "app/flow/StateLogin.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/core/SessionClock.h"
#include "app/flow/FlowServices.h"
#include "app/flow/FlowUi.h"
#include "app/save/LocalSave.h"
#include "app/server/ServerEvents.h"
#include "app/states/StateRegistry.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UINode.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "online/web/OnlineController.h"

namespace kv {

namespace {

constexpr int32_t kLoginIntroSound = 174;
constexpr int32_t kLoginTextDownloading = 965;
constexpr int32_t kLoginTextLoginError = 966;
constexpr int32_t kLoginTextUpdateRequired = 967;
constexpr int32_t kLoginTextMaintenance = 968;
constexpr int32_t kLoginTextRetry = 969;
constexpr int32_t kLoginTextUpdateButton = 1695;
constexpr int32_t kLoginTextUpdateTitle = 1696;
constexpr int32_t kLoginTextUpdateMessage = 1697;
constexpr int32_t kLoginTextUpdateMessageMore = 1698;
constexpr int32_t kLoginProfileStateId = 4;
constexpr const char* kLoginSplashTexture = "/splash/splash.png";

std::string loginText(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

const char* failedLoginReason(int32_t phase)
{
    switch (phase) {
        case StateLogin::FatalError:
            return "FATAL ERROR";
        case StateLogin::DownloadFailed:
            return "FATAL ERROR DOWNLOAD";
        case StateLogin::RetryLater:
            return "RETRY LATER";
        // NoAnswer ends up here. Maintenance never does, since refreshErrorDisplay() reports it as
        // an event of its own.
        default:
            return "UNKNOWN ERROR";
    }
}

}  // namespace

StateLogin::StateLogin() = default;

StateLogin::~StateLogin()
{
    // The controller holds a plain pointer to this object. exit() clears it on removal, and doing
    // it here too covers a state destroyed without that call.
    Online::controller().setListener(Online::Api::TypeUser, nullptr);
    delete m_root;
}

void StateLogin::load()
{
    if (m_root == nullptr) {
        m_root = flowui::makeScreenRoot();
        setRootNode(m_root);
    }
    m_root->w = f::g_screenMetrics.uiWidth;
    m_root->h = f::g_screenMetrics.uiHeight;
    flowui::loadLayout(m_root, "/ui/menu/download.txt");
    m_bg = flowui::bind(m_root, "BG");
    m_gear = flowui::bind(m_root, "GEAR");
    m_info = flowui::bind(m_root, "INFO");
    m_retry = flowui::bind(m_root, "RETRY");
}

void StateLogin::unload()
{
    if (m_root != nullptr) {
        m_root->removeAllChildren(true, true);
    }
    // The nodes were removed with the root's children. Code that touches their fields tests for
    // null first, so these must not keep old addresses.
    m_bg = m_gear = m_info = m_retry = nullptr;
}

void StateLogin::enter(bool resumed)
{
    flowServices().reportActiveState("Login");
    if (f::g_gfxState != nullptr) {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        f::g_gfxState->setClearColor(black);
    }
    m_retryPending = false;
    m_errorTimer = 0.0f;
    m_waitTimer = 0.0f;
    // A negative value means that no clock reading has been taken, so the first frame of a wait
    // adds no time.
    m_waitClock = -1.0;
    // The background covers the screen, keeping its aspect ratio.
    if (m_bg != nullptr && m_bg->w > 0.0f && m_bg->h > 0.0f) {
        const float screenW = f::g_screenMetrics.uiWidth;
        const float screenH = f::g_screenMetrics.uiHeight;
        const float ratio = m_bg->h / m_bg->w;
        // Tests whether the picture, scaled to the screen's width, is taller than the screen. On
        // 1920 x 1080 a 1000 x 750 picture (ratio 0.75) becomes 1920 x 1440 with y = -360 / 5 =
        // -72. A 1000 x 500 one would be only 960 high, so it is fitted by height instead: 2160 x
        // 1080.
        if (screenW * ratio > screenH) {
            m_bg->w = screenW;
            m_bg->h = screenW * ratio;
            m_bg->y = (screenH - m_bg->h) / 5.0f;
        } else {
            m_bg->h = screenH;
            m_bg->w = screenH / ratio;
        }
    }
    // The next check reloads the pack even when it did not change.
    m_downloader.resetChecksum();
    // CheckName survives a new entry because the profile screen was pushed from that phase, and on
    // return the name has to be tested again. In every other phase the login begins anew with the
    // content check.
    if (m_phase != CheckName) {
        m_phase = CheckContent;
        m_downloader.setState(DataDownloader::StateCheckRequested);
    }
    if (!resumed) {
        // Only a fresh entry plays the intro sound again. update() plays it on its first frame.
        m_introPlayed = false;
    }
    flowui::setVisible(m_retry, false);
    Online::controller().setListener(Online::Api::TypeUser, this);
}

void StateLogin::exit(bool removed)
{
    // While only covered, the state keeps its listener and the downloader's progress.
    if (!removed) {
        return;
    }
    m_downloader.resetState();
    Online::controller().setListener(Online::Api::TypeUser, nullptr);
    f::GfxCache::unloadTextureByName(kLoginSplashTexture);
}

void StateLogin::onApiResult(int32_t apiType, int32_t, int32_t code)
{
    // The web API may answer before the game server: without a home the
    // hub would come up empty and the provider logins be skipped, so only
    // the server's answer moves the login on then.
    if (apiType == Online::Api::TypeUser && code == 0 && m_phase == WaitServer && flowServices().hasHome()) {
        m_phase = CheckName;
    }
}

void StateLogin::update(float dt)
{
    FlowServices& services = flowServices();
    if (!m_introPlayed) {
        m_introPlayed = true;
        services.playSound(kLoginIntroSound);
    }
    if (f::UIAnimList* anims = uiAnimList()) {
        anims->update(dt);
    }
    // Animations keep running during a transition, but the phases stand still, so a phase that
    // asks for a push does not ask again meanwhile.
    if (f::StateMachine::isTransitioning()) {
        return;
    }
    if (m_gear != nullptr) {
        m_gear->rotation += dt;
    }
    // Nothing reaches the network before the notice is accepted.
    if (localData().noticeAccepted == 0) {
        SystemAlerts::show(3);
        return;
    }
    switch (m_phase) {
        case CheckContent:
            updateContentCheck();
            break;
        case StartSession:
            // A session left from a failed attempt goes first: set-up over a
            // live one is refused and would wait for ever.
            if (services.serverConnected()) {
                services.teardownServerConnection(0);
            }
            services.setupServerConnection();
            m_phase = SessionStarted;
            break;
        // Leaves a frame between setting up the connection and the first look at the client's
        // state.
        case SessionStarted:
            m_phase = WaitServer;
            break;
        case WaitServer:
            updateServerWait();
            break;
        case CheckName:
            // The phase stays CheckName after the push. When this screen is resumed the test runs
            // again, and only a filled-in name, or no home at all, lets it go on to LoggedIn.
            if (services.hasHome() && services.avatarNameEmpty()) {
                f::StateMachine::requestPush(kLoginProfileStateId, 1);
            } else {
                m_phase = LoggedIn;
            }
            break;
        case LoggedIn:
            // The phase stays LoggedIn, so this test is what keeps the friends, notifications,
            // push and success event from repeating once the main screen is on the stack.
            if (f::StateMachine::findInStack(StateIdMain) < 0) {
                services.loadProviderFriends();
                if (services.tutorialComplete()) {
                    services.planLocalNotifications();
                }
                f::StateMachine::requestPush(StateIdMain, 0);
                services.reportEvent("Login", "success");
            }
            break;
        case FatalError:
        case DownloadFailed:
        case RetryLater:
        case Maintenance:
        case NoAnswer:
            // The first display shows the alert and starts the countdown at 1.
            if (m_errorTimer > 0.0f) {
                m_errorTimer += dt;
                if (m_errorTimer >= RetrySeconds) {
                    m_errorTimer = 0.0f;
                    restartLogin();
                }
            }
            // After restartLogin() the phase is CheckContent, so this same call takes the default
            // branch and clears the message and the retry text.
            refreshErrorDisplay();
            break;
        // This phase has no countdown and does not retry by itself. The timer serves only to
        // report the event once.
        case UpdateRequired:
            refreshErrorDisplay();
            break;
        default:
            break;
    }
    // Outside an unanswered wait the reading is dropped, so time spent in other phases is not
    // added when the next wait starts.
    if (m_phase != WaitServer || services.clientState() != 0) {
        m_waitClock = -1.0;
    }
    if (m_phase == WaitServer && services.clientState() == 0) {
        // The server answers in real time: the wait is measured on the
        // connection's clock, not by frames (unpaced runs draw thousands of
        // frames a second).
        const double now = sessionClockNow();
        // Readings of 10.0, 10.4 and 10.9 add nothing, 0.4 and 0.5, which makes 0.9 s. A clock
        // that steps back adds nothing either.
        if (m_waitClock >= 0.0 && now > m_waitClock) {
            m_waitTimer += static_cast<float>(now - m_waitClock);
        }
        m_waitClock = now;
        if (m_waitTimer >= AnswerTimeoutSeconds) {
            // The silent session goes now: a retry must not set up over it.
            services.teardownServerConnection(0);
            m_waitTimer = 0.0f;
            m_phase = NoAnswer;
            // Zero marks the failure as new, so the call below shows the alert at once and starts
            // the countdown.
            m_errorTimer = 0.0f;
            refreshErrorDisplay();
        }
    }
}

// Polls the downloader once a frame. Each finished result is reset as it is taken, so that a later
// attempt does not read the old one.
void StateLogin::updateContentCheck()
{
    switch (m_downloader.getState()) {
        case DataDownloader::StateReady:
            m_downloader.resetState();
            m_phase = StartSession;
            break;
        // Fails the login even if m_retryPending is set, unlike StateFailed below.
        case 2:
            m_downloader.resetState();
            m_phase = DownloadFailed;
            break;
        case DataDownloader::StateDownloading:
            flowui::setText(m_info, loginText(kLoginTextDownloading));
            if (m_info != nullptr) {
                m_info->y = -70.0f;
            }
            flowui::setVisible(m_retry, false);
            break;
        case DataDownloader::StateFailed:
            m_downloader.resetState();
            // After a maintenance answer one failed check is let through and the login goes on to
            // the server with the content it has. The flag is used up by that, so the next failure
            // ends in DownloadFailed.
            if (m_retryPending) {
                m_retryPending = false;
                m_phase = StartSession;
            } else {
                m_phase = DownloadFailed;
            }
            break;
        case DataDownloader::StateCheckRequested:
            m_downloader.checkForUpdate();
            break;
        default:
            break;
    }
}

// Turns the client's state into the next phase. In 0 there is no answer yet, and update() measures
// how long that lasts.
void StateLogin::updateServerWait()
{
    FlowServices& services = flowServices();
    const int32_t state = services.clientState();
    switch (state) {
        case 0:
            break;
        // The session is not torn down here. If it is still connected at the retry, StartSession
        // removes it before setting up a new one.
        case 4:
            m_phase = FatalError;
            break;
        case 5:
            services.clearInboxRewardRecord();
            services.teardownServerConnection(0);
            m_phase = RetryLater;
            refreshErrorDisplay();
            break;
        case 6:
            m_phase = UpdateRequired;
            refreshErrorDisplay();
            break;
        case 7:
            // New content: download it before logging in again.
            services.clearInboxRewardRecord();
            services.teardownServerConnection(0);
            services.closeContentPack();
            // Requested before the phase goes back to CheckContent, so that the check which
            // follows finds the demand already in place.
            m_downloader.forceNextDownload();
            m_phase = CheckContent;
            m_downloader.setState(DataDownloader::StateCheckRequested);
            break;
        case 8:
            services.clearInboxRewardRecord();
            services.teardownServerConnection(0);
            // Lets the content check of the coming retry fail once without stopping the login, see
            // updateContentCheck().
            m_retryPending = true;
            m_phase = Maintenance;
            refreshErrorDisplay();
            break;
        default:
            // 1-3 and anything above 8: the home (or an offline session) runs.
            services.loginAllPending();
            // Goes straight to LoggedIn without the name check. CheckName is reached only through
            // onApiResult().
            m_phase = LoggedIn;
            break;
    }
}

// Goes back to the content check and not just to the server, so each retry also looks for new
// content. The caller resets m_errorTimer.
void StateLogin::restartLogin()
{
    m_phase = CheckContent;
    m_downloader.setState(DataDownloader::StateCheckRequested);
}

void StateLogin::refreshErrorDisplay()
{
    FlowServices& services = flowServices();
    switch (m_phase) {
        case FatalError:
        case DownloadFailed:
        case RetryLater:
        case Maintenance:
        case NoAnswer: {
            const bool maintenance = m_phase == Maintenance;
            flowui::setText(m_info, loginText(maintenance ? kLoginTextMaintenance : kLoginTextLoginError));
            if (m_info != nullptr) {
                m_info->y = -88.0f;
            }
            // The exact comparison works because the timer is set to plain 0 or 1 and otherwise
            // only grows. The first pass raises the alert and hides the retry text, later passes
            // show the countdown.
            if (m_errorTimer == 0.0f) {
                if (maintenance) {
                    services.reportEvent("Login", "Maintenance");
                } else {
                    services.reportEvent("Login failed", failedLoginReason(m_phase));
                }
                SystemAlerts::show(maintenance ? 1 : 2);
                m_errorTimer = 1.0f;
                flowui::setVisible(m_retry, false);
            } else {
                // Counts from the starting value 1: timer 1.0 shows 4, 1.5 gives 3.5 and also
                // shows 4, and 4.2 shows 1. Past 5 the number would turn negative, so it is held
                // at 0 below.
                const int32_t left = static_cast<int32_t>(std::ceil(5.0f - m_errorTimer));
                flowui::setText(m_retry, loginText(kLoginTextRetry) + " " + std::to_string(std::max(left, 0)));
                flowui::setVisible(m_retry, true);
            }
            break;
        }
        case UpdateRequired:
            flowui::setText(m_info, loginText(kLoginTextUpdateRequired));
            if (m_errorTimer == 0.0f) {
                services.reportEvent("Update to latest build", "");
                m_errorTimer = 1.0f;
            }
            // Offered on each call, which means each frame in this phase, while the event above is
            // sent once.
            services.offerUpdatePrompt(loginText(kLoginTextUpdateTitle),
                                       loginText(kLoginTextUpdateMessage) + " " + loginText(kLoginTextUpdateMessageMore),
                                       loginText(kLoginTextUpdateButton));
            break;
        // Phases without an error clear what an earlier failure left on the screen.
        default:
            flowui::setText(m_info, "");
            flowui::setVisible(m_retry, false);
            break;
    }
}

void StateLogin::render() { flowui::drawTree(m_root); }

void StateLogin::touchDown(int32_t id, int32_t x, int32_t y, float pressure)
{
    UIInput::touchDown(m_root, id, x, y, false, pressure);
}

void StateLogin::touchUp(int32_t id, int32_t x, int32_t y) { UIInput::touchUp(id, x, y); }

void StateLogin::touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure)
{
    UIInput::touchMove(id, x, y, dx, dy, pressure);
}

}  // namespace kv
