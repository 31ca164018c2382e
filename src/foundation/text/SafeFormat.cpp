/*
 * Formats printf-style text after checking each conversion against the kind of the argument it
 * uses. The FormatArg constructors record kind and value; run then walks the format, where
 * parseConversion reads a directive, matches compares it with its argument and appendConversion
 * writes the text. The format functions return that text cut to MAX_OUTPUT bytes or, when run
 * refuses, the format itself. check makes the same walk without producing output.
 */
#include "foundation/text/SafeFormat.h"

#include "foundation/text/String.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace f {

// Both the signed and the unsigned view are stored, so -1 is also kept as 4294967295 for the
// unsigned conversions.
FormatArg::FormatArg(int32_t value)
    : m_kind(KindInt32), m_signed(value), m_unsigned(static_cast<uint32_t>(value)), m_double(0.0), m_text(nullptr)
{
}

FormatArg::FormatArg(uint32_t value)
    : m_kind(KindUInt32), m_signed(static_cast<int32_t>(value)), m_unsigned(value), m_double(0.0), m_text(nullptr)
{
}

// A long is recorded as 64-bit whatever its size on the platform; a negative value is
// sign-extended in both views.
FormatArg::FormatArg(long value)
    : m_kind(KindInt64), m_signed(value), m_unsigned(static_cast<uint64_t>(value)), m_double(0.0), m_text(nullptr)
{
}

FormatArg::FormatArg(unsigned long value)
    : m_kind(KindUInt64), m_signed(static_cast<int64_t>(value)), m_unsigned(value), m_double(0.0), m_text(nullptr)
{
}

FormatArg::FormatArg(long long value)
    : m_kind(KindInt64), m_signed(value), m_unsigned(static_cast<uint64_t>(value)), m_double(0.0), m_text(nullptr)
{
}

FormatArg::FormatArg(unsigned long long value)
    : m_kind(KindUInt64), m_signed(static_cast<int64_t>(value)), m_unsigned(value), m_double(0.0), m_text(nullptr)
{
}

FormatArg::FormatArg(double value)
    : m_kind(KindDouble), m_signed(0), m_unsigned(0), m_double(value), m_text(nullptr)
{
}

// Null is replaced here because appendConversion calls strlen on the pointer. Other text is not
// copied, so it must outlive the argument.
FormatArg::FormatArg(const char* text)
    : m_kind(KindText), m_signed(0), m_unsigned(0), m_double(0.0), m_text(text != nullptr ? text : "(null)")
{
}

// Borrows the String's characters: text must stay alive and unchanged until the formatting is
// done.
FormatArg::FormatArg(const String& text)
    : m_kind(KindText), m_signed(0), m_unsigned(0), m_double(0.0), m_text(text.c_str())
{
}

namespace {

// One parsed directive. A width or precision of -1 means that none was given, which is not the
// same as 0.
struct Conversion {
    std::string flags;
    int32_t width = -1;
    int32_t precision = -1;
    char type = 0;
    int32_t position = 0; // 1-based argument for "%N$", 0 for the next one
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a decimal number capped just above limit; false when there are no digits.
bool readNumber(const char*& p, int32_t limit, int32_t& value)
{
    if (!isDigit(*p)) {
        return false;
    }
    value = 0;
    while (isDigit(*p)) {
        // Digits past the limit are consumed but not added, so value stays within limit * 10 + 9
        // and still ends above limit for the caller to refuse. With a limit of 500, "5012" stops
        // at 501.
        if (value <= limit) {
            value = value * 10 + (*p - '0');
        }
        ++p;
    }
    return true;
}

// Parses the conversion after a '%' (p points past it); false when it is
// not one we accept.
bool parseConversion(const char*& p, Conversion& conversion)
{
    const char* start = p;
    int32_t number = 0;
    // Leading digits may be an argument number or a width, and only a '$' after them decides.
    // Without it p goes back and they are read again: in "%05d" the 0 becomes a flag and the 5 the
    // width.
    if (readNumber(p, SafeFormat::MAX_FIELD, number) && *p == '$') {
        if (number < 1 || number > SafeFormat::MAX_FIELD) {
            return false;
        }
        conversion.position = number;
        ++p;
    } else {
        p = start;
    }
    // strchr also finds the terminating NUL, so the end of the format has to be tested first, here
    // and in the two later searches.
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) {
        // Repeated flags are kept once, so the rebuilt directive stays short however long the run
        // of flags is.
        if (conversion.flags.find(*p) == std::string::npos) {
            conversion.flags.push_back(*p);
        }
        ++p;
    }
    // A '*' would take the width from an extra argument, which the matching of one argument per
    // conversion has no place for.
    if (*p == '*') {
        return false;
    }
    if (readNumber(p, SafeFormat::MAX_FIELD, conversion.width) && conversion.width > SafeFormat::MAX_FIELD) {
        return false;
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            return false;
        }
        // A '.' without digits means precision 0, as in printf.
        conversion.precision = 0;
        if (readNumber(p, SafeFormat::MAX_FIELD, conversion.precision) && conversion.precision > SafeFormat::MAX_FIELD) {
            return false;
        }
    }
    // Length modifiers say nothing here: the argument's kind decides.
    while (*p != '\0' && std::strchr("hlLqjzt", *p) != nullptr) {
        ++p;
    }
    // 'n' and 'p' are not in the list, so they are refused like any unknown letter.
    if (*p == '\0' || std::strchr("diuxXocsfFeEgGaA", *p) == nullptr) {
        return false;
    }
    conversion.type = *p++;
    return true;
}

