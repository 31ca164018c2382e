#pragma once

#include "battle/components/Component.h"
#include "battle/components/LinkRecord.h"

namespace kv {

// Second base of the components that could send signals along links. Their
// link operations do nothing, so the list stays empty and nothing is sent.
class SignalSender {
public:
    SignalSender() = default;
    // Records live in a world's signal manager, which frees them; a sender
    // that goes first leaves them without owner or target.
    virtual ~SignalSender()
    {
        for (LinkRecord* record : m_senderLinks) {
            if (record != nullptr) {
                record->owner = nullptr;
                record->target = nullptr;
            }
        }
    }
    SignalSender(const SignalSender&) = delete;
    SignalSender& operator=(const SignalSender&) = delete;

    LinkList& senderLinks() { return m_senderLinks; }
    const LinkList& senderLinks() const { return m_senderLinks; }

private:
    LinkList m_senderLinks;
};

} // namespace kv
