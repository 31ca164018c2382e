// Walks the client's own sources for the texts they ask for: every "TID_..."
// literal, every id built at run time from a literal prefix and a table's
// parts, and every text index passed to a lookup (a literal, a named constant
// or a table of them), directly or through a helper that forwards its
// argument. Each must have a real text (not missing, not "Text N") in the
// English and the French pack.

#include "foundation/data/tables/LogicScrollData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicUnitData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "foundation/text/String.h"
#include "foundation/util/MurmurHash2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct CodeToken {
    enum Kind { Name, Number, Literal, Punct } kind;
    std::string text;
};

struct CodeFile {
    std::string path;
    bool header = false;
    std::vector<CodeToken> tokens;
    std::set<std::string> includes;  // "..." includes, as written
};

std::set<std::string> quotedIncludes(const std::string& s)
{
    std::set<std::string> out;
    for (size_t at = s.find("#include \""); at != std::string::npos; at = s.find("#include \"", at + 1)) {
        const size_t begin = at + 10;
        const size_t end = s.find('"', begin);
        if (end != std::string::npos) {
            out.insert(s.substr(begin, end - begin));
        }
    }
    return out;
}

// Tokens of C++ source without comments, preprocessor lines and character
// literals; "::" is one token, string literals keep their contents.
std::vector<CodeToken> tokenizeSource(const std::string& s)
{
    std::vector<CodeToken> out;
    size_t i = 0;
    bool lineStart = true;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++i;
            continue;
        }
        if (lineStart && c == '#') {
            while (i < s.size() && s[i] != '\n') {
                i += s[i] == '\\' ? 2 : 1;
            }
            continue;
        }
        lineStart = false;
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            i = s.find('\n', i);
            i = i == std::string::npos ? s.size() : i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const size_t end = s.find("*/", i + 2);
            i = end == std::string::npos ? s.size() : end + 2;
            continue;
        }
        if (c == 'R' && i + 2 < s.size() && s[i + 1] == '"') {
            const size_t open = s.find('(', i);
            const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
            const size_t end = s.find(close, open);
            out.push_back({CodeToken::Literal, s.substr(open + 1, end - open - 1)});
            i = end == std::string::npos ? s.size() : end + close.size();
            continue;
        }
        if (c == '"' || c == '\'') {
            std::string text;
            size_t j = i + 1;
            while (j < s.size() && s[j] != c) {
                if (s[j] == '\\' && j + 1 < s.size()) {
                    text += s[j];
                    ++j;
                }
                text += s[j];
                ++j;
            }
            if (c == '"') {
                out.push_back({CodeToken::Literal, text});
            }
            i = j + 1;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_') {
            size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) != 0 || s[j] == '_')) {
                ++j;
            }
            out.push_back({CodeToken::Name, s.substr(i, j - i)});
            i = j;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) != 0 || s[j] == '.' || s[j] == '\'')) {
                ++j;
            }
            out.push_back({CodeToken::Number, s.substr(i, j - i)});
            i = j;
            continue;
        }
        if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            out.push_back({CodeToken::Punct, "::"});
            i += 2;
            continue;
        }
        out.push_back({CodeToken::Punct, std::string(1, c)});
        ++i;
    }
    return out;
}

// A plain decimal integer ("12", not "12.5f", "0x10" or "3u").
bool decimalValue(const CodeToken& t, int32_t& value)
{
    if (t.kind != CodeToken::Number || t.text.size() > 6 ||
        !std::all_of(t.text.begin(), t.text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
        return false;
    }
    value = std::stoi(t.text);
    return true;
}

bool isPunct(const std::vector<CodeToken>& t, size_t i, const char* p)
{
    return i < t.size() && t[i].kind == CodeToken::Punct && t[i].text == p;
}

// Index after the bracket that closes the one at open ("(", "{" or "[").
size_t closingBracket(const std::vector<CodeToken>& t, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].kind != CodeToken::Punct) {
            continue;
        }
        const std::string& p = t[i].text;
        depth += (p == "(" || p == "{" || p == "[") ? 1 : ((p == ")" || p == "}" || p == "]") ? -1 : 0);
        if (depth == 0) {
            return i + 1;
        }
    }
    return t.size();
}

