#pragma once

#include "platform/store/Billing.h"
#include "platform/store/StoreService.h"

#include <map>
#include <set>
#include <string>

namespace f {

// The seven texts of a catalogue product.
BillingProduct makeBillingProduct(const StoreProductInfo& info);

// The bridge over a store service: it looks products up (one request at a
// time, a new lookup drops the running one), starts payments tagged with the
// account's user name, reports every transaction to the listener and
// finishes transactions when told to. It observes the payment queue from its
// creation on.
class BillingDelegate : public BillingBridge, private StoreObserver, private StoreProductsDelegate {
public:
    explicit BillingDelegate(StoreService& store);
    ~BillingDelegate() override;

    void setListener(IBillingListener* listener) override { m_listener = listener; }
    void addProductId(const String& productId) override;
    void lookupProducts() override;
    void buy(const String& productId) override;
    void finishTransaction(const String& transactionId) override;
    bool isProductRequestPending() const override { return m_request != 0; }
    bool hasPendingTransactions() const override { return !m_store.transactions().empty(); }
    bool canMakePayments() const override { return m_store.canMakePayments(); }
    void addTransactionObserver() override;
    void removeTransactionObserver() override;
    BillingProduct getProduct(const String& productId) const override;
    void setApplicationUsername(const std::string& username) override { m_username = username; }

    // Reports the queue's transactions again; run after every products response.
    void checkQueue();

private:
    void updatedTransactions(const std::vector<StoreTransaction>& transactions) override;
    void productsResponse(int requestId, const std::vector<StoreProductInfo>& products,
                          const std::vector<std::string>& invalidIds) override;
    void productsRequestFailed(int requestId, const std::string& description, int code) override;

    void reportFailed(const StoreTransaction& transaction);
    void reportCompleted(const StoreTransaction& transaction, const std::vector<uint8_t>& receipt, bool restored);
    std::vector<uint8_t> receiptFor();

    StoreService& m_store;
    IBillingListener* m_listener = nullptr;
    int m_request = 0;
    std::set<std::string> m_products;
    std::map<std::string, StoreProductInfo> m_productObjects;
    std::map<std::string, StoreTransaction> m_transactions;
    std::string m_username;
    bool m_observing = false;
};

}  // namespace f
