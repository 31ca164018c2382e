#pragma once

#include "battle/components/Component.h"

#include <vector>

namespace kv {

class GameWorld;
struct LinkRecord;

// Owns the link records made in a world, finds them by target when a
// component goes, and queues delayed signals (nothing consumes the queue).
class SignalManager {
public:
    SignalManager() = default;
    ~SignalManager();
    SignalManager(const SignalManager&) = delete;
    SignalManager& operator=(const SignalManager&) = delete;

    LinkRecord* newRecord();
    // Deletes the record; true when it was one of ours.
    bool freeRecord(LinkRecord* record);
    void send(LinkRecord* record);
    // Every record aimed at the component is cleared through its owner's clearLink.
    void releaseTarget(GameWorld* world, Component* component);
    void shutdown();

    const std::vector<LinkRecord*>& records() const { return m_records; }
    const std::vector<LinkRecord*>& pending() const { return m_pending; }

private:
    std::vector<LinkRecord*> m_pending;
    std::vector<LinkRecord*> m_records;
};

// Gives a link list `count` records (indexes 0..count-1, the owner, no
// target) unless it holds that many already; with a world they are filed there.
void createLinkRecords(GameWorld* world, LinkList& links, int count, Component* owner);
// Unfiles (with a world) and deletes every record, then empties the list.
void releaseLinkRecords(GameWorld* world, LinkList& links);

} // namespace kv