// The top-level comma-separated arguments of the call whose "(" is at open.
std::vector<std::vector<CodeToken>> callArguments(const std::vector<CodeToken>& t, size_t open)
{
    std::vector<std::vector<CodeToken>> args(1);
    const size_t end = closingBracket(t, open) - 1;
    int depth = 0;
    for (size_t i = open + 1; i < end; ++i) {
        if (t[i].kind == CodeToken::Punct) {
            const std::string& p = t[i].text;
            if (p == "(" || p == "{" || p == "[" || p == "<") {
                ++depth;
            } else if (p == ")" || p == "}" || p == "]" || p == ">") {
                --depth;
            } else if (p == "," && depth == 0) {
                args.emplace_back();
                continue;
            }
        }
        args.back().push_back(t[i]);
    }
    if (args.size() == 1 && args[0].empty()) {
        args.clear();
    }
    return args;
}

// Words in a constant's name that say it is a size, not a text index.
bool namesASize(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* word : {"max", "width", "size", "byte", "length", "texture", "gap", "margin", "shader", "count",
                             "frame", "lines", "radius", "pixel", "channel", "format", "icon", "smallest", "first"}) {
        if (lower.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// "kName", "Name" or "NAME": a constant, not a variable ("index", "text").
bool namesAConstant(const std::string& name)
{
    return std::isupper(static_cast<unsigned char>(name[0])) != 0 ||
           (name.size() > 1 && name[0] == 'k' && std::isupper(static_cast<unsigned char>(name[1])) != 0);
}

bool namesAText(const std::string& name)
{
    return (name.find("Text") != std::string::npos || name.find("TEXT") != std::string::npos ||
            name.find("Tip") != std::string::npos) &&
           !namesASize(name);
}

// What the sources ask the language packs for.
struct AskedTexts {
    std::set<std::string> ids;
    std::set<std::string> prefixes;        // ids built at run time: prefix + parts
    std::map<std::string, int32_t> counts; // named counts (the tips' numbers)
    std::map<int32_t, std::string> indexes;  // index -> first place that asks for it
    std::vector<std::string> unresolved;     // lookups whose index the walk cannot read
    size_t lookups = 0;
};

class SourceTextWalk {
public:
    explicit SourceTextWalk(const fs::path& root)
    {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) {
                continue;
            }
            std::ifstream in(entry.path());
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            m_files.push_back({fs::relative(entry.path(), root).string(), ext == ".h", tokenizeSource(content),
                               quotedIncludes(content)});
        }
        std::sort(m_files.begin(), m_files.end(), [](const CodeFile& a, const CodeFile& b) { return a.path < b.path; });
    }

    size_t fileCount() const { return m_files.size(); }

    AskedTexts walk()
    {
        AskedTexts asked;
        for (const CodeFile& file : m_files) {
            readConstants(file);
        }
        for (const CodeFile& file : m_files) {
            readRows(file);
        }
        // Helpers that forward an argument to a lookup, and helpers of those.
        m_forwarders[""]["getTextByIndex"] = {0, 1};
        for (int pass = 0; pass < 3; ++pass) {
            for (const CodeFile& file : m_files) {
                findForwarders(file);
            }
        }
        for (const CodeFile& file : m_files) {
            readFile(file, asked);
        }
        return asked;
    }

private:
    // Named integer constants (enumerators, constexpr values), integer
    // arrays ("kTexts[] = {...}") and the integer fields of the structs of
    // one file, with every brace list as long as such a struct's fields.
    void readConstants(const CodeFile& file)
    {
        const auto& t = file.tokens;
        auto& local = m_constants[file.path];
        for (size_t i = 0; i + 2 < t.size(); ++i) {
            int32_t value = 0;
            if (t[i].kind == CodeToken::Name && namesAConstant(t[i].text) && isPunct(t, i + 1, "=") &&
                decimalValue(t[i + 2], value) &&
                (isPunct(t, i + 3, ";") || isPunct(t, i + 3, ",") || isPunct(t, i + 3, "}"))) {
                local[t[i].text].insert(value);
                m_global[t[i].text].insert(value);
            }
            if (t[i].kind == CodeToken::Name && isPunct(t, i + 1, "[")) {
                const size_t j = closingBracket(t, i + 1);
                if (isPunct(t, j, "=") && isPunct(t, j + 1, "{")) {
                    const size_t end = closingBracket(t, j + 1);
                    for (size_t k = j + 2; k < end; ++k) {
                        // 0 fills a place nothing reads, as in rows below.
                        if (decimalValue(t[k], value) && value > 0 && !isPunct(t, k - 1, "-")) {
                            m_arrays[file.path][t[i].text].insert(value);
                        }
                    }
                }
            }
            if (t[i].kind == CodeToken::Name && t[i].text == "struct" && t[i + 1].kind == CodeToken::Name &&
                isPunct(t, i + 2, "{")) {
                readStruct(t, t[i + 1].text, i + 2);
            }
        }
    }

    // Field places of a plain struct ("int32_t a, b; bool c;"); each brace
    // list of the file with as many plain values gives each field its value.
    void readStruct(const std::vector<CodeToken>& t, const std::string& type, size_t open)
    {
        const size_t end = closingBracket(t, open) - 1;
        std::vector<std::string> fields;
        std::vector<CodeToken> member;
        for (size_t i = open + 1; i < end; ++i) {
            if (isPunct(t, i, "(") || isPunct(t, i, "{")) {
                return;  // not a plain aggregate
            }
            if (isPunct(t, i, ",") || isPunct(t, i, ";")) {
                size_t name = member.size();
                for (size_t k = 0; k < member.size(); ++k) {
                    if (member[k].text == "=") {
                        name = k;
                        break;
                    }
                }
                if (name > 0 && member[name - 1].kind == CodeToken::Name) {
                    fields.push_back(member[name - 1].text);
                }
                if (isPunct(t, i, ",")) {
                    // "int32_t a, b": the type stays for the next name.
                    member.erase(member.begin() + static_cast<long>(std::min(name, member.size())) - 1, member.end());
                } else {
                    member.clear();
                }
                continue;
            }
            member.push_back(t[i]);
        }
        if (fields.size() >= 2) {
            m_structs[type] = fields;
        }
    }

    // Rows of tables of those structs: "Row kRows[] = {{...}, ...}" or
    // "std::map<Key, Row> kRows = {{key, {...}}, ...}".
    void readRows(const CodeFile& file)
    {
        const auto& t = file.tokens;
        for (size_t i = 0; i + 3 < t.size(); ++i) {
            const auto type = t[i].kind == CodeToken::Name ? m_structs.find(t[i].text) : m_structs.end();
            if (type == m_structs.end()) {
                continue;
            }
            size_t j = i + 1;
            while (j < t.size() && j < i + 8 && !isPunct(t, j, "=") && !isPunct(t, j, ";") && !isPunct(t, j, "(")) {
                ++j;
            }
            if (!isPunct(t, j, "=") || !isPunct(t, j + 1, "{")) {
                continue;
            }
            const size_t end = closingBracket(t, j + 1);
            readRowLists(t, j + 2, end - 1, type->second, m_fields[file.path]);
        }
    }

    static void readRowLists(const std::vector<CodeToken>& t, size_t begin, size_t end,
                             const std::vector<std::string>& fields, std::map<std::string, std::set<int32_t>>& out)
    {
        for (size_t i = begin; i < end; ++i) {
            if (!isPunct(t, i, "{")) {
                continue;
            }
            const size_t close = closingBracket(t, i) - 1;
            std::vector<std::vector<CodeToken>> items(1);
            bool flat = true;
            for (size_t k = i + 1; k < close && flat; ++k) {
                if (isPunct(t, k, "{") || isPunct(t, k, "(")) {
                    flat = false;
                } else if (isPunct(t, k, ",")) {
                    items.emplace_back();
                } else {
                    items.back().push_back(t[k]);
                }
            }
            if (flat && items.size() == fields.size()) {
                for (size_t f = 0; f < fields.size(); ++f) {
                    int32_t value = 0;
                    // 0 fills a row nothing reads ("kind 0 unused").
                    if (items[f].size() == 1 && decimalValue(items[f][0], value) && value > 0) {
                        out[fields[f]].insert(value);
                    }
                }
            }
        }
    }

    // A function whose integer parameter reaches a lookup (or a known
    // forwarder at its place) forwards that parameter. One defined in a
    // header or as a class member is known everywhere; a file's own free
    // helper only in that file.
    void findForwarders(const CodeFile& file)
    {
        const auto& t = file.tokens;
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (t[i].kind != CodeToken::Name || !isPunct(t, i + 1, "(")) {
                continue;
            }
            size_t body = closingBracket(t, i + 1);
            while (body < t.size() && t[body].kind == CodeToken::Name &&
                   (t[body].text == "const" || t[body].text == "noexcept" || t[body].text == "override")) {
                ++body;
            }
            if (!isPunct(t, body, "{")) {
                continue;
            }
            const auto params = callArguments(t, i + 1);
            const size_t end = closingBracket(t, body);
            for (size_t p = 0; p < params.size(); ++p) {
                const auto& param = params[p];
                if (param.size() != 2 || param[0].kind != CodeToken::Name ||
                    (param[0].text != "int32_t" && param[0].text != "int") || param[1].kind != CodeToken::Name) {
                    continue;
                }
                if (forwardsIn(file, body, end, param[1].text)) {
                    const bool everywhere = i > 0 && isPunct(t, i - 1, "::");
                    m_forwarders[everywhere ? "" : file.path][t[i].text] = {static_cast<int32_t>(p), params.size()};
                    m_forwardedParams.insert({file.path, param[1].text});
                }
            }
        }
    }

    // The place of the argument name forwards at, when name is a lookup or a
    // forwarder known in file; -1 otherwise.
    int32_t forwardedPlace(const CodeFile& file, const std::string& name, size_t argumentCount) const
    {
        std::vector<std::string> scopes = {file.path, std::string()};
        scopes.insert(scopes.end(), file.includes.begin(), file.includes.end());
        for (const std::string& scope : scopes) {
            const auto found = m_forwarders.find(scope);
            if (found != m_forwarders.end()) {
                const auto it = found->second.find(name);
                if (it != found->second.end() && it->second.second == argumentCount) {
                    return it->second.first;
                }
            }
        }
        return -1;
    }

    bool forwardsIn(const CodeFile& file, size_t begin, size_t end, const std::string& param) const
    {
        const auto& t = file.tokens;
        for (size_t i = begin; i + 1 < end; ++i) {
            if (t[i].kind != CodeToken::Name || !isPunct(t, i + 1, "(")) {
                continue;
            }
            const auto args = callArguments(t, i + 1);
            const int32_t place = forwardedPlace(file, t[i].text, args.size());
            if (place < 0) {
                continue;
            }
            if (static_cast<size_t>(place) < args.size() && args[static_cast<size_t>(place)].size() == 1 &&
                args[static_cast<size_t>(place)][0].text == param) {
                return true;
            }
        }
        return false;
    }

    void readFile(const CodeFile& file, AskedTexts& asked)
    {
        const auto& t = file.tokens;
        bool unresolvedHere = false;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i].kind == CodeToken::Literal && t[i].text.size() > 4 && t[i].text.rfind("TID_", 0) == 0) {
                const bool idShaped = std::all_of(t[i].text.begin(), t[i].text.end(), [](char c) {
                    return std::isupper(static_cast<unsigned char>(c)) != 0 || std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '_';
                });
                if (idShaped) {
                    (t[i].text.back() == '_' ? asked.prefixes : asked.ids).insert(t[i].text);
                }
                continue;
            }
            int32_t value = 0;
            if (t[i].kind == CodeToken::Name && isPunct(t, i + 1, "=") && decimalValue(t[i + 2 < t.size() ? i + 2 : i], value) &&
                t[i].text.find("Tips") != std::string::npos) {
                asked.counts[t[i].text] = value;
            }
            if (t[i].kind != CodeToken::Name || !isPunct(t, i + 1, "(")) {
                continue;
            }
            const auto args = callArguments(t, i + 1);
            const int32_t place = forwardedPlace(file, t[i].text, args.size());
            if (place < 0) {
                continue;
            }
            const auto& arg = args[static_cast<size_t>(place)];
            if (isDeclaration(arg) || (arg.size() == 1 && m_forwardedParams.count({file.path, arg[0].text}) != 0)) {
                continue;  // a declaration, or a helper handing its own parameter on
            }
            ++asked.lookups;
            const std::string where = file.path + " " + t[i].text;
            if (!readIndex(file, args[static_cast<size_t>(place)], where, asked)) {
                unresolvedHere = true;
                std::string text;
                for (const CodeToken& token : args[static_cast<size_t>(place)]) {
                    text += token.text;
                }
                asked.unresolved.push_back(where + "(" + text + ")");
            }
        }
        // Indexes that come from a file's own tables or named text constants
        // when some lookup of the file takes a variable.
        if (unresolvedHere) {
            for (const auto& [name, values] : m_constants[file.path]) {
                if (namesAText(name)) {
                    for (int32_t value : values) {
                        asked.indexes.emplace(value, file.path + " " + name);
                    }
                }
            }
        }
    }

    // A parameter of a declaration or definition, not a value.
    static bool isDeclaration(const std::vector<CodeToken>& arg)
    {
        static const std::set<std::string> types = {"const", "int", "int32_t", "uint32_t", "unsigned", "char",
                                                    "float", "bool", "auto", "size_t"};
        return !arg.empty() && arg[0].kind == CodeToken::Name &&
               (types.count(arg[0].text) != 0 || (arg.size() == 2 && arg[1].kind == CodeToken::Name));
    }

    // Reads the indexes an argument can give: a literal, a named constant,
    // both branches of a choice, the base of "base + offset". False when
    // some branch is none of these.
    bool readIndex(const CodeFile& file, const std::vector<CodeToken>& arg, const std::string& where, AskedTexts& asked)
    {
        std::vector<std::vector<CodeToken>> branches;
        size_t question = arg.size();
        int depth = 0;
        for (size_t i = 0; i < arg.size() && question == arg.size(); ++i) {
            const std::string& p = arg[i].text;
            if (arg[i].kind == CodeToken::Punct) {
                depth += p == "(" ? 1 : (p == ")" ? -1 : 0);
                if (p == "?" && depth == 0) {
                    question = i;
                }
            }
        }
        if (question < arg.size()) {
            size_t colon = question + 1;
            while (colon < arg.size() && !(arg[colon].kind == CodeToken::Punct && arg[colon].text == ":")) {
                ++colon;
            }
            branches.emplace_back(arg.begin() + static_cast<long>(question) + 1, arg.begin() + static_cast<long>(colon));
            branches.emplace_back(arg.begin() + static_cast<long>(std::min(colon + 1, arg.size())), arg.end());
        } else {
            branches.push_back(arg);
        }
        bool all = true;
        for (auto branch : branches) {
            while (!branch.empty() && branch.front().text == "(" && branch.back().text == ")") {
                branch = std::vector<CodeToken>(branch.begin() + 1, branch.end() - 1);
            }
            int32_t value = 0;
            if (branch.size() == 2 && branch[0].text == "-" && decimalValue(branch[1], value)) {
                continue;  // a negative index asks for no text
            }
            if (!branch.empty() && decimalValue(branch[0], value) && (branch.size() == 1 || branch[1].text == "+")) {
                asked.indexes.emplace(value, where);
                continue;
            }
            // A table read by subscript ("kTexts[mode]").
            if (branch.size() >= 3 && branch[0].kind == CodeToken::Name && branch[1].text == "[" &&
                closingBracket(branch, 1) == branch.size()) {
                const std::set<int32_t>* table = fileValues(m_arrays, file, branch[0].text);
                if (table != nullptr) {
                    for (int32_t v : *table) {
                        asked.indexes.emplace(v, where + " " + branch[0].text + "[]");
                    }
                    continue;
                }
            }
            // A field of a table row ("row.header", "it->second.text").
            if (branch.size() >= 3 && branch.back().kind == CodeToken::Name &&
                (branch[branch.size() - 2].text == "." || branch[branch.size() - 2].text == ">")) {
                const std::set<int32_t>* column = fileValues(m_fields, file, branch.back().text);
                if (column != nullptr) {
                    for (int32_t v : *column) {
                        asked.indexes.emplace(v, where + " ." + branch.back().text);
                    }
                    continue;
                }
            }
            // A constant, maybe qualified ("cardprops::TypeText").
            const bool named = !branch.empty() && branch.back().kind == CodeToken::Name &&
                               std::all_of(branch.begin(), branch.end(), [](const CodeToken& c) {
                                   return c.kind == CodeToken::Name || c.text == "::";
                               });
            const std::set<int32_t>* values =
                named && namesAConstant(branch.back().text) ? constantValues(file, branch.back().text) : nullptr;
            if (values == nullptr) {
                all = false;
                continue;
            }
            for (int32_t v : *values) {
                asked.indexes.emplace(v, where + " " + branch.back().text);
            }
        }
        return all;
    }

    // What a file (or the header beside it) holds under name in one of the
    // per-file maps; null when neither does.
    static const std::set<int32_t>* fileValues(const std::map<std::string, std::map<std::string, std::set<int32_t>>>& map,
                                               const CodeFile& file, const std::string& name)
    {
        const std::string header = file.path.substr(0, file.path.rfind('.')) + ".h";
        for (const std::string& path : {file.path, header}) {
            const auto found = map.find(path);
            if (found != map.end() && found->second.count(name) != 0) {
                return &found->second.at(name);
            }
        }
        return nullptr;
    }

    // The values of a named constant: the file's own, else its header's
    // (same name beside it), else every file's.
    const std::set<int32_t>* constantValues(const CodeFile& file, const std::string& name) const
    {
        std::string header = file.path;
        header = header.substr(0, header.rfind('.')) + ".h";
        for (const std::string& path : {file.path, header}) {
            const auto found = m_constants.find(path);
            if (found != m_constants.end() && found->second.count(name) != 0) {
                return &found->second.at(name);
            }
        }
        const auto global = m_global.find(name);
        return global != m_global.end() ? &global->second : nullptr;
    }

    std::vector<CodeFile> m_files;
    std::map<std::string, std::map<std::string, std::set<int32_t>>> m_constants;
    std::map<std::string, std::set<int32_t>> m_global;
    // scope -> name -> (place, argument count); scope "" is everywhere.
    std::map<std::string, std::map<std::string, std::pair<int32_t, size_t>>> m_forwarders;
    std::map<std::string, std::map<std::string, std::set<int32_t>>> m_arrays;
    std::map<std::string, std::map<std::string, std::set<int32_t>>> m_fields;
    std::map<std::string, std::vector<std::string>> m_structs;  // type -> field names
    std::set<std::pair<std::string, std::string>> m_forwardedParams;  // (file, parameter)
};

class CodeTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        ASSERT_EQ(f::ResourcePack::open("live.bin", 4), 0);
        ASSERT_TRUE(LogicStaticData::load()) << LogicStaticData::getLoadError();
    }
    void TearDown() override
    {
        LogicStaticData::unload();
        kv::Localization::clear();
        f::ResourcePack::close(4);
        f::ResourcePack::close(0);
        f::File::setBundleDirectory(nullptr);
    }
};

// The ids built at run time: each literal prefix with the parts the tables
// (or the code's own counts) give it. A prefix missing here fails, so a new
// family of ids is walked once it is written.
std::map<std::string, std::vector<std::string>> runTimeIds(const AskedTexts& asked)
{
    const auto numbers = [](int32_t count, const std::string& suffix = "") {
        std::vector<std::string> parts;
        for (int32_t n = 0; n < count; ++n) {
            parts.push_back(std::to_string(n) + suffix);
        }
        return parts;
    };
    const auto count = [&asked](const char* name) {
        const auto it = asked.counts.find(name);
        return it != asked.counts.end() ? it->second : 0;
    };
    std::vector<std::string> units;
    std::vector<std::string> cards;
    for (int32_t unit = 0; unit < LogicUnitData::UNIT_COUNT; ++unit) {
        const LogicUnitData* data = LogicStaticData::getUnit(unit);
        if (data != nullptr && data->isPresent()) {
            units.push_back(std::to_string(unit));
            if (data->isCard()) {
                cards.push_back(std::to_string(unit) + "_0");
            }
        }
    }
    std::vector<std::string> scrolls;
    for (int32_t i = 0; i < LogicStaticData::getScrollCount(); ++i) {
        scrolls.push_back(std::to_string(LogicStaticData::getScroll(i)->m_id));
    }
    // Replay rows: a content kind (the log's 0-2, or the most shared and
    // viewed lists) and its variant 0-2.
    std::vector<std::string> contents;
    for (const char* kind : {"0", "1", "2", "MOST_SHARED", "MOST_VIEWED"}) {
        for (int variant = 0; variant < 3; ++variant) {
            contents.push_back(std::string(kind) + "_" + std::to_string(variant));
        }
    }
    return {
        {"TID_UNIT_DESC_", units},
        {"TID_SHOP_UNIT_", cards},
        {"TID_SCROLL_", scrolls},
        {"TID_EMOJI_TEXT_", numbers(9)},  // the text emojis 10-18
        {"TID_SHOP_COMMON_", numbers(std::max(count("ShopTips"), count("CommonTips")))},
        {"TID_2V2_COMMON_", numbers(count("TeamTips"))},
        {"TID_EVENT_COMMON_", numbers(count("EventTips"))},
        {"TID_REPLAY_CONTENT_TYPE_", contents},
    };
}

