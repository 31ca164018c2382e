/*
 * Acts as a store on the desktop, with a catalogue file for products, a control file for outcomes
 * and a saved payment queue. A payment is queued and saved, then settled by a deferred call or by
 * the player's answer to an alert; observers hear of each step later through DeferredCalls. It
 * stays in the queue until finishTransaction removes it. Changes to the queue go through
 * saveQueue, which also rebuilds the receipt file. Deferred calls hold a weak reference to
 * m_alive, so those left over after the store is destroyed do nothing.
 */
#include "platform/store/DesktopStore.h"
#include "foundation/resources/JsonDocument.h"

#include "foundation/system/File.h"
#include "platform/sink/JsonLinesSink.h"
#include "platform/services/ServiceAlert.h"
#include "platform/sink/PlatformLog.h"
#include "platform/store/DeferredCalls.h"

#include <json/json.h>

#include <exception>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <unistd.h>

namespace f {

namespace {

// Applies to each file the store reads: catalogue, control, queue and receipt.
constexpr size_t kStoreFileLimit = size_t(1) << 20;
// Written into the queue file and required when it is read back: after a change here, a queue
// saved earlier is refused and set aside.
constexpr int kStoreQueueFormat = 1;

const JsonLinesSink& storeSink() {
    static const JsonLinesSink sink("store.jsonl");
    return sink;
}

// Succeeds only with an object at the root, so callers can look up keys by name without checking
// it again.
bool storeParseJson(const char* bytes, size_t length, Json::Value& root, std::string& reason) {
    if (length > kStoreFileLimit) {
        reason = "larger than 1 MiB";
        return false;
    }
    f::JsonReadOptions options;
    options.stackLimit = 32;
    options.failIfExtra = true;
    if (!f::readJsonDocument(bytes, length, root, options) || !root.isObject()) {
        reason = "not a JSON object";
        return false;
    }
    return true;
}

// 0 the whole file, 1 missing, 2 unreadable or too large.
int storeReadFile(const std::string& path, std::string& bytes) {
    // Opened at its end so that tellg gives the size. A file that cannot be opened counts as
    // missing, whatever the cause.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return 1;
    // The size first, so an oversized file is never read in.
    const std::streamoff size = in.tellg();
    if (size < 0 || uint64_t(size) > kStoreFileLimit)
        return 2;
    in.seekg(0);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The size is checked again because the file may have grown since it was measured.
    if (in.bad() || bytes.size() > kStoreFileLimit)
        return 2;
    return 0;
}

// Accepts 1 to 12 digits, optionally followed by a point and 1 to 4 more: "4.99" and "0" pass,
// while ".99", "5.", "-1" and "1,99" do not. An empty text counts as all digits, hence the
// separate checks for emptiness. With "1.2.3" the second point lands in the fraction and fails
// there.
bool storeIsPrice(const std::string& text) {
    const size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    auto digits = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return !whole.empty() && whole.size() <= 12 && digits(whole) && digits(fraction) && fraction.size() <= 4 &&
           (point == std::string::npos || !fraction.empty());
}

// An absent or null field is fine and leaves out untouched, so the caller's default stays; only a
// value of another type is refused.
bool storeOptionalText(const Json::Value& object, const char* name, std::string& out) {
    const Json::Value& value = object[name];
    if (value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.asString();
    return true;
}

const char* storeStateName(StoreTransactionState state) {
    switch (state) {
    case StoreTransactionState::Purchasing: return "purchasing";
    case StoreTransactionState::Purchased: return "purchased";
    case StoreTransactionState::Failed: return "failed";
    case StoreTransactionState::Restored: return "restored";
    case StoreTransactionState::Deferred: return "deferred";
    }
    // Reached only by a value outside the enum, since the switch returns for each named state.
    return "unknown";
}

// The state is stored as its number, which makes the order of StoreTransactionState part of the
// file format: renumbering it would change the meaning of saved queues. Fields added here must
// match what parseStoreQueueText reads.
Json::Value storeTransactionJson(const StoreTransaction& t) {
    Json::Value record(Json::objectValue);
    record["id"] = t.id;
    record["product"] = t.productId;
    record["state"] = int(t.state);
    record["errorCode"] = t.errorCode;
    record["errorDomain"] = t.errorDomain;
    record["errorDescription"] = t.errorDescription;
    record["date"] = Json::Int64(t.date);
    record["username"] = t.username;
    return record;
}

}  // namespace

// Turns an outcome word into a state and an error code: "cancelled" is a failure with code 2, and
// "failed:7" a failure with code 7. A refused text leaves outcome unchanged. The length limit of
// 16 leaves at most 9 digits after "failed:", so the largest code, 999999999, fits an int.
bool parseStoreOutcome(const std::string& text, StoreOutcome& outcome) {
    if (text == "purchased")
        outcome = {StoreTransactionState::Purchased, 0};
    else if (text == "restored")
        outcome = {StoreTransactionState::Restored, 0};
    else if (text == "deferred")
        outcome = {StoreTransactionState::Deferred, 0};
    else if (text == "cancelled")
        outcome = {StoreTransactionState::Failed, 2};
    else if (text.rfind("failed:", 0) == 0 && text.size() > 7 && text.size() <= 16) {
        const std::string digits = text.substr(7);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        outcome = {StoreTransactionState::Failed, int(std::stol(digits))};
    } else {
        return false;
    }
    return true;
}

// All or nothing: one bad entry empties the whole catalogue, and reason names the product.
bool parseStoreCatalogueText(const char* bytes, size_t length, std::map<std::string, StoreProductInfo>& products,
                             std::string& reason) {
    products.clear();
    Json::Value root;
    if (!storeParseJson(bytes, length, root, reason))
        return false;
    const Json::Value& list = root["products"];
    if (!list.isObject()) {
        reason = "no \"products\" object";
        return false;
    }
    for (auto it = list.begin(); it != list.end(); ++it) {
        const Json::Value& entry = *it;
        StoreProductInfo info;
        info.id = it.name();
        // The object check comes first, because looking up a key in a value that is not an object
        // is an error in the JSON library.
        bool ok = entry.isObject() && entry["price"].isString() && entry["currency"].isString();
        if (ok) {
            info.price = entry["price"].asString();
            info.currencyCode = entry["currency"].asString();
            // The currency code serves as the symbol unless the entry gives one.
            info.currencySymbol = info.currencyCode;
            ok = storeIsPrice(info.price) && storeOptionalText(entry, "title", info.title) &&
                 storeOptionalText(entry, "symbol", info.currencySymbol) &&
                 storeOptionalText(entry, "decimal", info.decimalMark) &&
                 storeOptionalText(entry, "grouping", info.groupingMark) &&
                 (entry["symbolFirst"].isNull() || entry["symbolFirst"].isBool());
            if (ok && entry["symbolFirst"].isBool())
                info.symbolFirst = entry["symbolFirst"].asBool();
        }
        if (!ok || info.id.empty()) {
            products.clear();
            reason = "product \"" + info.id + "\" needs a decimal \"price\" and a \"currency\", with text fields";
            return false;
        }
        products[info.id] = info;
    }
    return true;
}

// Each key is optional, and null counts as absent. On failure control may already hold the fields
// read before the bad one, so the caller must discard it, as loadControl does.
bool parseStoreControlText(const char* bytes, size_t length, StoreControl& control, std::string& reason) {
    control = StoreControl();
    Json::Value root;
    if (!storeParseJson(bytes, length, root, reason))
        return false;
    if (!root["canMakePayments"].isNull()) {
        if (!root["canMakePayments"].isBool()) {
            reason = "\"canMakePayments\" is not true or false";
            return false;
        }
        control.canMakePayments = root["canMakePayments"].asBool();
    }
    if (!root["outcome"].isNull()) {
        if (!root["outcome"].isString() || !parseStoreOutcome(root["outcome"].asString(), control.defaultOutcome)) {
            reason = "unknown \"outcome\"";
            return false;
        }
        // Lets loadControl tell an outcome given in the file from the built-in default.
        control.hasDefaultOutcome = true;
    }
    const Json::Value& outcomes = root["products"];
    if (!outcomes.isNull() && !outcomes.isObject()) {
        reason = "\"products\" is not an object";
        return false;
    }
    // When "products" is absent the value is null, and the loop has nothing to visit.
    for (auto it = outcomes.begin(); it != outcomes.end(); ++it) {
        StoreOutcome outcome;
        if (!it->isString() || !parseStoreOutcome(it->asString(), outcome)) {
            reason = "unknown outcome for \"" + it.name() + "\"";
            return false;
        }
        control.outcomes[it.name()] = outcome;
    }
    const Json::Value& failure = root["productsError"];
    if (!failure.isNull()) {
        if (!failure.isObject() || !failure["code"].isInt() || !failure["description"].isString()) {
            reason = "\"productsError\" needs an integer \"code\" and a \"description\"";
            return false;
        }
        control.failProducts = true;
        control.productsErrorCode = failure["code"].asInt();
        control.productsErrorDescription = failure["description"].asString();
    }
    return true;
}

// Keeps the transactions in file order. After a failure the list is empty, but nextNumber may
// already hold the file's value, so loadQueue resets both.
bool parseStoreQueueText(const char* bytes, size_t length, std::vector<StoreTransaction>& transactions,
                         int64_t& nextNumber, std::string& reason) {
    transactions.clear();
    nextNumber = 1;
    Json::Value root;
    if (!storeParseJson(bytes, length, root, reason))
        return false;
    if (!root["format"].isInt() || root["format"].asInt() != kStoreQueueFormat || !root["next"].isInt64() ||
        root["next"].asInt64() < 1 || !root["transactions"].isArray()) {
        reason = "not a payment queue of format 1";
        return false;
    }
    nextNumber = root["next"].asInt64();
    for (const Json::Value& entry : root["transactions"]) {
        StoreTransaction t;
        // The range 0 to 4 makes the cast to StoreTransactionState below valid, and an empty id is
        // refused because transactions are found by id.
        const bool ok = entry.isObject() && entry["id"].isString() && entry["product"].isString() &&
                        entry["state"].isInt() && entry["state"].asInt() >= 0 && entry["state"].asInt() <= 4 &&
                        entry["errorCode"].isInt() && entry["errorDomain"].isString() &&
                        entry["errorDescription"].isString() && entry["date"].isInt64() &&
                        entry["username"].isString() && !entry["id"].asString().empty();
        if (!ok) {
            transactions.clear();
            reason = "a transaction with missing or wrong fields";
            return false;
        }
        t.id = entry["id"].asString();
        t.productId = entry["product"].asString();
        t.state = StoreTransactionState(entry["state"].asInt());
        t.errorCode = entry["errorCode"].asInt();
        t.errorDomain = entry["errorDomain"].asString();
        t.errorDescription = entry["errorDescription"].asString();
        t.date = entry["date"].asInt64();
        t.username = entry["username"].asString();
        transactions.push_back(std::move(t));
    }
    return true;
}

// Writes what parseStoreQueueText reads. The next number is saved with the payments, so ids are
// not given out twice across runs.
std::string formatStoreQueueText(const std::vector<StoreTransaction>& transactions, int64_t nextNumber) {
    Json::Value root(Json::objectValue);
    root["format"] = kStoreQueueFormat;
    root["next"] = Json::Int64(nextNumber);
    Json::Value& list = root["transactions"] = Json::Value(Json::arrayValue);
    for (const StoreTransaction& t : transactions)
        list.append(storeTransactionJson(t));
    Json::StreamWriterBuilder builder;
    builder["indentation"] = " ";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, root) + "\n";
}

DesktopStore::DesktopStore(DesktopStoreSettings settings)
    : m_settings(std::move(settings)), m_alive(std::make_shared<bool>(true)) {
    loadQueue();
}

DesktopStore::~DesktopStore() = default;

// Reads the file anew on each call, so an edited catalogue counts from the next request on. A
// refused one leaves an empty map, which makes every requested id invalid.
std::map<std::string, StoreProductInfo> DesktopStore::loadCatalogue() const {
    std::map<std::string, StoreProductInfo> products;
    if (m_settings.cataloguePath.empty())
        return products;
    std::string bytes;
    std::string reason;
    const int read = storeReadFile(m_settings.cataloguePath, bytes);
    if (read != 0)
        reason = read == 1 ? "missing" : "unreadable or larger than 1 MiB";
    if (read != 0 || !parseStoreCatalogueText(bytes.data(), bytes.size(), products, reason))
        PlatformLog::warning("Store catalogue " + m_settings.cataloguePath + " refused: " + reason +
                             "; no products");
    return products;
}

// Lays the control file over the settings. It is read again at each use, so outcomes can be
// changed while the program runs.
StoreControl DesktopStore::loadControl() const {
    StoreControl control;
    control.defaultOutcome = m_settings.defaultOutcome;
    control.outcomes = m_settings.outcomes;
    if (m_settings.controlPath.empty())
        return control;
    std::string bytes;
    const int read = storeReadFile(m_settings.controlPath, bytes);
    // A missing control file is normal and gives no warning.
    if (read == 1)
        return control;
    StoreControl fromFile;
    std::string reason = "unreadable or larger than 1 MiB";
    if (read != 0 || !parseStoreControlText(bytes.data(), bytes.size(), fromFile, reason)) {
        PlatformLog::warning("Store control file " + m_settings.controlPath + " refused: " + reason +
                             "; the settings' outcomes hold");
        return control;
    }
    if (!fromFile.hasDefaultOutcome)
        fromFile.defaultOutcome = control.defaultOutcome;
    for (const auto& [id, outcome] : control.outcomes)
        fromFile.outcomes.emplace(id, outcome);
    return fromFile;
}

void DesktopStore::loadQueue() {
    std::string path;
    if (!File::resolvePath(m_settings.queueFile.c_str(), File::LocationDocuments, path))
        return;
    std::string bytes;
    const int read = storeReadFile(path, bytes);
    if (read == 1)
        return;
    std::string reason = "unreadable or larger than 1 MiB";
    if (read == 0 && parseStoreQueueText(bytes.data(), bytes.size(), m_queue, m_nextNumber, reason))
        return;
    // It may hold an unfinished purchase: keep it aside, never overwrite it.
    const std::string base = path + ".damaged-" + std::to_string(std::time(nullptr));
    std::string aside = base;
    // link fails when the target exists, where rename would replace it, so an earlier kept file is
    // not lost. The names tried are the base, then "-2" up to "-99"; an error other than an
    // existing name ends the search at once.
    for (int attempt = 2; ::link(path.c_str(), aside.c_str()) != 0; ++attempt) {
        if (errno != EEXIST || attempt > 99) {
            aside.clear();
            break;
        }
        aside = base + "-" + std::to_string(attempt);
    }
    // The second name exists by now, so removing the first loses nothing and frees the path for a
    // new queue.
    if (!aside.empty()) {
        ::unlink(path.c_str());
        m_keptQueue = aside;
    } else {
        // Could not keep it aside: never write over it either.
        m_queueWritable = false;
    }
    PlatformLog::warning("Store queue " + path + " refused: " + reason +
                         (aside.empty() ? std::string("; left in place, payments are not kept") : "; kept as " + aside));
    // Parsing may have set the number before it failed; the new queue starts empty at 1.
    m_queue.clear();
    m_nextNumber = 1;
}

// Writes the queue and then the receipt derived from it, so it must run after each change to
// m_queue. A failed write is only logged and the queue in memory stays in use. When a damaged
// queue had to stay in place, neither file is touched.
void DesktopStore::saveQueue() {
    if (!m_queueWritable)
        return;
    const std::string text = formatStoreQueueText(m_queue, m_nextNumber);
    if (const int error =
            File::writeWholeFile(m_settings.queueFile.c_str(), File::LocationDocuments, text.data(), text.size()))
        PlatformLog::warning("Store queue " + m_settings.queueFile + " not written: " + std::strerror(error));
    // The receipt lists what the server may still have to validate.
    Json::Value receipt(Json::objectValue);
    receipt["format"] = 1;
    Json::Value& list = receipt["transactions"] = Json::Value(Json::arrayValue);
    for (const StoreTransaction& t : m_queue) {
        // Payments that are still open, deferred or failed have nothing to validate and stay out
        // of the receipt.
        if (t.state != StoreTransactionState::Purchased && t.state != StoreTransactionState::Restored)
            continue;
        Json::Value entry(Json::objectValue);
        entry["id"] = t.id;
        entry["product"] = t.productId;
        entry["date"] = Json::Int64(t.date);
        entry["username"] = t.username;
        list.append(entry);
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    const std::string receiptText = Json::writeString(builder, receipt) + "\n";
    // With nothing paid the old receipt is removed, so that readReceipt does not hand out
    // purchases that are already finished.
    if (list.empty())
        File::remove(m_settings.receiptFile.c_str(), File::LocationDocuments);
    else if (const int error = File::writeWholeFile(m_settings.receiptFile.c_str(), File::LocationDocuments,
                                                    receiptText.data(), receiptText.size()))
        PlatformLog::warning("Store receipt " + m_settings.receiptFile + " not written: " + std::strerror(error));
}

// Registers the delegate and answers it from a deferred call, so the caller has the request id
// before the answer comes. The delegate must stay valid until then or cancel the request. The ids
// are copied into the call.
int DesktopStore::startProductsRequest(const std::set<std::string>& ids, StoreProductsDelegate* delegate) {
    const int requestId = m_nextRequest++;
    m_requests[requestId] = delegate;
    Json::Value record(Json::objectValue);
    record["event"] = "products-request";
    record["request"] = requestId;
    Json::Value& list = record["ids"] = Json::Value(Json::arrayValue);
    for (const std::string& id : ids)
        list.append(id);
    storeSink().write(record);
    std::weak_ptr<bool> alive = m_alive;
    DeferredCalls::post([this, alive, requestId, ids] {
        if (alive.expired())
            return;
        const auto it = m_requests.find(requestId);
        // cancelProductsRequest has removed the entry, so the delegate is not touched.
        if (it == m_requests.end())
            return;
        StoreProductsDelegate* target = it->second;
        // Removed before the delegate is called, which may start or cancel requests from its
        // callback.
        m_requests.erase(it);
        // Control file and catalogue are read at delivery, so a change made after the request
        // still counts.
        const StoreControl control = loadControl();
        if (control.failProducts) {
            target->productsRequestFailed(requestId, control.productsErrorDescription, control.productsErrorCode);
            return;
        }
        const std::map<std::string, StoreProductInfo> catalogue = loadCatalogue();
        std::vector<StoreProductInfo> products;
        std::vector<std::string> invalid;
        for (const std::string& id : ids) {
            const auto found = catalogue.find(id);
            if (found == catalogue.end())
                invalid.push_back(id);
            else
                products.push_back(found->second);
        }
        target->productsResponse(requestId, products, invalid);
    });
    return requestId;
}

// The deferred call stays queued, but finds no entry and does nothing. An unknown id has no
// effect.
void DesktopStore::cancelProductsRequest(int requestId) { m_requests.erase(requestId); }

bool DesktopStore::canMakePayments() const { return loadControl().canMakePayments; }

void DesktopStore::addPayment(const std::string& productId, const std::string& username) {
    StoreTransaction t;
    t.id = "kv-" + std::to_string(m_nextNumber++);
    t.productId = productId;
    t.username = username;
    t.date = int64_t(std::time(nullptr));
    m_queue.push_back(t);
    // Saved before anyone is told, so the payment and its used number are on disk first.
    saveQueue();
    Json::Value record(Json::objectValue);
    record["event"] = "payment";
    record["transaction"] = t.id;
    record["product"] = productId;
    // Logs only whether a user name was given, not the name itself.
    record["username"] = !username.empty();
    storeSink().write(record);
    // Posted ahead of the settling call below. Deferred calls run in order, so observers hear of
    // the new payment before its outcome.
    notify({t});
    std::weak_ptr<bool> alive = m_alive;
    const std::string id = t.id;
    if (m_settings.confirmPayments) {
        // Another alert up: the player could not have agreed to this one.
        if (!askToConfirm(t))
            DeferredCalls::post([this, alive, id] {
                if (!alive.expired())
                    fail(id, 2);
            });
        return;
    }
    DeferredCalls::post([this, alive, id] {
        if (!alive.expired())
            settle(id);
    });
}

// Returns whether the alert was put up; if not, the caller has to fail the payment itself. A
// product missing from the catalogue is shown by its id and without a price.
bool DesktopStore::askToConfirm(const StoreTransaction& transaction) {
    const std::map<std::string, StoreProductInfo> catalogue = loadCatalogue();
    const auto found = catalogue.find(transaction.productId);
    std::string title = transaction.productId;
    std::string price;
    if (found != catalogue.end()) {
        const StoreProductInfo& product = found->second;
        if (!product.title.empty())
            title = product.title;
        price = product.symbolFirst ? product.currencySymbol + product.price
                                    : product.price + " " + product.currencySymbol;
    }
    const std::string message =
        "Do you want to buy one " + title + (price.empty() ? "" : " for " + price) + "?";
    std::weak_ptr<bool> alive = m_alive;
    const std::string id = transaction.id;
    return showServiceAlert("store", "Confirm Your In-App Purchase", message, {"Cancel", "Buy"},
                            [this, alive, id](int button) {
                                if (alive.expired())
                                    return;
                                // Button 1 is "Buy"; any other answer counts as cancelled, with
                                // code 2.
                                if (button == 1)
                                    settle(id);
                                else
                                    fail(id, 2);
                            });
}

// Picks the outcome when the payment settles, not when it was made: the product's own entry first,
// then the default.
void DesktopStore::settle(const std::string& transactionId) {
    const StoreControl control = loadControl();
    auto it = std::find_if(m_queue.begin(), m_queue.end(),
                           [&](const StoreTransaction& t) { return t.id == transactionId; });
    if (it == m_queue.end())
        return;
    const auto chosen = control.outcomes.find(it->productId);
    resolve(transactionId, chosen != control.outcomes.end() ? chosen->second : control.defaultOutcome);
}

// Ends a payment as failed without asking the control file; addPayment and the alert use it with
// code 2 for a cancelled one.
void DesktopStore::fail(const std::string& transactionId, int errorCode) {
    StoreOutcome outcome;
    outcome.state = StoreTransactionState::Failed;
    outcome.errorCode = errorCode;
    resolve(transactionId, outcome);
}

void DesktopStore::resolve(const std::string& transactionId, const StoreOutcome& outcome) {
    auto it = std::find_if(m_queue.begin(), m_queue.end(),
                           [&](const StoreTransaction& t) { return t.id == transactionId; });
    // A payment is settled once: a second answer finds it settled.
    if (it == m_queue.end() || it->state != StoreTransactionState::Purchasing)
        return;
    // A deferred outcome also ends the purchasing state, so a later call to resolve leaves that
    // transaction alone.
    it->state = outcome.state;
    if (outcome.state == StoreTransactionState::Failed) {
        it->errorCode = outcome.errorCode;
        it->errorDomain = "SKErrorDomain";
        it->errorDescription = outcome.errorCode == 2 ? "Payment cancelled" : "Payment failed";
    }
    // A copy, so the log, the alert and the observers get this result even if the queue entry is
    // finished and erased meanwhile.
    const StoreTransaction settled = *it;
    saveQueue();
    Json::Value record(Json::objectValue);
    record["event"] = "transaction";
    record["transaction"] = settled.id;
    record["product"] = settled.productId;
    record["state"] = storeStateName(settled.state);
    record["errorCode"] = settled.errorCode;
    storeSink().write(record);
    // A cancelled payment gets no alert, since the player chose that; other failures do when
    // payments are confirmed by alert.
    if (m_settings.confirmPayments && settled.state == StoreTransactionState::Failed && settled.errorCode != 2) {
        const std::string message = "The purchase could not be completed (error " +
                                    std::to_string(settled.errorCode) + "). You have not been charged.";
        showServiceAlert("store", "Purchase Failed", message, {"OK"}, [](int) {});
    }
    notify({settled});
}

// Delivers the transactions as they were at the time of the call, even if the queue has changed
// before the deferred call runs.
void DesktopStore::notify(const std::vector<StoreTransaction>& transactions) {
    std::weak_ptr<bool> alive = m_alive;
    DeferredCalls::post([this, alive, transactions] {
        if (alive.expired())
            return;
        // Observers may finish transactions or leave while being told.
        const std::vector<StoreObserver*> observers = m_observers;
        // Walks the copy but checks the live list before each call, so an observer removed by an
        // earlier one is skipped and its pointer not used.
        for (StoreObserver* observer : observers)
            if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
                observer->updatedTransactions(transactions);
    });
}

// Takes the transaction out of the queue and, through saveQueue, out of the receipt. An unknown id
// or a second finish changes nothing and is not logged.
void DesktopStore::finishTransaction(const std::string& transactionId) {
    const auto it = std::find_if(m_queue.begin(), m_queue.end(),
                                 [&](const StoreTransaction& t) { return t.id == transactionId; });
    if (it == m_queue.end())
        return;
    m_queue.erase(it);
    saveQueue();
    Json::Value record(Json::objectValue);
    record["event"] = "finish";
    record["transaction"] = transactionId;
    storeSink().write(record);
}

void DesktopStore::addObserver(StoreObserver* observer) {
    // A null or already registered observer is ignored, so nobody is told twice.
    if (!observer || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
        return;
    m_observers.push_back(observer);
    // As on the phone, a new observer hears of the unfinished transactions.
    if (!m_queue.empty()) {
        std::weak_ptr<bool> alive = m_alive;
        // The copy holds the queue as it was at registration; payments added later reach the
        // observer through notify.
        const std::vector<StoreTransaction> queue = m_queue;
        DeferredCalls::post([this, alive, observer, queue] {
            if (!alive.expired() && std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
                observer->updatedTransactions(queue);
        });
    }
}

// Also silences calls already posted, since they look in this list before using the pointer. An
// observer that is not registered is ignored.
void DesktopStore::removeObserver(StoreObserver* observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

// Hands out the receipt file's bytes as saveQueue wrote them. False with empty bytes means no
// receipt; a missing file is the normal case when nothing is paid, so only an oversized or
// unreadable one is logged.
bool DesktopStore::readReceipt(std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::string path;
    if (!File::resolvePath(m_settings.receiptFile.c_str(), File::LocationDocuments, path))
        return false;
    std::string text;
    const int read = storeReadFile(path, text);
    if (read == 2) {
        PlatformLog::warning("Store receipt " + path + " is larger than 1 MiB or unreadable; no receipt");
        return false;
    }
    if (read != 0 || text.empty())
        return false;
    bytes.assign(text.begin(), text.end());
    return true;
}

}  // namespace f
