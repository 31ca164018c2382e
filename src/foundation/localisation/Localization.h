#pragma once

#include <cstdint>
#include <string>

class String;

namespace kv {

// The one loaded language table: texts by position (text index) and by the
// MurmurHash2 of their text id. Loaded from "/gen/lang/<code>.bin" of the
// data pack with an optional overlay of the same name from the live pack,
// whose records follow the base ones and win lookups by id.
//
// Language pack resource (little-endian): version 100 (u32), record count
// (u32), then records {text id hash (u32), byte length (u16), UTF-8 bytes}.
class Localization {
public:
    static constexpr int32_t VERSION = 100;
    static constexpr int32_t LANGUAGE_COUNT = 21;
    static constexpr int32_t NO_LANGUAGE = 22;
    static constexpr int32_t FONT_SET_COUNT = 8;
    // Longer records are cut to this many bytes (at a code-point boundary).
    static constexpr int32_t MAX_TEXT_BYTES = 2047;
    // A language resource larger than this is refused before it is read
    // (the shipped ones hold some tens of KiB): a hostile size or record
    // count never costs more memory than this and the texts it can hold.
    static constexpr uint32_t MAX_PACK_BYTES = 4u * 1024 * 1024;
    // The most records one resource may hold.
    static constexpr uint32_t MAX_RECORDS = 65536;

    // The text of textId; textId itself when it is at most one byte long or
    // not in the table (a missing translation shows its key). A text the
    // loaded language lacks (or holds only as a placeholder) comes from the
    // English table when that has it, and is reported (reportMissing).
    static const String& getText(const String& textId);
    static const char* getText(const char* textId);
    // Text index of the table, else the English text at that index, else
    // the table's placeholder, else "[text N]" (reported as missing): a
    // label is never empty.
    static const String& getTextByIndex(int32_t index);
    // The record at index as loaded: no English behind it, no report (for
    // whole-table checks and digests); the empty text outside the table.
    static const String& getStoredText(int32_t index);
    static int32_t getTextCount();
    // Text index that a lookup by the id hash finds, or -1.
    static int32_t findTextIndex(uint32_t idHash);

    // Loads baseName of pack slot 0 and, when given, overlayName of
    // overlaySlot. The caller clears the table first. A base that is missing,
    // has a wrong version or records that overrun it leaves the table empty;
    // an overlay refused for those reasons is left out and the base stays. A
    // missing overlay is no error. Every refusal is reported (resource, pack
    // and reason) and kept in getLoadError(); true when nothing was refused.
    // Records must end exactly at the end of the resource: bytes left over
    // mean a length field was damaged.
    static bool load(const char* baseName, const char* overlayName, int overlaySlot);
    // The start-up and language-switch load: language (0-20) with its overlay
    // from overlaySlot; when its base is refused, the default language (0),
    // then every other language in index order whose base is whole. Each
    // refusal is reported, and so is the language used instead
    // ("Language fallback:"). Returns the language whose table is loaded, or
    // NO_LANGUAGE (table empty) when no language's base is whole. An overlay
    // refused with a whole base keeps the base alone (reported, no fallback).
    static int32_t loadWithFallback(int32_t language, int overlaySlot);
    // "/gen/lang/" + code + ".bin"; "" outside 0-20.
    static std::string packName(int32_t language);
    // Why the last load refused a resource; empty when none was.
    static const char* getLoadError();
    static void clear();

    // "" outside 0-20.
    static const char* getLanguageCode(int32_t index);
    // "" outside 0-7.
    static const char* getFontSetName(int32_t index);
    // Font set of a language; 0 for any index outside 9-19.
    static int32_t getFontSetIndex(int32_t language);
    // Exact, byte for byte; NO_LANGUAGE when there is none.
    static int32_t findLanguage(const char* code);

    // Missing texts: a lookup that finds no text, an empty one or a "Text N"
    // placeholder prints one line, once per key and language:
    //   "Missing text: TID_SHOP_GOLD (fr) on StateMain"
    //   "Missing text: index 957 (en) on StateMain"
    // Lookups by id report only keys that look like text ids ("TID_..."):
    // layouts also pass plain words through getText.
    static constexpr const char* MISSING_PREFIX = "Missing text: ";
    // The name of what is on screen, for the report; "?" when none is set.
    using ScreenNamer = std::string (*)();
    static void setScreenNamer(ScreenNamer namer);
    // Where report lines go (without line feed); standard output when null.
    using MissingSink = void (*)(const char* line, void* context);
    static void setMissingSink(MissingSink sink, void* context);
    // Forgets which keys were reported (a test's or a tour's fresh start).
    static void resetMissingReports();
    // True for "Text N" / "Texte N", the table's stand-ins for unwritten texts.
    static bool isPlaceholder(const char* text);

    static int32_t getCurrentLanguage();
    static void setCurrentLanguage(int32_t language);

    // The start-up choice: a saved setting of 0-20 wins; otherwise the device
    // language (upper-case code, compared in lower case) when it is one of
    // languages 0-11, else 0 ("en").
    static int32_t chooseStartLanguage(int32_t savedSetting, const char* deviceLanguage);
};

} // namespace kv
