/*
 * Runs the billing manager against a scripted store and a recorded message list. Login creates the
 * store and asks for the products; a completed purchase is then held by the manager and sent to
 * the server from a frame update. The server's answer ends it, by finishing the store transaction,
 * or causes another send. Tests play both the store's and the server's side themselves, by calling
 * the manager or passing messages to the handlers.
 */
#include <string>
#include <vector>

#include "online/services/BillingManager.h"
#include "online/services/ClientServiceHandlers.h"
#include "protocol/wire/billing/AppleBillingProcessedByServerMessage.h"
#include "protocol/wire/billing/AppleBillingRequestMessage.h"
#include "protocol/wire/billing/BillingRequestFailedMessage.h"
#include "ServicesTestSupport.h"

namespace {

// A scripted store: records what the manager asks and answers nothing by itself.
class ScriptedBillingBridge : public BillingBridge {
public:
    // Keeps a reference to the journal, not a copy, so the vector must outlive the bridge. The
    // test can read it after the bridge has moved into the manager.
    explicit ScriptedBillingBridge(std::vector<std::string>& journal)
        : journal(journal)
    {
    }
    // The listener is dropped: this store never calls back, and tests hand products and purchases
    // straight to the manager.
    void setListener(IBillingListener*) override {}
    void addProductId(const String& id) override { journal.push_back(std::string("add ") + id.c_str()); }
    void lookupProducts() override { journal.push_back("lookup"); }
    void buy(const String& id) override { journal.push_back(std::string("buy ") + id.c_str()); }
    void finishTransaction(const String& id) override { journal.push_back(std::string("finish ") + id.c_str()); }
    bool isProductRequestPending() const override { return false; }
    bool hasPendingTransactions() const override { return false; }
    bool canMakePayments() const override { return true; }
    void addTransactionObserver() override { journal.push_back("observe"); }
    void removeTransactionObserver() override { journal.push_back("unobserve"); }
    BillingProduct getProduct(const String&) const override { return BillingProduct(); }
    void setApplicationUsername(const std::string&) override { journal.push_back("username"); }

    std::vector<std::string>& journal;
};

// Offers two products and logs the manager's reports, with the error code at the end of a refusal.
class GemPackProvider : public BillingManager::Provider {
public:
    int32_t getProductCount() override { return 2; }
    const char* getProductId(int32_t index) override { return index == 0 ? "gems_small" : "gems_big"; }
    void onProductsLoaded() override { events.push_back("loaded"); }
    void onPurchased(const char* id) override { events.push_back(std::string("purchased ") + id); }
    void onValidationFailed(const char* id, int32_t code) override
    {
        events.push_back(std::string("refused ") + id + " " + std::to_string(code));
    }
    std::vector<std::string> events;
};

// Currency and price matter here: the manager later copies them from the product into the purchase
// request.
BillingProduct gemProduct(const char* id)
{
    BillingProduct product;
    product.productId = String(id);
    product.currencyCode = String("EUR");
    product.plainPrice = String("4.99");
    return product;
}

class BillingManagerTest : public services_test::ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        manager.setProvider(&provider);
        setBillingManager(&manager);
    }
    void TearDown() override
    {
        // The global pointer must be cleared before the fixture, and the manager in it, is
        // destroyed.
        setBillingManager(nullptr);
        ServicesFixture::TearDown();
    }
    void completeGemPurchase(const char* transaction)
    {
        // The zero byte is deliberate: with the length given as 4 the receipt must arrive whole,
        // where a text copy would stop after "rc".
        const uint8_t receipt[] = {'r', 'c', 0, 7};
        manager.onPurchaseCompleted(String(transaction), String("gems_small"), receipt, 4, false);
    }
    int32_t sentRequests() const
    {
        int32_t count = 0;
        // The list holds every message sent, so requests are picked out by type.
        for (const auto& message : sent)
            count += message->getMessageType() == AppleBillingRequestMessage::MESSAGE_TYPE ? 1 : 0;
        return count;
    }

    // Declared before the manager because its bridge writes here until destroyed. The factory
    // below runs when the store is created at login, not when the manager is built.
    std::vector<std::string> store;
    GemPackProvider provider;
    BillingManager manager{[this] { return std::make_unique<Billing>(std::make_unique<ScriptedBillingBridge>(store)); }};
    th::ClientServiceHandlers handlers;
};

TEST_F(BillingManagerTest, FirstLoginCreatesTheStoreAndAsksForEveryProduct)
{
    handlers.onLoggedIn(LogicLong(0, 42));
    EXPECT_TRUE(manager.hasStore());
    EXPECT_EQ(store, (std::vector<std::string>{"add gems_small", "add gems_big", "lookup", "username"}));
    // Fewer products than asked: asked again, at most four more times.
    const BillingProduct one = gemProduct("gems_small");
    // Six short answers: the first four each trigger another lookup, giving five with the one at
    // login. The last two are accepted as they are, hence two "loaded" events.
    for (int32_t i = 0; i < 6; ++i)
        manager.onProductsReceived(1, &one);
    int32_t lookups = 0;
    for (const std::string& line : store)
        lookups += line == "lookup" ? 1 : 0;
    EXPECT_EQ(lookups, 1 + BillingManager::PRODUCT_RETRY_LIMIT);
    EXPECT_EQ(provider.events, (std::vector<std::string>{"loaded", "loaded"}));
    EXPECT_EQ(manager.getProduct(String("gems_small")).plainPrice.c_str(), std::string("4.99"));
}

