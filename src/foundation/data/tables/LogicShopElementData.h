#pragma once

#include "foundation/text/String.h"

#include <cstdint>

// One content line of a special offer: a reference to a shop item by its
// section ("group") and global id, with limits.
class LogicShopElementData {
public:
    String m_name;
    int32_t m_shopItemRefGroupId = 0;
    int32_t m_shopItemRefGlobalId = 0;
    int32_t m_limitMin = 0;
    int32_t m_limitMax = 0;
};
