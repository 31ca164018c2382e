#pragma once

#include <cstdint>
#include <initializer_list>

class String;

namespace f {

// One argument of safeFormat, tagged with its kind so that every conversion
// can be checked against what was really passed.
class FormatArg {
public:
    enum Kind { KindInt32, KindUInt32, KindInt64, KindUInt64, KindDouble, KindText };

    FormatArg(int32_t value);
    FormatArg(uint32_t value);
    FormatArg(long value);
    FormatArg(unsigned long value);
    FormatArg(long long value);
    FormatArg(unsigned long long value);
    FormatArg(double value);
    FormatArg(const char* text); // null formats as "(null)"
    FormatArg(const String& text);

    Kind getKind() const { return m_kind; }
    bool isInteger() const { return m_kind != KindDouble && m_kind != KindText; }
    int64_t getSigned() const { return m_signed; }
    uint64_t getUnsigned() const { return m_unsigned; }
    double getDouble() const { return m_double; }
    const char* getText() const { return m_text; }

private:
    Kind m_kind;
    int64_t m_signed;
    uint64_t m_unsigned;
    double m_double;
    const char* m_text;
};

// printf-style formatting of untrusted texts (translations used as formats).
// Accepted: %d %i %u %x %X %o %c for integer arguments, %f %F %e %E %g %G %a
// %A for doubles, %s for texts, %%; flags "-+ #0", width and precision up to
// MAX_FIELD, length modifiers (ignored: the argument's own kind decides), and
// positional "%N$" conversions when every conversion is positional.
// Refused: %n, %p, "*" widths, unknown conversions, a conversion without an
// argument or with one of another kind. A refused format comes back as the
// raw text, unformatted, so a hostile translation shows itself and touches
// nothing. Output is cut at MAX_OUTPUT bytes (on a code-point boundary).
class SafeFormat {
public:
    static constexpr int32_t MAX_FIELD = 1024;
    static constexpr int32_t MAX_OUTPUT = 8192;

    static String format(const char* format, std::initializer_list<FormatArg> args);
    // Same; false when the format was refused (out is then the raw text).
    static bool format(const char* format, std::initializer_list<FormatArg> args, String& out);
    // Whether format would be accepted with these arguments.
    static bool check(const char* format, std::initializer_list<FormatArg> args);
};

} // namespace f
