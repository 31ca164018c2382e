#pragma once

#include "battle/components/Component.h"

namespace kv {

// Second base of the components that could send signals along links. Their
// link operations do nothing, so the list stays empty and nothing is sent.
class SignalSender {
public:
    SignalSender() = default;
    virtual ~SignalSender() = default;
    SignalSender(const SignalSender&) = delete;
    SignalSender& operator=(const SignalSender&) = delete;

    LinkList& senderLinks() { return m_senderLinks; }
    const LinkList& senderLinks() const { return m_senderLinks; }

private:
    LinkList m_senderLinks;
};

} // namespace kv
