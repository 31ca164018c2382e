/*
 * Checks how a billing provider turns a CSV table into packages and store products, and what it
 * reports to analytics when a purchase goes wrong. SetUp loads a small table into the provider,
 * gives the provider to a BillingManager and installs that manager globally. The manager's factory
 * wraps a recording bridge, which writes each product id it is asked for into the fixture's vector
 * and answers with a fixed price. The tests that look at store requests or prices log in first,
 * and read the reports back from the recording analytics sink.
 */
#include <memory>
#include <string>
#include <vector>

#include "foundation/data/csv/CsvTable.h"
#include "foundation/text/String.h"
#include "online/services/BillingManager.h"
#include "online/services/BillingProvider.h"
#include "online/web/WebProfile.h"
#include "platform/store/Billing.h"
#include "support/RecordingAnalyticsSink.h"

namespace {

// The first row names the columns, the second gives their types, and data starts at the third.
// Among the good rows sit a Shop value that is no known kind (3), a row without a name, and two
// rows with a blank Diamonds cell.
const char kProviderTable[] = "Name,TID,Diamonds,Shop\n"
                              "String,String,int,int\n"
                              "gems_a,TID_A,80,0\n"
                              "starter,TID_S,50,1\n"
                              "odd_item,TID_O,10,3\n"
                              ",TID_X,10,0\n"
                              "special,TID_P,,2\n"
                              "starter_b,TID_SB,,1\n"
                              "gems_b,TID_B,500,0\n";

// Records what the manager asks of the store; every product costs EUR 4.99.
class ProviderStoreRecorder : public BillingBridge {
public:
    explicit ProviderStoreRecorder(std::vector<std::string>& asked)
        : asked(asked)
    {
    }
    void setListener(IBillingListener*) override {}
    void addProductId(const String& id) override { asked.push_back(id.c_str()); }
    void lookupProducts() override {}
    void buy(const String&) override {}
    void finishTransaction(const String&) override {}
    bool isProductRequestPending() const override { return false; }
    bool hasPendingTransactions() const override { return false; }
    bool canMakePayments() const override { return true; }
    void addTransactionObserver() override {}
    void removeTransactionObserver() override {}
    // Answers for whatever id it is given, so a price in a report does not prove that the id
    // stands in the table.
    BillingProduct getProduct(const String& id) const override
    {
        BillingProduct product;
        product.productId = id;
        product.currencyCode = String("EUR");
        product.plainPrice = String("4.99");
        return product;
    }
    void setApplicationUsername(const std::string&) override {}

    std::vector<std::string>& asked;
};

class BillingProviderTest : public kvtest::AnalyticsRecordingTest {
protected:
    void SetUp() override
    {
        AnalyticsRecordingTest::SetUp();
        // The length leaves out the literal's closing NUL. The table is destroyed at the end of
        // SetUp, so the provider has to keep its own copies of what the tests read later.
        std::unique_ptr<kv::CsvTable> table(kv::CsvTable::parse(kProviderTable, sizeof(kProviderTable) - 1));
        ASSERT_TRUE(provider.loadSheet(table->getSheet()));
        manager.setProvider(&provider);
        setBillingManager(&manager);
        // The profile outlives a single test; a loaded flag left set by an earlier one would break
        // the check made before onProductsReceived.
        kv::webProfile().flags = 0;
    }
    void TearDown() override
    {
        setBillingManager(nullptr);
        kv::webProfile().flags = 0;
        AnalyticsRecordingTest::TearDown();
    }

