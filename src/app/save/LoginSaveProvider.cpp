/*
 * Connects the save file to the login providers, which are looked up by index at each call and not
 * held, so a missing one is handled call by call.
 */
#include "app/save/LoginSaveProvider.h"

#include <vector>

#include "online/social/LoginProviders.h"

namespace kv {

int32_t LoginSaveProvider::saveState() const
{
    const Login::Provider* provider = LoginProviders::get(m_index);
    return provider != nullptr ? provider->getState() : -1;
}

void LoginSaveProvider::writeCredentials(SaveWriter& out) const
{
    const Login::Provider* provider = LoginProviders::get(m_index);
    if (provider == nullptr) {
        return;
    }
    std::vector<uint8_t> bytes;
    provider->saveState(bytes);
    out.writeBytes(bytes.data(), bytes.size());
}

bool LoginSaveProvider::readCredentials(SaveReader& in, uint32_t version)
{
    Login::Provider* provider = LoginProviders::get(m_index);
    if (provider == nullptr || in.unread() == nullptr) {
        return false;
    }
    // The provider reads through a cursor of its own; the file's reader moves on only after
    // success, by exactly the bytes the provider used.
    SaveBlockReader block(in.unread(), in.remaining());
    if (!provider->loadState(block, static_cast<int32_t>(version))) {
        return false;
    }
    return in.skip(block.position());
}

LoginSaveProvider& loginSaveProvider(int32_t index)
{
    static LoginSaveProvider providers[2] = {LoginSaveProvider(0), LoginSaveProvider(1)};
    // An index other than 1 gives the first entry.
    return providers[index == 1 ? 1 : 0];
}

}  // namespace kv
