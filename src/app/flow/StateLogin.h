/*
 * A UI state that is also a web API listener, so it is driven from two sides: by the state
 * callbacks, such as update with its time step, and by onApiResult. Its position is kept as one
 * phase number, with the retry flag, the timers and the downloader beside it. Other code can read
 * these through the public getters, while the steps between phases stay private.
 */
#pragma once

#include <cstdint>

#include "engine/ui/state/StateI.h"
#include "online/web/DataDownloader.h"
#include "online/web/WebApi.h"

namespace f {
class UINode;
}

namespace kv {

// The first state: makes sure the content pack is current, starts the
// session, waits for the home, retries every failure after a countdown and
// finally brings up the hub, staying below it.
class StateLogin : public f::StateI, public Online::Api::Listener {
public:
    enum Phase : int32_t {
        CheckContent = 0,
        StartSession = 1,
        SessionStarted = 2,
        WaitServer = 3,
        CheckName = 4,
        LoggedIn = 5,
        FatalError = 6,
        DownloadFailed = 7,
        RetryLater = 8,
        UpdateRequired = 9,
        Maintenance = 10,
        NoAnswer = 11,
    };
    static constexpr int32_t Id = 34;
    static constexpr float RetrySeconds = 4.0f;
    static constexpr float AnswerTimeoutSeconds = 240.0f;

    StateLogin();
    ~StateLogin() override;

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void load() override;
    void unload() override;
    void update(float dt) override;
    void render() override;
    void touchDown(int32_t id, int32_t x, int32_t y, float pressure) override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;
    void touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure) override;

    void onApiResult(int32_t apiType, int32_t requestType, int32_t code) override;

    int32_t phase() const { return m_phase; }
    // Hands out the member itself, not a copy: the reference can be used to change the downloader
    // and is valid only while this state exists.
    DataDownloader& downloader() { return m_downloader; }
    bool retryPending() const { return m_retryPending; }
    float errorTimer() const { return m_errorTimer; }
    float waitTimer() const { return m_waitTimer; }
    f::UINode* root() const { return m_root; }

private:
    void updateContentCheck();
    void updateServerWait();
    void refreshErrorDisplay();
    void restartLogin();

    // Null until set, so root() can return null.
    f::UINode* m_root = nullptr;
    f::UINode* m_bg = nullptr;
    f::UINode* m_gear = nullptr;
    f::UINode* m_info = nullptr;
    f::UINode* m_retry = nullptr;
    DataDownloader m_downloader;
    // A new object reports LoggedIn (5), not CheckContent (0), until another phase is set.
    int32_t m_phase = LoggedIn;
    bool m_introPlayed = false;
    bool m_retryPending = false;
    float m_errorTimer = 0.0f;
    float m_waitTimer = 0.0f;
    // Starts below zero, which keeps it apart from a real reading of 0.0.
    double m_waitClock = -1.0;  // the connection clock's last reading while waiting
};

}  // namespace kv
