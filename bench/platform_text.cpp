// Text entry and system-font text: the rasteriser on a name and on a wrapped
// chat message (face loaded beforehand), editing a long mixed-script field,
// and the code-point / UTF-16 index conversion.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/font/SystemText.h"
#include "platform/image/ImageBuffer.h"
#include "platform/text/KeyInput.h"
#include "platform/text/TextInput.h"
#include "platform/text/TextUnits.h"

namespace {

// Latin with accents, Cyrillic, Greek, CJK and a pair outside the basic plane.
const char* const kBenchMixedChunk = "Cafe\u0301 \u041f\u0440\u0438 \u039a\u03b1\u03bb \u6f22\u5b57 \U0001F600 ";

// Returns UTF-16 text of the given number of code points by repeating the mixed chunk. The chunk
// has 19 code points but 20 UTF-16 units, since the last visible character needs a surrogate pair.
// So 1000 code points give 1052 units and 10000 give 10526: the argument is not the size of the
// result.
std::u16string benchMixedText(size_t codepoints) {
    const std::u32string chunk = f::text::codepointsFromUtf8(kBenchMixedChunk);
    std::string utf8;
    for (size_t i = 0; i < codepoints; ++i) {
        const char32_t c = chunk[i % chunk.size()];
        // A code point above 0xFFFF is split into two surrogates: U+1F600 less 0x10000 is 0xF600,
        // whose upper bits (0x3D) give 0xD83D and whose lower ten (0x200) give 0xDE00. Both halves
        // go into one conversion call, because a lone surrogate has no valid UTF-8 form.
        utf8 += f::text::utf8FromUtf16(c > 0xFFFF ? std::u16string{char16_t(0xD800 + ((c - 0x10000) >> 10)),
                                                                     char16_t(0xDC00 + ((c - 0x10000) & 0x3FF))}
                                                  : std::u16string(1, char16_t(c)));
    }
    return f::text::utf16FromUtf8(utf8);
}

void BM_DrawSystemTextName(benchmark::State& state) {
    f::ImageBuffer image;
    const char* name = "Nordlicht Ritter";  // 16 characters
    f::Platform::drawSystemText(name, image, 20.0f, 0);  // loads the face
    for (auto _ : state) {
        benchmark::DoNotOptimize(f::Platform::drawSystemText(name, image, 20.0f, 0));
    }
}
BENCHMARK(BM_DrawSystemTextName)->Unit(benchmark::kMicrosecond);

void BM_DrawSystemTextWrappedMessage(benchmark::State& state) {
    std::string message;
    while (message.size() < 200) message += "Attack the left tower, then bring the giant over the bridge. ";
    // The sentence is 61 bytes long, so the loop stops at 244 and the cut to 200 falls inside a
    // word. The text is plain ASCII, so cutting by bytes cannot split a character.
    message.resize(200);
    f::ImageBuffer image;
    // This untimed draw has the same size and wrap width as the timed ones, so first-use work for
    // this setting is done before the loop.
    f::Platform::drawSystemText(message.c_str(), image, 20.0f, 200.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(f::Platform::drawSystemText(message.c_str(), image, 20.0f, 200.0f));
    }
}
BENCHMARK(BM_DrawSystemTextWrappedMessage)->Unit(benchmark::kMicrosecond);

// One iteration is 2000 edits on a fresh field, plus creating it and setting its text. There are
// as many deletes as inserts, and the field starts from the same text each time, so iterations do
// not build on each other.
void BM_TextEntryInsertThenDelete(benchmark::State& state) {
    const std::u16string start = benchMixedText(1000);
    for (auto _ : state) {
        TextInput input;
        KeyInput& view = input.view();
        view.setText(start);
        // An empty selection is a caret, here in the middle at unit 526 of 1052. With text on both
        // sides, an edit cannot be a cheap append at the end.
        view.setSelectedTextRange({start.size() / 2, 0});
        for (int i = 0; i < 1000; ++i) view.insertText(u"x");
        for (int i = 0; i < 1000; ++i) view.deleteBackward();
        benchmark::DoNotOptimize(view.text().size());
    }
}
BENCHMARK(BM_TextEntryInsertThenDelete)->Unit(benchmark::kMillisecond);

void BM_CodepointIndexConversion(benchmark::State& state) {
    const std::u16string text = benchMixedText(10000);
    for (auto _ : state) {
        // Starting from the end of the text makes the conversion cover its whole length. The
        // resulting count is fed straight into the reverse conversion, so the time is for a round
        // trip.
        const size_t count = KeyInput::stringIndexToCodepointIndex(text.size(), text);
        benchmark::DoNotOptimize(KeyInput::codepointIndexToStringIndex(count, text));
    }
}
BENCHMARK(BM_CodepointIndexConversion)->Unit(benchmark::kMicrosecond);

}  // namespace
