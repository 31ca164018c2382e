/*
 * Gives web-side tests a clock they can set, a temporary pair of user directories, and recorders
 * that note calls in public fields for later checks. The recorders do no work of their own, except
 * that applyServerBindings also runs the base class. The clock and the user directories are shared
 * by the whole process: ScratchDocuments resets the directories when it is destroyed, while a
 * changed clock stays changed until a test sets it back.
 */
#pragma once

// Shared pieces of the web-side tests: a fixed clock, a scratch documents
// folder and recording stand-ins of the layers not built yet.

#include "foundation/system/File.h"
#include "online/social/LoginProviders.h"
#include "online/web/OnlineController.h"
#include "online/web/WebApi.h"
#include "online/web/WebJson.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace kvtest {

// Returns a reference, so a test moves time by assignment: after webTestNow() += 60 from the start
// value, webTestClock() gives 1700000060.
inline int64_t& webTestNow() {
    static int64_t now = 1700000000;
    return now;
}

inline int64_t webTestClock() {
    return webTestNow();
}

// Documents and caches in a fresh folder for the test's lifetime.
class ScratchDocuments {
public:
    ScratchDocuments() {
        char pattern[] = "/tmp/kv_web_XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so pattern has to be a writable
        // array.
        const char* made = mkdtemp(pattern);
        m_root = made != nullptr ? made : "/tmp/kv_web_fallback";
        std::filesystem::create_directories(m_root + "/docs");
        std::filesystem::create_directories(m_root + "/caches");
        f::File::setUserDirectories((m_root + "/docs").c_str(), (m_root + "/caches").c_str());
    }
    ~ScratchDocuments() {
        // Reset before the folder is removed, so that File is not left pointing at a deleted path.
        f::File::setUserDirectories(nullptr, nullptr);
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    std::string documents() const { return m_root + "/docs"; }
    std::string path(const std::string& name) const { return documents() + "/" + name; }

private:
    std::string m_root;
};

struct RecordingApiListener : kv::Online::Api::Listener {
    struct Call {
        int32_t api;
        int32_t request;
        int32_t code;
        bool operator==(const Call& o) const { return api == o.api && request == o.request && code == o.code; }
    };
    std::vector<Call> calls;
    void onApiResult(int32_t apiType, int32_t requestType, int32_t code) override {
        calls.push_back({apiType, requestType, code});
    }
};

struct RecordingAppHooks : kv::Online::AppHooks {
    int saves = 0;
    // An answer the test sets, not a record of a call.
    bool hasClan = false;
    int bindings = 0;
    std::vector<std::string> toasts;
    void applyServerBindings(const Json::Value& data) override {
        ++bindings;
        kv::Online::AppHooks::applyServerBindings(data);
    }
    void writeLocalSave() override { ++saves; }
    bool ownAvatarHasClan() override { return hasClan; }
    void showToast(const std::string& text) override { toasts.push_back(text); }
};

struct RecordingLoginServices : kv::LoginServices {
    struct GameCenterBind {
        bool force;
        std::string playerId;
        std::string bundleId;
        std::vector<uint8_t> salt;
        std::vector<uint8_t> signature;
        std::vector<uint8_t> timestamp;
        std::string publicKeyUrl;
    };
    std::vector<GameCenterBind> gameCenterBinds;
    std::vector<std::pair<bool, std::string>> facebookBinds;  // force, id
    int unbinds = 0;
    // One inner list per call, so two asks of one id differ from one ask of two.
    std::vector<std::vector<std::string>> gameCenterFriendAsks;
    std::vector<std::vector<std::string>> facebookFriendAsks;
    // The answer friendsStale gives; a test sets it false to act as if the friends were fresh.
    bool stale = true;

    void bindGameCenter(bool force, const std::string& playerId, const std::string& bundleId,
                        const std::vector<uint8_t>& salt, const std::vector<uint8_t>& signature,
                        const uint8_t timestamp[8], const std::string& publicKeyUrl) override {
        // An array parameter is only a pointer, so the eight timestamp bytes are copied by
        // explicit range.
        gameCenterBinds.push_back(
            {force, playerId, bundleId, salt, signature, std::vector<uint8_t>(timestamp, timestamp + 8), publicKeyUrl});
    }
    // The third argument is dropped, so a test can check only the flag and the id.
    void bindFacebook(bool force, const std::string& id, const std::string&) override {
        facebookBinds.emplace_back(force, id);
    }
    void unbindFacebook() override { ++unbinds; }
    void askGameCenterFriends(const std::vector<std::string>& ids) override { gameCenterFriendAsks.push_back(ids); }
    void askFacebookFriends(const std::vector<std::string>& ids) override { facebookFriendAsks.push_back(ids); }
    bool friendsStale() override { return stale; }
};

} // namespace kvtest
