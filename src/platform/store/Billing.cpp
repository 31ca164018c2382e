/*
 * Connects the engine's Billing object to a store. Billing forwards its calls to one bridge,
 * chosen when it is constructed: a BillingDelegate over the installed StoreService, or a null
 * bridge. The installed service is a process-wide pointer that is not owned here.
 */
#include "platform/store/Billing.h"

#include "foundation/util/MD5.h"
#include "platform/sink/PlatformLog.h"
#include "platform/store/BillingDelegate.h"
#include "platform/store/StoreService.h"

#include <atomic>

IBillingListener::~IBillingListener() = default;

BillingBridge::~BillingBridge() = default;

namespace {

std::atomic<f::StoreService*> gInstalledStoreService{nullptr};
std::atomic<bool> gNullBridgeReported{false};

void reportNullBillingBridge() {
    // exchange returns the old value, so only the first caller logs, even when several threads
    // arrive together.
    if (!gNullBridgeReported.exchange(true))
        f::PlatformLog::warning("Billing: no store on this platform; lookups and payments do nothing");
}

}  // namespace

namespace f {

void StoreService::install(StoreService* service) { gInstalledStoreService = service; }

StoreService* StoreService::current() { return gInstalledStoreService; }

}  // namespace f

void NullBillingBridge::lookupProducts() { reportNullBillingBridge(); }

void NullBillingBridge::buy(const String&) { reportNullBillingBridge(); }

// The choice is made once, so StoreService::install must run before this; a later install does not
// change an existing Billing.
Billing::Billing() {
    if (f::StoreService* store = f::StoreService::current())
        m_bridge = std::make_unique<f::BillingDelegate>(*store);
    else
        m_bridge = std::make_unique<NullBillingBridge>();
}

// A null argument becomes the null bridge, so the forwarding methods can use m_bridge without a
// check.
Billing::Billing(std::unique_ptr<BillingBridge> bridge)
    : m_bridge(bridge ? std::move(bridge) : std::make_unique<NullBillingBridge>()) {}

Billing::~Billing() = default;

void Billing::setListener(IBillingListener* listener) { m_bridge->setListener(listener); }
void Billing::addProductId(const String& productId) { m_bridge->addProductId(productId); }
void Billing::lookupProducts() { m_bridge->lookupProducts(); }
void Billing::buy(const String& productId) { m_bridge->buy(productId); }
void Billing::finishTransaction(const String& transactionId) { m_bridge->finishTransaction(transactionId); }
bool Billing::isProductRequestPending() const { return m_bridge->isProductRequestPending(); }
bool Billing::hasPendingTransactions() const { return m_bridge->hasPendingTransactions(); }
bool Billing::canMakePayments() const { return m_bridge->canMakePayments(); }
void Billing::addTransactionObserver() { m_bridge->addTransactionObserver(); }
void Billing::removeTransactionObserver() { m_bridge->removeTransactionObserver(); }
BillingProduct Billing::getProduct(const String& productId) const { return m_bridge->getProduct(productId); }

std::string Billing::makeApplicationUsername(int32_t high, int32_t low) {
    // Going through uint32_t keeps a negative low half from spreading its sign into the high half:
    // high 1 and low -1 give 8589934591. The result is signed, so a negative high half yields a
    // decimal text with a minus sign.
    const int64_t value = int64_t((uint64_t(uint32_t(high)) << 32) | uint64_t(uint32_t(low)));
    return MD5(String::valueOf(value)).hexdigest().c_str();
}

void Billing::setApplicationUsername(int32_t high, int32_t low) {
    m_bridge->setApplicationUsername(makeApplicationUsername(high, low));
}
