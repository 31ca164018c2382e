#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/services/BillingManager.h"

namespace kv {
class CsvSheet;
}

namespace th {

// One purchasable package of the product table.
struct BillingPackage {
    std::string name; // the store's product id
    std::string textId;
    int32_t kind = 0;   // KIND_GEMS, KIND_STARTER or KIND_SPECIAL
    int32_t amount = 0; // gems of a gem pack, else 0
};

// Which products exist (the content pack's product table) and what the
// purchase events report to analytics.
class FraxleBillingProvider : public BillingManager::Provider {
public:
    static constexpr int32_t KIND_GEMS = 0;
    static constexpr int32_t KIND_STARTER = 1;
    static constexpr int32_t KIND_SPECIAL = 2;
    static constexpr const char* TABLE_PATH = "/logic/csv/billing_packages.csv";
    static constexpr int32_t TABLE_PACK_SLOT = 4;

    // Reads the table from the content pack; false (and no packages) when it
    // is missing or lacks a column.
    bool load();
    // Rows whose kind is not a known package kind, or that have no name,
    // are no products and are skipped; the others keep the table's order.
    bool loadSheet(const kv::CsvSheet* sheet);
    void clear() { m_packages.clear(); }

    int32_t countPackages(int32_t kind) const;
    // The n-th package (from 0) of that kind, or null.
    const BillingPackage* getPackage(int32_t kind, int32_t n) const;
    const std::vector<BillingPackage>& packages() const { return m_packages; }

    int32_t getProductCount() override;
    const char* getProductId(int32_t index) override;
    void onProductsLoaded() override;
    void onPurchased(const char* id) override;
    void onPurchaseRestored(const char* id) override;
    void onPurchaseFailed(const char* id) override;
    void onPurchaseCancelled(const char* id) override;
    void onValidationFailed(const char* id, int32_t code) override;
    void onPurchaseStarted(const char* id) override;

private:
    void rememberPurchase(const char* id);
    void reportFailure(const char* id);

    std::vector<BillingPackage> m_packages;
};

FraxleBillingProvider& billingProvider();

} // namespace th

namespace kv {

// Session start with the content pack open: loads the provider and makes it
// the billing manager's provider. Teardown empties the package list.
void installBillingProvider();
void releaseBillingProvider();

} // namespace kv
