/*
 * Drives the purchase bridge, Billing over BillingDelegate, between a store that only notes what
 * it is asked and a listener that writes each call as a line. A test calls Billing, then answers
 * by hand through the delegate or observer the store has kept, and looks at what reached either
 * end. Log lines gathered by the environment in warnings and systemLines are checked as well. The
 * last two tests need no fixture: one checks the price texts, the other a bridge with no store
 * behind it.
 */
#include "../BridgeTestSupport.h"

#include "platform/store/Billing.h"
#include "platform/store/BillingDelegate.h"
#include "platform/store/DesktopStore.h"

#include <sstream>

namespace {

// Notes every listener call as one line.
class RecordingBillingListener : public IBillingListener {
public:
    std::vector<std::string> calls;
    std::vector<BillingProduct> products;
    std::vector<std::string> receipts;

    void onProductsReceived(int count, const BillingProduct* list) override {
        std::string line = "received " + std::to_string(count);
        for (int i = 0; i < count; ++i) {
            line += std::string(" ") + list[i].productId.c_str();
            // Copies the product, so a test can look at it after the list passed to this call is
            // gone.
            products.push_back(list[i]);
        }
        calls.push_back(line);
    }
    void onProductsFailed(const String& description, int code) override {
        calls.push_back(std::string("products failed ") + description.c_str() + " " + std::to_string(code));
    }
    void onPurchaseCompleted(const String& transactionId, const String& productId, const uint8_t* receipt,
                             int receiptLength, bool restored) override {
        // The line tells only whether a receipt came; its bytes go to receipts, at the same index
        // as the completed purchase.
        calls.push_back(std::string("completed ") + transactionId.c_str() + " " + productId.c_str() +
                        (receipt ? " receipt" : " no-receipt") + (restored ? " restored" : ""));
        // The receipt is raw bytes with no closing zero, so the length decides how much is copied.
        receipts.emplace_back(receipt ? std::string(reinterpret_cast<const char*>(receipt), size_t(receiptLength))
                                      : std::string());
        // Checked on every completion in every test that uses this listener: a null receipt comes
        // with length 0, and a receipt that is there is never empty.
        EXPECT_EQ(receipt == nullptr, receiptLength == 0);
    }
    void onPurchaseCancelled(const String& productId) override {
        calls.push_back(std::string("cancelled ") + productId.c_str());
    }
    void onPurchaseFailed(const String& productId, const String& description, int code) override {
        calls.push_back(std::string("failed ") + productId.c_str() + " " + description.c_str() + " " +
                        std::to_string(code));
    }
    void onPurchaseDeferred(const String& productId, bool expired) override {
        calls.push_back(std::string("deferred ") + productId.c_str() + (expired ? " expired" : ""));
    }
};

// A store whose answers the test gives by hand.
class ScriptedStoreService : public f::StoreService {
public:
    // Keyed by request id. An entry stays after its request is cancelled, so a test can still send
    // a late answer for it.
    std::map<int, f::StoreProductsDelegate*> requests;
    std::vector<int> cancelled;
    std::vector<f::StoreTransaction> queue;
    std::vector<std::pair<std::string, std::string>> payments;
    std::vector<std::string> finished;
    f::StoreObserver* observer = nullptr;
    std::string receipt;
    // Ids count up from 1 in each test, which is why the tests can answer the first lookup as
    // request 1 without asking for its number.
    int next = 1;

