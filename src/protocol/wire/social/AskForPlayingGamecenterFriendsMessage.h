/*
 * Declares a message that owns its list of id strings; a sender fills the list in place through
 * the mutable getter.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireList.h"

class String;

// Asks which of the player's Game Center friends also play.
class AskForPlayingGamecenterFriendsMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 10512;
    static constexpr int32_t SERVICE_NODE = 26;

    AskForPlayingGamecenterFriendsMessage();
    ~AskForPlayingGamecenterFriendsMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const WireList<String>& getFriendIds() const { return m_friendIds; }
    WireList<String>& getFriendIds() { return m_friendIds; }
    // Moves the list out and puts a default one in its place, so the message can be filled again.
    WireList<String> takeFriendIds() { return std::exchange(m_friendIds, WireList<String>()); }

private:
    void clearFields();

    WireList<String> m_friendIds;
};
