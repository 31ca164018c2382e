/*
 * Passes signal values from link records to their target components and keeps the list of records
 * that decides who deletes them. A record made through the manager stays listed until it is freed
 * or the manager shuts down. The two free functions build and tear down a component's link list on
 * top of that, with or without a world.
 */
#include "battle/world/SignalManager.h"

#include "battle/components/LinkRecord.h"
#include "battle/world/GameWorld.h"

#include <algorithm>

namespace kv {

SignalManager::~SignalManager()
{
    shutdown();
}

LinkRecord* SignalManager::newRecord()
{
    LinkRecord* record = new LinkRecord();
    m_records.push_back(record);
    return record;
}

bool SignalManager::freeRecord(LinkRecord* record)
{
    const auto it = std::find(m_records.begin(), m_records.end(), record);
    const bool found = it != m_records.end();
    if (found) {
        m_records.erase(it);
    }
    // The same record can be queued more than once, so every occurrence goes before the delete;
    // otherwise pending() would hold dangling pointers.
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), record), m_pending.end());
    delete record;
    return found;
}

void SignalManager::send(LinkRecord* record)
{
    if (record == nullptr) {
        return;
    }
    if (record->delay == 0) {
        if (record->target != nullptr) {
            record->target->onSignal(record->value);
        }
        return;
    }
    m_pending.push_back(record);
}

void SignalManager::releaseTarget(GameWorld* world, Component* component)
{
    size_t i = 0;
    while (i < m_records.size()) {
        LinkRecord* record = m_records[i];
        if (record->target != component) {
            // The index moves only past records aimed elsewhere. A cleared record is looked at
            // again and then skipped, and a freed one has its successor in this slot.
            ++i;
            continue;
        }
        if (record->owner != nullptr) {
            record->owner->clearLink(world, record->index, component);
        }
        // The owner may have freed records; look at the same place again, and
        // never spin on an owner that left its record aimed at the component.
        if (i < m_records.size() && m_records[i] == record && record->target == component) {
            record->target = nullptr;
        }
    }
}

void SignalManager::shutdown()
{
    for (LinkRecord* r : m_records) {
        delete r;
    }
    m_records.clear();
    m_pending.clear();
}

void createLinkRecords(GameWorld* world, LinkList& links, int count, Component* owner)
{
    if (count <= 0 || static_cast<int>(links.size()) >= count) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        LinkRecord* record = world != nullptr ? world->signals().newRecord() : new LinkRecord();
        record->index = i;
        record->owner = owner;
        links.push_back(record);
    }
}

// Pass the world the records were made with: a filed record deleted without it would stay listed
// and be deleted again by shutdown().
void releaseLinkRecords(GameWorld* world, LinkList& links)
{
    for (LinkRecord* record : links) {
        if (world != nullptr) {
            world->signals().freeRecord(record);
        } else {
            delete record;
        }
    }
    links.clear();
}

} // namespace kv
