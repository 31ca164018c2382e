#include "online/services/BillingManager.h"

#include "online/services/ClientServices.h"
#include "protocol/session/Session.h"
#include "protocol/wire/billing/AppleBillingProcessedByServerMessage.h"
#include "protocol/wire/billing/AppleBillingRequestMessage.h"
#include "protocol/wire/billing/BillingRequestFailedMessage.h"
#include "protocol/wire/billing/GoogleBillingProcessedByServerMessage.h"

namespace {

BillingManager*& installedBillingManager()
{
    static BillingManager* manager = nullptr;
    return manager;
}

} // namespace

BillingManager* getBillingManager() { return installedBillingManager(); }
void setBillingManager(BillingManager* manager) { installedBillingManager() = manager; }

BillingManager::Provider::~Provider() = default;

BillingManager::BillingManager(StoreFactory factory)
    : m_factory(std::move(factory))
{
}

BillingManager::~BillingManager()
{
    if (m_store)
        m_store->setListener(nullptr);
    if (installedBillingManager() == this)
        installedBillingManager() = nullptr;
}

bool BillingManager::requireStore(const char* operation) const
{
    if (m_store)
        return true;
    th::log(String::format("Billing not yet initialized (%s ignored)", operation).c_str());
    return false;
}

void BillingManager::onLogin(int32_t accountHigh, int32_t accountLow)
{
    if (m_store)
        onRelogin();
    else
        initStore();
    m_store->setApplicationUsername(accountHigh, accountLow);
}

void BillingManager::initStore()
{
    m_store = m_factory ? m_factory() : std::make_unique<Billing>();
    if (!m_store)
        m_store = std::make_unique<Billing>(std::make_unique<NullBillingBridge>());
    m_store->setListener(this);
    m_observerSwitch = false;
    m_retryCount = 0;
    m_retryLimit = PRODUCT_RETRY_LIMIT;
    requestProducts();
}

void BillingManager::onRelogin()
{
    if (!requireStore("relogin") || !m_store->canMakePayments())
        return;
    if (m_observerSwitch)
        m_store->addTransactionObserver();
    requestProducts();
    m_retryCount = 0;
    m_resendCount = 0;
}

void BillingManager::requestProducts()
{
    if (!requireStore("product request"))
        return;
    m_askedCount = 0;
    if (m_provider == nullptr)
        return;
    const int32_t count = m_provider->getProductCount();
    for (int32_t i = 0; i < count; ++i) {
        if (const char* id = m_provider->getProductId(i)) {
            m_store->addProductId(String(id));
            ++m_askedCount;
        }
    }
    if (m_askedCount > 0)
        m_store->lookupProducts();
}

BillingProduct BillingManager::getProduct(const String& productId) const
{
    if (!m_store || m_store->isProductRequestPending())
        return BillingProduct();
    for (const BillingProduct& product : m_products) {
        if (product.productId.equals(productId))
            return product;
    }
    return m_store->getProduct(productId);
}

void BillingManager::buyProduct(const String& productId)
{
    if (!requireStore("buy") || m_store->isProductRequestPending())
        return;
    m_store->buy(productId);
    if (m_provider != nullptr)
        m_provider->onPurchaseStarted(productId.c_str());
}

bool BillingManager::isPurchaseInProgress() const
{
    return m_sendPending || (m_store && m_store->hasPendingTransactions());
}

void BillingManager::sendPurchaseToServer()
{
    if (!m_sendPending)
        return;
    // Sent only while the session runs: a purchase dropped on a closed
    // connection would wait for the store's next start to be offered again.
    if (Zenthar::getState() != Zenthar::RUN_STATE_RUNNING)
        return;
    const BillingProduct product = getProduct(m_productId);
    auto message = std::make_unique<AppleBillingRequestMessage>();
    message->setTransactionId(m_transactionId);
    message->setProductId(m_productId);
    message->setCurrencyCode(product.currencyCode);
    message->setPrice(product.plainPrice);
    message->setReceipt(m_receipt);
    th::sendMessage(std::move(message));
    m_sendPending = false;
}

