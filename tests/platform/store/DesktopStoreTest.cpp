/*
 * Runs the whole desktop purchase path over real files: a catalogue, a control file, a queue and a
 * receipt. Calls go from Billing to the DesktopStore installed as the store service, and its
 * answers wait as deferred calls until pump() or a shell frame delivers them, so a test acts,
 * pumps and then reads the listener's lines. Making the store and bridge again over the same
 * folder stands for a new run of the program. The last tests check the text formats and the sample
 * store data.
 */
#include "../BridgeTestSupport.h"

#include "platform/store/Billing.h"
#include "platform/null/NullShell.h"
#include "platform/store/DesktopStore.h"
#include "platform/services/Platform.h"

namespace {

namespace fs = std::filesystem;

// Notes the listener calls as lines.
class DesktopStoreListener : public IBillingListener {
public:
    std::vector<std::string> calls;
    void onProductsReceived(int count, const BillingProduct* list) override {
        std::string line = "received";
        for (int i = 0; i < count; ++i)
            line += std::string(" ") + list[i].productId.c_str() + "=" + list[i].priceLocal.c_str();
        calls.push_back(line);
    }
    void onProductsFailed(const String& description, int code) override {
        calls.push_back(std::string("products failed ") + description.c_str() + " " + std::to_string(code));
    }
    void onPurchaseCompleted(const String& transactionId, const String& productId, const uint8_t* receipt,
                             int receiptLength, bool restored) override {
        calls.push_back(std::string("completed ") + transactionId.c_str() + " " + productId.c_str() +
                        (restored ? " restored" : ""));
        // Overwritten by each completed purchase, and emptied when one comes without a receipt, so
        // it always belongs to the latest completion.
        lastReceipt = receipt ? std::string(reinterpret_cast<const char*>(receipt), size_t(receiptLength)) : "";
    }
    void onPurchaseCancelled(const String& productId) override {
        calls.push_back(std::string("cancelled ") + productId.c_str());
    }
    void onPurchaseFailed(const String& productId, const String&, int code) override {
        calls.push_back(std::string("failed ") + productId.c_str() + " " + std::to_string(code));
    }
    void onPurchaseDeferred(const String& productId, bool) override {
        calls.push_back(std::string("deferred ") + productId.c_str());
    }
    std::string lastReceipt;
};

// The second product sets its own separators and puts the symbol last, so its price shows as 4,99,
// a no-break space and the symbol.
constexpr const char* kDesktopCatalogue = R"({"products": {
  "gems_1": {"title": "Handful of gems", "price": "0.99", "currency": "USD", "symbol": "$"},
  "gems_2": {"title": "Pouch of gems", "price": "4.99", "currency": "EUR", "symbol": "\u20ac",
             "symbolFirst": false, "decimal": ",", "grouping": "."}
}})";

class DesktopStoreTest : public kvbridgetest::BridgeEnvironment {
protected:
    // Read when start() makes the store, so a test changes these first. The files they name can be
    // rewritten while the store runs.
    f::DesktopStoreSettings settings;
    DesktopStoreListener listener;
    std::unique_ptr<f::DesktopStore> store;
    std::unique_ptr<Billing> billing;

    void SetUp() override {
        kvbridgetest::BridgeEnvironment::SetUp();
        settings.cataloguePath = folder + "/catalogue.json";
        settings.controlPath = folder + "/control.json";
        writeFile(settings.cataloguePath, kDesktopCatalogue);
    }
    void TearDown() override {
        // The store must be gone before the environment is taken down, since it works on files in
        // the test's folder.
        stop();
        kvbridgetest::BridgeEnvironment::TearDown();
    }
    // A fresh process: the store and the bridge made anew over the data home.
    void start() {
        // Does no harm on a first start, when there is nothing to stop. The listener is not
        // remade, so its lines go on across runs until a test clears them.
        stop();
        store = std::make_unique<f::DesktopStore>(settings);
        // The store is installed before Billing is made, because a Billing made with no argument
        // works on the installed service.
        f::StoreService::install(store.get());
        billing = std::make_unique<Billing>();
        billing->setListener(&listener);
    }
    void stop() {
        // Taken apart from the top: the bridge uses the store, so it goes first, then the store is
        // taken out of service, and only then destroyed. Clearing the deferred calls last keeps an
        // answer from this run from reaching objects of the next.
        billing.reset();
        f::StoreService::install(nullptr);
        store.reset();
        f::DeferredCalls::clear();
    }
    void lookup() {
        // Adding the same ids on every call is harmless: a second lookup still reports each
        // product once.
        billing->addProductId("gems_1");
        billing->addProductId("gems_2");
        billing->lookupProducts();
        pump();
    }
};

