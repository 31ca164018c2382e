#pragma once

#include "logic/shop/LogicShopItemInfo.h"

// The card part that chest and pack offers share: the unit of the spell
// element and its card count range.
class LogicShopItemInfoSpellOffer : public LogicShopItemInfo {
public:
    LogicShopItemInfoSpellOffer(int32_t id, int32_t spellId, int32_t countMin, int32_t countMax);

    void reset() override;
    int32_t getSpellId() const override { return m_spellId; }
    // Ignored for an id outside -1..127.
    void setSpellId(int32_t unit) override;
    int32_t getSpellCountMin() const override { return m_spellCountMin; }
    void setSpellCountMin(int32_t count) override { m_spellCountMin = count; }
    int32_t getSpellCountMax() const override { return m_spellCountMax; }
    void setSpellCountMax(int32_t count) override { m_spellCountMax = count; }

protected:
    void encodeSpell(ChecksumEncoder& encoder) const;
    bool decodeSpell(ByteStream& stream);
    void saveSpellJSON(LogicJSONObject* object) const;
    // Reads the keys that are present.
    void loadSpellJSON(const LogicJSONObject* object);

private:
    int32_t m_spellId;
    int32_t m_spellCountMin;
    int32_t m_spellCountMax;
};
