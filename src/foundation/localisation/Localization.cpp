#include "foundation/localisation/Localization.h"

#include "foundation/util/MurmurHash2.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ResourceStream.h"
#include "foundation/text/String.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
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
// at least 6 bytes), so a hostile count never sizes an allocation.
bool readHeader(f::ResourceStream& stream, uint32_t& count)
{
    uint32_t version = 0;
    if (!readU32(stream, version) || version != static_cast<uint32_t>(Localization::VERSION) ||
        !readU32(stream, count)) {
        return false;
    }
    const uint32_t left = stream.getSize() - stream.getPosition();
    return count <= left / 6;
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

bool readRecords(f::ResourceStream& stream, uint32_t count, std::vector<String>& texts,
                 std::map<uint32_t, int32_t>& index)
{
    std::vector<char> storage(65536);
    char* buffer = storage.data();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t hash = 0;
        uint8_t rawLength[2];
        if (!readU32(stream, hash) || !readExact(stream, rawLength, 2)) {
            return false;
        }
        const uint32_t length = static_cast<uint32_t>(rawLength[0]) | (static_cast<uint32_t>(rawLength[1]) << 8);
        if (!readExact(stream, buffer, length)) {
            return false;
        }
        // A text ends at its first zero byte.
        const void* nul = std::memchr(buffer, 0, length);
        int32_t used = nul != nullptr ? static_cast<int32_t>(static_cast<const char*>(nul) - buffer)
                                      : static_cast<int32_t>(length);
        used = cutAtBoundary(buffer, used, Localization::MAX_TEXT_BYTES);
        const int32_t position = static_cast<int32_t>(texts.size());
        texts.emplace_back(buffer, used);
        index[hash] = position;
    }
    return true;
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

void Localization::load(const char* baseName, const char* overlayName, int overlaySlot)
{
    f::ResourceStream base = f::ResourcePack::openResource(baseName, f::ResourcePack::SlotData);
    if (base.isEmpty()) {
        return;
    }
    f::ResourceStream overlay;
    uint32_t overlayCount = 0;
    if (overlayName != nullptr) {
        overlay = f::ResourcePack::openResource(overlayName, overlaySlot);
        if (!overlay.isEmpty() && !readHeader(overlay, overlayCount)) {
            return;
        }
    }
    clear();
    uint32_t baseCount = 0;
    if (!readHeader(base, baseCount)) {
        return;
    }

    // Built aside so that a pack refused half-way leaves the table empty.
    std::vector<String> texts;
    std::map<uint32_t, int32_t> index;
    texts.reserve(static_cast<size_t>(baseCount) + overlayCount);
    if (!readRecords(base, baseCount, texts, index) ||
        (!overlay.isEmpty() && !readRecords(overlay, overlayCount, texts, index))) {
        return;
    }
    Table& t = table();
    t.texts.swap(texts);
    t.index.swap(index);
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
