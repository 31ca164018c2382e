/*
 * Turns timed input scripts, one event per line, into ScriptEvent records and writes such records
 * back as lines. load collects a file's bytes for parse, which checks each line's length and
 * encoding, reads its time and lets parseScriptVerb take the arguments from the same
 * ScriptLineReader. The first bad line stops the work: the event list stays empty and the error
 * carries the line number, or 0 when the file as a whole is at fault. InputScript::format mirrors
 * parseScriptVerb, so a change to a verb's syntax belongs in both.
 */
#include "platform/input/InputScript.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

namespace f {

namespace {

using Kind = ScriptEvent::Kind;
using WindowAction = ScriptEvent::WindowAction;

// A cursor over one line: each call takes its part off the front of rest. The views it hands out
// point into the script text and copy nothing, so they last only as long as that text does.
struct ScriptLineReader {
    std::string_view rest;

    static bool isBlank(char c) { return c == ' ' || c == '\t'; }

    void skipBlanks() {
        while (!rest.empty() && isBlank(rest.front()))
            rest.remove_prefix(1);
    }
    // Gives an empty view at the end of the line. A missing number therefore reaches the parsers
    // below as empty text, which they refuse.
    std::string_view word() {
        skipBlanks();
        size_t n = 0;
        while (n < rest.size() && !isBlank(rest[n]))
            ++n;
        std::string_view w = rest.substr(0, n);
        rest.remove_prefix(n);
        return w;
    }
    // The rest after one separating blank, as written.
    std::string_view remainder() {
        // Only one blank goes, so "text" followed by two blanks and "hi" yields " hi" with its
        // leading blank kept.
        if (!rest.empty() && isBlank(rest.front()))
            rest.remove_prefix(1);
        std::string_view r = rest;
        rest = std::string_view();
        return r;
    }
    // Takes trailing blanks off as it looks, so they never count as an extra argument.
    bool atEnd() {
        skipBlanks();
        return rest.empty();
    }
};

// The whole word must be the number: "12x" stops before the end, and a value too large for long
// long sets ec. from_chars also takes no leading plus sign. On false, out may already have been
// changed.
bool parseScriptInt(std::string_view text, long long low, long long high, long long& out) {
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= low && out <= high;
}

bool parseScriptFloat(std::string_view text, float low, float high, float& out) {
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // from_chars reads "inf" and "nan" as numbers, and neither is accepted as a script value.
    return ec == std::errc() && ptr == end && std::isfinite(out) && out >= low && out <= high;
}

// Scans left to right and consumes both characters of an escape, so two backslashes and an n give
// one backslash and an n, not a line break. On failure out may hold the part decoded so far.
bool unescapeScriptText(std::string_view raw, std::string& out, std::string& reason) {
    out.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\\') {
            if (i + 1 >= raw.size()) {
                reason = "backslash at the end of the text";
                return false;
            }
            const char e = raw[++i];
            if (e == 'n')
                out += '\n';
            else if (e == 't')
                out += '\t';
            else if (e == '\\')
                out += '\\';
            else {
                reason = std::string("unknown escape \\") + e;
                return false;
            }
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            reason = "control character in the text (use \\n or \\t)";
            return false;
        } else {
            out += c;
        }
    }
    return true;
}

// The reverse of unescapeScriptText. Control characters other than newline and tab have no escape
// and are left out, as the parser would refuse the line.
std::string escapeScriptText(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\')
            out += "\\\\";
        else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            out += c;
    }
    return out;
}