TEST_F(CodeTexts, EveryTextTheCodeAsksForIsWrittenInBothLanguages)
{
    SourceTextWalk sources(fs::path(KV_TEST_DATA_DIR) / ".." / ".." / "src");
    ASSERT_GT(sources.fileCount(), 500u);
    AskedTexts asked = sources.walk();
    // The walk reads what it should: lookups by literal, through helpers and
    // named constants, so a broken walk cannot pass by finding nothing.
    EXPECT_GT(asked.lookups, 250u);
    EXPECT_GT(asked.indexes.size(), 300u);
    std::string unresolved;
    for (const std::string& place : asked.unresolved) {
        unresolved += "\n  " + place;
    }
    EXPECT_LT(asked.unresolved.size(), 30u) << "lookups whose index is not read:" << unresolved;
    // Literals, named constants, both sides of a choice, table rows.
    for (int32_t known : {1706, 1779, 1790, 1874, 1042, 883, 903, 565, 1801, 924, 467}) {
        EXPECT_EQ(asked.indexes.count(known), 1u) << known;
    }
    EXPECT_EQ(asked.ids.count("TID_SEASON_ENDS"), 1u);
    const auto families = runTimeIds(asked);
    for (const std::string& prefix : asked.prefixes) {
        const auto it = families.find(prefix);
        ASSERT_NE(it, families.end()) << "ids built from " << prefix << " are not walked";
        EXPECT_FALSE(it->second.empty()) << prefix;
        for (const std::string& part : it->second) {
            asked.ids.insert(prefix + part);
        }
    }
    for (const char* pack : {"/gen/lang/en.bin", "/gen/lang/fr.bin"}) {
        kv::Localization::clear();
        ASSERT_TRUE(kv::Localization::load(pack, nullptr, 4)) << pack;
        for (const std::string& id : asked.ids) {
            const int32_t index = kv::Localization::findTextIndex(f::murmurHash2(id.c_str()));
            const std::string text = index >= 0 ? kv::Localization::getStoredText(index).c_str() : "";
            EXPECT_TRUE(!text.empty() && !kv::Localization::isPlaceholder(text.c_str()))
                << pack << " has no text for " << id;
        }
        for (const auto& [index, where] : asked.indexes) {
            const std::string text = kv::Localization::getStoredText(index).c_str();
            EXPECT_TRUE(!text.empty() && !kv::Localization::isPlaceholder(text.c_str()))
                << pack << " has no text at " << index << " (\"" << text << "\"), asked by " << where;
        }
    }
}

}  // namespace

