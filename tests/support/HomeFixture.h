#pragma once

// A client home on the sample rule set: a new avatar with a recording change
// listener, the home linked to it, and helpers for its two saved forms.

#include "support/LogicJSONTestSupport.h"
#include "support/RecordingAvatarChangeListener.h"
#include "support/StaticDataFixture.h"

#include "foundation/data/json/LogicJSONObject.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "codec/ByteStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hometest {

struct HomeDeleter {
    void operator()(LogicGameHome* home) const
    {
        home->destruct();
        delete home;
    }
};
using OwnedHome = std::unique_ptr<LogicGameHome, HomeDeleter>;

// The byte-stream form, with the stream's checksum.
struct HomeBytes {
    std::vector<uint8_t> bytes;
    int32_t checksum = 0;
    bool operator==(const HomeBytes& other) const = default;
};

inline HomeBytes encodeHome(const LogicGameHome& home)
{
    ByteStream stream(256);
    EXPECT_TRUE(home.encode(stream));
    HomeBytes out;
    out.bytes.assign(stream.getByteArray(), stream.getByteArray() + stream.getOffset());
    out.checksum = stream.getCheckSum();
    return out;
}

inline std::string saveHome(const LogicGameHome& home)
{
    jsontest::Owned<LogicJSONObject> object(new LogicJSONObject());
    home.saveToJSON(object.get());
    return jsontest::write(object.get());
}

// A new home loaded from the text (which must parse as an object).
inline OwnedHome loadHome(const std::string& text)
{
    OwnedHome home(new LogicGameHome());
    jsontest::Owned<> json = jsontest::parse(text);
    EXPECT_TRUE(json != nullptr);
    home->loadFromJSON(static_cast<const LogicJSONObject*>(json.get()));
    return home;
}

// A new home decoded from the bytes; ok tells whether they read whole.
inline OwnedHome decodeHome(const std::vector<uint8_t>& bytes, bool* ok = nullptr)
{
    OwnedHome home(new LogicGameHome());
    ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    const bool read = home->decode(stream);
    if (ok != nullptr) {
        *ok = read;
    }
    return home;
}

class HomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(statictest::loadSample());
        avatar.reset(LogicClientAvatar::createNewAvatar());
        avatarListener = new RecordingAvatarChangeListener();
        avatar->setChangeListener(avatarListener);
        home.reset(new LogicGameHome());
        home->setAvatar(avatar.get());
    }
    void TearDown() override
    {
        home.reset();
        LogicStaticData::unload();
    }

    std::unique_ptr<LogicClientAvatar> avatar;
    RecordingAvatarChangeListener* avatarListener = nullptr; // owned by the avatar
    OwnedHome home;
};

} // namespace hometest
