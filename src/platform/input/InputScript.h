#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace f {

// One line of a scripted input file: "TIME_MS VERB ARGS", time counted from
// the first frame. "wait mark NAME" holds the events after it until the
// program raises the mark (see ScriptMarks): their times then count from there.
struct ScriptEvent {
    enum class Kind { TouchDown, TouchMove, TouchUp, MouseDown, MouseMove, MouseUp, KeyDown, KeyUp, Text, Compose,
                      Window, Alert, Ad, Debug, Quit, Wait };
    enum class WindowAction { FocusLost, FocusGained, Minimise, Restore, Hide, Show, Close, Resize };
    enum class AdResult { Completed, Skipped, Error };

    uint32_t timeMs = 0;
    Kind kind = Kind::Quit;
    int line = 0;         // 1-based line in the file (0 when made in code)
    int finger = 0;       // touches: 0-9
    float x = 0, y = 0;   // touches and mouse: pixels
    float pressure = 1;   // touches: 0-1
    std::string text;     // key name, text, composition, debug command, awaited mark
    WindowAction window = WindowAction::FocusLost;
    int width = 0, height = 0;      // resize
    int button = 0;                 // alert button index
    AdResult ad = AdResult::Completed;
    int composeStart = 0, composeLength = 0;

    bool operator==(const ScriptEvent& other) const = default;
};

struct ScriptError {
    int line = 0;  // 0: the file as a whole
    std::string reason;
    std::string describe() const;
};

// The scripted input format, parsed and written. Refused: an unknown verb, a
// bad or out-of-range number, a time going back, a finger outside 0-9,
// invalid UTF-8, a line over 4 KiB, a file over 4 MiB; the first fault is
// reported with its line and nothing is returned.
class InputScript {
public:
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr size_t kMaxFileBytes = size_t(4) << 20;
    // The text field of a composition event (SDL's: 32 bytes with the end).
    static constexpr size_t kMaxComposeBytes = 31;

    static bool parse(std::string_view text, std::vector<ScriptEvent>& events, ScriptError& error);
    static bool load(const std::string& path, std::vector<ScriptEvent>& events, ScriptError& error);
    // One line (no line feed) that parse() reads back as the same event.
    static std::string format(const ScriptEvent& event);
};

bool isValidUtf8(std::string_view text);
// Chunks of at most maxBytes bytes, cut only between characters (text must
// be valid UTF-8; maxBytes at least 4).
std::vector<std::string> splitUtf8(std::string_view text, size_t maxBytes);

}  // namespace f
