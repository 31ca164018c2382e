/*
 * Deletes the listed items before emptying the list. The cycle item's header is needed because
 * delete must see the complete type to run its destructor.
 */
#include "logic/shop/LogicShopItems.h"

#include "logic/shop/LogicShopCycleItem.h"

void LogicShopItems::deleteAll()
{
    for (int32_t i = size() - 1; i >= 0; --i) {
        delete get(i);
    }
    clear();
}