TEST_F(DesktopStoreTest, AnswersArriveFromThePumpNeverInsideTheCall) {
    start();
    billing->addProductId("gems_1");
    billing->addProductId("gems_2");
    // Not in the catalogue, so it is left out of the answer while the other two still arrive.
    billing->addProductId("gems_none");
    billing->lookupProducts();
    EXPECT_TRUE(listener.calls.empty());
    pump();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"received gems_1=$0.99 gems_2=4,99\u00a0\u20ac"}));
    listener.calls.clear();
    billing->buy("gems_1");
    EXPECT_TRUE(listener.calls.empty());
    // The payment counts as pending at once, although the listener hears nothing until the pump.
    EXPECT_TRUE(billing->hasPendingTransactions());
    pump();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"completed kv-1 gems_1"}));
    EXPECT_NE(listener.lastReceipt.find("\"kv-1\""), std::string::npos);
    const std::vector<Json::Value> records = sinkRecords("store.jsonl");
    // At least three, as a request and a payment are followed by more; only the first two are
    // pinned down here.
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0]["event"].asString(), "products-request");
    EXPECT_EQ(records[1]["event"].asString(), "payment");
}

TEST_F(DesktopStoreTest, TheShellsFrameStepDeliversTheAnswers) {
    f::NullShell shell;
    shell.launch();
    start();
    // Uses the pump to get the products out of the way, so the frames below carry only the
    // purchase.
    lookup();
    listener.calls.clear();
    billing->buy("gems_1");
    // Purchasing, then the outcome: one frame each.
    ASSERT_TRUE(shell.step());
    // The first frame only moves the payment to purchasing, which the listener is not told about.
    EXPECT_TRUE(listener.calls.empty());
    ASSERT_TRUE(shell.step());
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"completed kv-1 gems_1"}));
}

TEST_F(DesktopStoreTest, UnfinishedPurchaseSurvivesARestartUntilFinished) {
    start();
    lookup();
    // The name goes with the payment, so it has to be set before buy(); the receipt is checked for
    // it after the restart.
    billing->setApplicationUsername(3, 1712);
    billing->buy("gems_2");
    pump();
    listener.calls.clear();
    // Reported again after the next products response.
    lookup();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"received gems_1=$0.99 gems_2=4,99\u00a0\u20ac",
                                                        "completed kv-1 gems_2"}));
    // The next run hears of it from the queue file, as the observer is added.
    start();
    listener.calls.clear();
    // No lookup is needed here, as adding the observer has already queued the report.
    pump();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"completed kv-1 gems_2"}));
    // The name was set in the earlier run only, so finding it here shows that it was kept on disk.
    EXPECT_NE(listener.lastReceipt.find("f51adce5d8dfafd494993b37b438842e"), std::string::npos);
    billing->finishTransaction("kv-1");
    EXPECT_FALSE(billing->hasPendingTransactions());
    start();
    listener.calls.clear();
    lookup();
    // Only the products line: a finished purchase is not reported again by a new run.
    EXPECT_EQ(listener.calls.size(), 1u);
    // Transaction numbers go on across runs.
    billing->buy("gems_1");
    pump();
    // The count is kept apart from the transactions: the queue is empty by now, yet the next one
    // is kv-2 and not kv-1 again.
    EXPECT_EQ(listener.calls.back(), "completed kv-2 gems_1");
}

