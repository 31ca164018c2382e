#pragma once

#include "platform/store/StoreService.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace f {

// How a payment ends in the stand-in.
struct StoreOutcome {
    StoreTransactionState state = StoreTransactionState::Purchased;
    // For Failed: 2 is a cancelled payment.
    int errorCode = 0;
};
// "purchased", "restored", "deferred", "cancelled" (failed with code 2) or
// "failed:<code>"; false for anything else.
bool parseStoreOutcome(const std::string& text, StoreOutcome& outcome);

struct StoreControl {
    bool canMakePayments = true;
    bool hasDefaultOutcome = false;
    StoreOutcome defaultOutcome;
    std::map<std::string, StoreOutcome> outcomes;
    // A products request fails with this code and description when set.
    bool failProducts = false;
    int productsErrorCode = 0;
    std::string productsErrorDescription;
};

// Decoders of the stand-in's files; false with a reason when damaged.
// Catalogue: {"products": {id: {"title", "price" ("4.99"), "currency",
// "symbol", "symbolFirst", "decimal", "grouping"}}}.
bool parseStoreCatalogueText(const char* bytes, size_t length, std::map<std::string, StoreProductInfo>& products,
                             std::string& reason);
// Control: {"canMakePayments", "outcome", "products": {id: outcome},
// "productsError": {"code", "description"}}.
bool parseStoreControlText(const char* bytes, size_t length, StoreControl& control, std::string& reason);
// Payment queue: {"format": 1, "next": n, "transactions": [...]}.
bool parseStoreQueueText(const char* bytes, size_t length, std::vector<StoreTransaction>& transactions,
                         int64_t& nextNumber, std::string& reason);
std::string formatStoreQueueText(const std::vector<StoreTransaction>& transactions, int64_t nextNumber);

struct DesktopStoreSettings {
    // The catalogue (JSON, ours); empty or missing: no products.
    std::string cataloguePath;
    // Read at every request and payment when set; it wins over outcomes.
    std::string controlPath;
    // Under the data home.
    std::string queueFile = "store_queue.json";
    std::string receiptFile = "store_receipt.json";
    StoreOutcome defaultOutcome;
    std::map<std::string, StoreOutcome> outcomes;
    // As the phone's store, ask the player before charging: a payment waits
    // in purchasing under an alert (Cancel, Buy); Cancel fails it as
    // cancelled (code 2), Buy settles it. A payment that fails otherwise is
    // explained by an alert of its own.
    bool confirmPayments = false;
};

// The desktop stand-in of the phone's store: products come from the
// catalogue; a payment passes through purchasing to the outcome that the
// control file or the settings give. Unfinished transactions live in a
// queue file under the data home, replaced atomically on every change, so a
// purchased one survives a restart and is reported again. Every answer
// arrives through DeferredCalls; every step is noted in "store.jsonl".
class DesktopStore : public StoreService {
public:
    explicit DesktopStore(DesktopStoreSettings settings);
    ~DesktopStore() override;

    int startProductsRequest(const std::set<std::string>& ids, StoreProductsDelegate* delegate) override;
    void cancelProductsRequest(int requestId) override;
    void addPayment(const std::string& productId, const std::string& username) override;
    void finishTransaction(const std::string& transactionId) override;
    std::vector<StoreTransaction> transactions() const override { return m_queue; }
    bool canMakePayments() const override;
    void addObserver(StoreObserver* observer) override;
    void removeObserver(StoreObserver* observer) override;
    bool readReceipt(std::vector<uint8_t>& bytes) override;

    // Where a damaged queue file was kept; empty when none was.
    const std::string& keptQueueFile() const { return m_keptQueue; }

private:
    std::map<std::string, StoreProductInfo> loadCatalogue() const;
    StoreControl loadControl() const;
    void loadQueue();
    void saveQueue();
    void settle(const std::string& transactionId);
    // The confirmation alert of a payment just queued; false when it could
    // not be shown.
    bool askToConfirm(const StoreTransaction& transaction);
    void fail(const std::string& transactionId, int errorCode);
    void resolve(const std::string& transactionId, const StoreOutcome& outcome);
    void notify(const std::vector<StoreTransaction>& transactions);

    DesktopStoreSettings m_settings;
    std::vector<StoreTransaction> m_queue;
    int64_t m_nextNumber = 1;
    int m_nextRequest = 1;
    std::map<int, StoreProductsDelegate*> m_requests;
    std::vector<StoreObserver*> m_observers;
    std::shared_ptr<bool> m_alive;
    std::string m_keptQueue;
    bool m_queueWritable = true;
};

}  // namespace f
