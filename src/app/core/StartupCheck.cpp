/*
 * Opens the resource packs, loads a language and test-reads the files listed for the first
 * screens, turning each failure into a readable reason. The packs must be opened first, because
 * the later steps read from their slots, and the language comes before the file check, which
 * derives its font names from it. While collecting is on, error reports also land in one locked
 * list without duplicates and, if wanted, on an echo stream.
 */
#include "app/core/StartupCheck.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/gfx/BitmapFont.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/AppError.h"

namespace kv {

namespace StartupCheck {

namespace {

// The lock guards the other three members. The echo stream is borrowed: it is not closed here and
// must stay open until stopCollecting or another collectReports replaces it.
struct Collected {
    std::mutex lock;
    std::vector<std::string> lines;
    std::FILE* echo = nullptr;
    std::string prefix;
};

// The language loadLanguage loaded (its fonts are the first screens').
int g_loadedLanguage = 0;

Collected& collected()
{
    // Never destroyed: reports may come from static destructors.
    static Collected* state = new Collected();
    return *state;
}

void onReport(int kind, const char* text, void*)
{
    if (kind != f::AppError::KindError) {
        return;
    }
    std::string line(text != nullptr ? text : "");
    // "Message:\ndetail" reads as one line.
    for (size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at)) {
        // Both "Open:\nx" and "Open\nx" become "Open: x". The replacement holds no line break, so
        // searching on from the same position ends.
        const bool afterColon = at > 0 && line[at - 1] == ':';
        line.replace(at, 1, afterColon ? " " : ": ");
    }
    Collected& state = collected();
    const std::lock_guard<std::mutex> held(state.lock);
    // Compared after folding, and before the echo, so a repeated text is neither stored nor
    // printed again. The list outlives stopCollecting, so this also holds across collections.
    if (std::find(state.lines.begin(), state.lines.end(), line) != state.lines.end()) {
        return;
    }
    state.lines.push_back(line);
    if (state.echo != nullptr) {
        std::fprintf(state.echo, "%s%s\n", state.prefix.c_str(), line.c_str());
        std::fflush(state.echo);
    }
}

} // namespace

std::vector<std::string> packFiles(const char* textureDirectory)
{
    const std::string textures = textureDirectory != nullptr ? textureDirectory : "tex_SD/";
    // The order is the slot order, as openPacks indexes this list by slot. The directory is joined
    // as it stands, so it needs its trailing slash.
    return {"data.bin", textures + "RAW.bin", textures + "PVRTC.bin", "audio.bin", "live.bin"};
}

void collectReports(std::FILE* echo, const char* prefix)
{
    Collected& state = collected();
    {
        const std::lock_guard<std::mutex> held(state.lock);
        state.echo = echo;
        state.prefix = prefix != nullptr ? prefix : "";
    }
    // Set last, so that the first report already finds its echo and prefix in place.
    f::AppError::instance().setObserver(&onReport, nullptr);
}

void stopCollecting()
{
    f::AppError::instance().setObserver(nullptr, nullptr);
    Collected& state = collected();
    const std::lock_guard<std::mutex> held(state.lock);
    // Cleared under the lock that onReport prints under: once this returns, the caller may close
    // the stream. The collected lines stay readable.
    state.echo = nullptr;
}

std::vector<std::string> reports()
{
    Collected& state = collected();
    const std::lock_guard<std::mutex> held(state.lock);
    return state.lines;
}

// Goes on after a bad pack, so one call names all of them in refused, joined by "; ". A null out
// or refused just drops that output.
bool openPacks(std::FILE* out, const char* textureDirectory, std::string* refused)
{
    const std::vector<std::string> files = packFiles(textureDirectory);
    bool whole = true;
    for (int slot = 0; slot < f::ResourcePack::SLOT_COUNT; ++slot) {
        const char* file = files[static_cast<size_t>(slot)].c_str();
        const int result = f::ResourcePack::open(file, slot);
        f::ResourcePack* pack = f::ResourcePack::getSlot(slot);
        // Stays empty for a usable pack; otherwise the first failing check below sets it.
        std::string reason;
        if (result != 0) {
            reason = f::ResourcePack::describeError(pack->getError());
        } else if (pack->getEntryCount() == 0) {
            reason = "holds no entries";
        } else if (!pack->isValid(true)) {
            reason = f::ResourcePack::describeError(pack->getError());
        }
        const char* copy = pack->getSource() == f::ResourcePack::SourceDocuments ? " (Documents copy)" : "";
        if (reason.empty()) {
            if (out != nullptr) {
                std::fprintf(out, "  pack %d %-18s ok, %d entries%s\n", slot, file, pack->getEntryCount(), copy);
            }
        } else {
            if (out != nullptr) {
                std::fprintf(out, "  pack %d %-18s FAILED: %s\n", slot, file, reason.c_str());
            }
            const std::string detail = std::string(file) + ": " + reason;
            f::reportErrorDetail("Pack refused:", detail.c_str());
            if (refused != nullptr) {
                *refused += (refused->empty() ? "" : "; ") + detail;
            }
            whole = false;
        }
    }
    return whole;
}

bool loadLanguage(int language)
{
    const int32_t loaded = Localization::loadWithFallback(language, f::ResourcePack::SlotLive);
    if (loaded != Localization::NO_LANGUAGE) {
        // Keeps the language that was really loaded, which a fallback can make differ from the
        // requested one. A failed load leaves the earlier value.
        g_loadedLanguage = loaded;
    }
    return loaded != Localization::NO_LANGUAGE;
}

bool readFirstScreens(std::string* refused)
{
    // A set named "x" leads to the metrics "/gen/font/default_x.fm" in the data slot and the
    // picture "/font/default_x.png" in the raw slot.
    const std::string set = Localization::getFontSetName(Localization::getFontSetIndex(g_loadedLanguage));
    struct Needed {
        std::string name;
        int slot;
        bool fontMetrics;
    };
    const Needed needed[] = {
        {"/gen/font/default_" + set + ".fm", f::ResourcePack::SlotData, true},
        {"/gen/font/default_o_" + set + ".fm", f::ResourcePack::SlotData, true},
        {"/gen/system/font.fm", f::ResourcePack::SlotData, false},
        {"/gen/system/ui.def", f::ResourcePack::SlotData, false},
        {"/ui/uiDefs.txt", f::ResourcePack::SlotData, false},
        {"/ui/ui.frames", f::ResourcePack::SlotData, false},
        {"/ui/menu/navigation.txt", f::ResourcePack::SlotData, false},
        {"/font/default_" + set + ".png", f::ResourcePack::SlotRaw, false},
        {"/font/default_o_" + set + ".png", f::ResourcePack::SlotRaw, false},
        {"/ui/ui.png", f::ResourcePack::SlotRaw, false},
        {"/system/ui.png", f::ResourcePack::SlotRaw, false},
    };
    bool whole = true;
    for (const Needed& item : needed) {
        uint32_t length = 0;
        std::string reason;
        // Frees each file's buffer before the next one is read.
        const std::unique_ptr<uint8_t[]> bytes(
            f::ResourcePack::readWhole(item.name.c_str(), item.slot, 0, length, reason));
        // A null result can come without a reason; contains then tells an empty entry from a
        // missing one.
        if (bytes == nullptr && reason.empty()) {
            reason = f::ResourcePack::contains(item.name.c_str(), item.slot) ? "empty" : "not found";
        } else if (bytes != nullptr && item.fontMetrics) {
            f::FontMetricsHeader header;
            std::vector<f::FontGlyph> glyphs;
            // Only the verdict counts: the parsed header and glyphs are thrown away. Files without
            // the fontMetrics flag are checked for being readable, not for their content.
            if (!f::BitmapFont().readMetrics(bytes.get(), length, header, glyphs)) {
                reason = "not a font metrics file";
            }
        }
        if (!reason.empty()) {
            f::ResourcePack::reportRefused(item.name.c_str(), item.slot, reason.c_str());
            whole = false;
            if (refused != nullptr) {
                *refused += (refused->empty() ? "" : "; ") + item.name + ": " + reason;
            }
        }
    }
    return whole;
}

} // namespace StartupCheck

} // namespace kv
