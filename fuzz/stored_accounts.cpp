// Stored accounts as the connection reads them from the key store: for each
// of the eight slots, "Pass", "High" and "Low" items with any text, each
// present or not (the input is split at 0xFF bytes into those 24 texts; a
// text starting with 0xFE is an absent item). A slot is present exactly when
// all three items are (a record cut short is no account); its id words are
// the converted texts; storing an account and reading the store again gives
// the same slot back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/LogicStringUtil.h"
#include "foundation/text/String.h"
#include "protocol/session/MemoryKeyStore.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/session/SessionServices.h"

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

const char* const kStoredAccountPrefixes[3] = {"Pass", "High", "Low"};

String storedAccountKey(int32_t item, int32_t slot)
{
    return String(kStoredAccountPrefixes[item], String(Zenthar::ServerConnection::getSlotSuffix(slot)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::vector<std::string> texts(1);
    for (size_t k = 0; k < size && texts.size() <= 24; ++k) {
        if (data[k] == 0xFF)
            texts.emplace_back();
        else
            texts.back().push_back(static_cast<char>(data[k]));
    }
    texts.resize(24);

    Zenthar::MemoryKeyStore store;
    for (int32_t slot = 0; slot < 8; ++slot) {
        for (int32_t item = 0; item < 3; ++item) {
            const std::string& text = texts[static_cast<size_t>(slot * 3 + item)];
            if (text.empty() || static_cast<uint8_t>(text[0]) != 0xFE)
                store.store(storedAccountKey(item, slot), String(text.c_str(), static_cast<int32_t>(text.size())));
        }
    }
    Zenthar::SessionServices services;
    services.keyStore = &store;
    Zenthar::setServices(services);
    {
        Zenthar::ServerConnection connection;
        for (int32_t slot = 0; slot < 8; ++slot) {
            const Zenthar::StoredAccount& account = connection.getAccountSlot(slot);
            check(account.present == (store.has(storedAccountKey(0, slot)) && store.has(storedAccountKey(1, slot)) &&
                                      store.has(storedAccountKey(2, slot))));
            if (!account.present)
                continue;
            check(account.passToken == store.get(storedAccountKey(0, slot)));
            check(account.idHigh == LogicStringUtil::convertToInt(store.get(storedAccountKey(1, slot))));
            check(account.idLow == LogicStringUtil::convertToInt(store.get(storedAccountKey(2, slot))));
            connection.storeAccount(slot, account.passToken, account.idHigh, account.idLow);
        }
    }
    {
        // What was stored reads back the same.
        Zenthar::ServerConnection again;
        for (int32_t slot = 0; slot < 8; ++slot) {
            const Zenthar::StoredAccount& account = again.getAccountSlot(slot);
            if (!account.present)
                continue;
            check(String::valueOf(account.idHigh) == store.get(storedAccountKey(1, slot)));
            check(String::valueOf(account.idLow) == store.get(storedAccountKey(2, slot)));
        }
    }
    Zenthar::setServices(Zenthar::SessionServices());
    return 0;
}
