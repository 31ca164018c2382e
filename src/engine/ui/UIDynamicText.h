#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace f {

class Texture;
class UINode;
struct ImageBuffer;

// Textures of texts drawn by the system font (names, chat), shared by text
// and point size and dropped after 30 s unused. Keys are the truncated point
// size over a hash of the text; entries of one key are told apart by their
// text and wrap width, so colliding texts never share a texture.
class DynamicTextCache {
public:
    // Draws text into image (white coverage, one byte a pixel); returns the
    // text width in pixels, 0 when nothing could be drawn.
    using Rasteriser = int (*)(const char* utf8, ImageBuffer& image, float pointSize, float maxWidth);
    static constexpr int64_t PURGE_AFTER_SECONDS = 30;

    static DynamicTextCache& instance();
    // Null restores the platform's system-text rasteriser.
    void setRasteriser(Rasteriser rasteriser);

    Texture* getTexture(const std::string& text, float pointSize);
    Texture* getWrappedTexture(const std::string& text, bool forceRender, float pointSize, float maxWidth);
    void remove(Texture* texture);
    void removeKey(uint64_t key);
    void clear();
    // Deletes the entries unused for more than 30 seconds before now.
    void purge(int64_t now);
    // The purge clock restarts now.
    void touch();
    size_t size() const;

    static uint64_t keyOf(const std::string& text, float pointSize);
    // Negative, NaN and absurd sizes are clamped to 0..1024.
    static float clampPointSize(float pointSize);

private:
    struct Entry {
        std::string text;
        float maxWidth = 0;  // 0: not wrapped
        Texture* texture = nullptr;
        int64_t lastUse = 0;
    };
    Texture* lookup(const std::string& text, float pointSize, float maxWidth, bool forceRender);
    Texture* render(const std::string& text, float pointSize, float maxWidth);

    std::map<uint64_t, std::vector<Entry>> m_entries;
    int64_t m_lastPurge = 0;
    Rasteriser m_rasteriser = nullptr;
};

}  // namespace f