bool matches(const Conversion& conversion, const FormatArg& arg)
{
    switch (conversion.type) {
    case 's':
        return arg.getKind() == FormatArg::KindText;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return arg.getKind() == FormatArg::KindDouble;
    // The remaining types, including 'c', take an integer of any width, since appendConversion
    // converts it itself.
    default:
        return arg.isInteger();
    }
}

// Pads with spaces, and '-' is the only flag that matters here: "%05s" with "ab" gives three
// spaces and then "ab".
void appendPadded(std::string& out, const Conversion& conversion, const char* text, size_t length)
{
    // A missing width is -1, which would turn into a huge size_t if cast directly.
    const size_t width = conversion.width > 0 ? static_cast<size_t>(conversion.width) : 0;
    const size_t pad = width > length ? width - length : 0;
    const bool left = conversion.flags.find('-') != std::string::npos;
    if (!left) {
        out.append(pad, ' ');
    }
    out.append(text, length);
    if (left) {
        out.append(pad, ' ');
    }
}

// The printf directive for a numeric conversion with our own length modifier.
std::string numericFormat(const Conversion& conversion, const char* length)
{
    // The length modifier in the format was skipped in parsing; the one passed in must fit the
    // type given to snprintf. "%08.3lx" with "ll" becomes "%08.3llx".
    std::string directive = "%" + conversion.flags;
    if (conversion.width >= 0) {
        directive += std::to_string(conversion.width);
    }
    if (conversion.precision >= 0) {
        directive += "." + std::to_string(conversion.precision);
    }
    directive += length;
    directive.push_back(conversion.type);
    return directive;
}

void appendConversion(std::string& out, const Conversion& conversion, const FormatArg& arg)
{
    // Room for the widest number: 309 integer digits, MAX_FIELD decimals, sign, padding.
    char buffer[2 * SafeFormat::MAX_FIELD + 512];
    int written = 0;
    switch (conversion.type) {
    case 's': {
        const char* text = arg.getText();
        // Measures the whole text before the precision is applied, so the text must end in a NUL
        // even when a precision is given. The precision counts bytes.
        size_t length = std::strlen(text);
        if (conversion.precision >= 0 && length > static_cast<size_t>(conversion.precision)) {
            length = static_cast<size_t>(conversion.precision);
        }
        appendPadded(out, conversion, text, length);
        return;
    }
    case 'c': {
        const char c = static_cast<char>(arg.getUnsigned() & 0xFF);
        // A zero character adds only its padding, so no NUL byte gets into the output this way.
        appendPadded(out, conversion, &c, c != '\0' ? 1 : 0);
        return;
    }
    case 'd':
    case 'i': {
        // Read as the signed value of the argument's own width, as printf would.
        long long value = arg.getKind() == FormatArg::KindInt32 || arg.getKind() == FormatArg::KindUInt32
                              ? static_cast<long long>(static_cast<int32_t>(arg.getUnsigned() & 0xFFFFFFFFu))
                              : static_cast<long long>(arg.getSigned());
        written = std::snprintf(buffer, sizeof(buffer), numericFormat(conversion, "ll").c_str(), value);
        break;
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        // The 32-bit kinds are limited to 32 bits: an int32_t of -1 prints as "ffffffff" with 'x',
        // a long long of -1 as sixteen f's.
        unsigned long long value = arg.getKind() == FormatArg::KindInt32 || arg.getKind() == FormatArg::KindUInt32
                                       ? static_cast<unsigned long long>(arg.getUnsigned() & 0xFFFFFFFFu)
                                       : static_cast<unsigned long long>(arg.getUnsigned());
        written = std::snprintf(buffer, sizeof(buffer), numericFormat(conversion, "ll").c_str(), value);
        break;
    }
    default:
        written = std::snprintf(buffer, sizeof(buffer), numericFormat(conversion, "").c_str(), arg.getDouble());
        break;
    }
    if (written > 0) {
        // snprintf returns the length it needed, which may exceed the buffer; in that case only
        // sizeof(buffer) - 1 characters were stored.
        const size_t length = static_cast<size_t>(written) < sizeof(buffer) ? static_cast<size_t>(written) : sizeof(buffer) - 1;
        out.append(buffer, length);
    }
}