std::string formatScriptFloat(float value) {
    char buffer[32];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

// Bounds positions in both directions, so points left of or above the origin are accepted.
constexpr float kMaxScriptPixel = 1.0e6f;

// Parses one line's verb and arguments into event; reason on failure.
bool parseScriptVerb(ScriptLineReader& in, ScriptEvent& event, std::string& reason) {
    // Verbs that take the rest of the line as text return from their own branch. The others fall
    // through to the check at the end that nothing is left over.
    const std::string_view verb = in.word();
    if (verb == "down" || verb == "move" || verb == "up") {
        event.kind = verb == "down" ? Kind::TouchDown : verb == "move" ? Kind::TouchMove : Kind::TouchUp;
        long long finger = 0;
        const std::string_view fingerText = in.word();
        // The full range is allowed here so that the two mistakes get different messages: "x" is a
        // bad number, while "12" is a number outside 0-9.
        if (!parseScriptInt(fingerText, LLONG_MIN, LLONG_MAX, finger)) {
            reason = "bad finger number '" + std::string(fingerText) + "'";
            return false;
        }
        if (finger < 0 || finger > 9) {
            reason = "finger " + std::string(fingerText) + " outside 0-9";
            return false;
        }
        event.finger = int(finger);
        // The words are consumed as the tests run, so x has to be tested before y.
        if (!parseScriptFloat(in.word(), -kMaxScriptPixel, kMaxScriptPixel, event.x) ||
            !parseScriptFloat(in.word(), -kMaxScriptPixel, kMaxScriptPixel, event.y)) {
            reason = "bad position";
            return false;
        }
        // Pressure is optional: without a third number the field keeps the value the event started
        // with.
        if (!in.atEnd() && !parseScriptFloat(in.word(), 0.0f, 1.0f, event.pressure)) {
            reason = "bad pressure (0 to 1)";
            return false;
        }
    } else if (verb == "mouse") {
        const std::string_view action = in.word();
        if (action == "down")
            event.kind = Kind::MouseDown;
        else if (action == "move")
            event.kind = Kind::MouseMove;
        else if (action == "up")
            event.kind = Kind::MouseUp;
        else {
            reason = "mouse takes down, move or up";
            return false;
        }
        if (!parseScriptFloat(in.word(), -kMaxScriptPixel, kMaxScriptPixel, event.x) ||
            !parseScriptFloat(in.word(), -kMaxScriptPixel, kMaxScriptPixel, event.y)) {
            reason = "bad position";
            return false;
        }
    } else if (verb == "key") {
        const std::string_view action = in.word();
        if (action != "down" && action != "up") {
            reason = "key takes down or up";
            return false;
        }
        event.kind = action == "down" ? Kind::KeyDown : Kind::KeyUp;
        // Key names may contain blanks, as "Left Shift" does, so the name is the rest of the line
        // with the blanks around it trimmed.
        in.skipBlanks();
        event.text = std::string(in.remainder());
        while (!event.text.empty() && ScriptLineReader::isBlank(event.text.back()))
            event.text.pop_back();
        if (event.text.empty()) {
            reason = "key name missing";
            return false;
        }
        // SDL's key names are printable; they are written back unescaped.
        for (char c : event.text) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                reason = "control character in the key name";
                return false;
            }
        }
        return true;
    } else if (verb == "text" || verb == "debug") {
        // A debug line is a command for the program's own debug hook (the
        // program says which it answers).
        event.kind = verb == "text" ? Kind::Text : Kind::Debug;
        // Unlike a key name this text is not trimmed, so blanks at its end are part of the event.
        if (!unescapeScriptText(in.remainder(), event.text, reason))
            return false;
        if (event.text.empty()) {
            reason = verb == "text" ? "empty text" : "empty debug command";
            return false;
        }
        return true;
    } else if (verb == "compose") {
        event.kind = Kind::Compose;
        long long start = 0, length = 0;
        if (!parseScriptInt(in.word(), 0, 1 << 20, start) || !parseScriptInt(in.word(), 0, 1 << 20, length)) {
            reason = "bad composition start or length";
            return false;
        }
        event.composeStart = int(start);
        event.composeLength = int(length);
        // The text may be empty here, unlike that of the text verb, so "compose 0 0" is a valid
        // line.
        if (!unescapeScriptText(in.remainder(), event.text, reason))
            return false;
        // Counted after unescaping and in bytes: \n counts as one, a two-byte character as two.
        if (event.text.size() > InputScript::kMaxComposeBytes) {
            reason = "composition over 31 bytes";
            return false;
        }
        return true;
    } else if (verb == "window") {
        event.kind = Kind::Window;
        const std::string_view action = in.word();
        static const std::pair<std::string_view, WindowAction> kActions[] = {
            {"focus-lost", WindowAction::FocusLost}, {"focus-gained", WindowAction::FocusGained},
            {"minimise", WindowAction::Minimise},    {"restore", WindowAction::Restore},
            {"hide", WindowAction::Hide},            {"show", WindowAction::Show},
            {"close", WindowAction::Close},          {"resize", WindowAction::Resize},
        };
        bool known = false;
        for (const auto& [name, value] : kActions) {
            if (action == name) {
                event.window = value;
                known = true;
            }
        }
        if (!known) {
            reason = "unknown window action '" + std::string(action) + "'";
            return false;
        }
        // Only resize reads further words. A size after another action, as in "hide 10 10", is
        // caught by the check at the end of the function.
        if (event.window == WindowAction::Resize) {
            long long w = 0, h = 0;
            if (!parseScriptInt(in.word(), 1, 16384, w) || !parseScriptInt(in.word(), 1, 16384, h)) {
                reason = "bad window size (1 to 16384)";
                return false;
            }
            event.width = int(w);
            event.height = int(h);
        }
    } else if (verb == "alert") {
        event.kind = Kind::Alert;
        long long button = 0;
        if (!parseScriptInt(in.word(), 0, 15, button)) {
            reason = "bad alert button (0 to 15)";
            return false;
        }
        event.button = int(button);
    } else if (verb == "ad") {
        event.kind = Kind::Ad;
        const std::string_view result = in.word();
        if (result == "completed")
            event.ad = ScriptEvent::AdResult::Completed;
        else if (result == "skipped")
            event.ad = ScriptEvent::AdResult::Skipped;
        else if (result == "error")
            event.ad = ScriptEvent::AdResult::Error;
        else {
            reason = "ad takes completed, skipped or error";
            return false;
        }
    } else if (verb == "quit") {
        event.kind = Kind::Quit;
    } else if (verb == "wait") {
        event.kind = Kind::Wait;
        // The word mark is required although it is the only thing to wait for. The name after it
        // follows the same trimming and character rules as a key name.
        if (in.word() != "mark") {
            reason = "wait takes mark NAME";
            return false;
        }
        in.skipBlanks();
        event.text = std::string(in.remainder());
        while (!event.text.empty() && ScriptLineReader::isBlank(event.text.back()))
            event.text.pop_back();
        if (event.text.empty()) {
            reason = "mark name missing";
            return false;
        }
        for (char c : event.text) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                reason = "control character in the mark name";
                return false;
            }
        }
        return true;
    } else {
        reason = verb.empty() ? "verb missing" : "unknown verb '" + std::string(verb) + "'";
        return false;
    }
    // Refuses lines such as "quit now", which would otherwise pass with the extra word silently
    // ignored.
    if (!in.atEnd()) {
        reason = "unexpected text after the arguments";
        return false;
    }
    return true;
}

}  // namespace

