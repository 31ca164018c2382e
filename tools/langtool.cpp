// kv_langtool IN.tsv OUT
// Writes a language pack resource from a text table: one record per line,
// "index<TAB>text id<TAB>text", indexes counting up from 0 without holes.
// In the text, \n \t \\ and \xNN stand for their bytes (\x02 then the icon
// number puts an inline icon). Blank lines and lines starting with '#' are
// skipped. Texts are at most 2047 bytes; a text id may appear only once.
#include "tools/lib/LanguagePackWriter.h"
#include "tools/lib/ToolFiles.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

namespace {

// Gives 0 to 15 for either letter case and -1 for anything else, which unescape detects by the
// sign.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decodes in one left-to-right pass and stops at the first bad escape. On false, out holds only
// the part decoded so far, so the caller must not use it.
bool unescape(const std::string& in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out.push_back(in[i]);
            continue;
        }
        if (++i >= in.size()) {
            return false;
        }
        switch (in[i]) {
        case 'n':
            out.push_back('\n');
            break;
        case 't':
            out.push_back('\t');
            break;
        case '\\':
            out.push_back('\\');
            break;
        case 'x': {
            // Here i is on the x, so both digits exist only while i + 2 is inside the text; \x4 at
            // the very end is refused.
            if (i + 2 >= in.size()) {
                return false;
            }
            const int high = hexDigit(in[i + 1]);
            const int low = hexDigit(in[i + 2]);
            // \x00 is refused along with non-digits, so no escape can put a zero byte into a text.
            if (high < 0 || low < 0 || (high == 0 && low == 0)) {
                return false;
            }
            // \x1F gives 1 * 16 + 15 = 31. Exactly two digits are taken, so \x021 is byte 2
            // followed by the character 1.
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

} // namespace

// Returns 2 for a wrong argument count and 1 for other failures. The pack is built only after the
// whole table was accepted, so a bad line ends the run before OUT is written.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kv_langtool IN.tsv OUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "kv_langtool: cannot read %s\n", argv[1]);
        return 1;
    }
    kv::LanguagePackWriter writer;
    std::set<std::string> ids;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const size_t tab1 = line.find('\t');
        // Only the first two tabs separate fields; a raw tab further on stays part of the text.
        const size_t tab2 = tab1 == std::string::npos ? std::string::npos : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) {
            std::fprintf(stderr, "%s:%d: expected index<TAB>id<TAB>text\n", argv[1], lineNumber);
            return 1;
        }
        const std::string index = line.substr(0, tab1);
        const std::string id = line.substr(tab1 + 1, tab2 - tab1 - 1);
        std::string text;
        // The index is compared as text, so 03 is refused where 3 is expected.
        if (index != std::to_string(writer.getCount())) {
            std::fprintf(stderr, "%s:%d: index %s, expected %d (no holes)\n", argv[1], lineNumber, index.c_str(),
                         writer.getCount());
            return 1;
        }
        // The insert both records the id and reports whether it was already there.
        if (id.empty() || !ids.insert(id).second) {
            std::fprintf(stderr, "%s:%d: empty or repeated text id '%s'\n", argv[1], lineNumber, id.c_str());
            return 1;
        }
        if (!unescape(line.substr(tab2 + 1), text)) {
            std::fprintf(stderr, "%s:%d: bad escape\n", argv[1], lineNumber);
            return 1;
        }
        // The text is already unescaped here, so \x02 counts as one byte towards the limit, not
        // four.
        if (!writer.add(id, text)) {
            std::fprintf(stderr, "%s:%d: text longer than 2047 bytes\n", argv[1], lineNumber);
            return 1;
        }
    }

    const std::vector<uint8_t> bytes = writer.build();
    if (!kv::writeToolOutput("kv_langtool", argv[2], bytes)) {
        return 1;
    }
    return 0;
}
