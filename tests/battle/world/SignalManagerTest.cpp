/*
 * Checks how the signal manager delivers, queues and frees link records, and how whole lists of
 * records are made and released. A record carries a target, a value and a delay; send either calls
 * the target at once or puts the record in the pending queue. The manager also keeps a list of its
 * live records, which the tests use to see what was freed.
 */
#include "battle/components/LinkRecord.h"
#include "battle/components/types/CompModifierAction.h"
#include "battle/world/GameWorld.h"
#include "battle/world/SignalManager.h"

#include <gtest/gtest.h>

namespace {

class Receiver : public kv::CompModifierAction {
public:
    Receiver() : CompModifierAction(nullptr, true) {}
    void onSignal(int value) override { received.push_back(value); }
    std::vector<int> received;
};

TEST(SignalManager, ImmediateSignalsArriveAndDelayedOnesQueue)
{
    kv::GameWorld world;
    Receiver target;
    kv::LinkRecord* now = world.signals().newRecord();
    now->target = &target;
    now->value = 7;
    kv::LinkRecord* later = world.signals().newRecord();
    later->target = &target;
    later->delay = 3;
    world.signals().send(now);
    world.signals().send(later);
    EXPECT_EQ(target.received, std::vector<int>{7});
    EXPECT_EQ(world.signals().pending().size(), 1u);
    // Freeing a queued record also takes it out of the queue.
    EXPECT_TRUE(world.signals().freeRecord(later));
    EXPECT_TRUE(world.signals().pending().empty());
    // Delivery does not free a record: the one sent at once is still held by the manager.
    EXPECT_EQ(world.signals().records().size(), 1u);
}

TEST(SignalManager, ReleaseTargetClearsEveryRecordAimedAtIt)
{
    kv::GameWorld world;
    Receiver target;
    Receiver owner;
    kv::LinkList links;
    kv::createLinkRecords(&world, links, 3, &owner);
    // The count is a minimum, so asking for 2 leaves the 3 records alone.
    kv::createLinkRecords(&world, links, 2, &owner);  // already long enough
    ASSERT_EQ(links.size(), 3u);
    links[0]->target = &target;
    links[2]->target = &target;
    // The placeholder's clearLink does nothing; the manager still never spins on it.
    world.signals().releaseTarget(&world, &target);
    EXPECT_EQ(links[0]->target, nullptr);
    EXPECT_EQ(links[2]->target, nullptr);
    // Releasing empties the caller's list and also removes the records from the manager.
    kv::releaseLinkRecords(&world, links);
    EXPECT_TRUE(links.empty());
    EXPECT_TRUE(world.signals().records().empty());
}

} // namespace