// Formats into out; false when the format is refused (out is then undefined).
bool run(const char* format, std::initializer_list<FormatArg> args, std::string* out)
{
    if (format == nullptr) {
        return false;
    }
    const FormatArg* argv = args.begin();
    const size_t argc = args.size();
    size_t next = 0;
    std::string sink;
    int positional = -1; // unknown until the first conversion
    const char* p = format;
    while (*p != '\0') {
        // Past the output limit only the checking goes on.
        if (out != nullptr && out->size() > static_cast<size_t>(SafeFormat::MAX_OUTPUT)) {
            // Further output goes to a scratch string that is emptied each time it passes the
            // limit, so memory stays bounded. The caller's string keeps its first part, a little
            // over MAX_OUTPUT, for cutToString to trim.
            sink.clear();
            out = &sink;
        }
        if (*p != '%') {
            if (out != nullptr) {
                out->push_back(*p);
            }
            ++p;
            continue;
        }
        ++p;
        if (*p == '%') {
            if (out != nullptr) {
                out->push_back('%');
            }
            ++p;
            continue;
        }
        Conversion conversion;
        if (!parseConversion(p, conversion)) {
            return false;
        }
        const int isPositional = conversion.position > 0 ? 1 : 0;
        // Numbered and plain conversions cannot be mixed: "%1$d %d" is refused at the second one.
        if (positional >= 0 && positional != isPositional) {
            return false;
        }
        positional = isPositional;
        // Argument numbers start at 1, so "%2$s" reads argv[1]; next moves on only for plain
        // conversions.
        const size_t index = isPositional ? static_cast<size_t>(conversion.position - 1) : next++;
        // A missing argument is refused, but arguments that no conversion uses are accepted.
        if (index >= argc || !matches(conversion, argv[index])) {
            return false;
        }
        if (out != nullptr) {
            appendConversion(*out, conversion, argv[index]);
        }
    }
    return true;
}

String cutToString(const std::string& text)
{
    int32_t length = text.size() > static_cast<size_t>(SafeFormat::MAX_OUTPUT) ? SafeFormat::MAX_OUTPUT
                                                                                : static_cast<int32_t>(text.size());
    if (length < static_cast<int32_t>(text.size())) {
        // text[length] is the first byte left out. If it is a UTF-8 continuation byte (10xxxxxx),
        // cutting there would split a character, so the cut moves back to the lead byte and drops
        // that character whole.
        while (length > 0 && (static_cast<uint8_t>(text[static_cast<size_t>(length)]) & 0xC0) == 0x80) {
            --length;
        }
    }
    return String(text.data(), length);
}

} // namespace

bool SafeFormat::format(const char* format, std::initializer_list<FormatArg> args, String& out)
{
    std::string text;
    if (!run(format, args, &text)) {
        out = String(format);
        return false;
    }
    // Assigned only after run has finished, so an argument may borrow its text from out itself.
    out = cutToString(text);
    return true;
}

String SafeFormat::format(const char* format, std::initializer_list<FormatArg> args)
{
    String out;
    // The result is dropped, so a caller of this overload cannot tell a refused format from
    // formatted text.
    SafeFormat::format(format, args, out);
    return out;
}

bool SafeFormat::check(const char* format, std::initializer_list<FormatArg> args)
{
    return run(format, args, nullptr);
}

} // namespace f
