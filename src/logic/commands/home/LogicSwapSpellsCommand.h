#pragma once

#include "logic/commands/LogicCommand.h"

// 500: edits the deck: swaps two deck slots, or moves a collection card into
// a deck slot (the card there, if any, takes its place in the collection).
class LogicSwapSpellsCommand : public LogicCommand {
public:
    static constexpr int32_t TYPE = 500;

    LogicSwapSpellsCommand();
    ~LogicSwapSpellsCommand() override;

    void destruct() override;
    int32_t execute(LogicRealtimeListener* level, int32_t mode) override;
    int32_t getCommandType() const override { return TYPE; }
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    // Collection card index into deck slot.
    void setFromCollection(int32_t collectionIndex, int32_t deckSlot)
    {
        m_collectionIndex = collectionIndex;
        m_deckSlot = deckSlot;
        m_secondDeckSlot = -1;
    }
    void setDeckSlots(int32_t deckSlot, int32_t secondDeckSlot)
    {
        m_collectionIndex = -1;
        m_deckSlot = deckSlot;
        m_secondDeckSlot = secondDeckSlot;
    }

    int32_t getCollectionIndex() const { return m_collectionIndex; }
    int32_t getDeckSlot() const { return m_deckSlot; }
    int32_t getSecondDeckSlot() const { return m_secondDeckSlot; }

private:
    int32_t m_collectionIndex;
    int32_t m_deckSlot;
    int32_t m_secondDeckSlot;
};
