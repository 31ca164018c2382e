#include "online/services/BillingProvider.h"

#include <memory>

#include "foundation/data/csv/CsvRow.h"
#include "foundation/data/csv/CsvSheet.h"
#include "foundation/data/csv/CsvTable.h"
#include "foundation/text/String.h"
#include "online/web/WebProfile.h"
#include "platform/analytics/Analytics.h"
#include "platform/store/Billing.h"

namespace th {

namespace {

// The store's price and currency of a product; empty before the store knows it.
struct BillingProviderPrice {
    std::string price;
    std::string currency;
};

BillingProviderPrice billingProviderPriceOf(const char* id)
{
    BillingProviderPrice out;
    BillingManager* manager = getBillingManager();
    if (manager == nullptr || id == nullptr)
        return out;
    const BillingProduct product = manager->getProduct(String(id));
    out.price = product.plainPrice.c_str();
    out.currency = product.currencyCode.c_str();
    return out;
}

const char* billingProviderId(const char* id) { return id != nullptr ? id : ""; }

} // namespace

bool FraxleBillingProvider::load()
{
    std::unique_ptr<kv::CsvTable> table(kv::CsvTable::load(TABLE_PATH, TABLE_PACK_SLOT));
    return loadSheet(table != nullptr ? table->getSheet() : nullptr);
}

bool FraxleBillingProvider::loadSheet(const kv::CsvSheet* sheet)
{
    m_packages.clear();
    if (sheet == nullptr)
        return false;
    const int32_t name = sheet->findColumn("Name");
    const int32_t tid = sheet->findColumn("TID");
    const int32_t diamonds = sheet->findColumn("Diamonds");
    const int32_t shop = sheet->findColumn("Shop");
    if (name < 0 || tid < 0 || diamonds < 0 || shop < 0)
        return false;
    for (int32_t i = 0; i < sheet->getRowCount(); ++i) {
        const kv::CsvRow* row = sheet->getRow(i);
        if (row == nullptr)
            continue;
        BillingPackage package;
        package.name = row->getString(name);
        package.kind = row->getInt(shop);
        if (package.name.empty() || package.kind < KIND_GEMS || package.kind > KIND_SPECIAL)
            continue;
        package.textId = row->getString(tid);
        package.amount = package.kind == KIND_GEMS ? row->getInt(diamonds) : 0;
        m_packages.push_back(std::move(package));
    }
    return true;
}

int32_t FraxleBillingProvider::countPackages(int32_t kind) const
{
    int32_t count = 0;
    for (const BillingPackage& package : m_packages)
        count += package.kind == kind ? 1 : 0;
    return count;
}

const BillingPackage* FraxleBillingProvider::getPackage(int32_t kind, int32_t n) const
{
    for (const BillingPackage& package : m_packages) {
        if (package.kind != kind)
            continue;
        if (n == 0)
            return &package;
        --n;
    }
    return nullptr;
}

int32_t FraxleBillingProvider::getProductCount() { return static_cast<int32_t>(m_packages.size()); }

const char* FraxleBillingProvider::getProductId(int32_t index)
{
    if (index < 0 || index >= getProductCount())
        return "";
    return m_packages[static_cast<size_t>(index)].name.c_str();
}

void FraxleBillingProvider::onProductsLoaded() { kv::webProfile().flags |= kv::WebProfile::FlagProductsLoaded; }

void FraxleBillingProvider::rememberPurchase(const char* id)
{
    const BillingProviderPrice price = billingProviderPriceOf(id);
    id = billingProviderId(id);
    kv::Analytics::setPurchaseInfo(id, id, id, price.price.c_str(), price.currency.c_str());
}

void FraxleBillingProvider::reportFailure(const char* id)
{
    const BillingProviderPrice price = billingProviderPriceOf(id);
    id = billingProviderId(id);
    kv::Analytics::logPurchaseFailure(id, id, id, price.price.c_str(), price.currency.c_str(), false);
}

void FraxleBillingProvider::onPurchased(const char* id) { rememberPurchase(id); }

void FraxleBillingProvider::onPurchaseRestored(const char* id) { rememberPurchase(id); }

void FraxleBillingProvider::onPurchaseFailed(const char* id)
{
    reportFailure(id);
    kv::Analytics::logPurchaseFailed();
}

void FraxleBillingProvider::onPurchaseCancelled(const char* id)
{
    reportFailure(id);
    kv::Analytics::logPurchaseCancelled();
}

void FraxleBillingProvider::onValidationFailed(const char* id, int32_t code)
{
    reportFailure(id);
    kv::Analytics::logPurchaseValidationFailed(kv::Analytics::purchaseValidationMessage(code).c_str());
}

void FraxleBillingProvider::onPurchaseStarted(const char* id)
{
    const BillingProviderPrice price = billingProviderPriceOf(id);
    kv::Analytics::logStartCheckout(price.price.c_str(), price.currency.c_str());
}

FraxleBillingProvider& billingProvider()
{
    static FraxleBillingProvider provider;
    return provider;
}

} // namespace th

namespace kv {

void installBillingProvider()
{
    th::billingProvider().load();
    if (BillingManager* manager = getBillingManager())
        manager->setProvider(&th::billingProvider());
}

void releaseBillingProvider()
{
    th::billingProvider().clear();
    BillingManager* manager = getBillingManager();
    if (manager != nullptr && manager->getProvider() == &th::billingProvider())
        manager->setProvider(nullptr);
}

} // namespace kv