TEST_F(DesktopStoreTest, OutcomesComeFromTheControlFileThenTheSettings) {
    // Failed with code 2, which the listener sees as cancelled. The control file names only
    // gems_2, so gems_1 falls back to this.
    settings.defaultOutcome = {f::StoreTransactionState::Failed, 2};
    writeFile(settings.controlPath, R"({"products": {"gems_2": "failed:5"}})");
    start();
    lookup();
    listener.calls.clear();
    billing->buy("gems_1");
    billing->buy("gems_2");
    pump();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"cancelled gems_1", "failed gems_2 5"}));
    // Failed and cancelled payments are finished by the bridge, so neither is left waiting.
    EXPECT_FALSE(billing->hasPendingTransactions());

    writeFile(settings.controlPath, R"({"outcome": "deferred", "canMakePayments": false})");
    // The new control file counts at once, with neither a restart nor a pump.
    EXPECT_FALSE(billing->canMakePayments());
    listener.calls.clear();
    // canMakePayments() only reports: buy() itself does not ask it, and this payment still ends up
    // deferred in the queue.
    billing->buy("gems_1");
    pump();
    EXPECT_TRUE(listener.calls.empty());
    // A deferred payment is reported by the queue check, which needs a products answer first.
    lookup();
    EXPECT_EQ(listener.calls.back(), "deferred gems_1");
    EXPECT_TRUE(billing->hasPendingTransactions());

    writeFile(settings.controlPath, R"({"productsError": {"code": 3, "description": "offline"}})");
    listener.calls.clear();
    lookup();
    // Only the failure: with no products answer there is no queue check, so the deferred payment
    // is not reported again.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"products failed offline 3"}));
}

// With confirmation on, a payment waits in purchasing under the store's
// alert, which names the product and its price: Cancel reports it cancelled,
// Buy settles it as the control file says (a failure is then explained by
// an alert of its own); a payment made while another alert is up is never
// charged.
TEST_F(DesktopStoreTest, ConfirmedPaymentsWaitForThePlayersAnswer) {
    settings.confirmPayments = true;
    struct Case {
        const char* control;
        bool otherAlertUp;
        int button;  // -1: none pressed
        const char* call;
        const char* followingAlert;
    };
    // Button 0 is Cancel and 1 is Buy. The second case completes as kv-2 because the cancelled
    // payment before it used up kv-1.
    const Case cases[] = {
        {"{}", false, 0, "cancelled gems_1", ""},
        {"{}", false, 1, "completed kv-2 gems_1", ""},
        {R"({"products": {"gems_1": "failed:5"}})", false, 1, "failed gems_1 5", "Purchase Failed"},
        {"{}", true, -1, "cancelled gems_1", ""},
    };
    start();
    lookup();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " button " + std::to_string(c.button));
        writeFile(settings.controlPath, c.control);
        // Put up before buy(), so the store finds the alert's place taken and cannot ask the
        // player.
        if (c.otherAlertUp)
            f::Platform::showSystemAlert("Other", "Up first", "OK", 0);
        listener.calls.clear();
        billing->buy("gems_1");
        pump();
        // The second pump gives a payment that wrongly settled by itself the time to show up
        // before the checks below.
        pump();
        if (c.button >= 0) {
            EXPECT_TRUE(listener.calls.empty()) << "nothing before the answer";
            ASSERT_TRUE(f::Platform::isAlertShown());
            EXPECT_EQ(f::Platform::alertTitle(), "Confirm Your In-App Purchase");
            EXPECT_EQ(f::Platform::alertMessage(), "Do you want to buy one Handful of gems for $0.99?");
            EXPECT_TRUE(billing->hasPendingTransactions());
            // The press only records the answer; its outcome reaches the listener with the pump
            // that follows.
            ASSERT_TRUE(f::Platform::pressAlertButton(c.button));
            pump();
        } else {
            EXPECT_EQ(f::Platform::alertTitle(), "Other") << "the other alert stays";
        }
        EXPECT_EQ(listener.calls, (std::vector<std::string>{c.call}));
        EXPECT_EQ(f::Platform::alertTitle(), std::string(c.otherAlertUp ? "Other" : c.followingAlert));
        // Closes whatever is left, as an alert still up would make the next case's payment count
        // as cancelled.
        while (f::Platform::isAlertShown())
            f::Platform::pressAlertButton(0);
        // transactions() gives back a copy, so finishing them inside the loop does not disturb the
        // walk.
        for (const f::StoreTransaction& t : store->transactions())
            billing->finishTransaction(String(t.id.c_str()));
        pump();
    }
}

