// Text building and walking figures: builder appends, short-text copies
// (inline storage), formatting, and cursor-driven walks over long texts.
#include "foundation/text/LogicStringArray.h"
#include "foundation/text/LogicStringUtil.h"
#include "foundation/text/String.h"
#include "foundation/text/StringBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Times the String and StringBuilder operations: appending, copying, joining, formatting, walking,
// searching, replacing and splitting. The walking, searching and replacing runs take their text
// from makeText, which mixes character widths so that code point and byte positions differ. There
// every fifth character takes two bytes, and a multiple of 13 becomes a comma unless it is also a
// multiple of 5: 13 is a comma, 65 is not. Results go through DoNotOptimize so the measured work
// is not removed.
String makeText(int codePoints) {
    std::string text;
    for (int i = 0; i < codePoints; ++i) text += (i % 5 == 0) ? "\xC3\xA9" : (i % 13 == 0) ? "," : "x";
    return String(text.c_str());
}

void BM_BuilderAppendChars(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // A new builder each time, so the cost of growing its buffer is part of the figure.
        StringBuilder b;
        for (int i = 0; i < n; ++i) b.append(static_cast<char>('a' + i % 26));
        benchmark::DoNotOptimize(b.getBytes());
    }
    state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuilderAppendChars)->Arg(100)->Arg(10000);

void BM_BuilderAppendMixed(benchmark::State& state) {
    const String word("w\xC3\xB6rd");
    for (auto _ : state) {
        StringBuilder b;
        for (int i = 0; i < 200; ++i) {
            b.append(word);
            b.append(",");
            // The braces widen i to 64 bits before the multiplication, which also selects the
            // 64-bit append.
            b.append(int64_t{i} * 7919);
            // A code point above 0xFFFF, which takes four bytes in UTF-8.
            b.appendCodePoint(0x1F600);
        }
        // The caller owns the returned string, so its release is timed too.
        std::unique_ptr<String> s(b.toString());
        benchmark::DoNotOptimize(s->getCodePointLength());
    }
}
BENCHMARK(BM_BuilderAppendMixed);

void BM_CopyString(benchmark::State& state) {
    const String text(state.range(0) == 0 ? "short" : "a text longer than seven bytes");
    for (auto _ : state) {
        String copy(text);
        benchmark::DoNotOptimize(copy.c_str());
    }
}
BENCHMARK(BM_CopyString)->Arg(0)->Arg(1); // 0: inline, 1: heap

void BM_ConcatShort(benchmark::State& state) {
    const String a("ab");
    const String b("cd");
    for (auto _ : state) {
        // Two joins: first "abcd" as a temporary, then "abcde".
        String joined = a + b + "e";
        benchmark::DoNotOptimize(joined.getCodePointLength());
    }
}
BENCHMARK(BM_ConcatShort);

void BM_Format(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        ++i;
        String s = String::format("player %d scored %d in %s", i, i * 3, "arena");
        benchmark::DoNotOptimize(s.getByteLength());
    }
}
BENCHMARK(BM_Format);

void BM_ValueOf(benchmark::State& state) {
    int32_t i = -1000000;
    for (auto _ : state) {
        String s = String::valueOf(i += 7);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_ValueOf);

// Consecutive substrings: linear in the text thanks to the cursor (below 64 KiB).
void BM_SubstringWalk(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    const String text = makeText(n);
    for (auto _ : state) {
        int64_t total = 0;
        // A tail shorter than eight would be left out, but the lengths used here all divide by
        // eight; 1000 gives 125 substrings.
        for (int32_t i = 0; i + 8 <= text.getCodePointLength(); i += 8) total += text.substring(i, i + 8).getByteLength();
        benchmark::DoNotOptimize(total);
    }
    state.SetComplexityN(n);
}
// The longest text has 40000 code points, 8000 of them two bytes wide, so 48000 bytes stay under
// the 64 KiB limit.
BENCHMARK(BM_SubstringWalk)->Arg(1000)->Arg(10000)->Arg(40000)->Complexity();

void BM_CodePointAtSequential(benchmark::State& state) {
    const String text = makeText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t i = 0; i < text.getCodePointLength(); ++i) sum += text.codePointAt(i);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CodePointAtSequential)->Arg(10000);

void BM_IndexOfScan(benchmark::State& state) {
    const String text = makeText(20000);
    const String sep(",");
    for (auto _ : state) {
        int count = 0;
        // The search resumes one past each hit; without the ++at it would find the same comma
        // forever. A negative result ends it, after 1231 commas in this text.
        for (int32_t at = 0; (at = text.indexOf(sep, at)) >= 0; ++at) ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_IndexOfScan);

void BM_Replace(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    const String text = makeText(n);
    const String target(",");
    const String replacement(" | ");
    for (auto _ : state) {
        // Each comma grows from one byte to three, so the output is longer than the input: 123
        // commas in 2000 characters add 246 bytes.
        String out = text.replace(target, replacement);
        benchmark::DoNotOptimize(out.getByteLength());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_Replace)->Arg(2000)->Arg(20000)->Complexity();

void BM_Split(benchmark::State& state) {
    const String line("id,name,rarity,cost,hitpoints,damage,speed,range,target,count,icon,sound");
    const String comma(",");
    for (auto _ : state) {
        // Twelve fields from eleven commas; the array is owned here and freed within each
        // iteration.
        std::unique_ptr<LogicStringArray> parts(LogicStringUtil::split(line, comma));
        benchmark::DoNotOptimize(parts->size());
    }
}
BENCHMARK(BM_Split);

} // namespace
