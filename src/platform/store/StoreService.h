#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace f {

// The phone store's transaction states.
enum class StoreTransactionState { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3, Deferred = 4 };

struct StoreTransaction {
    // Empty stands for a transaction without an identifier.
    std::string id;
    std::string productId;
    StoreTransactionState state = StoreTransactionState::Purchasing;
    int errorCode = 0;
    std::string errorDomain;
    std::string errorDescription;
    // Seconds since the epoch; 0 when the transaction has no date.
    int64_t date = 0;
    std::string username;
};

// A product as the store's catalogue describes it; the bridge formats it.
struct StoreProductInfo {
    std::string id;
    std::string title;
    // Decimal text with a point ("4.99").
    std::string price;
    std::string currencyCode;
    std::string currencySymbol;
    // How the price is shown: symbol before or after the amount, the
    // decimal mark and the grouping mark of the product's own locale.
    bool symbolFirst = true;
    std::string decimalMark = ".";
    std::string groupingMark = ",";
};

class StoreObserver {
public:
    virtual ~StoreObserver() = default;
    virtual void updatedTransactions(const std::vector<StoreTransaction>& transactions) = 0;
};

class StoreProductsDelegate {
public:
    virtual ~StoreProductsDelegate() = default;
    virtual void productsResponse(int requestId, const std::vector<StoreProductInfo>& products,
                                  const std::vector<std::string>& invalidIds) = 0;
    virtual void productsRequestFailed(int requestId, const std::string& description, int code) = 0;
};

// The store service behind the bridge: products requests and the payment
// queue. Its answers arrive later on the main thread, never inside the call
// that asked; a cancelled request answers nothing.
class StoreService {
public:
    virtual ~StoreService() = default;
    virtual int startProductsRequest(const std::set<std::string>& ids, StoreProductsDelegate* delegate) = 0;
    virtual void cancelProductsRequest(int requestId) = 0;
    virtual void addPayment(const std::string& productId, const std::string& username) = 0;
    virtual void finishTransaction(const std::string& transactionId) = 0;
    virtual std::vector<StoreTransaction> transactions() const = 0;
    virtual bool canMakePayments() const = 0;
    virtual void addObserver(StoreObserver* observer) = 0;
    virtual void removeObserver(StoreObserver* observer) = 0;
    // The whole receipt; false when there is none.
    virtual bool readReceipt(std::vector<uint8_t>& bytes) = 0;

    // The process-wide service that new Billing objects use; null for none.
    // The caller keeps ownership and uninstalls before destroying it.
    static void install(StoreService* service);
    static StoreService* current();
};

}  // namespace f
