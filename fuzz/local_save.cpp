// Decodes the local save record from the input. Nothing may be read past the
// end; a complete record must encode and decode again to the same bytes.
// The same input also goes through the login providers' own credential
// readers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/save/LocalSave.h"
#include "app/save/LoginSaveProvider.h"
#include "online/social/LoginProviders.h"

namespace {

class FuzzTokenProvider : public kv::SaveProvider {
public:
    std::string token;
    int32_t saveState() const override { return 0; }
    void writeCredentials(kv::SaveWriter& out) const override
    {
        out.writeU32(static_cast<uint32_t>(token.size()));
        out.writeBytes(token.data(), token.size());
    }
    bool readCredentials(kv::SaveReader& in, uint32_t) override
    {
        uint32_t length = 0;
        if (!in.readU32(length) || length > in.remaining()) {
            return false;
        }
        token.assign(length, '\0');
        return in.readBytes(token.data(), length);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool providersCreated = (kv::LoginProviders::create(), true);
    (void)providersCreated;
    kv::SaveProvider* logins[2] = {&kv::loginSaveProvider(0), &kv::loginSaveProvider(1)};
    kv::LocalData withLogins;
    kv::decodeLocalData(data, size, withLogins, logins);

    FuzzTokenProvider a;
    FuzzTokenProvider b;
    kv::SaveProvider* providers[2] = {&a, &b};
    kv::LocalData record;
    const kv::LocalDecodeResult result = kv::decodeLocalData(data, size, record, providers);
    if (result.complete && record.friendlyTextLength >= 0 && record.friendlyTextLength <= 128) {
        const std::vector<uint8_t> once = kv::encodeLocalData(record, providers);
        kv::LocalData again;
        FuzzTokenProvider c;
        FuzzTokenProvider d;
        kv::SaveProvider* providers2[2] = {&c, &d};
        const kv::LocalDecodeResult second = kv::decodeLocalData(once.data(), once.size(), again, providers2);
        if (!second.complete || kv::encodeLocalData(again, providers2) != once) {
            __builtin_trap();
        }
    }
    return 0;
}
