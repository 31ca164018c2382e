#include "foundation/localisation/Localization.h"

#include "foundation/system/AppError.h"
#include "foundation/util/MurmurHash2.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ResourceStream.h"
#include "foundation/text/String.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kv {

namespace {

struct Table {
    std::vector<String> texts;
    std::map<uint32_t, int32_t> index;
    // 1 where the text is empty or a placeholder: shown only when nothing
    // better exists, and reported.
    std::vector<uint8_t> missing;
    // Code of the loaded language ("en"), for the reports.
    std::string code;
    int32_t currentLanguage = Localization::NO_LANGUAGE;
};

Table& table()
{
    static Table* instance = new Table();
    return *instance;
}

// The English table behind another language: what it lacks comes from here.
// Empty while English itself (or nothing) is loaded.
Table& english()
{
    static Table* instance = new Table();
    return *instance;
}

void markMissing(Table& t)
{
    t.missing.assign(t.texts.size(), 0);
    for (size_t i = 0; i < t.texts.size(); ++i) {
        const String& text = t.texts[i];
        t.missing[i] = text.getByteLength() == 0 || Localization::isPlaceholder(text.c_str()) ? 1 : 0;
    }
}

// "xx" of "/gen/lang/xx.bin".
std::string codeOfPack(const char* name)
{
    std::string code = name != nullptr ? name : "";
    const size_t slash = code.rfind('/');
    if (slash != std::string::npos) {
        code.erase(0, slash + 1);
    }
    const size_t dot = code.find('.');
    if (dot != std::string::npos) {
        code.erase(dot);
    }
    return code;
}

// Position of a usable text of idHash in t, or -1.
int32_t findUsable(const Table& t, uint32_t idHash)
{
    auto it = t.index.find(idHash);
    if (it == t.index.end() || t.missing[static_cast<size_t>(it->second)] != 0) {
        return -1;
    }
    return it->second;
}

struct MissingReports {
    std::mutex lock;
    std::set<std::string> reported;
    Localization::ScreenNamer namer = nullptr;
    Localization::MissingSink sink = nullptr;
    void* context = nullptr;
};

MissingReports& missingReports()
{
    static MissingReports* instance = new MissingReports();
    return *instance;
}

// One line per key and language, naming what is on screen.
void reportMissing(const std::string& key)
{
    // With no table at all every lookup misses; the load reported why.
    if (table().texts.empty()) {
        return;
    }
    MissingReports& r = missingReports();
    std::lock_guard<std::mutex> guard(r.lock);
    const std::string code = table().code.empty() ? "none" : table().code;
    if (!r.reported.insert(code + " " + key).second) {
        return;
    }
    const std::string screen = r.namer != nullptr ? r.namer() : std::string();
    const std::string line = std::string(Localization::MISSING_PREFIX) + key + " (" + code + ") on " +
                             (screen.empty() ? "?" : screen);
    if (r.sink != nullptr) {
        r.sink(line.c_str(), r.context);
    } else {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
}

// Only keys written as text ids are reported: layouts pass plain words
// ("OK", "x2") through the same lookup.
bool looksLikeTextId(const char* key)
{
    return std::strncmp(key, "TID_", 4) == 0;
}

// What an index with no text at all shows: the packs keep no id strings,
// so the index names it (a label is never empty).
const String& indexStandIn(int32_t index)
{
    static std::mutex* lock = new std::mutex();
    static std::map<int32_t, String>* shown = new std::map<int32_t, String>();
    std::lock_guard<std::mutex> guard(*lock);
    auto it = shown->find(index);
    if (it == shown->end()) {
        it = shown->emplace(index, String(("[text " + std::to_string(index) + "]").c_str())).first;
    }
    return it->second;
}

const String& emptyText()
{
    static const String* empty = new String();
    return *empty;
}

const char* const kLanguageCodes[Localization::LANGUAGE_COUNT] = {
    "en", "fr", "de", "es", "it", "ru", "pt", "fi", "tr", "jp", "kr",
    "cn", "vi", "th", "cnt", "nl", "no", "ar", "fa", "id", "ms",
};

const int32_t kLanguageFontSets[Localization::LANGUAGE_COUNT] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 6, 7, 5, 0, 0, 4, 4, 4, 0,
};

const char* const kFontSetNames[Localization::FONT_SET_COUNT] = {
    "efigs", "japanese", "korean", "chinese", "arabic", "chinese_trad", "vietnamese", "thai",
};

// Record reading that never goes past the resource: every read must deliver
// exactly the bytes it asks for.
bool readExact(f::ResourceStream& stream, void* out, uint32_t length)
{
    return stream.read(out, length) == length;
}

bool readU32(f::ResourceStream& stream, uint32_t& value)
{
    uint8_t raw[4];
    if (!readExact(stream, raw, 4)) {
        return false;
    }
    value = static_cast<uint32_t>(raw[0]) | (static_cast<uint32_t>(raw[1]) << 8) |
            (static_cast<uint32_t>(raw[2]) << 16) | (static_cast<uint32_t>(raw[3]) << 24);
    return true;
}

// Version and count; the count must fit in what is left (each record takes
// at least 6 bytes), so a hostile count never sizes an allocation. False
// with the reason in error.
bool readHeader(f::ResourceStream& stream, uint32_t& count, std::string& error)
{
    uint32_t version = 0;
    if (!readU32(stream, version) || !readU32(stream, count)) {
        error = "header cut short";
        if (stream.getError() != f::ResourceStream::ErrorNone) {
            error += std::string(" (") + f::ResourceStream::describeError(stream.getError()) + ")";
        }
        return false;
    }
    if (version != static_cast<uint32_t>(Localization::VERSION)) {
        error = "wrong version " + std::to_string(version);
        return false;
    }
    const uint32_t left = stream.getSize() - stream.getPosition();
    if (count > left / 6) {
        error = "record count " + std::to_string(count) + " does not fit in " + std::to_string(left) + " bytes";
        return false;
    }
    if (count > Localization::MAX_RECORDS) {
        error = "record count " + std::to_string(count) + " is above the limit of " +
                std::to_string(Localization::MAX_RECORDS);
        return false;
    }
    return true;
}

// Length of the longest prefix of at most limit bytes that ends on a
// code-point boundary.
int32_t cutAtBoundary(const char* bytes, int32_t length, int32_t limit)
{
    if (length <= limit) {
        return length;
    }
    int32_t cut = limit;
    // Step back over continuation bytes to the lead byte of the cut sequence.
    while (cut > 0 && (static_cast<uint8_t>(bytes[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

// Appends count records; their text indexes start at texts.size().
bool readRecords(f::ResourceStream& stream, uint32_t count, std::vector<String>& texts,
                 std::map<uint32_t, int32_t>& index, int32_t firstIndex, std::string& error)
{
    std::vector<char> storage(65536);
    char* buffer = storage.data();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t hash = 0;
        uint8_t rawLength[2];
        uint32_t length = 0;
        bool whole = readU32(stream, hash) && readExact(stream, rawLength, 2);
        if (whole) {
            length = static_cast<uint32_t>(rawLength[0]) | (static_cast<uint32_t>(rawLength[1]) << 8);
            whole = readExact(stream, buffer, length);
        }
        if (!whole) {
            error = "record " + std::to_string(i) + " runs past the end";
            if (stream.getError() != f::ResourceStream::ErrorNone) {
                error += std::string(" (") + f::ResourceStream::describeError(stream.getError()) + ")";
            }
            return false;
        }
        // A text ends at its first zero byte.
        const void* nul = std::memchr(buffer, 0, length);
        int32_t used = nul != nullptr ? static_cast<int32_t>(static_cast<const char*>(nul) - buffer)
                                      : static_cast<int32_t>(length);
        used = cutAtBoundary(buffer, used, Localization::MAX_TEXT_BYTES);
        texts.emplace_back(buffer, used);
        index[hash] = firstIndex + static_cast<int32_t>(texts.size()) - 1;
    }
    // The records fill the resource exactly: bytes left over mean a length
    // field (or the count) was damaged and the texts read are not the ones
    // written.
    const uint32_t left = stream.getSize() - stream.getPosition();
    if (left != 0) {
        error = std::to_string(left) + " bytes left after the last of " + std::to_string(count) + " records";
        return false;
    }
    return true;
}

// Reads one language resource whole into texts and index; false with the
// reason in error.
bool readPack(const char* name, int slot, std::vector<String>& texts, std::map<uint32_t, int32_t>& index,
              int32_t firstIndex, std::string& error)
{
    // Sized before anything is allocated or inflated.
    const f::ResourcePack* pack = f::ResourcePack::getSlot(slot);
    const f::ResourcePack::Entry* entry = pack != nullptr ? pack->findEntry(f::murmurHash2(name)) : nullptr;
    if (entry != nullptr && entry->size > Localization::MAX_PACK_BYTES) {
        error = "size " + std::to_string(entry->size) + " is above the language pack limit of " +
                std::to_string(Localization::MAX_PACK_BYTES) + " bytes";
        return false;
    }
    f::ResourceStream stream = f::ResourcePack::openResource(name, slot);
    if (stream.isEmpty()) {
        error = f::ResourceStream::describeError(stream.getError());
        return false;
    }
    uint32_t count = 0;
    if (!readHeader(stream, count, error)) {
        return false;
    }
    texts.reserve(count);
    return readRecords(stream, count, texts, index, firstIndex, error);
}

constexpr const char* kBaseRefused = "Language pack refused:";

std::string& lastError()
{
    static std::string* error = new std::string();
    return *error;
}

// Keeps and reports why a language resource was refused.
void refuse(const char* what, const char* name, int slot, const std::string& reason)
{
    std::string& error = lastError();
    if (!error.empty()) {
        error += "; ";
    }
    const std::string detail = std::string(name) + " in pack " + std::to_string(slot) + ": " + reason;
    error += std::string(what) + " " + detail;
    f::reportErrorDetail(what, detail.c_str());
}

} // namespace

namespace {

// The text of a hashed id: the loaded language's, else English, else null
// (the caller shows the id, which says more than a placeholder). Anything
// short of the loaded language's own text is reported.
const String* lookUp(const char* textId, uint32_t hash)
{
    const Table& t = table();
    const int32_t found = findUsable(t, hash);
    if (found >= 0) {
        return &t.texts[static_cast<size_t>(found)];
    }
    const Table& e = english();
    const int32_t inEnglish = findUsable(e, hash);
    const bool present = t.index.count(hash) != 0;
    if (inEnglish >= 0 || present || looksLikeTextId(textId)) {
        reportMissing(textId);
    }
    return inEnglish >= 0 ? &e.texts[static_cast<size_t>(inEnglish)] : nullptr;
}

} // namespace

const String& Localization::getText(const String& textId)
{
    if (textId.getByteLength() <= 1) {
        return textId;
    }
    const String* text =
        lookUp(textId.c_str(), f::murmurHash2(textId.c_str(), textId.getByteLength(), f::NAME_HASH_SEED));
    return text != nullptr ? *text : textId;
}

const char* Localization::getText(const char* textId)
{
    if (textId == nullptr || textId[0] == '\0' || textId[1] == '\0') {
        return textId;
    }
    const String* text = lookUp(textId, f::murmurHash2(textId));
    return text != nullptr ? text->c_str() : textId;
}

const String& Localization::getTextByIndex(int32_t index)
{
    const Table& t = table();
    const size_t at = static_cast<size_t>(index);
    const bool inTable = index >= 0 && at < t.texts.size();
    if (inTable && t.missing[at] == 0) {
        return t.texts[at];
    }
    reportMissing("index " + std::to_string(index));
    const Table& e = english();
    if (index >= 0 && at < e.texts.size() && e.missing[at] == 0) {
        return e.texts[at];
    }
    if (inTable && t.texts[at].getByteLength() > 0) {
        return t.texts[at];
    }
    // A negative index asks for no text (an empty bubble, a blank line).
    return index < 0 ? emptyText() : indexStandIn(index);
}

const String& Localization::getStoredText(int32_t index)
{
    const Table& t = table();
    return index >= 0 && static_cast<size_t>(index) < t.texts.size() ? t.texts[static_cast<size_t>(index)]
                                                                      : emptyText();
}

int32_t Localization::getTextCount()
{
    return static_cast<int32_t>(table().texts.size());
}

int32_t Localization::findTextIndex(uint32_t idHash)
{
    const Table& t = table();
    auto it = t.index.find(idHash);
    return it != t.index.end() ? it->second : -1;
}

bool Localization::load(const char* baseName, const char* overlayName, int overlaySlot)
{
    lastError().clear();
    if (baseName == nullptr) {
        return false;
    }
    // Built aside so that a pack refused half-way never shows half a table.
    std::vector<String> texts;
    std::map<uint32_t, int32_t> index;
    std::string reason;
    if (!readPack(baseName, f::ResourcePack::SlotData, texts, index, 0, reason)) {
        clear();
        refuse(kBaseRefused, baseName, f::ResourcePack::SlotData, reason);
        return false;
    }
    bool whole = true;
    if (overlayName != nullptr && f::ResourcePack::contains(overlayName, overlaySlot)) {
        // The overlay only adds to the base: a bad one is left out, the base
        // stays. A missing one is no error.
        std::vector<String> overlayTexts;
        std::map<uint32_t, int32_t> overlayIndex;
        const int32_t baseCount = static_cast<int32_t>(texts.size());
        if (readPack(overlayName, overlaySlot, overlayTexts, overlayIndex, baseCount, reason)) {
            texts.reserve(texts.size() + overlayTexts.size());
            for (String& text : overlayTexts) {
                texts.push_back(std::move(text));
            }
            for (const auto& entry : overlayIndex) {
                index[entry.first] = entry.second;
            }
        } else {
            refuse("Language overlay ignored:", overlayName, overlaySlot, reason);
            whole = false;
        }
    }
    Table& t = table();
    t.texts.swap(texts);
    t.index.swap(index);
    markMissing(t);
    t.code = codeOfPack(baseName);
    return whole;
}

namespace {

// English base and overlay, quietly: a refused English pack only means
// nothing stands behind the shown language's gaps.
void loadEnglishBehind(int32_t shown, int overlaySlot)
{
    Table& e = english();
    e = Table();
    if (shown == 0) {
        return;
    }
    const std::string name = Localization::packName(0);
    std::vector<String> texts;
    std::map<uint32_t, int32_t> index;
    std::string reason;
    if (!f::ResourcePack::contains(name.c_str(), f::ResourcePack::SlotData) ||
        !readPack(name.c_str(), f::ResourcePack::SlotData, texts, index, 0, reason)) {
        return;
    }
    if (f::ResourcePack::contains(name.c_str(), overlaySlot)) {
        std::vector<String> overlayTexts;
        std::map<uint32_t, int32_t> overlayIndex;
        if (readPack(name.c_str(), overlaySlot, overlayTexts, overlayIndex, static_cast<int32_t>(texts.size()),
                     reason)) {
            for (String& text : overlayTexts) {
                texts.push_back(std::move(text));
            }
            for (const auto& entry : overlayIndex) {
                index[entry.first] = entry.second;
            }
        }
    }
    e.texts.swap(texts);
    e.index.swap(index);
    markMissing(e);
    e.code = "en";
}

} // namespace

std::string Localization::packName(int32_t language)
{
    return language >= 0 && language < LANGUAGE_COUNT ? std::string("/gen/lang/") + kLanguageCodes[language] + ".bin"
                                                      : std::string();
}

int32_t Localization::loadWithFallback(int32_t language, int overlaySlot)
{
    const bool asked = language >= 0 && language < LANGUAGE_COUNT;
    std::vector<int32_t> order;
    if (asked) {
        order.push_back(language);
    }
    for (int32_t other = 0; other < LANGUAGE_COUNT; ++other) {
        if (other != language) {
            order.push_back(other);
        }
    }
    std::string refused;
    for (const int32_t candidate : order) {
        const std::string name = packName(candidate);
        // Languages the pack does not ship are no fault, only the one asked for.
        if (candidate != language && !f::ResourcePack::contains(name.c_str(), f::ResourcePack::SlotData)) {
            continue;
        }
        load(name.c_str(), name.c_str(), overlaySlot);
        const std::string error = getLoadError();
        // A refused overlay leaves the whole base in place: that language is used.
        if (error.find(kBaseRefused) == std::string::npos) {
            if (candidate != language) {
                const std::string detail = std::string("using ") + kLanguageCodes[candidate] + " (" + name +
                                           ") instead of " + (asked ? kLanguageCodes[language] : "no language");
                f::reportErrorDetail("Language fallback:", detail.c_str());
            }
            lastError() = refused.empty() ? error : (error.empty() ? refused : refused + "; " + error);
            loadEnglishBehind(candidate, overlaySlot);
            return candidate;
        }
        refused += (refused.empty() ? "" : "; ") + error;
    }
    clear();
    lastError() = refused;
    f::reportErrorDetail("Language refused:", "no language pack is whole");
    return NO_LANGUAGE;
}

const char* Localization::getLoadError()
{
    return lastError().c_str();
}

void Localization::clear()
{
    Table& t = table();
    t.index.clear();
    std::vector<String>().swap(t.texts);
    std::vector<uint8_t>().swap(t.missing);
    t.code.clear();
    english() = Table();
}

void Localization::setScreenNamer(ScreenNamer namer)
{
    MissingReports& r = missingReports();
    std::lock_guard<std::mutex> guard(r.lock);
    r.namer = namer;
}

void Localization::setMissingSink(MissingSink sink, void* context)
{
    MissingReports& r = missingReports();
    std::lock_guard<std::mutex> guard(r.lock);
    r.sink = sink;
    r.context = context;
}

void Localization::resetMissingReports()
{
    MissingReports& r = missingReports();
    std::lock_guard<std::mutex> guard(r.lock);
    r.reported.clear();
}

bool Localization::isPlaceholder(const char* text)
{
    if (text == nullptr) {
        return false;
    }
    const char* digits = nullptr;
    if (std::strncmp(text, "Text ", 5) == 0) {
        digits = text + 5;
    } else if (std::strncmp(text, "Texte ", 6) == 0) {
        digits = text + 6;
    } else {
        return false;
    }
    if (*digits == '\0') {
        return false;
    }
    for (; *digits != '\0'; ++digits) {
        if (*digits < '0' || *digits > '9') {
            return false;
        }
    }
    return true;
}

const char* Localization::getLanguageCode(int32_t index)
{
    return index >= 0 && index < LANGUAGE_COUNT ? kLanguageCodes[index] : "";
}

const char* Localization::getFontSetName(int32_t index)
{
    return index >= 0 && index < FONT_SET_COUNT ? kFontSetNames[index] : "";
}

int32_t Localization::getFontSetIndex(int32_t language)
{
    return language >= 9 && language <= 19 ? kLanguageFontSets[language] : 0;
}

int32_t Localization::findLanguage(const char* code)
{
    if (code == nullptr) {
        return NO_LANGUAGE;
    }
    for (int32_t i = 0; i < LANGUAGE_COUNT; ++i) {
        if (std::strcmp(kLanguageCodes[i], code) == 0) {
            return i;
        }
    }
    return NO_LANGUAGE;
}

int32_t Localization::getCurrentLanguage()
{
    return table().currentLanguage;
}

void Localization::setCurrentLanguage(int32_t language)
{
    table().currentLanguage = language;
}

int32_t Localization::chooseStartLanguage(int32_t savedSetting, const char* deviceLanguage)
{
    if (savedSetting >= 0 && savedSetting < LANGUAGE_COUNT) {
        return savedSetting;
    }
    std::string code = deviceLanguage != nullptr ? deviceLanguage : "";
    for (char& c : code) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    const int32_t index = findLanguage(code.c_str());
    return code.empty() || index > 11 ? 0 : index;
}

} // namespace kv