std::string ScriptError::describe() const {
    return line > 0 ? "line " + std::to_string(line) + ": " + reason : reason;
}

// Decodes each character to its value, since the bit patterns alone do not show every error. C3 A9
// gives (3 << 6) | 0x29 = 0xE9, which is valid.
bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra;
        uint32_t value;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1;
            value = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            value = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            value = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the character's last byte, so this refuses text that ends in
        // the middle of a character before the loop reads past it.
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xc0) != 0x80)
                return false;
            value = (value << 6) | (d & 0x3f);
        }
        // Indexed by the number of continuation bytes: the smallest value that needs that length.
        // C0 AF decodes to 0x2F, below 0x80, and is refused as overlong. Surrogates and values
        // above 0x10FFFF are refused as well.
        static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (value < kMinimum[extra] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

// The chunks joined in order give the text back. With maxBytes 2, the bytes 61 C3 A9 62 become 61,
// then C3 A9, then 62, because a cut after C3 moves back to before it. maxBytes must be at least 1
// for each pass to remove something.
std::vector<std::string> splitUtf8(std::string_view text, size_t maxBytes) {
    std::vector<std::string> chunks;
    while (!text.empty()) {
        size_t cut = text.size() <= maxBytes ? text.size() : maxBytes;
        // Back off continuation bytes so the cut falls before a lead byte.
        while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
            --cut;
        // No boundary was found, as when a three-byte character meets a limit of 2. It is then cut
        // at the limit, here into two bytes and one, so that the loop still advances.
        if (cut == 0)
            cut = text.size() <= maxBytes ? text.size() : maxBytes;
        chunks.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    return chunks;
}

bool InputScript::parse(std::string_view text, std::vector<ScriptEvent>& events, ScriptError& error) {
    events.clear();
    error = ScriptError();
    if (text.size() > kMaxFileBytes) {
        error.reason = "file over 4 MiB";
        return false;
    }
    // Events gather here and move to the caller only when every line has passed.
    std::vector<ScriptEvent> parsed;
    uint32_t lastTime = 0;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        // A last line without a newline gives npos, for which substr takes all that is left.
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        auto fail = [&](std::string reason) {
            error.line = lineNumber;
            error.reason = std::move(reason);
            return false;
        };
        // Measured before a carriage return is removed, so that byte counts towards the limit.
        if (line.size() > kMaxLineBytes)
            return fail("line over 4 KiB");
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Comes before the comment test, so comment lines must be valid UTF-8 too.
        if (!isValidUtf8(line))
            return fail("invalid UTF-8");
        ScriptLineReader in{line};
        in.skipBlanks();
        // Blank and comment lines yield no event but were counted above, so reported numbers match
        // the file. A # later in a line is ordinary text.
        if (in.rest.empty() || in.rest.front() == '#')
            continue;
        ScriptEvent event;
        event.line = lineNumber;
        long long time = 0;
        const std::string_view timeText = in.word();
        if (!parseScriptInt(timeText, 0, INT32_MAX, time))
            return fail("bad time '" + std::string(timeText) + "'");
        // Equal times are allowed and keep their order in the file. After 100 and 100, a line at
        // 90 fails with "time goes back (90 after 100)".
        if (uint32_t(time) < lastTime)
            return fail("time goes back (" + std::to_string(time) + " after " + std::to_string(lastTime) + ")");
        lastTime = uint32_t(time);
        event.timeMs = uint32_t(time);
        std::string reason;
        if (!parseScriptVerb(in, event, reason))
            return fail(reason);
        parsed.push_back(std::move(event));
    }
    events = std::move(parsed);
    return true;
}

bool InputScript::load(const std::string& path, std::vector<ScriptEvent>& events, ScriptError& error) {
    events.clear();
    error = ScriptError();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        error.reason = "cannot open " + path;
        return false;
    }
    std::string bytes;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes.append(buffer, got);
        // Tested after each block, so an oversized file is given up soon after it passes the limit
        // instead of being read whole.
        if (bytes.size() > kMaxFileBytes) {
            error.reason = "file over 4 MiB";
            return false;
        }
    }
    // fread returns 0 at the end of the file and on an error alike, and only ferror tells them
    // apart. Without this a partly read script would be parsed as if complete.
    if (std::ferror(file.get())) {
        error.reason = "cannot read " + path;
        return false;
    }
    return parse(bytes, events, error);
}

