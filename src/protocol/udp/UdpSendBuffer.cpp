/*
 * Keeps reliable messages until their numbers are acknowledged. Messages and send times sit in two
 * vectors where the same index means the same entry, so both must change together.
 */
#include "protocol/udp/UdpSendBuffer.h"

#include <utility>

#include "protocol/udp/UdpMessage.h"

UdpSendBuffer::UdpSendBuffer() : m_nextSequence(1) {}

UdpSendBuffer::~UdpSendBuffer() = default;

const UdpMessage* UdpSendBuffer::addMessage(int32_t type, std::vector<uint8_t> payload, float now)
{
    if (getCount() >= MAX_OUTSTANDING)
        return nullptr;
    m_messages.push_back(std::make_unique<UdpMessage>(m_nextSequence, true, type, std::move(payload)));
    m_sendTimes.push_back(now);
    ++m_nextSequence; // wraps from 255 to 0
    // Stays valid while the vector grows, until acknowledge() removes the entry.
    return m_messages.back().get();
}

void UdpSendBuffer::acknowledge(const std::vector<uint8_t>& acks)
{
    for (uint8_t ack : acks) {
        for (size_t i = 0; i < m_messages.size(); ++i) {
            if (m_messages[i]->getSequence() == ack) {
                m_messages.erase(m_messages.begin() + static_cast<std::ptrdiff_t>(i));
                m_sendTimes.erase(m_sendTimes.begin() + static_cast<std::ptrdiff_t>(i));
                // Stops after one removal, as the erase shifted the indexes. Numbers with no entry
                // are ignored.
                break;
            }
        }
    }
}

std::vector<const UdpMessage*> UdpSendBuffer::getMessages() const
{
    // The pointers are borrowed; use them before the next acknowledge().
    std::vector<const UdpMessage*> list;
    list.reserve(m_messages.size());
    for (const auto& message : m_messages)
        list.push_back(message.get());
    return list;
}
