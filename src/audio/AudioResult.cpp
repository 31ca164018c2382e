/*
 * Turns a result code into a fixed English text by using the code as an index into a table.
 */
#include "audio/AudioResult.h"

namespace kv {

const char* audioResultText(int code)
{
    // The order must follow the values of AudioResult: code 7, AudioErrBankRange, picks the eighth
    // text. A new code needs its text at the same place and AudioResultLast moved along.
    static const char* const texts[] = {
        "No errors.",
        "An invalid or stale handle was used.",
        "An invalid parameter was passed.",
        "The audio system is not running.",
        "The bank does not start with the bank signature.",
        "The bank has a version this build cannot read.",
        "The bank is cut short.",
        "A count or offset of the bank lies beyond its data.",
        "A sample of the bank cannot be decoded.",
        "The decoded samples pass the size ceiling.",
        "No loaded bank holds an event of that path.",
        "No voice is free.",
        "The audio device cannot be opened.",
        "A bank file cannot be read.",
        "The event has no parameter of that name.",
        "Too many banks are loaded.",
        "A seek went past the end of the file.",
        "Not enough memory.",
        "The file was not found.",
    };
    // Keeps the index within 0 to 18.
    if (code < 0 || code > AudioResultLast) {
        return "Unknown error.";
    }
    return texts[code];
}

} // namespace kv