// Gives one line without a newline and checks no ranges. A touch down at 250 ms by finger 0 at 10,
// 20.5 with pressure 1 becomes "250 down 0 10 20.5".
std::string InputScript::format(const ScriptEvent& event) {
    std::string out = std::to_string(event.timeMs) + " ";
    auto position = [&] { return formatScriptFloat(event.x) + " " + formatScriptFloat(event.y); };
    switch (event.kind) {
    case Kind::TouchDown:
    case Kind::TouchMove:
    case Kind::TouchUp:
        out += event.kind == Kind::TouchDown ? "down " : event.kind == Kind::TouchMove ? "move " : "up ";
        out += std::to_string(event.finger) + " " + position();
        // Leaving out a pressure of 1 relies on a new ScriptEvent starting with that value,
        // because the parser does not set the field when the number is absent.
        if (event.pressure != 1.0f)
            out += " " + formatScriptFloat(event.pressure);
        break;
    case Kind::MouseDown: out += "mouse down " + position(); break;
    case Kind::MouseMove: out += "mouse move " + position(); break;
    case Kind::MouseUp: out += "mouse up " + position(); break;
    // Key names are SDL's, written unescaped (the backslash key's name is one backslash).
    case Kind::KeyDown: out += "key down " + event.text; break;
    case Kind::KeyUp: out += "key up " + event.text; break;
    case Kind::Text: out += "text " + escapeScriptText(event.text); break;
    case Kind::Debug: out += "debug " + escapeScriptText(event.text); break;
    // Empty text leaves a blank at the end of the line, which remainder takes off again when the
    // line is read.
    case Kind::Compose:
        out += "compose " + std::to_string(event.composeStart) + " " + std::to_string(event.composeLength) + " " +
               escapeScriptText(event.text);
        break;
    case Kind::Window: {
        // Indexed by the enum's number, so the names must stand in the order in which WindowAction
        // declares its values. A new action needs an entry here and in the parser's table.
        static const char* const kNames[] = {"focus-lost", "focus-gained", "minimise", "restore",
                                             "hide",       "show",         "close",    "resize"};
        out += "window ";
        out += kNames[int(event.window)];
        if (event.window == WindowAction::Resize)
            out += " " + std::to_string(event.width) + " " + std::to_string(event.height);
        break;
    }
    case Kind::Alert: out += "alert " + std::to_string(event.button); break;
    case Kind::Ad:
        out += event.ad == ScriptEvent::AdResult::Completed ? "ad completed"
               : event.ad == ScriptEvent::AdResult::Skipped ? "ad skipped"
                                                              : "ad error";
        break;
    case Kind::Quit: out += "quit"; break;
    case Kind::Wait: out += "wait mark " + event.text; break;
    }
    return out;
}

}  // namespace f
