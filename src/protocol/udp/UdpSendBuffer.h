#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class UdpMessage;

// Reliable messages sent and not yet acknowledged, oldest first.
class UdpSendBuffer {
public:
    // From this many outstanding messages new ones are refused (the caller
    // sends them over TCP): more would let sequence numbers of live entries
    // wrap onto each other.
    static constexpr int32_t MAX_OUTSTANDING = 128;

    UdpSendBuffer();
    ~UdpSendBuffer();
    UdpSendBuffer(const UdpSendBuffer&) = delete;
    UdpSendBuffer& operator=(const UdpSendBuffer&) = delete;

    // The new entry, numbered with the next sequence number; null when full.
    const UdpMessage* addMessage(int32_t type, std::vector<uint8_t> payload, float now);
    // Removes the first entry carrying each acknowledged number.
    void acknowledge(const std::vector<uint8_t>& acks);
    int32_t getCount() const { return static_cast<int32_t>(m_messages.size()); }
    std::vector<const UdpMessage*> getMessages() const;
    int32_t getNextSequence() const { return m_nextSequence; }

private:
    std::vector<std::unique_ptr<UdpMessage>> m_messages;
    std::vector<float> m_sendTimes;
    uint8_t m_nextSequence;
};
