#pragma once

// Texts in the scripts players write, shared by the text-entry and the
// system-font tests.
struct SampleText {
    const char* name;
    const char* utf8;
    int codepoints;
    int composed;  // composed characters (grapheme clusters)
};

inline constexpr SampleText kSampleTexts[] = {
    {"latin combining", "Cafe\u0301 Zo\u0308e", 10, 8},
    {"cyrillic", "\u041f\u0440\u0438\u0432\u0435\u0442", 6, 6},
    {"greek", "\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1", 8, 8},
    {"hebrew", "\u05e9\u05dc\u05d5\u05dd", 4, 4},
    {"cjk", "\u6f22\u5b57", 2, 2},
    {"emoji", "a\U0001F600b", 3, 3},
    {"flag pair", "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 4, 2},
    {"skin tone", "\U0001F44D\U0001F3FD!", 3, 2},
    {"zwj family", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 5, 1},
};
