#pragma once

#include "foundation/text/String.h"

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicJSONObject;

// The special offer of a shop day: a shop item of the static data (a starter
// pack, a special offer pack or a special offer chest) with its purchase
// count. Its static queries look at the shop item with the offer's id.
class LogicShopItemInfo {
public:
    static constexpr int32_t TYPE_SPECIAL_OFFER_CHEST = 2;
    static constexpr int32_t TYPE_STARTER_PACK = 3;
    static constexpr int32_t TYPE_SPECIAL_OFFER_PACK = 7;
    // Bytes a copy goes through.
    static constexpr int32_t CLONE_STREAM_BYTES = 128;

    explicit LogicShopItemInfo(int32_t id);
    virtual ~LogicShopItemInfo();
    LogicShopItemInfo(const LogicShopItemInfo&) = delete;
    LogicShopItemInfo& operator=(const LogicShopItemInfo&) = delete;

    virtual int32_t getType() const = 0;
    // The shop item's "Limit".
    virtual int32_t getLimit() const;
    // New object (caller owns) with "id", "cnt", "eid" and the kind's keys.
    virtual LogicJSONObject* saveToJSON() const;
    // "id" and "cnt" are expected (a missing one is reported and reads as
    // the empty value), the rest is optional.
    virtual void loadFromJSON(const LogicJSONObject* object);
    virtual void encode(ChecksumEncoder& encoder) const;
    // False on a read error or a unit id outside the unit table.
    virtual bool decode(ByteStream& stream);
    // Back to the empty values.
    virtual void reset();
    virtual bool isValid() const { return true; }
    const String& getProductName() const;
    bool hasProduct() const;
    int32_t getElementCount() const;
    int32_t getElementKind(int32_t element) const;
    int32_t getElementValue(int32_t element) const;
    int32_t getElementId(int32_t element) const;
    const String& getElementProductName(int32_t element) const;
    virtual int32_t getSpellId() const { return -1; }
    virtual void setSpellId(int32_t) {}
    virtual int32_t getSpellCountMin() const { return 0; }
    virtual void setSpellCountMin(int32_t) {}
    virtual int32_t getSpellCountMax() const { return 0; }
    virtual void setSpellCountMax(int32_t) {}

    // New empty offer of type 2, 3 or 7; null for any other type.
    static LogicShopItemInfo* create(int32_t type);
    // Copy through the encoded form; null when it could not be read back.
    static LogicShopItemInfo* clone(const LogicShopItemInfo* offer);

    int32_t getId() const { return m_id; }
    void setId(int32_t id) { m_id = id; }
    int32_t getPurchaseCount() const { return m_purchaseCount; }
    void setPurchaseCount(int32_t count) { m_purchaseCount = count; }
    void addPurchase() { ++m_purchaseCount; }
    int32_t getExtraInt() const { return m_extraInt; }
    void setExtraInt(int32_t value) { m_extraInt = value; }

protected:
    void saveBaseJSON(LogicJSONObject* object) const;
    // An integer the offer's JSON must hold; reported and defaulted when not.
    static int32_t getRequiredInt(const LogicJSONObject* object, const char* key, int32_t defaultValue);

private:
    int32_t m_id;
    int32_t m_purchaseCount;
    int32_t m_extraInt;
};