    // Declared before the manager and so destroyed after it: the bridges made by the manager's
    // factory hold a reference to this vector.
    std::vector<std::string> asked;
    th::FraxleBillingProvider provider;
    BillingManager manager{[this] { return std::make_unique<Billing>(std::make_unique<ProviderStoreRecorder>(asked)); }};
};

// The index given to getPackage counts within one kind, not over the table: gems_b is the seventh
// data row but package 1 of the gems. The starter row's 50 diamonds are expected as amount 0,
// while the gem rows keep their 80 and 500.
TEST_F(BillingProviderTest, PackagesKeepTableOrderByKindAndOnlyKnownKindsAreProducts)
{
    struct KindCase {
        int32_t kind;
        std::vector<std::string> names;
        std::vector<int32_t> amounts;
    };
    const KindCase cases[] = {
        {th::FraxleBillingProvider::KIND_GEMS, {"gems_a", "gems_b"}, {80, 500}},
        {th::FraxleBillingProvider::KIND_STARTER, {"starter", "starter_b"}, {0, 0}},
        {th::FraxleBillingProvider::KIND_SPECIAL, {"special"}, {0}},
        {3, {}, {}},
    };
    for (const KindCase& c : cases) {
        ASSERT_EQ(provider.countPackages(c.kind), static_cast<int32_t>(c.names.size())) << c.kind;
        for (size_t n = 0; n < c.names.size(); ++n) {
            const th::BillingPackage* package = provider.getPackage(c.kind, static_cast<int32_t>(n));
            ASSERT_NE(package, nullptr);
            EXPECT_EQ(package->name, c.names[n]);
            EXPECT_EQ(package->amount, c.amounts[n]);
        }
        // One past the last index gives null, as does -1 below, instead of a package of another
        // kind.
        EXPECT_EQ(provider.getPackage(c.kind, static_cast<int32_t>(c.names.size())), nullptr);
    }
    EXPECT_EQ(provider.getPackage(0, -1), nullptr);
    EXPECT_EQ(provider.getPackage(1, 0)->textId, "TID_S");

    // The store is asked for exactly the products, in table order.
    manager.onLogin(0, 1);
    EXPECT_EQ(asked, (std::vector<std::string>{"gems_a", "starter", "special", "starter_b", "gems_b"}));
    EXPECT_EQ(kv::webProfile().flags & kv::WebProfile::FlagProductsLoaded, 0);
    // Five blank products are enough here: the arrival of the answer sets the flag, which the
    // login alone leaves clear.
    std::vector<BillingProduct> products(5);
    manager.onProductsReceived(5, products.data());
    EXPECT_NE(kv::webProfile().flags & kv::WebProfile::FlagProductsLoaded, 0);
}

TEST_F(BillingProviderTest, TablesWithoutTheNeededColumnsGiveNoPackages)
{
    const char* const broken[] = {
        "Name,TID,Diamonds\nString,String,int\ngems_a,TID_A,80\n",
        "Name,Shop\nString,int\ngems_a,0\n",
        "",
    };
    // On the first pass the provider still holds the packages from SetUp, so a failed load must
    // also empty it: the count falls from 5 to 0, and getProductId gives an empty text instead of
    // null.
    for (const char* text : broken) {
        std::unique_ptr<kv::CsvTable> table(kv::CsvTable::parse(text, static_cast<int32_t>(std::string(text).size())));
        EXPECT_FALSE(provider.loadSheet(table->getSheet())) << text;
        EXPECT_EQ(provider.getProductCount(), 0);
        EXPECT_STREQ(provider.getProductId(0), "");
    }
    EXPECT_FALSE(provider.loadSheet(nullptr));
}

TEST_F(BillingProviderTest, FailuresAreReportedWithTheStorePriceAndTheirEventName)
{
    manager.onLogin(0, 1);
    // Codes 2 and 1 have a text of their own; 9 has none, so its event name stops after the
    // number.
    provider.onValidationFailed("gems_a", 2);
    provider.onValidationFailed("gems_a", 1);
    provider.onValidationFailed("gems_a", 9);
    provider.onPurchaseCancelled("gems_b");
    provider.onPurchaseFailed(nullptr);
    const std::vector<std::string> names = sink.customEventNames();
    EXPECT_EQ(names, (std::vector<std::string>{"Purchase Validation Failed: Error Code 2 - Invalid Receipt",
                                               "Purchase Validation Failed: Error Code 1 - Sending receipt data was "
                                               "not successful.",
                                               "Purchase Validation Failed: Error Code 9", "Purchase Cancelled",
                                               "Purchase Failed"}));
    // The failure reports carry the store's currency; the unnamed product has no price and sends none.
    EXPECT_EQ(sink.texts(kv::AnalyticsService::FirstClient, "purchase", "currency"),
              (std::vector<std::string>(4, "EUR")));
    // Five reports but four ids: the null product leaves out item_id just as it leaves out the
    // currency.
    EXPECT_EQ(sink.texts(kv::AnalyticsService::FirstClient, "purchase", "item_id"),
              (std::vector<std::string>{"gems_a", "gems_a", "gems_a", "gems_b"}));
}

} // namespace
