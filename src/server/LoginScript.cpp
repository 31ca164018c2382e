/*
 * Answers each incoming login with a scripted reply and records what the login contained. A frame
 * of type 10101 reaches onLogin, which decodes it, stores a PeerLogin, wakes waiters, then takes
 * the front of the script queue, or the default once the queue is empty, and sends it with its
 * follow-up frames. The queue, the default and the records share one mutex, so replies can be
 * queued from another thread while logins arrive. loginOk and loginFailed touch no shared state
 * and only turn a reply into an encoded frame.
 */
#include "server/LoginScript.h"

#include <cstring>
#include <memory>

#include "foundation/text/String.h"
#include "protocol/wire/session/LoginFailedMessage.h"
#include "protocol/wire/session/LoginMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "server/PeerConnection.h"
#include "server/PeerFrame.h"
#include "server/PeerMessages.h"
#include "server/GamePeer.h"

namespace {

std::string textOfPeerString(const String* text)
{
    // The length is passed explicitly, so bytes after an embedded NUL survive. Null and empty text
    // both come out empty; for the pass token, only hasPassToken tells them apart.
    return text != nullptr ? std::string(text->c_str(), static_cast<size_t>(text->getByteLength())) : std::string();
}

std::unique_ptr<String> peerStringOf(const std::string& text)
{
    return std::make_unique<String>(text.c_str(), static_cast<int32_t>(text.size()));
}

} // namespace

LoginScript::LoginScript(GamePeer& peer)
{
    // The handler captures this, so the LoginScript must outlive any dispatch of this type by the
    // peer.
    peer.onType(10101, [this](PeerConnection& connection, const PeerFrame& frame) { onLogin(connection, frame); });
}

void LoginScript::push(const PeerLoginReply& reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script.push_back(reply);
}

void LoginScript::setDefault(const PeerLoginReply& reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_default = reply;
}

std::vector<PeerLogin> LoginScript::logins()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_logins;
}

bool LoginScript::waitForLogins(size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counts every login recorded so far, not just new ones, so waiting for a second login needs
    // count 2. Returns false on timeout; with setKeepLogins(false) nothing is added, so a count
    // not already reached runs the full timeout.
    return m_changed.wait_for(lock, timeout, [&] { return m_logins.size() >= count; });
}

PeerOutgoing LoginScript::loginOk(const PeerLoginReply& reply)
{
    LoginOkMessage ok;
    ok.setAccountId(LogicLong(reply.idHigh, reply.idLow));
    // Both ids carry the same pair, so a script cannot make them differ.
    ok.setSecondId(LogicLong(reply.idHigh, reply.idLow));
    ok.setPassToken(peerStringOf(reply.passToken));
    ok.setValueA(reply.valueA);
    ok.setValueB(reply.valueB);
    ok.setSessionCount(3);
    ok.setPlayTimeSeconds(7200);
    ok.setDaysSinceStartedPlaying(4);
    ok.setAccountCreatedDate(peerStringOf("1700000000000"));
    ok.setFacebookId(peerStringOf("fb"));
    ok.setGamecenterId(peerStringOf("gc"));
    ok.setGoogleServiceId(peerStringOf("gs"));
    ok.setLoginCountry(peerStringOf(reply.loginCountry));
    ok.setContentUrl(peerStringOf(reply.contentUrl));
    ok.setIpAddress(peerStringOf("127.0.0.1"));
    PeerOutgoing out;
    out.type = LoginOkMessage::MESSAGE_TYPE;
    out.version = LoginOkMessage::MESSAGE_VERSION;
    out.payload = PeerMessages::payloadOf(ok);
    return out;
}

PeerOutgoing LoginScript::loginFailed(const PeerLoginReply& reply)
{
    LoginFailedMessage failed;
    failed.setErrorCode(reply.errorCode);
    failed.setRedirectHost(peerStringOf(reply.redirectHost));
    failed.setContentUrl(peerStringOf(reply.failedContentUrl));
    failed.setUpdateText(peerStringOf(reply.updateText));
    PeerOutgoing out;
    out.type = LoginFailedMessage::MESSAGE_TYPE;
    out.version = LoginFailedMessage::MESSAGE_VERSION;
    out.payload = PeerMessages::payloadOf(failed);
    return out;
}

void LoginScript::onLogin(PeerConnection& connection, const PeerFrame& frame)
{
    PeerLogin seen;
    seen.connection = frame.connection;
    LoginMessage login;
    uint8_t* bytes = nullptr;
    if (!frame.payload.empty()) {
        bytes = new uint8_t[frame.payload.size()];
        std::memcpy(bytes, frame.payload.data(), frame.payload.size());
    }
    if (login.decodePayload(frame.version, bytes, static_cast<int32_t>(frame.payload.size())) ==
        MessageDecodeResult::Ok) {
        seen.decoded = true;
        seen.idHigh = login.getAccountId().higherInt;
        seen.idLow = login.getAccountId().lowerInt;
        seen.hasPassToken = login.getPassToken() != nullptr;
        seen.passToken = textOfPeerString(login.getPassToken());
        seen.majorVersion = login.getMajorVersion();
        seen.contentVersion = login.getContentVersion();
        seen.buildVersion = login.getBuildVersion();
        seen.contentHash = textOfPeerString(login.getContentHash());
        seen.deviceId = textOfPeerString(login.getDeviceId());
        seen.hasMacAddress = login.getMacAddress() != nullptr;
        seen.deviceModel = textOfPeerString(login.getDeviceModel());
        seen.advertisingId = textOfPeerString(login.getAdvertisingId());
        seen.preferredLanguage = textOfPeerString(&login.getPreferredLanguage());
        seen.language = login.getLanguage();
    }
    // seen holds its own std::string copies by now, so nothing below reads from login.
    login.destruct();
    if (!seen.decoded) {
        // Nothing of it can be trusted: refuse and end the connection.
        {
            // A refused login is still recorded, with decoded false, and leaves the script queue
            // untouched: with one reply queued, an unreadable login followed by a readable one
            // gives that reply to the second.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_keepLogins)
                m_logins.push_back(seen);
        }
        m_changed.notify_all();
        PeerLoginReply refusal;
        refusal.kind = PeerLoginReply::Kind::Failed;
        refusal.errorCode = UNREADABLE_LOGIN_CODE;
        const PeerOutgoing answer = loginFailed(refusal);
        connection.sendFrame(answer.type, answer.version, answer.payload);
        connection.closeWithReason("login could not be decoded");
        return;
    }

    PeerLoginReply reply;
    {
        // Recording and taking the reply happen under one lock, so logins handled at the same time
        // get distinct queue entries. The reply is copied out, and sending happens after the lock
        // is released.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_keepLogins)
            m_logins.push_back(seen);
        if (!m_script.empty()) {
            reply = m_script.front();
            m_script.pop_front();
        } else {
            reply = m_default;
        }
    }
    m_changed.notify_all();
    // Silent drops only the login answer; the frames in then and closeAfter still apply.
    if (reply.kind != PeerLoginReply::Kind::Silent) {
        const PeerOutgoing answer = reply.kind == PeerLoginReply::Kind::Ok ? loginOk(reply) : loginFailed(reply);
        connection.sendFrame(answer.type, answer.version, answer.payload);
    }
    for (const PeerOutgoing& out : reply.then)
        connection.sendFrame(out.type, out.version, out.payload);
    if (reply.closeAfter)
        connection.close();
}
