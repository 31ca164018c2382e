/*
 * Turns home changes into the calls a hub screen receives, and checks them as recorded strings.
 * The fixture installs one listener on the home, and the tests call its report methods directly
 * instead of changing the home. Unmuted, a report becomes a refresh, a toast or another hub call,
 * or is dropped. Muted, the hub stays silent and the client home remembers that a reward is
 * pending.
 */
#include "support/HomeFixture.h"
#include "support/RecordingHubScreen.h"

#include "logic/chests/LogicChest.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/listeners/LogicGameHomeChangeListener.h"

#include <functional>

namespace {

class LogicGameHomeListener : public hometest::HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        listener = new LogicGameHomeChangeListener(home.get(), &hub);
        // From here the home owns the listener; the raw pointer is kept only so the tests can call
        // it, and must not be deleted here.
        home->setChangeListener(listener);
    }

    RecordingHubScreen hub;
    LogicGameHomeChangeListener* listener = nullptr; // owned by the home
};

} // namespace

TEST_F(LogicGameHomeListener, ChangesReachTheHub)
{
    LogicChest chest(1, 4, 0);
    // The 200 is the last number of the expected chest calls. Their first number is the reason
    // passed to chestChanged, so reason 13 gives "chest 13 4 200".
    chest.setBoost(200);
    struct Case {
        const char* name;
        std::function<void()> report;
        std::vector<std::string> expected;
    };
    // A last argument of -1 selects the global form of an achievement report: 0x8000 against
    // 0x2004 for card 9. Chest 63 is the last one the progress path reports, since 64 adds no
    // second call.
    const Case cases[] = {
        {"slot chest", [&] { listener->chestChanged(&chest, 1); }, {"chest 1 4 200"}},
        {"granted chest", [&] { listener->chestChanged(&chest, 13); }, {"chest 13 4 200"}},
        {"no presentation", [&] { for (int32_t r : {5, 6, 8, 14}) listener->chestChanged(&chest, r); }, {}},
        {"cards bought", [&] { listener->spellsBought(3, 2); }, {"refresh 0x80000404 0x2", "resourceBar"}},
        {"global achievement", [&] { listener->achievementProgressChanged(4, -1); }, {"refresh 0x8000 0x0"}},
        {"card achievement", [&] { listener->achievementProgressChanged(4, 9); }, {"refresh 0x2004 0x0"}},
        {"global reward", [&] { listener->achievementRewardClaimed(4, 0, -1); }, {"refresh 0x10000 0x0"}},
        {"card reward", [&] { listener->achievementRewardClaimed(4, 0, 9); }, {"refresh 0x4004 0x2"}},
        {"challenge reward", [&] { listener->challengeRewardClaimed(7, 2); }, {"challengeReward 7 2"}},
        {"upgrade", [&] { listener->spellUpgraded(nullptr); }, {"refresh 0x40C 0x2"}},
        {"card page", [&] { listener->spellPageOpened(3); }, {"refresh 0x0 0x2"}},
        {"deck", [&] { listener->deckChanged(nullptr, nullptr, nullptr); }, {"homeChanged"}},
        {"selected deck", [&] { listener->selectedDeckChanged(0, 1); }, {"refresh 0xD 0x0"}},
        {"donated", [&] { listener->spellDonated(3); }, {"refresh 0x404 0x2"}},
        {"new card", [&] { listener->newSpellReceived(3); }, {"homeChanged"}},
        {"received", [&] { listener->spellsReceived(String("Ana"), 3, 2); },
         {"refresh 0x4 0x2", "toast Ana 3 2 " + std::to_string(LogicStaticData::getUnitRarity(3))}},
        {"received none", [&] { listener->spellsReceived(String("Ana"), 3, 0); }, {}},
        {"received bad id", [&] { listener->spellsReceived(String("Ana"), -1, 2); }, {}},
        {"progress path", [&] { listener->progressChestCollected(63); listener->progressChestCollected(64); },
         {"progressPath 63"}},
        {"challenge chest", [&] { listener->challengeChestCollected(); }, {"challengeUpdate"}},
        {"unmute", [&] { listener->setMuted(false); }, {"refresh 0x51F 0x3"}},
    };
    for (const Case& c : cases) {
        // Without this the previous case's calls would stay in the list, and the whole-list
        // comparison also fails on extra or reordered calls.
        hub.calls.clear();
        c.report();
        EXPECT_EQ(hub.calls, c.expected) << c.name;
    }
    hub.calls.clear();
    // The same call gave a refresh and a toast in the table; an open popup holds back both.
    hub.popupOpen = true;
    listener->spellsReceived(String("Ana"), 3, 2);
    EXPECT_TRUE(hub.calls.empty());
}

TEST_F(LogicGameHomeListener, MutedChangesOnlyMarkTheRewardPending)
{
    listener->setMuted(true);
    // setMuted can itself reach the hub, as the unmute case shows, so whatever it recorded is
    // dropped first.
    hub.calls.clear();
    LogicChest chest(1, 4, 0);
    listener->chestChanged(&chest, 2);
    listener->spellsBought(3, 1);
    listener->deckChanged(nullptr, nullptr, nullptr);
    EXPECT_TRUE(hub.calls.empty());
    EXPECT_TRUE(home->getClientHome()->isRewardPending());

    // A purchase passes its values on to the avatar's listener; a bad type
    // only warns.
    listener->setMuted(false);
    listener->chestPurchased(avatar.get(), -1, 0, 0, 0, 0, 0, 0);
    listener->chestPurchased(avatar.get(), 4, 2, 10, 5, 9, 3, 100);
    // The list has one entry, so the purchase with type -1 left no record.
    EXPECT_EQ(avatarListener->named("chestPurchased"), (std::vector<std::string>{"chestPurchased 4 2 10 5 9 3 100"}));

    // The home's destruct releases the listener after clearing its link.
    home->getClientHome()->setRewardPending(false);
    // The pending flag was lowered just before, so if it is up at the end, the report after
    // destruct must have raised it.
    listener->destruct();
    listener->chestChanged(&chest, 1);
    EXPECT_FALSE(home->getClientHome()->isRewardPending());
}
