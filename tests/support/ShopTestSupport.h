#pragma once

// Shop helpers shared by the shop's tests, digests and benchmarks: its two
// saved forms as plain values, and the next shop day as the debug action
// steps it.

#include "support/FakeShopHome.h"
#include "support/LogicJSONTestSupport.h"
#include "support/StaticDataFixture.h"

#include "foundation/data/json/LogicJSONObject.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "codec/ByteStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace shoptest {

inline std::string jsonOf(const LogicShop& shop)
{
    jsontest::Owned<LogicJSONObject> object(new LogicJSONObject());
    shop.saveToJSON(object.get());
    return jsontest::write(object.get());
}

// Loads the text into the shop; false when the loader did not read it whole
// (or the text is no JSON object).
inline bool loadJSON(LogicShop& shop, const std::string& text)
{
    jsontest::Owned<> node = jsontest::parse(text);
    if (node == nullptr || node->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_OBJECT) {
        return false;
    }
    return shop.loadFromJSON(static_cast<const LogicJSONObject*>(node.get()));
}

inline std::vector<uint8_t> bytesOf(const LogicShop& shop)
{
    ByteStream stream(64);
    shop.encode(stream);
    return std::vector<uint8_t>(stream.getByteArray(), stream.getByteArray() + stream.getLength());
}

inline bool decode(LogicShop& shop, const std::vector<uint8_t>& bytes)
{
    ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    return shop.decode(stream);
}

// Loads the sample rules with one edit to their "Globals" (or any part of
// the settings file).
template <class Edit>
bool loadSampleWith(Edit&& edit)
{
    Json::Value settings = statictest::parse(statictest::sample().settings);
    edit(settings);
    return statictest::loadJson(statictest::parse(statictest::sample().liveops),
                                statictest::parse(statictest::sample().story), settings);
}

} // namespace shoptest
