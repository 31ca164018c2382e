#include "protocol/udp/UdpReceiveBuffer.h"

#include <algorithm>
#include <utility>

#include "protocol/udp/UdpMessage.h"

UdpReceiveBuffer::UdpReceiveBuffer() : m_expected(1) {}

UdpReceiveBuffer::~UdpReceiveBuffer() = default;

int32_t UdpReceiveBuffer::findWaiting(int32_t sequence) const
{
    for (size_t i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting[i]->getSequence() == sequence)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool UdpReceiveBuffer::processMessage(std::unique_ptr<UdpMessage> message,
                                      std::vector<std::unique_ptr<UdpMessage>>& output)
{
    const int32_t sequence = message->getSequence();
    if (sequence == m_expected) {
        ++m_expected;
        output.push_back(std::move(message));
    } else if (message->isReliable()) {
        if (findWaiting(sequence) >= 0 || !UdpMessage::isNewer(sequence, m_expected))
            return false; // a copy already waits, or an old duplicate
        m_waiting.push_back(std::move(message));
    } else {
        if (!UdpMessage::isNewer(sequence, m_expected))
            return false;
        // Skipping the gap: reliable messages waiting inside it are older
        // than this one and would otherwise wait for ever; deliver them first.
        // A reliable message waiting with this very number cannot both be
        // delivered and keep the numbers in order; it goes. Left waiting
        // behind the expected number, it would come back 256 numbers later
        // in place of a newer message of that number.
        for (;;) {
            const int32_t index = findWaiting(m_expected);
            if (index >= 0) {
                if (m_expected != static_cast<uint8_t>(sequence))
                    output.push_back(std::move(m_waiting[static_cast<size_t>(index)]));
                m_waiting.erase(m_waiting.begin() + index);
            }
            if (m_expected == static_cast<uint8_t>(sequence))
                break;
            ++m_expected;
        }
        ++m_expected;
        output.push_back(std::move(message));
    }
    flushInOrder(output);
    return true;
}

void UdpReceiveBuffer::flushInOrder(std::vector<std::unique_ptr<UdpMessage>>& output)
{
    for (int32_t i = 0; i < 255 && !m_waiting.empty(); ++i) {
        const int32_t index = findWaiting(m_expected);
        if (index < 0)
            return;
        output.push_back(std::move(m_waiting[static_cast<size_t>(index)]));
        m_waiting.erase(m_waiting.begin() + index);
        ++m_expected;
    }
}

void UdpReceiveBuffer::processMessages(std::vector<std::unique_ptr<UdpMessage>>& messages, std::vector<uint8_t>& acks,
                                       std::vector<std::unique_ptr<UdpMessage>>& output)
{
    for (std::unique_ptr<UdpMessage>& message : messages) {
        const bool reliable = message->isReliable();
        const auto sequence = static_cast<uint8_t>(message->getSequence());
        processMessage(std::move(message), output);
        if (reliable && std::find(acks.begin(), acks.end(), sequence) == acks.end())
            acks.push_back(sequence);
    }
    messages.clear();
}
