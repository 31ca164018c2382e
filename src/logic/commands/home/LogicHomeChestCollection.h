#pragma once

#include <cstdint>

class LogicRealtimeListener;

// The collection the free chest (509) and the crown chest (511) share.
namespace LogicHomeChestCollection {

// 0, or the refusal: 1 no home, 3 no such chest, 4 its record is missing,
// 5 already reported, 7 a reward claim is pending.
int32_t collect(LogicRealtimeListener* level, int32_t mode, bool crownChest);

} // namespace LogicHomeChestCollection