TEST_F(DesktopStoreTest, DamagedFilesAreReportedByName) {
    // The one entry has an id and nothing else, so the whole queue is refused and not read in
    // part.
    writeFile(dataHome() + "/store_queue.json", "{\"format\":1,\"next\":2,\"transactions\":[{\"id\":\"kv-1\"}]}");
    writeFile(settings.controlPath, "{\"outcome\": \"maybe\"}");
    // The price has a decimal comma; the catalogue takes only a dot here and leaves the shown mark
    // to the decimal field.
    writeFile(settings.cataloguePath, "{\"products\": {\"gems_1\": {\"price\": \"1,5\", \"currency\": \"USD\"}}}");
    start();
    // The damaged queue may hold an unfinished purchase: it is kept aside.
    ASSERT_FALSE(store->keptQueueFile().empty());
    EXPECT_NE(readFile(store->keptQueueFile()).find("kv-1"), std::string::npos);
    EXPECT_EQ(countLines(warnings, "store_queue.json"), 1);
    lookup();
    // A damaged catalogue gives an answer with no products, not a failure, and the warning names
    // the file.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"received"}));
    EXPECT_EQ(countLines(warnings, settings.cataloguePath), 1);
    EXPECT_EQ(countLines(warnings, settings.controlPath), 1);

    // A receipt over 1 MiB counts as none.
    writeFile(settings.cataloguePath, kDesktopCatalogue);
    fs::remove(settings.controlPath);
    lookup();
    // Numbering starts over, as the next number went aside with the damaged queue: this purchase
    // is kv-1.
    billing->buy("gems_1");
    pump();
    // 1048577 bytes, one more than the limit. The unfinished purchase is reported again by the
    // next lookup, which reads the receipt anew.
    writeFile(dataHome() + "/store_receipt.json", std::string((1 << 20) + 1, ' '));
    listener.calls.clear();
    warnings.clear();
    lookup();
    EXPECT_EQ(listener.calls.back(), "completed kv-1 gems_1");
    EXPECT_EQ(listener.lastReceipt, "");
    EXPECT_EQ(countLines(warnings, "larger than 1 MiB"), 1);
    EXPECT_EQ(countLines(warnings, "No receipt found"), 1);
}

TEST_F(DesktopStoreTest, DamagedQueueThatCannotBeKeptAsideIsNeverOverwritten) {
    const std::string queue = dataHome() + "/store_queue.json";
    const std::string damaged = "{\"format\":1,\"next\":9,\"transactions\":[{\"id\":\"kv-8\"}]}";
    writeFile(queue, damaged);
    // Every name the store could keep it under during the test is taken
    // (mode bits cannot stop root, so the names are occupied instead).
    const std::string base = queue + ".damaged-";
    // Covers ten seconds of names, so the store must start within that time for its attempts to
    // meet only taken ones.
    const auto now = std::time(nullptr);
    // For each second the first name has no number and the next run from -2 to -100. A directory
    // in the way keeps the queue file from being moved to that name.
    for (auto t = now; t < now + 10; ++t)
        for (int n = 1; n <= 100; ++n)
            std::filesystem::create_directories(base + std::to_string(t) + (n == 1 ? "" : "-" + std::to_string(n)));
    start();
    EXPECT_TRUE(store->keptQueueFile().empty());
    EXPECT_EQ(countLines(warnings, "left in place"), 1);
    lookup();
    billing->buy("gems_1");
    pump();
    // Byte for byte the same after a purchase: with the old queue still in place, this run's
    // transactions are not written over it.
    EXPECT_EQ(readFile(queue), damaged);
}