    int startProductsRequest(const std::set<std::string>&, f::StoreProductsDelegate* delegate) override {
        // Nothing is answered here: the request stays pending until the test calls respond() or
        // the delegate's failure method.
        requests[next] = delegate;
        return next++;
    }
    void cancelProductsRequest(int requestId) override { cancelled.push_back(requestId); }
    void addPayment(const std::string& productId, const std::string& username) override {
        payments.emplace_back(productId, username);
    }
    void finishTransaction(const std::string& transactionId) override {
        finished.push_back(transactionId);
        // A finished transaction leaves the queue, so the bridge's next check of the queue no
        // longer sees it.
        std::erase_if(queue, [&](const f::StoreTransaction& t) { return t.id == transactionId; });
    }
    std::vector<f::StoreTransaction> transactions() const override { return queue; }
    bool canMakePayments() const override { return true; }
    void addObserver(f::StoreObserver* o) override { observer = o; }
    void removeObserver(f::StoreObserver*) override { observer = nullptr; }
    bool readReceipt(std::vector<uint8_t>& bytes) override {
        bytes.assign(receipt.begin(), receipt.end());
        // An empty receipt stands for one that cannot be read, so clearing the field is how a test
        // takes the receipt away.
        return !receipt.empty();
    }
    void respond(int requestId, std::vector<f::StoreProductInfo> products) {
        // Throws for an id that was never handed out, so a miscounted lookup fails the test at
        // once.
        requests.at(requestId)->productsResponse(requestId, products, {});
    }
};

// Leaves the symbol's position and the separators at their defaults; the price texts have a test
// of their own.
f::StoreProductInfo scriptedProduct(const std::string& id, const std::string& price) {
    f::StoreProductInfo info;
    info.id = id;
    info.title = "Title " + id;
    info.price = price;
    info.currencyCode = "USD";
    info.currencySymbol = "$";
    return info;
}

f::StoreTransaction scriptedTransaction(const std::string& id, const std::string& product,
                                        f::StoreTransactionState state, int code = 0) {
    // No date is set, which the deferred case relies on for its log line. The error texts are
    // filled in for every state, but only a failed transaction should bring them up.
    f::StoreTransaction t;
    t.id = id;
    t.productId = product;
    t.state = state;
    t.errorCode = code;
    t.errorDomain = "SKErrorDomain";
    t.errorDescription = "Payment failed";
    return t;
}

class BillingDelegateTest : public kvbridgetest::BridgeEnvironment {
protected:
    ScriptedStoreService store;
    RecordingBillingListener listener;
    // Declared after the store and listener it uses, and also released by hand in TearDown, so
    // both outlive it.
    std::unique_ptr<Billing> billing;

    void SetUp() override {
        kvbridgetest::BridgeEnvironment::SetUp();
        // Making the delegate also registers it as the store's observer, so transactions can be
        // sent in before any lookup.
        billing = std::make_unique<Billing>(std::make_unique<f::BillingDelegate>(store));
        billing->setListener(&listener);
        // One byte is enough for completed purchases to carry a receipt; tests that want none
        // clear it.
        store.receipt = "R";
    }
    void TearDown() override {
        billing.reset();
        kvbridgetest::BridgeEnvironment::TearDown();
    }
};

TEST_F(BillingDelegateTest, EmptyResponseStillChecksTheQueue) {
    // The purchase sits in the queue but is never sent to the observer, so only the check after
    // the products answer can report it.
    store.queue.push_back(scriptedTransaction("t1", "gems_1", f::StoreTransactionState::Purchased));
    billing->addProductId("gems_9");
    billing->lookupProducts();
    EXPECT_TRUE(billing->isProductRequestPending());
    // Even an answer with no products ends the request: the listener hears of the products first,
    // then of the waiting purchase.
    store.respond(1, {});
    EXPECT_FALSE(billing->isProductRequestPending());
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"received 0", "completed t1 gems_1 receipt"}));
}

TEST_F(BillingDelegateTest, OnlyTheLatestLookupIsAnswered) {
    billing->addProductId("gems_1");
    billing->lookupProducts();
    billing->addProductId("gems_2");
    // A lookup started while one is pending replaces it: request 1 is cancelled at the store and
    // request 2 takes its place.
    billing->lookupProducts();
    EXPECT_EQ(countLines(systemLines, "canceling previous product request"), 1);
    EXPECT_EQ(store.cancelled, std::vector<int>{1});
    // A late failure of the dropped request changes nothing.
    store.requests.at(1)->productsRequestFailed(1, "gone", 7);
    EXPECT_TRUE(listener.calls.empty());
    // Request 2 must still be pending, so the failure has to be matched by its id and not merely
    // by a request being open.
    EXPECT_TRUE(billing->isProductRequestPending());
    store.respond(2, {scriptedProduct("gems_2", "9.99")});
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"received 1 gems_2"}));
    // A failure of the current request is reported and keeps the products.
    billing->lookupProducts();
    store.requests.at(3)->productsRequestFailed(3, "offline", 5);
    EXPECT_EQ(listener.calls.back(), "products failed offline 5");
    // Still the price from request 2, although request 3 failed.
    EXPECT_STREQ(billing->getProduct("gems_2").plainPrice.c_str(), "9.99");
}