TEST_F(BillingManagerTest, PurchaseIsSentPerFrameWhileRunningAndFinishedOnlyWhenProcessed)
{
    handlers.onLoggedIn(LogicLong(0, 42));
    const BillingProduct products[] = {gemProduct("gems_small"), gemProduct("gems_big")};
    manager.onProductsReceived(2, products);
    // Drops the lines from login, so that an empty journal further down proves that no transaction
    // was finished.
    store.clear();

    // Initialised but not yet running: the frame must send nothing and must not lose the purchase.
    Zenthar::setState(Zenthar::RUN_STATE_INITIALISED);
    completeGemPurchase("T1");
    handlers.onFrameUpdate(2);
    EXPECT_EQ(sentRequests(), 0);
    EXPECT_TRUE(manager.isSendPending()); // kept for a frame when the session runs

    Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
    handlers.onFrameUpdate(1); // a turn-only update sends nothing
    EXPECT_EQ(sentRequests(), 0);
    handlers.onFrameUpdate(2);
    ASSERT_EQ(sentRequests(), 1);
    auto* request = sentAs<AppleBillingRequestMessage>(0);
    ASSERT_NE(request, nullptr);
    EXPECT_STREQ(request->getTransactionId().c_str(), "T1");
    EXPECT_STREQ(request->getProductId().c_str(), "gems_small");
    EXPECT_STREQ(request->getCurrencyCode().c_str(), "EUR");
    EXPECT_STREQ(request->getPrice().c_str(), "4.99");
    ASSERT_TRUE(request->getReceipt().has_value());
    EXPECT_EQ(*request->getReceipt(), (std::vector<uint8_t>{'r', 'c', 0, 7}));
    EXPECT_TRUE(store.empty()); // not finished before the server's answer

    AppleBillingProcessedByServerMessage processed;
    processed.setTransactionId(String("T1"));
    handlers.onServiceMessage(processed);
    EXPECT_EQ(store, (std::vector<std::string>{"finish T1"}));
    EXPECT_FALSE(manager.isPurchaseInProgress());
    // One more frame after the answer shows that the purchase is really gone and isn't sent again.
    handlers.onFrameUpdate(2);
    EXPECT_EQ(sentRequests(), 1);
    processed.destruct();
}

TEST_F(BillingManagerTest, RefusalsResendAtMostThreeTimesAndNeverForAnInvalidReceipt)
{
    struct RefusalCase {
        int32_t code;
        int32_t expectedSends;
    };
    // Codes 1 and 5 allow the first send and three resends, four in all; code 2 ends it after the
    // first.
    for (const RefusalCase& c : {RefusalCase{1, 4}, RefusalCase{2, 1}, RefusalCase{5, 4}}) {
        SCOPED_TRACE(c.code);
        sent.clear();
        handlers.onLoggedIn(LogicLong(0, 42));
        completeGemPurchase("T2");
        // Eight rounds of send and refusal, twice as many as the four sends allowed, so a missing
        // limit would show.
        for (int32_t frame = 0; frame < 8; ++frame) {
            handlers.onFrameUpdate(2);
            BillingRequestFailedMessage failed;
            failed.setTransactionId(String("T2"));
            failed.setErrorCode(c.code);
            handlers.onServiceMessage(failed);
            failed.destruct();
        }
        EXPECT_EQ(sentRequests(), c.expectedSends);
        manager.onServerPurchaseFailed(String("T2"), c.code, true); // clear for the next case
    }
}

TEST_F(BillingManagerTest, RefusalWithFinishFlagFinishesAndAnotherTransactionIsNotResent)
{
    handlers.onLoggedIn(LogicLong(0, 42));
    completeGemPurchase("T3");
    handlers.onFrameUpdate(2);
    // The refusal names a transaction that isn't the current one, so T3 must not be queued again
    // and the count stays at 1.
    manager.onServerPurchaseFailed(String("OTHER"), 1, false);
    handlers.onFrameUpdate(2);
    EXPECT_EQ(sentRequests(), 1);
    store.clear();
    // With the finish flag set, code 1 no longer leads to a resend: the store transaction is
    // finished and nothing stays pending.
    manager.onServerPurchaseFailed(String("T3"), 1, true);
    EXPECT_EQ(store, (std::vector<std::string>{"finish T3"}));
    EXPECT_FALSE(manager.isSendPending());
    EXPECT_EQ(provider.events.back(), "refused T3 1");
}

TEST_F(BillingManagerTest, BeforeTheStoreExistsServerAnswersAreReportedNotApplied)
{
    // No login has happened, so the store doesn't exist yet. Both calls must return without
    // reaching a bridge and leave a log line instead.
    manager.onServerProcessed(String("T9"));
    manager.buyProduct(String("gems_small"));
    EXPECT_TRUE(store.empty());
    EXPECT_TRUE(log.contains("Billing not yet initialized"));
}

TEST_F(BillingManagerTest, SecondPurchaseBeforeTheAnswerReplacesTheFirst)
{
    handlers.onLoggedIn(LogicLong(0, 42));
    completeGemPurchase("T4");
    // The manager holds one purchase at a time: T5 overwrites T4 before any frame has sent it, so
    // a single request goes out.
    completeGemPurchase("T5");
    handlers.onFrameUpdate(2);
    ASSERT_EQ(sentRequests(), 1);
    EXPECT_STREQ(sentAs<AppleBillingRequestMessage>(0)->getTransactionId().c_str(), "T5");
}

} // namespace