TEST(DesktopStoreFiles, QueueRoundTripsAndOutcomesParse) {
    f::StoreTransaction t;
    // The accented letter and the quote below have to survive the escaping in the text.
    t.id = "kv-7";
    t.productId = "gems_\u00e9";
    t.state = f::StoreTransactionState::Deferred;
    t.errorCode = 5;
    t.errorDomain = "d";
    t.errorDescription = "x\"y";
    t.date = 1700000000;
    t.username = "u";
    // The next number is passed in beside the list and comes back as 8, so it does not depend on
    // the ids in the queue.
    const std::string text = f::formatStoreQueueText({t}, 8);
    std::vector<f::StoreTransaction> back;
    int64_t next = 0;
    std::string reason;
    ASSERT_TRUE(f::parseStoreQueueText(text.data(), text.size(), back, next, reason)) << reason;
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(next, 8);
    EXPECT_EQ(back[0].productId, t.productId);
    EXPECT_EQ(back[0].state, t.state);
    EXPECT_EQ(back[0].errorDescription, t.errorDescription);
    EXPECT_EQ(back[0].date, t.date);

    // Words are matched with their case, so Purchased is refused. The code after failed: must be
    // there, must not be negative and must fit an int, which 99999999999 does not; 0 is allowed.
    const struct {
        const char* text;
        bool ok;
        f::StoreTransactionState state;
        int code;
    } outcomes[] = {
        {"purchased", true, f::StoreTransactionState::Purchased, 0},
        {"cancelled", true, f::StoreTransactionState::Failed, 2},
        {"failed:0", true, f::StoreTransactionState::Failed, 0},
        {"failed:17", true, f::StoreTransactionState::Failed, 17},
        {"failed:", false, f::StoreTransactionState::Purchased, 0},
        {"failed:-1", false, f::StoreTransactionState::Purchased, 0},
        {"failed:99999999999", false, f::StoreTransactionState::Purchased, 0},
        {"Purchased", false, f::StoreTransactionState::Purchased, 0},
    };
    for (const auto& c : outcomes) {
        f::StoreOutcome outcome;
        EXPECT_EQ(f::parseStoreOutcome(c.text, outcome), c.ok) << c.text;
        // For a refused text only the result counts; what is left in outcome is not looked at.
        if (c.ok) {
            EXPECT_EQ(outcome.state, c.state) << c.text;
            EXPECT_EQ(outcome.errorCode, c.code) << c.text;
        }
    }
}

}  // namespace

namespace {

TEST(DesktopStoreSample, CatalogueOffersEveryBillingPackage) {
    // Goes up two levels from the test data folder to the root that holds data/.
    const std::string root = std::filesystem::path(KV_TEST_DATA_DIR).parent_path().parent_path().string();
    for (const char* name : {"catalogue.json", "control.json"}) {
        std::ifstream in(root + "/data/store/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
    }
    std::ifstream in(root + "/data/store/catalogue.json", std::ios::binary);
    // The extra brackets around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, f::StoreProductInfo> products;
    std::string reason;
    ASSERT_TRUE(f::parseStoreCatalogueText(text.data(), text.size(), products, reason)) << reason;
    // Every row of the package table (live pack) is a product.
    std::ifstream table(root + "/data/live.bin/logic/csv/billing_packages.csv");
    std::string line;
    int rows = 0;
    for (int n = 0; std::getline(table, line); ++n) {
        // The first two lines of the table are not packages.
        if (n < 2)
            continue;
        // The id is all the text before the first comma.
        const std::string id = line.substr(0, line.find(','));
        EXPECT_TRUE(products.count(id)) << id;
        ++rows;
    }
    // The table was opened without a check, so this also catches a missing file, which would give
    // no rows and let the loop pass unnoticed.
    EXPECT_EQ(rows, 8);

    std::ifstream controlIn(root + "/data/store/control.json", std::ios::binary);
    const std::string control((std::istreambuf_iterator<char>(controlIn)), std::istreambuf_iterator<char>());
    f::StoreControl parsed;
    // Only that the sample parses is checked, so its outcomes can be edited freely.
    EXPECT_TRUE(f::parseStoreControlText(control.data(), control.size(), parsed, reason)) << reason;
}

}  // namespace
