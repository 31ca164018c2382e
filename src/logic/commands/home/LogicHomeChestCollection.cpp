/*
 * Checks and reports either the free chest or the star chest, so that both commands follow the
 * same rules and return the same codes; crownChest selects the presence test, the chest and the
 * value given to notifyChanged.
 */
#include "logic/commands/home/LogicHomeChestCollection.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/chests/LogicChest.h"
#include "logic/commands/LogicCommand.h"
#include "logic/home/LogicHome.h"
#include "logic/home/chests/LogicClientHome.h"

namespace LogicHomeChestCollection {

int32_t collect(LogicRealtimeListener* level, int32_t mode, bool crownChest)
{
    // A null level and a listener that is not a LogicHome both end as null here and return 1.
    auto* home = level != nullptr ? dynamic_cast<LogicHome*>(level->getRealtimeListener()) : nullptr;
    if (home == nullptr) {
        return 1;
    }
    LogicClientHome* chests = home->getClientHome();
    if (!(crownChest ? chests->hasStarChest() : chests->hasFreeChest())) {
        return 3;
    }
    LogicChest* chest = crownChest ? chests->getStarChest() : chests->getFreeChest();
    if (chest == nullptr) {
        return 4;
    }
    if (chest->isReported()) {
        return 5;
    }
    if (chests->isRewardPending()) {
        return 7;
    }
    if (!LogicCommand::isApplying(mode)) {
        return 0;
    }
    chest->notifyChanged(home->getChangeListener(), crownChest ? 3 : 2);
    home->onChestOpened();
    return 0;
}

} // namespace LogicHomeChestCollection
