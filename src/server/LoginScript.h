#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class PeerConnection;
struct PeerFrame;
class GamePeer;

// What the peer read from one login.
struct PeerLogin {
    int32_t connection = 0;
    int32_t idHigh = 0;
    int32_t idLow = 0;
    bool hasPassToken = false;
    std::string passToken;
    int32_t majorVersion = 0;
    int32_t contentVersion = 0;
    int32_t buildVersion = 0;
    std::string contentHash;
    std::string deviceId;
    bool hasMacAddress = false;
    std::string deviceModel;
    std::string advertisingId;
    std::string preferredLanguage;
    int32_t language = 0;
    bool decoded = false;
};

// One frame written as it stands (home data as opaque bytes, control messages).
struct PeerOutgoing {
    int32_t type = 0;
    int32_t version = 0;
    std::vector<uint8_t> payload;
};

// How the peer answers one login.
struct PeerLoginReply {
    enum class Kind { Ok, Failed, Silent };
    Kind kind = Kind::Ok;
    // Ok
    int32_t idHigh = 0;
    int32_t idLow = 1;
    std::string passToken = "peer-token";
    int32_t valueA = 0;
    int32_t valueB = 0;
    std::string loginCountry = "FI";
    std::string contentUrl = "http://content.invalid";
    // Failed
    int32_t errorCode = 0;
    std::string redirectHost;
    std::string failedContentUrl;
    std::string updateText;
    // Written after the reply, in order.
    std::vector<PeerOutgoing> then;
    bool closeAfter = false;
};

// The peer's login handler: decodes each LoginMessage, records it, and answers
// with the next scripted reply (the default reply once the script is used up).
class LoginScript {
public:
    // The refusal code for a login that does not decode (one the client
    // handles as a plain refusal).
    static constexpr int32_t UNREADABLE_LOGIN_CODE = 3;

    explicit LoginScript(GamePeer& peer);

    void push(const PeerLoginReply& reply);
    // Logins are kept for logins() unless turned off (a server that runs long).
    void setKeepLogins(bool keep) { m_keepLogins = keep; }
    void setDefault(const PeerLoginReply& reply);
    std::vector<PeerLogin> logins();
    bool waitForLogins(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The encoded replies (also for scripts that write them at other times).
    static PeerOutgoing loginOk(const PeerLoginReply& reply);
    static PeerOutgoing loginFailed(const PeerLoginReply& reply);

private:
    void onLogin(PeerConnection& connection, const PeerFrame& frame);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<PeerLoginReply> m_script;
    PeerLoginReply m_default;
    std::vector<PeerLogin> m_logins;
    bool m_keepLogins = true;
};
