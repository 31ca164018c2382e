#pragma once

namespace kv {

// Result codes of our audio engine. 0 is success; the file callbacks answer
// AudioFileNotFound and AudioFileEof as the bank loader expects.
enum AudioResult {
    AudioOk = 0,
    AudioErrInvalidHandle = 1,
    AudioErrInvalidParam = 2,
    AudioErrNotInitialized = 3,
    AudioErrBankMagic = 4,
    AudioErrBankVersion = 5,
    AudioErrBankTruncated = 6,
    AudioErrBankRange = 7,
    AudioErrDecode = 8,
    AudioErrTooLarge = 9,
    AudioErrEventNotFound = 10,
    AudioErrNoVoice = 11,
    AudioErrDevice = 12,
    AudioErrFileRead = 13,
    AudioErrParameterNotFound = 14,
    AudioErrBankFull = 15,
    AudioFileEof = 16,
    AudioErrNoMemory = 17,
    AudioFileNotFound = 18,
    AudioResultLast = AudioFileNotFound,
};

// A short English text for code; "Unknown error." beyond the last one.
const char* audioResultText(int code);

} // namespace kv