namespace {

// Layouts name what a player reads by text id, so each language gives its
// own words and a missing one is reported. A literal is kept only where it
// holds no words (numbers, signs, keyboard letters), where it is a name that
// stays as written (a language in its own tongue, a brand, the game), or in
// the tools' own layouts no player opens, or in a layout loaded untranslated.
TEST_F(CodeTexts, LayoutTextsAPlayerReadsAreTextIds)
{
    const fs::path ui = fs::path(KV_TEST_DATA_DIR) / ".." / ".." / "data" / "data.bin" / "ui";
    const std::set<std::string> names = {"English", "Facebook", "Reddit", "Twitter", "YouTube", "Game Center", "Korvane"};
    // The tools' layouts, and the two loaded untranslated: the keyboard (its
    // keys' labels) and the fatal error screen (shown whatever the tables).
    const std::vector<std::string> toolLayouts = {"dev/",           "proto/",           "menu/cheats/", "game/cheat.txt",
                                                  "common/nodeKeyboard.txt", "common/nodeNumpad.txt", "misc/bsod.txt"};
    const std::string languageList = "menu/options_lang.txt";
    size_t idTexts = 0;
    std::string literals;
    for (const auto& entry : fs::recursive_directory_iterator(ui)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".txt") {
            continue;
        }
        const std::string rel = fs::relative(entry.path(), ui).generic_string();
        if (std::any_of(toolLayouts.begin(), toolLayouts.end(), [&rel](const std::string& p) { return rel.rfind(p, 0) == 0; })) {
            continue;
        }
        std::ifstream in(entry.path());
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::vector<CodeToken> tokens = tokenizeSource(content);
        for (size_t i = 0; i + 2 < tokens.size(); ++i) {
            if (tokens[i].kind != CodeToken::Literal || tokens[i].text != "text" || !isPunct(tokens, i + 1, ":") ||
                tokens[i + 2].kind != CodeToken::Literal) {
                continue;
            }
            const std::string& text = tokens[i + 2].text;
            const bool words = std::adjacent_find(text.begin(), text.end(), [](char a, char b) {
                                   return std::isalpha(static_cast<unsigned char>(a)) != 0 &&
                                          std::isalpha(static_cast<unsigned char>(b)) != 0;
                               }) != text.end();
            if (text.rfind("TID_", 0) == 0) {
                ++idTexts;
            } else if (words && names.count(text) == 0 && rel != languageList) {
                literals += "\n  " + rel + ": \"" + text + "\"";
            }
        }
    }
    EXPECT_GT(idTexts, 250u);
    EXPECT_TRUE(literals.empty()) << "literal texts a player reads:" << literals;
}

}  // namespace
