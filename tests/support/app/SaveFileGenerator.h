#pragma once

// Save files of any version for tests: a recording login provider whose
// credentials are a length-prefixed token, and a writer that lays out the
// fields a given version holds (each field's value = a marker of its number).

#include <cstdint>
#include <string>
#include <vector>

#include "app/save/LocalSave.h"

namespace savetest {

class RecordingSaveProvider : public kv::SaveProvider {
public:
    int32_t state = 0;
    std::string token;
    std::vector<uint32_t> readVersions;

    int32_t saveState() const override { return state; }
    void writeCredentials(kv::SaveWriter& out) const override
    {
        out.writeU32(static_cast<uint32_t>(token.size()));
        out.writeBytes(token.data(), token.size());
    }
    bool readCredentials(kv::SaveReader& in, uint32_t version) override
    {
        readVersions.push_back(version);
        uint32_t length = 0;
        if (!in.readU32(length) || length > 256 || length > in.remaining()) {
            return false;
        }
        token.assign(length, '\0');
        return in.readBytes(&token[0], length);
    }
};

// Field n holds 1000 + n (bytes: n; floats: n / 100); the friendly text is
// "hello" with its length; provider 0 carries the token "tok".
inline std::vector<uint8_t> makeSaveFile(uint32_t version, bool withProvider = true)
{
    kv::SaveWriter w;
    w.writeU32(version);
    w.writeU32(kv::SaveProvidersBegin);
    if (withProvider) {
        w.writeI32(0);
        w.writeU32(3);
        w.writeBytes("tok", 3);
    } else {
        w.writeI32(-1);
    }
    w.writeI32(-1);
    w.writeU32(kv::SaveProvidersEnd);
    w.writeU8(2);
    w.writeF32(0.03f);
    w.writeF32(0.04f);
    w.writeF32(0.05f);
    for (int32_t n = 6; n <= 9; ++n) {
        w.writeI32(1000 + n);
    }
    w.writeU8(10);
    w.writeU8(11);
    w.writeU8(12);
    for (int32_t n = 13; n <= 15; ++n) {
        w.writeI32(1000 + n);
    }
    if (version >= 32) {
        uint8_t text[128] = {'h', 'e', 'l', 'l', 'o'};
        w.writeBytes(text, sizeof text);
        w.writeI32(5);
    }
    if (version >= 33) {
        w.writeI32(1018);
        w.writeI32(1019);
    }
    if (version >= 34) w.writeI64(int64_t{1} << 40 | 20);
    if (version >= 35) w.writeI32(1021);
    if (version >= 36) w.writeI32(1022);
    if (version >= 37) w.writeU8(0);
    if (version >= 38) w.writeI32(1024);
    if (version >= 39) {
        w.writeI32(1025);
        w.writeI32(1026);
    }
    if (version >= 40) w.writeU8(27);
    if (version >= 41) w.writeI32(1028);
    return w.bytes();
}

}  // namespace savetest
