/*
 * Translates between a StoreService and the billing listener. Product ids are collected, sent in
 * one request, and the answer is kept so that buy and getProduct can look products up by id. Each
 * products response ends with a pass over the payment queue, and the store also reports changes
 * through updatedTransactions. Transactions seen on either path are remembered by id, which
 * finishTransaction requires. Failed ones are finished here, while completed ones wait for the
 * owner to finish them.
 */
#include "platform/store/BillingDelegate.h"

#include "platform/sink/PlatformLog.h"

#include <ctime>

namespace f {

namespace {

// Digits of a decimal text with a grouping mark every three digits.
std::string billingGroupDigits(const std::string& digits, const std::string& mark) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // The mark goes in where the digits still to come are a multiple of three: "1234567" gets
        // one before the 2 and one before the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += mark;
        out += digits[i];
    }
    return out;
}

// Formats the plain price with the given marks: "1234.99" with "," and "." becomes "1.234,99". A
// missing whole part shows as 0, and a point with nothing after it is dropped.
std::string billingAmountText(const StoreProductInfo& info, const std::string& decimalMark,
                              const std::string& groupingMark) {
    const size_t point = info.price.find('.');
    const std::string whole = info.price.substr(0, point);
    std::string text = billingGroupDigits(whole.empty() ? "0" : whole, groupingMark);
    if (point != std::string::npos && point + 1 < info.price.size())
        text += decimalMark + info.price.substr(point + 1);
    return text;
}

// Puts the symbol directly before the amount ("$4.99"), or after it with a no-break space so that
// the two stay on one line.
std::string billingShownPrice(const StoreProductInfo& info, const std::string& symbol) {
    const std::string amount = billingAmountText(info, info.decimalMark, info.groupingMark);
    return info.symbolFirst ? symbol + amount : amount + "\u00a0" + symbol;
}

String billingText(const std::string& text) { return String(text.c_str()); }

}  // namespace

BillingProduct makeBillingProduct(const StoreProductInfo& info) {
    BillingProduct product;
    product.productId = billingText(info.id);
    // The international form always keeps the code apart from the amount.
    product.priceInternational =
        billingText(info.symbolFirst ? info.currencyCode + "\u00a0" + billingAmountText(info, info.decimalMark, info.groupingMark)
                                     : billingShownPrice(info, info.currencyCode));
    product.priceLocal = billingText(billingShownPrice(info, info.currencySymbol));
    product.title = billingText(info.title);
    product.currencyCode = billingText(info.currencyCode);
    product.currencySymbol = billingText(info.currencySymbol);
    // Uses fixed marks instead of the product's own, so the text reads as a number whatever the
    // currency's style.
    product.plainPrice = billingText(billingAmountText(info, ".", ""));
    return product;
}

// The store gets a pointer to this object at once, so the store must outlive it: the destructor
// still calls it.
BillingDelegate::BillingDelegate(StoreService& store) : m_store(store) { addTransactionObserver(); }

BillingDelegate::~BillingDelegate() {
    // The store holds this object as the request's delegate; cancelling keeps a late answer from
    // reaching a destroyed object.
    if (m_request != 0)
        m_store.cancelProductsRequest(m_request);
    removeTransactionObserver();
}

void BillingDelegate::addTransactionObserver() {
    // The flag makes repeated calls harmless: the store sees one registration, and one removal for
    // it.
    if (!m_observing) {
        m_observing = true;
        m_store.addObserver(this);
    }
}

void BillingDelegate::removeTransactionObserver() {
    if (m_observing) {
        m_observing = false;
        m_store.removeObserver(this);
    }
}

void BillingDelegate::addProductId(const String& productId) { m_products.insert(productId.c_str()); }

void BillingDelegate::lookupProducts() {
    if (m_request != 0) {
        PlatformLog::system("canceling previous product request");
        m_store.cancelProductsRequest(m_request);
        m_request = 0;
    }
    // The answer is matched against m_request, which is set only when this call returns. The store
    // therefore has to answer later, as DesktopStore does through DeferredCalls; an answer from
    // inside the call would be taken for a stale one.
    m_request = m_store.startProductsRequest(m_products, this);
    // The collected ids serve one lookup, so the next one needs its ids added again, even after a
    // failure.
    m_products.clear();
}

void BillingDelegate::productsResponse(int requestId, const std::vector<StoreProductInfo>& products,
                                       const std::vector<std::string>& invalidIds) {
    (void)invalidIds;  // Nothing records them: tracking is always off.
    // An answer to a request that was replaced or cancelled is ignored.
    if (requestId != m_request)
        return;
    std::vector<BillingProduct> records;
    records.reserve(products.size());
    // Each response replaces the known products, so buy accepts only ids from the latest one.
    m_productObjects.clear();
    for (const StoreProductInfo& info : products) {
        records.push_back(makeBillingProduct(info));
        m_productObjects[info.id] = info;
    }
    // Cleared before the listener is told, so that it sees no pending request and can start a new
    // lookup from its callback.
    m_request = 0;
    if (m_listener)
        m_listener->onProductsReceived(int(records.size()), records.empty() ? nullptr : records.data());
    // Runs after the listener has the products, so purchases left in the queue are reported when
    // their products are known.
    checkQueue();
}

