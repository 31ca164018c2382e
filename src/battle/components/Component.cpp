/*
 * Gives component classes their do-nothing defaults and the word-level access to their saved and
 * live blocks. Indexed access rests on four functions that check the index against getBlockWords
 * and then copy four bytes; the float, flag and value functions are built on these. The blocks
 * themselves belong to the derived class and are reached through getSavedData and getData, so both
 * must hold at least getBlockWords words.
 */
#include "battle/components/Component.h"

#include <cstring>

namespace kv {

Component::~Component() = default;

void Component::enable(bool) {}
void Component::disable(bool) {}
void Component::createPhysics(GameWorld*) {}
void Component::destroyPhysics(GameWorld*) {}
void Component::attachToMatch(Match*) {}
void Component::detachFromMatch(Match*) {}

void Component::setFlag(int bit, bool on)
{
    // The bit number wraps modulo 32, which keeps the shift defined: bit 33 addresses bit 1. The
    // unsigned 1u makes bit 31 valid too.
    const uint32_t mask = 1u << (static_cast<uint32_t>(bit) & 31u);
    const uint32_t word = liveWord(0);
    setLiveWord(0, on ? (word | mask) : (word & ~mask));
}

void Component::setValue(int index, float value)
{
    // The float's bits are stored unchanged, not converted to an integer: 1.0f goes in as
    // 0x3F800000, and liveFloat gets the same 1.0f back.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    setLiveWord(index, bits);
}

void Component::onPreSolve(Match*, GameObject*, b2Contact*, const b2Manifold*) {}
int Component::onContact(Match*, GameObject*, const ContactEvent&) { return 0; }
void Component::tick(Match*) {}
void Component::onJointDestroyed(b2Joint*) {}
void Component::onTargetLost(ObjectLink*) {}
void Component::writeState(b2StateStream&) const {}
void Component::readState(b2StateStream&) {}
void Component::setLink(GameWorld*, int, Component*, bool) {}
LinkList* Component::getLinks() { return nullptr; }
void Component::clearLink(GameWorld*, int, Component*) {}
void Component::onSignal(int) {}
const char* Component::getLinkName(int) const { return "Unknown"; }
void Component::copySavedData(const Component&) {}
ShapeOutline* Component::getOutline() { return nullptr; }

static bool inBlock(const Component& c, int index)
{
    return index >= 0 && index < c.getBlockWords();
}

uint32_t Component::savedWord(int index) const
{
    uint32_t bits = 0;
    if (inBlock(*this, index)) {
        std::memcpy(&bits, static_cast<const uint8_t*>(getSavedData()) + 4 * index, 4);
    }
    return bits;
}

void Component::setSavedWord(int index, uint32_t bits)
{
    if (inBlock(*this, index)) {
        std::memcpy(static_cast<uint8_t*>(getSavedData()) + 4 * index, &bits, 4);
    }
}

uint32_t Component::liveWord(int index) const
{
    uint32_t bits = 0;
    if (inBlock(*this, index)) {
        std::memcpy(&bits, static_cast<const uint8_t*>(getData()) + 4 * index, 4);
    }
    return bits;
}

void Component::setLiveWord(int index, uint32_t bits)
{
    if (inBlock(*this, index)) {
        std::memcpy(static_cast<uint8_t*>(getData()) + 4 * index, &bits, 4);
    }
}

float Component::savedFloat(int index) const
{
    const uint32_t bits = savedWord(index);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

float Component::liveFloat(int index) const
{
    const uint32_t bits = liveWord(index);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void Component::copyTwoSavedWords(const Component& source)
{
    // Word 1 can mean something else in another class, so a source of a different type changes
    // nothing. The live block is not touched here either way.
    if (source.getType() != getType()) {
        return;
    }
    setSavedWord(0, source.savedWord(0));
    setSavedWord(1, source.savedWord(1));
}

} // namespace kv
