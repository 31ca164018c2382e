#include "support/HomeFixture.h"
#include "support/ScriptedHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// The scripted home's two saved forms, as our encoder wrote them. They change
// only on purpose: run with KV_REGENERATE_GOLDEN=1 to rewrite the files, and
// say why in the commit.

namespace {

std::string homeGoldenPath(const char* name)
{
    return std::string(KV_TEST_DATA_DIR) + "/home/" + name;
}

std::string readHomeGolden(const char* name)
{
    std::ifstream in(homeGoldenPath(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lowercase hex, 32 bytes to a line.
std::string hexLines(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char pair[3];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        out += pair;
        if (i % 32 == 31 || i + 1 == bytes.size()) {
            out += '\n';
        }
    }
    return out;
}

class LogicGameHomeGolden : public hometest::HomeTest {};

} // namespace

TEST_F(LogicGameHomeGolden, ScriptedHomeFormsMatchTheGoldenFiles)
{
    ASSERT_TRUE(hometest::scriptHome(*home, *avatar));
    const hometest::HomeBytes bytes = hometest::encodeHome(*home);
    const std::string stream = hexLines(bytes.bytes) + "checksum " + std::to_string(bytes.checksum) + "\n";
    const std::string json = hometest::saveHome(*home) + "\n";
    if (std::getenv("KV_REGENERATE_GOLDEN") != nullptr) {
        std::ofstream(homeGoldenPath("home_stream.hex"), std::ios::binary) << stream;
        std::ofstream(homeGoldenPath("saved_home.json"), std::ios::binary) << json;
    }
    EXPECT_EQ(stream, readHomeGolden("home_stream.hex"));
    EXPECT_EQ(json, readHomeGolden("saved_home.json"));

    // The golden forms read back into homes that write them again.
    bool ok = false;
    hometest::OwnedHome decoded = hometest::decodeHome(bytes.bytes, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(hometest::encodeHome(*decoded), bytes);
    hometest::OwnedHome loaded = hometest::loadHome(readHomeGolden("saved_home.json"));
    EXPECT_EQ(hometest::saveHome(*loaded) + "\n", json);
}