void BillingManager::clearPurchase()
{
    m_sendPending = false;
    m_productId = String();
    m_transactionId = String();
    m_receipt.clear();
    m_resendCount = 0;
}

void BillingManager::onServerProcessed(const String& transactionId)
{
    if (!requireStore("processed purchase"))
        return;
    m_store->finishTransaction(transactionId);
    clearPurchase();
}

void BillingManager::onServerPurchaseFailed(const String& transactionId, int32_t code, bool finish)
{
    if (finish) {
        if (requireStore("refused purchase"))
            m_store->finishTransaction(transactionId);
        clearPurchase();
    } else if (code != 2 && transactionId.equals(m_transactionId) && m_resendCount < MAX_SENDS - 1) {
        ++m_resendCount;
        m_sendPending = true;
    }
    if (m_provider != nullptr)
        m_provider->onValidationFailed(transactionId.c_str(), code);
}

void BillingManager::stopStore()
{
    if (m_store && m_store->canMakePayments() && m_observerSwitch)
        m_store->removeTransactionObserver();
}

bool BillingManager::handleMessage(QuillonMessage& message)
{
    switch (message.getMessageType()) {
    case AppleBillingProcessedByServerMessage::MESSAGE_TYPE:
        onServerProcessed(static_cast<AppleBillingProcessedByServerMessage&>(message).getTransactionId());
        return true;
    case GoogleBillingProcessedByServerMessage::MESSAGE_TYPE:
        onServerProcessed(static_cast<GoogleBillingProcessedByServerMessage&>(message).getTransactionId());
        return true;
    case BillingRequestFailedMessage::MESSAGE_TYPE: {
        auto& failed = static_cast<BillingRequestFailedMessage&>(message);
        onServerPurchaseFailed(failed.getTransactionId(), failed.getErrorCode(), (failed.getFinishFlag() & 1) != 0);
        return true;
    }
    default:
        return false;
    }
}

void BillingManager::onProductsReceived(int count, const BillingProduct* products)
{
    m_productsFailed = false;
    m_products.assign(products, products + (products != nullptr && count > 0 ? count : 0));
    if (static_cast<int32_t>(m_products.size()) < m_askedCount && m_retryCount < m_retryLimit) {
        ++m_retryCount;
        requestProducts();
        return;
    }
    if (m_provider != nullptr)
        m_provider->onProductsLoaded();
}

void BillingManager::onProductsFailed(const String&, int code)
{
    m_productsFailed = true;
    m_productsError = code;
    if (m_retryCount < m_retryLimit) {
        ++m_retryCount;
        requestProducts();
    }
}

void BillingManager::onPurchaseCompleted(const String& transactionId, const String& productId, const uint8_t* receipt,
                                         int receiptLength, bool restored)
{
    // One pending purchase at a time: a second one replaces the first's data.
    m_transactionId = transactionId;
    m_productId = productId;
    m_receipt.assign(receipt, receipt + (receipt != nullptr && receiptLength > 0 ? receiptLength : 0));
    m_sendPending = true;
    if (m_observerSwitch)
        sendPurchaseToServer();
    if (m_provider != nullptr) {
        if (restored)
            m_provider->onPurchaseRestored(productId.c_str());
        else
            m_provider->onPurchased(productId.c_str());
    }
}

void BillingManager::onPurchaseCancelled(const String& productId)
{
    th::log(String::format("billingProductCanceled(%s)", productId.c_str()).c_str());
    m_sendPending = false;
    if (m_provider != nullptr)
        m_provider->onPurchaseCancelled(productId.c_str());
}

void BillingManager::onPurchaseFailed(const String& productId, const String&, int)
{
    m_transactionId = String();
    m_productId = String();
    m_receipt.clear();
    m_sendPending = false;
    if (m_provider != nullptr)
        m_provider->onPurchaseFailed(productId.c_str());
}