TEST_F(BillingDelegateTest, TransactionStatesFromObserverAndQueueCheck) {
    using S = f::StoreTransactionState;
    // Each transaction goes in by two ways, from the observer and from the queue check, and the
    // same state can be reported by one and not by the other: a restored purchase only by the
    // observer, a deferred one only by the queue check. A failure with code 2 counts as the player
    // cancelling and gives no warning, while code 5 is a real failure and gives one.
    const struct {
        const char* what;
        f::StoreTransaction transaction;
        std::vector<std::string> fromObserver;
        std::vector<std::string> fromQueueCheck;  // after "received 0"
        bool finished;
        int warnings;
    } cases[] = {
        {"purchased", scriptedTransaction("t1", "p", S::Purchased), {"completed t1 p receipt"},
         {"completed t1 p receipt"}, false, 0},
        {"restored", scriptedTransaction("t2", "p", S::Restored), {"completed t2 p receipt restored"}, {}, false, 0},
        {"deferred", scriptedTransaction("t3", "p", S::Deferred), {}, {"deferred p"}, false, 0},
        {"purchasing", scriptedTransaction("t4", "p", S::Purchasing), {}, {}, false, 0},
        {"cancelled", scriptedTransaction("t5", "p", S::Failed, 2), {"cancelled p"}, {}, true, 0},
        {"failed", scriptedTransaction("t6", "p", S::Failed, 5), {"failed p Payment failed 5"}, {}, true, 1},
    };
    // Kept in step with the store's ids: one lookup for each case, so the first is answered as 1
    // and the last as 6.
    int request = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        listener.calls.clear();
        warnings.clear();
        store.finished.clear();
        // The transaction is put in the queue as well, as it would be in a store, so that
        // finishing it has something to remove.
        store.queue = {c.transaction};
        ASSERT_NE(store.observer, nullptr);
        store.observer->updatedTransactions({c.transaction});
        EXPECT_EQ(listener.calls, c.fromObserver);
        // The bridge finishes failed and cancelled transactions itself, which empties the queue
        // before the check below. The others stay until the game finishes them.
        EXPECT_EQ(!store.finished.empty(), c.finished);
        EXPECT_EQ(countLines(warnings, "SKPaymentTransactionStateFailed: SKErrorDomain: Payment failed"), c.warnings);

        listener.calls.clear();
        billing->lookupProducts();
        // The empty products answer sets off the queue check; its own line, received 0, therefore
        // comes first in the expected list.
        store.respond(++request, {});
        std::vector<std::string> expected{"received 0"};
        expected.insert(expected.end(), c.fromQueueCheck.begin(), c.fromQueueCheck.end());
        EXPECT_EQ(listener.calls, expected);
    }
    // Unlike warnings, systemLines is not cleared between cases, so these counts cover all six
    // together.
    EXPECT_EQ(countLines(systemLines, "transaction in uninteresting state: 3"), 1);
    EXPECT_EQ(countLines(systemLines, "transaction in uninteresting state: 0"), 1);
    EXPECT_EQ(countLines(systemLines, "Transaction in deferred state with null transactionDate"), 1);
}

TEST_F(BillingDelegateTest, UnknownIdsAndMissingReceipt) {
    // Nothing has been looked up yet, so the product is unknown and no payment may reach the
    // store.
    billing->buy("gems_1");
    EXPECT_TRUE(store.payments.empty());
    EXPECT_EQ(countLines(warnings, "Attempting to buy a unrecognized SKU gems_1"), 1);
    // Only transactions the bridge has seen can be finished; an unknown id is logged and goes no
    // further.
    billing->finishTransaction("t404");
    EXPECT_TRUE(store.finished.empty());
    EXPECT_EQ(countLines(systemLines, "Finishing unknown transaction!"), 1);
    // An unknown product gives back one with every text empty, so callers need no null check.
    const BillingProduct empty = billing->getProduct("gems_1");
    for (const String* text : {&empty.productId, &empty.priceInternational, &empty.priceLocal, &empty.title,
                               &empty.currencyCode, &empty.currencySymbol, &empty.plainPrice})
        EXPECT_TRUE(text->isEmpty());

    store.receipt.clear();
    // A missing receipt does not hold the purchase back: it is still reported, with a null receipt
    // and a warning.
    store.observer->updatedTransactions({scriptedTransaction("t1", "p", f::StoreTransactionState::Purchased)});
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"completed t1 p no-receipt"}));
    EXPECT_EQ(countLines(warnings, "No receipt found"), 1);
    // Seen once, the transaction can be finished; a nil id is skipped.
    billing->finishTransaction("t1");
    EXPECT_EQ(store.finished, std::vector<std::string>{"t1"});
    store.observer->updatedTransactions({scriptedTransaction("", "p", f::StoreTransactionState::Purchased)});
    // Still the one line from t1, as the list was not cleared: the transaction with no id added
    // nothing.
    EXPECT_EQ(listener.calls.size(), 1u);
}

