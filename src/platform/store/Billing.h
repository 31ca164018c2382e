#pragma once

#include "foundation/text/String.h"

#include <cstdint>
#include <memory>

// One store product as the shop shows it: seven texts, all empty for a
// product the store did not return.
struct BillingProduct {
    String productId;
    // Price with the international currency symbol ("USD 4.99").
    String priceInternational;
    // Price with the local currency symbol ("$4.99", "4,99 €").
    String priceLocal;
    String title;
    String currencyCode;
    String currencySymbol;
    // The price as a plain number: always a point, no grouping ("1234.99"),
    // since the purchase reports read it as a number.
    String plainPrice;
};

// What the store tells its user (the billing manager). Products and receipts
// are valid only during the call.
class IBillingListener {
public:
    virtual ~IBillingListener();
    virtual void onProductsReceived(int count, const BillingProduct* products) = 0;
    virtual void onProductsFailed(const String& description, int code) = 0;
    // A null receipt with length 0 when none was found.
    virtual void onPurchaseCompleted(const String& transactionId, const String& productId, const uint8_t* receipt,
                                     int receiptLength, bool restored) = 0;
    virtual void onPurchaseCancelled(const String& productId) = 0;
    virtual void onPurchaseFailed(const String& productId, const String& description, int code) = 0;
    // The store always passes expired = false.
    virtual void onPurchaseDeferred(const String& productId, bool expired) = 0;
};

// The platform side of the store: the products lookup and the payment queue.
class BillingBridge {
public:
    virtual ~BillingBridge();
    virtual void setListener(IBillingListener* listener) = 0;
    virtual void addProductId(const String& productId) = 0;
    virtual void lookupProducts() = 0;
    virtual void buy(const String& productId) = 0;
    virtual void finishTransaction(const String& transactionId) = 0;
    virtual bool isProductRequestPending() const = 0;
    virtual bool hasPendingTransactions() const = 0;
    virtual bool canMakePayments() const = 0;
    virtual void addTransactionObserver() = 0;
    virtual void removeTransactionObserver() = 0;
    virtual BillingProduct getProduct(const String& productId) const = 0;
    // The MD5 hex of the account id's decimal text, or empty when none.
    virtual void setApplicationUsername(const std::string& username) = 0;
};

// Where no store exists: every operation does nothing, the queries answer
// false and products are empty. The first use is reported once.
class NullBillingBridge : public BillingBridge {
public:
    void setListener(IBillingListener*) override {}
    void addProductId(const String&) override {}
    void lookupProducts() override;
    void buy(const String& productId) override;
    void finishTransaction(const String&) override {}
    bool isProductRequestPending() const override { return false; }
    bool hasPendingTransactions() const override { return false; }
    bool canMakePayments() const override { return false; }
    void addTransactionObserver() override {}
    void removeTransactionObserver() override {}
    BillingProduct getProduct(const String&) const override { return BillingProduct(); }
    void setApplicationUsername(const std::string&) override {}
};

// The engine side that the billing manager creates, owns and calls on the
// main thread. It makes the bridge over the installed store service (see
// StoreService::install), or a null bridge when none is installed.
class Billing {
public:
    Billing();
    explicit Billing(std::unique_ptr<BillingBridge> bridge);
    ~Billing();
    Billing(const Billing&) = delete;
    Billing& operator=(const Billing&) = delete;

    void setListener(IBillingListener* listener);
    void addProductId(const String& productId);
    void lookupProducts();
    void buy(const String& productId);
    void finishTransaction(const String& transactionId);
    bool isProductRequestPending() const;
    bool hasPendingTransactions() const;
    bool canMakePayments() const;
    void addTransactionObserver();
    void removeTransactionObserver();
    BillingProduct getProduct(const String& productId) const;
    // (high << 32) | unsigned low, in decimal, as MD5 hex.
    void setApplicationUsername(int32_t high, int32_t low);

    // The payment's user name for an account id.
    static std::string makeApplicationUsername(int32_t high, int32_t low);
    BillingBridge& bridge() { return *m_bridge; }

private:
    std::unique_ptr<BillingBridge> m_bridge;
};
