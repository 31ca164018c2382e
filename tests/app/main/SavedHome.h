#pragma once
// The home the local server saved for an account, as the game would receive it.
#include <algorithm>
#include <string>

#include "protocol/localserver/AccountStore.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"

namespace kvtest {

// The saved home of an account of the server's folder (null: none).
inline OwnHomeDataMessage::OwnedHome savedHome(const std::string& folder, int32_t idLow)
{
    AccountStore store(folder);
    AccountStore::Record record;
    if (store.load(0, idLow, record) != AccountStore::LoadResult::Loaded)
        return nullptr;
    OwnHomeDataMessage message;
    auto* bytes = new uint8_t[record.home.size() + 1];
    std::copy(record.home.begin(), record.home.end(), bytes);
    if (message.decodePayload(0, bytes, static_cast<int32_t>(record.home.size())) != MessageDecodeResult::Ok) {
        message.destruct();
        return nullptr;
    }
    OwnHomeDataMessage::OwnedHome home = message.takeHome();
    message.destruct();
    return home;
}

}  // namespace kvtest
