#pragma once

#include "logic/LogicArrayList.h"

class LogicShopCycleItem;

// A list of shop cycle items in display order. The list does not own them:
// the shop cycle deletes its items, a caller its own copies.
class LogicShopItems : public LogicArrayList<LogicShopCycleItem*> {
public:
    using LogicArrayList<LogicShopCycleItem*>::LogicArrayList;

    // Deletes every item and empties the list.
    void deleteAll();
};