TEST_F(BillingDelegateTest, PaymentCarriesTheUserNameOnlyWhenSet) {
    billing->addProductId("gems_1");
    billing->lookupProducts();
    // The product must be known before buy() lets a payment through, hence the lookup and answer
    // first.
    store.respond(1, {scriptedProduct("gems_1", "0.99")});
    billing->buy("gems_1");
    // Zero and a negative number are still a name to pass on: the next payment carries 32 hex
    // digits, the one before it an empty name.
    billing->setApplicationUsername(0, -1);
    billing->buy("gems_1");
    ASSERT_EQ(store.payments.size(), 2u);
    EXPECT_EQ(store.payments[0].second, "");
    EXPECT_EQ(store.payments[1].second, "7ba34a7c9344df2acabdb0146b9e15e3");
}

// The marks and the symbol's side come with the product, not from the machine. For 1234.5 with a
// comma for decimals, a dot for groups and the symbol last, the local text is 1.234,5, a no-break
// space and the symbol. The international text places the currency code on the same side, always
// with a no-break space, while a leading symbol stands right against the number. The plain price
// stays as the store gave it.
TEST(BillingProductTexts, SevenTextsDoNotDependOnTheMachineLocale) {
    const struct {
        const char* price;
        const char* code;
        const char* symbol;
        bool symbolFirst;
        const char* decimalMark;
        const char* groupingMark;
        const char* international;
        const char* local;
        const char* plain;
    } cases[] = {
        {"4.99", "USD", "$", true, ".", ",", "USD\u00a04.99", "$4.99", "4.99"},
        {"1234.5", "EUR", "\u20ac", false, ",", ".", "1.234,5\u00a0EUR", "1.234,5\u00a0\u20ac", "1234.5"},
        {"1234567", "JPY", "\u00a5", true, ".", ",", "JPY\u00a01,234,567", "\u00a51,234,567", "1234567"},
        {"0.99", "GBP", "\u00a3", true, ".", ",", "GBP\u00a00.99", "\u00a30.99", "0.99"},
    };
    for (const auto& c : cases) {
        f::StoreProductInfo info;
        info.id = "gems_1";
        info.title = "Pile";
        info.price = c.price;
        info.currencyCode = c.code;
        info.currencySymbol = c.symbol;
        info.symbolFirst = c.symbolFirst;
        info.decimalMark = c.decimalMark;
        info.groupingMark = c.groupingMark;
        const BillingProduct p = f::makeBillingProduct(info);
        EXPECT_STREQ(p.productId.c_str(), "gems_1");
        EXPECT_STREQ(p.priceInternational.c_str(), c.international) << c.price;
        EXPECT_STREQ(p.priceLocal.c_str(), c.local) << c.price;
        EXPECT_STREQ(p.title.c_str(), "Pile");
        EXPECT_STREQ(p.currencyCode.c_str(), c.code);
        EXPECT_STREQ(p.currencySymbol.c_str(), c.symbol);
        EXPECT_STREQ(p.plainPrice.c_str(), c.plain) << c.price;
    }
}

TEST(BillingNullBridge, WithoutAStoreEverythingIsQuiet) {
    // Comes before the bridge is made, so that Billing is built with no store to talk to.
    f::StoreService::install(nullptr);
    Billing billing;
    RecordingBillingListener listener;
    billing.setListener(&listener);
    billing.addProductId("gems_1");
    billing.lookupProducts();
    billing.buy("gems_1");
    // Runs whatever the calls above may have put off, so the empty list also rules out a late
    // answer.
    f::DeferredCalls::run();
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_FALSE(billing.isProductRequestPending());
    EXPECT_FALSE(billing.hasPendingTransactions());
    EXPECT_FALSE(billing.canMakePayments());
    EXPECT_TRUE(billing.getProduct("gems_1").productId.isEmpty());
}

}  // namespace
