#include "foundation/localisation/Localization.h"

#include "foundation/system/AppError.h"
#include "foundation/util/MurmurHash2.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ResourceStream.h"
#include "foundation/text/String.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv {

namespace {

struct Table {
    std::vector<String> texts;
    std::map<uint32_t, int32_t> index;
    int32_t currentLanguage = Localization::NO_LANGUAGE;
};

Table& table()
{
    static Table* instance = new Table();
    return *instance;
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

const String& Localization::getText(const String& textId)
{
    if (textId.getByteLength() <= 1) {
        return textId;
    }
    const int32_t found = findTextIndex(f::murmurHash2(textId.c_str(), textId.getByteLength(), f::NAME_HASH_SEED));
    return found >= 0 ? table().texts[static_cast<size_t>(found)] : textId;
}

const char* Localization::getText(const char* textId)
{
    if (textId == nullptr || textId[0] == '\0' || textId[1] == '\0') {
        return textId;
    }
    const int32_t found = findTextIndex(f::murmurHash2(textId));
    return found >= 0 ? table().texts[static_cast<size_t>(found)].c_str() : textId;
}

const String& Localization::getTextByIndex(int32_t index)
{
    const Table& t = table();
    if (index < 0 || static_cast<size_t>(index) >= t.texts.size()) {
        return emptyText();
    }
    return t.texts[static_cast<size_t>(index)];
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
    return whole;
}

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
