/*
 * Message type 10150 for service node 1: four texts and an optional byte array. A sender fills it
 * through the setters and calls encode; a receiver calls decode and uses the getters. The receipt
 * is moved in by setReceipt and out by takeReceipt.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "foundation/text/String.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireFields.h"

// A completed store purchase sent for validation, with its receipt.
class AppleBillingRequestMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 10150;
    static constexpr int32_t SERVICE_NODE = 1;

    AppleBillingRequestMessage();
    ~AppleBillingRequestMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const String& getTransactionId() const { return m_transactionId; }
    void setTransactionId(const String& value);
    const String& getProductId() const { return m_productId; }
    void setProductId(const String& value);
    const String& getCurrencyCode() const { return m_currencyCode; }
    void setCurrencyCode(const String& value);
    const String& getPrice() const { return m_price; }
    void setPrice(const String& value);
    const WireBytes& getReceipt() const { return m_receipt; }
    void setReceipt(WireBytes value) { m_receipt = std::move(value); }
    // std::exchange and not a plain move: a moved-from std::optional still has a value, so the
    // message would go on holding a present receipt instead of an absent one.
    WireBytes takeReceipt() { return std::exchange(m_receipt, WireBytes()); }

private:
    void clearFields();

    String m_transactionId;
    String m_productId;
    String m_currencyCode;
    String m_price;
    WireBytes m_receipt;
};
