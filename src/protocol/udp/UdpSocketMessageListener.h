#pragma once

#include <memory>

class QuillonMessage;

// Receives the battle channel's messages, decoded and in order.
class IUdpSocketMessageListener {
public:
    virtual ~IUdpSocketMessageListener() = default;
    virtual void onUdpMessage(std::unique_ptr<QuillonMessage> message) = 0;
};
