#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/text/String.h"
#include "platform/store/Billing.h"

class QuillonMessage;

// Keeps the store's product cache and one pending purchase, forwards each
// completed purchase's receipt to the game server, and finishes the store
// transaction only when the server answered. Main thread only.
class BillingManager : public IBillingListener {
public:
    // Which products exist and what happens on purchase events.
    class Provider {
    public:
        virtual ~Provider();
        virtual int32_t getProductCount() = 0;
        virtual const char* getProductId(int32_t index) = 0;
        virtual void onProductsLoaded() {}
        virtual void onPurchased(const char*) {}
        virtual void onPurchaseRestored(const char*) {}
        virtual void onPurchaseFailed(const char*) {}
        virtual void onPurchaseCancelled(const char*) {}
        virtual void onValidationFailed(const char*, int32_t) {}
        virtual void onPurchaseStarted(const char*) {}
    };

    static constexpr int32_t PRODUCT_RETRY_LIMIT = 4;
    // A refused purchase (other than an invalid receipt) goes out at most this often.
    static constexpr int32_t MAX_SENDS = 4;

    using StoreFactory = std::function<std::unique_ptr<Billing>()>;
    // The factory makes the store at the first login (default: over the
    // installed store service).
    explicit BillingManager(StoreFactory factory = nullptr);
    ~BillingManager() override;

    void setProvider(Provider* provider) { m_provider = provider; }
    Provider* getProvider() const { return m_provider; }

    // The login succeeded: the first time creates the store, later ones
    // re-register; both give the store the payment user name.
    void onLogin(int32_t accountHigh, int32_t accountLow);
    void initStore();
    void onRelogin();
    void requestProducts();
    BillingProduct getProduct(const String& productId) const;
    void buyProduct(const String& productId);
    bool isPurchaseInProgress() const;
    // Per frame: a completed purchase goes to the server while the session
    // runs; otherwise it stays pending for a later frame.
    void sendPurchaseToServer();
    void onServerProcessed(const String& transactionId);
    void onServerPurchaseFailed(const String& transactionId, int32_t code, bool finish);
    bool hasStore() const { return m_store != nullptr; }
    void stopStore();
    // Billing messages; true when handled.
    bool handleMessage(QuillonMessage& message);

    bool isSendPending() const { return m_sendPending; }
    const String& getPendingTransactionId() const { return m_transactionId; }

    // IBillingListener
    void onProductsReceived(int count, const BillingProduct* products) override;
    void onProductsFailed(const String& description, int code) override;
    void onPurchaseCompleted(const String& transactionId, const String& productId, const uint8_t* receipt,
                             int receiptLength, bool restored) override;
    void onPurchaseCancelled(const String& productId) override;
    void onPurchaseFailed(const String& productId, const String& description, int code) override;
    void onPurchaseDeferred(const String&, bool) override {}

private:
    void clearPurchase();
    bool requireStore(const char* operation) const;

    StoreFactory m_factory;
    std::unique_ptr<Billing> m_store;
    std::vector<BillingProduct> m_products;
    String m_productId;
    String m_transactionId;
    std::vector<uint8_t> m_receipt;
    bool m_sendPending = false;
    bool m_productsFailed = false;
    int32_t m_productsError = 0;
    bool m_observerSwitch = true;
    int32_t m_retryCount = 0;
    int32_t m_retryLimit = 0;
    int32_t m_askedCount = 0;
    int32_t m_resendCount = 0;
    Provider* m_provider = nullptr;
};

// The session's one manager; null before set.
BillingManager* getBillingManager();
void setBillingManager(BillingManager* manager);
