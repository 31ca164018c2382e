/*
 * Measures parsing and writing a large JSON document, and key lookups on objects of growing width.
 * The document is generated once and shared by the parse and write benchmarks, each of which takes
 * its own String copy before timing starts. The trees that the parser returns belong to the
 * benchmark and are released through one helper.
 */
#include "foundation/data/json/LogicJSONNode.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONParser.h"
#include "foundation/text/String.h"
#include "foundation/text/StringBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// A save-file-like document of about 3 MB: records with ids, counters,
// names (some escaped or non-ASCII), flags and small int lists.
const std::string& largeDocument() {
    static const std::string text = [] {
        std::string s = "{\"version\":3,\"records\":[";
        uint32_t x = 12345;
        for (int i = 0; i < 20000; ++i) {
            // A generator with a fixed start, so every run gets the same text; the unsigned
            // arithmetic wraps at 2^32. The first step gives 3554416254, hence id_hi 254, gold
            // 16254 and, through the signed cast, id_lo -740551042, so negative numbers are parsed
            // too.
            x = x * 1103515245u + 12345u;
            if (i > 0) s += ',';
            // Every seventh name has escapes and every fifth has multi-byte characters; records 0,
            // 35, 70 and so on have both.
            s += "{\"id_hi\":" + std::to_string(x % 1000) + ",\"id_lo\":" + std::to_string(static_cast<int32_t>(x)) +
                 ",\"name\":\"Player " + std::to_string(i) + (i % 7 == 0 ? " \\\"the\\/great\\\"\\n" : "") +
                 (i % 5 == 0 ? " K\xC3\xA9l\xE2\x82\xAC" : "") + "\",\"lvl\":" + std::to_string(x % 13) +
                 ",\"gold\":" + std::to_string(x % 100000) + ",\"ok\":" + (x & 1 ? "true" : "false") +
                 ",\"cards\":[" + std::to_string(x % 97) + "," + std::to_string(x % 89) + "," +
                 std::to_string(x % 83) + "],\"clan\":null}";
        }
        s += "]}";
        return s;
    }();
    return text;
}

String documentString() {
    const std::string& text = largeDocument();
    const auto n = static_cast<int32_t>(text.size());
    // The two lengths differ: each of the 4,000 non-ASCII suffixes is 8 bytes but 5 code points
    // long.
    return String(text.data(), n, String::countCodePoints(text.data(), n));
}

// Frees a whole tree: destruct() has to run before delete. Null, as from a failed parse, is
// accepted.
void dispose(LogicJSONNode* node) {
    if (node != nullptr) {
        node->destruct();
        delete node;
    }
}

void BM_LogicJSONParse(benchmark::State& state) {
    const String text = documentString();
    for (auto _ : state) {
        LogicJSONNode* root = LogicJSONParser::parse(text);
        // An rvalue: gcc's in-out form of DoNotOptimize on an lvalue miscompiles under ASan.
        benchmark::DoNotOptimize(root != nullptr);
        // Inside the loop, so that trees do not pile up; the parse figure therefore includes
        // freeing them.
        dispose(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.getByteLength());
}
BENCHMARK(BM_LogicJSONParse)->Unit(benchmark::kMillisecond);

void BM_LogicJSONWrite(benchmark::State& state) {
    const String text = documentString();
    LogicJSONNode* root = LogicJSONParser::parse(text);
    int64_t written = 0;
    for (auto _ : state) {
        // Starts at the default size each time, so growing the buffer is part of the figure.
        StringBuilder builder;
        root->writeToString(builder);
        // Adds up the output and not the input, as the written text need not have the length of
        // the parsed one.
        written += builder.getByteLength();
        benchmark::DoNotOptimize(builder.getBytes());
    }
    state.SetBytesProcessed(written);
    dispose(root);
}
BENCHMARK(BM_LogicJSONWrite)->Unit(benchmark::kMillisecond);

// The same with a builder sized up front: the writer alone, without buffer growth.
void BM_LogicJSONWriteSized(benchmark::State& state) {
    const String text = documentString();
    LogicJSONNode* root = LogicJSONParser::parse(text);
    StringBuilder builder(text.getByteLength() + 64);
    int64_t written = 0;
    for (auto _ : state) {
        StringBuilder sized(builder);
        root->writeToString(sized);
        written += sized.getByteLength();
        benchmark::DoNotOptimize(sized.getBytes());
    }
    state.SetBytesProcessed(written);
    dispose(root);
}
BENCHMARK(BM_LogicJSONWriteSized)->Unit(benchmark::kMillisecond);

// Key lookups on a wide object, as the static-data loaders do them.
void BM_LogicJSONObjectLookup(benchmark::State& state) {
    const int32_t keys = static_cast<int32_t>(state.range(0));
    LogicJSONObject object(0);
    for (int32_t i = 0; i < keys; ++i) object.put(String::format("SomeSettingName%d", i), new LogicJSONObject(0));
    // The key added last, which is the worst case for a search from the front. All keys share
    // their first 15 characters, so a comparison is settled only by the digits.
    const String probe = String::format("SomeSettingName%d", keys - 1);
    for (auto _ : state) benchmark::DoNotOptimize(object.getJSONObject(probe));
}
BENCHMARK(BM_LogicJSONObjectLookup)->Arg(4)->Arg(64)->Arg(1024);

} // namespace