void BillingDelegate::productsRequestFailed(int requestId, const std::string& description, int code) {
    // Zero stands for no request in m_request, so an id of 0 would otherwise match while nothing
    // is running.
    if (requestId == 0 || requestId != m_request)
        return;
    m_request = 0;
    if (m_listener)
        m_listener->onProductsFailed(billingText(description), code);
}

void BillingDelegate::buy(const String& productId) {
    const auto it = m_productObjects.find(productId.c_str());
    if (it == m_productObjects.end()) {
        PlatformLog::warning(std::string("Attempting to buy a unrecognized SKU ") + productId.c_str());
        return;
    }
    // The payment carries the user name set last, which is empty if none was set.
    m_store.addPayment(it->first, m_username);
}

std::vector<uint8_t> BillingDelegate::receiptFor() {
    std::vector<uint8_t> bytes;
    if (!m_store.readReceipt(bytes) || bytes.empty()) {
        PlatformLog::warning("No receipt found");
        // A failed read may have left something in the buffer; callers take an empty vector to
        // mean no receipt.
        bytes.clear();
    }
    return bytes;
}

// Does not finish the transaction. It stays in the store's queue until the listener's side calls
// finishTransaction, so an unfinished purchase can be reported again.
void BillingDelegate::reportCompleted(const StoreTransaction& transaction, const std::vector<uint8_t>& receipt,
                                      bool restored) {
    if (m_listener)
        m_listener->onPurchaseCompleted(billingText(transaction.id), billingText(transaction.productId),
                                        receipt.empty() ? nullptr : receipt.data(), int(receipt.size()), restored);
}

void BillingDelegate::reportFailed(const StoreTransaction& transaction) {
    PlatformLog::system("SKPaymentTransactionStateFailed error: " + transaction.errorDomain + " " +
                        std::to_string(transaction.errorCode) + " " + transaction.errorDescription);
    // Code 2 is StoreKit's code for a payment the user cancelled, which is told apart from a real
    // failure.
    if (transaction.errorCode == 2) {
        if (m_listener)
            m_listener->onPurchaseCancelled(billingText(transaction.productId));
    } else {
        if (m_listener)
            m_listener->onPurchaseFailed(billingText(transaction.productId), billingText(transaction.errorDescription),
                                         transaction.errorCode);
        PlatformLog::warning("SKPaymentTransactionStateFailed: " + transaction.errorDomain + ": " +
                             transaction.errorDescription);
    }
    // The failure callbacks carry no transaction id, so the listener could not finish it; it is
    // done here, after the listener has been told.
    m_store.finishTransaction(transaction.id);
}

void BillingDelegate::updatedTransactions(const std::vector<StoreTransaction>& transactions) {
    for (const StoreTransaction& transaction : transactions) {
        if (transaction.id.empty())
            continue;
        // Recorded before the listener is called, so that it can finish the transaction from
        // inside its callback.
        m_transactions[transaction.id] = transaction;
        const std::vector<uint8_t> receipt = receiptFor();
        switch (transaction.state) {
        case StoreTransactionState::Purchased:
            reportCompleted(transaction, receipt, false);
            break;
        case StoreTransactionState::Failed:
            reportFailed(transaction);
            break;
        case StoreTransactionState::Restored:
            reportCompleted(transaction, receipt, true);
            break;
        default:
            break;
        }
    }
}

// Differs from updatedTransactions in two states: a deferred purchase is told to the listener
// here, while a restored one is only logged. A purchased transaction that is still unfinished is
// reported again on each pass, so the listener has to cope with the same id more than once.
void BillingDelegate::checkQueue() {
    for (const StoreTransaction& transaction : m_store.transactions()) {
        const std::vector<uint8_t> receipt = receiptFor();
        if (transaction.id.empty()) {
            PlatformLog::system("transaction with nil transactionIdentifier!");
            continue;
        }
        m_transactions[transaction.id] = transaction;
        switch (transaction.state) {
        case StoreTransactionState::Deferred:
            if (m_listener)
                m_listener->onPurchaseDeferred(billingText(transaction.productId), false);
            PlatformLog::system("Transaction in deferred state with null transactionDate");
            break;
        case StoreTransactionState::Failed:
            reportFailed(transaction);
            break;
        case StoreTransactionState::Purchased:
            reportCompleted(transaction, receipt, false);
            break;
        default: {
            PlatformLog::system("transaction in uninteresting state: " + std::to_string(int(transaction.state)));
            // A date of 0 means none is set.
            if (transaction.date != 0) {
                const std::time_t when = std::time_t(transaction.date);
                std::tm parts{};
                localtime_r(&when, &parts);
                char text[64];
                std::strftime(text, sizeof text, "%b %e, %Y, %H:%M:%S", &parts);
                PlatformLog::system(std::string("transaction date: ") + text);
            }
            break;
        }
        }
    }
}

void BillingDelegate::finishTransaction(const String& transactionId) {
    // Accepts only ids this bridge has reported or seen in the queue. Entries are not removed
    // afterwards, so a second finish of the same id still reaches the store.
    if (m_transactions.find(transactionId.c_str()) == m_transactions.end()) {
        PlatformLog::system("Finishing unknown transaction!");
        return;
    }
    m_store.finishTransaction(transactionId.c_str());
}

BillingProduct BillingDelegate::getProduct(const String& productId) const {
    const auto it = m_productObjects.find(productId.c_str());
    return it == m_productObjects.end() ? BillingProduct() : makeBillingProduct(it->second);
}

}  // namespace f
