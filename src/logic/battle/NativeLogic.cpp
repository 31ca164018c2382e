/*
 * Forwards the battle logic's calls through a pointer cell to the simulation stored there, which
 * an installed factory builds or, without one, is a KorvaneNativeLogic. An empty cell answers 0 or
 * null. Creating overwrites the cell without deleting, so a filled cell must be destroyed first.
 */
#include "logic/battle/NativeLogic.h"

#include "logic/battle/KorvaneNativeLogic.h"

namespace Zenthar {

namespace {

NativeLogic::Factory g_nativeLogicFactory = nullptr;

} // namespace

void NativeLogic::setFactory(Factory factory)
{
    // Affects later create calls only; logics already in cells stay.
    g_nativeLogicFactory = factory;
}

void NativeLogic::create(NativeLogic** cell)
{
    *cell = nullptr;
    *cell = g_nativeLogicFactory != nullptr ? g_nativeLogicFactory() : new kv::KorvaneNativeLogic();
}

void NativeLogic::destroy(NativeLogic** cell)
{
    delete *cell;
    *cell = nullptr;
}

int32_t NativeLogic::setInt(NativeLogic** cell, int32_t channel, int32_t value)
{
    return *cell != nullptr ? (*cell)->setValue(channel, TYPE_INT, &value, 4) : 0;
}

int32_t NativeLogic::setIntArray(NativeLogic** cell, int32_t channel, const int32_t* values, int32_t count)
{
    return *cell != nullptr ? (*cell)->setValue(channel, TYPE_INT_ARRAY, values, count * 4) : 0;
}

int32_t NativeLogic::setBytes(NativeLogic** cell, int32_t channel, const uint8_t* bytes, int32_t length)
{
    return *cell != nullptr ? (*cell)->setValue(channel, TYPE_UNKNOWN, bytes, length) : 0;
}

uint8_t* NativeLogic::getBytes(NativeLogic** cell, int32_t channel, int32_t* size)
{
    *size = 0;
    if (*cell == nullptr) {
        return nullptr;
    }
    // The size query must precede the read, since it may also prepare the data, as for the
    // snapshot that NativeBattleHolder keeps.
    const int32_t length = (*cell)->getValueSize(channel);
    *size = length;
    if (length <= 0) {
        return nullptr;
    }
    uint8_t* buffer = new uint8_t[static_cast<size_t>(length)];
    // A refused read leaves size at the queried length, so callers must test the pointer.
    if (!(*cell)->getValue(channel, buffer, length)) {
        delete[] buffer;
        return nullptr;
    }
    return buffer;
}

int32_t NativeLogic::step(NativeLogic** cell)
{
    return *cell != nullptr ? (*cell)->step() : 0;
}

int32_t NativeLogic::getChecksum(NativeLogic** cell)
{
    return *cell != nullptr ? (*cell)->getChecksum() : 0;
}

} // namespace Zenthar
