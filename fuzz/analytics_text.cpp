// Player and server texts from the fuzzer through the analytics records:
// every line stays one valid JSON object whose texts are valid UTF-8 and
// within the length limit; and the bytes as a country table never crash.
#include "platform/analytics/AnalyticsCountry.h"
#include "platform/analytics/AnalyticsJsonLinesSink.h"
#include "platform/analytics/AnalyticsText.h"

#include <json/json.h>
#include <utf8.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string clean = kv::analyticsCleanText(input);
    if (clean.size() > kv::kAnalyticsMaxTextBytes || !utf8::is_valid(clean.begin(), clean.end())) {
        abort();
    }
    // Split at the first zero byte: a name and a value.
    const size_t cut = input.find('\0');
    const std::string name = input.substr(0, cut);
    const std::string value = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    kv::AnalyticsRecord record;
    record.service = kv::AnalyticsService::FirstClient;
    record.kind = "custom_event";
    record.fields = {{"name", input}, {"attributes", kv::AnalyticsDictionary{{name, value}, {value, name}}}};
    const std::string line = kv::AnalyticsJsonLinesSink::formatLine(1, 2, record);
    if (line.find('\n') != std::string::npos) {
        abort();
    }
    Json::CharReaderBuilder builder;
    builder["failIfExtra"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    std::string errors;
    if (!reader->parse(line.data(), line.data() + line.size(), &parsed, &errors) || !parsed.isObject() ||
        parsed["payload"]["name"].asString() != clean) {
        abort();
    }
    std::string error;
    kv::analyticsCountryNameFromTable("GB", input, error);
    (void)kv::analyticsParsePrice(input);
    return 0;
}
