#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class UdpMessage;

// Puts received messages back in sequence order. Reliable messages that
// arrive early wait (at most 127 of them: only numbers newer than the
// expected one are kept, each once); unreliable ones skip any gap.
class UdpReceiveBuffer {
public:
    UdpReceiveBuffer();
    ~UdpReceiveBuffer();
    UdpReceiveBuffer(const UdpReceiveBuffer&) = delete;
    UdpReceiveBuffer& operator=(const UdpReceiveBuffer&) = delete;

    // Appends what can now be delivered, in order. False when the message
    // was dropped (a duplicate or an old one).
    bool processMessage(std::unique_ptr<UdpMessage> message, std::vector<std::unique_ptr<UdpMessage>>& output);

    // Every message of a packet in turn; each reliable one's number joins
    // acks once (a duplicate is acknowledged again: the first acknowledgement
    // may have been lost). The messages are taken.
    void processMessages(std::vector<std::unique_ptr<UdpMessage>>& messages, std::vector<uint8_t>& acks,
                         std::vector<std::unique_ptr<UdpMessage>>& output);

    int32_t getExpected() const { return m_expected; }
    int32_t getWaitingCount() const { return static_cast<int32_t>(m_waiting.size()); }
    const std::vector<std::unique_ptr<UdpMessage>>& getWaiting() const { return m_waiting; }

private:
    // Moves waiting messages to the output while one carries the expected number.
    void flushInOrder(std::vector<std::unique_ptr<UdpMessage>>& output);
    // Index of the waiting message with this number, or -1.
    int32_t findWaiting(int32_t sequence) const;

    std::vector<std::unique_ptr<UdpMessage>> m_waiting;
    uint8_t m_expected;
};
